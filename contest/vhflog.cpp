#include "contest/vhflog.h"

#include "components/globrout.h"
#include "components/locator.h"
#include "components/qsomoment.h"
#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/prefixdate.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/diskroom.h"
#include "engine/dbfile.h"
#include "engine/dbwrites.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/beep.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

constexpr int32_t VhfLogHelpTopic = 310110030;

std::string Cut(const std::string& text, size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Sub(const std::string& text, size_t from, size_t n) {
    return from >= text.size() ? std::string() : text.substr(from, n);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string ContestCallKey(const std::string& call) {
    return PadStr(call, 14);
}

std::string BaseCall(const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    return home;
}

int32_t ParseDate(const std::string& text) {
    if (TrimWhite(text).empty()) return 0;
    const TDayNumber day = ParseDayNumber(DatePictureLong, CompleteDateText(text));
    return day < 0 ? 0 : day;
}

int32_t ParseTime(const std::string& text) {
    if (TrimWhite(text).empty()) return 0;
    const TTimeOfDay time = ParseTimeSeconds(TimePictureHM, CompleteTimeText(text));
    return time < 0 ? 0 : time;
}

int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

// ---- logic ----

bool TVhfLogger::OpenFiles() {
    if (FFilesOpen) return true;
    if (!OpenContestQsoFile(LogNumber)) return false;
    if (!OpenPrefixFile()) {
        CloseContestQsoFile();
        return false;
    }
    if (!OpenContestCallFile()) {
        ClosePrefixFile();
        CloseContestQsoFile();
        return false;
    }
    FFilesOpen = true;
    return true;
}

void TVhfLogger::CloseFiles() {
    if (!FFilesOpen) return;
    CloseContestCallFile();
    ClosePrefixFile();
    CloseContestQsoFile();
    FFilesOpen = false;
}

void TVhfLogger::SplitReports() {
    const TContestQsoRec& q = Entry;
    const std::string sent = FieldStr(q.SentExchTail), rcvd = FieldStr(q.RcvdExchTail);
    Reports = {Sub(sent, 0, 3), Sub(sent, 4, 3), Sub(rcvd, 0, 3), Sub(rcvd, 4, 3)};
}

void TVhfLogger::PrepareEntry(bool edit) {
    EditMode = edit;
    BadDate.clear();
    BadTime.clear();
    if (edit) Entry = ContestQsoRec();
    LastCall = FieldStr(Entry.Call);
    if (!edit) {
        ContestLogFile->ReadLast(4);
        const int32_t number = DbShellStatus == 0 ? ContestQsoRec().QsoNumber + 1 : 1;
        Entry = TContestQsoRec{};
        TContestQsoRec& q = Entry;
        SetFieldStr(q.Mode, Cut(LastMode, 6));
        SetFieldStr(q.Mult2, FieldStr(ContestHeaderRec().OwnLocator));
        SetFieldStr(q.SentExchTail, "   -" + FormatLongPicture("@@@", number));
        SetFieldStr(q.RcvdExchTail, std::string(LastMode == "CW" ? "599" : "59 ") + "-");
        q.QsoNumber = number;
        LastCall.clear();
        DistanceKm = 0;
        Bearing = 0;
        WorkedText.clear();
    }
    TContestQsoRec& q = Entry;
    if (q.QsoDate == 0) q.QsoDate = -1;
    Number = q.QsoNumber;
    SplitReports();
    if (edit) ComputeDistance();
}

TVhfEntryTexts TVhfLogger::Shown() const {
    const TContestQsoRec& q = Entry;
    TVhfEntryTexts t;
    t.Call = FieldStr(q.Call);
    t.RstSent = Reports[0];
    t.NrSent = Reports[1];
    t.RstRcvd = Reports[2];
    t.NrRcvd = Reports[3];
    t.Locator = FieldStr(q.Locator);
    t.Dok = FieldStr(q.Dok);
    t.Mode = FieldStr(q.Mode);
    t.Date = q.QsoDate > 0 ? FormatDatePicture(DatePictureLong, q.QsoDate) : BadDate;
    t.Time = q.QsoTime > 0 ? FormatTimePicture(TimePictureHM, q.QsoTime) : BadTime;
    return t;
}

void TVhfLogger::ReadEntry(const TVhfEntryTexts& t) {
    TContestQsoRec& q = Entry;
    SetFieldStr(q.Call, Cut(Upper(TrimWhite(t.Call)), 12));
    Reports = {Upper(t.RstSent), Upper(t.NrSent), Upper(t.RstRcvd), Upper(t.NrRcvd)};
    SetFieldStr(q.Locator, Cut(Upper(TrimWhite(t.Locator)), 6));
    SetFieldStr(q.Dok, Cut(Upper(TrimWhite(t.Dok)), 6));
    SetFieldStr(q.Mode, Cut(Upper(TrimWhite(t.Mode)), 6));
    q.QsoDate = ParseDate(t.Date);
    q.QsoTime = ParseTime(t.Time);
    // Leaving a field never erases what was typed there, be it a date or not.
    BadDate = q.QsoDate == 0 ? TrimWhite(t.Date) : std::string();
    BadTime = q.QsoTime == 0 && ParseTimeSeconds(TimePictureHM, CompleteTimeText(TrimWhite(t.Time))) < 0
                  ? TrimWhite(t.Time)
                  : std::string();
    SetFieldStr(q.RcvdExchTail, Cut(PadStr(Reports[2], 3) + "-" + Reports[3], 7));
    SetFieldStr(q.SentExchTail, Cut(PadStr(Reports[0], 3) + "-" + Reports[1], 7));
}

void TVhfLogger::ComputeDistance() {
    TContestQsoRec& q = Entry;
    double km = 0, bearing = 0;
    double lonRadians = 0;
    if (!LocatorDistance(FieldStr(q.Mult2), FieldStr(q.Locator), km, bearing, lonRadians)) km = bearing = 0;
    DistanceKm = km;
    Bearing = bearing;
    q.Distance = static_cast<int32_t>(std::lround(km));
}

void TVhfLogger::Lookup(bool overwrite) {
    TContestQsoRec& q = Entry;
    if (q.NoPrefixLookup != 0) {
        for (uint8_t* field : {q.NameQth, q.CqZone, q.ItuZone, q.Continent})
            field[0] = 0;
    } else {
        const std::string call = FieldStr(q.Call);
        int answered = 0;
        const bool found = !call.empty() && PrefixFile != nullptr &&
                           (FindWholeCallException(call) || ResolveCallPrefix(call, q.QsoDate, 0, answered) == 0);
        if (found) {
            const TPrefixRecord& p = *PrefixBuffer;
            SetFieldStr(q.Prefix, Cut(FieldStr(p.Prefix), 6));
            auto take = [overwrite](auto& field, const std::string& value, size_t n) {
                if (overwrite || FieldStr(field).empty()) SetFieldStr(field, Cut(value, n));
            };
            take(q.DxccPrefix, FieldStr(p.DxccPrefix), 6);
            take(q.NameQth, FieldStr(p.CountryName), 30);
            take(q.CqZone, FieldStr(p.CqZone), 2);
            take(q.ItuZone, FieldStr(p.ItuZone), 2);
            take(q.Continent, FieldStr(p.Continent), 2);
        } else if (overwrite) {
            q.DxccPrefix[0] = 0;
            q.NameQth[0] = 0;
        }
    }
    const std::string call = FieldStr(q.Call);
    if (!call.empty() && FieldStr(q.Locator).empty() && ContestCallFile != nullptr) {
        ContestCallFile->ReadFind(1, ContestCallKey(call));
        if (DbShellStatus == 0) SetFieldStr(q.Locator, Cut(GetShortStr(ContestCallBuffer + 19, 6), 6));
    }
}

void TVhfLogger::FieldExit(TVhfField field, const TVhfEntryTexts& texts) {
    ReadEntry(texts);
    TContestQsoRec& q = Entry;
    switch (field) {
    case TVhfField::Call: {
        const std::string call = FieldStr(q.Call);
        if (call != LastCall) {
            LastCall = call;
            q.DxccPrefix[0] = 0;
            q.NameQth[0] = 0;
            q.Locator[0] = 0;
            WorkedText.clear();
            if (!call.empty()) {
                ContestLogFile->ReadFind(6, PadStr(BaseCall(call), 14));
                const bool worked = DbShellStatus == 0;
                if (worked) {
                    WorkedText = LangStr("SCHON GEARBEITET", "ALREADY WORKED");
                    MessageBeep();
                }
            }
        }
        Lookup(true);
        ComputeDistance();
        break;
    }
    case TVhfField::Locator:
        ComputeDistance();
        break;
    case TVhfField::RstSent: {
        const std::string sent = FieldStr(q.SentExchTail);
        if (FieldStr(q.Mode).empty() && sent.size() >= 2 && IsDigit(sent[0]) && IsDigit(sent[1]))
            SetFieldStr(q.Mode, sent.size() >= 3 && IsDigit(sent[2]) ? "CW" : "SSB");
        break;
    }
    default:
        break;
    }
}

std::string TVhfLogger::Save(const TVhfEntryTexts& texts, int keyNr, int32_t& ref) {
    ref = 0;
    ReadEntry(texts);
    TContestQsoRec& q = Entry;
    Refused.reset();
    // A QSO without a call is no QSO: F10 on an empty line stores nothing.
    if (FieldStr(q.Call).empty()) return {};
    if (!TakeDateTime(texts)) return {};
    LastMode = FieldStr(q.Mode);
    ComputeDistance();
    TContestHeaderRec& h = ContestHeaderRec();
    const int32_t odxKm = h.OdxKm;
    const std::string odxLocator = FieldStr(h.OdxLocator);
    if (q.Distance > h.OdxKm) {
        h.OdxKm = q.Distance;
        SetFieldStr(h.OdxLocator, FieldStr(q.Locator));
    }
    const std::string call = FieldStr(q.Call), locator = FieldStr(q.Locator);
    if (!call.empty() && !locator.empty() && ContestCallFile != nullptr) {
        ContestCallFile->ReadFind(1, ContestCallKey(call));
        const bool found = DbShellStatus == 0;
        if (!found) {
            ContestCallFile->ClearRecord();
            PutShortStr(ContestCallBuffer + 4, 14, call);
        }
        PutShortStr(ContestCallBuffer + 19, 6, locator);
        if (found)
            ContestCallFile->UpdateRecord();
        else
            ContestCallFile->AddRecord();
    }
    // A changed QSO is rewritten where it is stored, whatever the list read since; gone meanwhile, it
    // is added again rather than lost.
    bool update = false;
    if (EditMode) {
        ContestLogFile->ReadFind(4, LongToKey5(q.QsoNumber));
        update = DbShellStatus == 0;
    }
    const int32_t typedTime = q.QsoTime;
    bool stored = false;
    for (int attempt = 0; attempt <= 10 && !stored; ++attempt) {
        if (attempt > 0) q.QsoTime = (q.QsoTime + 1) % 86400;
        ContestQsoRec() = q;
        if (update)
            ContestLogFile->UpdateRecord();
        else
            ContestLogFile->AddRecord();
        stored = DbShellStatus == 0;
        // A disk without room takes the QSO under no other time either.
        if (!stored && DbNoRoomOnDisk()) break;
    }
    if (!stored) {
        // Nothing was stored: say so and keep the entry as typed for another try; the ODX stays the
        // log's.
        q.QsoTime = typedTime;
        h.OdxKm = odxKm;
        SetFieldStr(h.OdxLocator, odxLocator);
        ReportNotWritten(LangStr("Das QSO konnte nicht gespeichert werden.", "The QSO could not be saved."));
        return {};
    }
    std::string key;
    ContestLogFile->BuildKey(static_cast<uint16_t>(keyNr), key);
    ref = ContestLogFile->CurrentRef();
    PrepareEntry(false);
    return key;
}

bool TVhfLogger::TakeDateTime(const TVhfEntryTexts& texts) {
    TContestQsoRec& q = Entry;
    const std::string date = TrimWhite(texts.Date), time = TrimWhite(texts.Time);
    const auto refuse = [this](TVhfField field, const std::string& message) {
        Refused = field;
        ShowInfo(message);
        return false;
    };
    if (!date.empty() && ParseDayNumber(DatePictureLong, CompleteDateText(date)) < 0)
        return refuse(TVhfField::Date, LangStr("Ung\xFCltiges Datum: " + date, "Invalid date: " + date));
    if (!time.empty() && ParseTimeSeconds(TimePictureHM, CompleteTimeText(time)) < 0)
        return refuse(TVhfField::Time, LangStr("Ung\xFCltige Zeit: " + time, "Invalid time: " + time));
    const TQsoMomentGap gap = QsoMomentGap(date.empty(), time.empty(), EditMode);
    if (gap == TQsoMomentGap::AskDate || gap == TQsoMomentGap::AskTime)
        return refuse(gap == TQsoMomentGap::AskDate ? TVhfField::Date : TVhfField::Time,
                      QsoMomentGapText(gap));
    if (gap == TQsoMomentGap::Now || gap == TQsoMomentGap::Today) q.QsoDate = UtcTodayDayNumber();
    if (gap == TQsoMomentGap::Now) q.QsoTime = UtcNowSeconds();
    return true;
}

void TVhfLogger::SetNow(const TVhfEntryTexts& texts) {
    ReadEntry(texts);
    TContestQsoRec& q = Entry;
    q.QsoDate = UtcTodayDayNumber();
    q.QsoTime = UtcNowSeconds();
    BadDate.clear();
    BadTime.clear();
}

std::string VhfListRow(const TContestQsoRec& q, int keyNr, uint8_t pointsPerKm) {
    const std::string number = FormatLongPicture("####", q.QsoNumber);
    const std::string date = q.QsoDate > 0 ? FormatDatePicture(DatePictureShort, q.QsoDate) : std::string(8, ' ');
    const std::string time = q.QsoTime > 0 ? FormatTimePicture(TimePictureHM, q.QsoTime) : std::string(5, ' ');
    const std::string call = PadStr(FieldStr(q.Call), 14);
    const std::string sent = PadStr(FieldStr(q.SentExchTail), 7), rcvd = PadStr(FieldStr(q.RcvdExchTail), 7);
    const std::string locator = PadStr(FieldStr(q.Locator), 6);
    const std::string dok = PadStr(FieldStr(q.Dok) + FieldStr(q.DokTail), 6);
    const std::string points =
        FormatLongPicture("#######", Clamp32(static_cast<int64_t>(pointsPerKm) * q.Distance));
    std::string row;
    if (keyNr == 2)
        row = number + " " + call + " " + date + " " + time + " " + sent + " " + rcvd + " " + locator;
    else if (keyNr == 3)
        row = number + " " + locator + " " + date + " " + time + " " + call + " " + sent + " " + rcvd;
    else
        row = number + " " + date + " " + time + " " + call + " " + sent + " " + rcvd + " " + locator;
    row = " " + row + " " + dok + " " + points;
    return q.MarkFlag == 1 ? std::string(1, '\x01') + row : row;
}

std::string VhfListHeader(int keyNr) {
    const std::string number = LangStr("  Nr ", "  No "), date = PadStr(LangStr(" DATUM", "  DATE"), 8),
                      time = PadStr(" UTC", 5), call = "     CALL     ", sent = "RSTsent", rcvd = "RSTread",
                      locator = "  LOC ";
    std::string line;
    if (keyNr == 2)
        line = number + " " + call + " " + date + " " + time + " " + sent + " " + rcvd + " " + locator;
    else if (keyNr == 3)
        line = number + " " + locator + " " + date + " " + time + " " + call + " " + sent + " " + rcvd;
    else
        line = number + " " + date + " " + time + " " + call + " " + sent + " " + rcvd + " " + locator;
    return line + " " + LangStr("DOK   ", "ZIP   ") + " " + LangStr(" Punkte ", "  Score ") + std::string(100, ' ');
}

std::string VhfListFooter(int keyNr) {
    switch (keyNr) {
    case 2:
        return "CALL ";
    case 3:
        return "Locator ";
    case 4:
        return LangStr("Nummer ", "Number ");
    default:
        return LangStr("Datum ", "Date ");
    }
}

void VhfRecomputeSummary(TContestHeaderRec& h) {
    h.BigSquares = 0;
    h.Countries = 0;
    h.PointsPerQso = 0;
    h.ValidQsos = 0;
    h.OdxKm = 0;
    h.TotalKm = 0;
    h.OdxLocator[0] = 0;
    int64_t qsos = 0, total = 0;
    int32_t squares = 0, countries = 0;
    std::string lastSquare, lastCountry;
    ContestLogFile->ReadFirst(3);
    while (DbShellStatus == 0) {
        const TContestQsoRec& q = ContestQsoRec();
        ++qsos;
        total += q.Distance;
        const std::string locator = FieldStr(q.Locator);
        const std::string square = Cut(locator, 2);
        if (square != lastSquare && !TrimWhite(locator).empty()) {
            ++squares;
            lastSquare = square;
        }
        if (q.Distance > h.OdxKm) {
            h.OdxKm = q.Distance;
            SetFieldStr(h.OdxLocator, locator);
        }
        ContestLogFile->ReadNext(3);
    }
    ContestLogFile->ReadFirst(5);
    while (DbShellStatus == 0) {
        const std::string dxcc = PadStr(FieldStr(ContestQsoRec().DxccPrefix), 6);
        if (dxcc != lastCountry && !TrimWhite(dxcc).empty()) ++countries;
        lastCountry = dxcc;
        ContestLogFile->ReadNext(5);
    }
    const auto word = [](int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 65535)); };
    h.BigSquares = word(squares);
    h.Countries = word(countries);
    h.ValidQsos = word(qsos);
    h.TotalKm = Clamp32(total);
    if (qsos > 0) h.PointsPerQso = word(total * h.PointsPerKm / qsos);
}

