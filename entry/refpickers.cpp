/*
 * Lets the user choose entries from the reference tables in modal windows and writes the choice
 * into the entry window's fields. The list pickers share one course: show the window through
 * ShowPick, read the chosen key from the table, set the field only when DbShellStatus is 0, then
 * run Post_Edit. Many of the windows stay in file-level pointers between picks, so a filter that
 * depends on the entry is passed on again each time. The call-list command takes another course:
 * it stores the unsaved QSO aside while its window runs, then merges the call list's data into it.
 */
#include "entry/refpickers.h"

#include "components/tagfields.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/callrec.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "entry/calllist.h"
#include "entry/logeingabe.h"
#include "entry/typingaids.h"
#include "refdata/dokedit.h"
#include "refdata/iotaedit.h"
#include "refdata/prefixedit.h"
#include "refdata/qslmanager.h"
#include "refdata/stationen.h"
#include "refdata/usstates.h"

#include <cstdio>

namespace {

// Null until the first pick needs the window, and null again after FreeRefPickers, so the
// accessors below can return nullptr and their pointers must not be held beyond that call. DOK and
// LDK each have a window of their own.
std::unique_ptr<TAreaEditor> DokWindow, LdkWindow;
std::unique_ptr<TIOTAEditor> IotaWindow;
std::unique_ptr<TUSStates> StateWindow;
std::unique_ptr<TUSCounties> CountyWindow;
std::unique_ptr<TStationen> StationWindow;
// Handed to the call-list window by reference, so the page it leaves there is the one the next
// call starts with, whichever entry window asks.
int CallListPage = 0;

// Shows a kept window with the quick-search field focused and the double click choosing; the picked
// value, empty when cancelled.
template <typename TWindow> std::string ShowPick(TWindow& window, std::string TWindow::*picked) {
    window.Brow.OnBrowDoppelKlick = [&window] { window.BrowBrowDoppelKlick(); };
    if (window.TableOpen()) window.Brow.SearchEdit.SetFocus();
    if (window.ShowModal() != mrOk) return "";
    // The picked argument is a pointer to member, so one template reads either PickedNumber or
    // Picked. Callers name the template argument because the derived window and the base that
    // declares the member would otherwise deduce two different types.
    return window.*picked;
}

// An entry whose DXCC reads "DLDM" is looked up in the area tables as "DL"; other text is only
// trimmed.
std::string EntryDxcc(TLogEingabeZX& w) {
    std::string dxcc = TrimBlanks(w.eDXCC.Text());
    if (dxcc == "DLDM") dxcc = "DL";
    return dxcc;
}

// DOK and LDK share everything but their table.
void PickArea(TLogEingabeZX& w, int area) {
    TkdEdit& field = area == 2 ? w.eLDK : w.edok;
    TObject* sender = area == 2 ? static_cast<TObject*>(&w.btnHoleLDK) : static_cast<TObject*>(&w.btnHoleDOK);
    const std::string dxcc = EntryDxcc(w);
    const bool opened = area == 2 ? OpenLdkFile() : OpenDokFile();
    if (!opened) {
        w.Post_Edit(sender);
        return;
    }
    TDbFile* file = AreaFile(area);
    if (!dxcc.empty()) {
        file->ReadSearch(3, PadStr(dxcc, 6));
        // A successful search alone is not enough: the DXCC in the record buffer is compared too,
        // so landing on a record of another DXCC counts as no entry. This exit has to close the
        // table opened above.
        if (DbShellStatus != 0 || TrimBlanks(RecText(AreaBuffer(area), AreaDxccOffset, 6)) != dxcc) {
            ShowInfo("kein Gebiets-Eintrag zum aktuellen DXCC vorhanden");
            area == 2 ? CloseLdkFile() : CloseDokFile();
            w.Post_Edit(sender);
            return;
        }
    }
    std::unique_ptr<TAreaEditor>& window = area == 2 ? LdkWindow : DokWindow;
    if (!window) {
        if (area == 2)
            window = std::make_unique<TLDKEditor>(dxcc);
        else
            window = std::make_unique<TDOKEditor>(dxcc);
    } else {
        // An empty DXCC is passed on as well, so that the limit from an earlier pick is replaced
        // and not silently kept.
        window->LimitToDxcc(dxcc);
    }
    const std::string key = ShowPick<TAreaEditor>(*window, &TAreaEditor::PickedNumber);
    if (!key.empty()) {
        // Without a DXCC the number alone is the key. With one, index 3 wants both parts at fixed
        // widths: "DL" and "K01" become "DL", four blanks, "K01" and five blanks, 14 characters in
        // all.
        if (dxcc.empty())
            file->ReadFind(1, PadStr(key, 8));
        else
            file->ReadFind(3, PadStr(dxcc, 6) + PadStr(key, 8));
        if (DbShellStatus == 0) field.SetText(key);
    }
    area == 2 ? CloseLdkFile() : CloseDokFile();
    w.Post_Edit(sender);
}

// Returns the manager text, or empty when the table does not open, has no records, the window is
// cancelled or the chosen call is not found. The window is made for this one pick and destroyed at
// the end of the inner block, before its table is closed.
std::string PickFromQslList(bool second) {
    // A reference to the global pointer, not a copy of it: the open call on the next line may
    // change the pointer, and the later reads must see the new value.
    TDbFile*& file = second ? QslManager2File : QslManagerFile;
    if (!(second ? OpenQslManager2File() : OpenQslManagerFile())) return "";
    std::string result;
    if (file->RecordCount() > 0) {
        std::unique_ptr<TQslManagerWindow> window;
        if (second)
            window = std::make_unique<TQSLManagerON>();
        else
            window = std::make_unique<TQSLManager>();
        // The literal is split because the "b" and "e" after \xDC are hexadecimal digits and would
        // be read as part of the escape.
        window->btnEnde.SetCaption("\xDC"
                                   "bernahme");
        const std::string call = ShowPick<TRefEditor>(*window, &TRefEditor::Picked);
        if (!call.empty()) {
            file->ReadFind(1, PadStr(call, 12));
            if (DbShellStatus == 0)
                result = second ? QslManagerFromViaText() : TrimBlanks(RecText(QslManagerBuffer, 17, 10));
        }
    }
    second ? CloseQslManager2File() : CloseQslManagerFile();
    return result;
}

} // namespace

