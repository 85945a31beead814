// The controls of the entry window and their places (standard layout). The entry fields carry
// their entry-field numbers as tags; the labels carry the same number.
#include "entry/logeingabe.h"
#include "entry/entrylayout.h"
#include "entry/refpickers.h"

#include "core/settings.h"
#include "datafiles/projectdefaults.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/qtext.h"
#include "platform/vcl/screen.h"
#include "stats/qsolistbrow.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <initializer_list>
#include <cstring>

namespace {

// The window is 1020 pixels wide (790 + 230) and 707 high (34 + 372 + 1 + 300), where the 1 is the
// line under the entry area. ScaleEntryLayout divides by these widths to get its factor, so they
// are the design size and not just a starting size.
constexpr int EditorWidth = 790;
constexpr int PagesWidth = 230;
constexpr int ButtonBarHeight = 34;
constexpr int EditorHeight = 372;
constexpr int LowerHeight = 300;
constexpr int EditHeight = 21;
constexpr int RowHeight = 40;
constexpr int ListButtonWidth = 17;

// A tag at or above NoHighlightTag keeps the label out of the red and maroon highlighting. Entry
// labels pass their field's number and page labels pass 0, so both take part in it. The height is
// fixed at 14 whatever font is set later.
void PlaceLabel(TLabel& label, const std::string& name, const std::string& caption, int tag, int left,
                int top, int width) {
    label.SetName(name);
    label.SetCaption(caption);
    label.SetTag(tag);
    label.SetBounds(left, top, width, 14);
    label.SetTransparent(true);
}

// The outer bevel is removed here, so a panel that is to look sunken, such as panelMitteDaten or
// panelKlein, must set its bevel after this call.
void PlainPanel(TPanel& panel, const std::string& name, int left, int top, int width, int height) {
    panel.SetName(name);
    panel.SetBevelOuter(bvNone);
    panel.SetBounds(left, top, width, height);
}

// A read-only display field of the data panel.
void DisplayField(TkdEdit& edit, const std::string& name, int left, int top, int width) {
    edit.SetName(name);
    edit.SetBounds(left, top, width, EditHeight);
    edit.SetEnabled(true);
    // Entry-field numbers start at 1, so tag 0 keeps these fields from being mistaken for a
    // numbered entry field.
    edit.SetTag(0);
}

// Only name, caption and hint are set here; the caller gives the size in one loop over the whole
// bar.
void BarButton(TSpeedButton& button, const std::string& name, const std::string& caption,
               const std::string& hint) {
    button.SetName(name);
    button.SetCaption(caption);
    SetHint(button, hint);
}

} // namespace

// Must run before BindHandlers, which goes through the EntryFields list that BuildEntryArea fills.
// The places set here are the standard layout; ApplyCompactLayout and ApplyReducedLayout start
// from them and move or hide controls.
void TLogEingabeZX::BuildControls() {
    SetName("LogEingabeZX");
    // With key preview the form sees a key before the focused control does, so FormKeyDown can
    // serve F1 to F12 and Escape from whichever field has the focus.
    SetKeyPreview(true);
    SetClientSize(EditorWidth + PagesWidth, ButtonBarHeight + EditorHeight + 1 + LowerHeight);
    PlainPanel(panelOben, "panelOben", 0, 0, EditorWidth + PagesWidth, ButtonBarHeight + EditorHeight + 1);
    BuildButtonBar();
    BuildEntryArea();
    BuildDataPanel();
    BuildPages();
    BuildLowerArea();

    btndefault.SetName("btndefault");
    // One pixel in size and without a caption, as it is not meant to be seen: its click handler
    // passes a Return to the focused entry field through ecallKeyDown.
    btndefault.SetBounds(0, 0, 1, 1);
    btndefault.SetCaption("");

    UTCTimer.SetName("UTCTimer");
    // Timer intervals are in milliseconds: 10 seconds here, then a tenth of a second, 30 seconds
    // and one minute. The other three timers start switched off and have to be enabled when they
    // are needed; this one is left as it is.
    UTCTimer.SetInterval(10000);
    TimerCAT.SetName("TimerCAT");
    TimerCAT.SetEnabled(false);
    TimerCAT.SetInterval(100);
    infosattimer.SetName("infosattimer");
    infosattimer.SetEnabled(false);
    infosattimer.SetInterval(30000);
    timergrayline.SetName("timergrayline");
    timergrayline.SetEnabled(false);
    timergrayline.SetInterval(60000);
}

void TLogEingabeZX::BuildButtonBar() {
    PlainPanel(panelButtons, "panelButtons", 0, 0, EditorWidth + PagesWidth, ButtonBarHeight);
    // The captions name the keys that FormKeyDown handles, for example "A+F3" for Alt+F3. A key
    // moved there needs its caption changed here, as nothing links the two.
    BarButton(btnLEHilfe, "btnLEHilfe", "F1", "Hilfe");
    BarButton(btnDatum, "btnDatum", "F2", "Datum");
    BarButton(btnLEKarte, "btnLEKarte", "F3", "Karte");
    BarButton(btnLESat, "btnLESat", "A+F3", "Sat-Modul");
    BarButton(btnLENotiz, "btnLENotiz", "F4...F7", "Notiz");
    BarButton(btnLECallbook, "btnLECallbook", "F8", "Callbook");
    BarButton(btnLELabel, "btnLELabel", "F9", "Label-Druck");
    BarButton(btnLEStats, "btnLEStats", "Alt+S", "Statistik");
    BarButton(btnSpeichern, "btnSpeichern", "F10", "Speichern");
    BarButton(btnLog, "btnLog", "F11", "zum Logbuch");
    BarButton(btnLEClear, "btnLEClear", "F12", "aktuelle Eingabe l\xF6schen");
    BarButton(btnLogVorgabe, "btnLogVorgabe", "Optionen", "Optionen");
    BarButton(btnLEEnde, "btnLEEnde", "Beenden", "Beenden");
    // Every button gets left edge 0 here, so they lie on top of each other until their places
    // along the bar are set. Only the top, height and width count at this point; two wider
    // captions get 70 pixels below.
    for (TSpeedButton* button :
         {&btnLEHilfe, &btnDatum, &btnLEKarte, &btnLESat, &btnLENotiz, &btnLECallbook, &btnLELabel,
          &btnLEStats, &btnSpeichern, &btnLog, &btnLEClear, &btnLogVorgabe, &btnLEEnde})
        button->SetBounds(0, 2, 58, 30);
    btnLogVorgabe.SetWidth(70);
    btnLEEnde.SetWidth(70);
    int shadow = 0;
    // Three copies of one big text, each a pixel higher than the one before: lcall3 at top 6,
    // lcall2 at 5, lCall at 4. With the colours set below this gives white letters with a blue
    // shadow. Note that lCall differs only in case from lcall, the caption of the ecall field.
    for (TLabel* label : {&lcall3, &lcall2, &lCall}) {
        label->SetName(label == &lCall ? "lCall" : label == &lcall2 ? "lcall2" : "lcall3");
        // Keeps ResetLabelColours away from these labels, whose own colours must stay.
        label->SetTag(NoHighlightTag);
        label->SetTransparent(true);
        label->Font().SetSize(16);
        label->Font().SetStyle(fsBold);
        label->SetBounds(0, 4 + 2 - shadow, 200, 26);
        ++shadow;
    }
    lCall.Font().SetColor(clWhite);
    lcall2.Font().SetColor(RGB(0xAC, 0xC4, 0xF4));
    lcall3.Font().SetColor(RGB(0x55, 0x86, 0xEA));
}

