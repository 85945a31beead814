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
#include "refdata/prefixlist.h"
#include "refdata/reftable.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

std::string Cut(const std::string& text, size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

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

void SetCallLength() {
    CallDataFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallDataBuffer)));
}

bool Put(uint8_t tag, const std::string& text) {
    const TExtraFieldStatus status = ExtraFieldPut(tag, text);
    return status == TExtraFieldStatus::Done || status == TExtraFieldStatus::TextCut;
}

uint8_t* Setup2Bytes() {
    return reinterpret_cast<uint8_t*>(Setup2Buffer);
}

bool CallDataReady() {
    return CallDataFile != nullptr && CallDataBuffer != nullptr;
}

std::string ProtocolFailed(const std::string& name) {
    return LangStr(name + " kann nicht geschrieben werden.", name + " cannot be written.");
}

// A text as the tagged fields keep it: ';' becomes ',', at most 253 characters.
std::string StoredForm(std::string text) {
    std::replace(text.begin(), text.end(), ';', ',');
    return Cut(text, 253);
}

} // namespace

std::vector<std::string> CallImportFieldList() {
    std::vector<std::string> list{"DIG",  "AGCW", "ExCall",     "ExCall2",    "ExCall3",
                                  "Name", "MF",   Area1Caption, Area2Caption, "Loc"};
    for (const std::string& name : MemberFieldNames)
        list.push_back(name);
    list.push_back("eMail/www");
    list.push_back("weitere");
    return list;
}

uint8_t CallImportFieldTag(const std::string& entry) {
    static constexpr uint8_t Tags[] = {1, 2, 3, 8, 9, 5, 6, 7, 21, 10, 15, 16, 17, 18, 19, 20, 12, 13};
    const std::vector<std::string> list = CallImportFieldList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == entry) return Tags[i];
    return 0;
}

void SplitCallLine(const std::string& line, int format, int splitColumn, std::string& call,
                   std::string& value) {
    if (format == ImportFormatFixed) {
        const size_t split = static_cast<size_t>(std::max(splitColumn, 0));
        call = TrimBlanks(line.substr(0, std::min(split, line.size())));
        value = TrimBlanks(split < line.size() ? line.substr(split) : "");
        return;
    }
    const char sep = format == ImportFormatSemicolon ? ';' : ',';
    const size_t p = line.find(sep);
    if (p == std::string::npos) {
        call.clear();
        value = TrimBlanks(line);
        return;
    }
    call = TrimBlanks(line.substr(0, p));
    value = TrimBlanks(line.substr(p + 1));
}

