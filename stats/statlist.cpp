/*
 * Shows worked and confirmed counts per entity as a browsable list over the statistics file. Two
 * views share one brow: keys 3 and 6 list one total per entity, while keys 1, 2, 4 and 5 show a
 * single entity's records by mode and band. The StatList functions hold the logic, and
 * TStatistikBrow forwards its events to them. The row, header and sort functions tell the views
 * apart by the brow's key number, and the current record travels through the shared
 * StatisticsBuffer. StatListOpenFiles must succeed before StatListOpen, and StatListCloseFiles
 * ends the use.
 */
#include "stats/statlist.h"

#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "components/kdbrowprint.h"
#include "datafiles/bands.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"

#include <algorithm>
#include <array>
#include <vector>
#include <cstring>

// Points to the window while ShowStatisticsList runs and is null otherwise. It does not own the
// window, which lives on that function's stack.
TStatistikBrow* CurrentStatisticsList = nullptr;
// Null until another part sets it, so btnTabelleClick tests it before the call.
void (*ShowEntityStatisticsHook)(uint8_t, TStatCategory, bool, bool) = nullptr;

namespace {

constexpr int32_t StatListHelp = 300060001;

std::string Letter(TStatCategory mask) {
    return std::string(1, StatCategoryLetter(mask));
}

// The short text stored at an offset of a reference record's buffer (length byte first).
std::string BufferText(const TDbFile* file, size_t offset, int max) {
    if (file == nullptr) return {};
    // The buffer holds whatever record was read last, so a successful FindIn on the same file has
    // to come directly before. The cast only serves to call RecordBuffer; the bytes are not
    // changed.
    const auto* bytes = static_cast<const uint8_t*>(const_cast<TDbFile*>(file)->RecordBuffer());
    return GetShortStr(bytes + offset, max);
}

// A null file counts as not found. DbShellStatus is global and overwritten by later file calls, so
// it is tested right after the read.
bool FindIn(TDbFile* file, uint16_t keyNr, const std::string& key) {
    if (file == nullptr) return false;
    file->ReadFind(keyNr, key);
    return DbShellStatus == 0;
}

// Opening and closing are kept as a pair, so that StatListOpenFiles can undo a partial opening and
// StatListCloseFiles can walk the same list.
struct TCategoryFiles {
    bool (*Open)();
    void (*Close)();
};

// The reference files a list of the category reads its names from.
std::vector<TCategoryFiles> FilesOf(TStatCategory mask) {
    std::vector<TCategoryFiles> files;
    const char letter = StatCategoryLetter(mask);
    // The letters here must agree with StatListHasNameColumn and StatEntityName: a category that
    // shows names needs its reference file open while rows are built.
    if (letter == 'O') files.push_back({OpenDokFile, CloseDokFile});
    if (letter == 'X' || letter == 'E') files.push_back({OpenPrefixFile, ClosePrefixFile});
    if (letter == 'S') files.push_back({OpenUsStateFile, CloseUsStateFile});
    if (letter == 'Y') files.push_back({OpenUsCountyFile, CloseUsCountyFile});
    if (letter == 'I') files.push_back({OpenIotaFile, CloseIotaFile});
    if (letter == 'L') files.push_back({OpenLdkFile, CloseLdkFile});
    return files;
}

// The entity field of the current QSO for a category letter (the locator's first 4 characters).
std::string QsoEntityOf(char letter, uint16_t kind) {
    int field = 0;
    switch (letter) {
    case 'X':
        field = 3;
        break;
    case 'O':
        field = 7;
        break;
    case 'E':
        field = 11;
        break;
    case 'W':
        field = 4;
        break;
    case 'M':
        field = 6;
        break;
    case 'S':
        field = 8;
        break;
    case 'I':
        field = 10;
        break;
    case 'Z':
        field = 38;
        break;
    case 'L':
        field = 69;
        break;
    case 'U':
        field = 21;
        break;
    case 'C':
        field = 5;
        break;
    case 'Y':
        field = 50;
        break;
    case 'A':
        field = 60;
        break;
    case 'B':
        field = 61;
        break;
    case 'D':
        field = 62;
        break;
    case 'F':
        field = 63;
        break;
    case 'H':
        field = 64;
        break;
    case 'J':
        field = 65;
        break;
    default:
        return {};
    }
    std::string value;
    GetQsoField(1, static_cast<TQsoFieldNo>(field), kind, value);
    // Locators are counted by their first four characters, so "JO62QM" in the QSO becomes "JO62"
    // before it is compared with a statistics entity.
    if (letter == 'M') value = value.substr(0, 4);
    return value;
}

} // namespace