void TLogEingabeZX::BuildEntryArea() {
    PlainPanel(panelEditor, "panelEditor", 0, ButtonBarHeight, EditorWidth, EditorHeight);

    // One row of the table describes a field together with its label. The order of the rows is
    // also the order of EntryFields, but it does not decide how the focus travels; TabOrder does
    // that.
    struct TPlace {
        TkdEdit* Edit;
        TLabel* Label;
        const char* EditName;
        const char* LabelName;
        const char* Caption;
        // Given to both the field and its label, and copied to the field's list button further
        // down.
        int Tag;
        int Width;
        // Zero is the VCL's value for no limit. Where a picture mask is set below, the length fits
        // it: 10 for DD.MM.YYYY and 5 for HH:MM.
        int MaxLength;
        // Makes ecallKeyPress turn typed letters into capitals. eQSLw is false here and still gets
        // capitals, because ecallKeyPress names it separately.
        bool Upper;
        // MoveFocus looks for the next higher or lower value, so the numbers may have gaps but
        // must differ among the fields that can be seen. eutct is 29 and therefore comes last,
        // although it stands in the top row.
        int TabOrder;
        int Row;
        int Left;
    };
    // Field, label, entry-field number, width, maximum length, case and tab order as the window
    // was designed; row and left are this layout's places.
    const TPlace places[] = {
        {&ecall, &lcall, "ecall", "lcall", "C&all", 1, 117, 16, true, 0, 0, 8},
        {&edate, &ldate, "edate", "ldate", "&Date", 2, 117, 10, false, 1, 0, 133},
        {&eutcf, &lutcf, "eutcf", "lutcf", "&UTC", 3, 43, 5, false, 2, 0, 258},
        {&ersts, &lRSTs, "ersts", "lRSTs", "R&ST s", 6, 117, 0, true, 3, 0, 360},
        {&erstr, &lRSTr, "erstr", "lRSTr", "&RST r", 7, 117, 0, true, 4, 0, 485},
        {&eRSTwkd, &lRSTwkd, "eRSTwkd", "lRSTwkd", "R w", 28, 41, 10, true, 5, 0, 610},
        {&ename, &lname, "ename", "lname", "&Name", 8, 213, 0, false, 6, 1, 8},
        {&eqth, &lqth, "eqth", "lqth", "QTH", 21, 213, 0, false, 7, 1, 229},
        {&eloc, &lloc, "eloc", "lloc", "&Loc", 15, 73, 6, true, 8, 1, 450},
        {&efreq1, &lfreq1, "efreq1", "lfreq1", "Freq &1", 4, 73, 0, false, 9, 2, 8},
        {&efreq2, &lfreq2, "efreq2", "lfreq2", "Freq 2", 12, 73, 0, false, 10, 2, 89},
        {&eMode, &lMode, "eMode", "lMode", "&Mode", 5, 57, 6, true, 11, 2, 170},
        {&esat, &lsat, "esat", "lsat", "SAT", 13, 73, 6, true, 12, 2, 255},
        {&edok, &ldok, "edok", "ldok", "D&OK", 18, 89, 0, true, 13, 2, 336},
        {&edig, &ldig, "edig", "ldig", "DIG", 34, 105, 6, true, 14, 3, 8},
        {&eagcw, &lagcw, "eagcw", "lagcw", "AGCW", 33, 105, 6, true, 15, 3, 121},
        {&emf, &lmf, "emf", "lmf", "MF", 36, 105, 4, true, 16, 3, 234},
        {&eexcall, &lexcall, "eexcall", "lexcall", "ExCall", 35, 97, 0, true, 17, 3, 347},
        {&eiotanr, &liotanr, "eiotanr", "liotanr", "&IOTA", 27, 81, 0, true, 18, 3, 452},
        {&eqslvia, &lqslvia, "eqslvia", "lqslvia", "QSL &via", 9, 81, 0, true, 19, 4, 8},
        {&especial, &lspecial, "especial", "lspecial", "S&pecial", 19, 97, 0, true, 20, 4, 114},
        {&eQSLw, &lQSLw, "eQSLw", "lQSLw", "&QSL s", 23, 25, 1, false, 21, 4, 219},
        {&eqslr, &lqslr, "eqslr", "lqslr", "r", 22, 23, 1, true, 22, 4, 266},
        {&eremarks, &lremarks, "eremarks", "lremarks", "R&EM", 10, 311, 0, false, 23, 5, 8},
        {&ecallrem, &lcallrem, "ecallrem", "lcallrem", "Call Rem", 37, 229, 0, false, 24, 5, 327},
        {&estate, &lstate, "estate", "lstate", "US State", 26, 33, 2, true, 25, 4, 297},
        {&eCounty, &lCounty, "eCounty", "lCounty", "County", 25, 121, 6, true, 26, 4, 357},
        {&estn, &lstn, "estn", "lstn", "Stn", 46, 23, 2, true, 27, 4, 504},
        {&epwr, &lpwr, "epwr", "lpwr", "Pwr", 14, 49, 0, false, 28, 2, 450},
        {&eutct, &lutct, "eutct", "lutct", "End", 11, 43, 5, false, 29, 0, 309},
    };
    // The loop only appends, so without this a second build would list every field twice.
    EntryFields.clear();
    for (const TPlace& p : places) {
        // Row 0 puts the label at 4 and the field at 19. Row 5, the last, gives 204 and 219, so
        // its field ends at 240, just above the data panel that starts at 252.
        const int top = 4 + p.Row * RowHeight;
        PlaceLabel(*p.Label, p.LabelName, p.Caption, p.Tag, p.Left, top, p.Width);
        p.Edit->SetName(p.EditName);
        p.Edit->SetTag(p.Tag);
        p.Edit->SetBounds(p.Left, top + 15, p.Width, EditHeight);
        p.Edit->SetMaxLength(p.MaxLength);
        // From here on the field belongs to the entry proper: BindHandlers, FocusedEntryField and
        // MoveFocus all work through this list. A layout that drops a field only hides it and
        // leaves its entry in place.
        EntryFields.push_back({p.Edit, p.Label, p.TabOrder, p.Upper});
    }
    // Each label may use the room up to the next field of its row.
    for (const TPlace& p : places) {
        // The last field of a row has no neighbour and keeps 120. For eutcf at 258 the next field
        // is eutct at 309, which leaves 309 - 258 - 4 = 47.
        int room = 120;
        for (const TPlace& q : places)
            if (q.Row == p.Row && q.Left > p.Left) room = std::min(room, q.Left - p.Left - 4);
        // The field's own width is the least a label gets: ename stays at 213 although its room is
        // capped at 120, while eQSLw grows from 25 to 43.
        p.Label->SetWidth(std::max(p.Width, room));
    }
    edate.SetPictureMask("DD.MM.YYYY");
    eutcf.SetPictureMask("HH:MM");
    eutct.SetPictureMask("HH:MM");
    efreq1.SetDataType(dtReal);
    efreq2.SetDataType(dtReal);
    eQSLw.SetDataType(dtChar);
    eqslr.SetDataType(dtChar);
    estn.SetDataType(dtString);
    eMode.SetUpCaseText(2);
    eCounty.SetUpCaseText(2);
    // Only in SWL logging.
    eRSTwkd.SetVisible(false);
    // MoveFocus skips a field that is hidden or disabled, so tab order 5 is passed over and the
    // Down key goes from erstr (4) straight to ename (6).
    eRSTwkd.SetEnabled(false);
    lRSTwkd.SetVisible(false);

    // List buttons carry their field's number too.
    struct TListButton {
        TSpeedButton* Button;
        const char* Name;
        TkdEdit* Field;
    };
    const TListButton buttons[] = {
        {&btnHoleDOK, "btnHoleDOK", &edok},          {&btnHoleIOTA, "btnHoleIOTA", &eiotanr},
        {&btnHoleQslVia, "btnHoleQslVia", &eqslvia}, {&btnHolestate, "btnHolestate", &estate},
        {&btnHoleCounty, "btnHoleCounty", &eCounty}, {&btnHoleStn, "btnHoleStn", &estn},
        {&btnHoleMode, "btnHoleMode", &eMode},
    };
    // Has to follow the loop over the places, since tag and position are read back from the
    // finished field. For edok, 336 + 89 puts the button at 425, touching the field's right edge.
    for (const TListButton& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetTag(b.Field->Tag());
        b.Button->SetCaption("...");
        b.Button->SetBounds(b.Field->Left() + b.Field->Width(), b.Field->Top(), ListButtonWidth, EditHeight);
    }
    // The mode button and the band button have a use only in the compact layout, which places and
    // shows them.
    btnHoleMode.SetVisible(false);
    btnBand.SetName("btnBand");
    btnBand.SetVisible(false);
    btnLocRechner.SetName("btnLocRechner");
    btnLocRechner.SetCaption("L");
    btnLocRechner.SetBounds(eloc.Left() + eloc.Width() + 2, eloc.Top(), 21, EditHeight);
    btnLocRechner.SetTag(NoHighlightTag);

    for (TLabel* mark : {&lLocNeu, &lStateNeu, &lCountyNeu}) {
        // These marks are meant to stay red. Without this tag they would count among the labels
        // that ResetLabelColours may set back to the normal colour.
        mark->SetTag(NoHighlightTag);
        mark->SetCaption("neu");
        mark->Font().SetColor(clRed);
        mark->SetTransparent(true);
        mark->SetVisible(false);
    }
    lLocNeu.SetName("lLocNeu");
    lLocNeu.SetBounds(eloc.Left() + 30, eloc.Top() - 15, 30, 14);
    lStateNeu.SetName("lStateNeu");
    // Below the field, unlike the other two marks, which stand on the caption line. The caption
    // "US State" has only 56 pixels before the next field and leaves no room beside it.
    lStateNeu.SetBounds(estate.Left(), estate.Top() + EditHeight, 30, 14);
    lCountyNeu.SetName("lCountyNeu");
    lCountyNeu.SetBounds(eCounty.Left() + 50, eCounty.Top() - 15, 30, 14);
}

