/*
 * Shows, edits, searches and picks entries of the prefix table. The work goes through one shared
 * record buffer: a read or lookup fills it, the dialog shows its content as texts, and on OK the
 * texts are laid over the buffer before the record is written. The database status is shared as
 * well, so it is checked right after the call it belongs to. The search form and the pick window
 * build on the same lookups and browser routines, and the pick window keeps the table open for as
 * long as it exists.
 */
#include "refdata/prefixedit.h"

#include "components/kdbrowprint.h"
#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/prefixdate.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "refdata/reftable.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

// Day numbers up to 1 count as no date. This covers both the 0 and the -1 that StorePrefixFields
// writes for an empty date field.
std::string DateText(int32_t day) {
    return day > 1 ? FormatDatePicture("dd.mm.yyyy", day) : "";
}

// Counterpart of DateText: empty text, text that is not a date and day numbers up to 1 all give
// the value the caller uses for no date.
int32_t DateOf(const std::string& text, int32_t none) {
    const std::string t = TrimBlanks(text);
    if (t.empty()) return none;
    const TDayNumber day = ParseDayNumber("dd.mm.yyyy", t);
    return day == BadDayNumber || day <= 1 ? none : day;
}

// Moves the browser to the record in PrefixBuffer. The key is built for the browser's current sort
// order, and the record reference goes along because several records can have the same key.
// Without a usable key the browser is only refreshed.
void GotoBufferRecord(TkdBrow& brow) {
    std::string key;
    PrefixFile->BuildKey(brow.GetKeyNr(), key);
    if (DbShellStatus == 0 && !key.empty())
        brow.GotoKey(key, PrefixFile->CurrentRef());
    else
        brow.Refresh();
}

} // namespace

// Turns a record into the texts of the dialog. A new field has to be added here, in
// StorePrefixFields, SetFields and Fields, and in the field table of the dialog; left out of one
// of them, its value does not make the round trip.
TPrefixFields PrefixFieldsOf(const TPrefixRecord& e) {
    TPrefixFields f;
    f.Prefix = GetShortStr(e.Prefix, 6);
    // RangeStart is a single character code with 0 for none, so 65 shows as A.
    f.Von = e.RangeStart == 0 ? "" : std::string(1, static_cast<char>(e.RangeStart));
    f.Dxcc = GetShortStr(e.DxccPrefix, 6);
    f.Cq = GetShortStr(e.CqZone, 2);
    f.Itu = GetShortStr(e.ItuZone, 2);
    f.Cont = GetShortStr(e.Continent, 2);
    f.Loc = GetShortStr(e.Locator, 6);
    f.Land = GetShortStr(e.CountryName, 30);
    f.Wae = GetShortStr(e.WaePrefix, 6);
    f.Notiz = GetShortStr(e.Note, 24);
    f.Wie = GetShortStr(e.Alias, 6);
    f.ZeitSeit = DateText(e.ValidFrom);
    f.ZeitBis = DateText(e.ValidUntil);
    f.Dxcc2 = GetShortStr(e.PreviousDxcc, 6);
    f.Dxcc2Bis = DateText(e.PreviousDxccUntil);
    f.Dxcc3 = GetShortStr(e.SecondPreviousDxcc, 6);
    f.Dxcc3Bis = DateText(e.SecondPreviousUntil);
    f.Menu = GetShortStr(e.MenuVariant, 3);
    // Only 255 shows as J. Other values show as N and become 0 when the entry is stored again.
    f.Inoff = e.Unofficial == 255 ? "J" : "N";
    return f;
}