TImportResult ImportCallLines(const std::vector<std::string>& lines, int format, uint8_t tag,
                              const TImportStep& step) {
    TImportResult result;
    if (!CallDataReady() || tag == 0) {
        result.Failed = true;
        return result;
    }
    const int split = format == ImportFormatFixed ? FindSplitColumn(lines) : 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        if (!TrimBlanks(lines[i]).empty()) {
            std::string call, value;
            SplitCallLine(lines[i], format, split, call, value);
            if (!FindCall(call)) {
                NewCallRecord(Cut(call, 14));
                if (!Put(tag, value) || !Put(4, "Z")) {
                    NoteRefused(result, lineNo, LangStr("Zusatzfelder voll", "extra fields full"));
                } else {
                    SetCallLength();
                    CallDataFile->AddRecord();
                    if (!CountStore(result, lineNo, result.Added)) break;
                }
            } else if (ExtraFieldGet(tag) == StoredForm(value) && ExtraFieldGet(4) == "Z") {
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
        if (step && !step(static_cast<int>(i), static_cast<int>(lines.size())) && i + 1 < lines.size()) {
            result.Stopped = true;
            break;
        }
    }
    return result;
}

TImportResult ImportCallFile(const std::string& fileName, int format, uint8_t tag, const TImportStep& step,
                             std::string& error) {
    TImportResult result;
    error.clear();
    std::vector<std::string> lines;
    const TTextLoad load = LoadImportLines(fileName, lines);
    if (load != TTextLoad::Ok) {
        error = ImportLoadMessage(load);
        return result;
    }
    if (!BackupTableFile(CallDataFile, "QV3CALL")) {
        error =
            LangStr("Die Sicherungskopie QV3CALL.DA0 kann nicht angelegt werden. Es wurde nichts eingelesen.",
                    "The backup QV3CALL.DA0 cannot be made. Nothing was imported.");
        return result;
    }
    result = ImportCallLines(lines, format, tag, step);
    if (result.Failed) {
        RestoreTableFile(CallDataFile, "QV3CALL");
        error = ImportFailedMessage("QV3CALL");
    }
    return result;
}

bool ImportAgcwList(TImportResult& result) {
    result = TImportResult{};
    if (!CallDataReady()) return false;
    std::vector<std::string> lines;
    const TTextLoad load = LoadImportLines(DataDirectory + "agcw.txt", lines);
    if (load != TTextLoad::Ok) {
        ShowInfo("agcw.txt: " + ImportLoadMessage(load));
        return false;
    }
    std::ofstream protocol(DataDirectory + "AGCWPROT.TXT", std::ios::binary | std::ios::trunc);
    if (!protocol) {
        ShowInfo(ProtocolFailed("AGCWPROT.TXT"));
        return false;
    }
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
            if (DbShellStatus == 0) protocol << "N: " << Cut(call, 14) << "  " << number << "\r\n";
        } else if (ExtraFieldGet(4) != "Z") {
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
    protocol.close();
    if (!protocol) {
        ShowInfo(ProtocolFailed("AGCWPROT.TXT"));
        return false;
    }
    return true;
}

bool ImportKqxvbList(TImportResult& result) {
    result = TImportResult{};
    if (!CallDataReady()) return false;
    std::vector<std::string> lines;
    const TTextLoad load = LoadImportLines(DataDirectory + "KQXVB.TXT", lines);
    if (load != TTextLoad::Ok) {
        ShowInfo("KQXVB.TXT: " + ImportLoadMessage(load));
        return false;
    }
    std::ofstream protocol(DataDirectory + "KQXVBPROT.TXT", std::ios::binary | std::ios::trunc);
    if (!protocol) {
        ShowInfo(ProtocolFailed("KQXVBPROT.TXT"));
        return false;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const std::string& line = lines[i];
        if (TrimBlanks(line).empty()) continue;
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
            if (DbShellStatus == 0) protocol << Cut("N: " + call, 13) << "\r\n";
            continue;
        }
        if (ExtraFieldGet(4) == "Z") {
            ++result.Unchanged;
            continue;
        }
        const bool nameDiffers = !name.empty() && UpperCaseDe(name) != UpperCaseDe(ExtraFieldGet(5));
        const bool differs = (!dok.empty() && dok != ExtraField(7)) || nameDiffers ||
                             (!locator.empty() && locator != ExtraFieldGet(10));
        if (!differs) {
            ++result.Unchanged;
            continue;
        }
        if (!dok.empty()) Put(7, dok);
        if (nameDiffers) Put(5, name);
        if (!locator.empty()) Put(10, locator);
        Put(4, "Z");
        SetCallLength();
        CallDataFile->UpdateRecord();
        if (!CountStore(result, lineNo, result.Changed)) break;
        if (DbShellStatus == 0) protocol << Cut("G: " + call, 13) << "\r\n";
    }
    protocol.close();
    if (!protocol) {
        ShowInfo(ProtocolFailed("KQXVBPROT.TXT"));
        return false;
    }
    ShowInfo("KQXVB beendet");
    return true;
}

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
    while (DbShellStatus == 0) {
        ++recordNo;
        const std::string call = UpperCaseDe(TrimBlanks(GetShortStr(CallListBuffer->Callsign, 14)));
        const std::string dok = UpperCaseDe(TrimBlanks(ListExtraFieldGet(6)));
        const std::string locator = UpperCaseDe(TrimBlanks(ListExtraFieldGet(7)));
        const std::string ldk = UpperCaseDe(TrimBlanks(ListExtraFieldGet(14)));
        const std::string name = FirstUpper(TrimBlanks(ListExtraFieldGet(4)));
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
                if (!marked) {
                    if (!dok.empty() && dok != ExtraField(7)) stored = Put(7, dok) || stored;
                    if (!name.empty() && name != ExtraFieldGet(5)) stored = Put(5, name) || stored;
                    if (!locator.empty() && locator != ExtraFieldGet(10)) stored = Put(10, locator) || stored;
                }
                if (!ldk.empty() && ldk != ExtraFieldGet(21)) stored = Put(21, ldk) || stored;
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
    ShowInfo("\xDC"
             "bernahme aus Call-Liste beendet");
    protocol.close();
    if (!protocol) ShowInfo(ProtocolFailed("CBuchPROT.TXT"));
    return true;
}

