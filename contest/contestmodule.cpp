/*
 * Answers what the chooser and the module window ask about a contest code, from constant tables
 * and small text builders. The chooser text leads through ContestCodeOfChoice to a code, and the
 * code selects the look, rules file, help topic and key range. Header and row of the log list are
 * built by separate functions that have to keep the same column order for each sort entry. The
 * last functions turn log names and stored names into file names without a directory part.
 */
#include "contest/contestmodule.h"

#include "core/messages.h"
#include "core/settings.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"

namespace {

// Caption label and short name are Windows-1252 text. Quotes inside a caption label are part of
// the text shown, not added later.
struct TLookEntry {
    ContestCode Code;
    const char* CaptionLabel;
    const char* Picture;
    const char* ShortName;
};

// Caption label, title picture and short name of the module window per code.
const TLookEntry LookTable[] = {
    {'V', "\"Mecklenburg-Vorpommern - Contest\"", "mvp.bmp", "MV-Contest"},
    {'B', "\"Baden - W\xFCrttemberg Aktivit\xE4t\"", "bwa.bmp", "BWA-Contest"},
    {'H', "\"Holyland - Contest\"", "holyland.bmp", "Holyland-Contest"},
    {'D', "\"Deutschland Contest des DTC e.V.\"", "dtc.bmp", "DTC-Contest"},
    {'P', "\"Funkertag-QSO-Party 2005\"", "party062005.bmp", "QSO-Party"},
    {'F', "\"Aktivit\xE4tswettbewerb Franken\"", "franken.bmp", "Franken-Contest"},
    {'J', "\"Hamburg Contest\"", "hamburg.bmp", "Hamburg-Contest"},
    {'G', "\"Hessencontest\"", "hessen.bmp", "Hessen-Contest"},
    {'R', "\"Rheinland-Pfalz - Aktivit\xE4tsabende\"", "rheinlandpfalz.bmp", "Rheinland-Pfalz - Aktivit\xE4tsabende"},
    {'N', "\"Nordic Activity Contest\"", "nac.bmp", "NAC"},
    {'S', "\"Aktivit\xE4tswettbewerbe H, S, W\"", "hsw.bmp", "Aktivit\xE4tswettbewerbe HSW"},
    {'T', "\"Th\xFCringen-Contest\"", "thueringen.bmp", "Th\xFCringen-Contest"},
    {'L', "\"Kurzcontest Ruhrgebiet\"", "ruhrgebiet.bmp", "Ruhrgebiet-Kurzcontest"},
    {'U', "\"Bayern-Ost-Contest\"", "boc.bmp", "BOC"},
    {'I', "\"Kurzwellenaktivit\xE4tstag Nordsee\"", "nordsee.bmp", "Kurzwellenaktivit\xE4tstag "},
    {'Z', "\"IPARC-Contest\"", "iparc.bmp", "IPARC-Contest "},
    {'C', "\"Brandenburg-Berlin-Contest\"", "bb.bmp", "Brandenburg-Berlin-Contest "},
    {'O', "\"Aktivit\xE4tswochenende Schleswig-Holstein\"", "sh.bmp", "Schleswig-Holstein-Contest "},
    {'Q', "\"Schwabenkontest\"", "schwaben.bmp", "Schwabenkontest "},
    {'1', "\"DARC 10 m-Contest\"", "darclogo.bmp", "DARC 10 m-Contest "},
    {'K', "\"Herbstcontest K\xF6ln-Aachen\"", "koelnaachen.bmp", "K\xF6ln-Aachen-Contest "},
    {'A', "\"Deutscher Telegraphie-Contest\"", "agcw.bmp", "Deutscher Telegraphie-Contest "},
    {'Y', "\"VFDB-Contest\"", "vfdb.bmp", "VFDB-Contest "},
    {'2', "\"Westfalen Nord QRP Aktivit\xE4ts Contest\"", "westfalen-nord.bmp", "WNQAC "},
    {'3', "", "", "WNC "},
    // The WAG window shows its own designed label and picture.
    {'W', "", "", "\"WORKED ALL GERMANY\" Contest"},
    {'X', "DARC-Weihnachtswettbewerb", "", "Weihnachtscontest"},
    {0, "", "", "VHF/UHF Contest"},
};

struct TRulesEntry {
    ContestCode Code;
    const char* File;
};

// Holds only codes with a rules file of their own; 'V' and 0 are left out on purpose of the
// lookup, which gives them its default. 'M' has a row here but none in LookTable.
const TRulesEntry RulesTable[] = {
    {'1', "darc10.RTF"},         {'2', "WNQACr.RTF"},      {'3', "WNCr.RTF"},
    {'A', "CWR.RTF"},            {'B', "BWAR.RTF"},        {'C', "bbR.RTF"},
    {'D', "DTCR.RTF"},           {'F', "FrankenR.RTF"},    {'G', "HessenR.RTF"},
    {'H', "HOLYLANDR.RTF"},      {'I', "kwnordseeR.RTF"},  {'J', "HamburgR.RTF"},
    {'K', "koelnaachenR.RTF"},   {'L', "ruhrgebietR.RTF"}, {'M', "DMPARTYR.RTF"},
    {'N', "nacr.RTF"},           {'O', "shR.RTF"},         {'P', "PARTYR.RTF"},
    {'Q', "schwaben.RTF"},       {'R', "RheinlandpfalzR.RTF"}, {'S', "HSWR.RTF"},
    {'T', "thueringenR.RTF"},    {'U', "bocR.RTF"},        {'W', "WAGR.RTF"},
    {'X', "XMASR.RTF"},          {'Y', "VFDBR.RTF"},       {'Z', "iparcR.RTF"},
};

constexpr int DateColumnWidth = 13; // "dd.mm.yyyy" + 3

} // namespace

