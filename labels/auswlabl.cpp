/*
 * Manages the stored label designs in a window: a tree of groups and names, previews, and buttons
 * to create, copy, change, delete, convert and edit a design. A design is a chain of records in
 * LabelFile with the same group and name and a sequence number from 0 upwards. All the code shares
 * one record buffer, CurrentLabelRecord, and reads the result of a file call from DbShellStatus,
 * so a find must come before work on a record. Selecting a tree node loads the design; the buttons
 * then set NewMode, CopyMode or ChangeMode, and btnUebernahmeClick stores according to these.
 * RunLabelManager opens the window and afterwards makes the earlier design current again.
 */
#include "labels/auswlabl.h"

#include "core/responder.h"
#include "core/messages.h"
#include "datafiles/cataloglists.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "labels/etwin.h"
#include "labels/kartwin.h"
#include "labels/kdbild.h"
#include "labels/kdlabel.h"
#include "labels/kdplatzhalter.h"
#include "labels/labellayout.h"
#include "labels/labelprintoptwin.h"
#include "labels/labelprintwin.h"
#include "labels/labelrec.h"
#include "labels/lablproc.h"

#include <algorithm>

// Set by the constructor and reset by the destructor, so it is null while no window exists.
TAuswahlLabel* TAuswahlLabel::Active = nullptr;

namespace {

// A typed view of the shared buffer, not a copy: the next read of LabelFile replaces what it
// shows. Group and name therefore have to be copied out before another find.
TLabelLayoutRec& Rec() {
    return LayoutRec(CurrentLabelRecord);
}

// On success the record found is in the buffer. Sequence 0 is the start of a design, higher
// numbers are its further records.
bool FindDesign(const std::string& group, const std::string& name, int32_t sequence) {
    if (LabelFile == nullptr) return false;
    LabelFile->ReadFind(1, LabelLayoutKey(group, name, sequence));
    return DbShellStatus == 0;
}

// The record length of the record in the buffer: the fixed part and its stream chunk.
void SetRecordLength() {
    // The length must be set before each add or update, as the records differ in size. A negative
    // StreamLength counts as 0, which leaves the fixed part alone, and one above LabelStreamMax is
    // cut to that limit.
    const int32_t length = Rec().StreamLength;
    const int32_t stream = std::clamp<int32_t>(length, 0, LabelStreamMax);
    LabelFile->SetVarRecLength(static_cast<uint16_t>(LabelRecordFixed + stream));
}

// Changes only the buffer; the caller adds or updates. The sequence number and the stream stay as
// read, so the same header can be put on each record of a chain.
void StoreHeader(const TDesignHeader& header) {
    Rec().Category.Set(header.Group);
    Rec().Name.Set(header.Name);
    Rec().SheetKey.Set(header.SheetKey);
    Rec().CardKey.Set(header.CardKey);
    SetRecordLength();
}

// Byte positions in the stored record. They belong to the file format, so a change here would
// misread existing designs.
constexpr int LogbookFileNameOffset = 102;
constexpr int LayoutTypeOffset = 2086;
constexpr int FormatNameOffset = 2206;

std::string DesignFormatName() {
    return GetShortStr(CurrentLabelRecord + FormatNameOffset, 20);
}

std::string DesignFileName() {
    return GetShortStr(CurrentLabelRecord + LogbookFileNameOffset, 12);
}

void ConvertList(TConditionList& list) {
    for (TFilterCondition& c : list)
        c.FieldIndex = ConvertOldConditionField(c.FieldIndex);
}

} // namespace

bool MoveUncategorisedDesigns() {
    if (LabelFile == nullptr) return true;
    // The first record is read anew in each round, because giving it a group changes its key and
    // takes it from the front. Empty groups sort first, so the first record with a group ends the
    // loop.
    for (LabelFile->ReadFirst(1); DbShellStatus == 0 && Rec().Category.Get().empty();
         LabelFile->ReadFirst(1)) {
        Rec().Category.Set("Leer");
        SetRecordLength();
        LabelFile->UpdateRecord();
        if (DbShellStatus != 0) {
            ShowInfo("Fehler beim Speichern des Labels!");
            // Going on would read the same record again and again, since it still has no group.
            return false;
        }
    }
    return true;
}

bool CopyDesignRecords(const TDesignHeader& header) {
    // Needs the source's record with sequence 0 in the buffer. Its names are saved first because
    // StoreHeader overwrites them, and they are the key to the source's next record.
    const std::string oldGroup = Rec().Category.Get();
    const std::string oldName = Rec().Name.Get();
    for (int32_t k = 0;; ++k) {
        StoreHeader(header);
        LabelFile->AddRecord();
        if (DbShellStatus != 0) return false;
        // The chain ends at the first sequence number not found. For records 0, 1 and 2 the loop
        // adds three copies, and the search for 3 fails, which is the success case.
        if (!FindDesign(oldGroup, oldName, k + 1)) return true;
    }
}