bool StatListDokLike(TStatCategory mask) {
    return (mask & (StatDok | StatLdk)) != 0;
}

// The letters 'a' to 'm' index the table, for example 'l' gives "PSK31". The 'z' of a total record
// lies outside and gives an empty text, which leaves the mode column blank in that row.
std::string StatModeClassText(char modeClass) {
    static const char* const texts[] = {"CW",  "SSB", "AM",   "FM",  "RTTY",  "AMTOR", "PACTOR",
                                        "FAX", "ATV", "SSTV", "SAT", "PSK31", "PACKET"};
    if (modeClass < 'a' || modeClass > 'm') return {};
    return texts[modeClass - 'a'];
}

// The table follows the stored band letters, not the wavelength: 'c' is 40 m, but 'r' is 2189 m
// and stands after 0.03 m. Inserting or sorting entries would relabel existing records. The 'z' of
// a total record gives an empty text.
std::string StatBandText(char band) {
    static const double metres[] = {160, 80,  40,   30,   20,   17,   15,   12,   10,   6,
                                    2,   0.7, 0.23, 0.13, 0.09, 0.06, 0.03, 2189, 0.012};
    if (band < 'a' || band > 's') return {};
    return BandMetresToText(true, metres[band - 'a']);
}

bool StatListHasNameColumn(TStatCategory mask) {
    const char letter = StatCategoryLetter(mask);
    return letter == 'X' || letter == 'O' || letter == 'L' || letter == 'E' || letter == 'S' ||
           letter == 'Y' || letter == 'I';
}

// Finds the name in the category's reference file, which must be open. An unknown entity gives an
// empty text. The prefix is used only for the DOK and LDK kinds, where the same entity code may
// exist under several DXCC prefixes.
std::string StatEntityName(TStatCategory mask, const std::string& entity, const std::string& dxccPrefix) {
    const std::string e = TrimWhite(entity);
    switch (StatCategoryLetter(mask)) {
    case 'X': {
        TPrefixRecord found{};
        if (FindPrefixEntry(e, &found) != 0) return {};
        return GetShortStr(found.CountryName, 30);
    }
    case 'E': {
        if (PrefixFile == nullptr) return {};
        // Key 1 is tried first and key 9 only if that fails; whichever succeeds leaves its record
        // in PrefixBuffer.
        if (!FindIn(PrefixFile, 1, PadStr(e, 6)) && !FindIn(PrefixFile, 9, PadStr(e, 6))) return {};
        std::string name = GetShortStr(PrefixBuffer->CountryName, 30);
        if (name.empty()) {
            // An entry without a name points to the entry that has it.
            const std::string dxcc = TrimWhite(GetShortStr(PrefixBuffer->DxccPrefix, 6));
            if (!dxcc.empty() && FindIn(PrefixFile, 1, PadStr(dxcc, 6)))
                name = GetShortStr(PrefixBuffer->CountryName, 30);
        }
        return name;
    }
    case 'S':
        // The substr holds the key at exactly two characters even when the entity is longer.
        return FindIn(UsStateFile, 1, PadStr(e, 2).substr(0, 2)) ? BufferText(UsStateFile, 7, 25)
                                                                 : std::string();
    case 'Y':
        if (!FindIn(UsCountyFile, 3, PadStr(e, 6))) return {};
        return BufferText(UsCountyFile, 7, 25) + " (" + BufferText(UsCountyFile, 4, 2) + ")";
    case 'O':
    case 'L': {
        TDbFile* file = StatCategoryLetter(mask) == 'O' ? DokFile : LdkFile;
        // The entry under the given DXCC prefix wins; only without one is the entry with a blank
        // prefix taken. For prefix "DL" and entity "F05" the first key is "DL" with 4 blanks, then
        // "F05" with 5 blanks.
        if (FindIn(file, 3, PadStr(dxccPrefix, 6) + PadStr(e, 8)) ||
            FindIn(file, 3, PadStr("", 6) + PadStr(e, 8)))
            return BufferText(file, 15, 60);
        return {};
    }
    case 'I':
        return FindIn(IotaFile, 1, PadStr(e, 6)) ? BufferText(IotaFile, 25, 60) : std::string();
    default:
        return PadStr(entity, 8);
    }
}

