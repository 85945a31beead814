/*
 * Shows the lines of ClusterSpotFile as pages of one browser, where a page is an index key with a
 * key range. ClusterBrowSortList2Key turns the chosen page into that key and range, and the key
 * number then decides row layout, header, font, colour and delete question. Rows are built from
 * the shared line buffer, so a record must have been read first. File results travel in the global
 * DbShellStatus, which the file routines here put back to 0 once they have looked at it. The
 * remaining functions prepare typed text for the TNC or telnet channels and keep column widths in
 * the setup record.
 */
#include "cluster/clusterbrowser.h"

#include "cluster/clusterlink.h"
#include "cluster/clusteralarm.h"
#include "cluster/clusterparse.h"
#include "components/kdbrow.h"
#include "core/messages.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Offset of the column widths in the program setup record: 20 bytes a key, 2 a column.
constexpr size_t ColumnWidthBase = 188;

std::string LineOf(const TClusterLineRec& rec) {
    return GetShortStr(rec.Line, 80);
}

// The semicolon comes back even for an unknown channel, so the row keeps its source column and the
// fields behind it stay in place.
std::string SourceColumn(uint8_t channel) {
    switch (channel) {
    case 0:
        return "TNC;";
    case 1:
        return "Tel1;";
    case 2:
        return "Tel2;";
    default:
        return ";";
    }
}

// Commas and dots are kept along with the digits, so "14025.0kHz" gives "14025.0". A word without
// any of these gives an empty string, which ClusterSplitSpotLine takes as "no frequency".
std::string DigitsOnly(const std::string& text) {
    std::string out;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == ',' || c == '.') out += c;
    return out;
}

// The text behind "DX DE" (found in capitals, kept in its case), trimmed.
std::string BehindDxDe(const std::string& line) {
    // The position found in the capitalised copy is used to cut the original text, so UpperCaseDe
    // must keep the length of the line.
    const size_t p = UpperCaseDe(line).find("DX DE");
    if (p == std::string::npos) return std::string();
    return TrimWhite(line.substr(p + 5));
}

// Spotter and the text behind it: ":  " first, else ": ".
void SplitSpotter(const std::string& text, std::string& spotter, std::string& rest, bool trimRest) {
    size_t p = text.find(":  ");
    size_t skip = 3;
    if (p == std::string::npos) {
        p = text.find(": ");
        skip = 2;
    }
    // Without a separator the whole text counts as the spotter and nothing is left for frequency,
    // call or comment.
    if (p == std::string::npos) {
        spotter = text;
        rest.clear();
        return;
    }
    spotter = text.substr(0, p);
    rest = text.substr(p + skip);
    if (trimRest) rest = TrimWhite(rest);
}

// Cuts the first word off rest and returns it. What stays in rest still starts with its blank,
// which the next call or the caller trims. An empty rest gives an empty word.
std::string TakeWord(std::string& rest) {
    rest = TrimWhite(rest);
    const size_t end = rest.find(' ');
    std::string word = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end);
    return word;
}

// A time of 0 or less counts as not set and becomes five blanks.
std::string TimeColumn(int32_t time) {
    return time > 0 ? FormatTimePicture(TimePictureHM, time) : std::string(5, ' ');
}

std::string BeamColumn(double beam) {
    return beam > 0 ? FormatRealPicture("###.#", beam) : std::string(5, ' ');
}

// Runs change on the first record whose key starts with from, until no such record is left, a file
// call fails or change returns false. change has to delete the record or alter its key field and
// write it back; otherwise the same record is found again until the guard ends the loop.
void EditRecords(uint16_t key, const std::string& from, const std::function<bool(TClusterLineRec&)>& change) {
    if (ClusterSpotFile == nullptr) return;
    // Each change takes the record out of the range, so every search starts again at its beginning.
    for (int guard = 0; guard < 1000000; ++guard) {
        ClusterSpotFile->ReadSearch(key, from);
        if (DbShellStatus != 0) break;
        std::string found;
        ClusterSpotFile->BuildKey(key, found);
        // The search can stop on a record behind the range, so the built key is compared with the
        // prefix before anything is changed.
        if (found.compare(0, from.size(), from) != 0) break;
        if (!change(ClusterLineBuffer())) break;
        if (DbShellStatus != 0) break;
    }
    // Running off the end of the range is the normal way out, so its status must not reach the
    // caller as an error.
    DbShellStatus = 0;
}

} // namespace

