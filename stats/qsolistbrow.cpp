/*
 * Runs the QSO lists (logbook, QSL inbox and selected QSOs) inside a TkdBrow browser. Opening
 * chooses file, key and starting record; after that the row and header builders supply
 * semicolon-separated text whose columns must agree in number and order, since titles, cells and
 * widths are matched by position alone. Two further functions translate between positions in the
 * sort list and key numbers of the file. Closing puts the column widths into the current project
 * record, where the width lookup finds them next time. CurrentProject and the open QSO files are
 * shared by all of it.
 */
#include "stats/qsolistbrow.h"

#include "components/kdbrow.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/fieldtable.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "datawin/projects.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "engine/opstring.h"
#include "stats/statupkeep.h"

#include <array>
#include <exception>

// The three hooks stay null until another module sets them, so callers test before each call.
// InstallColumnSetup fills this one.
void (*QsoListColumnSetupHook)(TkdBrow& owner, TQsoListKind kind) = nullptr;
void (*QsoListSearchDialogHook)(TkdBrow& owner, TQsoListKind kind) = nullptr;
void (*QslInboxSearchDialogHook)(TkdBrow& owner) = nullptr;

namespace {

// The first key number the own format gives a keyed catalogue column.
constexpr int FirstCatalogueKey = 5;

// Reads through CurrentProject without a test, so callers have to rule out a missing project
// first.
uint8_t LayoutType() {
    return CurrentProject->Logbook.LayoutType;
}

// The stored column order the access layer reads for the kind.
uint16_t LayoutBit(TQsoListKind kind) {
    switch (kind) {
    case QsoListLogbook:
        return ColumnOrderLogbook;
    case QsoListSelected:
        return ColumnOrderSelected;
    case QsoListQslInbox:
        return ColumnOrderQslInbox;
    default:
        return 0;
    }
}

// Kind 4 reads the selected-QSO file, the others the logbook itself.
uint16_t FileKind(TQsoListKind kind) {
    return kind == QsoListSelected ? 2 : 1;
}

// Row text, header and width lookup all have to agree on this answer, or the titles and widths
// would sit one column away from their cells.
bool FlagColumnShown(TQsoListKind kind) {
    return kind == QsoListLogbook && FlagsInLogListOption;
}

// A keyed column's heading as the sort list shows it.
std::string SortHeading(const TFieldCatalogueEntry& entry, TQsoListKind kind) {
    // The sort list is filled with this text and later searched for it, so both directions depend
    // on the heading being built with the same arguments.
    std::string heading;
    QsoFieldHeading(1, entry.FieldNo, false, true, false, kind == QsoListSelected, false, heading);
    return heading;
}

// The key of the keyed column whose field is CALL (the last one when there are several); 2 without.
uint16_t CallColumnKey() {
    uint16_t key = 2;
    // Only columns with a key length take a number. With key lengths 10, 0 and 8 the first column
    // has key 5, the second none and the third key 6; if the third is CALL, the result is 6.
    int keyNr = FirstCatalogueKey;
    for (const TFieldCatalogueEntry& entry : CurrentProject->FieldCatalogue) {
        if (entry.KeyLength == 0) continue;
        if (entry.FieldNo == 2) key = static_cast<uint16_t>(keyNr);
        ++keyNr;
    }
    return key;
}

// The width-table entry of a 1-based grid column of kinds 1 and 4, or -1 when it has none.
int WidthEntry(int column, TQsoListKind kind, const std::string& extraColumnTitle) {
    // Entry 0 is kept for the flag or extra column, so a field's width stays with it when that
    // column comes or goes. With the flag, grid columns 1 and 2 use entries 0 and 1; without it,
    // grid column 1 uses entry 1.
    const bool shifted = kind == QsoListLogbook ? FlagsInLogListOption : !extraColumnTitle.empty();
    const int entry = shifted ? column - 1 : column;
    return entry >= 0 && entry <= 51 ? entry : -1;
}

// Every kind but the logbook gets the table of the selected QSOs, so callers must let only these
// two kinds through.
uint16_t* WidthTable(TQsoListKind kind) {
    return kind == QsoListLogbook ? CurrentProject->Logbook.LogColumnWidths
                                  : CurrentProject->Logbook.SelectedColumnWidths;
}

// The width a column title is padded or cut to while the list has no stored width for it.
int DefaultTitleWidth(int32_t field) {
    switch (field) {
    case 1:
        return 10;
    case 2:
        return 12;
    case 3:
        return 5;
    case 6:
        return 6;
    case 7:
        return 6;
    case 10:
        return 5;
    case 19:
        return 10;
    case 20:
        return 15;
    case 28:
    case 44: // the own format's time column holds the time with seconds, shown as hh:mm
        return 5;
    case 29:
        return 25;
    case 36:
        return 6;
    default:
        return 0;
    }
}

// The picture number of the small-flag file for the QSO in the logbook buffer: its DXCC entity, or
// the kind of station its call shows; empty when neither.
std::string FlagNumberText() {
    std::string prefix, text;
    GetQsoField(1, 3, 1, prefix);
    DxccPrefixToNumberText(prefix, text);
    // The entity goes first: the suffix of the call counts only when the prefix gives no number.
    if (!text.empty()) return text;
    std::string call;
    GetQsoField(1, 2, 1, call);
    // Makes a suffix typed in small letters match the tests below.
    call = UpperCaseDe(call);
    // "/M" is tested after "/MM" so that maritime mobile keeps its own picture.
    if (call.find("/P") != std::string::npos) return "10000";
    if (call.find("/MM") != std::string::npos) return "10002";
    if (call.find("/M") != std::string::npos) return "10000";
    if (call.find("/AM") != std::string::npos) return "10001";
    return {};
}

void StoreAndRefresh() {
    WriteCurrentProject();
    if (ShowCurrentLogbookHook != nullptr) ShowCurrentLogbookHook();
}

} // namespace

