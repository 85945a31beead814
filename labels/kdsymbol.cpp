/*
 * Makes a set of sibling shapes in one container behave as a single drawing object. Setting an
 * edge rescales the members first and then recalculates the symbol's own pixels from them. Members
 * arrive through ReadMembers, fed by a design stream or a library record, or through CopyMembers
 * on a symbol made by CreateCopy. Both paths hand the shapes to the container, keep plain pointers
 * in Members and then lift the symbol above them. Because the container owns the shapes,
 * FreeMembers and Dissolve both empty that list.
 */
#include "labels/kdsymbol.h"

#include "labels/kdboxshapes.h"
#include "labels/kdhlinie.h"
#include "labels/kdlabel.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdpolylinie.h"
#include "labels/kdrect.h"
#include "labels/kdrotlab.h"
#include "labels/labellayout.h"

#include <algorithm>
#include <cstring>

namespace {

// strchr also finds the terminating zero of its string, so tag 0 has to be excluded separately.
// 'Y' is not in the list, so a symbol read from a stream never contains another symbol.
bool IsMemberTag(uint8_t tag) {
    return std::strchr("CLOPRSTZ", tag) != nullptr && tag != 0;
}

// Placeholders derive from texts but are never members.
bool IsMemberClass(const TKdShape* shape) {
    if (dynamic_cast<const TKdPlatzhalter*>(shape) != nullptr ||
        dynamic_cast<const TKdHilfsLinie*>(shape) != nullptr)
        return false;
    return dynamic_cast<const TkdRect*>(shape) != nullptr ||
           dynamic_cast<const TKdBoxShape*>(shape) != nullptr ||
           dynamic_cast<const TKdPolyLinie*>(shape) != nullptr ||
           dynamic_cast<const TKdLabel*>(shape) != nullptr;
}

// The field is a length byte followed by its characters. Capping at max keeps a bad length inside
// the field: a length byte of 200 in a String[10] yields 10 characters.
std::string RecordString(const uint8_t* field, int max) {
    const int n = std::min<int>(field[0], max);
    return std::string(reinterpret_cast<const char*>(field + 1), static_cast<std::size_t>(n));
}

} // namespace

TKdSymbol::TKdSymbol(TLabelContainer* owner) : TKdShape(owner) {}

long double TKdSymbol::GetLeftMm() const {
    if (Members.empty()) return 0;
    // The search starts from a real member, not from 0; otherwise a group lying from 20 to 30 mm
    // would report its left edge at 0.
    long double v = Members.front()->GetLeftMm();
    for (const TKdShape* m : Members)
        v = std::min(v, m->GetLeftMm());
    return v;
}

long double TKdSymbol::GetTopMm() const {
    if (Members.empty()) return 0;
    long double v = Members.front()->GetTopMm();
    for (const TKdShape* m : Members)
        v = std::min(v, m->GetTopMm());
    return v;
}

long double TKdSymbol::GetRightMm() const {
    if (Members.empty()) return 0;
    long double v = Members.front()->GetRightMm();
    for (const TKdShape* m : Members)
        v = std::max(v, m->GetRightMm());
    return v;
}

long double TKdSymbol::GetBottomMm() const {
    if (Members.empty()) return 0;
    long double v = Members.front()->GetBottomMm();
    for (const TKdShape* m : Members)
        v = std::max(v, m->GetBottomMm());
    return v;
}

