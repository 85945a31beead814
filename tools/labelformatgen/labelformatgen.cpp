/*
 * Turns two built-in tables of millimetre measures into database records and writes them to fresh
 * files. WriteStandardFormats checks and converts all entries in memory first, then deletes the
 * old files and fills QVL1001 and QVL1002 one after the other, each opened, filled by AddAll and
 * closed before the next. AddAll hands records over through the file's shared buffer and reads the
 * outcome from the global DbShellStatus. GenerateLabelFormats runs this in a data folder with the
 * built-in tables, while StandardSheets and StandardCards give callers the same tables to read.
 */
#include "tools/labelformatgen/labelformatgen.h"

#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "tools/datafolder.h"

#include <cstdio>
#include <cstring>

namespace {

// Millimetres in an inch; the US entries below are written as inches times this, so 2.625 in
// becomes 66.675 mm.
constexpr double Inch = 25.4;

// clang-format off
// Names are the product number and the label size, in millimetres unless marked "in"; they fit the
// 15 characters the sheet editor shows.
const std::vector<TStandardSheet> Sheets = {
    // Avery Zweckform, A4, the sheets sold in German-speaking countries.
    {"Zweckform", "3474 70x37",           70,   37,   3,  8,  0,    0.5,  70,   37,   2},
    {"Zweckform", "3475 70x36",           70,   36,   3,  8,  0,    4.5,  70,   36,   2},
    {"Zweckform", "3490 70x36",           70,   36,   3,  8,  0,    4.5,  70,   36,   2},
    {"Zweckform", "3422 70x35",           70,   35,   3,  8,  0,    8.5,  70,   35,   2},
    {"Zweckform", "3481 70x41",           70,   41,   3,  7,  0,    5,    70,   41,   2},
    {"Zweckform", "3652 70x42,3",         70,   42.3, 3,  7,  0,    0.45, 70,   42.3, 2},
    {"Zweckform", "3651 52,5x29,7",       52.5, 29.7, 4,  10, 0,    0,    52.5, 29.7, 2},
    {"Zweckform", "3657 48,5x25,4",       48.5, 25.4, 4,  10, 8,    21.5, 48.5, 25.4, 2},
    {"Zweckform", "3666 38x21,2",         38,   21.2, 5,  13, 10,   10.7, 38,   21.2, 2},
    {"Zweckform", "3484 105x37",          105,  37,   2,  8,  0,    0.5,  105,  37,   2},
    {"Zweckform", "3424 105x48",          105,  48,   2,  6,  0,    4.5,  105,  48,   2},
    {"Zweckform", "3425 105x57",          105,  57,   2,  5,  0,    6,    105,  57,   2},
    {"Zweckform", "3426 105x70",          105,  70,   2,  4,  0,    8.5,  105,  70,   2},
    {"Zweckform", "3427 105x74",          105,  74,   2,  4,  0,    0.5,  105,  74,   2},
    {"Zweckform", "3483 105x148",         105,  148,  2,  2,  0,    0.5,  105,  148,  2},
    {"Zweckform", "3478 210x297",         210,  297,  1,  1,  0,    0,    210,  297,  2},
    // Avery's international A4 range (L numbers), with gaps between the labels.
    {"Avery A4",  "L7159 63,5x33,9",      63.5, 33.9, 3,  8,  7.2,  12.9, 66,   33.9, 2},
    {"Avery A4",  "L7160 63,5x38,1",      63.5, 38.1, 3,  7,  7.2,  15.1, 66,   38.1, 2},
    {"Avery A4",  "L7161 63,5x46,6",      63.5, 46.6, 3,  6,  7.2,  8.8,  66,   46.6, 2},
    {"Avery A4",  "L7162 99,1x33,9",      99.1, 33.9, 2,  8,  4.7,  12.9, 101.6, 33.9, 2},
    {"Avery A4",  "L7163 99,1x38,1",      99.1, 38.1, 2,  7,  4.7,  15.1, 101.6, 38.1, 2},
    {"Avery A4",  "L7173 99,1x57",        99.1, 57,   2,  5,  4.7,  6,    101.6, 57,   2},
    {"Avery A4",  "L7165 99,1x67,7",      99.1, 67.7, 2,  4,  4.7,  13.1, 101.6, 67.7, 2},
    {"Avery A4",  "L7651 38,1x21,2",      38.1, 21.2, 5,  13, 4.7,  10.7, 40.6, 21.2, 2},
    // Avery US Letter, measured in inches.
    {"Avery US",  "5160 2,625x1in",       2.625 * Inch, 1 * Inch,  3, 10, 0.1875 * Inch,  0.5 * Inch,
                                          2.75 * Inch,   1 * Inch, 0},
    {"Avery US",  "5161 4x1in",           4 * Inch,     1 * Inch,  2, 10, 0.15625 * Inch, 0.5 * Inch,
                                          4.1875 * Inch, 1 * Inch, 0},
    {"Avery US",  "5162 4x1,33in",        4 * Inch,  4.0 / 3 * Inch, 2, 7, 0.15625 * Inch, 5.0 / 6 * Inch,
                                          4.1875 * Inch, 4.0 / 3 * Inch, 0},
    {"Avery US",  "5163 4x2in",           4 * Inch,     2 * Inch,  2, 5,  0.15625 * Inch, 0.5 * Inch,
                                          4.1875 * Inch, 2 * Inch, 0},
    {"Avery US",  "5164 4x3,33in",        4 * Inch, 10.0 / 3 * Inch, 2, 3, 0.15625 * Inch, 0.5 * Inch,
                                          4.1875 * Inch, 10.0 / 3 * Inch, 0},
    {"Avery US",  "5167 1,75x0,5in",      1.75 * Inch,  0.5 * Inch, 4, 20, 0.3 * Inch,   0.5 * Inch,
                                          2.05 * Inch,  0.5 * Inch, 0},
};

// Landscape first, as QSL cards are mostly printed; the upright twin for designs set on end.
const std::vector<TStandardCard> Cards = {
    {"QSL-Karte", "140 x 90 mm",      140,        90},
    {"QSL-Karte", "90 x 140 mm",      90,         140},
    {"QSL-Karte", "5,5 x 3,5 in",     5.5 * Inch, 3.5 * Inch},
    {"QSL-Karte", "3,5 x 5,5 in",     3.5 * Inch, 5.5 * Inch},
    {"Postkarte", "A6 148 x 105 mm",  148,        105},
    {"Postkarte", "A6 105 x 148 mm",  105,        148},
    {"Postkarte", "6 x 4 in",         6 * Inch,   4 * Inch},
    {"Postkarte", "4 x 6 in",         4 * Inch,   6 * Inch},
};
// clang-format on

constexpr size_t BrandMax = 10;
constexpr size_t SheetNameMax = 15; // the sheet editor's name field
constexpr size_t CardNameMax = 20;  // the card chooser's name field; the keys take 20 characters

// Checks one entry's brand and name against the limits and describes the first breach in error.
// Lengths are counted in bytes. A brand that starts with the six letters "Eigene" is refused, so
// "Eigenes" fails as well as "Eigene", whereas the shorter "Eigen" passes.
bool CheckNames(const char* brand, const char* name, size_t nameMax, std::string& error) {
    const std::string b = brand, n = name;
    if (b.empty() || b.size() > BrandMax || b.compare(0, 6, "Eigene") == 0) {
        error = "unusable brand \"" + b + "\"";
        return false;
    }
    if (n.empty() || n.size() > nameMax) {
        error = "unusable name \"" + n + "\" (" + b + ")";
        return false;
    }
    return true;
}

// Copies finished records into a file opened by the caller. TRec must be plain data that memcpy
// may copy, laid out as the record in buffer, and must have Marke and Name for the message. The
// first failed add ends the run; the records added before it stay in the file.
template <class TRec>
bool AddAll(TDbFile* file, uint8_t* buffer, const char* fileName, const std::vector<TRec>& records,
            std::string& error) {
    for (const TRec& r : records) {
        file->ClearRecord();
        std::memcpy(buffer, &r, sizeof r);
        file->AddRecord();
        // The status has to be read straight after AddRecord, before another engine call can
        // change it. A second entry with the same key shows up here, as CheckNames looks at one
        // entry at a time and cannot see duplicates.
        if (DbShellStatus != 0) {
            error = std::string("cannot add \"") + r.Marke.Get() + "\" \"" + r.Name.Get() + "\" to " +
                    fileName + " (status " + std::to_string(DbShellStatus) + ")";
            return false;
        }
    }
    return true;
}

} // namespace