// Lays the texts over the record and leaves members without a dialog field as they are, apart from
// the case of a cross reference at the end. The caller must therefore have read or cleared the
// record before, or those members would come from some other entry.
void StorePrefixFields(const TPrefixFields& f, TPrefixRecord& e) {
    PutShortStr(e.Prefix, 6, f.Prefix);
    e.RangeStart = f.Von.empty() ? 0 : static_cast<uint8_t>(f.Von[0]);
    PutShortStr(e.DxccPrefix, 6, f.Dxcc);
    PutShortStr(e.CqZone, 2, f.Cq);
    PutShortStr(e.ItuZone, 2, f.Itu);
    PutShortStr(e.Continent, 2, f.Cont);
    PutShortStr(e.Locator, 6, f.Loc);
    PutShortStr(e.CountryName, 30, f.Land);
    PutShortStr(e.WaePrefix, 6, f.Wae);
    PutShortStr(e.Note, 24, f.Notiz);
    PutShortStr(e.Alias, 6, f.Wie);
    e.ValidFrom = DateOf(f.ZeitSeit, 0);
    e.ValidUntil = DateOf(f.ZeitBis, 0);
    PutShortStr(e.PreviousDxcc, 6, f.Dxcc2);
    e.PreviousDxccUntil = DateOf(f.Dxcc2Bis, 0);
    PutShortStr(e.SecondPreviousDxcc, 6, f.Dxcc3);
    // No date is -1 here but 0 in the other date members; DateText shows both as empty text.
    e.SecondPreviousUntil = DateOf(f.Dxcc3Bis, -1);
    PutShortStr(e.MenuVariant, 3, f.Menu);
    e.Unofficial = !f.Inoff.empty() && (f.Inoff[0] == 'J' || f.Inoff[0] == 'j') ? 255 : 0;
    // Has to follow the plain stores, because it blanks the zones, continent, country and locator
    // they have just written. Prefix, DXCC, WAE, note and dates stay as entered.
    if (!f.Wie.empty()) {
        // The entry behaves like its cross reference: nothing of its own is kept.
        PutShortStr(e.CqZone, 2, "");
        PutShortStr(e.ItuZone, 2, "");
        PutShortStr(e.Continent, 2, "");
        PutShortStr(e.CountryName, 30, "");
        std::memset(e.SortField, 0, sizeof e.SortField);
        PutShortStr(e.Locator, 6, "");
        std::memset(e.Reserved78, 0, sizeof e.Reserved78);
        e.Reserved92 = 0;
        e.Reserved103 = 0;
    }
}

// ---- dialog ----

TPrefEingabe::TPrefEingabe() {
    SetName("PrefEingabe");
    SetCaption("Eingabe Prefix");
    SetPosition(poDesktopCenter);
    SetClientSize(520, 420);
    PageControl1.SetBounds(5, 5, 510, 370);
    tabDaten.SetCaption("Daten zum Prefix");
    tabKarte.SetCaption("Karte");
    panelKarte.SetBounds(0, 0, 500, 340);
    lCaption1.SetBounds(10, 8, 480, 18);
    lCaption1.SetCaption("Prefix-Datenbank");
    lCaption1.Font().SetStyle(fsBold);
    lCaption2.SetBounds(10, 28, 480, 16);
    const bool maintainer = IsMaintainerMode();
    lCaption2.SetCaption(maintainer ? "" : "Diese Eintr\xE4ge k\xF6nnen nicht ge\xE4ndert werden.");
    struct TField {
        TkdEdit* Edit;
        const char* Caption;
        int Column, Row, Width, Max;
    };
    // Max matches the lengths in StorePrefixFields, and 10 is the length of dd.mm.yyyy. The two
    // edits of width 240 run from 110 to 350 and so cross the second column, which starts at 260;
    // rows 4 and 6 must have no field there.
    const TField fields[] = {
        {&ePrefix, "Prefix:", 0, 0, 70, 6},
        {&eVon, "von:", 1, 0, 30, 1},
        {&eDXCC, "DXCC:", 0, 1, 70, 6},
        {&eMenu, "Men\xFC:", 1, 1, 40, 3},
        {&eCQ, "CQZ:", 0, 2, 40, 2},
        {&eITU, "ITU:", 1, 2, 40, 2},
        {&eCont, "Kontinent:", 0, 3, 40, 2},
        {&eLoc, "Locator:", 1, 3, 70, 6},
        {&eLand, "Land:", 0, 4, 240, 30},
        {&eWAE, "WAE:", 0, 5, 70, 6},
        {&eWie, "wie Prefix:", 1, 5, 70, 6},
        {&eNotiz, "Notiz", 0, 6, 240, 24},
        {&eZeitSeit, "seit:", 0, 7, 90, 10},
        {&eZeitBis, "bis:", 1, 7, 90, 10},
        {&eDXCC2, "DXCC vorher:", 0, 8, 70, 6},
        {&eDXCC2bis, "bis:", 1, 8, 90, 10},
        {&eDXCC3, "DXCC vorher:", 0, 9, 70, 6},
        {&eDXCC3bis, "bis:", 1, 9, 90, 10},
        {&einoff, "inoffiziell:", 0, 10, 30, 1},
    };
    for (const TField& f : fields) {
        // FLabels owns the label, while FFields only keeps its address. That address stays good
        // when the vector grows, since only the pointers move.
        auto& label = FLabels.emplace_back(std::make_unique<TLabel>(&tabDaten));
        const int left = f.Column == 0 ? 10 : 260;
        // Rows are 26 pixels apart, so the last one, row 10, has its edit from 314 to 336.
        const int top = 54 + f.Row * 26;
        label->SetBounds(left, top + 3, 95, 16);
        label->SetCaption(f.Caption);
        f.Edit->SetBounds(left + 100, top, f.Width, 22);
        f.Edit->SetMaxLength(f.Max);
        // Outside maintainer mode the entry is shown only.
        f.Edit->SetEnabled(maintainer);
        FFields.emplace_back(f.Edit, label.get());
    }
    BitBtn1.SetBounds(310, 385, 95, 27);
    BitBtn1.SetCaption("OK");
    BitBtn1.SetModalResult(mrOk);
    BitBtn2.SetBounds(415, 385, 95, 27);
    BitBtn2.SetCaption("Abbrechen");
    BitBtn2.SetModalResult(mrCancel);
    // The map page shows the entry in the copy the dialog starts with.
    if (MapPageHook != nullptr && PrefixBuffer != nullptr) MapPageHook(*this, *PrefixBuffer);
    ApplyColourScheme(*this);
    Active = this;
    DoCreate();
}