// Moves one edge of the group to v by scaling every member about the opposite edge.
void TKdSymbol::MoveGroupEdge(TEdge edge, long double v) {
    const bool horiz = edge == TEdge::Left || edge == TEdge::Right;
    // Both limits are taken before the loop, because the getters read the members that the loop is
    // changing.
    const long double low = horiz ? GetLeftMm() : GetTopMm();
    const long double high = horiz ? GetRightMm() : GetBottomMm();
    const long double extent = high - low;
    if (Members.empty()) return;
    const bool lowEdge = edge == TEdge::Left || edge == TEdge::Top;
    // A group without extent cannot be scaled; it can only be opened out again, every member's edge
    // going where the group's goes.
    const bool collapsed = !(extent > 0);
    // With no extent, only an outward move goes on; an inward or zero move leaves the members as
    // they are.
    if (collapsed && !(lowEdge ? v < low : v > high)) return;
    const long double d =
        collapsed ? v - (lowEdge ? low : high) : LimitGroupEdgeMove(v - (lowEdge ? low : high), extent, lowEdge);
    for (TKdShape* m : Members) {
        const long double mLow = horiz ? m->GetLeftMm() : m->GetTopMm();
        const long double mHigh = horiz ? m->GetRightMm() : m->GetBottomMm();
        long double newLow = 0, newHigh = 0;
        if (collapsed) {
            newLow = lowEdge ? v : mLow;
            newHigh = lowEdge ? mHigh : v;
        } else if (lowEdge) {
            // The shift fades linearly to nothing at the fixed edge. For a group from 10 to 30
            // whose right edge goes to 40, d is 10 if the limit leaves it alone, and a member from
            // 20 to 30 becomes 25 to 40.
            newLow = mLow + d * (high - mLow) / extent;
            newHigh = mHigh + d * (high - mHigh) / extent;
        } else {
            newLow = mLow + d * (mLow - low) / extent;
            newHigh = mHigh + d * (mHigh - low) / extent;
        }
        m->PixelsDeferred = PixelsDeferred;
        auto setLow = [&] { horiz ? m->SetLeftMm(newLow) : m->SetTopMm(newLow); };
        auto setHigh = [&] { horiz ? m->SetRightMm(newHigh) : m->SetBottomMm(newHigh); };
        // The edge that leads in the direction of movement is set first, so the box is not turned
        // inside out in between. If the right edge of a group from 10 to 30 goes to 50, a member
        // from 28 to 30 becomes 46 to 50; setting 46 first would pass its old right edge.
        if (d > 0) {
            setHigh();
            setLow();
        } else {
            setLow();
            setHigh();
        }
        m->PixelsDeferred = false;
        if (auto* text = dynamic_cast<TKdLabel*>(m)) text->FitTextToBox();
    }
}

void TKdSymbol::SetLeftMm(long double v) {
    MoveGroupEdge(TEdge::Left, v);
    RecalcPixelsH();
}

void TKdSymbol::SetTopMm(long double v) {
    MoveGroupEdge(TEdge::Top, v);
    RecalcPixelsV();
}

void TKdSymbol::SetRightMm(long double v) {
    MoveGroupEdge(TEdge::Right, v);
    RecalcPixelsH();
}

void TKdSymbol::SetBottomMm(long double v) {
    MoveGroupEdge(TEdge::Bottom, v);
    RecalcPixelsV();
}

// The angle is merely stored unless the group is rotatable, has one member and the angle is not 0.
// Otherwise the member takes the turn, both axes are recalculated with PixelsDeferred set, and one
// ApplyBounds call follows. Angle then returns to 0 because the turn now lives in the member.
void TKdSymbol::SetAngle(long double a) {
    Angle = a;
    if (!Rotatable || a == 0 || Members.size() != 1) return;
    Members.front()->SetAngle(a);
    PixelsDeferred = true;
    RecalcPixelsH();
    RecalcPixelsV();
    PixelsDeferred = false;
    ApplyBounds();
    Angle = 0;
}

// The position arguments go unused here, since an empty group has nothing to place; CopyMembers
// takes them and positions the finished group.
std::unique_ptr<TKdShape> TKdSymbol::CreateCopy(int x, int y, bool atPosition) const {
    (void)x, (void)y, (void)atPosition;
    auto copy = std::make_unique<TKdSymbol>(Owner());
    copy->CopyBaseFrom(*this);
    copy->Name = Name;
    copy->Category = Category;
    copy->Rotatable = Rotatable;
    return copy;
}