void TLogEingabeZX::BuildDataPanel() {
    // The panel covers the part of the entry area below the last row of fields: it starts at 252
    // and is 372 - 252 = 120 high.
    PlainPanel(panelMitteDaten, "panelMitteDaten", 0, 252, EditorWidth, EditorHeight - 252);
    panelMitteDaten.SetBevelOuter(bvLowered);
    // Rows are 26 apart, which leaves 5 pixels between fields of height 21. Labels stand 3 pixels
    // lower than their field so that the 14-pixel text sits in its middle.
    const int row1 = 6, row2 = 32, row3 = 58, row4 = 84;
    PlaceLabel(lLandCaption, "lLandCaption", "Region:", NoHighlightTag, 8, row1 + 3, 50);
    DisplayField(eLand, "eLand", 60, row1, 220);
    // The literal is split in two because a hex escape takes in all hex digits that follow it.
    // Written in one piece, the "f" of "fix" would be read as part of the character code.
    PlaceLabel(lPrefixCaption, "lPrefixCaption",
               "Pr\xE4"
               "fix:",
               NoHighlightTag, 8, row2 + 3, 50);
    DisplayField(ePrefix, "ePrefix", 60, row2, 220);
    PlaceLabel(lDXCC, "lDXCC", "DXCC", NoHighlightTag, 290, row1 + 3, 44);
    DisplayField(eDXCC, "eDXCC", 336, row1, 57);
    eDXCC.SetMaxLength(6);
    btnHoleDXCC.SetName("btnHoleDXCC");
    btnHoleDXCC.SetCaption("...");
    btnHoleDXCC.SetBounds(394, row1, ListButtonWidth, EditHeight);
    DisplayField(eDXCCneu, "eDXCCneu", 414, row1, 48);
    PlaceLabel(lContinent, "lContinent", "Kont.", NoHighlightTag, 290, row2 + 3, 44);
    DisplayField(eContinent, "eContinent", 336, row2, 30);
    PlaceLabel(lWAZ, "lWAZ", "WAZ", NoHighlightTag, 370, row2 + 3, 34);
    DisplayField(eWAZ, "eWAZ", 406, row2, 25);
    eWAZ.SetMaxLength(2);
    PlaceLabel(lITU, "lITU", "ITU", NoHighlightTag, 435, row2 + 3, 26);
    DisplayField(eITU, "eITU", 463, row2, 25);
    eITU.SetMaxLength(2);
    PlaceLabel(lIOTAName, "lIOTAName", "IOTA:", NoHighlightTag, 8, row3 + 3, 50);
    DisplayField(eIOTAName, "eIOTAName", 60, row3, 170);
    DisplayField(eIOTAneu, "eIOTAneu", 232, row3, 48);
    PlaceLabel(lDOKName, "lDOKName", "DOK:", NoHighlightTag, 290, row3 + 3, 44);
    DisplayField(eDOKName, "eDOKName", 336, row3, 118);
    DisplayField(eDOKNeu, "eDOKNeu", 456, row3, 48);
    PlaceLabel(lLDKName, "lLDKName", "LDK:", NoHighlightTag, 8, row4 + 3, 50);
    DisplayField(eLDKName, "eLDKName", 60, row4, 170);
    DisplayField(eLDKNeu, "eLDKNeu", 232, row4, 48);
    PlaceLabel(lBeam, "lBeam", "Beam", NoHighlightTag, 290, row4 + 3, 44);
    DisplayField(eBeam, "eBeam", 336, row4, 40);
    eBeam.SetDataType(dtInteger);
    eBeam.SetPictureMask("###");
    PlaceLabel(lEntf, "lEntf", "km", NoHighlightTag, 380, row4 + 3, 22);
    DisplayField(eEntf, "eEntf", 404, row4, 56);
    eEntf.SetDataType(dtInteger);
    eEntf.SetPictureMask("#####");
    // These marks are edit fields and not labels, so the label highlighting never touches their
    // red.
    for (TkdEdit* mark : {&eDXCCneu, &eIOTAneu, &eDOKNeu, &eLDKNeu}) {
        mark->Font().SetColor(clRed);
        mark->Font().SetStyle(fsBold);
    }

    PlainPanel(panelLocal, "panelLocal", 464, row4, 50, EditHeight);
    lLocal.SetName("lLocal");
    lLocal.SetTag(NoHighlightTag);
    lLocal.SetBounds(2, 3, 46, 14);

    PlainPanel(panelUntenDarstellen, "panelUntenDarstellen", 520, row1, 150, 44);
    PlaceLabel(lUntenDarstellen, "lUntenDarstellen", "unten darstellen", NoHighlightTag, 2, 0, 140);
    comboUnten.SetName("comboUnten");
    comboUnten.SetStyle(csDropDownList);
    comboUnten.SetBounds(2, 16, 144, EditHeight);
    // The choice is read by its position, so the order is part of the meaning: "nur Logbuch" is 0
    // and "Log & Runde" is 6. An entry put in between would shift the ones after it.
    comboUnten.SetItems({"nur Logbuch", "Log & Statistik", "Log & DXCluster", "Log & Karte", "Log & SAT",
                         "unten nichts", "Log & Runde"});

    PlainPanel(panelCAT, "panelCAT", 522, row3, 80, EditHeight);
    btnCATan.SetName("btnCATan");
    btnCATan.SetCaption("CAT");
    btnCATan.SetBounds(0, 0, 40, EditHeight);
    btnCATaus.SetName("btnCATaus");
    btnCATaus.SetCaption("aus");
    btnCATaus.SetBounds(40, 0, 40, EditHeight);
    btnQSLFoto.SetName("btnQSLFoto");
    btnQSLFoto.SetCaption("QSL");
    btnQSLFoto.SetBounds(606, row3, 40, EditHeight);
    btnQSLFoto2.SetName("btnQSLFoto2");
    btnQSLFoto2.SetVisible(false);

    PlainPanel(panelKlein, "panelKlein", 680, 4, 104, 108);
    panelKlein.SetBevelOuter(bvLowered);
    for (TPanel* small :
         {&panelKleinFlagge, &panelKleinKarte, &panelKleinSat, &panelKleinCluster, &panelKleinLandInfo}) {
        small->SetBevelOuter(bvNone);
        small->SetBounds(0, 0, 104, 108);
        // The five small panels lie on the same spot, so only one should be visible at a time. The
        // flag is the one shown at the start.
        small->SetVisible(small == &panelKleinFlagge);
    }
    panelKleinFlagge.SetName("panelKleinFlagge");
    panelKleinKarte.SetName("panelKleinKarte");
    panelKleinSat.SetName("panelKleinSat");
    panelKleinCluster.SetName("panelKleinCluster");
    panelKleinLandInfo.SetName("panelKleinLandInfo");
    int left = 522;
    for (TSpeedButton* b : {&btnKleinKarte, &btnKleinSat, &btnKleinCluster}) {
        b->SetBounds(left, row4, 24, EditHeight);
        // Speed buttons with the same group index release each other. AllowAllUp also lets a
        // second click release the pressed one, so that none of them is down; all buttons of the
        // group need the same setting.
        b->SetGroupIndex(1);
        b->SetAllowAllUp(true);
        b->SetTag(NoHighlightTag);
        left += 25;
    }
    btnKleinKarte.SetName("btnKleinKarte");
    btnKleinKarte.SetCaption("K");
    btnKleinSat.SetName("btnKleinSat");
    btnKleinSat.SetCaption("S");
    btnKleinCluster.SetName("btnKleinCluster");
    btnKleinCluster.SetCaption("C");
    btnKleinLandInfo.SetName("btnKleinLandInfo");
    btnKleinLandInfo.SetCaption("i");
    btnKleinLandInfo.SetTag(NoHighlightTag);
    // The compact layout shows it in the place of the satellite button.
    btnKleinLandInfo.SetBounds(547, row4, 24, EditHeight);
    btnKleinLandInfo.SetGroupIndex(1);
    btnKleinLandInfo.SetAllowAllUp(true);
    btnKleinLandInfo.SetVisible(false);
    // All five panels share one place, so the other four are hidden before this one is shown.
    // UpdateSidePanels runs last, when the visible flags already hold the new choice.
    btnKleinLandInfo.OnClick = [this](TObject*) {
        // Country information instead of the flag or the map.
        for (TPanel* p : {&panelKleinFlagge, &panelKleinKarte, &panelKleinSat, &panelKleinCluster})
            p->SetVisible(false);
        panelKleinLandInfo.SetVisible(true);
        UpdateSidePanels(false);
    };
    btnKarteEinstellungen.SetName("btnKarteEinstellungen");
    btnKarteEinstellungen.SetVisible(false);
}

