/*
 * Runs the first step of a two-step dialog that creates a label design, and does the record work
 * for both steps. "Weiter" adds a bare main record, so the design already exists while step 2 is
 * open; step 2 completes that record through FinishAssistantDesign, and its modal result decides
 * whether the design is kept or deleted again. Lookups here replace the current design in the
 * shared buffer CurrentLabelRecord, so RunLabelAssistant notes the design current before and finds
 * it again after a cancel.
 */
#include "labels/lablass1.h"

#include "core/responder.h"
#include "core/messages.h"
#include "datafiles/cataloglists.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "labels/auswlabl.h"
#include "labels/etwin.h"
#include "labels/lablass2.h"
#include "labels/labelrec.h"
#include "labels/lablproc.h"

TLabelAssi1* TLabelAssi1::Active = nullptr;

namespace {

// Makes the main record (sequence 0) of a design current. The result is taken from DbShellStatus,
// so no other file call may come between the lookup and the test.
bool FindMain(const std::string& group, const std::string& name) {
    if (LabelFile == nullptr || name.empty()) return false;
    LabelFile->ReadFind(1, LabelLayoutKey(group, name, 0));
    return DbShellStatus == 0;
}

} // namespace

bool AddAssistantDesign(const std::string& group, const std::string& name) {
    if (LabelFile == nullptr) return false;
    // A cleared buffer keeps fields of the design current before out of the new record.
    LabelFile->ClearRecord();
    LayoutRec(CurrentLabelRecord).Category.Set(group);
    LayoutRec(CurrentLabelRecord).Name.Set(name);
    LabelFile->SetVarRecLength(LabelRecordFixed);
    LabelFile->AddRecord();
    if (DbShellStatus == 0) return true;
    // The add failed; a lookup of the same key tells a duplicate from another error. When it
    // succeeds, the existing design stays in the buffer.
    if (FindMain(group, name)) {
        ShowInfo("Label bereits vorhanden!");
    } else {
        LabelFile->ClearRecord();
        ShowInfo("Fehler beim Speichern des Labels!");
    }
    return false;
}

bool FinishAssistantDesign(const std::string& group, const std::string& name, const std::string& sheetKey,
                           const std::string& cardKey) {
    if (!FindMain(group, name)) {
        if (LabelFile != nullptr) LabelFile->ClearRecord();
        ShowInfo("Fehler beim Laden des Labels!");
        return false;
    }
    TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    // Step 2 passes one key and leaves the other empty, so a design is bound to a sheet or to a
    // card, not both.
    rec.SheetKey.Set(sheetKey.substr(0, 30));
    rec.CardKey.Set(cardKey.substr(0, 30));
    // The design's logbook is the current one.
    PutShortStr(CurrentLabelRecord + 102, 12, GetShortStr(ProjectRecord().Logbook.FileName, 12));
    CurrentLabelRecord[2086] = 9;
    PutShortStr(CurrentLabelRecord + 2206, 10, OwnFormatName);
    // The record is its fixed part plus the object stream. A stored length outside 0 to
    // LabelStreamMax counts as 0, so -1 writes the fixed part alone instead of giving a wrong
    // record size.
    const int32_t stream = rec.StreamLength < 0 || rec.StreamLength > LabelStreamMax ? 0 : rec.StreamLength;
    LabelFile->SetVarRecLength(static_cast<uint16_t>(LabelRecordFixed + stream));
    LabelFile->UpdateRecord();
    if (DbShellStatus != 0) {
        ShowInfo("Fehler beim Speichern des Labels!");
        return false;
    }
    return true;
}

TLabelAssi1::TLabelAssi1() {
    Active = this;
    SetCaption("");
    SetClientSize(720, 520);
    PlaceBesideLabelPrintWindow(*this);
    const struct {
        TSpeedButton* Button;
        const char* Caption;
        int Left;
    } buttons[] = {{&btnAbbrechen, "Abbrechen", 8},
                   {&btnZurueck,
                    "Zur\xFC"
                    "ck",
                    116},
                   {&btnWeiter, "Weiter", 224},
                   {&btnEnde, "Ende", 332}};
    for (const auto& b : buttons) {
        b.Button->SetBounds(b.Left, 6, 100, 28);
        b.Button->SetCaption(b.Caption);
    }
    btnZurueck.SetEnabled(false);
    btnEnde.SetEnabled(false);
    btnWeiter.OnClick = BindEvent(this, &TLabelAssi1::btnWeiterClick);
    btnAbbrechen.OnClick = BindEvent(this, &TLabelAssi1::btnAbbrechenClick);

    Label.SetBounds(8, 42, 704, 470);
    Label.SetBevelOuter(bvLowered);
    Label.SetCaption("");
    const struct {
        TLabel* Text;
        const char* Caption;
        int Top;
    } texts[] = {
        {&lText1,
         "1. Um mehr \xDC"
         "bersicht \xFC"
         "ber die erstellten Label zu erhalten, k\xF6nnen diese in Gruppen eingeteilt werden.",
         8},
        {&lText2,
         "Beginnen Sie mit der Erstellung eines Labels, indem Sie durch Anklicken einer Gruppe in der "
         "unteren",
         26},
        {&lText3,
         "Liste diese \xFC"
         "bernehmen oder geben Sie im folgenden Eingabefeld den Namen einer neu zu erstellenden",
         44},
        {&lText4, "Gruppe an.", 62},
        {&lText5, "2. Geben Sie jetzt dem Label einen eindeutigen Namen. ", 122},
        {&lText6, "Innerhalb einer Gruppe darf ein Name nicht mehrfach", 140},
        {&lText7, "vorkommen.", 158},
    };
    for (const auto& t : texts) {
        t.Text->SetBounds(10, t.Top, 690, 18);
        t.Text->SetCaption(t.Caption);
    }
    lGruppe.SetBounds(10, 91, 70, 20);
    lGruppe.SetCaption("Gruppe:");
    eGruppe.SetBounds(85, 88, 120, 24);
    eGruppe.SetMaxLength(10);
    lName.SetBounds(10, 187, 70, 20);
    lName.SetCaption("Name:");
    eName.SetBounds(85, 184, 220, 24);
    eName.SetMaxLength(20);
    eGruppe.OnKeyPress = [this](TObject* sender, char& key) { eGruppeKeyPress(sender, key); };
    eName.OnKeyPress = [this](TObject* sender, char& key) { eGruppeKeyPress(sender, key); };
    // The state also follows the text once the key is applied, so the last character typed counts.
    eGruppe.OnChange = [this](TObject*) {
        btnWeiter.SetEnabled(!eGruppe.Text().empty() && !eName.Text().empty());
    };
    eName.OnChange = eGruppe.OnChange;
    Labels.SetBounds(10, 220, 684, 240);
    Labels.OnChange = [this](TObject* sender, TTreeNode* node) { LabelsChange(sender, node); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };

    // The format files are opened only if the label file itself is open. Otherwise the tree stays
    // empty and the destructor closes nothing.
    FilesOpen = LabelFile != nullptr && OpenLabelFormatFilesChecked();
    if (FilesOpen) {
        FillLabelTree(&Labels, FTreeFilled);
        FTreeFilled = true;
    }
    CreatedGroup.clear();
    CreatedName.clear();
    eGruppe.SetText("");
    eName.SetText("");
    // Comes after the SetText calls because those can run OnChange; with both edits empty the step
    // starts locked.
    btnWeiter.SetEnabled(false);
    eGruppe.SetFocus();
}