void TKdSymbol::CopyMembers(const TKdSymbol& source, int x, int y, bool atPosition) {
    for (const TKdShape* member : source.Members) {
        if (!IsMemberClass(member) || Owner() == nullptr) continue;
        // Each member is first copied at its own place, which keeps the arrangement intact;
        // PlaceCopy moves the whole group at the end.
        std::unique_ptr<TKdShape> copy = member->CreateCopy(member->Left, member->Top, true);
        if (copy == nullptr) continue;
        copy->SymbolMember = true;
        copy->OwnerSymbol = this;
        // The plain pointer has to be fetched before the unique_ptr is moved into the container.
        TKdShape* added = copy.get();
        Owner()->AddObject(std::move(copy));
        Members.push_back(added);
    }
    if (KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
    BringAboveMembers();
    PlaceCopy(*this, source, x, y, atPosition);
}

void TKdSymbol::BringAboveMembers() {
    // The symbol was added before its members: out and back puts it on top of them, so that a click
    // over its area reaches the symbol and not a member. A preview tile lets its members take clicks.
    TLabelContainer* owner = Owner();
    if (owner == nullptr || owner->ContainerKind() == TLabelContainerKind::SymbolBox) return;
    // MoveToParent returns at once when given the current owner, so restacking needs a detour
    // through a second container. The original owner was saved beforehand because Owner() changes
    // with the first move, and the second move must empty this local container before it is
    // destroyed.
    TLabelContainer out(TLabelContainerKind::Other);
    MoveToParent(&out);
    MoveToParent(owner);
}

void TKdSymbol::MoveToParent(TLabelContainer* newParent) {
    if (newParent == nullptr || newParent == Owner()) return;
    for (TKdShape* member : Members)
        member->MoveToParent(newParent);
    TKdShape::MoveToParent(newParent);
}

void TKdSymbol::ApplyBounds() {
    TKdShape::ApplyBounds();
    for (TKdShape* m : Members)
        m->ApplyBounds();
}

// x and y are relative to the symbol, while member positions are relative to the container. With
// the symbol at Left 100 and a member at Left 110, x = 15 becomes 115 and the member is asked
// about 5. The first enabled member that reports a hit selects the symbol, not itself, and the
// grab point is kept in symbol coordinates.
bool TKdSymbol::HitTest(int x, int y) {
    const int px = x + Left, py = y + Top;
    for (TKdShape* m : Members) {
        if (px < m->Left || py < m->Top || px > m->Left + m->Width || py > m->Top + m->Height) continue;
        if (!m->Enabled || !m->HitTest(px - m->Left, py - m->Top)) continue;
        SetSelected(true);
        GrabX = x;
        GrabY = y;
        if (KdShapeDesignerHooks.SetHandlesVisible) KdShapeDesignerHooks.SetHandlesVisible(this, false);
        return true;
    }
    return false;
}

bool TKdSymbol::WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) {
    // Only members that write something count, so that the count always matches the parts.
    int32_t count = 0;
    for (TKdShape* m : Members) {
        int32_t end = 0;
        // A trial run without a buffer: end starts at 0 and stays there if the member has nothing
        // to write.
        m->WriteToStream(nullptr, end, true);
        if (end > 0) ++count;
    }
    // Once one write fails, the && chain skips all later ones. The order here must match
    // ReadFromStream, which starts behind the tag.
    bool ok = WriteStreamByte(buffer, pos, 'Y', measureOnly);
    ok = ok && WriteStreamString(buffer, pos, Name, measureOnly);
    ok = ok && WriteStreamString(buffer, pos, Category, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, count, measureOnly);
    for (TKdShape* m : Members)
        ok = ok && m->WriteToStream(buffer, pos, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
    return ok && TKdShape::WriteToStream(buffer, pos, measureOnly);
}

bool TKdSymbol::ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) {
    int32_t count = 0, version = 0;
    if (!ReadStreamString(buffer, pos, length, Name) || !ReadStreamString(buffer, pos, length, Category) ||
        !ReadStreamInt(buffer, pos, length, count))
        return false;
    ReadMembers(count, buffer, pos, length);
    return ReadStreamInt(buffer, pos, length, version) && TKdShape::ReadFromStream(buffer, pos, length);
}

// pos counts from 1, so the tag at pos is buffer[pos - 1] and the member's data begins at pos + 1;
// with pos = 1 these are buffer[0] and position 2. pos advances only after a member was read
// successfully, so after a failure it still points at that member's tag.
void TKdSymbol::ReadMembers(int32_t count, const uint8_t* buffer, int32_t& pos, int32_t length) {
    Rotatable = true;
    int polylines = 0;
    for (int32_t k = 0; k < count && Owner() != nullptr; ++k) {
        if (pos + 1 >= length || pos + 1 > LabelStreamMax) break;
        const uint8_t tag = buffer[pos - 1];
        const TLabelObjectFactory factory =
            IsMemberTag(tag) ? LabelObjectClass(static_cast<char>(tag)) : nullptr;
        // Not a member: the byte stays for whoever reads on.
        if (factory == nullptr) break;
        std::unique_ptr<TLabelObject> made = factory(Owner());
        auto* member = dynamic_cast<TKdShape*>(made.get());
        if (member == nullptr) break;
        member->SymbolMember = true;
        member->OwnerSymbol = this;
        int32_t at = pos + 1;
        if (!member->ReadFromStream(buffer, at, length)) break;
        pos = at;
        if (auto* polyline = dynamic_cast<TKdPolyLinie*>(member)) {
            // A polyline with fewer than two points is consumed from the stream but dropped: pos
            // has already moved on, and the unique_ptr frees the object.
            if (polyline->PointCount() < 2) continue;
            ++polylines;
        } else {
            Rotatable = false;
        }
        Owner()->AddObject(std::move(made));
        Members.push_back(member);
    }
    // Any other kind of member has cleared the flag by now, and the count rules out an empty group
    // as well as two polylines.
    Rotatable = Rotatable && polylines == 1;
    RecalcPixelsH();
    RecalcPixelsV();
    if (KdShapeDesignerHooks.MarkChanged) KdShapeDesignerHooks.MarkChanged();
    // Also mends a design stored while symbols still lay below their members: loading reads the
    // members here, so the loaded symbol comes out on top.
    BringAboveMembers();
}