TPrefEingabe::~TPrefEingabe() {
    // If a dialog created later has taken over Active, it keeps it.
    if (Active == this) Active = nullptr;
}

void TPrefEingabe::SetFields(const TPrefixFields& f) {
    ePrefix.SetText(f.Prefix);
    eVon.SetText(f.Von);
    eDXCC.SetText(f.Dxcc);
    eCQ.SetText(f.Cq);
    eITU.SetText(f.Itu);
    eCont.SetText(f.Cont);
    eLoc.SetText(f.Loc);
    eLand.SetText(f.Land);
    eWAE.SetText(f.Wae);
    eNotiz.SetText(f.Notiz);
    eWie.SetText(f.Wie);
    eZeitSeit.SetText(f.ZeitSeit);
    eZeitBis.SetText(f.ZeitBis);
    eDXCC2.SetText(f.Dxcc2);
    eDXCC2bis.SetText(f.Dxcc2Bis);
    eDXCC3.SetText(f.Dxcc3);
    eDXCC3bis.SetText(f.Dxcc3Bis);
    eMenu.SetText(f.Menu);
    einoff.SetText(f.Inoff);
}

// Returns the texts just as typed; dates are trimmed and checked later, in DateOf.
TPrefixFields TPrefEingabe::Fields() const {
    TPrefixFields f;
    f.Prefix = ePrefix.Text();
    f.Von = eVon.Text();
    f.Dxcc = eDXCC.Text();
    f.Cq = eCQ.Text();
    f.Itu = eITU.Text();
    f.Cont = eCont.Text();
    f.Loc = eLoc.Text();
    f.Land = eLand.Text();
    f.Wae = eWAE.Text();
    f.Notiz = eNotiz.Text();
    f.Wie = eWie.Text();
    f.ZeitSeit = eZeitSeit.Text();
    f.ZeitBis = eZeitBis.Text();
    f.Dxcc2 = eDXCC2.Text();
    f.Dxcc2Bis = eDXCC2bis.Text();
    f.Dxcc3 = eDXCC3.Text();
    f.Dxcc3Bis = eDXCC3bis.Text();
    f.Menu = eMenu.Text();
    f.Inoff = einoff.Text();
    return f;
}

// ---- editing routines ----

