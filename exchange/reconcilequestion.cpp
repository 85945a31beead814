/*
 * Lets the operator choose what a data reconciliation may fill, then runs it through
 * ReconcileLogbookHook in two passes. The box states come from the second setup record when the
 * dialog is created and go back to it on "Start"; Choices turns them into the plain struct the
 * passes receive. RunReconciliation builds the dialog even when nothing is asked, so an unattended
 * run works with the stored choices. The hook is a global that has to be installed before a run.
 */
#include "exchange/reconcilequestion.h"

#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/setuprec.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "exchange/importdef.h"

bool (*ReconcileLogbookHook)(uint8_t pass, TProgressBarControl* bar, TProgressLabelControl* label,
                             uint8_t option, uint8_t& stop, const TReconcileChoices& choices) = nullptr;

// Entry i belongs to box i of StoredBoxes, so both lists have to change together. Index 8, for
// example, is byte 2054 and eVierstellig. The first eleven bytes are consecutive; the twelfth, for
// eLDOK, lies apart at 2100.
const std::array<uint16_t, 12> ReconcileSetupOffsets = {2046, 2047, 2048, 2049, 2050, 2051,
                                                        2052, 2053, 2054, 2055, 2056, 2100};

namespace {

constexpr uint16_t EscapeKey = 27;

// The options are addressed by byte offset, so the record buffer is taken as raw bytes. They hold
// the stored options only after a successful ReadFirst.
uint8_t* Setup2Bytes() {
    return reinterpret_cast<uint8_t*>(Setup2Buffer);
}

void PlaceBox(TCheckBox& box, const char* name, int left, int top, int width, const std::string& caption) {
    box.SetName(name);
    box.SetBounds(left, top, width, 19);
    box.SetCaption(caption);
}

} // namespace

TAbgleichfrage::TAbgleichfrage(TForm* owner) {
    (void)owner;
    SetName("Abgleichfrage");
    SetCaption("Datenabgleich");
    SetPosition(poScreenCenter);
    SetClientSize(500, 380);
    // The form has to see keys before the focused control does, or Escape would not reach
    // FormKeyDown while a check box has the focus.
    SetKeyPreview(true);
    lText1.SetName("lText1");
    lText1.SetBounds(16, 12, 470, 17);
    lText1.SetCaption("Datenabgleich durchf\xFChren und folgende QSO-Felder auff\xFCllen,");
    lText2.SetName("lText2");
    lText2.SetBounds(16, 30, 470, 17);
    lText2.SetCaption("wenn sie leer sind, aber das Programm die Angaben kennt:");
    PlaceBox(eName, "eName", 24, 60, 100, "Name");
    PlaceBox(eQTH, "eQTH", 24, 82, 100, "QTH");
    PlaceBox(eLocator, "eLocator", 24, 104, 100, "Locator");
    PlaceBox(eDOK, "eDOK", 24, 126, 100, "DOK");
    PlaceBox(eLDK, "eLDK", 24, 148, 100, "LDK");
    PlaceBox(eDXCC, "eDXCC", 170, 60, 100, "DXCC");
    PlaceBox(eWAZ, "eWAZ", 170, 82, 100, "WAZ");
    PlaceBox(eITU, "eITU", 170, 104, 100, "ITU");
    PlaceBox(eWAE, "eWAE", 170, 126, 100, "WAE");
    PlaceBox(eVierstellig, "eVierstellig", 24, 184, 460, "vierstellige Locatorangaben aktualisieren");
    PlaceBox(eDXCCAbfrage, "eDXCCAbfrage", 24, 206, 460,
             "Abfrage, wenn das Programm ein anderes DXCC vorschl\xE4gt, ");
    lDXCCAbfrage2.SetName("lDXCCAbfrage2");
    lDXCCAbfrage2.SetBounds(44, 226, 440, 17);
    lDXCCAbfrage2.SetCaption("als es im QSO eingetragen ist");
    PlaceBox(eMenue, "eMenue", 24, 248, 460,
             "Men\xFC"
             "abfrage, wenn das DXCC nicht eindeutig bestimmbar ist");
    PlaceBox(eLDOK, "eLDOK", 24, 270, 460,
             "DOK-Eintrag bei Stationen au\xDF"
             "erhalb DL l\xF6schen");
    PlaceBox(eAktualisierenStatistik, "eAktualisierenStatistik", 24, 302, 460, "Statistik neu aufbauen");
    // Checked and locked, this box only informs the operator: Choices does not pass it on.
    eAktualisierenStatistik.SetChecked(true);
    eAktualisierenStatistik.SetEnabled(false);
    btnAktualisierenStart.SetName("btnAktualisierenStart");
    btnAktualisierenStart.SetBounds(390, 340, 95, 27);
    btnAktualisierenStart.SetCaption("Start");
    btnAktualisierenStart.OnClick = BindEvent(this, &TAbgleichfrage::btnAktualisierenStartClick);
    OnKeyDown = BindEvent(this, &TAbgleichfrage::FormKeyDown);
    OnCreate = BindEvent(this, &TAbgleichfrage::FormCreate);
    // Comes last because it fires OnCreate: FormCreate, bound just above, loads the stored states
    // into boxes that must already be set up.
    DoCreate();
}