void TKdSymbol::ReadLibraryRecord(const uint8_t* record, std::size_t size) {
    if (record == nullptr || size < static_cast<std::size_t>(SymbolRecordFixed)) return;
    Category = RecordString(record + 4, 10);
    Name = RecordString(record + 15, 20);
    int32_t streamLength = 0;
    std::memcpy(&streamLength, record + 36, 4);
    const auto available = static_cast<int64_t>(size) - SymbolRecordFixed;
    // The stored length is limited by the bytes really present and by LabelStreamMax, and a
    // negative value becomes 0. A record of 1178 bytes claiming 5000 gives 1178 - 178 = 1000.
    const auto length = static_cast<int32_t>(
        std::clamp<int64_t>(streamLength, 0, std::min<int64_t>(available, LabelStreamMax)));
    int32_t pos = 1;
    // The record carries no member count, so the bound is set high enough for the end of the
    // stream or an unknown tag to stop the loop.
    ReadMembers(100000, record + SymbolRecordFixed, pos, length);
}

void TKdSymbol::FreeMembers() {
    std::vector<TKdShape*> members;
    // The list is emptied before anything is freed, so Members never holds a pointer to a freed
    // shape during the loop.
    members.swap(Members);
    for (TKdShape* m : members)
        if (Owner() != nullptr) Owner()->FreeObject(m);
}

// The shapes stay in the container; the symbol remains as an empty group whose edges all read 0.
void TKdSymbol::Dissolve() {
    for (TKdShape* m : Members) {
        m->SymbolMember = false;
        m->OwnerSymbol = nullptr;
    }
    Members.clear();
}

void TKdSymbol::SetMembersEnabled(bool on) {
    for (TKdShape* m : Members)
        m->Enabled = m->Visible = on;
}

// Like the property setters below, this changes the members alone and keeps no value in the
// symbol, so an empty group ignores it.
void TKdSymbol::SetBrushColor(TColor color) {
    for (TKdShape* m : Members)
        m->SetBrushColor(color);
}

void TKdSymbol::SetBrushStyle(uint8_t style) {
    for (TKdShape* m : Members)
        m->SetBrushStyle(style);
}

void TKdSymbol::SetPenColor(TColor color) {
    for (TKdShape* m : Members)
        m->SetPenColor(color);
}

void TKdSymbol::SetPenWidth(long double w) {
    for (TKdShape* m : Members)
        m->SetPenWidth(w);
}

void TKdSymbol::SetFontSize(long double h) {
    for (TKdShape* m : Members)
        m->SetFontSize(h);
}

void TKdSymbol::SetFontName(const std::string& name) {
    for (TKdShape* m : Members)
        m->SetFontName(name);
}

void TKdSymbol::SetFontStyle(TFontStyles style) {
    for (TKdShape* m : Members)
        m->SetFontStyle(style);
}

void TKdSymbol::SetFontColor(TColor color) {
    for (TKdShape* m : Members)
        m->SetFontColor(color);
}

// Reaches the members only; the symbol's own Name, which goes into the stream, stays as it is.
void TKdSymbol::SetObjectName(const std::string& name) {
    for (TKdShape* m : Members)
        m->SetObjectName(name);
}

void TKdSymbol::ScalePenWidth(long double factor) {
    for (TKdShape* m : Members)
        m->ScalePenWidth(factor);
}
