// Every QSO field read and written by number, in the own format, the imported layouts and the earlier
// formats, against the results recorded in tests/fixtures/datafiles/qsofields.txt. The field reader
// keeps many special cases per field, layout and format name; this pins all of them at once, so that
// work on its speed cannot change a single byte. QV_WRITE_GOLDEN=1 writes the file anew (only after a
// change of the results that is meant).
#include "tests/datafiles/logbuch_fixture.h"

#include "datafiles/fieldpos.h"
#include "datafiles/oldlogfiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace {

// Works on unsigned bytes, so 0xE4 becomes \xE4 whether or not char is signed. The backslash is
// escaped to keep the result unambiguous, and the bar because it parts the values of a golden
// line: "a|b" becomes a\x7Cb. Line breaks are escaped as well, so a value cannot split a line of
// the recording.
std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '|') {
            out += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two digits and the closing zero; c is at most 0xFF,
            // so %02X gives exactly two digits.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// The length comes from the caller because a record buffer may hold zero bytes, at which a C
// string would end.
std::string Bytes(const void* data, size_t length) {
    return Escaped(std::string(static_cast<const char*>(data), length));
}

// What a write changed: the offset of the first changed byte, the number of bytes replaced there and
// the bytes put in their place.
std::string Change(const std::string& before, const std::string& after) {
    // The equal bytes at the start are counted first, then those at the end. From "aab" to "aaab"
    // head is 2 and tail is 1, which gives "@2-0:a": at offset 2 nothing is replaced and one a is
    // put in.
    size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    // The tail may use only what the head has left over. Without this bound, repeated characters
    // would be counted from both sides and the lengths below would wrap below zero.
    size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // The head reaches the end of both texts only when they are equal.
    if (head == before.size() && head == after.size()) return "=";
    return "@" + std::to_string(head) + "-" + std::to_string(before.size() - head - tail) + ":" +
           Escaped(after.substr(head, after.size() - head - tail));
}

// The length is clamped before the cast, since a negative UsedLength would turn into a huge size_t
// and one above the limit would read past the entries.
std::string Tagged(const TQsoRecord& r, int limit = 8000) {
    return std::string(reinterpret_cast<const char*>(r.Tagged),
                       static_cast<size_t>(std::clamp(r.UsedLength, 0, limit)));
}

// The project's own column catalogue fields, as the default project has them.
bool InCatalogue(int field) {
    // Callers ask for fields from 1 up, so an entry whose FieldNo was set to 0 does not match.
    for (const TFieldCatalogueEntry& e : CurrentProject->FieldCatalogue)
        if (e.FieldNo == field) return true;
    return false;
}

// A value for own-format field f of the full fixture record.
std::string FullValue(int f) {
    // Dates, times, frequencies, locators and the like get text of their own shape. Field 18 has a
    // decimal comma and field 41 a point, so both signs are covered.
    switch (f) {
    case 1:
        return "15.03.2024";
    case 2:
        return "DL1ABC/P";
    case 3:
        return "DL";
    case 6:
        return "JO41";
    case 8:
        return "NY";
    case 9:
        return "Albany";
    case 16:
        return "USB";
    case 17:
        return "20m";
    case 18:
        return "14,205";
    case 37:
        return "13:45:10";
    case 41:
        return "7.150";
    case 42:
        return "JO40AB";
    case 44:
        return "09:05:07";
    case 68:
        return "0";
    default:
        // Blanks at the edges and a byte above 0x7F show whether a path trims or converts text.
        // Field 12 gets blank, tab, "T12 x " and field 7 gets "T7" followed by 0xE4.
        return (f % 3 == 0 ? " \t" : "") + std::string("T") + std::to_string(f) +
               (f % 2 == 0 ? " x " : "\xE4");
    }
}

// The helpers turn the results of one reader, writer or key builder into text, and the test
// appends it all to Out. A change in the format of a helper therefore changes the golden file too.
class TQsoFieldGolden : public TLogbookTest {
protected:
    // Runs also when an ASSERT has left the test early. The files are closed while the older
    // formats' file sets are still in place; then the sets are emptied, so that they do not stay
    // installed for later tests.
    void TearDown() override {
        CloseAll();
        Zalix98QsoFiles = {};
        Zalix99QsoFiles = {};
        Zalix2000QsoFiles = {};
        TLogbookTest::TearDown();
    }

    static void CloseAll() {
        // Loops until the pointer is null, which also covers a file that takes more than one
        // close. It ends only because the closing functions reset the pointers.
        while (LogbookFile != nullptr)
            CloseLogbookQsoFile();
        while (SelectedQsoFile != nullptr)
            CloseSelectedQsoFile();
    }

    // A null record leaves the choice of the source to the selector. The text starts as
    // "unchanged", so a field the reader does not touch can be told from one it reads as empty.
    static std::string ReadAll(uint16_t selector, const TQsoRecord* record) {
        std::string line;
        for (int f = 0; f <= 80; ++f) {
            std::string v = "unchanged";
            QsoFieldByNumber(1, static_cast<TQsoFieldNo>(f), selector, v, record);
            line += "|" + Escaped(v);
        }
        return line;
    }

    // Flag and day start with values that stand out. The day is printed only with a flag other
    // than 0, so an untouched pair would show up as "#-7".
    static std::string Positions(uint16_t selector, const TQsoRecord* record) {
        std::string line;
        for (int p = 0; p <= 80; ++p) {
            uint8_t flag = 9;
            int32_t day = -7;
            std::string v = "unchanged";
            ReadQsoFieldText(1, p, "", selector, flag, day, record, v);
            line += "|" + Escaped(v);
            if (flag != 0) line += "#" + std::to_string(day);
        }
        return line;
    }

    // Reads chosen positions with a picture. The flag is recorded here in any case, but the day is
    // replaced by 0 when the flag is 0, so that a day without meaning does not enter the
    // recording.
    static std::string Pictures(uint16_t selector) {
        static const std::pair<int32_t, const char*> cases[] = {
            {1, "yyyymmdd"}, {1, "dd.mm.yy"},        {2, "dd.mm.yy"}, {44, "hhmm"},
            {44, "hh:mm"},   {28, "hhmm"},           {3, "yyyymmdd"}, {2, "cccc"},
            {18, "###.#"},   {16, "__QSLManager__"}, {37, "hhmm"},
        };
        std::string line;
        for (const auto& [p, picture] : cases) {
            uint8_t flag = 9;
            int32_t day = -7;
            std::string v = "unchanged";
            ReadQsoFieldText(1, p, picture, selector, flag, day, nullptr, v);
            line += "|" + Escaped(v) + "#" + std::to_string(flag) + "#" + std::to_string(flag != 0 ? day : 0);
        }
        return line;
    }

    // Records 31 logbook keys and then the selected-QSO keys 1, 4, 7 and so on up to 31, eleven of
    // them. A key number the builder does not handle stays "untouched" if the builder leaves the
    // text alone.
    static std::string Keys(const TQsoRecord& record) {
        std::string line;
        for (uint16_t k = 1; k <= 31; ++k) {
            std::string key = "untouched";
            LogbookQsoKeyBuilder(&record, k, key);
            line += "|" + Escaped(key);
        }
        for (uint16_t k = 1; k <= 31; k += 3) {
            std::string key = "untouched";
            SelectedQsoKeyBuilder(&record, k, key);
            line += "|" + Escaped(key);
        }
        return line;
    }

    // Used when a write has changed the list; each entry appears as {name,tag,text}.
    static std::string CallListText() {
        std::string text;
        for (const auto& [k, v] : CallList)
            text += "{" + Escaped(k.first) + "," + std::to_string(k.second) + "," + Escaped(v) + "}";
        return text;
    }

    // The values written into each field in turn, each from the same starting record.
    static std::vector<std::pair<int, std::string>> WriteCases() {
        // The cases are recorded in this order and compared line by line, so adding, removing or
        // moving one calls for a new golden file.
        std::vector<std::pair<int, std::string>> cases;
        // The plain value holds a semicolon, which is also the separator of the imported layouts
        // below; the recording thus pins what a writer does with a separator inside a value.
        for (int f = 0; f <= 80; ++f)
            cases.emplace_back(f, "W" + std::to_string(f) + ";x");
        // Values in the shape a field expects, next to edge cases: empty text, a time of blanks
        // around the colon, a one-digit hour, a locator that is too short, and times with and
        // without seconds.
        const std::vector<std::pair<int, std::string>> special = {
            {1, "02.03.2025"}, {2, "K1ABC"},     {2, "DL1ABC/P"},  {3, "DL"},     {3, "K"},
            {6, "JO50"},       {6, ""},          {6, "JO5"},       {14, "b"},     {15, "e"},
            {16, "CW"},        {17, "40m"},      {17, ""},         {18, "7,050"}, {18, ""},
            {28, "12:34"},     {28, "12:34:56"}, {28, "  :  "},    {28, "9:05"},  {37, "13:45"},
            {37, "  :  "},     {37, "13:45:10"}, {40, "80m"},      {41, "3,5"},   {42, "JN58"},
            {42, ""},          {44, "09:05"},    {44, "09:05:07"}, {44, ""},      {49, "JO30"},
            {49, ""},          {50, "1234"},     {59, "77"},       {68, "123"},   {36, "DL1XYZ"},
            {9, "Albany"},     {8, "TX"},        {1, ""},          {2, ""},       {23, "EX"},
            {27, "note;x"},    {51, "m1"},       {57, "cn"},       {58, "*"},     {24, "DIG1"},
        };
        cases.insert(cases.end(), special.begin(), special.end());
        return cases;
    }

    // Collects the whole run; it is compared with the golden file, or written to it, only at the
    // end of the test.
    std::ostringstream Out;
};

// ---- own format ----

void FillOwn(TQsoRecord& r, bool full) {
    // Clears the whole record first, so that UsedLength is 0 and no bytes of an earlier content
    // are left behind the entries.
    std::memset(&r, 0, sizeof r);
    r.QsoNumber = full ? 4711 : 12;
    if (full) {
        // Fills only fields of the current project's catalogue, so the project must be loaded
        // before this is called.
        for (int f = 1; f <= 80; ++f)
            if (InCatalogue(f)) PutQsoEntry(r, static_cast<uint8_t>(f), FullValue(f));
        return;
    }
    // The entries are deliberately out of field order, and some values are unusual: an hour
    // without leading zero, a decimal comma and a time of exactly midnight.
    PutQsoEntry(r, 2, "K1A");
    PutQsoEntry(r, 1, "01.01.2000");
    PutQsoEntry(r, 44, "9:05");
    PutQsoEntry(r, 18, "3,5");
    PutQsoEntry(r, 41, "7.150");
    PutQsoEntry(r, 37, "00:00");
    PutQsoEntry(r, 68, "12");
    PutQsoEntry(r, 16, "RTTY");
    PutQsoEntry(r, 8, "NY");
}

// Runs through the own format, the imported layouts and the earlier formats, then compares. The
// stages share the project's logbook definition and the global buffers, so each sets them up for
// itself and closes its files before the next begins.
TEST_F(TQsoFieldGolden, EveryFieldOfEveryLayoutReadsAndWritesAsRecorded) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    ASSERT_TRUE(OpenSelectedQsoFile());
    for (const auto& [home, tag] : std::vector<std::pair<std::string, uint8_t>>{
             {"DL1ABC    ", 1}, {"DL1ABC    ", 3}, {"DL1ABC    ", 17}, {"DL1ABC    ", 8}, {"K1A       ", 2}})
        CallList[{home, tag}] = "CL" + std::to_string(tag) + " ";
    // The baseline list. The names used as keys are padded with blanks to ten characters. Writes
    // may change the list, so it is put back from this copy before each recorded write of the own
    // and the earlier formats.
    const auto callList = CallList;

    TQsoRecord full{}, sparse{}, empty{};
    FillOwn(full, true);
    FillOwn(sparse, false);
    empty.QsoNumber = 3;

    // The own format under its own name, and own-format records under the other names a definition
    // can carry.
    for (const char* name : {"QUORVANTE3", "QUORVANTE", "ZALIX2000", "WIN-ZALIX32", "ADIF"}) {
        // The name is set first and the field map built after it, from the definition that already
        // carries the new name.
        TLogbookDefinition& d = CurrentProject->Logbook;
        PutShortStr(d.FormatName, 10, name);
        SetLogFormatFieldMap(d);
        // The other buffers get a record different from the one under test, so that a read from
        // the wrong buffer shows. With full in the logbook buffer, the selected one holds sparse
        // and the backup holds empty.
        for (const TQsoRecord* r : {&full, &sparse, &empty}) {
            *LogbookQso = *r;
            *SelectedQso = r == &full ? sparse : full;
            QsoBackupBuffer = r == &empty ? full : empty;
            Out << "own " << name << " rec" << r->QsoNumber << "\n";
            for (uint16_t selector : {1, 2, 0x80, 0x10, 0x0800})
                Out << " sel" << selector << ReadAll(selector, nullptr) << "\n";
            Out << " given" << ReadAll(1, r) << "\n";
            Out << " given2" << ReadAll(2, r) << "\n";
            Out << " pos" << Positions(1, nullptr) << "\n";
            Out << " pic" << Pictures(1) << "\n";
            Out << " keys" << Keys(*r) << "\n";
        }
        // A column dropped from the catalogue is no longer read from the record, and back again.
        *LogbookQso = full;
        // The catalogue is changed directly, with no call to announce it, so the three lines catch
        // a reader that keeps an outdated view of it. The number must be put back because the
        // writes below and the following format names use the same catalogue.
        TFieldCatalogueEntry& column = CurrentProject->FieldCatalogue[5];
        const uint8_t kept = column.FieldNo;
        Out << " column " << int(kept) << ReadAll(1, nullptr) << "\n";
        column.FieldNo = 0;
        Out << " dropped" << ReadAll(1, nullptr) << Keys(full) << "\n";
        column.FieldNo = kept;
        Out << " back" << ReadAll(1, nullptr) << Keys(full) << "\n";

        for (uint16_t kind : {1, 2}) {
            // The logbook record is written under all five names, the selected one only under the
            // own name.
            if (kind == 2 && std::string(name) != OwnFormatName) continue;
            for (const auto& [f, value] : WriteCases()) {
                *LogbookQso = full;
                *SelectedQso = full;
                // Both records and the call list start afresh for each case, so a recorded line
                // shows the effect of one write alone and does not depend on the cases before it.
                CallList = callList;
                SetQsoField(1, static_cast<TQsoFieldNo>(f), kind, value);
                // Kind 1 writes the logbook record and kind 2 the selected one. Compared are the
                // entry bytes within UsedLength, so a write that lengthens the record shows its
                // new bytes as well.
                const TQsoRecord& w = kind == 1 ? *LogbookQso : *SelectedQso;
                Out << " write" << kind << " " << f << " " << Escaped(value) << "|"
                    << Change(Tagged(full), Tagged(w)) << "|" << (CallList == callList ? "=" : CallListText())
                    << "\n";
            }
        }
        CallList = callList;
    }
    CloseAll();
    // The loop has left the name ADIF in the definition; with this the files of the next stage are
    // opened under the own format again.
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    SetLogFormatFieldMap(CurrentProject->Logbook);

    // ---- imported layouts ----
    struct TColumn {
        // Field is the number of the QSO field the column feeds, or 0 for a column without a place
        // in the field map. Full and Sparse are its texts in the two test rows.
        const char* Name;
        uint8_t Length;
        char Type;
        const char* Picture;
        uint8_t Field;
        const char* Full;
        const char* Sparse;
    };
    // The position in this list plus one becomes the column number in the field map. TIME_ON must
    // stay the third entry, because the renaming further down reaches it by index 2.
    const std::vector<TColumn> columns = {
        {"CALL", 10, 0, "", 2, "DL1ABC", "K1A"},
        {"QSO_DATE", 8, 'D', "yyyymmdd", 1, "20240315", "20000101"},
        {"TIME_ON", 4, 't', "hhmm", 28, "0905", ""},
        {"TIME_OFF", 4, 't', "hhmm", 37, "0930", ""},
        {"BAND", 4, 0, "", 17, "20m", ""},
        {"FREQ", 8, 0, "", 18, "14.205", "3.5"},
        {"MODE", 4, 0, "", 16, "SSB", "CW"},
        {"RST_SENT", 3, 0, "", 30, "59", "599"},
        {"RST_RCVD", 3, 0, "", 31, "57", ""},
        {"NAME", 8, 0, "", 19, "Hans\x84", "J\x94rg"},
        {"GRIDSQUARE", 6, 0, "", 6, "JO41AB", ""},
        {"OGRIDSQUARE", 6, 0, "", 42, "JO40", ""},
        {"DXCC", 3, 0, "", 3, "230", "291"},
        {"COMMENT", 30, 0, "", 29, "DOK: A01 IOTA: EU-001 S:NY", "VIA: W1AW, x EXCALL: K1B"},
        {"QSL_VIA", 6, 0, "", 36, "", ""},
        {"CALLPREFIX", 3, 0, "", 0, "", "VE"},
        {"SUFFIX", 2, 0, "", 0, "P", ""},
        {"TIME_ON_H", 2, 0, "", 0, "", "7"},
        {"TIME_ON_M", 2, 0, "", 0, "", "45"},
        {"QSL_RCVD", 1, 0, "", 12, "Y", "N"},
        {"BAND_RX", 4, 0, "", 40, "", ""},
        {"FREQ_RX", 8, 0, "", 41, "", "7.05"},
        {"NUMBER", 5, 0, "", 59, "12", ""},
    };
    // Builds a row in one of three forms: values joined by the separator with none after the last,
    // each value behind a length byte, or each value at a fixed width.
    const auto rowOf = [&columns](uint8_t layout, bool full, char separator) {
        std::string row;
        for (size_t i = 0; i < columns.size(); ++i) {
            std::string v = full ? columns[i].Full : columns[i].Sparse;
            if (layout == LayoutSeparatedText || layout == LayoutSeparatedVariable) {
                if (i > 0) row += separator;
                row += v;
            } else if (layout == LayoutTexts || layout == LayoutTexts8) {
                row += static_cast<char>(v.size()) + v;
            } else {
                // Pads with blanks or cuts to the column's width: "K1A" fills ten places in CALL.
                // Without this the columns behind it would shift.
                v.resize(columns[i].Length, ' ');
                row += v;
            }
        }
        return row;
    };
    // The record of a row as the import stores it: the length byte where the layout has one.
    const auto recordOf = [](uint8_t layout, const std::string& row) {
        // For the fixed columns the widths add up to 134, so the length byte is 134 and UsedLength
        // 135. The byte cannot hold more than 255 and is capped there, while the row itself is
        // still copied whole.
        TQsoRecord r{};
        r.QsoNumber = 5;
        std::string bytes = row;
        if (layout == LayoutSeparatedText || layout == LayoutFixedColumnsInText ||
            layout == LayoutFixedColumns)
            bytes = static_cast<char>(std::min<size_t>(row.size(), 255)) + row;
        std::memcpy(r.Tagged, bytes.data(), bytes.size());
        r.UsedLength = static_cast<int32_t>(bytes.size());
        return r;
    };
    ASSERT_TRUE(OpenLogbookQsoFile());
    ASSERT_TRUE(OpenSelectedQsoFile());
    for (uint8_t layout : {LayoutSeparatedVariable, LayoutSeparatedText, LayoutFixedColumns,
                           LayoutFixedColumnsInText, LayoutTexts, LayoutTexts8}) {
        for (const char* name : {"ADIF", "QUORVANTE", "ZALIX2000", "WIN-ZALIX32"}) {
            TLogbookDefinition& d = CurrentProject->Logbook;
            // Clears the whole definition, so that no column numbers or names of the previous
            // layout and name remain.
            std::memset(&d, 0, sizeof d);
            PutShortStr(d.FormatName, 10, name);
            d.LayoutType = layout;
            d.Separator = ';';
            for (size_t i = 0; i < columns.size(); ++i) {
                TLogFieldTableEntry& e = d.FieldTable[i];
                PutShortStr(e.FieldName, 11, columns[i].Name);
                e.FieldLength = columns[i].Length;
                e.FieldType = columns[i].Type;
                PutShortStr(e.Picture, 13, columns[i].Picture);
                // The slot says where in the definition the column number of a field is kept and
                // whether it takes four bytes or one. Numbers count from 1: field 2 gets 1 for
                // CALL and field 1 gets 2 for QSO_DATE. After the clearing, 0 is left for fields
                // without a column.
                const TFieldMapSlot slot = FieldMapSlotOf(columns[i].Field);
                // Columns such as CALLPREFIX have no slot and are known to the definition only
                // through the field table.
                if (columns[i].Field == 0 || slot.Offset < 0) continue;
                auto* at = reinterpret_cast<uint8_t*>(&d) + slot.Offset;
                const auto column = static_cast<int32_t>(i + 1);
                if (slot.Wide)
                    std::memcpy(at, &column, 4);
                else
                    *at = static_cast<uint8_t>(column);
            }
            for (bool isFull : {true, false}) {
                // The selected buffer gets the opposite row, so that the lines for selectors 1 and
                // 2 differ and a mix-up of the buffers is seen.
                const TQsoRecord r = recordOf(layout, rowOf(layout, isFull, ';'));
                *LogbookQso = r;
                *SelectedQso = recordOf(layout, rowOf(layout, !isFull, ';'));
                Out << "layout " << int(layout) << " " << name << (isFull ? " full" : " sparse") << "\n";
                for (uint16_t selector : {1, 2})
                    Out << " sel" << selector << ReadAll(selector, nullptr) << "\n";
                Out << " given" << ReadAll(2, &r) << "\n";
                Out << " pos" << Positions(1, nullptr) << "\n";
                Out << " pic" << Pictures(1) << "\n";
                Out << " keys" << Keys(r) << "\n";
            }
            // A renamed column is found under its new name at once.
            *LogbookQso = recordOf(layout, rowOf(layout, true, ';'));
            PutShortStr(d.FieldTable[2].FieldName, 11, "UTC");
            Out << " renamed" << ReadAll(1, nullptr) << "\n";
            // The old name has to be back before the writes, which are recorded for the unchanged
            // table.
            PutShortStr(d.FieldTable[2].FieldName, 11, "TIME_ON");
            const TQsoRecord base = recordOf(layout, rowOf(layout, true, ';'));
            for (const auto& [f, value] : WriteCases()) {
                *LogbookQso = base;
                SetQsoField(1, static_cast<TQsoFieldNo>(f), 1, value);
                Out << " write " << f << " " << Escaped(value) << "|"
                    << Change(Tagged(base), Tagged(*LogbookQso)) << "\n";
            }
        }
    }
    CloseAll();

    // ---- the earlier formats, in their files of selected QSOs ----
    InstallOlderFormatQsoFiles();
    // The seed is fixed and the sequence of mt19937 is laid down by the C++ standard, so the
    // golden file can hold results for random bytes. All four formats draw from one generator;
    // another round or format changes the bytes of those after it.
    std::mt19937 random(2207);
    for (const char* name : {"ZALIX98", "ZALIX99", "ZALIX2000", "QUORVANTE"}) {
        TLogbookDefinition& d = CurrentProject->Logbook;
        std::memset(&d, 0, sizeof d);
        PutShortStr(d.FormatName, 10, name);
        PutShortStr(d.FileName, 12, "ZLX23002.DAT");
        d.LayoutType = LayoutOlderFormat;
        SetLogFormatFieldMap(d);
        // Opened only after the definition is complete, and closed at the end of the round before
        // the next name overwrites it.
        ASSERT_TRUE(OpenQsoFile(1, 2)) << name;
        TDbFile* file = QsoFileHandle(1, 2);
        ASSERT_NE(file, nullptr);
        auto* buffer = static_cast<uint8_t*>(file->RecordBuffer());
        // The number of buffer bytes that are saved, put back, compared and filled with random
        // values below.
        const size_t length = std::string(name) == "ZALIX98" ? 721 : 293;
        file->ClearRecord();
        // The starting record is built by the field writer itself from a cleared buffer, so the
        // "older" line pins the writer too.
        for (int f : {2, 1, 44, 18, 16, 3, 6, 42, 19, 20, 30, 31, 7, 8, 9, 10, 29, 36, 37, 41, 12, 13})
            SetQsoField(1, static_cast<TQsoFieldNo>(f), 2, FullValue(f));
        const std::vector<uint8_t> base(buffer, buffer + length);
        Out << "older " << name << " " << Bytes(buffer, length) << "\n";
        Out << " sel2" << ReadAll(2, nullptr) << "\n";
        Out << " pos" << Positions(2, nullptr) << "\n";
        Out << " pic" << Pictures(2) << "\n";
        for (const auto& [f, value] : WriteCases()) {
            std::memcpy(buffer, base.data(), length);
            CallList = callList;
            SetQsoField(1, static_cast<TQsoFieldNo>(f), 2, value);
            Out << " write " << f << " " << Escaped(value) << "|"
                << Change(std::string(base.begin(), base.end()),
                          std::string(reinterpret_cast<const char*>(buffer), length))
                << "|" << (CallList == callList ? "=" : CallListText()) << "\n";
        }
        // Records of arbitrary bytes read inside their bounds and give the same texts every time.
        for (int round = 0; round < 3; ++round) {
            // About a third of the bytes take any value and the others are digits, so that number
            // and date fields often hold something readable and not just noise.
            for (size_t i = 0; i < length; ++i)
                buffer[i] = static_cast<uint8_t>(random() % 3 == 0 ? random() % 256 : 0x30 + random() % 10);
            Out << " random" << round << ReadAll(2, nullptr) << "\n";
        }
        CloseQsoFile(1, 2);
    }

    const std::string path = FixturePath("datafiles/qsofields.txt");
    // Writing ends in a skip, so a run that records anew is not reported as a passed comparison.
    // Both directions use binary mode to keep line ends as they are.
    if (const char* write = std::getenv("QV_WRITE_GOLDEN"); write != nullptr && std::string(write) == "1") {
        std::ofstream(path, std::ios::binary) << Out.str();
        GTEST_SKIP() << "written " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream expected;
    expected << in.rdbuf();
    std::istringstream want(expected.str()), got(Out.str());
    std::string wantLine, gotLine, section;
    int differences = 0;
    // Walks the recorded lines, and a result that ends early shows as "<missing>". Detail lines
    // begin with a blank, so the last line without one is the heading named in a failure.
    for (int line = 1; std::getline(want, wantLine); ++line) {
        if (!std::getline(got, gotLine)) gotLine = "<missing>";
        if (!wantLine.empty() && wantLine[0] != ' ') section = wantLine;
        // The counter rises only for unequal lines. The first ten are reported in full; the check
        // at the end gives the total.
        if (gotLine != wantLine && ++differences <= 10)
            ADD_FAILURE() << "line " << line << " of " << section << "\nwant: " << wantLine
                          << "\ngot:  " << gotLine;
    }
    // The loop stops with the recorded lines, so surplus results have to be looked for separately.
    EXPECT_FALSE(std::getline(got, gotLine)) << "more lines than recorded: " << gotLine;
    EXPECT_EQ(differences, 0);
}

// The indexed lookup of keys and statistics finds what the walk finds, in damaged records too, and
// sees every change of the record it indexed last.
TEST(QsoEntryIndex, FindsWhatTheWalkFinds) {
    std::mt19937 random(8023);
    // Two records take turns at random while their addresses stay the same, so an index that went
    // by the address alone would give outdated answers.
    const std::unique_ptr<TQsoRecord> records[] = {std::make_unique<TQsoRecord>(),
                                                   std::make_unique<TQsoRecord>()};
    for (int round = 0; round < 1200; ++round) {
        TQsoRecord& r = *records[random() % 2];
        // A record is built anew every 40th round or when it is empty, as both are at first. In
        // between the damage adds up. Field numbers may repeat and texts may be empty.
        if (round % 40 == 0 || r.UsedLength == 0) {
            std::memset(&r, 0, sizeof r);
            for (int n = random() % 40; n > 0; --n)
                PutQsoEntry(r, static_cast<uint8_t>(random() % 80),
                            std::string(random() % 12, 'a' + random() % 26));
        }
        switch (random() % 5) {
        case 0: // a byte of the entries or just behind them
            // Hits offsets from 0 up to nine past the used length. The clamp keeps the offset at
            // 7999 or below even when UsedLength is 9000 or negative.
            r.Tagged[random() % static_cast<uint32_t>(std::clamp(r.UsedLength, 0, 7990) + 10)] =
                static_cast<uint8_t>(random() % 4 == 0 ? random() % 3 : random() % 256);
            break;
        case 1: {
            // Half the time the length takes a value at or beyond the limits, otherwise it moves
            // by up to three bytes, which can cut through an entry.
            static const int32_t lengths[] = {-5, 0, 1, 9000, 8000, 7999};
            r.UsedLength =
                random() % 2 == 0 ? lengths[random() % 6] : r.UsedLength + int32_t(random() % 7) - 3;
            break;
        }
        case 2:
            PutQsoEntry(r, static_cast<uint8_t>(random() % 80), std::string(random() % 5, 'z'));
            break;
        // In two of five rounds nothing is changed, so an index that is still valid can be used
        // again.
        default:
            break;
        }
        for (int f = 0; f < 256; ++f) {
            // The texts start out different, so the comparison also requires both lookups to set
            // the text when the field is not found.
            std::string walked = "x", indexed = "y";
            const bool a = QsoEntryText(r, static_cast<uint8_t>(f), walked);
            const bool b = QsoEntryTextIndexed(r, static_cast<uint8_t>(f), indexed);
            ASSERT_EQ(a, b) << "round " << round << " field " << f;
            ASSERT_EQ(walked, indexed) << "round " << round << " field " << f;
        }
    }
}

} // namespace