// Builds the columns in the order and number that StatListSetHeader announces, so both must be
// changed together. On screen the semicolon separates the columns; in print a blank takes its
// place.
std::string StatListRowText(const TStatRecord& record, TStatCategory mask, bool currentOnly, bool print) {
    const std::string sep = print ? " " : ";";
    const std::string entity = GetShortStr(record.Entity, 8);
    const std::string dxcc = GetShortStr(record.DxccPrefix, 6);
    std::string row;
    if (StatListDokLike(mask))
        row = (" " + dxcc).substr(0, 7) + sep + entity;
    else
        row = (" " + entity).substr(0, 9);
    if (StatListHasNameColumn(mask)) row += sep + StatEntityName(mask, entity, dxcc);
    if (currentOnly) {
        row += sep + PadRight(StatModeClassText(static_cast<char>(record.ModeClass)), 7);
        row += sep + PadRight(StatBandText(static_cast<char>(record.Band)), 6);
    }
    row += sep + FormatLongPicture("########", record.Worked);
    row += sep + FormatLongPicture("########", record.Confirmed);
    return row;
}

// Total records carry "zz" in place of mode and band, and the totals keys put it before the
// entity. For letter X the range runs from "Xzz0" to "Xzzzzzzzz"; a DOK-like kind has the
// six-character DXCC prefix after the letter. Since the range starts at "0", a total with a blank
// entity sorts below it and is left out.
void StatListAllRange(TStatCategory mask, const std::string& dxccPrefix, std::string& low,
                      std::string& high) {
    std::string start = Letter(mask);
    if (StatListDokLike(mask)) start += PadStr(dxccPrefix, 6);
    low = start + "zz0";
    high = start + "zzzzzzzz";
}

bool StatListOpen(TStatCategory& mask, std::string& switchCaption, int switchCaptionMax,
                  const std::string& dxccPrefix, uint8_t checkKind, TkdBrow& brow, TLabel* messageLabel,
                  int captionMax, std::string& caption, uint8_t& currentOnly) {
    caption = (StatCategoryCaption(mask, 0) + LangStr("-Auswertung", "-Statistics")).substr(0, captionMax);
    // With a QSO kind given, the single-entity request stands only if the record in
    // StatisticsBuffer belongs to that QSO; otherwise the full list of totals opens. The check may
    // rewrite mask, which reaches the caller because it is passed by reference.
    if (checkKind != 255 && !StatRecordMatchesQso(checkKind, mask)) mask &= ~StatCurrentOnlyRequest;
    const bool dokLike = StatListDokLike(mask);
    if ((mask & StatCurrentOnlyRequest) != 0) {
        currentOnly = 1;
        // The entity comes from StatisticsBuffer, so the caller must have read the wanted record
        // before asking for the single-entity view.
        std::string key = Letter(mask);
        if (dokLike) key += PadStr(GetShortStr(StatisticsBuffer->DxccPrefix, 6), 6);
        key += PadStr(GetShortStr(StatisticsBuffer->Entity, 8), 8);
        // The same key as lower and upper end narrows the list to the records that begin with this
        // letter and entity.
        brow.OpenOnFile(StatisticsFile, dokLike ? 4 : 1, 0, 0, key, key);
        switchCaption = StatCategoryCaption(mask, 2).substr(0, switchCaptionMax);
    } else {
        currentOnly = 0;
        std::string low, high;
        StatListAllRange(mask, dxccPrefix, low, high);
        brow.OpenOnFile(StatisticsFile, dokLike ? 6 : 3, 0, 0, low, high);
        switchCaption = StatCategoryCaption(mask, 1).substr(0, switchCaptionMax);
    }
    brow.FirstPage();
    if (messageLabel != nullptr) messageLabel->SetCaption("");
    return true;
}