bool RewriteDesignRecords(const TDesignHeader& header) {
    // Walks the chain as CopyDesignRecords does, but updates in place. The old names still find
    // the next record after a rename, because the records not yet reached keep their old key.
    const std::string oldGroup = Rec().Category.Get();
    const std::string oldName = Rec().Name.Get();
    for (int32_t k = 0;; ++k) {
        StoreHeader(header);
        LabelFile->UpdateRecord();
        if (DbShellStatus != 0) return false;
        if (!FindDesign(oldGroup, oldName, k + 1)) return true;
    }
}

bool DeleteDesign(const std::string& group, const std::string& name, std::string& nextGroup,
                  std::string& nextName) {
    nextGroup.clear();
    nextName.clear();
    // The record with sequence 0 must be current here, as the number of the note is taken from it.
    if (!FindDesign(group, name, 0)) return false;
    // The note goes with the design unless a copy of the design still refers to it.
    const int32_t note = Rec().SettingsRecord;
    bool shared = false;
    if (note > 0) {
        // Goes through the whole file, since a design of any group can refer to the same note.
        // Only records with sequence 0 are compared, so each design is looked at by its first
        // record.
        for (LabelFile->ReadFirst(1); DbShellStatus == 0; LabelFile->ReadNext(1))
            if (Rec().Sequence == 0 && Rec().SettingsRecord == note &&
                (Rec().Category.Get() != group || Rec().Name.Get() != name))
                shared = true;
        // The scan has left the buffer elsewhere; without this find the delete loop would start at
        // the wrong record.
        if (!FindDesign(group, name, 0)) return false;
    }
    // Each delete moves on to the following record; the loop ends at another design or when a delete
    // reports an error (also the end of the file). What is left decides.
    do {
        LabelFile->DeleteRecord(3);
    } while (DbShellStatus == 0 && Rec().Category.Get() == group && Rec().Name.Get() == name);
    // Looks for the first record at or behind the deleted key. If it belongs to another design,
    // the deletion is complete and that neighbour is offered as the next selection; if none is
    // left, the next names stay empty.
    LabelFile->ReadSearch(1, LabelLayoutKey(group, name, 0));
    const bool found = DbShellStatus == 0;
    const bool ok = !found || Rec().Category.Get() != group || Rec().Name.Get() != name;
    if (found && ok) {
        nextGroup = Rec().Category.Get();
        nextName = Rec().Name.Get();
    }
    // The note is deleted last, and only when the design is really gone, so a design that could
    // not be deleted keeps its note.
    if (ok && note > 0 && !shared && OpenLabelPrintSetupFile()) {
        LabelPrintSetupFile->ReadFind(1, LongToKey5(note));
        if (DbShellStatus == 0) LabelPrintSetupFile->DeleteRecord(0);
        CloseLabelPrintSetupFile();
    }
    return ok;
}

// Indexed by the old field number counted from 1; the value is the QSO field number now used. Both
// conversion functions below read it, so a changed entry affects placeholders and conditions
// alike.
const uint8_t OldFieldToQsoField[54] = {
    0,  2,  1, 44, 18, 16, 30, 31, 19, 36, 29, 37, 41, 35, 32, 6,  33, 34, 7,  38, 42, 20, 12, 13, 3,  9,  8,
    10, 48, 4, 21, 5,  11, 25, 24, 23, 26, 27, 51, 52, 53, 54, 55, 56, 66, 57, 46, 17, 67, 58, 49, 47, 22, 50,
};

int32_t ConvertOldPlaceholderField(int32_t field) {
    // Numbers outside the table, such as 0 for no field, pass unchanged. Field 3 becomes 44.
    if (field < 1 || field > 53) return field;
    return OldFieldToQsoField[field];
}

uint8_t ConvertOldConditionField(uint8_t fieldIndex) {
    if (fieldIndex > 52) return fieldIndex;
    // Conditions count their fields from 0, the table from 1, hence the shift on the way in and
    // out: index 2 reads entry 3, which is 44, and gives 43. The highest index, 52, reads the last
    // entry, 50, and gives 49.
    return static_cast<uint8_t>(OldFieldToQsoField[fieldIndex + 1] - 1);
}