// Peels the line from the left. "DX de X1A:  14025.0  X2B   CQ test   1230Z" gives spotter "X1A"
// and frequency "14025.0"; "X2B" is dropped and the comment is "CQ test". The call is not
// returned, since the row takes it from the record.
TClusterSpotParts ClusterSplitSpotLine(const std::string& line) {
    TClusterSpotParts parts;
    std::string rest;
    SplitSpotter(BehindDxDe(line), parts.Spotter, rest, true);
    const std::string first = rest.substr(0, rest.find(' '));
    parts.Frequency = DigitsOnly(first);
    // A first word without digits stays in rest, and the next step then drops it as the call.
    if (!parts.Frequency.empty()) TakeWord(rest);
    TakeWord(rest); // the DX call
    rest = TrimWhite(rest);
    // The comment ends at the first double blank, which keeps the time behind it out. With no
    // double blank all of the rest is taken.
    const size_t gap = rest.find("  ");
    parts.Comment = TrimWhite(rest.substr(0, gap));
    if (parts.Comment.empty() && (rest.empty() || rest.back() != 'Z')) parts.Comment = rest;
    return parts;
}

// Reads the kHz figure between the spotter and the next double blank and returns MHz, so "14025.0"
// gives 14.025. The result is 0 when the double blank is absent or the number can't be converted.
double ClusterSpotTransferMHz(const std::string& line) {
    std::string spotter, rest;
    SplitSpotter(BehindDxDe(line), spotter, rest, true);
    const size_t gap = rest.find("  ");
    if (gap == std::string::npos) return 0;
    double khz = 0;
    int code = 0;
    ValReal(DigitsOnly(rest.substr(0, gap)), khz, code);
    return code == 0 ? khz / 1000 : 0;
}

std::string ClusterRowText(const TClusterLineRec& rec, uint16_t key, bool showSource) {
    // The same condition stands in ClusterBrowHeaderText. Change both together, or the titles
    // shift against the columns.
    const std::string source = showSource && key != 1 && key != 9 ? SourceColumn(rec.Channel) : std::string();
    if (key == 3 || key == 4) {
        const TClusterSpotParts parts = ClusterSplitSpotLine(LineOf(rec));
        // Right-aligns the frequency in 11 characters: "14025.0" has 7 and gets 4 blanks in front.
        // The size test also keeps the unsigned subtraction from wrapping on longer text.
        const std::string freq = parts.Frequency.size() >= 11
                                     ? parts.Frequency
                                     : std::string(11 - parts.Frequency.size(), ' ') + parts.Frequency;
        // The alarm page always uses '5'. On the DX page a line with an alarm mark gets '2' and
        // the others '4'.
        const char code = key == 4 ? '5' : rec.Alarm == 'J' ? '2' : '4';
        return code + source + PadStr(UpperCaseDe(GetShortStr(rec.Call, 11)), 11) + ";" + freq + ";" +
               PadStr(GetShortStr(rec.DxccPrefix, 6), 6) + ";" + BeamColumn(rec.Beam) + ";" + parts.Comment +
               ";" + TimeColumn(rec.SpotTime) + ";" + parts.Spotter;
    }
    // A marked sent text or announcement wins over the spot marks.
    const char code = rec.AnnMark == 'F' ? '3' : rec.Alarm == 'J' ? '2' : rec.IsDx == 'J' ? '1' : ' ';
    return code + source + " " + LineOf(rec);
}

