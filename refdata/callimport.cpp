/*
 * Brings call data from text files and from the call list into the call background file, and
 * writes that file out again as a change file and in an older layout. The imports share one
 * pattern: look the call up, which loads the buffer, then add or change tags, set the record
 * length, store and count the outcome. Tag 4 with "Z" marks a changed record; the list imports
 * leave records so marked largely alone, and the change export picks them. The dialog feeds the
 * general import, whose step callback reports progress and lets the operator stop it.
 */
#include "refdata/callimport.h"

#include "components/lookhelpers.h"
#include "components/tagfields.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "refdata/listimportrun.h"
#include "refdata/prefixlist.h"
#include "refdata/reftable.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

std::string Cut(const std::string& text, size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

// Columns count from 1 and both ends are included: 2 to 4 of "abcdef" gives "bcd". A line that
// ends early yields what is there, or nothing. The first column must be at least 1, as it is
// reduced by one for substr.
std::string Columns(const std::string& line, size_t from, size_t to) {
    if (line.size() < from) return "";
    return line.substr(from - 1, to - from + 1);
}

std::string FirstUpper(const std::string& text) {
    if (text.empty()) return text;
    return UpperCaseDe(text.substr(0, 1)) + text.substr(1);
}

// Looks the call up by key 1; true when found. The buffer holds the record then.
bool FindCall(const std::string& call) {
    CallDataFile->ReadFind(1, PadStr(call, 10));
    return DbShellStatus == 0;
}

void NewCallRecord(const std::string& call) {
    CallDataFile->ClearRecord();
    PutShortStr(CallDataBuffer->Callsign, 14, call);
}

// Has to follow the last Put and precede the store, because the length is computed from the tags
// in the buffer.
void SetCallLength() {
    CallDataFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallDataBuffer)));
}

// A text that was shortened to fit still counts as stored; any other status than these two is
// reported as a refusal.
bool Put(uint8_t tag, const std::string& text) {
    const TExtraFieldStatus status = ExtraFieldPut(tag, text);
    return status == TExtraFieldStatus::Done || status == TExtraFieldStatus::TextCut;
}

bool CallDataReady() {
    return CallDataFile != nullptr && CallDataBuffer != nullptr;
}

std::string ProtocolFailed(const std::string& name) {
    return LangStr(name + " kann nicht geschrieben werden.", name + " cannot be written.");
}

// The lines of a maintainer list in the data directory and its emptied protocol beside it; false
// (the operator told) when either cannot be used.
bool OpenListAndProtocol(const std::string& listName, const std::string& protocolName,
                         std::vector<std::string>& lines, std::ofstream& protocol) {
    // The list is loaded first, so a list that cannot be read leaves the protocol of the previous
    // run untouched.
    const TTextLoad load = LoadImportLines(DataDirectory + listName, lines);
    if (load != TTextLoad::Ok) {
        ShowInfo(listName + ": " + ImportLoadMessage(load));
        return false;
    }
    // Binary mode keeps the "\r\n" written by the callers as it is; truncating empties an older
    // protocol.
    protocol.open(DataDirectory + protocolName, std::ios::binary | std::ios::trunc);
    if (!protocol) {
        ShowInfo(ProtocolFailed(protocolName));
        return false;
    }
    return true;
}

// False (the operator told) when the protocol was not written completely.
bool CloseProtocol(std::ofstream& protocol, const std::string& protocolName) {
    // Closing flushes what is still buffered, and the stream remembers earlier write errors, so
    // one test afterwards covers the whole protocol.
    protocol.close();
    if (!protocol) {
        ShowInfo(ProtocolFailed(protocolName));
        return false;
    }
    return true;
}

// A text as the tagged fields keep it: ';' becomes ',', at most 253 characters.
std::string StoredForm(std::string text) {
    std::replace(text.begin(), text.end(), ';', ',');
    return Cut(text, 253);
}

} // namespace

std::vector<std::string> CallImportFieldList() {
    // The order is tied to the Tags table in CallImportFieldTag. The memberships are listed
    // whether they are visible or not, so the later entries keep their index.
    std::vector<std::string> list{"DIG",  "AGCW", "ExCall",     "ExCall2",    "ExCall3",
                                  "Name", "MF",   Area1Caption, Area2Caption, "Loc"};
    for (const std::string& name : MemberFieldNames)
        list.push_back(name);
    list.push_back("eMail/www");
    list.push_back("weitere");
    return list;
}

