#include "contest/vhfconfig.h"
#include "contest/contestconfig.h"

#include "components/globrout.h"
#include "contest/contestoutmenu.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/printers.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

constexpr int32_t VhfContestHelpTopic = 310110030;

std::string Cut(const std::string& text, size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Picture(const char* mask, int64_t value) {
    return TrimWhite(
        FormatLongPicture(mask, static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX))));
}

std::string DateText(int32_t day) {
    return day < 1 ? std::string() : FormatDatePicture(DatePictureLong, day);
}

std::string TimeText(int32_t time) {
    return time < 1 ? std::string() : FormatTimePicture(TimePictureHM, time);
}

int32_t ParseDate(const std::string& text) {
    const TDayNumber day = ParseDayNumber(DatePictureLong, text);
    return day < 1 ? -1 : day;
}

int32_t ParseTime(const std::string& text) {
    const TTimeOfDay time = ParseTimeSeconds(TimePictureHM, text);
    return time < 1 ? -1 : time;
}

uint16_t ParseWord(const std::string& text) {
    int64_t value = 0;
    for (char c : TrimWhite(text)) {
        if (c < '0' || c > '9') break;
        value = std::min<int64_t>(value * 10 + (c - '0'), 65535);
    }
    return static_cast<uint16_t>(value);
}

// Writes one line at the left margin and moves down one line.
struct TLineWriter {
    TContestPrintTarget& Printer;
    const TVhfPrintLayout& Layout;
    int Y = 0;

    void Line(const std::string& text) {
        Printer.DrawText(Layout.LeftMargin, Y, text);
        Y += Layout.LineHeight;
    }
    void PageHeader(const std::string& columns) {
        Y = Layout.TopLine;
        Printer.SetBold(true);
        const std::string title = VhfPrintTitle;
        const int gap = std::max(0, static_cast<int>(columns.size()) - static_cast<int>(title.size()) - 10);
        Line(title + std::string(static_cast<size_t>(gap), ' ') +
             "Page :" + FormatLongPicture("####", Printer.PageNumber()));
        const std::string rule(columns.size(), '-');
        Line(rule);
        Line(columns);
        Line(rule);
        Printer.SetBold(false);
    }
};

void WriteCoverSheet(TLineWriter& out, const TContestHeaderRec& h) {
    const bool german = ProgLanguage == 1;
    out.Y = out.Layout.TopLine;
    out.Printer.SetBold(true);
    out.Line(VhfPrintTitle);
    out.Printer.SetBold(false);
    for (int i = 0; i < 8; ++i)
        out.Line("");
    const std::string rule(75, '-');
    out.Line(LangStr("Rufzeichen         : ", "Call               : ") + FieldStr(h.OwnCallInLog));
    out.Line("Locator            : " + FieldStr(h.OwnLocator));
    out.Line(german ? "DOK                : " + FieldStr(h.OwnDok) : std::string());
    out.Line(LangStr("Name des Contestes : ", "Contestname        : ") + FieldStr(h.LogName));
    out.Line(LangStr("Datum von - bis    : ", "Date from - to     : ") + DateText(h.DateFrom) +
             LangStr(" bis ", " to ") + DateText(h.DateTo));
    out.Line("Band               : " + FieldStr(h.BandText));
    out.Line(LangStr("Einmann/Mehrmann   : ", "one/several op.s   : ") + (h.SingleOp != 0 ? "E" : "M"));
    out.Line(LangStr("Punkte pro km      : ", "points per km      : ") + Picture("###", h.PointsPerKm));
    out.Line(rule);
    out.Line(LangStr("Angaben zur Station:", "station : "));
    out.Line(rule);
    out.Line("TRX                : " + FieldStr(h.Trx));
    out.Line("PWR                : " + FieldStr(h.Power));
    out.Line("ANT                : " + FieldStr(h.Antenna));
    out.Line(LangStr("H\xF6he \xFC"
                     "ber Grund    : ",
                     "Height             : ") +
             Picture("####", h.HeightGround) + " mtr");
    out.Line(LangStr("H\xF6he \xFC"
                     "ber NN       : ",
                     "NN                 : ") +
             Picture("####", h.HeightSea) + " mtr");
    out.Line(rule);
    out.Line(LangStr("Gearb.Gr\xF6\xDF"
                     "tfelder  : ",
                     "worked squares     : ") +
             Picture("####", h.BigSquares));
    out.Line(LangStr("Gearb.L\xE4nder       : ", "worked countries   : ") + Picture("####", h.Countries));
    out.Line(LangStr("Punkte pro QSO     : ", "points per QSO     : ") + Picture("####", h.PointsPerQso));
    out.Line(LangStr("G\xFCltige Verbind.   : ", "valid QSO          : ") + Picture("######", h.ValidQsos));
    out.Line("ODX                : " + Picture("#####", h.OdxKm));
    out.Line(LangStr("Gesamtpunktzahl    : ", "points             : ") +
             Picture("########", VhfTotalScore(h)));
    out.Line(rule);
    out.Line("  ");
    out.Line(LangStr("Alle Contestregeln wurden eingehalten.", "All contest rules are kept."));
    out.Line("  ");
    out.Line(
        PadStr(LangStr("Anschrift des verantw.Funkamateurs:", "adress of responsible OM          :"), 40) +
        LangStr("Beteiligte Funkamateure:", "involved OMs           :"));
    out.Line(PadStr("Call:" + std::string(30, '_'), 40) +
             LangStr("Call:         Unterschrift:", "Call:         Signature:"));
    const std::string right = std::string(12, '_') + "   " + std::string(20, '_');
    const std::string left[5] = {std::string(35, '_'), std::string(35, '_'), std::string(),
                                 LangStr("Unterschrift:", "Signature   :"), std::string(35, '_')};
    for (const std::string& l : left)
        out.Line(PadStr(l, 40) + right);
}

} // namespace