std::string ClusterBrowHeaderText(uint16_t key, bool wideLayout, TClusterChannel channel, bool showSource) {
    std::string header;
    switch (key) {
    case 1:
        header = "  Monitor";
        break;
    case 2:
        header = "  ANN,WWV,Talk";
        break;
    case 3:
    case 4:
        // The titles follow the field order that ClusterRowText writes for keys 3 and 4, so a
        // column must be added or moved in both places.
        header = PadStr("Call", wideLayout ? 15 : 10) + ";" + PadStr("Freq. kHz", wideLayout ? 14 : 11) +
                 ";" + PadStr("DXCC", wideLayout ? 7 : 5) + ";" + PadStr("Beam \xB0", wideLayout ? 8 : 6) +
                 ";" + PadStr(LangStr("Bemerkung", "Note"), 39) + ";" +
                 PadStr("UTC", static_cast<int>(std::strlen(TimePictureHM)) + 2) + ";DX de";
        break;
    case 6:
        header = "  Spy";
        break;
    case 7:
        header = LangStr("  Suchergebnis", "  Search results");
        break;
    case 8:
        header = "  TX";
        break;
    case 9:
        header = channel == 1   ? "  Telnet 1 - Monitor"
                 : channel == 2 ? "  Telnet 2 - Monitor"
                                : "  TNC - Monitor";
        break;
    default:
        break;
    }
    if (showSource && key != 1 && key != 9) header = "    ;" + header;
    // The leading blank stands where a row has its one-character code.
    return " " + header;
}

std::string ClusterBrowFooterText(uint16_t key, bool paused) {
    std::string footer = key == 3 ? "  DX " : key == 4 ? "  Alarm" : "";
    if (paused) footer += LangStr("  (angehalten)", "  (stoped)");
    return footer;
}

void ClusterBrowBuildRow(RowRec& row, TkdBrow& browser) {
    if (ClusterSpotBuffer == nullptr) return;
    // The whole row goes into the first string, with semicolons between its fields.
    if (row.Strings.empty()) row.Strings.resize(1);
    row.Strings[0] = ClusterRowText(ClusterLineBuffer(), browser.GetKeyNr(), ClusterSettings.ShowSource);
}

// Fonts are indexed 0 for the monitors, 1 for the general pages, 2 for DX and 3 for alarm. The DX
// page has its own font but keeps the general colour.
void ClusterBrowSetHeaderFooter(TkdBrow& browser, bool wideLayout, TClusterChannel channel) {
    const uint16_t key = browser.GetKeyNr();
    const TClusterDisplayColours& c = ClusterDisplayColours;
    size_t font = 1;
    TColor colour = static_cast<TColor>(c.OtherWindows);
    if (key == 1 || key == 9) {
        font = 0;
        colour = static_cast<TColor>(c.MonitorWindow);
    } else if (key == 3) {
        font = 2;
    } else if (key == 4) {
        font = 3;
        colour = static_cast<TColor>(c.AlarmWindow);
    }
    browser.Grid.Font().SetName(ClusterDisplayFonts.Names[font]);
    // The stored size applies only in the wide layout and only if it is above 0; otherwise the
    // grid keeps the size it has.
    if (wideLayout && ClusterDisplayFonts.Sizes[font] > 0)
        browser.Grid.Font().SetSize(ClusterDisplayFonts.Sizes[font]);
    browser.Grid.SetColor(colour);
    browser.SetHeaderFooter(ClusterBrowHeaderText(key, wideLayout, channel, ClusterSettings.ShowSource),
                            ClusterBrowFooterText(key, ClusterPaused), {}, {});
}

// The position of an item is its page number, as ClusterBrowSelectPage sets the page as item
// index. A new order here needs the same order in TClusterPage.
void ClusterBrowInitSortList(TkdBrow& browser) {
    browser.SortCombo.ClearItems();
    for (const char* page : {"Monitor", "TX", "DX", "Alarm", "ANN, WWV, Talk", "Spy"})
        browser.SortCombo.AddItem(page);
    browser.SortCombo.AddItem(LangStr("Suchergebnis", "Search results"));
    browser.SortCombo.AddItem("CL/TEL");
}