TLabelAssi1::~TLabelAssi1() {
    if (FilesOpen) CloseLabelFormatFiles();
    if (Active == this) Active = nullptr;
}

void TLabelAssi1::eGruppeKeyPress(TObject*, char&) {
    btnWeiter.SetEnabled(!eGruppe.Text().empty() && !eName.Text().empty());
}

// Takes a group over from the tree: a design node gives its parent's text, a group node its own.
// The name is emptied because it has to be new within the group. Events while the tree is being
// filled are ignored through FTreeFilled.
void TLabelAssi1::LabelsChange(TObject*, TTreeNode* node) {
    if (!FTreeFilled || node == nullptr) return;
    btnWeiter.SetEnabled(false);
    eGruppe.SetText(node->Parent() != nullptr ? node->Parent()->Text() : node->Text());
    eName.SetText("");
    btnWeiter.SetEnabled(false);
}

void TLabelAssi1::btnWeiterClick(TObject*) {
    const std::string group = eGruppe.Text();
    const std::string name = eName.Text();
    if (group.empty() || name.empty() || LabelFile == nullptr) return;
    if (!AddAssistantDesign(group, name)) {
        eName.SetFocus();
        return;
    }
    CreatedGroup = LayoutRec(CurrentLabelRecord).Category.Get();
    CreatedName = LayoutRec(CurrentLabelRecord).Name.Get();
    if (FilesOpen) {
        // FillLabelTree ends by setting FTreeFilled, so the flag has to be cleared after this call
        // and before the selection.
        FillLabelTree(&Labels, FTreeFilled);
        FTreeFilled = false; // selecting the new design must not empty the edits
        SelectLabelInTree(CreatedGroup, CreatedName, &Labels);
        FTreeFilled = true;
    }
    int result = mrCancel;
    {
        TLabelAssi2 step2(CreatedGroup, CreatedName);
        result = step2.ShowModal();
    }
    // mrNo, step 2's "Zurück", matches neither branch: this form stays open and the record stays
    // in the file. Results other than mrOk and mrNo count as a cancel and remove the design.
    if (result == mrOk) {
        SetModalResult(mrOk);
    } else if (result != mrNo) {
        DeleteCreated();
        SetModalResult(mrCancel);
    }
}

void TLabelAssi1::DeleteCreated() {
    // Empty names mean there is nothing to delete. They are cleared below, so a second call does
    // nothing.
    if (CreatedName.empty() || LabelFile == nullptr) return;
    std::string nextGroup, nextName;
    if (FindMain(CreatedGroup, CreatedName)) DeleteDesign(CreatedGroup, CreatedName, nextGroup, nextName);
    LabelFile->ClearRecord();
    CreatedGroup.clear();
    CreatedName.clear();
}

void TLabelAssi1::btnAbbrechenClick(TObject*) {
    DeleteCreated();
    SetModalResult(mrCancel);
}

void TLabelAssi1::FormClose(TObject*, TCloseAction&) {
    // Also catches closing the window without a button. After "Abbrechen" the names are already
    // empty and the call returns at once.
    if (ModalResult() == mrCancel) DeleteCreated();
}

void RunLabelAssistant(TForm* owner) {
    (void)owner;
    if (LabelFile == nullptr) return;
    // Copied before the assistant starts, because its lookups overwrite the buffer.
    const std::string group = LayoutRec(CurrentLabelRecord).Category.Get();
    const std::string name = LayoutRec(CurrentLabelRecord).Name.Get();
    int result = mrCancel;
    try {
        TLabelAssi1 assistant;
        result = assistant.ShowModal();
    } catch (const std::exception&) {
        result = mrCancel;
    }
    if (result == mrOk) return;
    LabelFile->ReadFind(1, LabelLayoutKey(group, name, 0));
    // An empty name means no design was current before, so the buffer is cleared whatever the
    // lookup found.
    if (DbShellStatus != 0 || name.empty()) LabelFile->ClearRecord();
}