int ExportCallChanges() {
    if (!IsMaintainerMode() || !CallDataReady() || !OpenCallDataUpdateFile()) return 0;
    CallDataUpdateFile->Erase();
    int count = 0;
    CallDataFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        if (ExtraFieldGet(4) == "Z") {
            CallDataUpdateFile->ClearRecord();
            std::memcpy(reinterpret_cast<uint8_t*>(CallDataUpdateBuffer) + 4,
                        reinterpret_cast<const uint8_t*>(CallDataBuffer) + 4, sizeof(TCallDataRecord) - 4);
            CallDataUpdateFile->SetVarRecLength(
                static_cast<uint16_t>(TaggedRecordLength(*CallDataUpdateBuffer)));
            CallDataUpdateFile->AddRecord();
            if (DbShellStatus == 0) ++count;
        }
        CallDataFile->ReadNext(1);
    }
    CloseCallDataUpdateFile();
    return count;
}

int ConvertCallDataToOld() {
    if (!CallDataReady() || !OpenOldCallDataFile()) return 0;
    OldCallDataFile->Erase();
    int count = 0;
    CallDataFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const std::string call = GetShortStr(CallDataBuffer->Callsign, 14);
        if (!call.empty() && call[0] == 'D') {
            OldCallDataFile->ClearRecord();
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
    if (!OpenDialog1.Execute()) return;
    lDatei.SetCaption(OpenDialog1.FileName);
    rgFormat.SetFocus();
}

void TCallDateiEinlesen::btnEinlesenClick(TObject*) {
    if (TrimBlanks(lDatei.Caption()).empty()) {
        ShowInfo("Keine Datei angegeben.");
        return;
    }
    if (rgFormat.ItemIndex() < 0) {
        ShowInfo("Keine Dateiart angegeben.");
        return;
    }
    const uint8_t tag = eFeld.ItemIndex() < 0 ? 0 : CallImportFieldTag(eFeld.Text());
    if (tag == 0) {
        ShowInfo("Kein Datenfeld angegeben.");
        return;
    }
    lZaehler.SetCaption("");
    lErgebnis.SetCaption("");
    FStop = false;
    btnStop.SetEnabled(true);
    btnEinlesen.SetEnabled(false);
    ProgressBar1.SetMin(0);
    ProgressBar1.SetPosition(0);
    if (rgFormat.ItemIndex() + 1 == ImportFormatFixed) lZaehler.SetCaption("bestimme Format...");
    std::string error;
    LastResult = ImportCallFile(
        lDatei.Caption(), rgFormat.ItemIndex() + 1, tag,
        [this](int position, int count) {
            if (position == 0) ProgressBar1.SetMax(std::max(count - 1, 0));
            ProgressBar1.SetPosition(position);
            if (position % 50 == 0) {
                lZaehler.SetCaption(std::to_string(position + 1) + ". Zeilennummer");
                Application.ProcessMessages();
            }
            return !FStop;
        },
        error);
    btnStop.SetEnabled(false);
    btnEinlesen.SetEnabled(true);
    if (!error.empty()) {
        lZaehler.SetCaption("");
        ShowInfo(error);
        return;
    }
    lZaehler.SetCaption("beendet");
    lErgebnis.SetCaption(ImportResultText(LastResult));
    btnBeenden.SetFocus();
}

void TCallDateiEinlesen::btnStopClick(TObject*) {
    FStop = true;
}

void TCallDateiEinlesen::btnBeendenClick(TObject*) {
    FStop = true;
    SetModalResult(mrOk);
}

void TCallDateiEinlesen::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(310110020);
}

void ImportCallDataFile() {
    TCallDateiEinlesen dialog;
    if (OpenSetup2File()) {
        Setup2File->ReadFirst(1);
        if (DbShellStatus == 0) {
            const uint8_t* s = Setup2Bytes();
            dialog.OpenDialog1.FileName = RecText(s, CallImportFileOffset, 255);
            dialog.lDatei.SetCaption(dialog.OpenDialog1.FileName);
            const int format = s[CallImportFormatOffset];
            dialog.rgFormat.SetItemIndex(format >= 1 && format <= 3 ? format - 1 : -1);
            const int field = s[CallImportFieldOffset] - 1;
            dialog.eFeld.SetItemIndex(
                field >= 0 && field < static_cast<int>(dialog.eFeld.Items().size()) ? field : -1);
        }
        CloseSetup2File();
    }
    dialog.ShowModal();
    if (!OpenSetup2File()) return;
    Setup2File->ReadFirst(1);
    if (DbShellStatus != 0) {
        CloseSetup2File();
        return;
    }
    uint8_t* s = Setup2Bytes();
    SetRecText(s, CallImportFileOffset, 255, dialog.lDatei.Caption());
    s[CallImportFormatOffset] = static_cast<uint8_t>(dialog.rgFormat.ItemIndex() + 1);
    s[CallImportFieldOffset] = static_cast<uint8_t>(std::max(dialog.eFeld.ItemIndex() + 1, 0));
    Setup2File->UpdateRecord();
    CloseSetup2File();
}
