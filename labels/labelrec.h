// The stored records of the label designer: the design record of QVLABELS / QVLABELV / QVLABELB, the
// filter condition of the print conditions, the label sheet record (QVL1001, QVL1EE1) and the card
// format record (QVL1002, QVL1EE2), with their keys and the arithmetic that places labels on paper.
//
// TLabelLayoutRec (variable records: 3317-byte fixed part + stream chunk, at most 63317 bytes)
//   OFFSET SIZE  MEANING
//   0      4     not used, 0
//   4      4     label number, 0
//   8      11    category, String[10]            key 1, part 1
//   19     21    name, String[20]                key 1, part 2
//   40     31    label sheet key, String[30]     QVL1001, or QVL1EE1 when it begins "Eigene"
//   71     31    card format key, String[30]     QVL1002, or QVL1EE2 when it begins "Eigene"
//   102    3073  label logbook definition (bytes 29..3101 of that logbook's project record);
//                102 file name String[12], 2086 layout type, 2206 format name, 2227 work-logbook
//                count, 2443..2457 selection list settings, 2459 placeholder fill, 2475 data flag
//   3175   4     stream length, 0..60000
//   3179   4     highest placeholder row (main record)
//   3183   4     sequence number: 0 main record, 1, 2 ... continuation records   key 1, part 3
//   3187   1     print alignment: low nibble 0 left/1 centred/2 right, high nibble 0x00 top,
//                0x10 centred, 0x20 bottom
//   3188   1     confirm each page (flag)
//   3189   1     landscape (flag)
//   3190   4     not used
//   3194   8     template height in mm (double)
//   3202   8     template width in mm (double)
//   3210   4     settings record number (QVLABELN for designs, QVLABENV for templates)
//   3214   103   not used
//   3317   n     stream chunk, n = stream length; its first byte is stream position 1
//
// Key 1 (35 characters, no duplicates) = PadStr(category, 10) + PadStr(name, 20) + LongToKey5(seq).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A length-prefixed string field of at most N characters (N + 1 bytes), Windows-1252.
template <std::size_t N> struct TShortStr {
    uint8_t Len;
    char Chars[N];
    std::string Get() const { return std::string(Chars, Len <= N ? Len : N); }
    void Set(const std::string& text) {
        Len = static_cast<uint8_t>(text.size() < N ? text.size() : N);
        for (std::size_t i = 0; i < N; ++i)
            Chars[i] = i < Len ? text[i] : '\0';
    }
};

constexpr int LabelStreamMax = 60000;
constexpr int LabelRecordFixed = 3317;
constexpr int LabelRecordMax = LabelRecordFixed + LabelStreamMax;
constexpr int32_t LabelObjectVersion = 7;

#pragma pack(push, 1)

// One condition of a QSO filter list (307 bytes).
struct TFilterCondition {
    int8_t Operator;      // -1 none, 0 "=", 1 "<>", 2 "<", 3 ">", 4 "leer", 5 "nicht leer",
                          // 6 "enthält", 7 "enthält nicht"
    TShortStr<255> Value; // 1
    uint8_t FieldIndex;   // 257: 0-based field position; 255 = none chosen
    uint8_t Unused[49];   // 258
};

struct TLabelLayoutRec {
    uint8_t Unused0[4];
    int32_t LabelNumber;
    TShortStr<10> Category;
    TShortStr<20> Name;
    TShortStr<30> SheetKey;
    TShortStr<30> CardKey;
    uint8_t LogbookDefinition[3073];
    int32_t StreamLength;
    int32_t HighestQsoRow;
    int32_t Sequence;
    uint8_t PrintAlignment;
    uint8_t ConfirmEachPage;
    uint8_t Landscape;
    uint8_t Unused3190[4];
    double TemplateHeight;
    double TemplateWidth;
    int32_t SettingsRecord;
    uint8_t Unused3214[103];
    uint8_t Stream[LabelStreamMax];
};

// TLabelSheetRec (188 bytes): measures in centimetres.
struct TLabelSheetRec {
    uint8_t Header[4];
    TShortStr<10> Marke;     // 4: brand; own sheets "Eigene"
    TShortStr<55> Name;      // 15
    double Breite;           // 71: label width
    double Hoehe;            // 79: label height
    uint8_t AnzSpalte;       // 87: labels per column = rows
    uint8_t AnzZeile;        // 88: labels per row = columns
    double LinkerRand;       // 89
    double ObererRand;       // 97
    double HorizAbstand;     // 105: left edge to left edge
    double VertAbstand;      // 113: top edge to top edge
    uint8_t FormatBlatt;     // 121: paper format 0..9
    double BlattBreite;      // 122: continuous paper width; 0 = derived
    double Reserved130;      // 130
    double Innendurchmesser; // 138
    uint8_t Reserved146[42];
};