// ---- logic ----

void VhfConfigNewLogDefaults(TContestHeaderRec& header, const std::string& ownCall,
                             const std::string& ownLocator, int32_t today) {
    SetFieldStr(header.OwnLocator, Cut(ownLocator, 6));
    SetFieldStr(header.OwnCallInLog, Cut(ownCall, 12));
    header.DateFrom = today;
    header.DateTo = -1;
    header.SingleOp = 255;
    header.PointsPerKm = 1;
}

void VhfConfigNoneForZero(TContestHeaderRec& header) {
    for (int32_t* field : {&header.DateFrom, &header.DateTo, &header.TimeFrom, &header.TimeTo})
        if (*field == 0) *field = -1;
}

int64_t VhfTotalScore(const TContestHeaderRec& header) {
    return static_cast<int64_t>(header.PointsPerKm) * header.TotalKm;
}

uint8_t VhfPointsPerKm(const std::string& text) {
    // The field takes three digits; a value past the byte would wrap into a wrong score.
    return static_cast<uint8_t>(std::min<uint16_t>(ParseWord(text), 255));
}

std::string VhfColumnHeader() {
    return " " + LangStr("  Nr ", "  No ") + " " + PadStr(LangStr(" DATUM", "  DATE"), 8) + " " +
           PadStr(" UTC", 5) + " " + "     CALL     " + " " + "RSTsent" + " " + "RSTrcvd" + " " + "  LOC " +
           " " + LangStr("DOK   ", "ZIP   ") + " " + LangStr(" Punkte ", "  Score ");
}

// The reports as the VHF/UHF logger stores them: RST and number in the exchange tails.
std::string VhfQsoRow(const TContestQsoRec& qso, uint8_t pointsPerKm) {
    const std::string date = qso.QsoDate < 1 ? std::string(10, ' ') : DateText(qso.QsoDate);
    const std::string time = qso.QsoTime < 1 ? std::string(5, ' ') : TimeText(qso.QsoTime);
    const int64_t points = static_cast<int64_t>(pointsPerKm) * qso.Distance;
    return FormatLongPicture("####", qso.QsoNumber) + " " + date + " " + time + " " +
           PadStr(FieldStr(qso.Call), 14) + " " + PadStr(FieldStr(qso.SentExchTail), 7) + " " +
           PadStr(FieldStr(qso.RcvdExchTail), 7) + " " + PadStr(FieldStr(qso.Locator), 6) + " " +
           PadStr(FieldStr(qso.Dok) + FieldStr(qso.DokTail), 8) + " " +
           FormatLongPicture("#######",
                             static_cast<int32_t>(std::clamp<int64_t>(points, INT32_MIN, INT32_MAX)));
}