void StatListSwitch(TStatCategory mask, TkdBrow& brow, uint8_t& currentOnly, char modeClass, char band,
                    int captionMax, std::string& caption) {
    // Reads the chosen row into StatisticsBuffer, from which the entity and DXCC prefix below are
    // taken. An empty list has no row to switch on.
    if (!brow.ReadCurrent()) return;
    const bool dokLike = StatListDokLike(mask);
    const std::string entity = PadStr(GetShortStr(StatisticsBuffer->Entity, 8), 8);
    const std::string dxcc = GetShortStr(StatisticsBuffer->DxccPrefix, 6);
    const std::string start = Letter(mask) + (dokLike ? PadStr(dxcc, 6) : std::string());
    if (currentOnly == 0) {
        currentOnly = 1;
        const std::string key = start + entity;
        brow.SetKeyNr(dokLike ? 4 : 1);
        brow.SetKeyRange(key, key);
        // The cursor goes to the entity's total unless both mode and band are given. Entity "DL"
        // of letter X with mode 'a' and band 'c' gives "XDL", 6 blanks and "ac", its CW record on
        // 40 m.
        std::string target = key + "zz";
        if (modeClass != 0 && modeClass != ' ' && band != 0 && band != ' ') {
            target = key + std::string(1, modeClass) + std::string(1, band);
            StatisticsFile->ReadSearch(dokLike ? 4 : 1, target);
        }
        brow.GotoKey(target, 0);
        caption = StatCategoryCaption(mask, 2).substr(0, captionMax);
    } else {
        currentOnly = 0;
        std::string low, high;
        StatListAllRange(mask, dxcc, low, high);
        brow.SetKeyNr(dokLike ? 6 : 3);
        brow.SetKeyRange(low, high);
        // Puts the cursor back on the total of the entity that was just shown, so the user keeps
        // the place in the long list.
        brow.GotoKey(start + "zz" + entity, 0);
        caption = StatCategoryCaption(mask, 1).substr(0, captionMax);
    }
    brow.Refresh();
}

void StatListBuildRow(RowRec& row, TStatCategory mask, uint8_t, bool print, TkdBrow& brow) {
    if (row.Strings.empty()) row.Strings.resize(1);
    const uint16_t keyNr = brow.GetKeyNr();
    // Keys 3 and 6 hold only totals, so mode and band columns appear just under the other keys.
    // The row is made from StatisticsBuffer, not from the unnamed view parameter.
    row.Strings[0] = StatListRowText(*StatisticsBuffer, mask, keyNr != 3 && keyNr != 6, print);
}

