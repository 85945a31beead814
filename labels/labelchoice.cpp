/*
 * Runs the modal dialog in which the user picks a stored label design from a two-level tree of
 * groups and designs. Selecting a node leads to LabelsChange, which cuts the node text into its
 * columns, reads the design's record through FindMain and builds the previews from it. LabelFile
 * and the buffer behind CurrentLabelRecord are shared with the callers, so merely browsing the
 * tree already replaces the current design. SelectLabel therefore notes the previous design first
 * and reads it back unless a choice was confirmed.
 */
#include "labels/labelchoice.h"

#include "core/responder.h"
#include "datafiles/cataloglists.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "labels/labellayout.h"
#include "labels/labelrec.h"
#include "labels/lablproc.h"

namespace {

// Reads by key over index 1, so a hit also makes the record the current one in the shared buffer.
// An empty name fails before the file is touched, which is why a group node can never be
// confirmed.
bool FindMain(const std::string& group, const std::string& name) {
    if (LabelFile == nullptr || name.empty()) return false;
    LabelFile->ReadFind(1, LabelLayoutKey(group, name, 0));
    return DbShellStatus == 0;
}

} // namespace

TGetLabel::TGetLabel() {
    SetCaption("Auswahl Label");
    SetPosition(poDesktopCenter);
    SetClientSize(820, 520);
    const struct {
        TSpeedButton* Button;
        const char* Caption;
        int Left;
    } buttons[] = {{&btnOK,
                    "\xDC"
                    "bernehmen",
                    8},
                   {&btnCancel, "Abbrechen", 116},
                   {&BitBtn1, "Hilfe", 224}};
    for (const auto& b : buttons) {
        b.Button->SetBounds(b.Left, 6, 100, 28);
        b.Button->SetCaption(b.Caption);
    }
    // OK stays disabled until LabelsChange has read a design successfully.
    btnOK.SetEnabled(false);
    btnOK.OnClick = BindEvent(this, &TGetLabel::btnOKClick);
    btnCancel.OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    Labels.SetBounds(8, 42, 400, 470);
    Labels.OnChange = [this](TObject* sender, TTreeNode* node) { LabelsChange(sender, node); };
    // A double click does not go through the button, so it has to test the enabled state itself.
    Labels.OnDblClick = [this](TObject*) {
        if (btnOK.Enabled()) btnOKClick(nullptr);
    };
    const struct {
        TLabel* Label;
        const char* Caption;
        int Left;
        int Top;
        int Width;
    } infos[] = {
        {&lGruppeText, "Gruppe:", 420, 42, 80},
        {&lGruppe, "", 505, 42, 300},
        {&lNameText, "Name:", 420, 64, 80},
        {&lName, "", 505, 64, 300},
        {&lLogbuchText, "Log-Datei:", 420, 86, 80},
        {&lLogbuch, "", 505, 86, 150},
        {&lDatei, "", 660, 86, 150},
        {&lEtikette, "", 420, 300, 390},
        {&lKarte, "", 420, 300, 390},
    };
    // lEtikette and lKarte lie at the same place, because LabelsChange shows at most one of them.
    for (const auto& i : infos) {
        i.Label->SetBounds(i.Left, i.Top, i.Width, 20);
        i.Label->SetCaption(i.Caption);
    }
    LabelUntergrund.SetBounds(420, 112, 390, 180);
    LabelBlatt.SetColor(clWhite);
    BlattUntergrund.SetBounds(560, 322, 250, 190);
    BlattBox.OnPaint = BindEvent(this, &TGetLabel::BlattBoxPaint);
    Karteuntergrund.SetBounds(420, 322, 390, 190);
    Karte.SetColor(clWhite);
    HidePreviews();

    // Without a current record both stay empty, and then no design is preselected below.
    Group = CurrentLabelRecord != nullptr ? TrimWhite(LayoutRec(CurrentLabelRecord).Category.Get()) : "";
    Name = CurrentLabelRecord != nullptr ? TrimWhite(LayoutRec(CurrentLabelRecord).Name.Get()) : "";
    FFilesOpen = OpenLabelFormatFiles();
    // Without the files the dialog still opens, with an unfilled tree and OK disabled.
    if (!FFilesOpen) return;
    // FReady is still false here, so LabelsChange ignores change events raised while the tree
    // fills. It has to be true before SelectLabelInTree, or the preselected design would get no
    // preview.
    FillLabelTree(&Labels, FReady);
    FReady = true;
    if (LabelFile != nullptr && LabelFile->RecordCount() > 0 && !Name.empty())
        SelectLabelInTree(Group, Name, &Labels);
}