// eLDK and eAktualisierenStatistik are left out on purpose of storage: neither has a byte in
// ReconcileSetupOffsets. The pointers lead into this form and live no longer than it does.
std::array<TCheckBox*, 12> TAbgleichfrage::StoredBoxes() {
    return {&eName, &eQTH, &eLocator,     &eDOK,         &eDXCC,  &eWAZ,
            &eITU,  &eWAE, &eVierstellig, &eDXCCAbfrage, &eMenue, &eLDOK};
}

// If the setup file does not open or its first record cannot be read, the stored boxes simply keep
// the state they were built with.
void TAbgleichfrage::FormCreate(TObject*) {
    eLDK.SetVisible(true);
    eLDK.SetChecked(false);
    if (!OpenSetup2File()) return;
    Setup2File->ReadFirst(1);
    const uint8_t* bytes = Setup2Bytes();
    if (DbShellStatus == 0 && bytes != nullptr) {
        const auto boxes = StoredBoxes();
        for (size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->SetChecked(bytes[ReconcileSetupOffsets[i]] != 0);
    }
    // The status is shared by the database calls, so a failed read here must not be left for later
    // code to find.
    DbShellStatus = 0;
    CloseSetup2File();
}

// Reading the record first keeps its other bytes intact when it is written back. Without a
// readable record nothing is stored, but the dialog still closes with mrOk and the run uses the
// boxes as they stand.
void TAbgleichfrage::btnAktualisierenStartClick(TObject*) {
    if (OpenSetup2File()) {
        Setup2File->ReadFirst(1);
        if (DbShellStatus == 0) {
            uint8_t* bytes = Setup2Bytes();
            const auto boxes = StoredBoxes();
            for (size_t i = 0; i < boxes.size(); ++i)
                bytes[ReconcileSetupOffsets[i]] = boxes[i]->Checked() ? 255 : 0;
            Setup2File->UpdateRecord();
        }
        CloseSetup2File();
    }
    DbShellStatus = 0;
    SetModalResult(mrOk);
}

void TAbgleichfrage::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != EscapeKey) return;
    // Yes starts the run with the boxes as they stand, but unlike "Start" it does not write them
    // to the setup record.
    Key = 0;
    // "Nein" stays in the window; its closing button leaves without the reconciliation.
    if (AskYesNo("Datenabgleich starten?")) SetModalResult(mrOk);
}

TReconcileChoices TAbgleichfrage::Choices() {
    TReconcileChoices c;
    c.Ldk = eLDK.Checked();
    c.DeleteDokOutsideDl = eLDOK.Checked();
    c.DxccMenu = eMenue.Checked();
    c.DxccQuestion = eDXCCAbfrage.Checked();
    c.FourCharLocators = eVierstellig.Checked();
    c.Wae = eWAE.Checked();
    c.Waz = eWAZ.Checked();
    c.Itu = eITU.Checked();
    c.Dxcc = eDXCC.Checked();
    c.Dok = eDOK.Checked();
    c.Locator = eLocator.Checked();
    c.Qth = eQTH.Checked();
    c.Name = eName.Checked();
    return c;
}

TReconcileOutcome RunReconciliation(TForm* owner, TProgressBarControl* bar, TProgressLabelControl* label,
                                    bool ask, uint8_t option) {
    // Without the reconciliation there is nothing to ask for; the logbook stays marked.
    if (ReconcileLogbookHook == nullptr) return TReconcileOutcome::Failed;
    // Built even when ask is false: its constructor loads the stored options that Choices reads
    // below.
    TAbgleichfrage question(owner);
    if (ask) {
        // The owner is hidden while the question is open and comes back before the result is
        // tested, so it also reappears when the operator skips the run.
        if (owner != nullptr) owner->SetVisible(false);
        const int result = question.ShowModal();
        if (owner != nullptr) {
            owner->SetVisible(true);
            owner->SetFocus();
        }
        if (result != mrOk) return TReconcileOutcome::Skipped;
    }
    LetImportMessagesThrough();
    TReconcileChoices choices = question.Choices();
    // Both passes get the same flag, so a stop set during pass 1 is still set when pass 2 begins.
    uint8_t stop = 0;
    if (!ReconcileLogbookHook(1, bar, label, option, stop, choices)) return TReconcileOutcome::Failed;
    choices.FourCharLocators = false;
    return ReconcileLogbookHook(2, bar, label, option, stop, choices) ? TReconcileOutcome::Done
                                                                      : TReconcileOutcome::Failed;
}

// Skipped and Failed both come out as false here; a caller that has to tell them apart needs
// RunReconciliation.
bool RunReconciliationDialog(TForm* owner, TProgressBarControl* bar, TProgressLabelControl* label, bool ask,
                             uint8_t option) {
    return RunReconciliation(owner, bar, label, ask, option) == TReconcileOutcome::Done;
}
