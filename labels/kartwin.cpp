/*
 * Runs a modal chooser over two card files, the standard cards and the operator's own, shown as
 * one tree. Each file is read through a shared record buffer that every read refills, so fields
 * are taken right after the read that fetched them. Selecting a node loads its record into the
 * edit fields and the preview; a key typed in a field can set SaveEnabled, and OK then offers to
 * save before it builds the result key. ChooseCardFormat builds the window, checks FilesFailed and
 * only then shows it.
 */
#include "labels/kartwin.h"

#include "core/responder.h"
#include "core/messages.h"
#include "datafiles/cataloglists.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "labels/etwin.h"
#include "labels/kddetik.h"
#include "labels/lablproc.h"

#include <algorithm>
#include <cstring>

TKartenWin* TKartenWin::Active = nullptr;

// With an own card shown, a changed name answered with No renames that card, while an unchanged
// name asks nothing and just rewrites it. A closed own file, a blank name or a size that is not
// positive returns false without a message.
bool SaveOwnCardFormat(const std::string& name, double hoehe, double breite, const std::string& shownOwnKey,
                       std::string& savedName) {
    if (OwnCardFormatFile == nullptr) return false;
    if (TrimWhite(name).empty() || hoehe <= 0 || breite <= 0) return false;
    TCardFormatRec& own = *reinterpret_cast<TCardFormatRec*>(OwnCardFormatBuffer);
    std::string shownName;
    bool shownFound = false;
    if (!shownOwnKey.empty()) {
        // The read brings the shown card into the buffer that own lies over, and its success
        // decides whether the rewrite branch may run.
        OwnCardFormatFile->ReadFind(1, PadStr(shownOwnKey, 30));
        shownFound = DbShellStatus == 0;
        if (shownFound) shownName = own.Name.Get();
    }
    // The cut comes before the comparison, so a longer entry whose first 20 characters equal the
    // shown name counts as unchanged.
    const std::string cut = name.substr(0, 20);
    bool stored = false;
    if (cut != shownName && AskYesNo(cut + " als neue Karte speichern?")) {
        OwnCardFormatFile->ClearRecord();
        own.Marke.Set("Eigene");
        own.Name.Set(cut);
        own.Hoehe = hoehe;
        own.Breite = breite;
        OwnCardFormatFile->AddRecord();
        stored = DbShellStatus == 0;
    } else if (shownFound) {
        // Only the own card shown is rewritten; a standard card never is.
        own.Name.Set(cut);
        own.Hoehe = hoehe;
        own.Breite = breite;
        OwnCardFormatFile->UpdateRecord();
        stored = DbShellStatus == 0;
    }
    if (!stored) {
        // This lookup only picks the message: a card found under the new name gives the text for
        // an existing sheet, otherwise the general save error appears.
        OwnCardFormatFile->ReadFind(1, FormatKey("Eigene", cut));
        ShowInfo(DbShellStatus == 0 ? "Etikettenblatt bereits vorhanden!"
                                    : "Fehler beim Speichern des Etikettenblattes!");
        return false;
    }
    savedName = own.Name.Get();
    return true;
}