// Returns the index key of the page and fills its bounds, and also switches the TNC to suit the
// page. A page outside the list returns 0 before any bound, flag or command is touched.
int ClusterBrowSortList2Key(TkdBrow&, int page, std::string& lowKey, TClusterChannel channel,
                            std::string& highKey) {
    if (page < ClusterPageMonitor || page > ClusterPageChannel) return 0;
    const uint16_t key = ClusterPageKey(static_cast<TClusterPage>(page));
    ClusterPollLock = true;
    switch (key) {
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
        // These keys begin with a mark, so equal bounds of "J" limit the page to the marked lines.
        lowKey = highKey = "J";
        break;
    case 8:
        lowKey = highKey = "1";
        break;
    case 9:
        // The channel goes in as a raw byte, so channel 1 gives the byte 1 and not the character
        // '1'.
        lowKey = highKey = std::string(1, static_cast<char>(channel));
        break;
    default:
        // Empty bounds mean no limit; ClusterBrowShowNewestLine likewise goes to the last record
        // when the upper bound is empty.
        lowKey.clear();
        highKey.clear();
        break;
    }
    TncTxPageMode = false;
    // Only the TNC channel gets these commands. Any page other than TX sends the third one, which
    // replaces the mode set for the TX page.
    if (channel == 0) {
        if (key == 8) {
            TncTxPageMode = true;
            ClusterSendText("ESC M N", false, false, 0);
            ClusterSendText(std::string("ESC s ") + '\x01', false, false, 0);
        } else {
            ClusterSendText("ESC M UISC", false, false, 0);
        }
    }
    // While the TNC is connected its TX channel is left alone; otherwise it follows the page, '1'
    // for TX and '0' for the others.
    if (!TncConnected) TncTxChannel = key == 8 ? '1' : '0';
    ClusterPollLock = false;
    return key;
}

void ClusterBrowSelectPage(TkdBrow& browser, int page) {
    // The page goes in without the combo's own change event, so the page's commands go out once.
    TNotifyEvent change = std::move(browser.SortCombo.OnChange);
    // A moved-from handler is in no guaranteed state, so it is cleared explicitly before the index
    // changes.
    browser.SortCombo.OnChange = nullptr;
    browser.SortCombo.SetItemIndex(page);
    browser.SortCombo.OnChange = std::move(change);
    ApplyBrowSort(browser);
    browser.Refresh();
}

// Moves the browser to the last record of its range and returns true only if that record is marked
// as a DX line. An empty range or a failed read refreshes the browser and returns false.
bool ClusterBrowShowNewestLine(TkdBrow& browser) {
    if (!browser.Engine || ClusterSpotFile == nullptr) return false;
    const uint16_t key = browser.GetKeyNr();
    const std::string high = browser.Engine->HighKey;
    if (!high.empty()) {
        // The last record of the range: search behind it and step back.
        ClusterSpotFile->ReadSearch(key, high + std::string(1, '\xFF'));
        // For an upper bound "J" the search goes to "J\xFF". A hit lies behind the range, so the
        // record before it is the candidate; no hit means nothing follows and the last record of
        // the index is the candidate.
        if (DbShellStatus == 0)
            ClusterSpotFile->ReadPrev(key);
        else
            ClusterSpotFile->ReadLast(key);
    } else {
        ClusterSpotFile->ReadLast(key);
    }
    std::string found;
    if (DbShellStatus == 0) ClusterSpotFile->BuildKey(key, found);
    if (DbShellStatus != 0 || !browser.Engine->InRange(found)) {
        DbShellStatus = 0;
        browser.Refresh();
        return false;
    }
    // Read before GotoKey, so the answer does not depend on what that call leaves in the shared
    // buffer.
    const bool dx = ClusterLineBuffer().IsDx == 'J';
    browser.GotoKey(found.substr(0, 50), ClusterSpotFile->CurrentRef());
    DbShellStatus = 0;
    return dx;
}

void ClusterBrowPause(TkdBrow& browser) {
    // The flag has to be set before the handler runs, because ClusterBrowSetHeaderFooter reads it
    // for the footer text.
    ClusterPaused = true;
    if (browser.OnSetHeaderFooter) browser.OnSetHeaderFooter();
    browser.Refresh();
}

void ClusterBrowResume(TkdBrow& browser) {
    ClusterPaused = false;
    if (browser.OnSetHeaderFooter) browser.OnSetHeaderFooter();
    browser.Refresh();
}