bool QsoListBrowOpen(TkdBrow& brow, std::string& caption, std::string& countText, TQsoListKind kind,
                     bool openFile) {
    const bool own = CurrentProject != nullptr && LayoutType() == 9;
    // The logbook list starts on key 2 whatever its format. The other two start on the key of the
    // CALL column when the project uses its own format (layout type 9).
    uint16_t keyNr = 2;
    if (kind == QsoListSelected && own) keyNr = CallColumnKey();
    if (kind == QsoListQslInbox && own) keyNr = CallColumnKey();

    TDbFile* file = nullptr;
    int32_t count = 0;
    if (kind == QsoListSelected) {
        // The owner of a selected-QSO list holds that file open.
        file = QsoFileHandle(1, 2);
        count = QsoCount(1, 2);
    } else {
        // With openFile false the caller must already have the logbook open, since the handle and
        // the count are fetched either way.
        if (openFile) OpenQsoFile(1, 1);
        file = QsoFileHandle(1, 1);
        count = QsoCount(1, 1);
    }
    brow.OpenOnFile(file, keyNr, 0, 0, "", "");

    countText = TrimWhite(FormatLongPicture("########", count));

    const TProjectRecord& project = ProjectRecord();
    if (kind == QsoListSelected) {
        caption = "Logbuch - ausgew\xE4hlte QSO";
    } else {
        std::string name = GetShortStr(project.Name, 20);
        if (name.empty()) name = GetShortStr(project.Logbook.FileName, 12);
        if (kind == QsoListQslInbox) {
            caption = "Logbuch - QSL-Eingang (" + name + ")";
        } else {
            // Read by byte offset, so the layout of TProjectRecord must not shift. An empty field
            // falls back to the operator's general locator.
            std::string locator = GetShortStr(reinterpret_cast<const uint8_t*>(&project) + 3418, 6);
            if (locator.empty()) locator = OwnLocator;
            caption = "Logbuch  (" + name + " - " + locator + " )";
        }
    }

    if (kind == QsoListSelected) {
        brow.FirstPage();
    } else {
        // The logbook lists open at their newest QSO.
        LastQsoBySort(1, 2, 1);
        std::string key;
        if (file != nullptr) file->BuildKey(keyNr, key);
        brow.GotoKey(key, 0);
    }
    // The operator sizes the columns; closing the list keeps the widths.
    brow.Grid.SetColSizing(true);
    // Del in the grid: the question names the QSO; the delete is the logbook's, not the file's.
    const uint16_t fileKind = kind == QsoListSelected ? 2 : 1;
    // The captures are by value because both handlers run long after this function has returned.
    brow.OnLoesch_Feld = [fileKind] {
        std::string call;
        GetQsoField(1, 2, fileKind, call);
        return "QSO " + TrimWhite(call);
    };
    brow.OnDatensatz_Loeschen = [kind] { return QsoListBrowDeleteQso(kind); };
    return true;
}