// Finds the entry by its text and takes the tag at the same index: "Name" is at index 5 and gives
// tag 5, "Loc" at index 9 gives tag 10. If two labels are equal the first one wins. 0 means
// unknown, and ImportCallLines refuses it.
uint8_t CallImportFieldTag(const std::string& entry) {
    static constexpr uint8_t Tags[] = {1, 2, 3, 8, 9, 5, 6, 7, 21, 10, 15, 16, 17, 18, 19, 20, 12, 13};
    const std::vector<std::string> list = CallImportFieldList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == entry) return Tags[i];
    return 0;
}

// Both parts come back trimmed. In the fixed format the split column is the number of characters
// that belong to the call: with 10, the first ten go to the call and the rest to the value. A
// shorter line leaves the value empty.
void SplitCallLine(const std::string& line, int format, int splitColumn, std::string& call,
                   std::string& value) {
    if (format == ImportFormatFixed) {
        const size_t split = static_cast<size_t>(std::max(splitColumn, 0));
        call = TrimBlanks(line.substr(0, std::min(split, line.size())));
        value = TrimBlanks(split < line.size() ? line.substr(split) : "");
        return;
    }
    const char sep = format == ImportFormatSemicolon ? ';' : ',';
    // Only the first separator splits, so "A;B;C" gives "A" and "B;C". Without a separator the
    // call is empty and the whole line becomes the value.
    const size_t p = line.find(sep);
    if (p == std::string::npos) {
        call.clear();
        value = TrimBlanks(line);
        return;
    }
    call = TrimBlanks(line.substr(0, p));
    value = TrimBlanks(line.substr(p + 1));
}

// Sets one chosen tag for the call in each line that is not blank, creating the record if the call
// is unknown. Refused lines are noted and the loop goes on; it ends early when CountStore returns
// false or the step callback asks for it.
TImportResult ImportCallLines(const std::vector<std::string>& lines, int format, uint8_t tag,
                              const TImportStep& step) {
    TImportResult result;
    if (!CallDataReady() || tag == 0) {
        result.Failed = true;
        return result;
    }
    // The split column is found once from all lines together, so they are all cut at the same
    // place.
    const int split = format == ImportFormatFixed ? FindSplitColumn(lines) : 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        if (!TrimBlanks(lines[i]).empty()) {
            std::string call, value;
            SplitCallLine(lines[i], format, split, call, value);
            if (!FindCall(call)) {
                NewCallRecord(Cut(call, 14));
                // The tags are changed only in the buffer so far. When one does not fit, the store
                // is skipped and the file stays as it was.
                if (!Put(tag, value) || !Put(4, "Z")) {
                    NoteRefused(result, lineNo, LangStr("Zusatzfelder voll", "extra fields full"));
                } else {
                    SetCallLength();
                    CallDataFile->AddRecord();
                    if (!CountStore(result, lineNo, result.Added)) break;
                }
            } else if (ExtraFieldGet(tag) == StoredForm(value) && ExtraFieldGet(4) == "Z") {
                // Both value and mark must already match. A record with the right value but
                // without "Z" takes the branch below, so that it is marked as changed.
                ++result.Unchanged;
            } else {
                if (!Put(tag, value) || !Put(4, "Z")) {
                    NoteRefused(result, lineNo, LangStr("Zusatzfelder voll", "extra fields full"));
                } else {
                    SetCallLength();
                    CallDataFile->UpdateRecord();
                    if (!CountStore(result, lineNo, result.Changed)) break;
                }
            }
        }
        // Blank lines reach this call too, so progress follows the file. A stop requested on the
        // last line is not reported as stopped, since nothing was left undone.
        if (step && !step(static_cast<int>(i), static_cast<int>(lines.size())) && i + 1 < lines.size()) {
            result.Stopped = true;
            break;
        }
    }
    return result;
}

TImportResult ImportCallFile(const std::string& fileName, int format, uint8_t tag, const TImportStep& step,
                             std::string& error) {
    // ImportTableFile supplies the lines and passes back the result of the lambda, which adds the
    // format, the tag and the step callback.
    return ImportTableFile(
        CallDataFile, "QV3CALL", fileName,
        [&](const std::vector<std::string>& lines) { return ImportCallLines(lines, format, tag, step); },
        error);
}