void TLogEingabeZX::BuildPages() {
    pControlWeitere.SetName("pControlWeitere");
    pControlWeitere.SetBounds(EditorWidth, ButtonBarHeight, PagesWidth, EditorHeight);
    tabCall.SetCaption("Call-F5");
    tabNotiz.SetCaption("Notiz-F6");
    tabStn.SetCaption("Stn-F7");
    tabWeitereRAC.SetCaption("Callbook-F8");
    tabWeitere.SetCaption("...-F4");
    tabStat.SetCaption("Stat");
    tabCall.SetName("tabCall");
    tabNotiz.SetName("tabNotiz");
    tabStn.SetName("tabStn");
    tabWeitereRAC.SetName("tabWeitereRAC");
    tabWeitere.SetName("tabWeitere");
    tabStat.SetName("tabStat");

    TLabel* memberLabels[] = {&lM1, &lM2, &lM3, &lM4, &lM5, &lM6};
    TkdEdit* members[] = {&eM1, &eM2, &eM3, &eM4, &eM5, &eM6};
    // The members of both arrays belong together by index, and i + 1 gives the number in the
    // names: i = 0 is lM1 with eM1. The last field ends at 8 + 5 * 26 + 21 = 159, above the save
    // button at 170.
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        PlaceLabel(*memberLabels[i], "lM" + n, "M" + n, 0, 8, 10 + i * 26, 90);
        members[i]->SetName("eM" + n);
        members[i]->SetBounds(100, 8 + i * 26, 110, EditHeight);
    }
    btnSaveCalldaten.SetName("btnSaveCalldaten");
    btnSaveCalldaten.SetCaption("Mitgliedschaften speichern");
    btnSaveCalldaten.SetBounds(8, 170, 202, 25);

    PlaceLabel(lLogNotiz, "lLogNotiz", "Log-Notiz", 0, 8, 4, 200);
    memoLogNotiz.SetName("memoLogNotiz");
    memoLogNotiz.SetBounds(8, 20, 206, 90);
    PlaceLabel(lCallNotiz, "lCallNotiz", "Call-Notiz", 0, 8, 114, 200);
    memoCallNotiz.SetName("memoCallNotiz");
    memoCallNotiz.SetBounds(8, 130, 206, 90);
    memoCallNotiz.SetMaxLength(282);
    btnSaveNotizen.SetName("btnSaveNotizen");
    btnSaveNotizen.SetCaption("Notizen speichern");
    btnSaveNotizen.SetBounds(8, 226, 206, 25);

    struct TOwn {
        TLabel* Label;
        TkdEdit* Edit;
        const char* LabelName;
        const char* EditName;
        const char* Caption;
    };
    const TOwn own[] = {{&lEigLoc, &eEigLoc, "lEigLoc", "eEigLoc", "eigener Loc"},
                        {&lMyAnt, &eMyAnt, "lMyAnt", "eMyAnt", "Antenne"},
                        {&lMyTRX, &eMyTRX, "lMyTRX", "eMyTRX", "TRX"},
                        {&lMyPWR, &eMyPWR, "lMyPWR", "eMyPWR", "Leistung"}};
    int top = 8;
    // The running top goes on below the loop: four rows of 26 take it from 8 to 112, which puts
    // the remark's label at 114, its memo at 130 and the save button at 216. A fifth row here
    // moves all of these down.
    for (const TOwn& o : own) {
        PlaceLabel(*o.Label, o.LabelName, o.Caption, 0, 8, top + 3, 80);
        o.Edit->SetName(o.EditName);
        o.Edit->SetBounds(90, top, 124, EditHeight);
        top += 26;
    }
    eEigLoc.SetMaxLength(6);
    PlaceLabel(lMyStnBem, "lMyStnBem", "Stationsbemerkung", 0, 8, top + 2, 200);
    eMyStnBem.SetName("eMyStnBem");
    eMyStnBem.SetBounds(8, top + 18, 206, 80);
    btnSaveEigDaten.SetName("btnSaveEigDaten");
    btnSaveEigDaten.SetCaption("Eigene Daten speichern");
    btnSaveEigDaten.SetBounds(8, top + 104, 206, 25);

    PlainPanel(panelCallbook, "panelCallbook", 0, 0, PagesWidth - 8, EditorHeight - 30);

    PlaceLabel(lLDK, "lLDK", "LDK", 0, 8, 11, 80);
    eLDK.SetName("eLDK");
    eLDK.SetBounds(90, 8, 100, EditHeight);
    // With the button at 191 and 17 wide, this row ends at 208, the same right edge as the fields
    // below it (90 + 118). FitPageLabels relies on that common edge.
    btnHoleLDK.SetName("btnHoleLDK");
    btnHoleLDK.SetCaption("...");
    btnHoleLDK.SetBounds(191, 8, ListButtonWidth, EditHeight);
    TLabel* logLabels[] = {&lL1, &lL2, &lL3, &lL4, &lL5, &lL6};
    TkdEdit* logs[] = {&eL1, &eL2, &eL3, &eL4, &eL5, &eL6};
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        PlaceLabel(*logLabels[i], "lL" + n, "L" + n, 0, 8, 37 + i * 26, 80);
        logs[i]->SetName("eL" + n);
        logs[i]->SetBounds(90, 34 + i * 26, 118, EditHeight);
    }
    PlainPanel(panelStatSeite, "panelStatSeite", 0, 0, PagesWidth - 8, EditorHeight - 30);
    pControlWeitere.SetActivePage(&tabStat);
}

// Caption bar, list and button bar fill the height together: 20 + 240 + 40 = 300. The panels on
// the right begin with no width and hidden, as their share is given out only when the lower area
// is laid out.
void TLogEingabeZX::BuildLowerArea() {
    const int top = ButtonBarHeight + EditorHeight + 1;
    const int width = EditorWidth + PagesWidth;
    PlainPanel(panelUnten, "panelUnten", 0, top, width, LowerHeight);
    PlainPanel(paneluntenlinks, "paneluntenlinks", 0, 0, width, LowerHeight);
    PlainPanel(panelLogbuch, "panelLogbuch", 0, 0, width, LowerHeight);
    PlainPanel(panelLogbuchOben, "panelLogbuchOben", 0, 0, width, 20);
    panelLogbuchOben.SetColor(clNavy);
    lLogbuchCaption.SetName("lLogbuchCaption");
    lLogbuchCaption.SetTag(NoHighlightTag);
    lLogbuchCaption.SetTransparent(true);
    lLogbuchCaption.Font().SetColor(clWhite);
    lLogbuchCaption.SetBounds(6, 3, 400, 14);
    lLogbuchLoc.SetName("lLogbuchLoc");
    lLogbuchLoc.SetTag(NoHighlightTag);
    lLogbuchLoc.SetTransparent(true);
    lLogbuchLoc.Font().SetColor(clWhite);
    lLogbuchLoc.SetBounds(420, 3, 100, 14);
    BrowLogbuch.SetName("BrowLogbuch");
    BrowLogbuch.SetBounds(0, 20, width, LowerHeight - 20 - 40);
    PlainPanel(panelLogbuchUnten, "panelLogbuchUnten", 0, LowerHeight - 40, width, 40);
    btnLexikon.SetName("btnLexikon");
    btnLexikon.SetCaption("Lexikon");
    btnLexikon.SetBounds(0, 7, 57, 26);
    lLogEintraege.SetName("lLogEintraege");
    lLogEintraege.SetTag(NoHighlightTag);
    lLogEintraege.SetBounds(77, 13, 100, 14);
    lLogbucheintraege.SetName("lLogbucheintraege");
    lLogbucheintraege.SetTag(NoHighlightTag);
    lLogbucheintraege.SetBounds(180, 13, 70, 14);
    struct TListButton {
        TButton* Button;
        const char* Name;
        const char* Caption;
    };
    // Placed from the right edge: "Spalten", "Zoom", "Suche", "Löschen", "Ändern", "Eingang", "Neu".
    const TListButton listButtons[] = {
        {&btnLogbuchSetup, "btnLogbuchSetup", "Spalten"},
        {&btnLogbuchZoom, "btnLogbuchZoom", "Zoom"},
        {&btnLogbuchSuche, "btnLogbuchSuche", "Suche"},
        {&btnLogbuchLoeschen, "btnLogbuchLoeschen", "L\xF6schen"},
        {&btnLogbuchAendern, "btnLogbuchAendern", "\xC4ndern"},
        {&btnLogbuchEingang, "btnLogbuchEingang", "Eingang"},
        {&btnLogbuchNeu, "btnLogbuchNeu", "Neu"},
    };
    // Runs leftwards with one pixel between the buttons. At the design width of 1020 the first
    // button stands at 945 and the seventh, "Neu", at 519. panelLogbuchUntenResize repeats this
    // with the bar's real width.
    int right = width - 5;
    for (const TListButton& b : listButtons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        right -= 70;
        b.Button->SetBounds(right, 7, 70, 26);
        right -= 1;
    }
    SplitterUnten.SetName("SplitterUnten");
    SplitterUnten.SetBevelOuter(bvNone);
    SplitterUnten.SetVisible(false);
    PlainPanel(paneluntenrechts, "paneluntenrechts", width, 0, 0, LowerHeight);
    paneluntenrechts.SetVisible(false);
    PlainPanel(paneluntenrechtsstat, "paneluntenrechtsstat", 0, 0, 0, LowerHeight);
    PlainPanel(panelUntenrechtsKarte, "panelUntenrechtsKarte", 0, 0, 0, LowerHeight);
    PlainPanel(panelUntenrechtsSAT, "panelUntenrechtsSAT", 0, 0, 0, LowerHeight);
    PlainPanel(paneluntenrechtscluster, "paneluntenrechtscluster", 0, 0, 0, LowerHeight);
    PlainPanel(paneluntenrechtsRunde, "paneluntenrechtsRunde", 0, 0, 0, LowerHeight);
    PlainPanel(panelClusteroben, "panelClusteroben", 0, 0, 0, 20);
    PlainPanel(panelsatlistkopf, "panelsatlistkopf", 0, 0, 0, 14);
    lClustercaption.SetName("lClustercaption");
    lClustercaption.SetTag(NoHighlightTag);
    lCaptionRunde.SetName("lCaptionRunde");
    lCaptionRunde.SetTag(NoHighlightTag);
    lCaptionRunde.SetCaption("Runde");
    for (TPanel* p : {&paneluntenrechtsstat, &panelUntenrechtsKarte, &panelUntenrechtsSAT,
                      &paneluntenrechtscluster, &paneluntenrechtsRunde})
        p->SetVisible(false);
}