bool QsoListBrowDeleteQso(TQsoListKind kind) {
    const uint16_t fileKind = kind == QsoListSelected ? 2 : 1;
    TDbFile* file = QsoFileHandle(1, fileKind);
    if (file == nullptr) return false;
    // Success is judged by the record count alone: 100 before and 99 after means deleted, 100
    // after means refused.
    const int32_t before = file->RecordCount();
    // Taken out of the statistics while the QSO still exists, and added back below if the delete
    // fails. The file of selected QSOs does not touch the statistics.
    if (fileKind == 1) StatisticsRemoveQso(0);
    DeleteQso(1, fileKind, true);
    const bool deleted = file->RecordCount() < before;
    if (!deleted && fileKind == 1) {
        // The QSO stays: so does its part of the statistics.
        TNewEntityCounters counters{};
        StatisticsAddQso(0, counters);
    }
    if (!deleted)
        ReportNotWritten(LangStr("Das QSO konnte nicht gel\xF6scht werden.", "The QSO could not be deleted."));
    return deleted;
}

void QsoListBrowBuildRow(RowRec& row, TQsoListKind kind, const std::string& extraColumnTitle) {
    if (row.Strings.empty()) row.Strings.resize(1);
    std::string& text = row.Strings[0];
    text.clear();
    if (CurrentProject == nullptr) return;
    text = QsoListRowText(1, LayoutBit(kind), true, extraColumnTitle);
    // The number becomes cell 0, from which DrawQsoListFlagCell takes the picture. With no number
    // the semicolon still holds the column, so the other cells keep their places.
    if (FlagColumnShown(kind)) text = FlagNumberText() + ";" + text;
    // Anything past 255 characters is cut, so a very long row loses its rightmost columns.
    if (text.size() > 255) text.resize(255);
}

void QsoListBrowSetHeaderFooter(TkdBrow& brow, TQsoListKind kind, const std::string& extraColumnTitle) {
    if (CurrentProject == nullptr || GetShortStr(CurrentProject->Logbook.FileName, 12).empty()) return;
    const uint16_t bit = LayoutBit(kind);
    const bool own = LayoutType() == 9;
    const bool flag = FlagColumnShown(kind);
    std::array<uint8_t, 50> columnKeys{}, columnFlags{};
    const std::vector<std::string>& sortList = brow.SortCombo.Items();
    std::string header;
    // Counts the titles that took a column; the flag column is not included, hence the added 1
    // wherever a grid column is worked out.
    int titles = 0;
    for (int i = 1; i <= 52; ++i) {
        const int32_t field = QsoListColumnField(1, i, bit);
        std::string title;
        if (field == 46)
            title = extraColumnTitle;
        else if (field > 0)
            QsoFieldHeading(1, field, false, false, false, false, true, title);

        // Finds the key that sorts by this column by comparing its title with the sort list,
        // ignoring case and outer blanks. The sort list must therefore be filled before the header
        // is built.
        if (own && field != 46) {
            const std::string wanted = TrimWhite(UpperCaseDe(title));
            for (int p = 0; p < static_cast<int>(sortList.size()); ++p) {
                if (TrimWhite(UpperCaseDe(sortList[static_cast<size_t>(p)])) != wanted) continue;
                std::string low, high;
                const int key = QsoListBrowSortList2Key(p, low, high, brow, kind);
                // The grid column this title lands in: titles left empty before it take no column.
                const int column = titles + (flag ? 1 : 0);
                if (column < 50) columnKeys[static_cast<size_t>(column)] = static_cast<uint8_t>(key);
                break;
            }
        }

        // The grid column this title lands in, as the browser asks for its width.
        const int gridColumn = titles + 1 + (flag ? 1 : 0);
        // A stored width of 0 means none, and the length of the title then has to set the width:
        // the title of field 2 is padded or cut to 12 characters.
        if (QsoListBrowColWidth(gridColumn, kind, extraColumnTitle) == 0) {
            if (const int width = DefaultTitleWidth(field); width > 0)
                title = PadRight(title, width).substr(0, static_cast<size_t>(width));
        }
        if (!title.empty()) {
            header += title + ";";
            ++titles;
        }
    }
    if (flag) header = "   ;" + header;
    brow.SetHeaderFooter(header, "", columnKeys, columnFlags);
}