const std::vector<TStandardSheet>& StandardSheets() {
    return Sheets;
}

const std::vector<TStandardCard>& StandardCards() {
    return Cards;
}

// Converts one sheet from millimetres to the record's centimetres: a label 63.5 mm wide is stored
// as 6.35. The column and row counts are narrowed to a byte without a check here, so a caller must
// keep them within 1 to 255, as WriteStandardFormats does.
TLabelSheetRec SheetRecord(const TStandardSheet& s) {
    TLabelSheetRec r;
    // Zero the whole record, padding and unset fields included, since AddAll copies it byte for
    // byte into the file's buffer.
    std::memset(&r, 0, sizeof r);
    r.Marke.Set(s.Brand);
    r.Name.Set(s.Name);
    r.Breite = s.WidthMm / 10;
    r.Hoehe = s.HeightMm / 10;
    r.AnzZeile = static_cast<uint8_t>(s.Columns);
    r.AnzSpalte = static_cast<uint8_t>(s.Rows);
    r.LinkerRand = s.LeftMm / 10;
    r.ObererRand = s.TopMm / 10;
    // With one column there is no neighbour to measure to, so the given pitch is ignored and the
    // label width stands in: 210 mm gives 21.0. Rows are treated alike with the height.
    r.HorizAbstand = (s.Columns == 1 ? s.WidthMm : s.HorizPitchMm) / 10;
    r.VertAbstand = (s.Rows == 1 ? s.HeightMm : s.VertPitchMm) / 10;
    r.FormatBlatt = static_cast<uint8_t>(s.Paper);
    return r;
}