// Must run only once on a design, because converted numbers are valid table indexes too:
// placeholder field 3 becomes 44, and a second run would make it 66.
void ConvertContainerFields(TLabelContainer& container) {
    for (const auto& object : container.Objects()) {
        // The tests are independent and not an else chain, so an object that fits several of these
        // classes has the lists of each converted.
        if (auto* shape = dynamic_cast<TKdShape*>(object.get())) {
            ConvertList(shape->PrintOnlyIf);
            ConvertList(shape->PrintNotIf);
        }
        if (auto* image = dynamic_cast<TKdImage*>(object.get())) {
            ConvertList(image->OnlyIfConditions);
            ConvertList(image->NotIfConditions);
        }
        if (auto* text = dynamic_cast<TKdLabel*>(object.get()))
            for (TConditionList& list : text->TextConditions)
                ConvertList(list);
        if (auto* placeholder = dynamic_cast<TKdPlatzhalter*>(object.get()))
            placeholder->FieldIndex = ConvertOldPlaceholderField(placeholder->FieldIndex);
    }
}

bool ConvertDesignToCurrentFormat(TLabelContainer& panel) {
    if (LabelFile == nullptr) return false;
    // Kept for the find before saving, as the buffer is not relied upon to hold the same record
    // after the layout has been loaded.
    const std::string group = Rec().Category.Get();
    const std::string name = Rec().Name.Get();
    // The current logbook, not a fixed file name: the design must find the operator's QSOs.
    const std::string file = GetShortStr(ProjectRecord().Logbook.FileName, 12);
    PutShortStr(CurrentLabelRecord + LogbookFileNameOffset, 12, file);
    CurrentLabelRecord[LayoutTypeOffset] = 9;
    PutShortStr(CurrentLabelRecord + FormatNameOffset, 10, OwnFormatName);
    // The header is updated first, then the layout is loaded into the panel, its field numbers are
    // converted in memory, and the result is saved.
    SetRecordLength();
    LabelFile->UpdateRecord();
    if (DbShellStatus != 0) return false;
    LoadLabelLayout(panel);
    ConvertContainerFields(panel);
    // Makes the start of the design current again, so that the converted layout is saved to this
    // design.
    if (!FindDesign(group, name, 0)) return false;
    return SaveLabelLayout(panel);
}

// ---- the window ----