void QsoListBrowInitSortList(TkdBrow& brow, TQsoListKind kind) {
    brow.SortCombo.ClearItems();
    if (CurrentProject == nullptr) return;
    const uint8_t layout = LayoutType();
    if (layout == 9) {
        // A keyed column without a heading is left out here but still uses up a key number, so a
        // position in the list cannot simply be converted to a key.
        for (const TFieldCatalogueEntry& entry : CurrentProject->FieldCatalogue) {
            if (entry.KeyLength == 0) continue;
            if (const std::string heading = SortHeading(entry, kind); !heading.empty())
                brow.SortCombo.AddItem(heading);
        }
        // Comes after the loop because the header looks up its titles in the sort list just
        // filled.
        QsoListBrowSetHeaderFooter(brow, kind, "");
    } else if (layout == 5) {
        const std::string format = LogbookFormatName(CurrentProject->Logbook);
        if (format == "ZALIX98") {
            for (const char* s : {"Datum", "Call", "Locator", "DOK", "DXCC", "WAZ", "Cont"})
                brow.SortCombo.AddItem(s);
        } else if (format == "ZALIX99" || format == "ZALIX2000" || format == "QUORVANTE") {
            for (const char* s : {"Datum", "Call", "DXCC"})
                brow.SortCombo.AddItem(s);
            if (kind == QsoListSelected) brow.SortCombo.AddItem("Zusatz");
        }
    } else {
        for (const TLogFieldTableEntry& column : CurrentProject->Logbook.FieldTable) {
            const std::string name = GetShortStr(column.FieldName, 11);
            // The first empty name ends the table; later entries are not looked at.
            if (name.empty()) break;
            brow.SortCombo.AddItem(name);
        }
    }
}

// Returns 0 when the position leads to no key. The two string parameters are left unchanged.
int QsoListBrowSortList2Key(int position, std::string&, std::string&, TkdBrow& brow, TQsoListKind kind) {
    if (position < 0 || CurrentProject == nullptr) return 0;
    if (LayoutType() != 9) {
        // Outside the own format the key is the position plus 1, except at two places: positions 0
        // to 4 give keys 1, 2, 4, 17 and 5.
        if (position == 2) return 4;
        if (position == 3) return 17;
        return position + 1;
    }
    const std::vector<std::string>& items = brow.SortCombo.Items();
    if (position >= static_cast<int>(items.size())) return 0;
    const std::string& wanted = items[static_cast<size_t>(position)];
    // Counts each keyed column, even one the sort list leaves out. If the second of three has no
    // heading, list positions 0 and 1 give keys 5 and 7.
    int keyNr = FirstCatalogueKey;
    for (const TFieldCatalogueEntry& entry : CurrentProject->FieldCatalogue) {
        if (entry.KeyLength == 0) continue;
        if (SortHeading(entry, kind) == wanted) return keyNr;
        ++keyNr;
    }
    return 0;
}

// The way back from the browser's current key to a list position; when nothing fits, it answers 1,
// the second entry.
int QsoListBrowKey2SortList(TkdBrow& brow, TQsoListKind kind) {
    if (CurrentProject == nullptr) return 1;
    const int current = brow.GetKeyNr();
    if (LayoutType() != 9) {
        // Undoes the two exceptions of QsoListBrowSortList2Key: key 4 is position 2 and key 17
        // position 3, while key 2 is position 1 by the general rule.
        if (current == 4) return 2;
        if (current == 17) return 3;
        return current - 1;
    }
    int keyNr = FirstCatalogueKey;
    for (const TFieldCatalogueEntry& entry : CurrentProject->FieldCatalogue) {
        if (entry.KeyLength == 0) continue;
        if (keyNr == current) {
            const std::string heading = SortHeading(entry, kind);
            const std::vector<std::string>& items = brow.SortCombo.Items();
            for (size_t p = 0; p < items.size(); ++p)
                if (items[p] == heading) return static_cast<int>(p);
            return 1;
        }
        ++keyNr;
    }
    return 1;
}