// TCardFormatRec (103 bytes): measures in centimetres.
struct TCardFormatRec {
    uint8_t Header[4];
    TShortStr<10> Marke; // 4
    TShortStr<21> Name;  // 15
    double Breite;       // 37
    double Hoehe;        // 45
    uint8_t Reserved53[50];
};

#pragma pack(pop)

static_assert(sizeof(TFilterCondition) == 307);
static_assert(offsetof(TFilterCondition, FieldIndex) == 257);
static_assert(sizeof(TLabelLayoutRec) == LabelRecordMax);
static_assert(offsetof(TLabelLayoutRec, Category) == 8);
static_assert(offsetof(TLabelLayoutRec, Name) == 19);
static_assert(offsetof(TLabelLayoutRec, SheetKey) == 40);
static_assert(offsetof(TLabelLayoutRec, CardKey) == 71);
static_assert(offsetof(TLabelLayoutRec, LogbookDefinition) == 102);
static_assert(offsetof(TLabelLayoutRec, StreamLength) == 3175);
static_assert(offsetof(TLabelLayoutRec, HighestQsoRow) == 3179);
static_assert(offsetof(TLabelLayoutRec, Sequence) == 3183);
static_assert(offsetof(TLabelLayoutRec, PrintAlignment) == 3187);
static_assert(offsetof(TLabelLayoutRec, TemplateHeight) == 3194);
static_assert(offsetof(TLabelLayoutRec, SettingsRecord) == 3210);
static_assert(offsetof(TLabelLayoutRec, Stream) == LabelRecordFixed);
static_assert(sizeof(TLabelSheetRec) == 188);
static_assert(offsetof(TLabelSheetRec, Breite) == 71);
static_assert(offsetof(TLabelSheetRec, AnzSpalte) == 87);
static_assert(offsetof(TLabelSheetRec, FormatBlatt) == 121);
static_assert(offsetof(TLabelSheetRec, BlattBreite) == 122);
static_assert(offsetof(TLabelSheetRec, Innendurchmesser) == 138);
static_assert(sizeof(TCardFormatRec) == 103);
static_assert(offsetof(TCardFormatRec, Breite) == 37);

// The design record in a label file's buffer (CurrentLabelRecord, the template buffer).
inline TLabelLayoutRec& LayoutRec(uint8_t* buffer) {
    return *reinterpret_cast<TLabelLayoutRec*>(buffer);
}

// Key 1 of the three label files.
std::string LabelLayoutKey(const std::string& category, const std::string& name, int32_t sequence);

// A condition as the filter test of the logbook layer takes it, and back.
TFilterCondition MakeFilterCondition(int8_t op, const std::string& value, uint8_t fieldIndex);

// ---- format keys ----
// PadStr(brand, 10) + PadStr(name, 20).
std::string FormatKey(const std::string& brand, const std::string& name);
// The key names one of the user's own formats: its first six characters are "Eigene".
bool IsOwnFormatKey(const std::string& key);
// The sheet or card of the key, looked up exactly on key 1 (padded to 30) in the own or the standard
// file, which must be open; false when the key is empty or not found.
bool FindLabelSheet(const std::string& key, TLabelSheetRec& sheet);
bool FindCardFormat(const std::string& key, TCardFormatRec& card);

// ---- sheet arithmetic (centimetres) ----
// The text of a paper format as the sheet editor lists it; empty outside 0..9.
std::string PaperFormatText(int format);
// Paper width and height of formats 0..8 (false for 9 and unknown formats).
bool PaperSizeCm(int format, double& width, double& height);
constexpr double ContinuousPaperHeightCm = 29.7;
// The sheet with its pitches raised to the label size, as every painter uses it.
TLabelSheetRec SheetForPainting(const TLabelSheetRec& sheet);
// Top-left corner of the label in column c and row r (from 1), with the raised pitches.
double LabelColumnLeftCm(const TLabelSheetRec& sheet, int column);
double LabelRowTopCm(const TLabelSheetRec& sheet, int row);
// Rows of a continuous sheet: Trunc(29.7 / raised VertAbstand + 1); 0 when the pitch is 0.
int ContinuousRowCount(const TLabelSheetRec& sheet);
// Width of continuous paper: BlattBreite, or derived for a preview box / for the painting.
double ContinuousWidthForBox(const TLabelSheetRec& sheet);
double ContinuousWidthForPainting(const TLabelSheetRec& sheet);
