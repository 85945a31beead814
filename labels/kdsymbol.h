// A symbol of the label designer: a ready-made drawing kept as a group of member objects. The
// members are ordinary drawing objects owned by the symbol's container (its siblings); the symbol
// paints nothing itself, takes its bounds from its members, moves and scales them as one and passes
// property changes on to them.
//
// Stream part, followed by the base part of TKdShape:
//   tag 'Y', Name string, Category string, int32 member count, each member's own stream part (tag,
//   own part, base part), version int32 (7).
//
// Library record TSymbolRec of QVL1004 (variable length, fixed part 178 bytes):
//   offset 4  String[10] category   15  String[20] name   36  int32 stream length
//   178       the members' stream parts one after another (at most 60000 bytes; no count)
#pragma once

#include "labels/kdshape.h"

#include <vector>

constexpr int32_t SymbolRecordFixed = 178;

class TKdSymbol : public TKdShape {
public:
    explicit TKdSymbol(TLabelContainer* owner);

    // In stacking order; owned by the container.
    std::vector<TKdShape*> Members;
    std::string Name;
    std::string Category;
    // Exactly one polyline and nothing else: only then the symbol turns.
    bool Rotatable = false;

    long double GetLeftMm() const override;
    long double GetTopMm() const override;
    long double GetRightMm() const override;
    long double GetBottomMm() const override;
    void SetLeftMm(long double v) override;
    void SetTopMm(long double v) override;
    void SetRightMm(long double v) override;
    void SetBottomMm(long double v) override;
    void SetAngle(long double a) override;
    // The copy has no members yet: the caller adds them with CopyMembers.
    std::unique_ptr<TKdShape> CreateCopy(int x, int y, bool atPosition) const override;
    void DragCreateTo(int x, int y) override { (void)x, (void)y; }
    void ApplyBounds() override;
    bool HitTest(int x, int y) override;
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override;
    void SetBrushColor(TColor color) override;
    void SetBrushStyle(uint8_t style) override;
    void SetPenColor(TColor color) override;
    void SetPenWidth(long double w) override;
    void SetFontSize(long double h) override;
    void SetFontName(const std::string& name) override;
    void SetFontStyle(TFontStyles style) override;
    void SetFontColor(TColor color) override;
    void SetObjectName(const std::string& name) override;
    void ScalePenWidth(long double factor) override;
    // The members go first, in their order, so that the symbol stays above them.
    void MoveToParent(TLabelContainer* newParent) override;

    // Reads up to count member objects into the container; stops at the stream's end, at a tag
    // that is no member's and at a member that cannot be read (the members read so far stay).
    void ReadMembers(int32_t count, const uint8_t* buffer, int32_t& pos, int32_t length);
    // A library record (TSymbolRec of `size` bytes): name, category and all members of its stream.
    void ReadLibraryRecord(const uint8_t* record, std::size_t size);
    // Copies the members of source into the container, then moves the group like the copy.
    void CopyMembers(const TKdSymbol& source, int x, int y, bool atPosition);
    // Deleting: frees every member. Dissolving: the members stay as independent objects.
    void FreeMembers();
    void FreeOwnedObjects() override { FreeMembers(); }
    void Dissolve();
    void SetMembersEnabled(bool on);

private:
    // Puts the symbol (with its members just below it) on top of its container's stacking order.
    void BringAboveMembers();
    enum class TEdge { Left, Top, Right, Bottom };
    void MoveGroupEdge(TEdge edge, long double v);
};