TAuswahlLabel::TAuswahlLabel(TForm* owner) : FOwner(owner) {
    Active = this;
    SetCaption("Label");
    SetClientSize(900, 600);
    PlaceBesideLabelPrintWindow(*this);
    Labels.SetBounds(8, 8, 330, 500);
    Labels.OnChange = [this](TObject* sender, TTreeNode* node) { LabelsChange(sender, node); };
    Labels.OnClick = BindEvent(this, &TAuswahlLabel::LabelsClick);
    Labels.OnEnter = BindEvent(this, &TAuswahlLabel::LabelsEnter);
    Labels.OnExit = BindEvent(this, &TAuswahlLabel::LabelsExit);
    btnKonvert.SetBounds(8, 516, 330, 28);
    btnKonvert.SetCaption("f\xFCr Quorvante 3 umwandeln");
    btnKonvert.OnClick = BindEvent(this, &TAuswahlLabel::btnLBZuordnungClick);

    LabelUntergrund.SetBounds(350, 8, 540, 220);
    LabelUntergrund.SetBevelOuter(bvLowered);
    LabelBlatt.SetColor(clWhite);
    lGruppe.SetBounds(350, 243, 80, 20);
    lGruppe.SetCaption("Gruppe:");
    eGruppe.SetBounds(435, 240, 120, 24);
    eGruppe.SetMaxLength(10);
    lName.SetBounds(570, 243, 60, 20);
    lName.SetCaption("Name:");
    eName.SetBounds(635, 240, 220, 24);
    // The input limits of group and name, 10 and 20, are also the lengths to which LabelsChange
    // cuts the node texts.
    eName.SetMaxLength(20);
    eGruppe.OnKeyPress = [this](TObject* sender, char& key) { eGruppeKeyPress(sender, key); };
    eName.OnKeyPress = [this](TObject* sender, char& key) { eGruppeKeyPress(sender, key); };
    eGruppe.OnChange = [this](TObject*) { UpdateSaveButton(); };
    eName.OnChange = [this](TObject*) { UpdateSaveButton(); };

    btnRadioEtikette.SetBounds(350, 276, 130, 22);
    btnRadioEtikette.SetCaption("Etikettenblatt");
    btnEtikette.SetBounds(485, 274, 110, 26);
    btnEtikette.SetCaption("ausw\xE4hlen ...");
    lEtikette.SetBounds(605, 278, 285, 20);
    btnRadioKarte.SetBounds(350, 306, 130, 22);
    btnRadioKarte.SetCaption("Karte");
    btnKarte.SetBounds(485, 304, 110, 26);
    btnKarte.SetCaption("ausw\xE4hlen ...");
    lKarte.SetBounds(605, 308, 285, 20);
    btnRadioEtikette.OnClick = BindEvent(this, &TAuswahlLabel::btnRadioEtiketteClick);
    btnRadioKarte.OnClick = BindEvent(this, &TAuswahlLabel::btnRadioKarteClick);
    btnEtikette.OnClick = BindEvent(this, &TAuswahlLabel::btnEtiketteClick);
    btnKarte.OnClick = BindEvent(this, &TAuswahlLabel::btnKarteClick);

    BlattUntergrund.SetBounds(350, 340, 260, 204);
    BlattUntergrund.SetBevelOuter(bvLowered);
    Blatt.SetBevelOuter(bvNone);
    BlattBox.OnPaint = BindEvent(this, &TAuswahlLabel::BlattBoxPaint);
    Karteuntergrund.SetBounds(630, 340, 260, 204);
    Karteuntergrund.SetBevelOuter(bvLowered);
    Karte.SetColor(clWhite);
    pnlLogbuch.SetBounds(350, 548, 540, 0);
    lLogbuch.SetBounds(4, 0, 200, 20);
    lDatei.SetBounds(210, 0, 200, 20);
    pnlLogbuch.Hide();

    const struct {
        TButton* Button;
        const char* Caption;
    } buttons[] = {{&btnNeu, "Neu"},
                   {&btnKopieren, "Kopieren"},
                   {&btnAendern, "\xC4ndern"},
                   {&btnUebernahme, "\xDC"
                                    "bernehmen"},
                   {&btnLoeschen, "L\xF6schen"},
                   {&btnBearbeiten, "Bearbeiten"},
                   {&btnNotizen, "Notizen"},
                   {&btnCancel, "Beenden"},
                   {&btnHilfe, "Hilfe"}};
    // Each button is 94 wide with a gap of 4. The ninth starts at 8 + 8 * 98 = 792 and ends at
    // 886, inside the client width of 900; a tenth would not fit.
    int left = 8;
    for (const auto& b : buttons) {
        b.Button->SetBounds(left, 560, 94, 30);
        b.Button->SetCaption(b.Caption);
        left += 98;
    }
    btnNeu.OnClick = BindEvent(this, &TAuswahlLabel::btnNeuClick);
    btnKopieren.OnClick = BindEvent(this, &TAuswahlLabel::btnKopierenClick);
    btnAendern.OnClick = BindEvent(this, &TAuswahlLabel::btnAendernClick);
    btnUebernahme.OnClick = BindEvent(this, &TAuswahlLabel::btnUebernahmeClick);
    btnLoeschen.OnClick = BindEvent(this, &TAuswahlLabel::btnLoeschenClick);
    btnBearbeiten.OnClick = BindEvent(this, &TAuswahlLabel::btnBearbeitenClick);
    btnNotizen.OnClick = BindEvent(this, &TAuswahlLabel::btnNotizenClick);
    btnCancel.OnClick = BindEvent(this, &TAuswahlLabel::btnCancelClick);
    btnHilfe.OnClick = BindEvent(this, &TAuswahlLabel::BitBtn1Click);
    btnUebernahme.SetEnabled(false);
    btnEtikette.SetEnabled(false);
    btnKarte.SetEnabled(false);
    lEtikette.SetCaption("");
    lKarte.SetCaption("");
    HidePreviews();

    // Opening: remember the design now current, open the format files, move designs without group.
    const std::string group = CurrentLabelRecord != nullptr ? Rec().Category.Get() : std::string();
    const std::string name = CurrentLabelRecord != nullptr ? Rec().Name.Get() : std::string();
    // Remembers whether the format files were opened here, since the destructor may close them
    // only in that case.
    FFilesOpen = LabelFile != nullptr && OpenLabelFormatFilesChecked();
    if (!FFilesOpen) {
        // A constructor cannot return a result, so the caller has to test FilesFailed before
        // showing the window.
        FilesFailed = true;
        return;
    }
    // Done before the tree is filled, so that the designs moved appear under their new group at
    // once.
    MoveUncategorisedDesigns();
    FillLabelTree(&Labels, TreeFilled);
    // The steps before have moved the buffer, so the remembered design is looked up again. If it
    // is not there the buffer is emptied, and the buttons cannot act on a record that happened to
    // be read last.
    if (!FindDesign(group, name, 0)) {
        LabelFile->ClearRecord();
    } else {
        eGruppe.SetText(Rec().Category.Get());
        eName.SetText(Rec().Name.Get());
        lLogbuch.SetCaption(DesignFormatName());
        lDatei.SetCaption(DesignFileName());
        SelectLabelInTree(group, name, &Labels);
    }
    if (LabelFile->RecordCount() <= 0) {
        SetDesignButtons(false);
        btnKonvert.Hide();
    }
    NewMode = false;
    CopyMode = false;
    ChangeMode = false;
}