// Needs the finished controls, since the loop below takes its fields and labels from EntryFields.
void TLogEingabeZX::BindHandlers() {
    OnKeyDown = BindEvent(this, &TLogEingabeZX::FormKeyDown);
    OnShow = BindEvent(this, &TLogEingabeZX::FormShow);
    OnClose = BindEvent(this, &TLogEingabeZX::FormClose);
    OnCreate = BindEvent(this, &TLogEingabeZX::FormCreate);
    OnResize = BindEvent(this, &TLogEingabeZX::FormResize);
    // The list buttons open the reference-table pickers.
    BindRefPickerButtons(*this);
    for (TEntryFieldInfo& field : EntryFields) {
        // Leaving a field runs Post_Edit. When Return saves the QSO the focus does not leave the
        // field, which is why ecallKeyDown calls Post_Edit itself before saving.
        field.Edit->OnExit = BindEvent(this, &TLogEingabeZX::Post_Edit);
        field.Edit->OnEnter = BindEvent(this, &TLogEingabeZX::ecallEnter);
        field.Edit->OnKeyDown = BindEvent(this, &TLogEingabeZX::ecallKeyDown);
        field.Edit->OnKeyPress = BindEvent(this, &TLogEingabeZX::ecallKeyPress);
        field.Edit->OnClick = BindEvent(this, &TLogEingabeZX::ecallClick);
        field.Edit->OnMouseEnter = BindEvent(this, &TLogEingabeZX::ecallMouseMove);
        field.Label->OnClick = BindEvent(this, &TLogEingabeZX::Label1Click);
        field.Label->OnMouseEnter = BindEvent(this, &TLogEingabeZX::Label1MouseMove);
    }
    // Fields outside the entry area that are left like entry fields.
    for (TkdEdit* edit :
         {&eDXCC, &eWAZ, &eITU, &eContinent, &eEigLoc, &eMyAnt, &eMyTRX, &eMyPWR, &eLDK, &eL1, &eL2,
          &eL3,   &eL4,  &eL5,  &eL6,        &eM1,     &eM2,    &eM3,    &eM4,    &eM5,  &eM6}) {
        // The same fields are listed in FocusedEntryField and both lists should change together.
        // No OnKeyPress is bound here, so typing in them passes neither the capitals nor the key
        // filter of ecallKeyPress.
        edit->OnExit = BindEvent(this, &TLogEingabeZX::Post_Edit);
        edit->OnEnter = BindEvent(this, &TLogEingabeZX::ecallEnter);
        // These fields have no place in the tab order. MoveFocus sends Down or Return from here to
        // the first entry field and Up to the last one.
        edit->OnKeyDown = BindEvent(this, &TLogEingabeZX::ecallKeyDown);
        if (TLabel* label = LabelOf(edit)) {
            label->OnClick = BindEvent(this, &TLogEingabeZX::Label1Click);
            label->OnMouseEnter = BindEvent(this, &TLogEingabeZX::Label1MouseMove);
        }
    }
    btndefault.OnClick = BindEvent(this, &TLogEingabeZX::btndefaultClick);
    btnLEHilfe.OnClick = BindEvent(this, &TLogEingabeZX::btnLEHilfeClick);
    btnDatum.OnClick = BindEvent(this, &TLogEingabeZX::btnDatumClick);
    btnLEKarte.OnClick = BindEvent(this, &TLogEingabeZX::btnLEKarteClick);
    btnLESat.OnClick = BindEvent(this, &TLogEingabeZX::btnLESatClick);
    btnLENotiz.OnClick = BindEvent(this, &TLogEingabeZX::btnLENotizClick);
    btnLECallbook.OnClick = BindEvent(this, &TLogEingabeZX::btnLECallbookClick);
    btnLELabel.OnClick = BindEvent(this, &TLogEingabeZX::btnLELabelClick);
    btnLEStats.OnClick = BindEvent(this, &TLogEingabeZX::btnLEStatsClick);
    btnSpeichern.OnClick = BindEvent(this, &TLogEingabeZX::btnSpeichernClick);
    btnSaveCalldaten.OnClick = BindEvent(this, &TLogEingabeZX::btnSaveCalldatenClick);
    btnSaveNotizen.OnClick = BindEvent(this, &TLogEingabeZX::btnSaveNotizenClick);
    btnSaveEigDaten.OnClick = BindEvent(this, &TLogEingabeZX::btnSaveEigDatenClick);
    btnLog.OnClick = BindEvent(this, &TLogEingabeZX::btnLogClick);
    btnLEClear.OnClick = BindEvent(this, &TLogEingabeZX::btnLEClearClick);
    btnLogVorgabe.OnClick = BindEvent(this, &TLogEingabeZX::btnLogVorgabeClick);
    btnLEEnde.OnClick = BindEvent(this, &TLogEingabeZX::btnLEEndeClick);
    btnLogbuchNeu.OnClick = BindEvent(this, &TLogEingabeZX::btnLogbuchNeuClick);
    comboUnten.OnChange = BindEvent(this, &TLogEingabeZX::comboUntenChange);
    UTCTimer.OnTimer = BindEvent(this, &TLogEingabeZX::UTCTimerTimer);
    BindLowerListCommands();
    BindTypingAids();
    BuildFieldMenus();
}

namespace {

// The top is that of the label; the field goes 15 pixels below it, as in BuildEntryArea. A label
// gets at least 40 pixels so that the caption of a narrow field such as eqslr (23) still fits.
// Heights stay as they are.
void MoveField(TkdEdit& edit, TLabel& label, int left, int top, int width) {
    edit.SetBounds(left, top + 15, width, edit.Height());
    label.SetBounds(left, top, std::max(width, 40), label.Height());
}

} // namespace