// Columns count from 1, and 0 means that no width is stored, on which QsoListBrowSetHeaderFooter
// falls back to its default title widths.
int16_t QsoListBrowColWidth(int column, TQsoListKind kind, const std::string& extraColumnTitle) {
    if (column > 51 || CurrentProject == nullptr) return 0;
    if (kind == QsoListLogbook || kind == QsoListSelected) {
        const int entry = WidthEntry(column, kind, extraColumnTitle);
        return entry < 0 ? 0 : static_cast<int16_t>(WidthTable(kind)[entry]);
    }
    // The inbox has no flag column and keeps no entry free for one, so column 1 uses entry 0
    // directly.
    if (kind == QsoListQslInbox)
        return column < 1 ? 0
                          : static_cast<int16_t>(CurrentProject->Logbook.QslInboxColumnWidths[column - 1]);
    return 0;
}

void QsoListBrowClose(TkdBrow& brow, TQsoListKind kind, bool closeFile, const std::string& extraColumnTitle) {
    // The file of selected QSOs is not closed here even when closeFile is set, because its owner
    // holds it open.
    if (closeFile && (kind == QsoListLogbook || kind == QsoListQslInbox)) CloseQsoFile(1, 1);
    if (CurrentProject != nullptr) {
        TLogbookDefinition& logbook = CurrentProject->Logbook;
        if (kind == QsoListLogbook) logbook.LogSort = static_cast<uint8_t>(brow.GetKeyNr());
        if (kind == QsoListSelected) logbook.SelectedSort = static_cast<uint8_t>(brow.GetKeyNr());
        // The grid counts its fixed columns too, while the width tables start after them: with one
        // fixed column, list column 1 is grid column 1, and with two it is grid column 2.
        const int fixed = brow.Grid.FixedCols();
        for (int column = 1; column <= brow.Grid.ColCount() - fixed; ++column) {
            const auto width = static_cast<uint16_t>(brow.Grid.ColWidths(fixed + column - 1));
            if (kind == QsoListLogbook || kind == QsoListSelected) {
                // Needs the same extraColumnTitle the list was shown with; otherwise each width
                // would be stored one entry off and come back on the neighbouring column.
                if (const int entry = WidthEntry(column, kind, extraColumnTitle); entry >= 0)
                    WidthTable(kind)[entry] = width;
            } else if (kind == QsoListQslInbox && column <= 51) {
                logbook.QslInboxColumnWidths[column - 1] = width;
            }
        }
    }
    StoreAndRefresh();
}

void QsoListBrowSetup(TkdBrow& brow, TQsoListKind kind) {
    if (QsoListColumnSetupHook != nullptr) {
        try {
            QsoListColumnSetupHook(brow, kind);
        } catch (const std::exception&) {
            // The window has told the operator; the list is rebuilt all the same.
        }
    }
    // Rebuilt after the window has closed, since the column order may have changed and the old
    // titles would no longer match the rows.
    QsoListBrowSetHeaderFooter(brow, kind, "");
    TDbFile* file = QsoFileHandle(1, FileKind(kind));
    std::string key;
    // Uses the key the list is sorted by, so the list returns to its place in the same sort order.
    if (file != nullptr) file->BuildKey(brow.GetKeyNr(), key);
    brow.GotoKey(key, 0);
}

void QsoListBrowSearch(TkdBrow& brow, TQsoListKind kind) {
    // The inbox has a dialog of its own; the other kinds share one that is told the kind. A hook
    // that is not set makes the command do nothing.
    try {
        if (kind == QsoListQslInbox) {
            if (QslInboxSearchDialogHook != nullptr) QslInboxSearchDialogHook(brow);
        } else if (QsoListSearchDialogHook != nullptr) {
            QsoListSearchDialogHook(brow, kind);
        }
    } catch (const std::exception&) {
        // The dialog has told the operator.
    }
}