TCardFormatRec CardRecord(const TStandardCard& c) {
    TCardFormatRec r;
    std::memset(&r, 0, sizeof r);
    r.Marke.Set(c.Brand);
    r.Name.Set(c.Name);
    r.Breite = c.WidthMm / 10;
    r.Hoehe = c.HeightMm / 10;
    return r;
}

bool WriteStandardFormats(const std::vector<TStandardSheet>& sheets, const std::vector<TStandardCard>& cards,
                          std::string& error) {
    if (LabelSheetFile != nullptr || CardFormatFile != nullptr) {
        error = "QVL1001 or QVL1002 is open already";
        return false;
    }
    // Both record lists are finished before a file is touched, so an unusable entry leaves the old
    // catalogues as they were.
    std::vector<TLabelSheetRec> sheetRecs;
    for (const TStandardSheet& s : sheets) {
        if (!CheckNames(s.Brand, s.Name, SheetNameMax, error)) return false;
        // Columns and rows must fit the byte they are stored in, and zero would describe a sheet
        // without labels.
        if (s.Columns < 1 || s.Columns > 255 || s.Rows < 1 || s.Rows > 255 || s.Paper < 0 || s.Paper > 8) {
            error = std::string("unusable layout of \"") + s.Name + "\"";
            return false;
        }
        sheetRecs.push_back(SheetRecord(s));
    }
    std::vector<TCardFormatRec> cardRecs;
    for (const TStandardCard& c : cards) {
        if (!CheckNames(c.Brand, c.Name, CardNameMax, error)) return false;
        cardRecs.push_back(CardRecord(c));
    }
    for (const char* name : {"QVL1001", "QVL1002"})
        for (const char* ext : {".DAT", ".IX"})
            std::remove((DataDirectory + name + ext).c_str());
    if (!OpenLabelSheetFile()) {
        error = "cannot create QVL1001";
        return false;
    }
    bool ok = AddAll(LabelSheetFile, LabelSheetBuffer, "QVL1001", sheetRecs, error);
    // Close on failure too, before the result is looked at, so that LabelSheetFile does not stay
    // open and make a later call refuse to run.
    CloseLabelSheetFile();
    if (!ok) return false;
    if (!OpenCardFormatFile()) {
        error = "cannot create QVL1002";
        return false;
    }
    ok = AddAll(CardFormatFile, CardFormatBuffer, "QVL1002", cardRecs, error);
    CloseCardFormatFile();
    return ok;
}

bool GenerateLabelFormats(const std::string& folder, std::string& error) {
    return InDataFolder(folder, error, [&] { return WriteStandardFormats(Sheets, Cards, error); });
}
