/*
 * Lets the operator pick one QSO out of a key range of the logbook and reports the choice as a
 * number. ChooseAwardQso() runs the window modally; FormCreate() opens the list on the key prefix
 * of the scope, and the browser then calls back for rows, headings and the sort key. The buttons
 * end the window with different modal results, which are mapped to 0, 1 or 2. Rows and buttons
 * work on the logbook's current record, so the list has to position that record before a field or
 * reference is read.
 */
#include "stats/ueblogbuch.h"

#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/logbuch.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "datawin/logbuchwahl.h"
#include "stats/stattable.h"

#include <algorithm>
#include <exception>

namespace {

constexpr int AwardHelpTopic = 310100014;

std::string Field(uint8_t f) {
    std::string v;
    GetQsoField(1, f, 1, v);
    return v;
}

// Cuts the text to 30 characters and ends the column with the same separator as the heading:
// "DL1ABC" gives "DL1ABC ;". Empty text still yields a separator, so later columns keep their
// place.
std::string Cell(const std::string& text) {
    return text.substr(0, 30) + " ;";
}

} // namespace

TUebLogbuch::TUebLogbuch(int kind) : FKind(kind), FScope(AwardChoiceScope(kind)) {
    SetName("UebLogbuch");
    SetCaption("\xDC"
               "bernahme LogEintrag");
    SetClientSize(820, 460);
    SetPosition(poScreenCenter);

    panelOben.SetName("panelOben");
    panelOben.SetBevelOuter(bvNone);
    lTitel.SetName("lTitel");
    lTitel.Font().SetStyle(fsBold);
    lHinweis1.SetName("lHinweis1");
    lHinweis1.SetCaption(
        "Bewegen Sie den blauen Balken auf den Logbucheintrag, der ausgew\xE4hlt werden soll "
        "und best\xE4tigen Sie die Auswahl mit dem ");
    lHinweis2.SetName("lHinweis2");
    lHinweis2.SetCaption("<\xDC"
                         "bernehmen>-Schalter.");

    BrowLog.SetName("BrowLog");
    BrowLog.OnBuildRow = BindEvent(this, &TUebLogbuch::BrowLogBuildRow);
    BrowLog.OnSetHeaderFooter = BindEvent(this, &TUebLogbuch::BrowLogSetHeaderFooter);
    BrowLog.OnInitSortList = BindEvent(this, &TUebLogbuch::BrowLogInitSortList);
    BrowLog.OnSortList2Key = [this](int i, std::string& lo, std::string& hi) {
        return BrowLogSortList2Key(i, lo, hi);
    };

    panelUnten.SetName("panelUnten");
    panelUnten.SetBevelOuter(bvNone);
    btnOK.SetName("btnOK");
    btnOK.SetCaption("Auswahl \xFC"
                     "bernehmen");
    btnOK.SetBounds(8, 8, 150, 27);
    btnOK.OnClick = BindEvent(this, &TUebLogbuch::btnOKClick);
    btnKeine.SetName("btnKeine");
    btnKeine.SetCaption("Keine Auswahl");
    btnKeine.SetBounds(166, 8, 120, 27);
    // Ends with mrCancel, which the caller treats as no choice for this cell; mrAbort below stands
    // for ending the whole run.
    btnKeine.OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    btnAbbruch.SetName("btnAbbruch");
    btnAbbruch.SetCaption("Funktion <Aktualisieren> abbrechen");
    btnAbbruch.SetBounds(294, 8, 240, 27);
    btnAbbruch.Font().SetColor(clRed);
    btnAbbruch.OnClick = [this](TObject*) { SetModalResult(mrAbort); };
    BitBtn1.SetName("BitBtn1");
    BitBtn1.SetCaption("QSO \xE4ndern");
    BitBtn1.SetBounds(542, 8, 110, 27);
    BitBtn1.OnClick = BindEvent(this, &TUebLogbuch::BitBtn1Click);
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.SetBounds(0, 8, 80, 27);
    btnHilfe.OnClick = [](TObject*) {
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(AwardHelpTopic);
    };

    OnResize = BindEvent(this, &TUebLogbuch::FormResize);
    // Bound before DoCreate() at the end, so that the create handler is in place when the form is
    // created.
    OnCreate = BindEvent(this, &TUebLogbuch::FormCreate);
    FormResize(this);
    DoCreate();
}

TUebLogbuch::~TUebLogbuch() = default;

void TUebLogbuch::FormCreate(TObject*) {
    FKeyNr = KeyNumberForSort(1, FScope.SortChoice, 1);
    TDbFile* file = QsoFileHandle(1, 1);
    try {
        // Without a file or a key number the list stays closed and FOpened stays false, which the
        // button handlers test.
        if (file != nullptr && FKeyNr != 0) {
            // The same prefix serves as lower and upper bound, which keeps the list within one
            // award cell.
            FOpened = BrowLog.OpenOnFile(file, FKeyNr, 0, 0, FScope.KeyPrefix, FScope.KeyPrefix);
            BrowLog.FirstPage();
        }
    } catch (const std::exception& e) {
        ShowInfo(e.what());
        // An exception can come from FirstPage() after the open has already set the flag, so it is
        // taken back here.
        FOpened = false;
    }
    lTitel.SetCaption(FScope.Caption);
    BrowLog.TitlePanel.Hide();
    // The title's width depends on the caption just set, so the layout is computed again.
    FormResize(this);
}