TAuswahlLabel::~TAuswahlLabel() {
    // The objects of the preview are freed while the panel and the format files still exist.
    LabelBlatt.FreeObjects();
    if (FFilesOpen) CloseLabelFormatFiles();
    // Leaves the pointer alone when a window opened later has already taken it over.
    if (Active == this) Active = nullptr;
}

void TAuswahlLabel::SetDesignButtons(bool enabled) {
    // The buttons that need a stored design to work on.
    for (TButton* b : {&btnBearbeiten, &btnLoeschen, &btnAendern, &btnNotizen, &btnKopieren})
        b->SetEnabled(enabled);
}

bool TAuswahlLabel::ConvertShown() const {
    // The format name tells whether a design is still to be converted;
    // ConvertDesignToCurrentFormat replaces it with OwnFormatName, after which the button stays
    // hidden.
    return LabelFile != nullptr && LabelFile->RecordCount() > 0 && !Rec().Name.Get().empty() &&
           DesignFormatName() == "QUORVANTE";
}

void TAuswahlLabel::EnterTreeButtons() {
    const bool any = LabelFile != nullptr && LabelFile->RecordCount() > 0;
    SetDesignButtons(any);
    btnKonvert.SetVisible(ConvertShown());
}

void TAuswahlLabel::HidePreviews() {
    BlattUntergrund.Hide();
    Karteuntergrund.Hide();
    LabelUntergrund.Hide();
}

void TAuswahlLabel::SetRadio(TRadioButton& button, bool checked) {
    // Setting the button from code can raise its click event, and the click handlers clear
    // SheetKey and CardKey. The flag makes them return at once, so showing a design does not wipe
    // its keys.
    FSettingRadio = true;
    button.SetChecked(checked);
    FSettingRadio = false;
}

void TAuswahlLabel::RefreshPreviews() {
    SizeSheetPreview(SheetKey, &BlattBox, &Blatt, &BlattUntergrund);
    SizeCardPreview(CardKey, &Karte, &Karteuntergrund);
    SizeLabelPreview(SheetKey, CardKey, &LabelBlatt, &LabelUntergrund, 0, 0);
    // With NewMode set the buffer holds no stored layout of the new design, so only the sizes
    // follow the chosen sheet or card.
    if (!NewMode && LabelFile != nullptr && !Rec().Name.Get().empty()) LoadLabelLayout(LabelBlatt);
    // SizeSheetPreview places the box in the backing; here the box lies in its frame.
    BlattBox.SetBounds(1, 1, std::max(0, Blatt.Width() - 2), std::max(0, Blatt.Height() - 2));
    BlattBox.Invalidate();
}

void TAuswahlLabel::LabelsChange(TObject*, TTreeNode* node) {
    // While the tree is being filled its node changes are no choice of the operator and must not
    // load designs.
    if (!TreeFilled || node == nullptr) return;
    btnUebernahme.SetEnabled(false);
    // Shared by a group node and a design that is no longer in the file: in both cases there is
    // nothing to edit or to show.
    auto notFound = [this] {
        SetDesignButtons(false);
        btnKonvert.Hide();
        HidePreviews();
    };
    // A node with a parent is a design and its parent the group; a node at the top is a group
    // alone.
    if (node->Parent() != nullptr) {
        LabelName = TrimWhite(node->Text().substr(0, 20));
        LabelGroup = node->Parent()->Text().substr(0, 10);
        // Besides testing that the design exists, this puts its first record into the buffer, on
        // which the buttons and previews then work.
        if (!FindDesign(LabelGroup, LabelName, 0)) {
            eGruppe.SetText("");
            eName.SetText("");
            lEtikette.SetCaption("");
            lKarte.SetCaption("");
            SetRadio(btnRadioEtikette, false);
            SetRadio(btnRadioKarte, false);
            notFound();
        } else {
            eGruppe.SetText(LabelGroup);
            eName.SetText(LabelName);
            SetDesignButtons(true);
            btnKonvert.SetVisible(ConvertShown());
            lLogbuch.SetCaption(DesignFormatName());
            lDatei.SetCaption(DesignFileName());
            SheetKey = Rec().SheetKey.Get();
            CardKey = Rec().CardKey.Get();
            LabelUntergrund.Show();
            // A design is laid out for a sheet or for a card. The sheet key is tested first and
            // decides when it is filled; the radio buttons, captions and frames follow it.
            if (!SheetKey.empty()) {
                lEtikette.SetCaption(SheetKey);
                lKarte.SetCaption("");
                SetRadio(btnRadioEtikette, true);
                btnEtikette.SetEnabled(false);
                BlattUntergrund.Show();
                Karteuntergrund.Hide();
            } else {
                lKarte.SetCaption(CardKey);
                lEtikette.SetCaption("");
                if (!CardKey.empty()) SetRadio(btnRadioKarte, true);
                btnKarte.SetEnabled(false);
                Karteuntergrund.SetVisible(!CardKey.empty());
                BlattUntergrund.Hide();
            }
            RefreshPreviews();
        }
    } else {
        LabelGroup = node->Text();
        eGruppe.SetText(LabelGroup);
        eName.SetText("");
        lLogbuch.SetCaption("");
        lDatei.SetCaption("");
        SheetKey.clear();
        CardKey.clear();
        notFound();
    }
    // Filling the edit fields above raises their change events, and with NewMode or ChangeMode set
    // these can enable the button again.
    btnUebernahme.SetEnabled(false);
}