// ---- the window ----

TContestLogVHF* ContestLogVHFWindow = nullptr;

TContestLogVHF::TContestLogVHF(TForm* owner, int32_t logNumber) : Logger(logNumber), FOwnerForm(owner) {
    ContestLogVHFWindow = this;
    SetName("ContestLogVHF");
    SetKeyPreview(true);
    SetClientSize(1000, 700);
    const std::string caption =
        LangStr("Logbuch", "Logbook") + " (Contest : " + FieldStr(ContestHeaderRec().LogName) + " )";
    SetCaption(caption);
    lContest.SetCaption(caption);
    lContest.SetBounds(170, 10, 500, 20);
    lContest.Font().SetStyle(fsBold);
    lContest.SetTag(98);
    lUtils.SetCaption("Quorvante f\xFCr");
    lUtils.SetBounds(700, 10, 110, 20);
    lUtils.SetTag(98);
    lCall.SetCaption(OwnCall);
    lCall.SetBounds(820, 8, 150, 22);
    lCall.Font().SetStyle(fsBold);
    lCall.SetTag(98);
    MenueBeenden.SetCaption("    Contest beenden");
    MenueBeenden.SetBounds(8, 60, 150, 20);
    MenueBeenden.OnClick = [this](TObject*) { Close(); };
    MenueBeenden.OnMouseEnter = [this](TObject*) { MenueBeenden.Font().SetStyle(fsUnderline); };
    MenueBeenden.OnMouseLeave = [this](TObject*) { MenueBeenden.Font().SetStyle(0); };

    panelEingabe.SetName("panelEingabe");
    panelEingabe.SetBounds(170, 40, 820, 200);
    panelEingabe.SetTag(99);
    struct TShowDef {
        TLabel* Label;
        TLabel* Value;
        const char* Caption;
        int Left, Top, LabelWidth, Width;
    };
    const TShowDef shows[] = {
        {&lNummer, &lNummerWert, "Nummer", 8, 8, 60, 70},  {&lBand, &lBandWert, "Band", 160, 8, 40, 80},
        {&lBeam, &lBeamWert, "Beam:", 8, 120, 50, 50},    {&lQRB, &lQRBWert, "QRB:", 120, 120, 40, 60},
        {&lRegion, &lRegionWert, "Region", 230, 120, 60, 230}, {&lDXCC, &lDXCCWert, "DXCC", 530, 120, 50, 70},
        {&lODX, &lODXWert, "ODX", 8, 150, 50, 90},
    };
    for (const TShowDef& s : shows) {
        s.Label->SetCaption(s.Caption);
        s.Label->SetBounds(s.Left, s.Top, s.LabelWidth, 18);
        s.Value->SetBounds(s.Left + s.LabelWidth, s.Top, s.Width, 18);
        s.Value->Font().SetStyle(fsBold);
    }
    struct TEditDef {
        TLabel* Label;
        TkdEdit* Edit;
        const char* Name;
        const char* Caption;
        int Left, Width, Limit;
    };
    // Captions above the fields; the tab order is the order of this table.
    const TEditDef edits[] = {
        {&lECall, &eCall, "eCall", "Call", 8, 130, 12},   {&lRSTs, &eRSTs, "eRSTs", "RSTs", 146, 40, 3},
        {nullptr, &eNrs, "eNrs", "", 190, 40, 3},          {&lRSTr, &eRSTr, "eRSTr", "RSTr", 238, 40, 3},
        {nullptr, &eNrr, "eNrr", "", 282, 40, 3},          {&lLoc, &eLoc, "eLoc", "Loc", 330, 70, 6},
        {&lDOK, &eDOK, "eDOK", "DOK", 408, 70, 6},         {&lMode, &eMode, "eMode", "Mode", 486, 60, 6},
        {&lDatum, &eDatum, "eDatum", "Date", 554, 100, 10}, {&lUTC, &eUTC, "eUTC", "UTC", 662, 60, 5},
    };
    for (const TEditDef& e : edits) {
        if (e.Label != nullptr) {
            e.Label->SetCaption(e.Caption);
            e.Label->SetBounds(e.Left, 40, e.Width, 18);
        }
        e.Edit->SetName(e.Name);
        e.Edit->SetBounds(e.Left, 60, e.Width, 24);
        e.Edit->SetMaxLength(e.Limit);
        e.Edit->Font().SetStyle(fsBold);
    }
    eDatum.SetPictureMask("DD.MM.YYYY");
    eUTC.SetPictureMask("HH:MM");
    for (TkdEdit* edit : {&eCall, &eRSTs, &eNrs, &eRSTr, &eNrr, &eLoc, &eDOK, &eMode}) {
        edit->OnChange = [edit](TObject*) {
            const std::string upper = Upper(edit->Text());
            if (upper == edit->Text()) return;
            const int caret = edit->SelStart();
            edit->SetText(upper);
            edit->SetSelStart(caret);
        };
    }
    // A report field is kept padded to its three places; the padding must not fill the field the
    // operator types into, so it goes when the field is entered (reading pads it again). The proposed
    // report is selected, so that what is typed replaces it, however the field was entered.
    for (TkdEdit* edit : {&eRSTs, &eNrs, &eRSTr, &eNrr}) {
        edit->SetAutoSelect(true);
        edit->OnEnter = [edit](TObject*) {
            const std::string text = edit->Text();
            const size_t end = text.find_last_not_of(' ');
            const std::string typed = end == std::string::npos ? std::string() : text.substr(0, end + 1);
            if (typed == text) return;
            edit->SetText(typed);
            edit->SetSelStart(static_cast<int>(typed.size()));
        };
    }
    const std::pair<TkdEdit*, TVhfField> exits[] = {
        {&eCall, TVhfField::Call}, {&eRSTs, TVhfField::RstSent}, {&eNrs, TVhfField::NrSent},
        {&eRSTr, TVhfField::RstRcvd}, {&eNrr, TVhfField::NrRcvd}, {&eLoc, TVhfField::Locator},
        {&eDOK, TVhfField::Dok}, {&eMode, TVhfField::Mode}, {&eDatum, TVhfField::Date},
        {&eUTC, TVhfField::Time}};
    for (const auto& [edit, field] : exits) {
        const TVhfField f = field;
        edit->OnExit = [this, f](TObject*) { FieldExit(f); };
    }
    panelSchon.SetName("panelSchon");
    panelSchon.SetBounds(560, 8, 250, 26);
    panelSchon.Font().SetColor(clRed);
    panelSchon.Font().SetStyle(fsBold);

    const std::pair<TButton*, const char*> entryButtons[] = {
        {&btnSpeichern, "Speichern [F10]"}, {&btnClear, "Clear [F12]"}, {&btnJetzt, "Datum,Zeit [F2]"}};
    int left = 470;
    for (const auto& [button, caption] : entryButtons) {
        button->SetCaption(caption);
        button->SetBounds(left, 150, 110, 28);
        left += 116;
    }
    btnSpeichern.OnClick = BindEvent(this, &TContestLogVHF::btnSpeichernClick);
    btnClear.OnClick = [this](TObject*) { PrepareEntry(false); };
    btnJetzt.OnClick = BindEvent(this, &TContestLogVHF::btnJetztClick);

    panelListe.SetName("panelListe");
    panelListe.SetBounds(170, 250, 820, 380);
    panelListe.SetTag(99);
    Brow.SetName("Brow");
    Brow.NoDrag = true;
    // Row and header line up their columns with blanks: only a fixed-width font keeps them together.
    Brow.Grid.Font().SetName("Courier New");
    Brow.OnBuildRow = [this](RowRec& RR) {
        RR.Strings[0] = VhfListRow(ContestQsoRec(), Brow.GetKeyNr(), ContestHeaderRec().PointsPerKm);
    };
    Brow.OnSetHeaderFooter = [this] {
        Brow.SetHeaderFooter(VhfListHeader(Brow.GetKeyNr()), VhfListFooter(Brow.GetKeyNr()), {}, {});
    };
    Brow.OnInitSortList = [this] {
        Brow.SortCombo.ClearItems();
        for (const char* name : {"Datum", "Call", "Locator"})
            Brow.SortCombo.AddItem(name);
    };
    Brow.OnSortList2Key = [](int i, std::string& low, std::string& high) {
        low.clear();
        high.clear();
        if (i == 2) {
            low = "AA    ";
            high = "RR99XX";
        }
        return i + 1;
    };
    Brow.OnBrowDoppelKlick = [this] { btnAendernClick(this); };

    panelUnten.SetName("panelUnten");
    panelUnten.SetBounds(170, 640, 820, 44);
    panelUnten.SetTag(98);
    const std::pair<TButton*, const char*> bottom[] = {{&btnNeu, "Neu"},
                                                       {&btnAendern, "\xC4ndern"},
                                                       {&btnLoeschen, "L\xF6schen"},
                                                       {&btnSchliessen, "Schlie\xDF"
                                                                        "en"},
                                                       {&btnHilfe, "Hilfe"}};
    left = 10;
    for (const auto& [button, caption] : bottom) {
        button->SetCaption(caption);
        button->SetBounds(left, 8, 100, 28);
        left += 106;
    }
    btnNeu.OnClick = [this](TObject*) { PrepareEntry(false); };
    btnAendern.OnClick = BindEvent(this, &TContestLogVHF::btnAendernClick);
    btnLoeschen.OnClick = BindEvent(this, &TContestLogVHF::btnLoeschenClick);
    btnSchliessen.OnClick = [this](TObject*) { Close(); };
    btnHilfe.OnClick = [](TObject*) {
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(VhfLogHelpTopic);
    };
    OnKeyDown = BindEvent(this, &TContestLogVHF::FormKeyDown);
    OnResize = BindEvent(this, &TContestLogVHF::FormResize);
    // The same colours as the other contest loggers.
    ApplyColourScheme(*this);

    if (!Logger.OpenFiles()) {
        ShowInfo("Die Contest-Dateien k\xF6nnen nicht ge\xF6" "ffnet werden.");
        return;
    }
    ContestLogFile->ClearRecord();
    try {
        Brow.OpenOnFile(ContestLogFile, 1, 0, 0, "", "");
        Brow.LastPage();
    } catch (const std::exception& e) {
        ShowInfo(e.what());
    }
    if (FOwnerForm != nullptr) FOwnerForm->Hide();
    FormResize(this);
    PrepareEntry(false);
}