void PrefixBrowChangeEntry(TkdBrow& brow) {
    // Loads the browser's entry into PrefixBuffer. It must still be there when the dialog closes,
    // since the update writes the whole record but only the dialog's fields are replaced.
    if (!brow.ReadCurrent()) return;
    TPrefEingabe dialog;
    dialog.SetFields(PrefixFieldsOf(*PrefixBuffer));
    if (dialog.ShowModal() != mrOk) return;
    StorePrefixFields(dialog.Fields(), *PrefixBuffer);
    PrefixFile->UpdateRecord();
    // After a failed store the buffer holds values the table does not have, so the browser is
    // refreshed instead of being sent to them.
    if (!StoreSucceeded()) {
        brow.Refresh();
        return;
    }
    GotoBufferRecord(brow);
}

void PrefixBrowNewEntry(TkdBrow& brow) {
    TPrefEingabe dialog;
    if (dialog.ShowModal() != mrOk) return;
    // Clearing comes before storing, so that members without a dialog field do not carry over from
    // the record read last.
    PrefixFile->ClearRecord();
    StorePrefixFields(dialog.Fields(), *PrefixBuffer);
    PrefixFile->AddRecord();
    if (!StoreSucceeded()) {
        brow.Refresh();
        return;
    }
    GotoBufferRecord(brow);
}

void PrefixBrowDeleteEntry(TkdBrow& brow) {
    if (!brow.ReadCurrent()) return;
    if (!AskYesNo("Prefix " + GetShortStr(PrefixBuffer->Prefix, 6) + " l\xF6schen?")) return;
    PrefixFile->DeleteRecord(3);
    // Where the browser lands depends on what the buffer holds after the deletion.
    GotoBufferRecord(brow);
}

// Tries the text as a prefix first and then as a callsign, resolved for today in UTC. On success
// the entry is in PrefixBuffer, where the callers pick it up; blank text finds nothing.
bool FindPrefixOrCall(const std::string& text) {
    const std::string upper = UpperCaseDe(TrimBlanks(text));
    if (upper.empty()) return false;
    if (FindPrefixEntry(upper, PrefixBuffer) == 0) return true;
    // The search asks nobody which of several entities is meant.
    auto* hook = AskDxccForAmbiguousPrefixHook;
    // The hook is shared with other code, so the saved value goes back right after the call,
    // before the result is looked at.
    AskDxccForAmbiguousPrefixHook = nullptr;
    int answered = 0;
    const int result = ResolveCallPrefix(upper, UtcTodayDayNumber(), 0, answered);
    AskDxccForAmbiguousPrefixHook = hook;
    return result != 1;
}

// ---- extended search ----

namespace {

// The line has fixed places: score 0 to 7, prefix 7 to 13, DXCC 15 to 21, country 23 to 53, German
// name 55 to 85, end not included. The form's column list and AfterScan cut at these numbers, so
// the score text has to be 7 characters long and a change here must be made there too.
std::string PrefixHitLine(const TPrefixRecord& e, const std::string& score) {
    const std::string country = GetShortStr(e.CountryName, 30);
    return score + PadStr(GetShortStr(e.Prefix, 6), 6) + "  " + PadStr(GetShortStr(e.DxccPrefix, 6), 6) +
           "  " + PadStr(country, 30) + "  " + PadStr(CountryNameGerman(country), 30);
}

} // namespace

TPrefixSucheForm::TPrefixSucheForm()
    : TRefSucheForm(
          "Prefix-Datenbank",
          "Es wird in den Datenfeldern \"Prefix\", \"DXCC\" und \"Land (englisch/deutsch)\" gesucht.", false,
          FuzzyPrefixOffset,
          {{"Treffer", 59, {0, 7}},
           {"Prefix", 60, {7, 13}},
           {"DXCC", 60, {15, 21}},
           {"Land", 190, {23, 53}},
           {"Land, deutsch", 190, {55, 85}}}) {
    btnloesch.SetVisible(false);
    btnInfo.SetBounds(10, btnloesch.Top(), 300, 25);
    btnInfo.SetCaption("mehr Infos zum aktuellen Ergebniseintrag");
    btnInfo.OnClick = BindEvent(this, &TPrefixSucheForm::btnInfoClick);
}