void WriteVhfContestLog(TContestPrintTarget& printer, const TVhfPrintLayout& layout) {
    const TContestHeaderRec h = ContestHeaderRec();
    const std::string columns = VhfColumnHeader();
    TLineWriter out{printer, layout};
    WriteCoverSheet(out, h);
    printer.NewPage();
    out.PageHeader(columns);
    ContestLogFile->ReadFirst(4);
    while (DbShellStatus == 0) {
        const TContestQsoRec qso = ContestQsoRec();
        if (out.Y + 2 * layout.LineHeight > printer.PageHeight()) {
            printer.NewPage();
            out.PageHeader(columns);
        }
        out.Line(VhfQsoRow(qso, h.PointsPerKm));
        ContestLogFile->ReadNext(4);
    }
    out.Line("---");
    printer.SetBold(true);
    out.Line("END               " + LangStr("Gesamtpunktzahl:", "Score          :") +
             Picture("########", VhfTotalScore(h)));
    printer.SetBold(false);
}

void PrintVhfContestLog() {
    TPrintDialog dialog;
    if (!dialog.Execute()) return;
    TPrinter& printer = Printer();
    printer.Title = "Contest";
    printer.BeginDoc();
    TCanvas& canvas = printer.Canvas();
    canvas.Font.SetName("Courier New");
    canvas.Font.SetSize(11);
    canvas.Font.SetStyle(0);
    const double dpi = printer.XResolution();
    TVhfPrintLayout layout;
    layout.LeftMargin = static_cast<int>(std::lround(dpi * 1.5 / 2.54));
    layout.LineHeight = static_cast<int>(std::lround(canvas.TextHeight("XygW") * 1.1));
    layout.TopLine = static_cast<int>(std::lround(dpi / 2.54));
    if (OpenContestQsoFile(ContestHeaderRec().LogNumber)) {
        TContestPrinterTarget target(printer);
        WriteVhfContestLog(target, layout);
        CloseContestQsoFile();
    }
    canvas.Font.SetStyle(0);
    printer.EndDoc();
}

// ---- the form ----