TContestLogVHF::~TContestLogVHF() {
    // The summary the configuration shows and prints.
    if (ContestLogFile != nullptr && ContestHeaderFile != nullptr) {
        ContestHeaderFile->ReadFind(3, LongToKey5(Logger.LogNumber));
        if (DbShellStatus == 0) {
            VhfRecomputeSummary(ContestHeaderRec());
            ContestHeaderFile->UpdateRecord();
        }
    }
    Logger.CloseFiles();
    if (FOwnerForm != nullptr) FOwnerForm->Show();
    if (ContestLogVHFWindow == this) ContestLogVHFWindow = nullptr;
}

TkdEdit* TContestLogVHF::EditOf(TVhfField field) {
    TkdEdit* edits[] = {&eCall, &eRSTs, &eNrs, &eRSTr, &eNrr, &eLoc, &eDOK, &eMode, &eDatum, &eUTC};
    return edits[static_cast<int>(field)];
}

TVhfEntryTexts TContestLogVHF::EntryTexts() const {
    return {eCall.Text(), eRSTs.Text(), eNrs.Text(), eRSTr.Text(), eNrr.Text(),
            eLoc.Text(),  eDOK.Text(),  eMode.Text(), eDatum.Text(), eUTC.Text()};
}

void TContestLogVHF::ShowEntry() {
    const TVhfEntryTexts t = Logger.Shown();
    const TVhfField fields[] = {TVhfField::Call, TVhfField::RstSent, TVhfField::NrSent, TVhfField::RstRcvd,
                                TVhfField::NrRcvd, TVhfField::Locator, TVhfField::Dok, TVhfField::Mode,
                                TVhfField::Date, TVhfField::Time};
    const std::string texts[] = {t.Call, t.RstSent, t.NrSent, t.RstRcvd, t.NrRcvd,
                                 t.Locator, t.Dok, t.Mode, t.Date, t.Time};
    for (size_t i = 0; i < std::size(fields); ++i) {
        TkdEdit* edit = EditOf(fields[i]);
        if (edit->Text() != texts[i]) edit->SetText(texts[i]);
    }
    const TContestQsoRec& q = Logger.Entry;
    const TContestHeaderRec& h = ContestHeaderRec();
    lNummerWert.SetCaption(FormatLongPicture("######", Logger.Number));
    lBandWert.SetCaption(FieldStr(h.BandText));
    lBeamWert.SetCaption(FormatLongPicture("###", static_cast<int32_t>(std::lround(Logger.Bearing))));
    lQRBWert.SetCaption(FormatLongPicture("#####", static_cast<int32_t>(std::lround(Logger.DistanceKm))));
    panelSchon.SetCaption(Logger.WorkedText);
    lRegionWert.SetCaption(OemToAnsiUmlauts(FieldStr(q.NameQth)));
    lDXCCWert.SetCaption(FieldStr(q.DxccPrefix));
    lODXWert.SetCaption(FormatLongPicture("########", h.OdxKm));
}