void TAuswahlLabel::LabelsClick(TObject*) {
    // Set only by starting a new design or a change. Plain browsing is handled by LabelsChange
    // alone; a click that ends such an edit also has to leave the modes and load the node again,
    // even when the selection is the same.
    if (!ClickPending) return;
    if (btnUebernahme.Enabled() && AskYesNo("\xC4nderungen speichern?")) btnUebernahmeClick(nullptr);
    ClickPending = false;
    NewMode = false;
    CopyMode = false;
    ChangeMode = false;
    LabelsChange(nullptr, Labels.Selected());
}

void TAuswahlLabel::LabelsEnter(TObject*) {
    EnterTreeButtons();
}

void TAuswahlLabel::LabelsExit(TObject*) {
    const bool any = LabelFile != nullptr && LabelFile->RecordCount() > 0;
    // When the tree loses the focus to one of these buttons, that button must stay enabled or the
    // click would be lost. The others go off, and EnterTreeButtons brings them back when the tree
    // is entered again.
    for (TButton* b : {&btnBearbeiten, &btnLoeschen, &btnAendern, &btnNotizen, &btnKopieren})
        b->SetEnabled(any && b->Focused());
    btnKonvert.SetVisible(ConvertShown() && btnKonvert.Focused());
}

void TAuswahlLabel::UpdateSaveButton() {
    // Outside an edit the texts are also set by browsing, which must not offer anything to save.
    if (!NewMode && !ChangeMode) return;
    btnUebernahme.SetEnabled(!eGruppe.Text().empty() && !eName.Text().empty() &&
                             (!SheetKey.empty() || !CardKey.empty()));
}

void TAuswahlLabel::eGruppeKeyPress(TObject*, char&) {
    UpdateSaveButton();
}

void TAuswahlLabel::btnNeuClick(TObject*) {
    // An edit still open is offered for saving before its fields are cleared.
    if (btnUebernahme.Enabled() && AskYesNo("\xC4nderungen speichern?")) btnUebernahmeClick(nullptr);
    eName.SetText("");
    btnUebernahme.SetEnabled(false);
    SetDesignButtons(false);
    btnKonvert.Hide();
    eGruppe.SetFocus();
    ChangeMode = false;
    NewMode = true;
    // For a copy the buffer keeps the source record, which btnUebernahmeClick later duplicates
    // with its whole chain; sheet and card keys are kept as well. For an empty design buffer, keys
    // and captions are all reset.
    if (!CopyMode) {
        LabelFile->ClearRecord();
        btnRadioEtikette.SetEnabled(true);
        btnRadioKarte.SetEnabled(true);
        SetRadio(btnRadioEtikette, true);
        lLogbuch.SetCaption("");
        lDatei.SetCaption("");
        lEtikette.SetCaption("");
        lKarte.SetCaption("");
        btnEtikette.SetEnabled(true);
        btnKarte.SetEnabled(false);
        HidePreviews();
        SheetKey.clear();
        CardKey.clear();
    } else {
        btnRadioEtikette.SetEnabled(true);
        btnRadioKarte.SetEnabled(true);
    }
    ClickPending = true;
    if (CopyMode) RefreshPreviews();
}

void TAuswahlLabel::btnKopierenClick(TObject*) {
    // Has to be set before the call, as btnNeuClick decides by it what to keep.
    CopyMode = true;
    btnNeuClick(nullptr);
}

void TAuswahlLabel::btnAendernClick(TObject*) {
    if (btnUebernahme.Enabled() && AskYesNo("\xC4nderungen speichern?")) btnUebernahmeClick(nullptr);
    // Can be saved at once, since the design shown already has a name and a sheet or card.
    btnUebernahme.SetEnabled(true);
    SetDesignButtons(false);
    btnNeu.SetEnabled(false);
    btnKonvert.Hide();
    eName.SetFocus();
    NewMode = false;
    ChangeMode = true;
    btnRadioEtikette.SetEnabled(true);
    btnRadioKarte.SetEnabled(true);
    // Only the chooser of the kind in use is enabled; the other one follows when the operator
    // switches the radio button.
    btnEtikette.SetEnabled(btnRadioEtikette.Checked());
    btnKarte.SetEnabled(btnRadioKarte.Checked());
    ClickPending = true;
}