// At 820 by 460 the list gets 460 - 70 - 44 = 346 pixels of height and the button panel starts at
// 416. The max() calls keep positions and heights from going negative in a very small window.
void TUebLogbuch::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    constexpr int top = 70, bottom = 44;
    panelOben.SetBounds(0, 0, width, top);
    // The cell's caption line stands centred over the list.
    const int titleWidth = FontTextWidth(lTitel.Font(), lTitel.Caption()) + 4;
    lTitel.SetBounds(std::max((width - titleWidth) / 2, 0), 6, titleWidth, 18);
    lHinweis1.SetBounds(8, 28, width - 16, 16);
    lHinweis2.SetBounds(8, 46, width - 16, 16);
    BrowLog.SetBounds(0, top, width, std::max(height - top - bottom, 0));
    panelUnten.SetBounds(0, std::max(height - bottom, 0), width, bottom);
    btnHilfe.SetLeft(width - btnHilfe.Width() - 10);
}

void TUebLogbuch::btnOKClick(TObject*) {
    // Makes the marked row the current record, from which ChooseAwardQso() takes the reference key
    // after the window closes.
    if (FOpened) BrowLog.ReadCurrent();
    SetModalResult(mrOk);
}

void TUebLogbuch::BitBtn1Click(TObject*) {
    // The order of the tests matters: the row is fetched only from an open list, and the change
    // window is started only once that fetch has returned 0.
    if (!FOpened || BrowLog.FetchCurrent() != 0 || ChangeQsoHook == nullptr) return;
    ChangeQsoHook(*this);
    TDbFile* file = QsoFileHandle(1, 1);
    if (file == nullptr) return;
    std::string key;
    // The change may have altered the fields that form the key, so the key is built anew from the
    // record; the record reference tells QSOs with equal keys apart.
    file->BuildKey(FKeyNr, key);
    BrowLog.GotoKey(key, file->CurrentRef());
}

void TUebLogbuch::BrowLogBuildRow(RowRec& RR) {
    std::string date = Field(1);
    // Under these sort keys the year is shortened, 2024 to 24. A date that does not parse stays as
    // it was read.
    if (FKeyNr == 3 || FKeyNr == 4 || FKeyNr == 12 || FKeyNr == 13 || FKeyNr == 15) {
        const TDayNumber day = ParseDayNumber("dd.mm.yyyy", date);
        if (day > 0) date = FormatDatePicture("dd.mm.yy", day);
    }
    const std::string sent = Field(13), received = Field(12);
    // The twelve cells must keep the order of the twelve titles in BrowLogSetHeaderFooter(). Of
    // fields 13 and 12 only the first character is shown, or a blank when empty.
    RR.Strings[0] = Cell(" ") + Cell(Field(2)) + Cell(date) + Cell(QsoListStartTime(1, 1)) + Cell(Field(19)) +
                    Cell(FormatRealPicture("#####,####", StrToReal(Field(18)))) + Cell(Field(16)) +
                    Cell(Field(6)) + Cell(sent.empty() ? " " : sent.substr(0, 1)) +
                    Cell(received.empty() ? " " : received.substr(0, 1)) + Cell(Field(38)) + Cell(Field(29));
}

void TUebLogbuch::BrowLogSetHeaderFooter() {
    const std::string titles[] = {" N",
                                  PadStr("Call", FKeyNr == 1 ? 10 : 14),
                                  PadStr(LangStr("  DATUM", "   DATE"), FKeyNr == 4 ? 8 : 10),
                                  PadStr(" UTC ", 5),
                                  PadStr("Name", FKeyNr == 1 ? 8 : 12),
                                  "  MHz     ",
                                  " MODE ",
                                  "  LOC ",
                                  "Qs",
                                  "Qr",
                                  "Special   ",
                                  PadStr("Remarks", 100)};
    std::string header;
    for (const std::string& t : titles)
        header += (header.empty() ? "" : " ;") + t;
    BrowLog.SetHeaderFooter(header, "CALL ", {}, {});
}

void TUebLogbuch::BrowLogInitSortList() {
    // One order only: the cell's key.
}

int TUebLogbuch::BrowLogSortList2Key(int, std::string&, std::string&) {
    // Whatever order is asked for, the answer is the key the list was opened with, and both bounds
    // are left untouched.
    return FKeyNr;
}

// The reference is copied while the window still exists. The QSO is then looked up again after the
// window's destruction, so the result does not depend on the record position the closing window
// leaves behind.
int ChooseAwardQso(int kind) {
    std::string ref;
    int result = mrCancel;
    {
        TUebLogbuch window(kind);
        result = window.ShowModal();
        if (result == mrOk) QsoRefKey(1, 1, ref);
    }
    if (result == mrAbort) return 2;
    // An accepted window without a reference key counts as no choice.
    if (result != mrOk || ref.empty()) return 1;
    return FindQsoByRefKey(1, 1, ref) ? 0 : 1;
}
