/*
 * Packs the card placement into a byte and back, reads and writes the note of the current design,
 * and draws millimetre scales for measuring the printer's offset. The note functions start from
 * the SettingsRecord number in the current design record, where zero or less means the design has
 * no note. They work in the shared LabelPrintSetupBuffer, judge the engine's work by
 * DbShellStatus, and each opens the setup file itself and closes it again before returning.
 */
#include "labels/labelprintopt.h"

#include "datafiles/cataloglists.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "labels/kddetik.h"
#include "labels/labelrec.h"
#include "labels/labelselect.h"
#include "platform/vcl/gdicanvas.h"

#include <algorithm>
#include <cstring>

// Horizontal 2 with vertical 1 gives 2 + 16 = 18, which is 0x12. Values other than 1 and 2 count
// as 0.
uint8_t CardPlacementByte(int horizontal, int vertical) {
    uint8_t placement = horizontal == 1 ? 1 : horizontal == 2 ? 2 : 0;
    placement += vertical == 1 ? 16 : vertical == 2 ? 32 : 0;
    return placement;
}

// Reverses CardPlacementByte: 0x12 gives horizontal 2 and vertical 1. A nibble other than 1 or 2
// reads as 0, so an unknown byte still yields a valid choice for both directions.
void CardPlacementFromByte(uint8_t placement, int& horizontal, int& vertical) {
    horizontal = (placement & 0x0F) == 1 ? 1 : (placement & 0x0F) == 2 ? 2 : 0;
    vertical = (placement >> 4) == 1 ? 1 : (placement >> 4) == 2 ? 2 : 0;
}

namespace {

// A view of the shared buffer, not a copy: its contents change with the next record operation.
TLabelNoteRec& NoteRec() {
    return *reinterpret_cast<TLabelNoteRec*>(LabelPrintSetupBuffer);
}

bool FindNote(int32_t number) {
    LabelPrintSetupFile->ReadFind(1, LongToKey5(number));
    return DbShellStatus == 0;
}

// Rewrites the current record, so FindNote or AddRecord must have succeeded just before. The
// record length is set before the update and follows the text: 100 characters give 1016 + 100 =
// 1116 bytes. The longest, 61016, still fits the 16-bit length.
bool WriteNoteText(const std::string& text) {
    const std::string cut = text.substr(0, LabelNoteTextMax);
    TLabelNoteRec& note = NoteRec();
    note.TextLength = static_cast<int32_t>(cut.size());
    std::memcpy(note.Text, cut.data(), cut.size());
    LabelPrintSetupFile->SetVarRecLength(static_cast<uint16_t>(LabelNoteFixed + cut.size()));
    LabelPrintSetupFile->UpdateRecord();
    return DbShellStatus == 0;
}

} // namespace

bool LoadLabelNote(std::string& text) {
    text.clear();
    if (CurrentLabelRecord == nullptr) return true;
    const int32_t number = LayoutRec(CurrentLabelRecord).SettingsRecord;
    if (number <= 0) return true;
    if (!OpenLabelPrintSetupFile()) return false;
    if (FindNote(number)) {
        // The clamp keeps a damaged length in the record from reading outside Text.
        const int32_t length = std::clamp(NoteRec().TextLength, 0, LabelNoteTextMax);
        text.assign(NoteRec().Text, static_cast<std::size_t>(length));
    }
    CloseLabelPrintSetupFile();
    return true;
}

bool SaveLabelNote(const std::string& text) {
    if (CurrentLabelRecord == nullptr) return false;
    TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    // An empty text for a design without a note needs no record.
    if (rec.SettingsRecord <= 0 && text.empty()) return true;
    if (!OpenLabelPrintSetupFile()) return false;
    bool ok = false;
    if (rec.SettingsRecord <= 0) {
        LabelPrintSetupFile->ClearRecord();
        // The record is added with its fixed part alone; WriteNoteText then extends it by the
        // text.
        LabelPrintSetupFile->SetVarRecLength(LabelNoteFixed);
        LabelPrintSetupFile->AddRecord();
        if (DbShellStatus == 0 && WriteNoteText(text)) {
            // The design takes over the number only after the text was stored, so a failed write
            // does not link it to the note.
            rec.SettingsRecord = NoteRec().NoteNumber;
            ok = WriteCurrentLabelRecord();
        }
    } else if (FindNote(rec.SettingsRecord)) {
        ok = WriteNoteText(text);
    }
    CloseLabelPrintSetupFile();
    return ok;
}

void DrawCalibrationPage(TGdiCanvas& canvas, int offsetH, int offsetV) {
    const TDeviceCaps& caps = canvas.Caps();
    const int width = caps.HorzRes;
    const int height = caps.VertRes;
    // Both resolutions are divisors below.
    if (caps.LogPixelsX <= 0 || caps.LogPixelsY <= 0) return;
    canvas.Pen = TPen{clBlack, 1, psSolid};
    canvas.Brush.Style = bsClear;
    canvas.Font.Height = -std::max(8, caps.LogPixelsY / 8);
    const int textHeight = canvas.TextExtent("8").Y;
    const int textWidth = canvas.TextExtent("888").X;
    const int middleY = height / 2;
    const int middleX = width / 2;
    // At 600 dpi a width of 4960 pixels gives 4960 * 25.4 / 600 = 209.97, so 210 mm.
    const int widthMm = RoundHalfEven(width * 25.4L / caps.LogPixelsX);
    for (int i = 0; i <= widthMm; ++i) {
        // The offset is added in millimetres before the conversion: at 600 dpi, tick 10 with
        // offset 2 lies at 600 * 12 / 25.4 = 283 pixels.
        const int x = RoundHalfEven(caps.LogPixelsX * (i + offsetH) / 25.4L);
        canvas.MoveTo(x, middleY);
        canvas.LineTo(x, middleY + 20);
        if (i % 10 != 0) continue;
        // Two longer strokes beside the first make each tenth tick three pixels wide.
        for (int d = 1; d <= 2; ++d) {
            canvas.MoveTo(x + d, middleY);
            canvas.LineTo(x + d, middleY + 30);
        }
        const std::string number = FormatLongPicture("###", i);
        // Numbers alternate between below (0, 20, 40) and above (10, 30), which leaves neighbours
        // more room.
        if (i % 20 == 0)
            canvas.TextOut(x, middleY + 30, number);
        else
            canvas.TextOut(x, middleY - textHeight, number);
    }
    const int heightMm = RoundHalfEven(height * 25.4L / caps.LogPixelsY);
    for (int i = 0; i <= heightMm; ++i) {
        const int y = RoundHalfEven(caps.LogPixelsY * (i + offsetV) / 25.4L);
        canvas.MoveTo(middleX, y);
        canvas.LineTo(middleX + 20, y);
        if (i % 10 != 0) continue;
        for (int d = 1; d <= 2; ++d) {
            canvas.MoveTo(middleX, y + d);
            canvas.LineTo(middleX + 30, y + d);
        }
        const std::string number = FormatLongPicture("###", i);
        if (i % 20 == 0)
            canvas.TextOut(middleX + 30, y, number);
        else
            canvas.TextOut(middleX - textWidth, y, number);
    }
}