TEingContestVHF::TEingContestVHF(bool existing) : FExisting(existing) {
    SetName("EingContestVHF");
    SetCaption("VHF/UHF Contest-Konfiguration");
    SetClientSize(640, 470);
    SetPosition(poScreenCenter);

    GroupContest.SetCaption("Angaben zum Contest");
    GroupContest.SetBounds(8, 4, 624, 142);
    GroupStation.SetCaption("Angaben zur Station");
    GroupStation.SetBounds(8, 150, 380, 262);
    GroupAuswertung.SetCaption("Auswertung");
    GroupAuswertung.SetBounds(396, 150, 236, 262);

    PlaceConfigFields({
        {&lName, &eName, "eName", "Contestname:", 16, 24, 100, 220, 25},
        {&lDatumvon, &eDatumvon, "eDatumvon", "Datum, von", 16, 52, 100, 100, 10},
        {&lDatumbis, &eDatumbis, "eDatumbis", "bis", 226, 52, 30, 100, 10},
        {&lZeitvon, &eZeitvon, "eZeitvon", "Zeit, von", 16, 80, 100, 60, 5},
        {&lZeitbis, &eZeitbis, "eZeitbis", "bis", 226, 80, 30, 60, 5},
        {&lBand, &eBand, "eBand", "Band", 16, 108, 100, 80, 6},
        {&lPunktekm, &ePunktekm, "ePunktekm", "Punkte pro Kilometer", 380, 108, 150, 40, 3},
        {&lCall, &eCall, "eCall", "Call:", 16, 172, 120, 130, 12},
        {&lLoc, &eLoc, "eLoc", "Locator:", 16, 200, 120, 80, 6},
        {&lDOK, &eDOK, "eDOK", "DOK", 16, 228, 120, 80, 6},
        {&lTRX, &eTRX, "eTRX", "TRX", 16, 256, 120, 230, 20},
        {&lPwr, &ePwr, "ePwr", "Pwr", 16, 284, 120, 100, 10},
        {&lAnt, &eAnt, "eAnt", "Ant", 16, 312, 120, 230, 20},
        {&lhoehegrund, &ehoehegrund, "ehoehegrund",
         "H\xF6he \xFC"
         "ber Grund",
         16, 340, 120, 60, 4},
        {&lhoehenn, &ehoehenn, "ehoehenn", "NN", 16, 368, 120, 60, 4},
    });
    lPunktekmBereich.SetCaption("(1..100)");
    lPunktekmBereich.SetBounds(576, 111, 56, 18);
    lWatt.SetCaption("Watt");
    lWatt.SetBounds(ePwr.Left() + ePwr.Width() + 6, 287, 40, 18);
    eDatumvon.SetPictureMask("DD.MM.YYYY");
    eDatumbis.SetPictureMask("DD.MM.YYYY");
    eZeitvon.SetPictureMask("HH:MM");
    eZeitbis.SetPictureMask("HH:MM");
    eCall.SetEnabled(false);
    for (TkdEdit* edit : {&eLoc, &eDOK}) {
        edit->OnChange = [edit](TObject*) {
            const std::string upper = Upper(edit->Text());
            if (upper == edit->Text()) return;
            const int caret = edit->SelStart();
            edit->SetText(upper);
            edit->SetSelStart(caret);
        };
    }
    ePunktekm.OnExit = BindEvent(this, &TEingContestVHF::ePunktekmExit);

    eEinmann.SetName("eEinmann");
    eEinmann.SetCaption("Teilnahme");
    eEinmann.SetBounds(380, 20, 236, 76);
    eEinmann.SetItems({"Einmann", "Mehrmann"});

    const char* const summary[6] = {"Gearb.Gr\xF6\xDF"
                                    "tfelder",
                                    "Gearb.L\xE4nder",
                                    "Punkte pro QSO",
                                    "G\xFCltige Verbind.",
                                    "ODX (km)",
                                    "Gesamtpunktzahl"};
    for (int i = 0; i < 6; ++i) {
        lSumName[i].SetCaption(summary[i]);
        lSumName[i].SetBounds(12, 28 + 32 * i, 130, 18);
        lSumWert[i].SetBounds(142, 28 + 32 * i, 80, 18);
        lSumWert[i].Font().SetStyle(fsBold);
    }

    PlaceConfigButtons(
        {
            {&btnstart, "btnstart", "Contest starten", 8, 130},
            {&btnOK, "btnOK", "Beenden", 146, 100},
            {&btnAbbruch, "btnAbbruch", "Abbrechen", 254, 100},
            {&BitBtn1, "BitBtn1", "Drucken", 362, 100},
            {&btnHilfe, "btnHilfe", "Hilfe", 532, 100},
        },
        426, 30);
    btnstart.OnClick = [this](TObject*) { btnOKClick(&btnstart); };
    btnOK.OnClick = [this](TObject*) { btnOKClick(&btnOK); };
    btnAbbruch.OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    BitBtn1.OnClick = BindEvent(this, &TEingContestVHF::BitBtn1Click);
    btnHilfe.OnClick = BindEvent(this, &TEingContestVHF::btnHilfeClick);

    FormCreate(this);
}