// Layout variant 1: fewer fields, the band beside the frequency, the map below.
void TLogEingabeZX::ApplyCompactLayout() {
    // Call this before the first ScaleEntryLayout, which records the places once and scales from
    // that record ever after. Places changed later would be overwritten by the recorded ones.
    btnLog.SetVisible(false);
    btnLESat.SetVisible(false);
    btnLogbuchSetup.SetVisible(false);
    btnLogbuchZoom.SetVisible(false);
    panelUntenDarstellen.SetVisible(false);
    btnKleinSat.SetVisible(false);
    btnKleinCluster.SetVisible(false);
    btnKleinLandInfo.SetVisible(true);
    // Hidden fields stay in EntryFields and keep their tab order; MoveFocus passes over them.
    // Their list buttons are separate controls and have to be hidden on their own below.
    for (auto [edit, label] : std::initializer_list<std::pair<TkdEdit*, TLabel*>>{{&edig, &ldig},
                                                                                  {&eagcw, &lagcw},
                                                                                  {&emf, &lmf},
                                                                                  {&ecallrem, &lcallrem},
                                                                                  {&eexcall, &lexcall},
                                                                                  {&estate, &lstate},
                                                                                  {&eCounty, &lCounty},
                                                                                  {&estn, &lstn},
                                                                                  {&epwr, &lpwr},
                                                                                  {&esat, &lsat},
                                                                                  {&eutct, &lutct}}) {
        edit->SetVisible(false);
        label->SetVisible(false);
    }
    btnHolestate.SetVisible(false);
    btnHoleCounty.SetVisible(false);
    btnHoleStn.SetVisible(false);

    // The second frequency field holds the band.
    lfreq2.SetCaption("Band");
    // The field was built for a number. A band is text, so both the type and the mask have to go
    // before one can be entered.
    efreq2.SetDataType(dtString);
    efreq2.SetPictureMask("");
    const int row2 = 4 + 2 * RowHeight, row3 = 4 + 3 * RowHeight, row4 = 4 + 4 * RowHeight;
    // The places on this row follow from each other: the band field ends at 89 + 57 = 146, where
    // its button starts, and the mode field at 168 + 57 = 225, where the next button starts.
    MoveField(efreq2, lfreq2, 89, row2, 57);
    btnBand.SetBounds(146, row2 + 15, ListButtonWidth, EditHeight);
    btnBand.SetCaption("...");
    btnBand.SetVisible(true);
    MoveField(eMode, lMode, 168, row2, 57);
    btnHoleMode.SetBounds(225, row2 + 15, ListButtonWidth, EditHeight);
    btnHoleMode.SetVisible(true);
    // Taken before especial is itself set to this width a few lines down: 97 - 30 = 67. Running
    // the method a second time would start from 67 and narrow the fields again.
    const int narrow = especial.Width() - 30;
    MoveField(edok, ldok, 250, row2, narrow);
    btnHoleDOK.SetBounds(250 + narrow, row2 + 15, ListButtonWidth, EditHeight);
    // The area caption ("DOK/Gebiet1" and the like) has the rest of the row.
    ldok.SetWidth(140);
    MoveField(eremarks, lremarks, 8, row3, ename.Width());
    MoveField(especial, lspecial, 229, row3, narrow);
    // Six pixels after especial: 229 + 67 + 6 = 302. The field after it starts another 67 + 23
    // further on, at 392, where the 23 is the list button of 17 and a gap of 6.
    MoveField(eiotanr, liotanr, 229 + narrow + 6, row3, narrow);
    btnHoleIOTA.SetBounds(eiotanr.Left() + narrow, row3 + 15, ListButtonWidth, EditHeight);
    MoveField(eqslvia, lqslvia, eiotanr.Left() + narrow + 23, row3, narrow);
    btnHoleQslVia.SetBounds(eqslvia.Left() + narrow, row3 + 15, ListButtonWidth, EditHeight);
    MoveField(eQSLw, lQSLw, 8, row4, eQSLw.Width());
    MoveField(eqslr, lqslr, 58, row4, eqslr.Width());

    lremarks.SetCaption("B&em.");
    lloc.SetCaption("&Loc.");
    lqth.SetCaption("Ort");
    lfreq1.SetCaption("Freq.");
    ldate.SetCaption("Datum");
    lLandCaption.SetCaption("Land:");
    panelLocal.SetCaption("GSt.:");
    lPrefixCaption.SetVisible(false);
    ePrefix.SetVisible(false);
    // Read straight from the bytes of the project record as a length-prefixed string of at most 6
    // characters. The offset holds only as long as the record's layout does.
    // panelLogbuchUntenResize later moves this label to the right end of the title bar.
    lLogbuchLoc.SetCaption(GetShortStr(reinterpret_cast<const uint8_t*>(&ProjectRecord()) + 3418, 6));
}

// Layout variant 2: the main fields in a short tab order, the rest hidden.
void TLogEingabeZX::ApplyReducedLayout() {
    // As in the compact layout, these fields are hidden but remain in EntryFields. Like that
    // layout, this one has to be applied before ScaleEntryLayout first records the places.
    for (auto [edit, label] : std::initializer_list<std::pair<TkdEdit*, TLabel*>>{{&ecallrem, &lcallrem},
                                                                                  {&efreq2, &lfreq2},
                                                                                  {&esat, &lsat},
                                                                                  {&especial, &lspecial},
                                                                                  {&eqslvia, &lqslvia},
                                                                                  {&estate, &lstate},
                                                                                  {&eCounty, &lCounty},
                                                                                  {&estn, &lstn},
                                                                                  {&epwr, &lpwr},
                                                                                  {&eiotanr, &liotanr},
                                                                                  {&edig, &ldig},
                                                                                  {&eagcw, &lagcw},
                                                                                  {&emf, &lmf},
                                                                                  {&eexcall, &lexcall}}) {
        edit->SetVisible(false);
        label->SetVisible(false);
    }
    for (TControl* c : std::initializer_list<TControl*>{
             &btnHoleIOTA, &btnHoleQslVia, &btnHolestate, &btnHoleCounty, &btnHoleStn, &lIOTAName, &eIOTAName,
             &eIOTAneu, &lWAZ, &eWAZ, &lITU, &eITU, &btnHoleDXCC, &btnKleinKarte, &btnKleinSat,
             &btnKleinCluster, &btnLocRechner})
        c->SetVisible(false);
    panelCAT.SetVisible(true);
    btnQSLFoto.SetVisible(true);

    // Two columns; the tab order follows them.
    struct TReduced {
        TkdEdit* Edit;
        TLabel* Label;
        int TabOrder;
        int Left;
        int Row;
    };
    // Each field keeps the width it was built with; only place and tab order change. With that,
    // eutcf runs from 133 to 176 and efreq1 can follow at 184.
    const TReduced fields[] = {
        {&ecall, &lcall, 0, 8, 0},    {&ersts, &lRSTs, 1, 133, 0},  {&erstr, &lRSTr, 2, 258, 0},
        {&edate, &ldate, 3, 8, 1},    {&eutcf, &lutcf, 4, 133, 1},  {&efreq1, &lfreq1, 5, 184, 1},
        {&eMode, &lMode, 6, 265, 1},  {&eloc, &lloc, 7, 8, 2},      {&edok, &ldok, 8, 89, 2},
        {&ename, &lname, 9, 8, 3},    {&eqth, &lqth, 10, 229, 3},   {&eremarks, &lremarks, 11, 8, 4},
        {&eQSLw, &lQSLw, 12, 327, 4}, {&eqslr, &lqslr, 13, 366, 4}, {&eutct, &lutct, 14, 133 + 57, 2},
    };
    for (const TReduced& f : fields) {
        MoveField(*f.Edit, *f.Label, f.Left, 4 + f.Row * RowHeight, f.Edit->Width());
        // Fields that are not in this table keep their old number, so efreq2 still has 10 like
        // eqth now. That does no harm while they are hidden, since MoveFocus looks only at visible
        // fields.
        if (TEntryFieldInfo* info = FieldInfoOf(f.Edit)) info->TabOrder = f.TabOrder;
    }
    btnHoleDOK.SetBounds(edok.Left() + edok.Width(), edok.Top(), ListButtonWidth, EditHeight);
    // The SWL report field keeps its place behind the others.
    if (TEntryFieldInfo* info = FieldInfoOf(&eRSTwkd)) info->TabOrder = 15;
    // The field was placed at 190, but the DOK list button reaches from 178 to 195. The shift to
    // 230 clears it, and the label has to follow.
    eutct.SetLeft(eutct.Left() + 40);
    lutct.SetLeft(eutct.Left());
}

// Stretches the entry area sideways to the width of panelOben; tops and heights keep their design
// values. Each call starts from the recorded design places and not from the current ones, so
// rounding cannot add up over many resizes.
void TLogEingabeZX::ScaleEntryLayout() {
    // The search begins at the parent, so panelEditor does not count as inside itself and is
    // tested separately where the places are collected.
    auto inEntryArea = [this](const TControl* c) {
        for (const TControl* p = c->Parent(); p != nullptr; p = p->Parent())
            if (p == &panelEditor) return true;
        return false;
    };
    // Filled by the first call only, while the controls still have their unscaled places.
    // Positions are relative to each control's own parent, so nested panels and their contents
    // stretch by the same factor.
    if (DesignBounds.empty()) {
        for (TControl* c : Components())
            if (c == &panelEditor || c == &pControlWeitere || inEntryArea(c))
                DesignBounds.emplace_back(
                    c, TRect{c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()});
    }
    // When the pages are hidden or moved to the lower right, the entry area has the full width for
    // itself and the design width is 790 instead of 1020.
    const bool pagesBeside = pControlWeitere.Visible() && comboUnten.ItemIndex() != 7;
    const int design = EditorWidth + (pagesBeside ? PagesWidth : 0);
    double factor = static_cast<double>(panelOben.Width()) / design;
    // A panel that has no width yet would give the factor 0 and squeeze every control to nothing;
    // the design size is used instead.
    if (factor <= 0) factor = 1;
    // Adding 0.5 before cutting off the fraction rounds to the nearest pixel. At a panel width of
    // 1530 with the pages beside, the factor is 1.5 and ecall goes from left 8 and width 117 to 12
    // and 176.
    auto scaled = [factor](int value) { return static_cast<int>(value * factor + 0.5); };
    for (const auto& [control, r] : DesignBounds) {
        // The pages are then placed by PlacePagesInLowerRight, and the recorded place would pull
        // them away from there.
        if (control == &pControlWeitere && !pagesBeside) continue;
        control->SetBounds(scaled(r.Left), r.Top, scaled(r.Width()), r.Height());
    }
    // Comes after the loop because it reads the new bounds of panelEditor. The extra pixel is the
    // line under the entry area.
    panelOben.SetHeight(panelEditor.Top() + panelEditor.Height() + 1);
}

// ================= lower list bar and splitter =================