const std::vector<TContestChoice>& ContestChoices() {
    // Built at the first call and kept from then on, so callers may hold the reference. The order
    // is kept by hand; nothing sorts the entries.
    static const std::vector<TContestChoice> choices = {
        {"Baden - W\xFCrttemberg Aktivit\xE4t", 'B'},
        {"Bayern-Ost - Contest", 'U'},
        {"Brandenburg-Berlin - Contest", 'C'},
        {"DARC 10 m-Contest", '1'},
        {"DARC-Weihnachtswettbewerb", 'X'},
        {"Deutscher Telegraphie-Contest", 'A'},
        {"Deutschland - Contest des DTC", 'D'},
        {"Franken - Contest", 'F'},
        {"Hamburg - Contest", 'J'},
        {"Hessen - Contest", 'G'},
        {"Holyland - Contest", 'H'},
        {"IPARC - Contest", 'Z'},
        {"K\xF6ln-Aachen - Herbstcontest", 'K'},
        {"Mecklenburg-Vorpommern-Contest", 'V'},
        {"Niedersachsen, Sachsen, Sachsen-Anhalt - Aktivit\xE4tswettbewerbe", 'S'},
        {"Nordic Activity Contest", 'N'},
        {"Nordsee - Kurzwellenaktivit\xE4tstag", 'I'},
        {"QSO-Party Juni 2005", 'P'},
        {"Rheinland-Pfalz - Aktivit\xE4tsabende", 'R'},
        {"Ruhrgebiet - Aktivit\xE4tscontest", 'L'},
        {"Schleswig-Holstein - Aktivit\xE4tswochenende", 'O'},
        {"Schwabenkontest", 'Q'},
        {"Th\xFCringen-Contest", 'T'},
        {"UKW- ContestLog", 0},
        {"VFDB-Contest", 'Y'},
        {"WAG-ContestLog", 'W'},
        {"Westfalen Nord Contest", '3'},
        {"Westfalen Nord QRP Aktivit\xE4ts Contest", '2'},
    };
    return choices;
}

// The text has to match an entry byte for byte. 0 is a valid result ("UKW- ContestLog"), so
// callers test for -1, not for zero. The cast keeps codes in 0 to 255, apart from -1: 'W' gives
// 87.
int ContestCodeOfChoice(const std::string& text) {
    for (const TContestChoice& choice : ContestChoices())
        if (text == choice.Text) return static_cast<unsigned char>(choice.Code);
    return -1;
}