void TContestLogVHF::PrepareEntry(bool edit) {
    if (ContestLogFile == nullptr) return;
    Logger.PrepareEntry(edit);
    ShowEntry();
    if (Visible()) eCall.SetFocus();
}

void TContestLogVHF::FieldExit(TVhfField field) {
    if (ContestLogFile == nullptr) return;
    Logger.FieldExit(field, EntryTexts());
    ShowEntry();
}

void TContestLogVHF::btnSpeichernClick(TObject*) {
    if (ContestLogFile == nullptr) return;
    int32_t ref = 0;
    const std::string key = Logger.Save(EntryTexts(), Brow.GetKeyNr(), ref);
    if (!key.empty()) Brow.GotoKey(key, ref);
    ShowEntry();
    if (Logger.Refused) {
        // Back into the field refused, the typing kept there for the correction.
        if (Visible()) EditOf(*Logger.Refused)->SetFocus();
        return;
    }
    if (Visible()) eCall.SetFocus();
}

void TContestLogVHF::btnJetztClick(TObject*) {
    if (ContestLogFile == nullptr) return;
    Logger.SetNow(EntryTexts());
    ShowEntry();
}

void TContestLogVHF::btnAendernClick(TObject*) {
    if (ContestLogFile == nullptr || !Brow.IsActive()) return;
    if (Brow.ReadCurrent()) PrepareEntry(true);
}

