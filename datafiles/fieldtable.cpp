/*
 * Tells what heading a QSO field has, what picture its fixed-width output takes and which field
 * stands in a given column of a list, all without reading a QSO. Headings and pictures branch on
 * the LayoutType of the slot's logbook definition: 9 leads to tables indexed by field number, 5 to
 * lists indexed by position, and others to the definition's own field table. Columns start from a
 * default order for the format, which bytes stored in the definition or in the second setup record
 * can replace. A field number therefore has a meaning only together with the format of its slot.
 * Some headings come from shared label variables, which are read while a label scope for that slot
 * is alive.
 */
#include "datafiles/fieldtable.h"

#include "core/settings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/setuprec.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <array>

const TSetup2Record* (*ColumnOrderSetupHook)() = nullptr;

namespace {

// Name and Picture are missing independently of each other: row 7 has a picture without a name,
// row 50 a name without a picture, so each needs its own null check. Width pads the heading and
// says nothing about the data; GRIDSQUARE has heading width 6 but seven letters of output.
struct TExportName {
    const char* Name; // nullptr: none
    int Width;
    const char* Picture; // nullptr: none; "c<n>" n letters c
};

// By TQsoFieldNo 0..69. Fields whose heading comes from the settings (7, 51-56, 60-65, 69) and the
// own-format headings asked for by flags (46, 58, 67) are handled apart.
const TExportName FieldTable[70] = {
    {nullptr, 0, nullptr},
    {"QSO_DATE", 8, "D"},
    {"CALL", 16, "c16"},
    {"DXCC_PFX", 6, "c6"},
    {"CQZ", 3, "c3"},
    {"CONT", 4, "c4"},
    {"GRIDSQUARE", 6, "c7"},
    {nullptr, 8, "c8"},
    {"STATE", 5, "c5"},
    {"CNTY", 25, "c25"},
    {"IOTA", 6, "c6"},
    {"WAE", 6, "c6"},
    {"QSL_RCVD", 3, "c1"},
    {"QSL_SENT", 3, "c1"},
    {nullptr, 0, nullptr},
    {nullptr, 0, nullptr},
    {"MODE", 6, "c6"},
    {nullptr, 0, "c4"},
    {"FREQ", 12, "9999999.9999"},
    {"NAME", 20, "c20"},
    {"QTH", 20, "c20"},
    {"ITUZ", 4, "c4"},
    {nullptr, 0, nullptr},
    {"EXCALL", 10, "c10"},
    {"DIG", 6, "c6"},
    {"AGCW", 6, "c6"},
    {"MF", 4, "c4"},
    {"CALLCOMMENT", 120, "c120"},
    {"TIME_ON", 8, "T"},
    {"COMMENT", 25, "c25"},
    {"RST_SENT", 10, "c10"},
    {"RST_RCVD", 10, "c10"},
    {"TX_PWR", 10, "c10"},
    {"OWN_ANT", 10, "c10"},
    {"OWN_TRX", 10, "c10"},
    {"SAT_NAME", 6, "c6"},
    {"QSL_VIA", 10, "c10"},
    {"TIME_OFF", 8, "T"},
    {"SPECIAL", 10, "c10"},
    {nullptr, 0, nullptr},
    {nullptr, 0, nullptr},
    {"FREQ_RX", 12, "9999999.9999"},
    {"OWN_GRIDSQUARE", 6, "c7"},
    {nullptr, 0, nullptr},
    {"TIME_ON", 8, "T"},
    {nullptr, 0, nullptr},
    {nullptr, 6, "c6"},
    {nullptr, 0, nullptr},
    {"RSTWKD", 7, "c7"},
    {nullptr, 0, nullptr},
    {"CNTY", 25, nullptr},
    {nullptr, 10, "c10"},
    {nullptr, 10, "c10"},
    {nullptr, 10, "c10"},
    {nullptr, 10, "c10"},
    {nullptr, 10, "c10"},
    {nullptr, 10, "c10"},
    {"CALLNOTIZ", 120, "c50"},
    {nullptr, 0, "c1"},
    {nullptr, 0, nullptr},
    {nullptr, 10, "c10"},
    {nullptr, 10, "c10"},
    {nullptr, 10, "c10"},
    {nullptr, 10, "c10"},
    {nullptr, 10, "c10"},
    {nullptr, 10, "c10"},
    {"LOGNOTIZ", 120, "c50"},
    {nullptr, 0, "c1"},
    {nullptr, 0, "c7"},
    {nullptr, 8, nullptr},
};

// Lowers the whole text first, then raises a letter at the start or after a blank, hyphen, dot or
// underscore, so "QSO_DATE" becomes "Qso_Date". Only a to z are raised; a word that starts with an
// umlaut keeps it small.
std::string Capitalised(const std::string& text) {
    std::string s = LowerCaseDe(text);
    bool start = true;
    for (char& c : s) {
        if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Set after the test above, so a separator acts on the character that follows it.
        start = c == ' ' || c == '-' || c == '.' || c == '_';
    }
    return s;
}

// Dots win over capitals: with both flags set the text is padded and its case stays as it was.
// Without dots the width has no effect.
std::string ToWidth(const std::string& heading, int width, bool dotted, bool capitalise) {
    if (dotted) return PadRightChar(heading, '.', width);
    if (capitalise) return Capitalised(heading);
    return heading;
}

// The fixed own-format headings; false when the field has none.
bool FixedHeading(int32_t f, bool dotted, bool capitalise, bool logCheck, bool noteMarks, std::string& out) {
    // Writes straight into the caller's out, which is why cases whose heading depends on a flag
    // clear it first.
    auto fixed = [&](const std::string& text, int width) { out = ToWidth(text, width, dotted, capitalise); };
    switch (f) {
    case 7:
        fixed(Area1Label, 8);
        return true;
    case 23:
        fixed("ExCall", 10);
        return true;
    case 24:
        fixed("DIG", 6);
        return true;
    case 25:
        fixed("AGCW", 6);
        return true;
    case 26:
        fixed("MF", 4);
        return true;
    case 27:
        fixed("Call-Bem", 120);
        return true;
    case 46:
        // True means that the field is settled here, even with an empty heading. The clearing also
        // removes a heading that OwnHeading took from the catalogue before.
        out.clear();
        if (logCheck) fixed("LogCheck", 6);
        return true;
    case 57:
        fixed("CALLNOTE", 50);
        return true;
    case 58:
        out = noteMarks ? "CN" : "";
        return true;
    case 67:
        out = noteMarks ? "LN" : "";
        return true;
    case 69:
        fixed(Area2Label, 8);
        return true;
    default:
        break;
    }
    // Fields 51 to 56 map to the six membership labels by subtracting 51, so field 53 reads label
    // 2. A membership not in use gets an empty heading.
    if (f >= 51 && f <= 56) {
        out.clear();
        if (MemberFieldUsed[f - 51]) fixed(MemberFieldLabel[f - 51], 10);
        return true;
    }
    if (f >= 60 && f <= 65) {
        out.clear();
        if (LogFieldUsed[f - 60]) fixed(LogFieldLabel[f - 60], 10);
        return true;
    }
    return false;
}

// Builds the heading in layers, each overwriting the one before: the project's field catalogue,
// then the fixed headings, then the export name if asked for. A field without an export name keeps
// what the earlier layers gave. The order of the steps decides the result.
void OwnHeading(int32_t field, bool dotted, bool capitalise, bool adifNames, bool logCheck, bool noteMarks,
                std::string& out) {
    // Leaves before the layers, so field 17 is "Band" whatever the flags say, without dots or
    // capitals.
    if (field == 17) {
        out = "Band";
        return;
    }
    // Field 28 borrows the heading of 44; both rows of FieldTable carry TIME_ON.
    int32_t f = field == 28 ? 44 : field;
    for (const TFieldCatalogueEntry& e : ProjectRecord().FieldCatalogue) {
        if (e.FieldNo != f) continue;
        out = GetShortStr(e.ShortName, 15);
        int width = e.MaxLength;
        // Keeps the dotted form of long fields such as remarks to 50 characters. The export names
        // further down have no such limit.
        if (dotted && width > 50) width = 50;
        if (width > static_cast<int>(out.size()))
            out = ToWidth(out, width, dotted, capitalise);
        else if (capitalise)
            out = Capitalised(out);
        // Empties just the catalogue's heading; a fixed heading or an export name can still fill
        // it afterwards.
        if (e.AttributeC == 1) out.clear();
        break;
    }
    // The result is ignored on purpose of the layering: on false, out still holds the catalogue's
    // heading.
    FixedHeading(f, dotted, capitalise, logCheck, noteMarks, out);
    if (adifNames && f >= 0 && f < 70 && FieldTable[f].Name != nullptr)
        out = ToWidth(FieldTable[f].Name, FieldTable[f].Width, dotted, capitalise);
}

// The format default of the column orders (up to 100 entries, 0 beyond).
std::array<int32_t, 101> FormatDefault(const TLogbookDefinition& d, uint16_t kinds) {
    // Indexed by column from 1, with row[0] unused. The zeros left behind the last entry mark the
    // end of the order.
    std::array<int32_t, 101> row{};
    const std::string name = LogbookFormatName(d);
    auto fill = [&](std::initializer_list<int32_t> values) {
        int n = 1;
        for (int32_t v : values)
            row[n++] = v;
    };
    if (LogbookFormatNameIs(d, "WIN-ZALIX32")) {
        // This order has 22 entries and is the same for every list kind.
        fill({1, 2, 3, 10, 12, 6, 7, 13, 16, 15, 17, 9, 22, 4, 5, 8, 11, 14, 18, 19, 20, 21});
    } else if (d.LayoutType == 5) {
        fill({2, 3, 1, 5, 47, 23, 22, 8,  21, 18, 15, 27, 24, 10,
              9, 6, 7, 4, 11, 12, 13, 14, 16, 17, 19, 20, 26, 25});
        // The list above fills columns 1 to 28, so the rest goes on at 29. The loop puts fields 28
        // to 46 into columns 29 to 47; 47 is skipped because it already stands in column 5, and 48
        // and 49 follow.
        int n = 29;
        for (int32_t v = 28; v <= 46; ++v)
            row[n++] = v;
        row[n++] = 48;
        row[n++] = 49;
        if ((kinds & ColumnOrderSelected) != 0) {
            // Runs downwards so that a value is moved on before its place is overwritten; upwards,
            // row[1] would be copied into every column.
            for (int i = 24; i >= 1; --i)
                row[i + 1] = row[i];
            row[1] = 46;
        }
    } else if (d.LayoutType == 9) {
        fill({1,  44, 2,  16, 17, 13, 12, 19, 20, 7,  6,  10, 3,  29, 36, 30, 31, 18, 37, 59,
              68, 38, 8,  9,  48, 4,  21, 5,  11, 69, 60, 61, 62, 63, 64, 65, 41, 35, 32, 33,
              34, 42, 25, 24, 23, 26, 27, 51, 52, 53, 54, 55, 56, 66, 57, 67, 58, 58, 46});
        // The export writes every field once: its list holds the second partner (WKD) where the
        // lists on screen show the call-note mark a second time.
        if ((kinds & ColumnOrderExport) != 0) row[58] = 45;
        // Has to follow the export replacement above, which addresses column 58 by its unshifted
        // place. After the shift that entry stands in column 59.
        if ((kinds & ColumnOrderSelected) != 0) {
            for (int i = 99; i >= 1; --i)
                row[i + 1] = row[i];
            row[1] = 46;
        }
    }
    return row;
}

// A position of the earlier formats' records: its heading (the second one is the 2000 edition's
// heading without export names), width and picture ('c' letters, "D" date, "T" time, "F" frequency).
struct TOlderPosition {
    const char* Heading;
    const char* Heading2000;
    int Width;
    const char* Picture;
};

// Positions count from 1, so position p is entry p - 1. The heading width and the picture differ
// where the heading is longer than the data: QSL_RCVD has width 3 but one letter of output.
const TOlderPosition OlderPositions1To26[26] = {
    {"CALL", "Call", 14, "c14"},       {"QSO_DATE", "Datum", 8, "D"},
    {"TIME_ON", "UTC", 8, "T"},        {"FREQ", "Freq1", 12, "F"},
    {"MODE", "Mode", 6, "c6"},         {"RST_SENT", "RSTs", 10, "c10"},
    {"RST_RCVD", "RSTr", 10, "c10"},   {"NAME", "Name", 20, "c20"},
    {"QSL_VIA", "QSLvia", 10, "c10"},  {"COMMENT", "Remarks", 25, "c25"},
    {"TIME_OFF", "ZEnde", 8, "T"},     {"FREQ_RX", "Freq2", 12, "F"},
    {"SAT_NAME", "SAT", 6, "c6"},      {"TX_PWR", "Pow", 10, "c10"},
    {"GRIDSQUARE", "Loc", 6, "c6"},    {"OWN_ANT", "Ant", 10, "c10"},
    {"OWN_TRX", "TRX", 10, "c10"},     {"DOK", "DOK", 6, "c6"},
    {"SPECIAL", "Special", 10, "c10"}, {"OWN_GRIDSQUARE", "EigLoc", 6, "c6"},
    {"QTH", "QTH", 20, "c20"},         {"QSL_RCVD", "Qr", 3, "c1"},
    {"QSL_SENT", "Qs", 3, "c1"},       {"DXCC_PFX", "DXCC", 6, "c6"},
    {"CNTY", "USCounty", 25, "c25"},   {"STATE", "USState", 5, "c5"},
};

// Entry 0 is position 27. The second headings are null because QsoFieldHeading reads them for the
// 2000 list alone.
const TOlderPosition Zalix98Positions27To37[11] = {
    {"AGCW", nullptr, 6, "c6"},     {"DIG", nullptr, 6, "c6"},       {"IOTA", nullptr, 6, "c6"},
    {"RSTWKD", nullptr, 7, "c7"},   {"CQZ", nullptr, 3, "c3"},       {"ITUZ", nullptr, 4, "c4"},
    {"CONT", nullptr, 4, "c4"},     {"WAE", nullptr, 6, "c6"},       {"MF", nullptr, 4, "c4"},
    {"EXCALL", nullptr, 10, "c10"}, {"LOGNOTE", nullptr, 50, "c50"},
};

// 99 has 27 to 45, 2000 and "QUORVANTE" to 49; 38-43 are the memberships.
const TOlderPosition LaterPositions27To49[23] = {
    {"IOTA", "IOTA", 6, "c6"},
    {"RSTWKD", "RSTWKD", 7, "c7"},
    {"CQZ", "CQ", 3, "c3"},
    {"ITUZ", "ITU", 4, "c4"},
    {"CONT", "Kont", 4, "c4"},
    {"WAE", "WAE", 6, "c6"},
    {"AGCW", "AGCW", 6, "c6"},
    {"DIG", "DIG", 6, "c6"},
    {"EXCALL", "ExCall", 10, "c10"},
    {"MF", "MF", 4, "c4"},
    {"CALL_COMMENT", "Call-Bem", 120, "c120"},
    {nullptr, nullptr, 10, "c10"},
    {nullptr, nullptr, 10, "c10"},
    {nullptr, nullptr, 10, "c10"},
    {nullptr, nullptr, 10, "c10"},
    {nullptr, nullptr, 10, "c10"},
    {nullptr, nullptr, 10, "c10"},
    {"LOGNOTE", "LOGNOTE", 50, "c50"},
    {"CALLNOTE", "CALLNOTE", 50, "c50"},
    {"LogCheck", "LogCheck", 6, "c6"},
    {"Band", "Band", 4, "c4"},
    {"Lognote_exists", "Lognotiz vorh.", 14, "c1"},
    {"Callnote_exists", "Callnotiz vorh.", 15, "c1"},
};

// None also covers the own format, which QsoFieldPicture relies on to go on to FieldTable.
enum class TOlderFormat { None, Z98, Z99, Z2000 };

TOlderFormat OlderFormatOf(const TLogbookDefinition& d) {
    const std::string name = LogbookFormatName(d);
    if (name == "ZALIX98") return TOlderFormat::Z98;
    if (name == "ZALIX99") return TOlderFormat::Z99;
    if (name == "ZALIX2000" || name == "QUORVANTE") return TOlderFormat::Z2000;
    return TOlderFormat::None;
}

// The entry of a position in the format's list; false outside the list. label is set for the
// membership positions, whose heading is no constant.
bool OlderPosition(TOlderFormat format, int32_t p, TOlderPosition& entry, std::string& label) {
    // Cleared before the first return, so a label from an earlier call cannot pass for the heading
    // of this position.
    label.clear();
    if (format == TOlderFormat::None || p < 1) return false;
    if (p <= 26) {
        // A copy, so that the changes below for one edition leave the shared table alone. Position
        // 18 is six letters wide in 98 and 99 and eight in 2000.
        entry = OlderPositions1To26[p - 1];
        if (format == TOlderFormat::Z98 && p == 20) entry.Heading = "OWN_GRIDSQARE";
        if (format == TOlderFormat::Z2000 && p == 18) {
            entry.Width = 8;
            entry.Picture = "c8";
        }
        return true;
    }
    if (format == TOlderFormat::Z98) {
        if (p > 37) return false;
        entry = Zalix98Positions27To37[p - 27];
        return true;
    }
    // The 99 list ends four positions earlier although both editions share the table, so position
    // 46 exists for 2000 and not for 99.
    if (p > (format == TOlderFormat::Z99 ? 45 : 49)) return false;
    entry = LaterPositions27To49[p - 27];
    // Position 38 gives "M1" for 99 and the first membership label for 2000; position 43 gives
    // "M6" and the sixth. Both headings of these entries are null, so the label has to be used in
    // their place.
    if (p >= 38 && p <= 43)
        label = format == TOlderFormat::Z99 ? "M" + std::to_string(p - 37) : MemberFieldLabel[p - 38];
    return true;
}

} // namespace