TContestModuleLook ContestModuleLook(ContestCode code) {
    // The row with code 0 is a real entry, not an end mark. A code without a row, such as 'M',
    // gets three empty texts.
    for (const TLookEntry& entry : LookTable)
        if (entry.Code == code) return {entry.CaptionLabel, entry.Picture, entry.ShortName};
    return {};
}

std::string ContestModuleCaption(ContestCode code) {
    // The suffix follows the short name directly, trailing blank included: 'V' gives
    // "MV-Contest-Liste", 'Z' gives "IPARC-Contest -Liste".
    return ContestModuleLook(code).ShortName + LangStr("-Liste", "-List");
}

std::string ContestRulesFileName(ContestCode code) {
    for (const TRulesEntry& entry : RulesTable)
        if (entry.Code == code) return entry.File;
    return "MVPR.RTF";
}

int32_t ContestModuleHelpTopic(ContestCode code) {
    if (code == 'W') return 310110031;
    if (code == 'X') return 310110032;
    return 310110029;
}

// The position in this list is the sortEntry that ContestListHeader and ContestListRow take, so
// the order must not change alone.
std::vector<std::string> ContestListSortNames() {
    return {"Name", LangStr("Datum", "Date")};
}

std::string ContestListHeader(int sortEntry) {
    const std::string name = PadStr(" Name", 26);
    // Both languages use equally long titles, 11 characters for the dates and 7 for the number;
    // the blanks around "Date (to)" serve that. The column sorted by comes first, and any
    // sortEntry but 1 means by name.
    const std::string from = LangStr("Datum (von)", "Date (from)");
    const std::string to = LangStr("Datum (bis)", " Date (to) ");
    const std::string number = LangStr("Nr     ", "No     ");
    if (sortEntry == 1) return from + ";" + name + ";" + to + ";" + number;
    return name + ";" + from + ";" + to + ";" + number;
}

std::string ContestListDate(int32_t day) {
    // A missing date is as wide as a formatted one, 10 characters plus 3 blanks, so the following
    // columns stay in line.
    if (day <= 0) return std::string(DateColumnWidth, ' ');
    return FormatDatePicture(DatePictureLong, day) + "   ";
}

std::string ContestListRow(const TContestHeaderRec& header, int sortEntry) {
    const std::string name = " " + FieldStr(header.LogName) + " ";
    const std::string from = ContestListDate(header.DateFrom);
    const std::string to = ContestListDate(header.DateTo);
    // Six places and a blank match the seven characters of the number title.
    const std::string number = FormatLongPicture("######", header.LogNumber) + " ";
    if (sortEntry == 1) return from + ";" + name + ";" + to + ";" + number;
    return name + ";" + from + ";" + to + ";" + number;
}

std::string ContestListRange(ContestCode code) {
    // The count form keeps a zero code as one zero byte; built from a C string, the range would be
    // empty.
    return std::string(1, code);
}

std::string ContestDeleteQuestion(const std::string& logName) {
    // "Eintrag " has 8 characters and the ending 9, so a name of 25 fills the 42 exactly. With
    // longer names the final cut takes characters from the ending: a name of 33 leaves only its
    // blank.
    const std::string question = "Eintrag " + logName.substr(0, 33) + " l\xF6schen?";
    return question.substr(0, 42);
}

std::string ContestNoteFileName(const std::string& logName) {
    std::string name;
    for (const char c : logName) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        // Dots, slashes and umlauts are dropped, not replaced: "WAG 2004/05" becomes "WAG
        // 200405.TXT".
        if (letter || digit || c == ' ' || c == '+' || c == '-' || c == '_') name += c;
    }
    // Also true for an empty name, so a name of blanks alone gets the default as well.
    if (name.find_first_not_of(' ') == std::string::npos) name = "Contest";
    return name + ".TXT";
}

std::string ContestDataFilePath(const std::string& fileName) {
    std::string name = fileName;
    // Both separators count on every platform: "a\b/c.TXT" gives "c.TXT". A name ending in a
    // separator leaves nothing and returns empty below, which callers have to check for.
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::string();
    // The name is appended directly, so DataDirectory has to end with its own separator.
    return OsResolveFileName(DataDirectory + name);
}
