#include "refdata/prefauswahl.h"

#include "core/responder.h"

#include <cstdio>

namespace {

std::string Column(const std::string& text, size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s + ' ';
}

} // namespace

TPrefAuswahl::TPrefAuswahl(const std::string& prefix, const std::string& call, const std::string& name,
                           const std::string& qth, TDayNumber qsoDate)
    : FPrefix(prefix), FDate(qsoDate == 0 ? UtcTodayDayNumber() : qsoDate) {
    SetName("PrefAuswahl");
    SetCaption("Auswahl DXCC");
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);
    SetClientSize(560, 300);
    Panel1.SetBounds(0, 0, 560, 70);
    ltext1.SetBounds(10, 6, 540, 15);
    ltext1.SetCaption("F\xFCr das aktuelle Rufzeichen stehen mehrere DXCC zur Auswahl. Durch Doppelklick auf");
    ltext2.SetBounds(10, 21, 540, 15);
    ltext2.SetCaption("einen der unteren Eintr\xE4ge wird dem QSO ein DXCC zugeordnet.");
    ltext3.SetBounds(10, 6, 540, 15);
    ltext3.SetCaption("F\xFCr den Pr\xE4\x66ix stehen mehrere DXCC zur Auswahl. Durch Doppelklick auf");
    ltext4.SetBounds(10, 21, 540, 15);
    ltext4.SetCaption("einen der unteren Eintr\xE4ge wird dem Pr\xE4\x66ix ein DXCC zugeordnet.");
    Label2.SetBounds(10, 40, 40, 15);
    Label2.SetCaption("QSO:");
    lQSO1.SetBounds(60, 40, 490, 15);
    lQSO2.SetBounds(60, 54, 490, 15);
    lHeader.SetBounds(14, 74, 540, 15);
    lHeader.SetCaption(Column("Nr", 3) + Column("DXCC", 7) + Column("CQ", 3) + Column("ITU", 3) +
                       Column("Land", 25) + Column("Bemerkung", 20));
    ptab.SetBounds(10, 90, 540, 160);
    btnUebernahme.SetCaption("\xDC\x62\x65rnehmen");
    btnUebernahme.SetEnabled(false);
    btnUebernahme.SetModalResult(mrOk);
    btnUebernahme.OnClick = BindEvent(this, &TPrefAuswahl::btnUebernahmeClick);
    btnAbbruch.SetCaption("Abbrechen");
    btnAbbruch.SetModalResult(mrCancel);
    Label1.SetCaption("Sie k\xF6nnen auch die Pfeiltasten ");
    Label3.SetCaption("<hoch> und <runter> nutzen.");
    OnKeyDown = BindEvent(this, &TPrefAuswahl::FormKeyDown);
    OnResize = BindEvent(this, &TPrefAuswahl::FormResize);

    if (call.empty()) {
        Label2.SetVisible(false);
        lQSO1.SetCaption(prefix);
        ltext1.SetVisible(false);
        ltext2.SetVisible(false);
    } else {
        lQSO1.SetCaption(call + "  " + FormatDatePicture("dd.mm.yyyy", FDate));
        lQSO2.SetCaption(name + "  " + qth);
        ltext3.SetVisible(false);
        ltext4.SetVisible(false);
    }

    FChoices = ReadDxccChoices(FPrefix, FDate);
    for (const TDxccChoice& c : FChoices) {
        char number[8];
        std::snprintf(number, sizeof number, "%2d", c.Number);
        ptab.AddItem(Column(number, 3) + Column(c.DxccPrefix, 7) + Column(c.CqZone, 3) + Column(c.ItuZone, 3) +
                     Column(c.Country, 25) + c.Remark);
    }
    ptab.OnDblClick = [this](TObject*) { ChooseRow(ptab.ItemIndex()); };
    FormResize(this);
}

void TPrefAuswahl::SelectRow(int row) {
    if (row < 0 || row >= static_cast<int>(FChoices.size())) return;
    ptab.SetItemIndex(row);
    btnUebernahme.SetEnabled(true);
}

void TPrefAuswahl::ChooseRow(int row) {
    if (row < 0 || row >= static_cast<int>(FChoices.size())) return;
    SelectRow(row);
    if (TakeDxccChoice(FPrefix, FChoices[row].Number, FDate)) SetModalResult(mrOk);
}

void TPrefAuswahl::btnUebernahmeClick(TObject*) {
    const int row = ptab.ItemIndex();
    if (row < 0 || !TakeDxccChoice(FPrefix, FChoices[row].Number, FDate)) SetModalResult(mrNone);
}

void TPrefAuswahl::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    const int count = static_cast<int>(FChoices.size());
    if (Key == VK_ESCAPE) {
        SetModalResult(mrCancel);
    } else if (Key == VK_DOWN && count > 0) {
        const int row = ptab.ItemIndex();
        SelectRow(row < 0 || row >= count - 1 ? 0 : row + 1);
        Key = 0;
    } else if (Key == VK_UP && count > 0) {
        const int row = ptab.ItemIndex();
        SelectRow(row <= 0 ? count - 1 : row - 1);
        Key = 0;
    }
}

void TPrefAuswahl::FormResize(TObject*) {
    const int top = ClientHeight() - 10 - 25;
    btnUebernahme.SetBounds(ClientWidth() - 10 - 90, top, 90, 25);
    btnAbbruch.SetBounds(btnUebernahme.Left() - 10 - 90, top, 90, 25);
    Label1.SetBounds(10, top, 250, 15);
    Label3.SetBounds(10, top + 15, 250, 15);
}