// Runs the direct lookup before the scan, as both use PrefixBuffer. The direct entry is copied to
// FDirect because the first read of the scan overwrites it, and FHaveDirect is reset so that no
// entry from an earlier search is left over.
void TPrefixSucheForm::ScanTable() {
    const std::string search = SearchText();
    FHaveDirect = false;
    if (!TrimBlanks(search).empty() && FindPrefixOrCall(search)) {
        FHaveDirect = true;
        FDirect = *PrefixBuffer;
    }
    // Refers to the buffer itself, so after each read it shows the new record.
    const TPrefixRecord& e = *PrefixBuffer;
    // Many entries share a country: its German name is made once.
    std::unordered_map<std::string, std::string> german;
    for (PrefixFile->ReadFirst(1); DbShellStatus == 0; PrefixFile->ReadNext(1)) {
        if (!KeepGoing()) break;
        const std::string country = GetShortStr(e.CountryName, 30);
        auto [it, added] = german.try_emplace(country);
        if (added) it->second = CountryNameGerman(country);
        int percent = 0;
        bool direct = false;
        if (!SearchFields(search,
                          {GetShortStr(e.DxccPrefix, 6), GetShortStr(e.Prefix, 6), country, it->second},
                          Fuzzy(), percent, direct))
            continue;
        AddHit(PrefixHitLine(e, SearchScoreText(Fuzzy(), direct, percent)));
    }
}

// Adds the entry of the direct lookup with a full score. This lets a complete callsign lead to its
// prefix entry even when no field in the table resembles the text.
void TPrefixSucheForm::AfterScan() {
    if (!FHaveDirect) return;
    const std::string prefix = GetShortStr(FDirect.Prefix, 6), dxcc = GetShortStr(FDirect.DxccPrefix, 6);
    // Placed after the scanned hits, unless a scanned hit shows the same prefix and entity.
    for (const std::string& line : Hits()) {
        const auto cells = CutHitLine(line, {{7, 13}, {15, 21}});
        if (TrimBlanks(cells[0]) == prefix && TrimBlanks(cells[1]) == dxcc) return;
    }
    AppendHit(PrefixHitLine(FDirect, SearchScoreText(Fuzzy(), true, 100)));
}

// Shows the entry of the selected hit and ignores how the dialog is closed, so nothing is stored
// from here. The lookup comes before the dialog is created because its constructor hands
// PrefixBuffer to the map page.
void TPrefixSucheForm::btnInfoClick(TObject*) {
    const int row = egrid.Row();
    if (row < 1 || row > HitRows()) return;
    if (!FindPrefixOrCall(TrimBlanks(egrid.Cells(1, row)))) return;
    TPrefEingabe dialog;
    dialog.SetFields(PrefixFieldsOf(*PrefixBuffer));
    dialog.ShowModal();
}

void PrefixBrowExtendedSearch(TkdBrow& brow) {
    TPrefixSucheForm form;
    TPrefixSucheForm::Active = &form;
    const int result = form.ShowModal();
    TPrefixSucheForm::Active = nullptr;
    if (result != mrOk) return;
    // The grid can still be read after ShowModal, since the form lives until this function
    // returns. Row 0 holds the headings and is no hit.
    const int row = form.egrid.Row();
    if (row < 1 || row > form.HitRows()) return;
    // Looks up the DXCC in column 2, not the prefix of the hit. For DL the key is H, then DL
    // filled up to six characters.
    PrefixFile->ReadFind(14, "H" + PadStr(TrimBlanks(form.egrid.Cells(2, row)), 6));
    if (DbShellStatus != 0) return;
    GotoBufferRecord(brow);
}

// ---- flag column ----

namespace {
// A small-flag record: the picture's length at byte 8, its bytes from byte 24.
constexpr int FlagLengthOffset = 8;
constexpr int FlagPictureOffset = 24;
// Leaves 32024 - 24 = 32000 bytes for the picture.
constexpr int FlagRecordMax = 32024;
} // namespace

TPrefixFlagCache::TPrefixFlagCache() = default;
TPrefixFlagCache::~TPrefixFlagCache() = default;