// The keys array gives a column the key number that sorts by it; 0 stays for columns without one.
// In the single-entity view of a DOK list the columns are DXCC, entity, name, mode and band, so
// keys[3] becomes 4 and keys[4] becomes 5.
void StatListSetHeader(TStatCategory mask, TkdBrow& brow, bool print) {
    const uint16_t keyNr = brow.GetKeyNr();
    const bool currentOnly = keyNr != 3 && keyNr != 6;
    const bool dokLike = StatListDokLike(mask);
    std::array<uint8_t, 50> keys{}, flags{};
    std::string header;
    int column = 0;
    if (dokLike) {
        header += " DXCC  ;";
        ++column;
    }
    header += PadRight(StatCategoryCaption(mask, 0), 12) + ";";
    ++column;
    if (StatListHasNameColumn(mask)) {
        header += PadRight("Name", print ? (currentOnly ? 6 : 18) : 31) + ";";
        ++column;
    }
    if (currentOnly) {
        keys[static_cast<size_t>(column)] = dokLike ? 4 : 1;
        header += "Mode   ;";
        keys[static_cast<size_t>(column + 1)] = dokLike ? 5 : 2;
        header += "Band  ;";
    }
    header += "worked  ;confirm ";
    brow.SetHeaderFooter(header, StatCategoryCaption(mask, 0), keys, flags);
}

void StatListSortList(uint8_t, TStatCategory, TkdBrow& brow) {
    brow.SortCombo.ClearItems();
    const uint16_t keyNr = brow.GetKeyNr();
    // The totals have a single order, by entity, and so leave the sort box empty.
    if (keyNr == 3 || keyNr == 6) return;
    brow.SortCombo.AddItem("Mode");
    brow.SortCombo.AddItem("Band");
}

// Relies on the order in which StatListSortList adds its entries: "Mode" is choice 0 and gives key
// 1, "Band" is choice 1 and gives key 2. For DOK-like kinds the same choices give 4 and 5.
int StatListSortKey(int choice, TStatCategory mask) {
    return choice + 1 + (StatListDokLike(mask) ? 3 : 0);
}

// Has the form of the totals keys, with the typed text in the entity's place. Typing "f05" in a
// DOK list for prefix "DL" gives "ODL", 4 blanks and "zzF05".
std::string StatListSearchKey(TStatCategory mask, TkdBrow& brow, const std::string& dxccPrefix) {
    std::string key = Letter(mask);
    if (StatListDokLike(mask)) key += PadStr(dxccPrefix, 6);
    return key + "zz" + UpperCaseDe(brow.SearchEdit.Text());
}

// Opens all files or none: if one reference file fails, those opened before it and the statistics
// file are closed again. After true, the caller owes one StatListCloseFiles for the same category.
bool StatListOpenFiles(TStatCategory mask) {
    if (!OpenStatisticsFile()) return false;
    std::vector<TCategoryFiles> opened;
    for (const TCategoryFiles& f : FilesOf(mask)) {
        if (!f.Open()) {
            for (const TCategoryFiles& o : opened)
                o.Close();
            CloseStatisticsFile();
            return false;
        }
        opened.push_back(f);
    }
    return true;
}

void StatListCloseFiles(TStatCategory mask) {
    for (const TCategoryFiles& f : FilesOf(mask))
        f.Close();
    CloseStatisticsFile();
}

bool StatListPrintInfo(TListPrintRange& range, std::string& title, TkdBrow& brow, TStatCategory mask) {
    if (StatisticsFile == nullptr || !brow.ReadCurrent()) return false;
    range.ListName = "STATIST";
    std::string key;
    StatisticsFile->BuildKey(brow.GetKeyNr(), key);
    // Cuts the key after the part that the printed records share. Key 3 has the letter and "zz", 3
    // characters; key 6 has the letter, six characters of prefix and "zz", 9; key 1 has the letter
    // and the eight-character entity, also 9.
    const std::string prefix = key.substr(0, std::min<size_t>(key.size(), brow.GetKeyNr() == 3 ? 3 : 9));
    range.StartPrefix = prefix;
    range.EndPrefix = prefix;
    // Points into the shared record buffer instead of holding a copy, so the value changes with
    // each record read and the statistics file must stay open while the range is in use.
    range.ValuePtr = StatisticsBuffer->Entity;
    range.PadLength = 8;
    range.Kind = 1;
    title = StatCategoryCaption(mask, 0);
    if (mask == StatUsCounty) title += "-Kennzeichen";
    range.Caption = title;
    return true;
}