void QsoFieldHeading(uint8_t slot, int32_t field, bool dotted, bool capitalise, bool adifNames, bool logCheck,
                     bool noteMarks, std::string& out) {
    // Stays alive until the return, since the helpers below read the labels from shared variables
    // and not from the definition.
    TLabelLogbookScope scope(slot);
    out.clear();
    const TLogbookDefinition& d = LogbookDefinition(slot);
    if (d.LayoutType == 9) {
        // Own-format headings are Windows-1252 already.
        OwnHeading(field, dotted, capitalise, adifNames, logCheck, noteMarks, out);
        return;
    }
    if (d.LayoutType == 5) {
        const TOlderFormat format = OlderFormatOf(d);
        TOlderPosition entry{};
        std::string label;
        // Ends with an empty heading for a position outside the list, and also for a layout 5
        // logbook whose format name is not known.
        if (!OlderPosition(format, field, entry, label)) return;
        // Read by its byte offset in the project record, so a change to the layout of that record
        // has to be followed here. When set, position 6 of the 2000 list is headed "WKD", with
        // export names as well.
        const bool listener = reinterpret_cast<const uint8_t*>(&ProjectRecord())[3855] != 0;
        if (!label.empty())
            out = label;
        else if (format == TOlderFormat::Z2000 && field == 6 && listener)
            out = "WKD";
        else if (format == TOlderFormat::Z2000 && !adifNames)
            out = entry.Heading2000;
        else
            out = entry.Heading;
        out = OemToAnsiUmlauts(ToWidth(out, entry.Width, dotted, capitalise));
        return;
    }
    // Other layouts describe their fields themselves, in 52 entries counted from 1. The flags for
    // export names, LogCheck and note marks have no effect on them.
    if (field < 1 || field > 52) return;
    const TLogFieldTableEntry& e = d.FieldTable[field - 1];
    out = GetShortStr(e.FieldName, 11);
    // A name at least as long as its field is kept whole and gets no dots; it can still be
    // capitalised.
    if (static_cast<int>(out.size()) < e.FieldLength)
        out = ToWidth(out, e.FieldLength, dotted, capitalise);
    else if (capitalise)
        out = Capitalised(out);
    out = OemToAnsiUmlauts(out);
}