// Lines have the form number;call. The result is reset before the first check, so an early false
// leaves no counts from a former run. False can also mean that only the protocol failed at the
// end, when the records are already stored.
bool ImportAgcwList(TImportResult& result) {
    result = TImportResult{};
    if (!CallDataReady()) return false;
    std::vector<std::string> lines;
    std::ofstream protocol;
    if (!OpenListAndProtocol("agcw.txt", "AGCWPROT.TXT", lines, protocol)) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const std::string& line = lines[i];
        if (TrimBlanks(line).empty()) continue;
        const size_t p = line.find(';');
        if (p == std::string::npos) {
            NoteRefused(result, lineNo, LangStr("kein ';'", "no ';'"));
            continue;
        }
        std::string number = TrimBlanks(line.substr(0, p));
        // Numbers are filled with zeros to four digits, so "57" becomes "0057"; longer ones stay
        // as they are.
        while (number.size() < 4)
            number = "0" + number;
        const std::string call = TrimBlanks(line.substr(p + 1));
        if (!FindCall(call)) {
            NewCallRecord(Cut(call, 14));
            Put(2, number);
            Put(4, "Z");
            SetCallLength();
            CallDataFile->AddRecord();
            if (!CountStore(result, lineNo, result.Added)) break;
            // Only a store that ended with status 0 gets a protocol line: "N" for a new record,
            // "G" for a changed one.
            if (DbShellStatus == 0) protocol << "N: " << Cut(call, 14) << "  " << number << "\r\n";
        } else if (ExtraFieldGet(4) != "Z") {
            // Only records without the "Z" mark get the number from the list. Marked ones are
            // counted as unchanged, whatever number they hold.
            Put(2, number);
            Put(4, "Z");
            SetCallLength();
            CallDataFile->UpdateRecord();
            if (!CountStore(result, lineNo, result.Changed)) break;
            if (DbShellStatus == 0) protocol << "G: " << Cut(call, 14) << "  " << number << "\r\n";
        } else {
            ++result.Unchanged;
        }
    }
    if (!CloseProtocol(protocol, "AGCWPROT.TXT")) return false;
    return true;
}

// Works on lines with fixed columns. Existing records are changed only if they lack the "Z" mark,
// and an empty column never erases a stored value.
bool ImportKqxvbList(TImportResult& result) {
    result = TImportResult{};
    if (!CallDataReady()) return false;
    std::vector<std::string> lines;
    std::ofstream protocol;
    if (!OpenListAndProtocol("KQXVB.TXT", "KQXVBPROT.TXT", lines, protocol)) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const std::string& line = lines[i];
        if (TrimBlanks(line).empty()) continue;
        // The name is in columns 1 to 18, the call in 19 to 25, the locator in 26 to 31 and the
        // DOK in 33 to 40; column 32 is not read.
        const std::string name = FirstUpper(Cut(TrimBlanks(Columns(line, 1, 18)), 20));
        const std::string call = Cut(UpperCaseDe(TrimBlanks(Columns(line, 19, 25))), 10);
        const std::string locator = Cut(UpperCaseDe(TrimBlanks(Columns(line, 26, 31))), 10);
        const std::string dok = Cut(UpperCaseDe(TrimBlanks(Columns(line, 33, 40))), 10);
        if (call.empty()) {
            NoteRefused(result, lineNo, LangStr("kein Rufzeichen", "no callsign"));
            continue;
        }
        if (!FindCall(call)) {
            NewCallRecord(call);
            Put(7, dok);
            Put(5, name);
            Put(10, locator);
            Put(4, "Z");
            SetCallLength();
            CallDataFile->AddRecord();
            if (!CountStore(result, lineNo, result.Added)) break;
            // The call has at most 10 characters here, so with the three of "N: " the 13 are
            // enough for the whole text.
            if (DbShellStatus == 0) protocol << Cut("N: " + call, 13) << "\r\n";
            continue;
        }
        // Tested before the comparison, so differences in a record already marked are not even
        // looked at.
        if (ExtraFieldGet(4) == "Z") {
            ++result.Unchanged;
            continue;
        }
        // Names are compared without regard to case: "HANS" in the list does not replace a stored
        // "Hans". DOK and locator must match exactly, and an empty list value is no difference.
        const bool nameDiffers = !name.empty() && UpperCaseDe(name) != UpperCaseDe(ExtraFieldGet(5));
        const bool differs = (!dok.empty() && dok != ExtraField(7)) || nameDiffers ||
                             (!locator.empty() && locator != ExtraFieldGet(10));
        if (!differs) {
            ++result.Unchanged;
            continue;
        }
        // The name is put only if it differs beyond case, which keeps the stored spelling when
        // another field causes the update.
        if (!dok.empty()) Put(7, dok);
        if (nameDiffers) Put(5, name);
        if (!locator.empty()) Put(10, locator);
        Put(4, "Z");
        SetCallLength();
        CallDataFile->UpdateRecord();
        if (!CountStore(result, lineNo, result.Changed)) break;
        if (DbShellStatus == 0) protocol << Cut("G: " + call, 13) << "\r\n";
    }
    if (!CloseProtocol(protocol, "KQXVBPROT.TXT")) return false;
    ShowInfo("KQXVB beendet");
    return true;
}