void TAuswahlLabel::btnUebernahmeClick(TObject*) {
    const std::string g = TrimWhite(eGruppe.Text());
    const std::string n = TrimWhite(eName.Text());
    // Repeats the condition of UpdateSaveButton on the trimmed texts, so a name of blanks only is
    // rejected here.
    if (g.empty() || n.empty() || (SheetKey.empty() && CardKey.empty())) return;
    const TDesignHeader header{g, n, lEtikette.Caption(), lKarte.Caption()};
    bool ok = false;
    if (NewMode && CopyMode) {
        ok = CopyDesignRecords(header);
    } else if (NewMode) {
        StoreHeader(header);
        LabelFile->AddRecord();
        ok = DbShellStatus == 0;
    } else if (ChangeMode) {
        // LabelGroup and LabelName are the names before the edit; they find the record to change
        // whatever now stands in the edit fields.
        if (!FindDesign(LabelGroup, LabelName, 0)) {
            ok = false;
        } else if (n != TrimWhite(Rec().Name.Get()) && AskYesNo(n + " als neues Etikettenblatt speichern?")) {
            // With a new name the operator can keep the original and store the edited design
            // beside it. If the question is denied, the original is renamed.
            ok = CopyDesignRecords(header);
        } else {
            ok = RewriteDesignRecords(header);
        }
    } else {
        return;
    }
    CopyMode = false;
    // Copying and rewriting end with a search that fails, so the stored design is read again. This
    // also confirms that it can be found under its new names.
    if (ok) ok = FindDesign(g, n, 0);
    if (!ok) {
        // If the names exist although storing failed, another design already holds them; otherwise
        // the file reported some other error.
        ShowInfo(FindDesign(g, n, 0) ? "Label bereits vorhanden!" : "Fehler beim Speichern des Labels!");
        // Brings the design selected before back into the buffer, or empties it, so that the
        // previews do not show a record left over from the failed attempt.
        if (LabelName.empty() || !FindDesign(LabelGroup, LabelName, 0)) LabelFile->ClearRecord();
        RefreshPreviews();
        return;
    }
    // The modes must be off before the last RefreshPreviews, which does not load the layout while
    // NewMode is set.
    NewMode = false;
    ChangeMode = false;
    FillLabelTree(&Labels, TreeFilled);
    SelectLabelInTree(g, n, &Labels);
    LabelName = n;
    btnUebernahme.SetEnabled(false);
    SetDesignButtons(true);
    btnNeu.SetEnabled(true);
    btnKonvert.SetVisible(ConvertShown());
    btnRadioEtikette.SetEnabled(false);
    btnRadioKarte.SetEnabled(false);
    btnEtikette.SetEnabled(false);
    btnKarte.SetEnabled(false);
    ClickPending = false;
    RefreshPreviews();
}

void TAuswahlLabel::btnLoeschenClick(TObject*) {
    // The design in the buffer is deleted, so the question names exactly that one.
    const std::string group = Rec().Category.Get();
    const std::string name = Rec().Name.Get();
    if (name.empty()) return;
    if (!AskYesNo("Label " + TrimWhite(name) + " l\xF6schen?")) return;
    std::string nextGroup, nextName;
    if (!DeleteDesign(group, name, nextGroup, nextName)) ShowInfo("Fehler beim L\xF6schen des Labels!");
    // The next names are empty when the last design in key order was deleted and also when
    // deleting failed; then no design stays current.
    if (!nextName.empty())
        FindDesign(nextGroup, nextName, 0);
    else
        LabelFile->ClearRecord();
    FillLabelTree(&Labels, TreeFilled);
    if (!nextName.empty()) {
        SelectLabelInTree(nextGroup, nextName, &Labels);
    } else {
        eGruppe.SetText("");
        eName.SetText("");
        SheetKey.clear();
        CardKey.clear();
        HidePreviews();
        SetDesignButtons(false);
        btnKonvert.Hide();
    }
}

void TAuswahlLabel::btnBearbeitenClick(TObject*) {
    if (OpenLabelDesignerHook == nullptr || Rec().Name.Get().empty()) return;
    // The designer belongs to the print window when there is one, else to this window.
    TForm* owner = LabelPrintWindow != nullptr ? static_cast<TForm*>(LabelPrintWindow) : this;
    const std::string group = Rec().Category.Get();
    const std::string name = Rec().Name.Get();
    OpenLabelDesignerHook(owner);
    // The designer can change the record and move the buffer, so the design is read again before
    // its preview is drawn.
    if (FindDesign(group, name, 0)) RefreshPreviews();
}