TAreaEditor* DokPickWindow() {
    return DokWindow.get();
}
TAreaEditor* LdkPickWindow() {
    return LdkWindow.get();
}
TIOTAEditor* IotaPickWindow() {
    return IotaWindow.get();
}
TUSCounties* CountyPickWindow() {
    return CountyWindow.get();
}
TStationen* StationPickWindow() {
    return StationWindow.get();
}

void PickDok(TLogEingabeZX& w) {
    PickArea(w, 1);
}

void PickLdk(TLogEingabeZX& w) {
    PickArea(w, 2);
}

void PickIota(TLogEingabeZX& w) {
    if (!IotaWindow) IotaWindow = std::make_unique<TIOTAEditor>();
    const std::string key = ShowPick<TRefEditor>(*IotaWindow, &TRefEditor::Picked);
    // The table is opened here just to confirm the key, after the window has ended; PickArea in
    // contrast holds its table open around the window. The open call stands last in the condition,
    // so a cancelled pick opens nothing that would need closing.
    if (!key.empty() && OpenIotaFile()) {
        IotaFile->ReadFind(1, PadStr(key, 6));
        if (DbShellStatus == 0) w.eiotanr.SetText(key);
        CloseIotaFile();
    }
    w.Post_Edit(&w.btnHoleIOTA);
}

void PickState(TLogEingabeZX& w) {
    if (!StateWindow) StateWindow = std::make_unique<TUSStates>();
    const std::string key = ShowPick<TRefEditor>(*StateWindow, &TRefEditor::Picked);
    // This pick and PickCounty do not open their tables. They use the file pointer as they find
    // it, and a null pointer drops the choice while Post_Edit still runs.
    if (!key.empty() && UsStateFile != nullptr) {
        UsStateFile->ReadFind(1, key);
        if (DbShellStatus == 0) w.estate.SetText(key);
    }
    w.Post_Edit(&w.btnHolestate);
}