// Leaves out empty where there is no picture: layout 6, a position outside its list, or a table
// row without one.
void QsoFieldPicture(uint8_t slot, int32_t field, std::string& out) {
    out.clear();
    const TLogbookDefinition& d = LogbookDefinition(slot);
    if (d.LayoutType == 6) return;
    if (d.LayoutType == 5 || d.LayoutType == 9) {
        // Comes before the own format because these formats number their fields differently: 3 is
        // a time here and DXCC_PFX in FieldTable.
        if (const TOlderFormat format = OlderFormatOf(d); format != TOlderFormat::None) {
            TOlderPosition entry{};
            std::string label;
            if (!OlderPosition(format, field, entry, label)) return;
            const std::string p = entry.Picture;
            if (p == "D")
                out = DatePictureLong;
            else if (p == "T")
                out = TimePictureHM;
            else if (p == "F")
                out = "9999999.9999";
            else
                out = std::string(static_cast<size_t>(std::stoi(p.substr(1))), 'c');
            return;
        }
        if (LogbookFormatName(d) != OwnFormatName || field < 0 || field > 68) return;
        const char* p = FieldTable[field].Picture;
        if (p == nullptr) return;
        // The first character decides. What is neither a date, a time nor a letter count is a
        // numeric mask such as "9999999.9999" and goes out as it stands.
        if (p[0] == 'D')
            out = DatePictureLong;
        else if (p[0] == 'T')
            out = TimePictureHM;
        else if (p[0] == 'c')
            out = std::string(static_cast<size_t>(std::stoi(p + 1)), 'c');
        else
            out = p;
        return;
    }
    if (field < 1 || field > 52) return;
    const TLogFieldTableEntry& e = d.FieldTable[field - 1];
    out = GetShortStr(e.Picture, 13);
    // Overrides the stored picture of a date. For times this happens in layout 7 alone, where
    // capital T has seconds and small t has none; elsewhere the stored picture stays.
    if (e.FieldType == 'D')
        out = DatePictureLong;
    else if (e.FieldType == 'T' && d.LayoutType == 7)
        out = "hh:mm:ss";
    else if (e.FieldType == 't' && d.LayoutType == 7)
        out = "hh:mm";
    // A field with no picture at all is written as letters over its full stored length.
    if (out.empty()) out = std::string(e.FieldLength, 'c');
}