// Paints column 0 of the data rows over what the browser has drawn there. Text starting with a
// minus sign gives a red cross, a positive number its flag, and the rest a white cell. When the
// option is off, the browser's own drawing stays.
void DrawPrefixFlagCell(TStringGrid& grid, int col, int row, const TRect& rect, TGridDrawState state,
                        TPrefixFlagCache& cache) {
    if (col != 0 || row < grid.FixedRows() || !FlagsInLogListOption) return;
    TCanvas& canvas = grid.Canvas();
    canvas.Brush = TBrush{clWhite, bsSolid};
    canvas.FillRect(rect);
    const std::string text = grid.Cells(col, row);
    if (!text.empty() && text[0] == '-') {
        canvas.Pen = TPen{clRed, 1, psSolid};
        canvas.MoveTo(rect.Left + 2, rect.Top + 2);
        canvas.LineTo(rect.Right - 2, rect.Bottom - 2);
        canvas.MoveTo(rect.Right - 2, rect.Top + 2);
        canvas.LineTo(rect.Left + 2, rect.Bottom - 2);
    } else {
        // Text that is not a number becomes 0 and is not looked up.
        const int32_t number = std::atoi(TrimBlanks(text).c_str());
        bool found = false;
        if (number > 0 && SmallFlagFile != nullptr) {
            SmallFlagFile->ReadFind(1, LongToKey5(number));
            // Kept in a variable because DbShellStatus is shared and later calls change it.
            found = DbShellStatus == 0;
        }
        // Decodes only when the number differs from the last one, so neighbouring rows with the
        // same flag share a picture. The number is remembered even if decoding fails; the picture
        // is then null, and the cell stays white without another try.
        if (found && number != cache.Number) {
            int32_t length = 0;
            std::memcpy(&length, SmallFlagBuffer + FlagLengthOffset, 4);
            // Keeps the read inside the record whatever length it states: 40000 becomes 32000 and
            // a negative length becomes 0.
            length = std::clamp(length, 0, FlagRecordMax - FlagPictureOffset);
            auto picture = std::make_unique<QImage>();
            picture->loadFromData(SmallFlagBuffer + FlagPictureOffset, length, "BMP");
            cache.Picture = picture->isNull() ? nullptr : std::move(picture);
            cache.Number = number;
        }
        if (found && cache.Picture != nullptr) {
            canvas.DrawImage(rect.Left + 2, rect.Top + 1, *cache.Picture);
            // Draws a frame one pixel outside the picture. The brush is clear meanwhile, as a
            // solid one would fill the rectangle and cover the flag.
            canvas.Pen = TPen{clGray, 1, psSolid};
            canvas.Brush.Style = bsClear;
            canvas.Rectangle(rect.Left + 1, rect.Top, rect.Left + 3 + cache.Picture->width(),
                             rect.Top + 2 + cache.Picture->height());
            canvas.Brush.Style = bsSolid;
        }
    }
    // Comes last because the white fill has wiped out any focus frame drawn earlier.
    if (state & gdFocused) {
        canvas.Pen = TPen{clBlack, 1, psDot};
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
        canvas.Brush.Style = bsSolid;
    }
}

// ---- pick window ----