void TEingContestVHF::FormCreate(TObject*) {
    TContestHeaderRec& h = ContestHeaderRec();
    if (!FExisting) {
        ContestHeaderFile->ClearRecord();
        VhfConfigNewLogDefaults(h, OwnCall, OwnLocator, TodayDayNumber());
    }
    VhfConfigNoneForZero(h);
    eName.SetText(FieldStr(h.LogName));
    eDatumvon.SetText(DateText(h.DateFrom));
    eDatumbis.SetText(DateText(h.DateTo));
    eZeitvon.SetText(TimeText(h.TimeFrom));
    eZeitbis.SetText(TimeText(h.TimeTo));
    eCall.SetText(FieldStr(h.OwnCallInLog));
    eLoc.SetText(FieldStr(h.OwnLocator));
    eDOK.SetText(FieldStr(h.OwnDok));
    eBand.SetText(FieldStr(h.BandText));
    eEinmann.SetItemIndex(h.SingleOp != 0 ? 0 : 1);
    ePunktekm.SetText(std::to_string(h.PointsPerKm));
    eTRX.SetText(FieldStr(h.Trx));
    ePwr.SetText(FieldStr(h.Power));
    eAnt.SetText(FieldStr(h.Antenna));
    ehoehegrund.SetText(std::to_string(h.HeightGround));
    ehoehenn.SetText(std::to_string(h.HeightSea));
    ShowScore();
}

void TEingContestVHF::ShowScore() {
    const TContestHeaderRec& h = ContestHeaderRec();
    const int32_t values[5] = {h.BigSquares, h.Countries, h.PointsPerQso, h.ValidQsos, h.OdxKm};
    for (int i = 0; i < 5; ++i)
        lSumWert[i].SetCaption(FormatLongPicture("######", values[i]));
    lSumWert[5].SetCaption(Picture("########", VhfTotalScore(h)));
}

bool TEingContestVHF::btnOKClick(TObject* Sender) {
    TContestHeaderRec& h = ContestHeaderRec();
    if (TrimWhite(eName.Text()).empty()) {
        ShowInfo("Eingabe eines Namens notwendig.");
        eName.SetFocus();
        return false;
    }
    SetFieldStr(h.LogName, Cut(eName.Text(), 25));
    SetFieldStr(h.OwnCallInLog, Cut(eCall.Text(), 12));
    SetFieldStr(h.OwnLocator, Cut(eLoc.Text(), 6));
    SetFieldStr(h.OwnDok, Cut(eDOK.Text(), 6));
    SetFieldStr(h.BandText, Cut(eBand.Text(), 6));
    SetFieldStr(h.Trx, Cut(eTRX.Text(), 30));
    SetFieldStr(h.Power, Cut(ePwr.Text(), 10));
    SetFieldStr(h.Antenna, Cut(eAnt.Text(), 30));
    h.HeightGround = ParseWord(ehoehegrund.Text());
    h.HeightSea = ParseWord(ehoehenn.Text());
    CompleteDateEdit(eDatumvon);
    CompleteDateEdit(eDatumbis);
    CompleteTimeEdit(eZeitvon);
    CompleteTimeEdit(eZeitbis);
    h.DateFrom = ParseDate(eDatumvon.Text());
    h.DateTo = ParseDate(eDatumbis.Text());
    h.TimeFrom = ParseTime(eZeitvon.Text());
    h.TimeTo = ParseTime(eZeitbis.Text());
    h.SingleOp = eEinmann.ItemIndex() == 1 ? 0 : 255;
    h.PointsPerKm = VhfPointsPerKm(ePunktekm.Text());

    if (FExisting)
        ContestHeaderFile->UpdateRecord();
    else
        ContestHeaderFile->AddRecord();
    if (DbShellStatus != 0) {
        ReportContestLogNotStored();
        return false;
    }
    FExisting = true;
    if (Sender == &btnstart)
        SetModalResult(mrOk);
    else if (Sender == &btnOK)
        SetModalResult(mrCancel);
    return true;
}

void TEingContestVHF::BitBtn1Click(TObject*) {
    // A refused save (no name) keeps the form open and prints nothing.
    if (!btnOKClick(&BitBtn1)) return;
    PrintVhfContestLog();
    SetModalResult(mrCancel);
}

void TEingContestVHF::ePunktekmExit(TObject*) {
    ContestHeaderRec().PointsPerKm = VhfPointsPerKm(ePunktekm.Text());
    ShowScore();
}

void TEingContestVHF::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(VhfContestHelpTopic);
}

bool EditVhfContestConfig(bool existing) {
    TEingContestVHF form(existing);
    return form.ShowModal() == mrOk;
}

bool EditVhfContestConfigForWindow(TContestBrow&, bool newLog, bool) {
    return EditVhfContestConfig(!newLog);
}