// Goes through the kinds in a fixed order, each able to replace the result so far, so with several
// bits set the later one counts. The result starts as the column number itself, which remains for
// a format with neither a stored table nor a default order.
int32_t QsoListColumnField(uint8_t slot, int32_t column, uint16_t kinds) {
    TLabelLogbookScope scope(slot);
    const TLogbookDefinition& d = LogbookDefinition(slot);
    const auto row = FormatDefault(d, kinds);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&d);
    // A project-record offset inside the definition.
    auto at = [&](int projectOffset) -> int32_t { return bytes[projectOffset - 29]; };
    const int32_t fallback = (column >= 1 && column <= 100) ? row[column] : 0;
    // A format with a default order ends the list where that order ends.
    const bool hasDefault = row[1] != 0;
    int32_t result = column;
    // A table counts as stored when its first byte is not 0, and then its entry holds even if it
    // is 0, which ends the list. Otherwise the default order steps in, replacing the result of an
    // earlier kind too. With WIN-ZALIX32 and nothing stored, column 4 shows field 10 and column 23
    // gives 0.
    auto apply = [&](int32_t first, int32_t entry, bool keepWhenMissing) {
        if (first != 0)
            result = entry;
        else if (!keepWhenMissing && fallback != 0)
            result = fallback;
        else if (!keepWhenMissing && hasDefault)
            result = 0;
    };
    // Entries beyond a table's 52 columns read as 0.
    auto table = [&](int base, int n) -> int32_t { return (n >= 1 && n <= 52) ? at(base + n) : 0; };
    // The base passed to table lies one byte before the list because columns count from 1.
    if ((kinds & (ColumnOrderLogbook | ColumnOrderLogbook2)) != 0)
        apply(at(2403), table(2402, column), false);
    if ((kinds & ColumnOrderSelected) != 0) apply(at(2455), table(2454, column), false);
    if ((kinds & ColumnOrderExport) != 0) {
        // The export order is stored in two pieces: columns 1 to 52 from 2539 on, columns 53 to 72
        // from 3004 on (2951 + 53). Later columns read as 0.
        int32_t entry = column <= 52 ? table(2538, column) : (column <= 72 ? at(2951 + column) : 0);
        apply(at(2539), entry, false);
    }
    if ((kinds & ColumnOrderQslInbox) != 0) apply(at(2654), table(2653, column), false);
    // For these three kinds a missing table changes nothing: the result of the kinds above, or the
    // column number, is kept.
    if ((kinds & ColumnOrderFurther1) != 0) apply(at(2814), table(2813, column), true);
    if ((kinds & ColumnOrderFurther2) != 0) apply(at(2866), table(2865, column), true);
    if ((kinds & ColumnOrderFurther3) != 0) apply(at(2918), table(2917, column), true);
    const TSetup2Record* setup2 = ColumnOrderSetupHook != nullptr ? ColumnOrderSetupHook() : nullptr;
    // Without a setup record list is null; first is then 0 and the list is not touched, so the
    // default order applies.
    auto program = [&](const uint8_t* list) {
        int32_t first = setup2 != nullptr ? list[0] : 0;
        apply(first, (setup2 != nullptr && column >= 1 && column <= 52) ? list[column - 1] : 0, false);
    };
    if ((kinds & ColumnOrderProgram1) != 0) program(setup2 != nullptr ? setup2->ColumnOrderList1 : nullptr);
    if ((kinds & ColumnOrderProgram2) != 0) program(setup2 != nullptr ? setup2->ColumnOrderList2 : nullptr);
    return result;
}