void TContestLogVHF::btnLoeschenClick(TObject*) {
    if (ContestLogFile == nullptr || !Brow.IsActive()) return;
    if (!Brow.ReadCurrent()) return;
    const std::string call = FieldStr(ContestQsoRec().Call);
    if (!AskYesNo("Eintrag " + call + " l\xF6schen?")) return;
    ContestLogFile->DeleteRecord(0);
    std::string key;
    ContestLogFile->BuildKey(Brow.GetKeyNr(), key);
    Brow.GotoKey(key, 0);
    PrepareEntry(false);
}

void TContestLogVHF::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (Shift != 0) return;
    switch (Key) {
    case VK_F10:
        Key = 0;
        btnSpeichernClick(this);
        break;
    case VK_F12:
        Key = 0;
        PrepareEntry(false);
        break;
    case VK_F2:
        Key = 0;
        btnJetztClick(this);
        break;
    case VK_RETURN: {
        // Enter moves to the next entry field by tab order, wrapping after the last.
        TkdEdit* edits[] = {&eCall, &eRSTs, &eNrs, &eRSTr, &eNrr, &eLoc, &eDOK, &eMode, &eDatum, &eUTC};
        for (size_t i = 0; i < std::size(edits); ++i) {
            if (!edits[i]->Focused()) continue;
            Key = 0;
            edits[(i + 1) % std::size(edits)]->SetFocus();
            break;
        }
        break;
    }
    default:
        break;
    }
}