TKartenWin::TKartenWin() {
    Active = this;
    SetCaption("Karten");
    SetClientSize(560, 400);
    PlaceBesideLabelPrintWindow(*this);
    lMarken.SetBounds(8, 8, 250, 20);
    lMarken.SetCaption("Kartentypen");
    Marken.SetBounds(8, 30, 250, 300);
    Marken.OnChange = [this](TObject* sender, TTreeNode* node) { MarkenChange(sender, node); };
    Marken.OnDblClick = BindEvent(this, &TKartenWin::btnOKClick);
    BlattUntergrund.SetBounds(272, 30, 241, 161);
    BlattUntergrund.SetBevelOuter(bvLowered);
    // The white card has no border: on a white window it would vanish into its backing.
    BlattUntergrund.SetColor(clBtnFace);
    Blatt.SetColor(clWhite);
    Blatt.SetBevelOuter(bvNone);
    BlattBox.OnPaint = BindEvent(this, &TKartenWin::BlattBoxPaint);
    // Opening: box and frame 4/5 as high as wide; the frame one pixel larger, the box at (1, 1).
    const int w = 160;
    const int h = RoundHalfEven(4.0 / 5.0 * w);
    Blatt.SetBounds((241 - w) / 2 - 1, 7, w + 2, h + 1);
    BlattBox.SetBounds(1, 1, w, h);

    const struct {
        TLabel* Caption;
        TkdEdit* Edit;
        const char* Text;
        int Top;
        int Width;
    } fields[] = {
        {&lName, &eName, "Name:", 204, 190},
        {&lHoehe, &eHoehe, "H\xF6he:", 234, 70},
        {&lBreite, &eBreite, "Breite:", 264, 70},
    };
    for (const auto& f : fields) {
        f.Caption->SetBounds(272, f.Top + 3, 60, 20);
        f.Caption->SetCaption(f.Text);
        f.Edit->SetBounds(336, f.Top, f.Width, 24);
        f.Edit->OnKeyPress = [this](TObject* sender, char& key) { eNameKeyPress(sender, key); };
    }
    eName.SetDataType(dtString);
    eName.SetMaxLength(20);
    for (TkdEdit* e : {&eHoehe, &eBreite}) {
        e->SetDataType(dtDouble);
        e->SetPictureMask("###.##");
    }
    // The first caption is split into two literals because a hex escape takes in every hex digit
    // that follows, and the b and e would become part of it.
    const struct {
        TButton* Button;
        const char* Text;
        int Left;
    } buttons[] = {{&btnOK,
                    "\xDC"
                    "bernehmen",
                    272},
                   {&btnCancel, "Abbrechen", 366},
                   {&btnHilfe, "Hilfe", 460}};
    for (const auto& b : buttons) {
        b.Button->SetBounds(b.Left, 300, 88, 28);
        b.Button->SetCaption(b.Text);
    }
    btnOK.OnClick = BindEvent(this, &TKartenWin::btnOKClick);
    btnCancel.OnClick = BindEvent(this, &TKartenWin::btnCancelClick);
    btnHilfe.OnClick = BindEvent(this, &TKartenWin::BitBtn1Click);
    const char* hints[] = {"Sollte Ihr Kartenformat nicht in dieser Liste vorhanden sein,",
                           "so k\xF6nnen Sie unter dem Hauptmen\xFCpunkt <Daten - Kartenformate>",
                           "in diese Liste ein neues Kartenformat eintragen."};
    TLabel* hintLabels[] = {&lHinweis1, &lHinweis2, &lHinweis3};
    for (int i = 0; i < 3; ++i) {
        hintLabels[i]->SetBounds(8, 342 + 17 * i, 540, 17);
        hintLabels[i]->SetCaption(hints[i]);
    }
    btnOK.SetEnabled(false);

    FStandardOpen = OpenCardFormatFile();
    if (FStandardOpen) FOwnOpen = OpenOwnCardFormatFile();
    // A half-opened pair is undone: the standard file is closed and its flag cleared, so that the
    // destructor does not close it a second time. The tree stays empty in this case.
    if (!FStandardOpen || !FOwnOpen) {
        if (FStandardOpen) CloseCardFormatFile();
        FStandardOpen = false;
        FilesFailed = true;
        return;
    }
    FillTree();
    OwnCardFormatFile->ClearRecord();
    SetFieldsEnabled(false);
}

TKartenWin::~TKartenWin() {
    if (FStandardOpen) CloseCardFormatFile();
    if (FOwnOpen) CloseOwnCardFormatFile();
    if (Active == this) Active = nullptr;
}

void TKartenWin::SetFieldsEnabled(bool enabled) {
    eName.SetEnabled(enabled);
    eHoehe.SetEnabled(enabled);
    eBreite.SetEnabled(enabled);
}

void TKartenWin::FillTree() {
    // While this is off, MarkenChange ignores selection changes raised by clearing and refilling
    // the tree. Node pointers taken before the rebuild are no longer valid after it.
    PaintEnabled = false;
    Marken.Clear();
    const TCardFormatRec& standard = *reinterpret_cast<const TCardFormatRec*>(CardFormatBuffer);
    TTreeNode* brandNode = nullptr;
    std::string previous;
    bool first = true;
    // Grouping relies on index 1 delivering the cards of one brand together: brands A, A, B give
    // two roots, but A, B, A would give three. A record with an empty brand ends the list.
    for (CardFormatFile->ReadFirst(1); DbShellStatus == 0; CardFormatFile->ReadNext(1)) {
        const std::string brand = standard.Marke.Get();
        if (brand.empty()) break;
        if (first || brand != previous) brandNode = Marken.AddRoot(brand);
        first = false;
        previous = brand;
        Marken.AddChild(brandNode, standard.Name.Get());
    }
    TTreeNode* own = Marken.AddRoot("Eigene");
    const TCardFormatRec& ownRec = *reinterpret_cast<const TCardFormatRec*>(OwnCardFormatBuffer);
    for (OwnCardFormatFile->ReadFirst(1); DbShellStatus == 0; OwnCardFormatFile->ReadNext(1))
        Marken.AddChild(own, ownRec.Name.Get());
    // The loop has run to the end of the own file, so the shown card is fetched again to bring its
    // record back into the buffer.
    if (!FShownOwnKey.empty()) OwnCardFormatFile->ReadFind(1, PadStr(FShownOwnKey, 30));
    PaintEnabled = true;
    BlattBox.Invalidate();
}