void PickCounty(TLogEingabeZX& w) {
    if (!CountyWindow) CountyWindow = std::make_unique<TUSCounties>();
    // Renewed at each pick because the window is kept while the entry's state may have changed
    // since.
    CountyWindow->LimitToState(TrimBlanks(w.estate.Text()));
    const std::string key = ShowPick<TRefEditor>(*CountyWindow, &TRefEditor::Picked);
    if (!key.empty() && UsCountyFile != nullptr) {
        UsCountyFile->ReadFind(3, PadStr(key, 6));
        if (DbShellStatus == 0) {
            // Written by the program, not typed: the completing field must not complete it.
            auto* completion = w.eCounty.CompletionList;
            w.eCounty.CompletionList = nullptr;
            // The field receives the county text of the record just read, not the key. The state
            // comes from the same record, so both fields agree even if the state was empty before.
            w.eCounty.SetText(RecText(UsCountyBuffer, 7, 25));
            w.eCounty.CompletionList = completion;
            w.estate.SetText(RecText(UsCountyBuffer, 4, 2));
        }
    }
    w.Post_Edit(&w.btnHoleCounty);
}

void PickStation(TLogEingabeZX& w) {
    if (!StationWindow) StationWindow = std::make_unique<TStationen>();
    const std::string key = ShowPick<TRefEditor>(*StationWindow, &TRefEditor::Picked);
    if (!key.empty() && OpenStationFile()) {
        // The search key is padded to two characters and put in upper case, but the field and
        // State.StationCode take the key as it was picked.
        StationFile->ReadFind(1, UpperCaseDe(PadStr(key, 2)));
        if (DbShellStatus == 0) {
            w.estn.SetText(key);
            w.State.StationCode = key;
        }
        CloseStationFile();
    }
    w.Post_Edit(&w.btnHoleStn);
}

void PickQslVia(TLogEingabeZX& w) {
    std::string manager = PickFromQslList(false);
    // An empty result from the first list leads to the second, whatever the cause, so cancelling
    // the first window also brings up the second one if that table has records.
    if (manager.empty()) manager = PickFromQslList(true);
    if (!manager.empty()) w.eqslvia.SetText(manager);
    w.Post_Edit(&w.btnHoleQslVia);
}

void PickDxcc(TLogEingabeZX& w) {
    std::string locator = TrimBlanks(w.GetEntryField(42));
    // Without a locator in field 42 the prefix editor starts from the station's own one.
    if (locator.empty()) locator = OwnLocator;
    TPrefixEditor editor(1, locator);
    if (editor.ShowModal() == mrOk && !editor.ResultDxcc.empty() && OpenPrefixFile()) {
        // The key is the DXCC and the prefix, each padded to six characters, 12 together.
        // PrefixBuffer must be handed over while it still holds this record, hence before the
        // table is closed.
        PrefixFile->ReadFind(2, PadStr(editor.ResultDxcc, 6) + PadStr(editor.ResultPrefix, 6));
        if (DbShellStatus == 0) {
            w.SetMainPrefixRecord(*PrefixBuffer);
            w.eDXCC.SetText(editor.ResultDxcc);
        }
        ClosePrefixFile();
    }
    w.Post_Edit(&w.btnHoleDXCC);
}

std::string BandOfPickLine(const std::string& line) {
    const size_t bracket = line.find('(');
    // In "  70cm (423 - 440 MHz)" the bracket is at index 7, so the first seven characters are
    // kept and trimmed to "70cm". A line without a bracket is used whole.
    return TrimBlanks(line.substr(0, bracket == std::string::npos ? line.size() : bracket));
}