// An empty question marks a page that can't be emptied, such as key 9, and makes
// ClusterBrowDeletePage stop.
std::string ClusterDeletePageQuestion(uint16_t key) {
    switch (key) {
    case 1:
        return LangStr(" Alle Fenster l\xF6schen ?", " Delete all entries?");
    case 2:
        return LangStr(" ANN/WWV/Talk-Fenster l\xF6schen ?", " Delete all ANN/WWV/Talk-entries?");
    case 3:
        return LangStr(" DX-Fenster l\xF6schen ?", " Delete all DX-entries?");
    case 4:
        return LangStr(" Alarm-Fenster l\xF6schen ?", " Delete all Alarm-entries?");
    case 6:
        return LangStr(" Alle Spion-Datens\xE4tze l\xF6schen ?", " Delete all spy-entries?");
    case 7:
        return LangStr(" Alle Datens\xE4tze im Fenster l\xF6schen ?", " Delete all window-entries?");
    case 8:
        return LangStr(" TX-Fenster l\xF6schen ?", " Delete all TX-entries?");
    default:
        return std::string();
    }
}

// Only keys 1 and 7 remove records. The others clear the mark or tag that puts a line on the page,
// so the line stays in the file and on its other pages.
void ClusterEmptyPage(uint16_t key, char txChannel) {
    if (ClusterSpotFile == nullptr) return;
    // The earlier state is put back at the end, so a caller that already holds the lock keeps it.
    const bool locked = ClusterPollLock;
    ClusterPollLock = true;
    switch (key) {
    case 1:
        ClusterSpotFile->Erase();
        DbShellStatus = 0;
        ClusterClearTicker();
        break;
    case 2:
        EditRecords(2, "J", [](TClusterLineRec& r) {
            r.IsAnn = 0;
            ClusterSpotFile->UpdateRecord();
            return true;
        });
        break;
    case 3:
        EditRecords(3, "J", [](TClusterLineRec& r) {
            r.IsDx = 0;
            ClusterSpotFile->UpdateRecord();
            return true;
        });
        // The ticker is cleared only if it is set to carry DX lines; the alarm page does the same
        // with its own setting.
        if (ClusterSettings.TickerDx) ClusterClearTicker();
        break;
    case 4:
        EditRecords(4, "J", [](TClusterLineRec& r) {
            r.Alarm = 0;
            ClusterSpotFile->UpdateRecord();
            return true;
        });
        if (ClusterSettings.TickerAlarm) ClusterClearTicker();
        break;
    case 6:
        EditRecords(6, "J", [](TClusterLineRec& r) {
            r.SpyHit = 0;
            ClusterSpotFile->UpdateRecord();
            return true;
        });
        break;
    case 7:
        EditRecords(7, "J", [](TClusterLineRec&) {
            // Deleting takes the line out of the file, so it disappears from its other pages too.
            ClusterSpotFile->DeleteRecord(0);
            return true;
        });
        break;
    case 8:
        // Lines of the channel already on '0' stay where they are.
        if (txChannel != '0')
            EditRecords(8, std::string(1, txChannel), [](TClusterLineRec& r) {
                // The new tag moves the line out of the searched range. With '0' as the range it
                // would stay inside and be found again.
                r.TncTag = '0';
                ClusterSpotFile->UpdateRecord();
                return true;
            });
        break;
    default:
        break;
    }
    DbShellStatus = 0;
    ClusterPollLock = locked;
}

bool ClusterBrowDeletePage(TkdBrow& browser, char txChannel) {
    // Without a current record there is nothing to delete, so the user isn't asked.
    if (browser.FetchCurrent() != 0) {
        DbShellStatus = 0;
        return false;
    }
    const uint16_t key = browser.GetKeyNr();
    const std::string question = ClusterDeletePageQuestion(key);
    if (question.empty() || !AskYesNo(question)) return false;
    ClusterEmptyPage(key, txChannel);
    browser.Refresh();
    return true;
}