// Walks the call list by key 1 and merges its DOK, name, locator and LDK into the background data.
// It works only in maintainer mode with both files available.
bool TransferFromCallList(TImportResult& result) {
    result = TImportResult{};
    if (!IsMaintainerMode() || !CallDataReady() || CallListFile == nullptr || CallListBuffer == nullptr)
        return false;
    std::ofstream protocol(DataDirectory + "CBuchPROT.TXT", std::ios::binary | std::ios::trunc);
    if (!protocol) {
        ShowInfo(ProtocolFailed("CBuchPROT.TXT"));
        return false;
    }
    int recordNo = 0;
    CallListFile->ReadFirst(1);
    // DbShellStatus is shared by all files. The loop works because ReadNext on the call list is
    // the last database call of a pass, so the lookups and stores in the background file do not
    // decide whether it continues.
    while (DbShellStatus == 0) {
        ++recordNo;
        const std::string call = UpperCaseDe(TrimBlanks(GetShortStr(CallListBuffer->Callsign, 14)));
        const std::string dok = UpperCaseDe(TrimBlanks(ListExtraFieldGet(6)));
        const std::string locator = UpperCaseDe(TrimBlanks(ListExtraFieldGet(7)));
        const std::string ldk = UpperCaseDe(TrimBlanks(ListExtraFieldGet(14)));
        const std::string name = FirstUpper(TrimBlanks(ListExtraFieldGet(4)));
        // List records with none of the four values are passed over without being counted, so they
        // create no empty background records.
        if (!(dok.empty() && locator.empty() && ldk.empty() && name.empty())) {
            if (!FindCall(call)) {
                NewCallRecord(Cut(call, 14));
                Put(5, name);
                Put(7, dok);
                Put(21, ldk);
                Put(10, locator);
                SetCallLength();
                CallDataFile->AddRecord();
                if (!CountStore(result, recordNo, result.Added)) break;
                if (DbShellStatus == 0) protocol << "N: " << call << "\r\n";
            } else {
                bool stored = false;
                const bool marked = ExtraFieldGet(4) == "Z";
                // The mark protects DOK, name and locator. The LDK below is outside this test and
                // is updated in marked records as well.
                if (!marked) {
                    // Put stands on the left of || on purpose of evaluation: with stored first, a
                    // true value would short-circuit and the later fields would not be written.
                    if (!dok.empty() && dok != ExtraField(7)) stored = Put(7, dok) || stored;
                    if (!name.empty() && name != ExtraFieldGet(5)) stored = Put(5, name) || stored;
                    if (!locator.empty() && locator != ExtraFieldGet(10)) stored = Put(10, locator) || stored;
                }
                if (!ldk.empty() && ldk != ExtraFieldGet(21)) stored = Put(21, ldk) || stored;
                // Set only when a differing field was really put, so matching records are neither
                // rewritten nor marked.
                if (stored) {
                    Put(4, "Z");
                    SetCallLength();
                    CallDataFile->UpdateRecord();
                    if (!CountStore(result, recordNo, result.Changed)) break;
                    if (DbShellStatus == 0) protocol << "G: " << call << "\r\n";
                } else {
                    ++result.Unchanged;
                }
            }
        }
        CallListFile->ReadNext(1);
    }
    // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part
    // of the escape before it.
    ShowInfo("\xDC"
             "bernahme aus Call-Liste beendet");
    CloseProtocol(protocol, "CBuchPROT.TXT"); // the transfer stands even when its protocol is short
    return true;
}