TGetLabel::~TGetLabel() {
    LabelBlatt.FreeObjects();
    CloseLabelFormatFiles();
}

void TGetLabel::HidePreviews() {
    LabelUntergrund.Hide();
    BlattUntergrund.Hide();
    Karteuntergrund.Hide();
    lEtikette.Hide();
    lKarte.Hide();
}

void TGetLabel::LabelsChange(TObject*, TTreeNode* node) {
    if (!FReady || node == nullptr) return;
    HidePreviews();
    LabelBlatt.FreeObjects();
    // BlattBoxPaint draws from SheetKey at any later repaint, so the key of the previous node must
    // not survive.
    SheetKey.clear();
    CardKey.clear();
    std::string logbook, file;
    // A node without parent is a group: it supplies Group but no design name.
    if (node->Parent() == nullptr) {
        Group = node->Text();
        Name.clear();
        btnOK.SetEnabled(false);
    } else {
        // The node text has fixed columns: name in positions 0-19, logbook in 21-35, file from 36
        // on. The lengths are tested because substr throws when it starts past the end. A text of
        // 30 characters gives a logbook of up to 9 characters and no file.
        const std::string text = node->Text();
        Name = TrimWhite(text.substr(0, 20));
        logbook = text.size() > 21 ? TrimWhite(text.substr(21, 15)) : "";
        file = text.size() > 36 ? TrimWhite(text.substr(36)) : "";
        Group = node->Parent()->Text();
        if (!FindMain(Group, Name)) {
            LabelFile->ClearRecord();
            Group.clear();
            Name.clear();
            logbook.clear();
            file.clear();
            btnOK.SetEnabled(false);
        } else {
            btnOK.SetEnabled(true);
            const TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
            SheetKey = rec.SheetKey.Get();
            CardKey = rec.CardKey.Get();
            LabelUntergrund.Show();
            // A sheet takes precedence over a card; with neither key only the label itself is
            // previewed.
            if (!SheetKey.empty()) {
                // The first 10 characters of a longer key are left out of the caption, so a key of
                // 14 characters shows its last 4.
                lEtikette.SetCaption(SheetKey.size() > 10 ? SheetKey.substr(10) : SheetKey);
                lEtikette.Show();
                BlattUntergrund.Show();
                SizeSheetPreview(SheetKey, &BlattBox, &Blatt, &BlattUntergrund);
            } else if (!CardKey.empty()) {
                lKarte.SetCaption(CardKey);
                lKarte.Show();
                Karteuntergrund.Show();
                SizeCardPreview(CardKey, &Karte, &Karteuntergrund);
            }
            SizeLabelPreview(SheetKey, CardKey, &LabelBlatt, &LabelUntergrund, 0, 0);
            LoadLabelLayout(LabelBlatt);
        }
    }
    lGruppe.SetCaption(Group);
    lName.SetCaption(Name);
    lLogbuch.SetCaption(logbook);
    lDatei.SetCaption(file);
}

void TGetLabel::BlattBoxPaint(TObject*) {
    if (!SheetKey.empty()) PaintSheetPreview(SheetKey, &BlattBox, &BlattUntergrund);
}

// Reads the design once more, so the dialog closes with mrOk only while the record can still be
// found.
void TGetLabel::btnOKClick(TObject*) {
    if (!FindMain(Group, Name)) {
        LabelFile->ClearRecord();
        return;
    }
    SetModalResult(mrOk);
}

bool SelectLabel(TForm* owner) {
    (void)owner;
    // Copied before the dialog exists, since selecting nodes overwrites the buffer they come from.
    const std::string group =
        CurrentLabelRecord != nullptr ? LayoutRec(CurrentLabelRecord).Category.Get() : "";
    const std::string name = CurrentLabelRecord != nullptr ? LayoutRec(CurrentLabelRecord).Name.Get() : "";
    bool chosen = false;
    std::string chosenGroup, chosenName;
    try {
        TGetLabel dialog;
        chosen = dialog.ShowModal() == mrOk;
        chosenGroup = dialog.Group;
        chosenName = dialog.Name;
    } catch (...) {
        chosen = false;
    }
    // The dialog is already destroyed here, so the chosen record is read again from the copied
    // group and name.
    if (chosen && FindMain(chosenGroup, chosenName)) return true;
    if (!FindMain(group, name) && LabelFile != nullptr) LabelFile->ClearRecord();
    return false;
}
