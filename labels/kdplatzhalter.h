// The placeholder of a label design: a text object whose text is replaced, on a print page, by a
// field of the label logbook's current work QSO, an own-station value or the QSO's QSL manager.
//
// Stream part: the whole text-object entry (tag 'H', the text object's own part and its TKdShape
// base part), then
//   Alignment int32, FieldFormat string, FieldIndex int32, version int32 (written 7);
//   version > 2: FillBox flag, QsoRow int32; version > 4: PlaceholderSlashedZero flag.
// Stored designs depend on this order. A placeholder with an empty text writes nothing.
#pragma once

#include "labels/kdlabel.h"

class TKdPlatzhalter : public TKdLabel {
public:
    explicit TKdPlatzhalter(TLabelContainer* owner);

    bool PlaceholderSlashedZero = false;
    // Low 4 bits horizontal (0 left, 1 centre, 2 right), next 4 bits vertical (0 top, 1 centre,
    // 2 bottom).
    int32_t Alignment = 0;
    // The output picture of the field, or the placeholder key of own-station and QSL-manager texts.
    std::string FieldFormat;
    // A field number of the own format, a position of the logbook definition otherwise.
    int32_t FieldIndex = 0;
    // "mit Text ausfüllen": the characters fill the box, the alignment is ignored.
    bool FillBox = false;
    // The QSO of the label's QSO group that fills the text; 0 and 1 both the first.
    int32_t QsoRow = 0;
    // A template shown with sample values: no designer outline.
    bool SampleMode = false;

    char StreamTag() const override { return 'H'; }
    // A turned placeholder is left/top aligned and fills its box.
    void SetAngle(long double a) override;
    std::unique_ptr<TKdShape> CreateCopy(int x, int y, bool atPosition) const override;
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override;
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override;
    int32_t PlaceholderRow() const override { return QsoRow; }
    void PrepareForTemplate(bool sample) override;
    void FitBoxToText() override;
    void FitTextToBox() override;

    // For labels of several QSOs: fills the text from the QSO the print run made current when
    // QsoRow is that group index; afterwards QsoRow is 0, so it is filled once.
    void FillFromQso(int32_t groupIndex);
    // The text read from the current work QSO, with the own format's corrections.
    void ReadFieldText();
    // A call field holding several calls asks which to print.
    void SplitCallQuestion();
    // The text as painted: umlauts converted, zeros slashed when asked for, a last "|" dropped
    // unless selected.
    std::string WorkText() const;
    // The start point of the text in pixels from the four corner pixels and the text's pixel
    // extent (w without leading and trailing blanks, h).
    TPoint TextStart(const TPoint corner[4], int w, int h) const;
};

// For the print run's QSO-fill hooks: fills a placeholder from the current QSO when its QSO row is
// `group`, and sets a placeholder's QSO row to 0; other objects are left alone.
void FillPlaceholderFromQso(TLabelObject* object, int32_t group);
void ResetPlaceholderQsoRow(TLabelObject* object);

// The own format's correction of a call: the "#" tail removed, a portable suffix at the end in lower
// case ("/P" -> "/p", also "/M", "/MM", "/AM", "/QRP").
std::string PlaceholderCallText(const std::string& call);
// The band text of a frequency text ("14,025" -> "20 m"); empty for an empty frequency.
std::string PlaceholderBandText(const std::string& frequency);
// The smallest character height or width a size handle leaves.
constexpr long double MinPlaceholderCharMm = 0.1L;
// Where the stored text stands on the screen (sheet pixels): the size handles sit on this box.
TRect PlaceholderTextExtent(const TKdPlatzhalter& placeholder);
// The character size set by dropping size handle `number` (1..8) of a placeholder at (x, y) mm; a
// size never falls below MinPlaceholderCharMm.
void DropPlaceholderHandle(TKdPlatzhalter& placeholder, int number, long double x, long double y);

// What the designer shows while the mouse rests on a placeholder: its text, the field it is filled
// from (own-station and QSL-manager keys have none) and a QSO row past the first.
std::string PlaceholderHint(const TKdPlatzhalter& placeholder);