namespace {

// Dragging the splitter between the lower list and the lower right area; the place is taken when
// the mouse button is let go.
class TSplitterDrag : public QObject {
public:
    // The splitter widget becomes the Qt parent and deletes this object with itself. The window is
    // held by reference and has to outlive the splitter.
    TSplitterDrag(TLogEingabeZX& window, QWidget* splitter) : QObject(splitter), Window(window) {}

protected:
    // Returning true swallows the event; everything outside a drag returns false and reaches the
    // splitter as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* splitter = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Only the left button begins a drag. A press of another button clears the flag and is
            // passed on.
            Dragging = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            return Dragging;
        case QEvent::MouseMove:
            if (!Dragging) return false;
            // The mouse position is relative to the splitter, so it is converted to the parent's
            // coordinates first: with the splitter at 600 and the mouse at 12 inside it, the new
            // left edge is 612. The height on the screen does not change.
            splitter->move(splitter->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint()).x(),
                           splitter->y());
            return true;
        case QEvent::MouseButtonRelease:
            if (!Dragging) return false;
            // Cleared before the window is told, because SplitterUntenMoved lays out the lower
            // area again and the drag must be over by then.
            Dragging = false;
            Window.SplitterUntenMoved(
                splitter->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint()).x());
            return true;
        default:
            return false;
        }
    }

private:
    TLogEingabeZX& Window;
    bool Dragging = false;
};

} // namespace

bool TLogEingabeZX::BuildLowerBarExtras() {
    SplitterUnten.Handle()->setCursor(Qt::SplitHCursor);
    // Nothing else needs to keep the pointer, as the splitter owns the filter. The method is meant
    // to run once: a second call would install a second filter that handles every drag as well.
    SplitterUnten.Handle()->installEventFilter(new TSplitterDrag(*this, SplitterUnten.Handle()));
    PlainPanel(panelLogbuchKlein, "panelLogbuchKlein", 0, 7, 0, 26);
    panelLogbuchKlein.SetVisible(false);
    // Ties each small button to the big one it stands in for. Both must do the same thing, so the
    // small one gets no handler of its own.
    struct TSmall {
        TButton* Small;
        TButton* Big;
        const char* Name;
        const char* Caption;
    };
    const TSmall buttons[] = {
        {&btnKleinEingang, &btnLogbuchEingang, "btnKleinEingang", "Eingang"},
        {&btnKleinAendern, &btnLogbuchAendern, "btnKleinAendern", "\xC4ndern"},
        {&btnKleinLoeschen, &btnLogbuchLoeschen, "btnKleinLoeschen", "L\xF6schen"},
        {&btnKleinSuche, &btnLogbuchSuche, "btnKleinSuche", "Suche"},
        {&btnKleinZoom, &btnLogbuchZoom, "btnKleinZoom", "Zoom"},
        {&btnKleinSetup, &btnLogbuchSetup, "btnKleinSetup", "Spalten"},
    };
    for (const TSmall& b : buttons) {
        b.Small->SetName(b.Name);
        b.Small->SetCaption(b.Caption);
        b.Small->Font().SetSize(8);
        b.Small->SetBounds(0, 0, 52, 26);
        // The twin's handler as bound at the time of the click.
        TButton* big = b.Big;
        // Captures the pointer by value, since the table and the loop variable are gone when the
        // click comes. A twin without a handler makes the click do nothing.
        b.Small->OnClick = [big](TObject* sender) {
            if (big->OnClick) big->OnClick(sender);
        };
    }
    return true;
}

namespace {

// Measured with the font of the label's own widget, so a label font chosen for the logbook counts.
// The caption is converted first because it is kept as single-byte text.
int TextWidthOf(const TLabel& label) {
    return QFontMetrics(label.Handle()->font()).horizontalAdvance(CaptionToQt(label.Caption()));
}

} // namespace

// Every call begins again with the big buttons and turns to the small ones only if the big ones do
// not fit. That way the bar recovers by itself when the window is made wider.
void TLogEingabeZX::panelLogbuchUntenResize(TObject*) {
    TPanel& bar = panelLogbuchUnten;
    // 1: the big buttons from the right edge; no new QSOs on the selected-QSO file.
    panelLogbuchKlein.SetVisible(false);
    // In the order in which they are placed, from right to left. The last three matter for the
    // test of the width further down.
    TButton* big[] = {&btnLogbuchSetup,   &btnLogbuchZoom,    &btnLogbuchSuche, &btnLogbuchLoeschen,
                      &btnLogbuchAendern, &btnLogbuchEingang, &btnLogbuchNeu};
    const bool compact = State.LayoutVariant == 1;
    btnLogbuchSetup.SetVisible(!compact);
    btnLogbuchZoom.SetVisible(!compact);
    btnLogbuchSuche.SetVisible(true);
    btnLogbuchLoeschen.SetVisible(true);
    btnLogbuchAendern.SetVisible(true);
    btnLogbuchNeu.SetVisible(State.ListKind != QsoListSelected);
    btnLogbuchEingang.SetVisible(State.ListKind != QsoListSelected);
    int right = bar.Width() - 5;
    int firstLeft = right;
    for (TButton* b : big) {
        // Hidden buttons take no room, so the others close up: in the compact layout "Suche" moves
        // to the right edge, where "Spalten" would stand.
        if (!b->Visible()) continue;
        right -= b->Width();
        b->SetLeft(right);
        // The left edge of the leftmost button so far, taken before the gap is subtracted. It is
        // the limit up to which the count may reach.
        firstLeft = right;
        right -= 1;
    }

    // The logbook's locator (compact layout) at the right end of the list's title bar.
    const int locWidth = TextWidthOf(lLogbuchLoc) + 4;
    lLogbuchLoc.SetBounds(
        std::max(TextWidthOf(lLogbuchCaption) + 12, panelLogbuchOben.Width() - locWidth - 6),
        lLogbuchLoc.Top(), locWidth, lLogbuchLoc.Height());

    // 2, 3: label and count left of the buttons, on one line or stacked, or in the list's caption.
    const int textHeight = QFontMetrics(lLogEintraege.Handle()->font()).height();
    const int labelWidth = TextWidthOf(lLogEintraege);
    // Room for a count of five digits: the count grows while the window is open without a new layout.
    const int countWidth = std::max(TextWidthOf(lLogbucheintraege),
                                    QFontMetrics(lLogbucheintraege.Handle()->font()).horizontalAdvance("00000"));
    const TLowerBarCount place = PlaceLowerBarCount(bar.Height(), btnLexikon.Left() + btnLexikon.Width(),
                                                    labelWidth, countWidth, textHeight, firstLeft);
    lLogEintraege.SetBounds(place.LabelLeft, place.LabelTop, labelWidth + 2, textHeight);
    lLogbucheintraege.SetBounds(place.CountLeft, place.CountTop, countWidth + 2, textHeight);
    // Must be read before the visibility changes below. The plain caption is put back only when
    // the count reappears, so an ordinary resize leaves the title alone.
    const bool wasShown = lLogbucheintraege.Visible();
    lLogEintraege.SetVisible(place.Visible);
    lLogbucheintraege.SetVisible(place.Visible);
    if (!place.Visible)
        lLogbuchCaption.SetCaption(KeptListCaption + "   " + lLogbucheintraege.Caption() + " QSO");
    else if (!wasShown)
        lLogbuchCaption.SetCaption(KeptListCaption);

    // 4, 5: too narrow for the big buttons: the small ones instead, without "Neu".
    const int lexiconWidth = 57;
    // Only the leftmost visible button can run into the Lexikon button. That is "Neu", or "Ändern"
    // on the selected-QSO file, where the other two are hidden. With all seven buttons the
    // leftmost stands at the bar's width less 501, so the small ones come in below 558 pixels.
    bool narrow = false;
    for (TButton* b : {&btnLogbuchNeu, &btnLogbuchEingang, &btnLogbuchAendern})
        if (b->Visible() && b->Left() < lexiconWidth) narrow = true;
    if (!narrow) return;
    for (TButton* b : big)
        b->SetVisible(false);
    lLogEintraege.SetVisible(false);
    lLogbucheintraege.SetVisible(false);
    // The count now has no label, so it goes into the title. It is always joined to
    // KeptListCaption and not to the current caption, or it would be added once more with each
    // resize.
    lLogbuchCaption.SetCaption(KeptListCaption + "   " + lLogbucheintraege.Caption() + " QSO");
    struct TTwin {
        TButton* Small;
        bool Shown;
    };
    // The conditions repeat those of the big buttons above, so the same commands stay on offer in
    // either form.
    const TTwin twins[] = {{&btnKleinEingang, State.ListKind != QsoListSelected},
                           {&btnKleinAendern, true},
                           {&btnKleinLoeschen, true},
                           {&btnKleinSuche, true},
                           {&btnKleinZoom, !compact},
                           {&btnKleinSetup, !compact}};
    const int left = btnLexikon.Left() + btnLexikon.Width() + 2;
    const int room = std::max(0, bar.Width() - left - 2);
    int shown = 0;
    for (const TTwin& t : twins)
        shown += t.Shown ? 1 : 0;
    // The room is shared out evenly, but no button gets less than 30. At a bar width of 500 the
    // row starts at 59 and has 439 pixels, which gives six buttons 73 each, one of them being the
    // gap. The test for zero guards the division.
    const int width = shown > 0 ? std::max(30, room / shown) : 0;
    int x = 0;
    for (const TTwin& t : twins) {
        t.Small->SetVisible(t.Shown);
        if (!t.Shown) continue;
        t.Small->SetBounds(x, 0, width - 1, 26);
        x += width;
    }
    panelLogbuchKlein.SetBounds(left, ColouredLayoutOption ? 5 : 7, x, 26);
    panelLogbuchKlein.SetVisible(true);
}