void TContestLogVHF::FormResize(TObject*) {
    const int cw = ClientWidth(), ch = ClientHeight();
    lCall.SetLeft(cw - 30 - lCall.Width());
    lUtils.SetLeft(lCall.Left() - 20 - lUtils.Width());
    const int width = std::max(cw - 170 - 10, 100);
    panelEingabe.SetBounds(170 + std::max(0, (width - panelEingabe.Width()) / 2), 40, panelEingabe.Width(),
                           panelEingabe.Height());
    panelUnten.SetBounds(170, ch - 10 - panelUnten.Height(), width, panelUnten.Height());
    btnHilfe.SetLeft(panelUnten.Width() - 10 - btnHilfe.Width());
    btnSchliessen.SetLeft(btnHilfe.Left() - 10 - btnSchliessen.Width());
    const int listTop = panelEingabe.Top() + panelEingabe.Height() + 10;
    panelListe.SetBounds(170, listTop, width, std::max(panelUnten.Top() - 10 - listTop, 60));
    Brow.SetBounds(0, 0, panelListe.Width(), panelListe.Height());
}

void RunVhfContestLog(TForm* owner, int32_t logNumber) {
    TContestLogVHF window(owner, logNumber);
    if (ContestLogFile == nullptr) return; // the files could not be opened; the window said so
    window.SetBounds(0, 0, ScreenWidth(), ScreenHeight());
    window.SetWindowState(wsMaximized);
    window.ShowModal();
}