TPrefixEditor::TPrefixEditor(int mode, const std::string& refLocator) : FRefLocator(refLocator) {
    SetName("PrefixEditor");
    // Mode 0 is the editor and starts in sort key 7; other modes show the DXCC list in key 14.
    SetCaption(mode == 0 ? "Prefix-Editor" : "DXCC-Liste");
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);
    SetClientSize(760, 460);
    Brow.SetName("Brow");
    Panel1.SetBevelOuter(bvNone);
    btnSuche.SetCaption("erweiterte Suche");
    btnSuche.SetBounds(10, 8, 130, 27);
    btnSuche.OnClick = BindEvent(this, &TPrefixEditor::btnSucheClick);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.SetBounds(0, 8, 80, 27);
    btnHilfe.OnClick = [](TObject*) {
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(300060001);
    };
    btnEnde.SetCaption("\xDC"
                       "bernehmen");
    btnEnde.SetBounds(0, 8, 100, 27);
    btnEnde.OnClick = BindEvent(this, &TPrefixEditor::btnEndeClick);
    btnAbbruch.SetCaption("Abbrechen");
    btnAbbruch.SetModalResult(mrCancel);
    btnAbbruch.SetBounds(0, 8, 100, 27);
    // The browser's handlers are bound here so that they are in place when the first page is built
    // further down.
    Brow.OnBuildRow = [this](RowRec& row) { PrefixBrowBuildRow(row, Brow, FRefLocator); };
    Brow.OnSetHeaderFooter = [this] { PrefixBrowSetHeaderFooter(Brow); };
    Brow.OnInitSortList = [this] { PrefixBrowInitSortList(Brow); };
    Brow.OnSortList2Key = [](int i, std::string& low, std::string& high) {
        return PrefixBrowSortList2Key(i, low, high);
    };
    Brow.OnSuchFeld2KeyStr = [this] { return PrefixBrowSearchKey(Brow); };
    // The browser keeps painting its cells; the flag goes over column 0.
    const TDrawCellEvent browserDrawing = Brow.Grid.OnDrawCell;
    // The earlier handler is captured as a copy, since this assignment replaces it. It runs first;
    // the other way round it would paint over the flags.
    Brow.Grid.OnDrawCell = [this, browserDrawing](TObject* sender, int col, int row, const TRect& rect,
                                                  TGridDrawState state) {
        if (browserDrawing) browserDrawing(sender, col, row, rect, state);
        DrawPrefixFlagCell(Brow.Grid, col, row, rect, state, FFlagCache);
    };
    OnKeyDown = BindEvent(this, &TPrefixEditor::FormKeyDown);
    OnResize = BindEvent(this, &TPrefixEditor::FormResize);
    // A table that could not be opened ends the window as soon as it is shown, because the
    // constructor runs before there is a modal loop to end.
    OnShow = [this](TObject*) {
        if (!FOpen)
            SetModalResult(mrCancel);
        else
            Brow.SearchEdit.SetFocus();
    };
    FormResize(this);
    if (OpenPrefixFile()) {
        // Set before the browser is opened, so the destructor also closes the table when
        // PrefixBrowOpen or FirstPage throws.
        FOpen = true;
        try {
            PrefixBrowOpen(Brow, mode == 0 ? 7 : 14);
            Brow.FirstPage();
        } catch (const std::exception& e) {
            ShowInfo(e.what());
        }
    }
    DoCreate();
}

TPrefixEditor::~TPrefixEditor() {
    // Closes only what this window has opened; a failed open has nothing to give back.
    if (FOpen) ClosePrefixFile();
}

void TPrefixEditor::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (Key == VK_ESCAPE) {
        SetModalResult(mrCancel);
        Key = 0;
        return;
    }
    // Other keys go to the browser only while the focus is inside it, so the buttons below keep
    // theirs.
    if (FocusInside(*this, Brow)) Brow.PanelKeyDown(Key, Shift);
}

void TPrefixEditor::FormResize(TObject*) {
    // The buttons are lined up from the right edge, each placed by its neighbour, so the order of
    // the last three lines matters. At a width of 760 they start at 650, 540 and 450. The
    // browser's height stops at 0 in a very low window.
    const int width = ClientWidth(), height = ClientHeight();
    constexpr int PanelHeight = 44;
    Brow.SetBounds(0, 0, width, std::max(height - PanelHeight, 0));
    Panel1.SetBounds(0, std::max(height - PanelHeight, 0), width, PanelHeight);
    btnAbbruch.SetLeft(width - 10 - btnAbbruch.Width());
    btnEnde.SetLeft(btnAbbruch.Left() - 10 - btnEnde.Width());
    btnHilfe.SetLeft(btnEnde.Left() - 10 - btnHilfe.Width());
}

// Reads the highlighted entry again, since painting and searching may have left another record in
// the buffer. The button has no modal result of its own, so a failed read leaves the window open
// and the results unset.
void TPrefixEditor::btnEndeClick(TObject*) {
    if (!FOpen || !Brow.ReadCurrent()) return;
    ResultDxcc = GetShortStr(PrefixBuffer->DxccPrefix, 6);
    ResultPrefix = GetShortStr(PrefixBuffer->Prefix, 6);
    SetModalResult(mrOk);
}

void TPrefixEditor::btnSucheClick(TObject*) {
    if (FOpen) PrefixBrowExtendedSearch(Brow);
}

// Gives false without printing when the table is not open.
bool TPrefixEditor::PrintList() {
    return FOpen && PrintBrowList(Brow, &PrefixBrowPrintInfo);
}