// Copies the records marked "Z" into the update file and returns how many were stored. The marks
// are not reset here. 0 can mean that nothing was marked or that the export could not start.
int ExportCallChanges() {
    // The update file is opened by the last condition, so it is not left open when an earlier one
    // fails.
    if (!IsMaintainerMode() || !CallDataReady() || !OpenCallDataUpdateFile()) return 0;
    // The export starts from an empty file, so it holds this run's records only.
    CallDataUpdateFile->Erase();
    int count = 0;
    CallDataFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        if (ExtraFieldGet(4) == "Z") {
            CallDataUpdateFile->ClearRecord();
            // The first four bytes stay as ClearRecord left them, and the copied size is reduced
            // by the same four so that it ends with the record.
            std::memcpy(reinterpret_cast<uint8_t*>(CallDataUpdateBuffer) + 4,
                        reinterpret_cast<const uint8_t*>(CallDataBuffer) + 4, sizeof(TCallDataRecord) - 4);
            CallDataUpdateFile->SetVarRecLength(
                static_cast<uint16_t>(TaggedRecordLength(*CallDataUpdateBuffer)));
            CallDataUpdateFile->AddRecord();
            if (DbShellStatus == 0) ++count;
        }
        // This read replaces the status of AddRecord, so one failed store lowers the count but
        // does not end the loop.
        CallDataFile->ReadNext(1);
    }
    CloseCallDataUpdateFile();
    return count;
}

// Writes calls that begin with a capital "D" to the old file, with callsign, name and DOK only.
// Returns the number stored, and 0 also when the files cannot be used.
int ConvertCallDataToOld() {
    if (!CallDataReady() || !OpenOldCallDataFile()) return 0;
    OldCallDataFile->Erase();
    int count = 0;
    CallDataFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const std::string call = GetShortStr(CallDataBuffer->Callsign, 14);
        if (!call.empty() && call[0] == 'D') {
            OldCallDataFile->ClearRecord();
            // The old record is a raw buffer with fields at fixed offsets, so the texts are cut to
            // 10, 20 and 5 characters first. The rest of the record stays as ClearRecord left it.
            PutShortStr(OldCallDataBuffer + 4, 10, Cut(call, 10));
            PutShortStr(OldCallDataBuffer + 38, 20, Cut(ExtraFieldGet(5), 20));
            PutShortStr(OldCallDataBuffer + 65, 5, Cut(ExtraField(7), 5));
            OldCallDataFile->AddRecord();
            if (DbShellStatus == 0) ++count;
        }
        CallDataFile->ReadNext(1);
    }
    CloseOldCallDataFile();
    return count;
}

// ---- the dialog ----