// Compares the record in StatisticsBuffer with the current QSO for each category bit in mask. Kind
// 255 means that there is no QSO to compare with and counts as a match. At the first mismatch,
// mask is replaced by StatMismatchMark plus the failing bit.
bool StatRecordMatchesQso(uint8_t kind, TStatCategory& mask) {
    if (kind == 255) return true;
    const TStatCategory original = mask;
    const uint16_t fileKind = kind == 1 ? 2 : 1;
    for (TStatCategory bit = 1; bit <= StatUserLog1 * 32; bit <<= 1) {
        if ((original & bit) == 0) continue;
        const char letter = StatCategoryLetter(bit);
        // Bits without a category letter are skipped, so they cannot cause a mismatch.
        if (letter == '\0') continue;
        const std::string value = QsoEntityOf(letter, fileKind);
        bool match = false;
        if (StatisticsFile != nullptr) {
            // Both sides are padded to 8 characters, so trailing blanks make no difference.
            const std::string stored = PadStr(GetShortStr(StatisticsBuffer->Entity, 8), 8);
            match = StatisticsBuffer->Category == static_cast<uint8_t>(letter) && stored == PadStr(value, 8);
            // For these two letters the entity code alone is not unique, so the DXCC prefix must
            // agree as well.
            if (match && (letter == 'O' || letter == 'L')) {
                std::string dxcc;
                GetQsoField(1, 3, fileKind, dxcc);
                match = TrimWhite(GetShortStr(StatisticsBuffer->DxccPrefix, 6)) == TrimWhite(dxcc);
            }
        }
        if (!match) {
            mask = StatMismatchMark + bit;
            return false;
        }
    }
    return mask == original;
}

// ---- the window ----

TStatistikBrow::TStatistikBrow(uint8_t checkKind, TStatCategory mask, const std::string& dxccPrefix,
                               char modeClass, char band, bool tableFlag)
    : FCheckKind(checkKind), FMask(mask), FDxccPrefix(dxccPrefix), FModeClass(modeClass), FBand(band),
      FTableFlag(tableFlag) {
    SetName("StatistikBrow");
    SetCaption("Statistik (Standard)");
    SetClientSize(760, 500);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);

    Brow.SetName("Brow");
    // The brow's events are bound before DoCreate at the end, because FormCreate opens the list
    // and showing its first page already needs them.
    Brow.OnBuildRow = BindEvent(this, &TStatistikBrow::BrowBuildRow);
    Brow.OnSetHeaderFooter = BindEvent(this, &TStatistikBrow::BrowSetHeaderFooter);
    Brow.OnBrowDoppelKlick = BindEvent(this, &TStatistikBrow::BrowBrowDoppelKlick);
    Brow.OnBrowEnter = BindEvent(this, &TStatistikBrow::BrowBrowEnter);
    Brow.OnInitSortList = BindEvent(this, &TStatistikBrow::BrowInitSortList);
    Brow.OnSortList2Key = [this](int i, std::string& lo, std::string& hi) {
        return BrowSortList2Key(i, lo, hi);
    };
    Brow.OnSuchFeld2KeyStr = [this] { return BrowSuchFeld2KeyStr(); };

    panelUnten.SetName("panelUnten");
    panelUnten.SetBevelOuter(bvNone);
    lMeldung.SetName("lMeldung");
    lMeldung.SetBounds(8, 14, 220, 16);
    btnKurzlang.SetName("btnKurzlang");
    btnKurzlang.SetBounds(236, 9, 190, 27);
    btnKurzlang.OnClick = BindEvent(this, &TStatistikBrow::btnKurzlangClick);
    btnTabelle.SetName("btnTabelle");
    btnTabelle.SetCaption("Tabelle");
    btnTabelle.SetBounds(434, 9, 88, 27);
    btnTabelle.OnClick = BindEvent(this, &TStatistikBrow::btnTabelleClick);
    // With the table flag set the button is hidden, but double click and Enter still reach
    // btnTabelleClick, which then only opens the entity's view.
    btnTabelle.SetVisible(!tableFlag);
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetCaption("Hilfe");
    // FormResize sets the left edge of this button and of btnEnde from the window's width.
    btnHilfe.SetBounds(0, 9, 88, 27);
    btnHilfe.OnClick = BindEvent(this, &TStatistikBrow::btnHilfeClick);
    btnEnde.SetName("btnEnde");
    // The literal is split because the hex escape would otherwise take the following "e" as
    // another digit.
    btnEnde.SetCaption("Schlie\xDF"
                       "en");
    btnEnde.SetBounds(0, 9, 88, 27);
    btnEnde.OnClick = BindEvent(this, &TStatistikBrow::btnEndeClick);

    OnKeyDown = BindEvent(this, &TStatistikBrow::FormKeyDown);
    OnResize = BindEvent(this, &TStatistikBrow::FormResize);
    OnShow = BindEvent(this, &TStatistikBrow::FormShow);
    OnCreate = BindEvent(this, &TStatistikBrow::FormCreate);
    FormResize(this);
    DoCreate();
}