void TAuswahlLabel::btnNotizenClick(TObject*) {
    {
        Tdruckeinrichtung dialog;
        dialog.Seiten.SetActivePage(&dialog.pagenotiz);
        dialog.ShowModal();
    }
    EnterTreeButtons();
}

void TAuswahlLabel::btnEtiketteClick(TObject*) {
    std::string key;
    // Leaving the chooser without a choice keeps the former sheet.
    if (!ChooseLabelSheet(key, 30)) return;
    lEtikette.SetCaption(key);
    // Must be set before RefreshPreviews and UpdateSaveButton, which both work from the key and
    // not from the caption.
    SheetKey = key;
    BlattUntergrund.Show();
    LabelUntergrund.Show();
    RefreshPreviews();
    UpdateSaveButton();
}

void TAuswahlLabel::btnKarteClick(TObject*) {
    std::string key;
    if (!ChooseCardFormat(key, 30)) return;
    lKarte.SetCaption(key);
    CardKey = key;
    Karteuntergrund.Show();
    LabelUntergrund.Show();
    RefreshPreviews();
    UpdateSaveButton();
}

void TAuswahlLabel::btnRadioEtiketteClick(TObject*) {
    // Reacts to the operator only. A switch of kind drops both keys, so that a design never keeps
    // a card beside a sheet; saving is then blocked until a sheet is chosen.
    if (FSettingRadio) return;
    btnEtikette.SetEnabled(true);
    btnKarte.SetEnabled(false);
    lEtikette.SetCaption("");
    lKarte.SetCaption("");
    SheetKey.clear();
    CardKey.clear();
    lEtikette.Show();
    BlattUntergrund.Show();
    lKarte.Hide();
    Karteuntergrund.Hide();
    UpdateSaveButton();
}

void TAuswahlLabel::btnRadioKarteClick(TObject*) {
    // The counterpart for cards: both keys are dropped here too, and a card has to be chosen
    // before saving.
    if (FSettingRadio) return;
    btnKarte.SetEnabled(true);
    btnEtikette.SetEnabled(false);
    lEtikette.SetCaption("");
    lKarte.SetCaption("");
    SheetKey.clear();
    CardKey.clear();
    lKarte.Show();
    Karteuntergrund.Show();
    lEtikette.Hide();
    BlattUntergrund.Hide();
    UpdateSaveButton();
}

void TAuswahlLabel::BlattBoxPaint(TObject*) {
    // Draws from the current SheetKey at each paint, so RefreshPreviews need only invalidate the
    // box after the key has changed.
    PaintSheetPreview(SheetKey, &BlattBox, &BlattUntergrund);
}

void TAuswahlLabel::btnLBZuordnungClick(TObject*) {
    // The conversion updates an existing record, so a design still being created is added to the
    // file first.
    if (NewMode) {
        LabelFile->ClearRecord();
        Rec().Category.Set(TrimWhite(eGruppe.Text()));
        Rec().Name.Set(TrimWhite(eName.Text()));
        SetRecordLength();
        LabelFile->AddRecord();
        NewMode = false;
        if (DbShellStatus != 0) {
            ShowInfo("Fehler beim Speichern des Labels!");
            return;
        }
    }
    if (!ConvertDesignToCurrentFormat(LabelBlatt)) {
        ShowInfo("Fehler beim Speichern des Labels!");
        return;
    }
    lLogbuch.SetCaption(DesignFormatName());
    lDatei.SetCaption(DesignFileName());
    // Tests the format name again, which hides the button after a successful conversion.
    btnKonvert.SetVisible(ConvertShown());
    ShowInfo("Label f\xFCr Quorvante 3 umgewandelt.");
}

void TAuswahlLabel::btnCancelClick(TObject*) {
    // An edit still open is offered for saving before the window closes; if the operator declines,
    // the changes are dropped.
    if (btnUebernahme.Enabled() && AskYesNo("\xC4nderungen speichern?")) btnUebernahmeClick(nullptr);
    SetModalResult(mrCancel);
}

void TAuswahlLabel::BitBtn1Click(TObject*) {
    if (LabelFormatHelpHook != nullptr) LabelFormatHelpHook(300000003);
}

void RunLabelManager(TForm* owner) {
    if (LabelFile == nullptr) return;
    // Copied before the window opens, because browsing in it replaces the shared buffer.
    const std::string group = Rec().Category.Get();
    const std::string name = Rec().Name.Get();
    // An error while the window is built or shown ends only the window. The block also destroys
    // it, and so closes its format files, before the earlier design is looked up again.
    try {
        TAuswahlLabel window(owner);
        if (!window.FilesFailed) window.ShowModal();
    } catch (const std::exception&) {
    }
    // The calling window shows the design current before; it stays current while it exists.
    if (!name.empty() && !FindDesign(group, name, 0)) LabelFile->ClearRecord();
}