TCallDateiEinlesen::TCallDateiEinlesen() {
    SetName("CallDateiEinlesen");
    SetPosition(poDesktopCenter);
    SetCaption("Call-Datei aktualisieren");
    SetClientSize(560, 470);
    lCaption1.SetBounds(10, 8, 540, 20);
    lCaption1.SetCaption("Call-Datei aktualisieren");
    lCaption1.Font().SetStyle(fsBold);
    lStep1.SetBounds(10, 40, 540, 16);
    lStep1.SetCaption("1. Bestimmen Sie das Feld.");
    lStep1b.SetBounds(10, 58, 540, 16);
    lStep1b.SetCaption("Datenfeld, das aufgef\xFCllt oder aktualisiert werden soll");
    eFeld.SetBounds(10, 78, 250, 22);
    // Free typing is excluded, so the text later passed to CallImportFieldTag is one of the listed
    // entries.
    eFeld.SetStyle(csDropDownList);
    eFeld.SetItems(CallImportFieldList());
    lStep2.SetBounds(10, 114, 540, 16);
    lStep2.SetCaption("2. W\xE4hlen Sie die Datei aus.");
    btnDatei.SetBounds(10, 134, 130, 27);
    btnDatei.SetCaption("Datei ausw\xE4hlen");
    btnDatei.OnClick = BindEvent(this, &TCallDateiEinlesen::btnDateiClick);
    lDatei.SetBounds(150, 139, 400, 16);
    rgFormat.SetBounds(10, 174, 540, 100);
    rgFormat.SetCaption("3. Wie sind die Daten in der Datei angeordnet?");
    // The order matters: the selected index plus 1 is used as the format number, so the third
    // entry has to correspond to ImportFormatFixed.
    rgFormat.SetItems({"mit Komma getrennt (Bsp: Call,Mitgliedsnummer)",
                       "mit Semikolon getrennt (Bsp: Call;Migliedsnummer)",
                       "feste Breite (Bsp: Call             Mitgliedsnummer)"});
    ProgressBar1.SetBounds(10, 290, 540, 18);
    lZaehler.SetBounds(10, 314, 540, 16);
    lErgebnis.SetBounds(10, 336, 540, 80);
    btnEinlesen.SetBounds(10, 432, 100, 27);
    btnEinlesen.SetCaption("Einlesen");
    btnEinlesen.OnClick = BindEvent(this, &TCallDateiEinlesen::btnEinlesenClick);
    btnStop.SetBounds(120, 432, 100, 27);
    btnStop.SetCaption("Abbrechen");
    btnStop.SetEnabled(false);
    btnStop.OnClick = BindEvent(this, &TCallDateiEinlesen::btnStopClick);
    btnHilfe.SetBounds(340, 432, 100, 27);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = BindEvent(this, &TCallDateiEinlesen::btnHilfeClick);
    btnBeenden.SetBounds(450, 432, 100, 27);
    btnBeenden.SetCaption("Beenden");
    btnBeenden.OnClick = BindEvent(this, &TCallDateiEinlesen::btnBeendenClick);
    ApplyColourScheme(*this);
    Active = this;
    DoCreate();
}

TCallDateiEinlesen::~TCallDateiEinlesen() {
    if (Active == this) Active = nullptr;
}

void TCallDateiEinlesen::btnDateiClick(TObject*) {
    // Cancelling the file dialog keeps the file chosen before.
    if (!OpenDialog1.Execute()) return;
    lDatei.SetCaption(OpenDialog1.FileName);
    rgFormat.SetFocus();
}

void TCallDateiEinlesen::btnEinlesenClick(TObject*) {
    if (!ImportFileAndFormatGiven(lDatei, rgFormat)) return;
    // Without a selected field the tag is 0, and the import is refused before the file is touched.
    const uint8_t tag = eFeld.ItemIndex() < 0 ? 0 : CallImportFieldTag(eFeld.Text());
    if (tag == 0) {
        ShowInfo("Kein Datenfeld angegeben.");
        return;
    }
    LastResult = RunImportShowingProgress(
        {ProgressBar1, lZaehler, lErgebnis, btnEinlesen, btnStop, btnBeenden},
        rgFormat.ItemIndex() + 1 == ImportFormatFixed, FStop,
        [&](const TImportStep& step, std::string& error) {
            // File name and format are read from the controls when the import runs; the index
            // counts from 0 and the formats from 1.
            return ImportCallFile(lDatei.Caption(), rgFormat.ItemIndex() + 1, tag, step, error);
        });
}

void TCallDateiEinlesen::btnStopClick(TObject*) {
    // Only sets the flag. The import ends between two lines, when its step callback returns false,
    // so a record being stored is finished first.
    FStop = true;
}

void TCallDateiEinlesen::btnBeendenClick(TObject*) {
    // Closing also requests the stop, so that an import still running does not go on through the
    // remaining lines.
    FStop = true;
    SetModalResult(mrOk);
}

void TCallDateiEinlesen::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(310110020);
}

// The last choices are loaded before the dialog is shown and saved after it closes, whether or not
// an import was run.
void ImportCallDataFile() {
    TCallDateiEinlesen dialog;
    LoadImportChoices(CallImportFileOffset, CallImportFormatOffset, CallImportFieldOffset, dialog.OpenDialog1,
                      dialog.lDatei, dialog.rgFormat, dialog.eFeld);
    dialog.ShowModal();
    StoreImportChoices(CallImportFileOffset, CallImportFormatOffset, CallImportFieldOffset, dialog.lDatei,
                       dialog.rgFormat, dialog.eFeld);
}