// A TNC command gets "ESC" directly in front, so "C X1A" becomes "ESCC X1A". Telnet text gets a
// line end instead: "sh/dx" becomes "sh/dx\r\n". An empty entry is sent as one blank and leaves
// lastText alone. Telnet commands are remembered in lastText as well, TNC commands are not.
std::string ClusterTextToSend(const std::string& typed, bool isCommand, TClusterChannel channel,
                              std::string& lastText, int maxLen) {
    std::string text = typed.empty() ? std::string(" ") : typed;
    if (isCommand && channel == 0)
        text = "ESC" + text;
    else if (!typed.empty())
        lastText = typed.substr(0, static_cast<size_t>(std::max(maxLen, 0)));
    if (channel != 0) text += "\r\n";
    return text;
}

void ClusterAskSendText(TkdBrow& browser, bool isCommand, std::string& lastText, TClusterChannel channel,
                        int maxLen) {
    TClusterTextAsk ask;
    ask.Caption = LangStr("Senden Text", "Send text");
    if (isCommand)
        ask.Caption = channel == 0 ? LangStr("TNC Kommando", "TNC cmd") : LangStr("Kommando", "cmd");
    // The TNC takes typed text only from the TX page, and this is checked before the dialog opens
    // so that nothing is typed in vain.
    if (channel == 0 && browser.GetKeyNr() != 8) {
        ShowInfo(LangStr("Bitte in TX-Kanal wechseln!", "Please select TX-channel!"));
        return;
    }
    if (isCommand) ask.Hint = "z.B. : C DB0xyz";
    ask.Text = isCommand ? std::string() : lastText;
    ask.MacroButton = true;
    if (ClusterAskTextHook == nullptr) return;
    const int result = ClusterAskTextHook(ask);
    // Choosing the macros drops the typed text and leaves lastText unchanged.
    if (result == ClusterAskMacro) {
        if (ShowClusterMacrosHook != nullptr) ShowClusterMacrosHook(channel);
        return;
    }
    if (result != ClusterAskOk) return;
    ClusterSendText(ClusterTextToSend(ask.Text, isCommand, channel, lastText, maxLen), true, true, channel);
}

std::string ClusterPanelTextToSend(const std::string& typed, TClusterChannel channel) {
    std::string text = typed;
    // Only the first three letters are capitalised: "esc m n" becomes "ESC m n".
    if (text.size() >= 3 && UpperCaseDe(text.substr(0, 3)) == "ESC") text.replace(0, 3, "ESC");
    if (channel != 0) text += "\r\n";
    return text;
}

void OpenClusterSetup(int& page) {
    if (ShowClusterSetupHook != nullptr) ShowClusterSetupHook(page);
}

// Widths are two-byte values, ten for a key. Key 3, column 2 lies at 188 + 60 + 2 = 250. The
// result is 0 for a key outside 2 to 8, a column outside 1 to 10, a setup file that won't open or
// a failed read.
uint16_t ClusterColumnWidth(uint16_t key, int column) {
    if (key < 2 || key > 8 || column < 1 || column > 10 || !OpenSetupFile()) return 0;
    uint16_t width = 0;
    SetupFile->ReadFirst(1);
    if (DbShellStatus == 0)
        std::memcpy(&width,
                    reinterpret_cast<const uint8_t*>(SetupBuffer) + ColumnWidthBase + 20 * key +
                        2 * static_cast<size_t>(column - 1),
                    2);
    DbShellStatus = 0;
    CloseSetupFile();
    return width;
}

bool SaveClusterColumnWidths(uint16_t key, const std::array<uint16_t, 10>& widths) {
    if (key < 2 || key > 8 || !OpenSetupFile()) return false;
    // UpdateRecord writes the whole record, so it is read first to keep the other settings; only
    // the 20 bytes of this key are then replaced.
    SetupFile->ReadFirst(1);
    bool ok = DbShellStatus == 0;
    if (ok) {
        std::memcpy(reinterpret_cast<uint8_t*>(SetupBuffer) + ColumnWidthBase + 20 * key, widths.data(), 20);
        SetupFile->UpdateRecord();
        ok = DbShellStatus == 0;
    }
    // The result is already held in ok, so the status can be cleared before the file is closed.
    DbShellStatus = 0;
    CloseSetupFile();
    return ok;
}
