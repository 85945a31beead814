// The print options of label and card printing: where a card lies on the sheet, confirmation after
// each page, the calibration offsets with their test page, and the notes to a label design, kept in
// QVLABELN (one record a design, its number in the design record).
//
// TLabelNoteRec (QVLABELN, variable records: 1016-byte fixed part + the text, at most 61016 bytes)
//   OFFSET SIZE  MEANING
//   0      4     record status
//   4      4     note number, auto-numbered                       key 1 = LongToKey5(number)
//   8      4     0
//   12     4     text length N (0..60000)
//   16     1000  0
//   1016   N     the text, Windows-1252, lines ending CR LF
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int LabelNoteFixed = 1016;
constexpr int LabelNoteTextMax = 60000;

#pragma pack(push, 1)
struct TLabelNoteRec {
    int32_t Status;
    int32_t NoteNumber;
    int32_t Zero8;
    int32_t TextLength;
    uint8_t Zero16[1000];
    char Text[LabelNoteTextMax];
};
#pragma pack(pop)
static_assert(offsetof(TLabelNoteRec, TextLength) == 12);
static_assert(offsetof(TLabelNoteRec, Text) == LabelNoteFixed);

// The card placement byte of the design record: horizontal 0 left, 1 centred, 2 right (low nibble),
// vertical 0 top, 1 centred, 2 bottom (+16, +32).
uint8_t CardPlacementByte(int horizontal, int vertical);
void CardPlacementFromByte(uint8_t placement, int& horizontal, int& vertical);

// The note of the design in CurrentLabelRecord; empty when it has none, when its record is missing or
// when QVLABELN cannot be opened (false then).
bool LoadLabelNote(std::string& text);
// Stores the note: a design without a note and a non-empty text gets a new record, whose number is
// stored in the design record, which is written back; an existing note is rewritten (also empty). A
// missing note record is not made again. Texts are cut to 60000 characters. False when QVLABELN
// could not be opened or the engine failed.
bool SaveLabelNote(const std::string& text);

class TGdiCanvas;
// The calibration test page: millimetre scales across and down through the middle of the page,
// shifted by the offsets, tick 0 at the offset from the page edge.
void DrawCalibrationPage(TGdiCanvas& canvas, int offsetH, int offsetV);