TStatistikBrow::~TStatistikBrow() {
    FormDestroy(this);
}

void TStatistikBrow::FormCreate(TObject*) {
    if (!StatListOpenFiles(FMask)) return;
    std::string switchCaption, caption;
    try {
        // FMask is handed over by reference and may come back changed, so the later calls work
        // with the mask the list was really opened with.
        FOpened = StatListOpen(FMask, switchCaption, 40, FDxccPrefix, FCheckKind, Brow, &lMeldung, 80,
                               caption, FCurrentOnly);
    } catch (const std::exception& e) {
        ShowInfo(e.what());
        FOpened = false;
    }
    if (!FOpened) {
        StatListCloseFiles(FMask);
        return;
    }
    SetCaption(caption);
    btnKurzlang.SetCaption(switchCaption);
}

void TStatistikBrow::FormShow(TObject*) {
    // FormCreate cannot cancel the window itself, so a list that failed to open is closed as soon
    // as it is shown.
    if (!FOpened) Close();
}

void TStatistikBrow::FormDestroy(TObject*) {
    // Lets the cleanup run once only, so the files are not closed a second time. After a failed
    // opening FOpened is false and FormCreate has already released them.
    if (FDestroyed) return;
    FDestroyed = true;
    if (FOpened) StatListCloseFiles(FMask);
}

void TStatistikBrow::PositionOnEntity(const std::string& entity) {
    if (!FOpened || entity.empty()) return;
    const bool dokLike = StatListDokLike(FMask);
    std::string key = std::string(1, StatCategoryLetter(FMask));
    if (dokLike) key += PadStr(FDxccPrefix, 6);
    key += PadStr(entity, 8) + "zz";
    // Looks for the entity's total first. If there is none, the window stays on the full list
    // instead of showing an empty one.
    StatisticsFile->ReadFind(dokLike ? 4 : 1, key);
    if (DbShellStatus != 0) return;
    // Stand on the total record, then show only the entity's records.
    std::string low, high;
    StatListAllRange(FMask, FDxccPrefix, low, high);
    Brow.GotoKey(std::string(1, StatCategoryLetter(FMask)) + (dokLike ? PadStr(FDxccPrefix, 6) : "") + "zz" +
                     PadStr(entity, 8),
                 0);
    // The switch takes its entity from the brow's current row, so it has to follow GotoKey.
    if (FCurrentOnly == 0) btnKurzlangClick(this);
}