void TKartenWin::MarkenChange(TObject*, TTreeNode* node) {
    if (!PaintEnabled || node == nullptr) return;
    // Resetting both first discards typed but unsaved values and keeps a later save from rewriting
    // the card shown before.
    SaveEnabled = false;
    FShownOwnKey.clear();
    auto clear = [this] {
        eName.SetValue(std::string());
        eHoehe.SetValue(0.0);
        eBreite.SetValue(0.0);
        btnOK.SetEnabled(false);
        SetFieldsEnabled(false);
    };
    if (node->Parent() == nullptr) {
        SheetBrand = node->Text();
        clear();
    } else {
        SheetName = node->Text();
        SheetBrand = node->Parent()->Text();
        const std::string key = FormatKey(SheetBrand, SheetName);
        const bool own = TrimWhite(SheetBrand) == "Eigene";
        (own ? OwnCardFormatFile : CardFormatFile)->ReadFind(1, key);
        if (DbShellStatus != 0) {
            SheetName.clear();
            clear();
        } else {
            const TCardFormatRec& rec =
                *reinterpret_cast<const TCardFormatRec*>(own ? OwnCardFormatBuffer : CardFormatBuffer);
            eName.SetValue(SheetName);
            eHoehe.SetValue(rec.Hoehe);
            eBreite.SetValue(rec.Breite);
            btnOK.SetEnabled(true);
            SetFieldsEnabled(own);
            // Only an own card leaves its key here, and without a key SaveOwnCardFormat has no
            // card to rewrite.
            if (own) FShownOwnKey = key;
        }
    }
    SizePreview();
}

void TKartenWin::SizePreview() {
    double h = 0;
    double w = 0;
    eHoehe.GetValue(h);
    eBreite.GetValue(w);
    TPreviewFit fit;
    if (!FitPreview(h, w, BlattUntergrund.Height(), BlattUntergrund.Width(), fit)) return;
    // With a backing 241 wide and a fit of 160, the frame starts at (241 - 160 - 2) / 2 = 39. The
    // extra 2 pixels leave a margin of one around the box.
    const int left = (BlattUntergrund.Width() - fit.Width - 2) / 2;
    Blatt.SetBounds(left, RoundHalfEven(0.05 * BlattUntergrund.Height()), fit.Width + 2, fit.Height + 2);
    BlattBox.SetBounds(1, 1, fit.Width, fit.Height);
}

void TKartenWin::eNameKeyPress(TObject*, char&) {
    double h = 0;
    double w = 0;
    eHoehe.GetValue(h);
    eBreite.GetValue(w);
    // Nothing is compared with the stored record: any key pressed while a name and two positive
    // sizes are present marks the card as changed.
    SaveEnabled = !eName.Text().empty() && h > 0 && w > 0;
}

void TKartenWin::SaveCard() {
    std::string name;
    double h = 0;
    double w = 0;
    eName.GetValue(name);
    eHoehe.GetValue(h);
    eBreite.GetValue(w);
    std::string saved;
    if (!SaveOwnCardFormat(name, h, w, FShownOwnKey, saved)) return;
    SavedBrand = "Eigene";
    SavedName = saved;
    // A new or renamed card has no node until the tree is rebuilt, so this comes before the
    // search.
    FillTree();
    if (TTreeNode* node = FindFormatNode(Marken, SavedName)) Marken.Select(node);
    SheetName = SavedName;
    SaveEnabled = false;
}

void TKartenWin::btnOKClick(TObject*) {
    // Saving comes before the key is built because it can change SheetName. The selection is
    // tested afterwards because saving rebuilds the tree; without a selected node the window stays
    // open.
    if (SaveEnabled && AskYesNo("\xC4nderungen speichern?")) SaveCard();
    if (Marken.Selected() == nullptr) return;
    ResultKey = FormatKey(SheetBrand, SheetName);
    SetModalResult(mrOk);
}

void TKartenWin::btnCancelClick(TObject*) {
    SetModalResult(mrCancel);
}

void TKartenWin::BitBtn1Click(TObject*) {
    if (LabelFormatHelpHook != nullptr) LabelFormatHelpHook(300000008);
}

void TKartenWin::BlattBoxPaint(TObject*) {}

bool ChooseCardFormat(std::string& key, int maxLen) {
    try {
        TKartenWin window;
        if (window.FilesFailed) return false;
        if (window.ShowModal() != mrOk) return false;
        // The key is written only after OK, so a cancelled or failed choice leaves the caller's
        // string as it was. A negative maxLen gives an empty key.
        key = window.ResultKey.substr(0, static_cast<std::size_t>(std::max(0, maxLen)));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