void TLogEingabeZX::SplitterUntenMoved(int position) {
    // Stored as the left edge of the lower right area, the way the width rule reads it.
    const uint16_t stored = static_cast<uint16_t>(std::clamp(position, 0, 0xFFFF));
    uint8_t* project = reinterpret_cast<uint8_t*>(&ProjectRecord());
    // Copied bytewise because the place in the record is at an odd offset, where a direct 16-bit
    // write would not be aligned. It has to be done before LayoutLowerArea, which works from the
    // stored value.
    std::memcpy(project + 11229, &stored, 2);
    WriteCurrentProject();
    LayoutLowerArea();
}

// Lower-area choice 7 on a screen of at most 600 pixels: the pages in the lower right are lower than
// designed, so they drop the rarely used fields and move the rest up; back beside the entry area they
// take their designed places again.
void TLogEingabeZX::CompactPagesForSmallScreen(bool compact) {
    // Called on every placing of the pages, so it acts only on a change. Otherwise the fields
    // would be set back to these places each time.
    if (compact == PagesCompacted) return;
    PagesCompacted = compact;
    for (TControl* c : std::initializer_list<TControl*>{&lExCall2, &eExCall2, &lExCall3, &eExCall3, &lEMail,
                                                        &eEMail, &eCBBirth, &eCBLong, &eCBLat})
        c->SetVisible(!compact);
    // A callbook caption shows only beside a value.
    lCBBirth.SetVisible(!compact && !eCBBirth.Caption().empty());
    lCBLong.SetVisible(!compact && !eCBLong.Caption().empty());
    lCBLat.SetVisible(!compact && !eCBLat.Caption().empty());
    // "weitere Daten" takes the place of the second ExCall field.
    const int furtherTop = compact ? lExCall2.Top() - 3 : 202 + 4 * 26;
    // The designed top is 202 + 4 * 26 = 306 for the field and 309 for its label. Labels stand 3
    // lower than fields, which is also why 3 is taken off when the place of the ExCall label is
    // used.
    lWeitere.SetTop(furtherTop + 3);
    eWeitere.SetTop(furtherTop);
    // The values for the normal case repeat those in BuildPages; change them in both places, or
    // the pages will jump when they return beside the entry area.
    memoCallNotiz.SetBounds(8, compact ? 118 : 130, 206, compact ? 69 : 90);
    btnSaveNotizen.SetTop(compact ? 203 : 226);
    eMyStnBem.SetHeight(compact ? 59 : 80);
    // The memo starts at 130, so 130 + 86 = 216 is again the place BuildPages gave the button.
    btnSaveEigDaten.SetTop(compact ? 203 : eMyStnBem.Top() + 86);
    btnSaveCallbook.SetTop(compact ? eCBCountry.Top() + 30 : eCBCountry.Top() + 24 + 3 * 18 + 6);
    TLabel* logLabels[] = {&lL1, &lL2, &lL3, &lL4, &lL5, &lL6};
    TkdEdit* logs[] = {&eL1, &eL2, &eL3, &eL4, &eL5, &eL6};
    for (int i = 0; i < 6; ++i) {
        // The normal rows are those of BuildPages, with 26 pixels each; the compact ones are 20
        // apart, so six of them take 100 pixels from first to last top instead of 130.
        const int top = compact ? 90 + i * 20 : 34 + i * 26;
        logs[i]->SetTop(top);
        logLabels[i]->SetTop(top + 3);
    }
}

void TLogEingabeZX::PlacePagesInLowerRight(bool lower) {
    QWidget* pages = pControlWeitere.Handle();
    // Runs in both directions: with the pages back beside the entry area the argument is false and
    // the designed places are restored.
    CompactPagesForSmallScreen(lower && ScreenHeight() <= 600);
    if (lower) {
        if (!PagesInLowerRight) {
            // Qt hides a widget when it gets a new parent, so it has to be shown again below. The
            // flag keeps this to the first call; later ones only adjust the size.
            pages->setParent(paneluntenrechts.ClientHandle());
            PagesInLowerRight = true;
        }
        // Never wider than the lower right area, and set against its right edge: in an area of 400
        // the pages start at 170.
        const int width = std::min(PagesWidth, paneluntenrechts.Width());
        pControlWeitere.SetBounds(paneluntenrechts.Width() - width, 0, width, paneluntenrechts.Height());
        pControlWeitere.SetVisible(true);
        pages->show();
        return;
    }
    if (!PagesInLowerRight) return;
    pages->setParent(panelOben.ClientHandle());
    PagesInLowerRight = false;
    // Uses the current right edge of panelEditor, which may already be scaled, but the design
    // width for the pages. The next ScaleEntryLayout brings them to scale too.
    pControlWeitere.SetBounds(panelEditor.Left() + panelEditor.Width(), ButtonBarHeight, PagesWidth,
                              EditorHeight);
    // The change of parent has hidden the widget while the control still has its own visible flag.
    // The flag is applied again, so pages that were switched off stay off.
    pages->setVisible(pControlWeitere.Visible());
}

// The labels of the pages take the room their captions need at the fonts in use (the logbook's label
// font, the names of the settings); their fields start behind the widest label of their group and keep
// their right edge.
void TLogEingabeZX::FitPageLabels() {
    // Fields of one group start at a common left edge, so the widest label of the group decides
    // for all its rows.
    struct TGroup {
        std::vector<std::pair<TLabel*, TControl*>> Rows;
        TSpeedButton* Behind; // a list button right of the first field, moved with it
    };
    const TGroup groups[] = {
        {{{&lM1, &eM1}, {&lM2, &eM2}, {&lM3, &eM3}, {&lM4, &eM4}, {&lM5, &eM5}, {&lM6, &eM6}}, nullptr},
        {{{&lBirth, &eBirth},
          {&lExCall2, &eExCall2},
          {&lExCall3, &eExCall3},
          {&lEMail, &eEMail},
          {&lWeitere, &eWeitere}},
         nullptr},
        {{{&lEigLoc, &eEigLoc}, {&lMyAnt, &eMyAnt}, {&lMyTRX, &eMyTRX}, {&lMyPWR, &eMyPWR}}, nullptr},
        {{{&lLDK, &eLDK}, {&lL1, &eL1}, {&lL2, &eL2}, {&lL3, &eL3}, {&lL4, &eL4}, {&lL5, &eL5}, {&lL6, &eL6}},
         &btnHoleLDK},
    };
    constexpr int MinFieldWidth = 60;
    // Two passes for each group: the first finds the widest visible label and the rightmost edge,
    // the second places the fields. Hidden labels are left out of the measure so that they do not
    // cost the others any room.
    for (const TGroup& g : groups) {
        int text = 0;
        int right = 0;
        for (auto [label, field] : g.Rows) {
            if (label->Visible()) text = std::max(text, TextWidthOf(*label));
            right = std::max(right, field->Left() + field->Width());
        }
        if (g.Behind != nullptr) right = std::max(right, g.Behind->Left() + g.Behind->Width());
        for (auto [label, field] : g.Rows) {
            int fieldRight = field->Left() + field->Width();
            // The list button has to fit inside the common right edge: 208 - 17 - 1 = 190 for
            // eLDK. As this comes from the group's edge, repeated calls give the same result.
            if (field == &eLDK && g.Behind != nullptr) fieldRight = right - g.Behind->Width() - 1;
            // The field starts 6 pixels behind the widest text, at 70 or later, but always keeps
            // 60 pixels. For eM1 with its right edge at 210 and the label at 8, a text of 120
            // gives 134, one of 20 gives 70, and one of 200 is held at 150.
            const int left = std::min(std::max(label->Left() + text + 6, 70), fieldRight - MinFieldWidth);
            field->SetBounds(left, field->Top(), fieldRight - left, field->Height());
            // Ends 2 pixels before the field. A text too long for the limit above is therefore cut
            // off and does not run into the field.
            label->SetWidth(std::max(10, left - label->Left() - 2));
            if (field == &eLDK && g.Behind != nullptr) g.Behind->SetLeft(fieldRight + 1);
        }
    }
}