void PickBand(TLogEingabeZX& w) {
    if (BandPickHook == nullptr) return;
    // Typed values go into the record before the band list appears, so they are taken over even if
    // the list is cancelled. A cancelled pick returns without Post_Edit, unlike the list pickers.
    w.TakeFieldsIntoRecord();
    const std::string line = BandPickHook();
    if (line.empty()) return;
    const std::string band = BandOfPickLine(line);
    w.State.BandText = PadStr(band, 10);
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", FrequencyOfBandText(band));
    // Record field and edit control get the same four-decimal text, for example 14.2 as "14.2000",
    // so that neither overwrites the other with a different value.
    w.SetEntryField(18, text);
    w.efreq1.SetText(text);
    w.Post_Edit(&w.efreq1);
}

// Compares addresses, so it needs the entry window's own control object. A control that is not in
// the chain is ignored.
void RunFieldListPick(TLogEingabeZX& w, TControl& field) {
    if (&field == &w.edok)
        PickDok(w);
    else if (&field == &w.eLDK)
        PickLdk(w);
    else if (&field == &w.eiotanr)
        PickIota(w);
    else if (&field == &w.estate)
        PickState(w);
    else if (&field == &w.eCounty)
        PickCounty(w);
    else if (&field == &w.estn)
        PickStation(w);
    else if (&field == &w.eqslvia)
        PickQslVia(w);
}

void PickByFieldNumber(TLogEingabeZX& w, int fieldNumber) {
    // These numbers are a different set from those given to SetEntryField: 18 is the DOK here, but
    // PickBand writes the frequency under 18 and the call-list take-over writes the DOK under 7.
    switch (fieldNumber) {
    case 9:
        PickQslVia(w);
        break;
    case 18:
        PickDok(w);
        break;
    case 25:
        PickCounty(w);
        break;
    case 26:
        PickState(w);
        break;
    case 27:
        PickIota(w);
        break;
    case 46:
        PickStation(w);
        break;
    default:
        break;
    }
}

// With name and dok set the result is "geänderte Daten ( Name DOK ) aus der Call-Liste
// übernehmen?". An empty result tells the caller not to ask at all.
std::string CallListTakeOverQuestion(bool name, bool qth, bool dok, bool ldk) {
    if (!name && !qth && !dok && !ldk) return "";
    std::string text = "ge\xE4nderte Daten (";
    if (name) text += " Name";
    if (qth) text += " QTH";
    if (dok) text += " DOK";
    if (ldk) text += " LDK";
    return text + " ) aus der Call-Liste \xFC"
                  "bernehmen?";
}

void RunCallListEntry(TLogEingabeZX& w) {
    const std::string call = TrimBlanks(WithoutSlashedZeros(w.ecall.Text()));
    if (call.empty()) {
        ShowInfo("Kein Rufzeichen in der QSO-Eingabe!");
        return;
    }
    if (ShowCallListEntryHook == nullptr || CallListBuffer == nullptr) return;
    w.TakeFieldsIntoRecord();
    std::string baseCall;
    GetCallsignPart(call, 1, baseCall);
    // The buffer is written only while it belongs to this base call; otherwise another station's
    // data would be stored under it.
    if (CallListBufferHolds(baseCall)) WriteCallListRecord(baseCall);
    TempSaveQsoRecord(w.State.FileKind);
    ShowCallListEntryHook(w, CallListPage);
    // The call-list window may have moved the QSO table, so the current record is located again
    // first. The restore comes last so that the unsaved entry prevails over what the lookup read.
    if (!w.State.CurrentRefKey.empty()) FindQsoByRefKey(1, w.State.FileKind, w.State.CurrentRefKey);
    TempRestoreQsoRecord(w.State.FileKind);
    // The window can leave another call in the buffer. Then nothing is merged and the fields just
    // show the restored record.
    if (!CallListBufferHolds(baseCall)) {
        w.ShowRecordInFields();
        return;
    }
    // Empty fields of the QSO take the call list's data.
    auto fill = [&w](TQsoFieldNo field, const std::string& value) {
        if (TrimBlanks(w.GetEntryField(field)).empty() && !value.empty()) w.SetEntryField(field, value);
    };
    const std::string listName = OemToAnsiUmlauts(ListExtraFieldGet(4)),
                      listQth = OemToAnsiUmlauts(ListExtraFieldGet(15)), listDok = ListExtraFieldGet(6),
                      listLdk = ListExtraFieldGet(14);
    fill(7, FilterDokByCountry(listDok, TrimBlanks(w.eDXCC.Text()), call));
    fill(69, listLdk);
    const bool portable =
        call.size() >= 2 && (call.ends_with("/M") || call.ends_with("/MM") || call.ends_with("/P"));
    // Locator and QTH describe the home station, so they are filled only when the call equals its
    // base call and carries no /M, /MM or /P. Name, DOK and LDK are filled regardless.
    if (call.size() > 1 && baseCall == call && !portable) {
        const std::string locator = ListExtraFieldGet(7);
        fill(6, locator);
        // Field 49 takes the first four characters, so "JO62QM" gives "JO62"; a shorter locator is
        // taken whole.
        fill(49, locator.substr(0, std::min<size_t>(locator.size(), 4)));
        fill(20, listQth);
    }
    fill(19, listName);
    // Asked after the filling, so a field that has just received the list's value no longer counts
    // as different. For a portable call the QTH was not filled and can still appear in the
    // question.
    const std::string question =
        CallListTakeOverQuestion(TrimBlanks(w.GetEntryField(19)) != TrimBlanks(listName),
                                 TrimBlanks(w.GetEntryField(20)) != TrimBlanks(listQth),
                                 TrimBlanks(w.GetEntryField(7)) != TrimBlanks(listDok),
                                 TrimBlanks(w.GetEntryField(69)) != TrimBlanks(listLdk));
    if (!question.empty() && AskYesNo(question)) {
        w.SetEntryField(19, listName);
        w.SetEntryField(20, listQth);
        w.SetEntryField(7, listDok);
        w.SetEntryField(69, listLdk);
    }
    w.ShowRecordInFields();
}