void TStatistikBrow::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        // Escape is consumed before the question, so it has no further effect even if the user
        // answers no.
        Key = 0;
        if (AskYesNo("Statistikliste schlie\xDF"
                     "en?"))
            SetModalResult(mrCancel);
    }
}

void TStatistikBrow::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    constexpr int panelHeight = 45;
    Brow.SetBounds(0, 0, width, std::max(height - panelHeight, 0));
    panelUnten.SetBounds(0, std::max(height - panelHeight, 0), width, panelHeight);
    // Placed from the right edge inward: btnEnde takes its position from btnHilfe, so btnHilfe
    // must be moved first.
    btnHilfe.SetLeft(width - btnHilfe.Width() - 10);
    btnEnde.SetLeft(btnHilfe.Left() - btnEnde.Width() - 10);
}

void TStatistikBrow::BrowBuildRow(RowRec& RR) {
    StatListBuildRow(RR, FMask, FCurrentOnly, false, Brow);
}

void TStatistikBrow::BrowSetHeaderFooter() {
    StatListSetHeader(FMask, Brow, false);
}

void TStatistikBrow::BrowBrowDoppelKlick() {
    btnTabelleClick(this);
}

void TStatistikBrow::BrowBrowEnter() {
    btnTabelleClick(this);
}

void TStatistikBrow::BrowInitSortList() {
    StatListSortList(FCurrentOnly, FMask, Brow);
}

int TStatistikBrow::BrowSortList2Key(int i, std::string&, std::string&) {
    return StatListSortKey(i, FMask);
}

std::string TStatistikBrow::BrowSuchFeld2KeyStr() {
    return StatListSearchKey(FMask, Brow, FDxccPrefix);
}

void TStatistikBrow::btnEndeClick(TObject*) {
    SetModalResult(mrOk);
}

void TStatistikBrow::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(StatListHelp);
}

void TStatistikBrow::btnTabelleClick(TObject*) {
    if (FTableFlag) {
        if (FCurrentOnly == 0) btnKurzlangClick(this);
        return;
    }
    // The hook is given no entity, so the chosen row is read into StatisticsBuffer before the
    // call.
    if (!Brow.ReadCurrent()) return;
    if (ShowEntityStatisticsHook != nullptr) ShowEntityStatisticsHook(FCheckKind, FMask, false, true);
}

void TStatistikBrow::btnKurzlangClick(TObject*) {
    std::string caption;
    StatListSwitch(FMask, Brow, FCurrentOnly, FModeClass, FBand, 40, caption);
    btnKurzlang.SetCaption(caption);
    Brow.SortCombo.ClearItems();
    // The switch changes the brow's key number, on which both the sort entries and the header
    // columns depend, so both are built again.
    BrowInitSortList();
    BrowSetHeaderFooter();
    Brow.Refresh();
}

void ShowStatisticsList(uint8_t checkKind, TStatCategory mask, const std::string& entity,
                        const std::string& dxccPrefix, char modeClass, char band, bool tableFlag) {
    // Only one list can be open at a time; a further call while it is shown returns without
    // effect.
    if (CurrentStatisticsList != nullptr) return;
    TStatistikBrow window(checkKind, mask, dxccPrefix, modeClass, band, tableFlag);
    // Clears the pointer on every way out, exceptions included. Being declared after the window,
    // the guard is destroyed first, so the pointer never refers to a destroyed window.
    struct TGuard {
        ~TGuard() { CurrentStatisticsList = nullptr; }
    } guard;
    CurrentStatisticsList = &window;
    // An entity is sought only when no QSO is compared; with a QSO kind, StatListOpen has already
    // chosen the view from the current record.
    if (checkKind == 255 && !entity.empty()) window.PositionOnEntity(entity);
    window.ShowModal();
}