void RunLocatorCalculator(TLogEingabeZX& w) {
    if (LocatorCalculatorHook != nullptr) LocatorCalculatorHook(w);
}

void RunLexicon(TLogEingabeZX& w) {
    if (LexiconWindowHook != nullptr) LexiconWindowHook(w);
}

void RunCountryInfo(TLogEingabeZX& w) {
    if (TrimBlanks(w.ecall.Text()).empty()) {
        ShowInfo("Kein QSO-Eintrag im Eingabefenster.");
        return;
    }
    // Brings the typed DXCC into the record first, because field 3 is read from there.
    w.TakeFieldsIntoRecord();
    const std::string dxcc = TrimBlanks(w.GetEntryField(3));
    if (!dxcc.empty() && CountryInfoWindowHook != nullptr) CountryInfoWindowHook(w, dxcc);
}

// The field-list hook is static and shared by all entry windows, while the button handlers keep a
// pointer to this one and must not run after it is gone.
void BindRefPickerButtons(TLogEingabeZX& w) {
    TLogEingabeZX::FieldListHook = &RunFieldListPick;
    TLogEingabeZX* window = &w;
    w.btnHoleIOTA.OnClick = [window](TObject*) { PickIota(*window); };
    w.btnHoleDOK.OnClick = [window](TObject*) { PickDok(*window); };
    w.btnHoleLDK.OnClick = [window](TObject*) { PickLdk(*window); };
    w.btnHolestate.OnClick = [window](TObject*) { PickState(*window); };
    w.btnHoleCounty.OnClick = [window](TObject*) { PickCounty(*window); };
    w.btnHoleStn.OnClick = [window](TObject*) { PickStation(*window); };
    w.btnHoleQslVia.OnClick = [window](TObject*) { PickQslVia(*window); };
    w.btnHoleDXCC.OnClick = [window](TObject*) { PickDxcc(*window); };
    w.btnBand.OnClick = [window](TObject*) { PickBand(*window); };
    w.btnLocRechner.OnClick = [window](TObject*) { RunLocatorCalculator(*window); };
    w.btnLexikon.OnClick = [window](TObject*) { RunLexicon(*window); };
}

void FreeRefPickers() {
    DokWindow.reset();
    LdkWindow.reset();
    IotaWindow.reset();
    StateWindow.reset();
    CountyWindow.reset();
    StationWindow.reset();
}
