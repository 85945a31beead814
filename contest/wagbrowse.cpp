/*
 * Turns logged contest QSOs into the rows, titles and sort ranges of a browser list, and corrects
 * or deletes them while keeping numbers and totals in step. A sort index becomes a key number,
 * which then picks the column order, the footer and the stored width slots. A correction copies
 * the current record through a modal dialog, rewrites it and renumbers the log if multipliers or
 * band changed. The log's record buffer can also hold the QSO under entry, so code that reads
 * other records first takes a TWagEntryBufferGuard. DbShellStatus carries the result of the file
 * calls.
 */
#include "contest/wagbrowse.h"

#include "components/globrout.h"
#include "contest/contestframe.h"
#include "contest/waglogwin.h"
#include "contest/wagrules.h"
#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstring>

Teingabewag2* WagQsoEditDialog = nullptr;

namespace {

bool IsBlank(char c) {
    return c == 0 || c == ' ';
}

// A band change is a log record of its own with the new band in QsyBand; the methods below neither
// edit nor delete such a record.
bool IsQsy(const TContestQsoRec& q) {
    return !IsBlank(q.QsyBand);
}

// Gives an empty string for a start past the end, where substr alone would throw: Part("599F12",
// 3, 6) is "F12", Part("599F12", 9, 2) is empty.
std::string Part(const std::string& text, size_t from, size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

std::string Join(const std::vector<std::string>& columns) {
    std::string row;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) row += "; ";
        row += columns[i];
    }
    return row;
}

bool DokKey(uint16_t key) {
    return key == 10 || key == 17 || key == 18;
}

// The value (or title) of each column kind.
enum TColumn { ColNr, ColDate, ColUtc, ColCall, ColBand, ColMode, ColSent, ColRcvd, ColMulti, ColPkt };

// Row and header both walk this list, so a column moved here moves in both. Stored widths go by
// position, however, so after a move the old widths apply to other columns. An unlisted key such
// as 4 gets the default order.
std::vector<TColumn> ColumnsOf(uint16_t key) {
    switch (key) {
    case 2:
        return {ColNr, ColCall, ColDate, ColUtc, ColBand, ColMode, ColSent, ColRcvd, ColMulti, ColPkt};
    case 5:
        return {ColNr, ColMulti, ColCall, ColDate, ColUtc, ColBand, ColMode, ColSent, ColRcvd, ColPkt};
    case 8:
        return {ColNr, ColMode, ColDate, ColUtc, ColCall, ColSent, ColRcvd, ColMulti, ColPkt};
    case 9:
        return {ColNr, ColCall, ColMode, ColDate, ColUtc, ColSent, ColRcvd, ColMulti, ColPkt};
    case 10:
    case 17:
    case 18:
        return {ColNr, ColMulti, ColMode, ColDate, ColUtc, ColCall, ColSent, ColRcvd, ColPkt};
    default:
        return {ColNr, ColDate, ColUtc, ColCall, ColBand, ColMode, ColSent, ColRcvd, ColMulti, ColPkt};
    }
}

// Splits at the first semicolon only, so later ones stay in the QTH; without one the whole text is
// the name. ReadWagQsoEdit joins the parts with the same character.
void SplitNameQth(const std::string& nameQth, std::string& name, std::string& qth) {
    const size_t at = nameQth.find(';');
    name = at == std::string::npos ? nameQth : nameQth.substr(0, at);
    qth = at == std::string::npos ? std::string() : nameQth.substr(at + 1);
}

// Row i must name the band coded in WagBands[i], because the dialog uses the combo box index
// directly as an index into WagBands.
const char* const WagBandRows[5] = {"80 m", "40 m", "20 m", "15 m", "10 m"};

int RowOfBand(char band) {
    for (int i = 0; i < 5; ++i)
        if (WagBands[i] == band) return i;
    return -1;
}

} // namespace

// ---- sort orders ----

int WagLogSortKey(int index, char kind, char band, std::string& lowKey, std::string& highKey) {
    // The entrant kind splits two orders: index 2 gives key 10 to a German entrant and 17 to the
    // others, index 5 gives 5 or 18. WagLogFooter tests the same kinds, so change both together.
    const bool german = kind == WagGermanEntrant;
    const std::string b(1, band);
    switch (index) {
    case 0:
        lowKey = highKey = b;
        return 8;
    case 1:
        // For band 'e' the range runs from "e1" plus 13 blanks to "e" plus 14 times 'Z'. In
        // character order a blank sorts before "1", so keys with nothing after the band stay
        // outside.
        lowKey = b + PadStr("1", 14);
        highKey = b + std::string(14, 'Z');
        return 9;
    case 2:
        if (german) {
            lowKey = b + PadStr("1", 6);
            highKey = b + std::string(6, 'Z');
            return 10;
        }
        lowKey = b + "0";
        highKey = b + "Z";
        return 17;
    case 3:
        // Key 4 holds the entry number, which DeleteLoggedQso also searches by; the range takes
        // numbers from 1 to 999999999 regardless of band.
        lowKey = LongToKey5(1);
        highKey = LongToKey5(999999999);
        return 4;
    case 4:
        lowKey.clear();
        highKey.clear();
        return 2;
    case 5:
        lowKey = PadStr(german ? "1" : "0", 6);
        highKey = std::string(6, 'Z');
        return german ? 5 : 18;
    case 6:
        lowKey = PadStr("0", 6);
        highKey = std::string(6, 'Z');
        return 18;
    default:
        return 0;
    }
}

// ---- rows, header, footer ----

std::string WagLogRow(const TContestQsoRec& q, uint16_t key, char kind) {
    const bool listener = kind == WagListener;
    const bool german = kind == WagGermanEntrant;
    const bool qsy = IsQsy(q);
    const std::string date = q.QsoDate > 0 ? FormatDatePicture(DatePictureShort, q.QsoDate) : std::string(8, ' ');
    const std::string time = q.QsoTime >= 0 && !qsy && q.QsoDate > 0 ? FormatTimePicture(TimePictureHM, q.QsoTime)
                                                                   : std::string(5, ' ');
    const int callWidth = listener ? 11 : DokKey(key) ? 13 : 14;
    std::vector<std::string> columns;
    for (const TColumn c : ColumnsOf(key)) {
        // A band-change row must yield as many columns as a normal one, or its texts would slide
        // under the wrong titles. For a listener the received part therefore adds two empty
        // columns and the points none.
        if (qsy) {
            if (c == ColCall)
                columns.push_back("*** QSY " + BandCodeToText(q.QsyBand, false) + " ***");
            else if (c == ColDate)
                columns.push_back(date);
            else if (c == ColUtc)
                columns.push_back(time);
            else if (listener && c == ColRcvd)
                columns.insert(columns.end(), 2, std::string());
            else if (listener && c == ColPkt)
                continue; // the listener's points share the mark's column
            else
                columns.emplace_back();
            continue;
        }
        switch (c) {
        case ColNr:
            columns.push_back(FormatLongPicture("######", q.Serial));
            break;
        case ColDate:
            columns.push_back(date);
            break;
        case ColUtc:
            columns.push_back(time);
            break;
        case ColCall:
            columns.push_back(PadStr(FieldStr(q.Call), callWidth));
            break;
        case ColBand:
            columns.push_back(PadStr(BandCodeToText(q.Band, false), 5));
            break;
        case ColMode:
            columns.push_back(PadStr(FieldStr(q.Mode), 3));
            break;
        case ColSent:
            columns.push_back(PadStr(FieldStr(q.SentRstNr), 9));
            break;
        case ColRcvd:
            // A listener's record keeps the partner's call in Mult3, so this kind yields two
            // columns here; WagLogHeader adds its extra title at the same place.
            if (listener) columns.push_back(PadStr(FieldStr(q.Mult3), 10));
            columns.push_back(PadStr(FieldStr(q.RcvdRstNr), 9));
            break;
        case ColMulti: {
            std::string mark = key == 18 && german ? Cut(FieldStr(q.Dok) + FieldStr(q.DokTail), 8)
                                                   : FieldStr(q.Mult1);
            if (listener) {
                // A set District2 puts an asterisk before the mark. Mark, blank and points make
                // ten characters for a short mark, six plus one plus three, the length of the
                // combined title.
                if (!IsBlank(q.District2)) mark = "*" + mark;
                // The listener's list shows the mark and the points under one title.
                columns.push_back(PadStr(mark, 6) + " " + FormatLongPicture("###", q.Points));
            } else {
                columns.push_back(PadStr(mark, 6));
            }
            break;
        }
        case ColPkt:
            if (!listener) columns.push_back(FormatLongPicture("###", q.Points));
            break;
        }
    }
    std::string name, qth;
    if (qsy) {
        columns.insert(columns.end(), 4, std::string());
    } else {
        const std::string qslSent = q.QslSent == 0 ? std::string(" ") : std::string(1, q.QslSent);
        // Unset marks become blanks, so the text keeps three characters: sent 'x' with nothing
        // received gives "x" and two blanks, as wide as the title "sQr".
        columns.push_back(qslSent + (q.QslRcvd == 0 ? std::string("  ") : " " + std::string(1, q.QslRcvd)));
        SplitNameQth(FieldStr(q.NameQth), name, qth);
        columns.push_back(name);
        columns.push_back(qth);
        columns.push_back(FormatRealPicture("#####,###", q.Frequency));
    }
    const std::string row = Join(columns);
    return q.MarkFlag == 1 ? std::string(1, '\x01') + row : row;
}

std::string WagLogHeader(uint16_t key, char kind) {
    const bool listener = kind == WagListener;
    const bool german = kind == WagGermanEntrant;
    // Must receive as many titles for each kind as WagLogRow pushes values, including two for the
    // listener's received part and none for the separate points column.
    std::vector<std::string> titles;
    for (const TColumn c : ColumnsOf(key)) {
        switch (c) {
        case ColNr:
            titles.push_back(LangStr("  Nr ", "  No "));
            break;
        case ColDate:
            titles.push_back(PadStr(LangStr(" DATUM", "  DATE"), 8));
            break;
        case ColUtc:
            titles.push_back(PadStr(" UTC", 5));
            break;
        case ColCall:
            titles.push_back(listener ? std::string("  DL-CALL  ")
                                      : DokKey(key) ? PadStr("      CALL     ", 13) : std::string("      CALL     "));
            break;
        case ColBand:
            titles.push_back(listener ? "Band" : "Band ");
            break;
        case ColMode:
            titles.push_back("Mod");
            break;
        case ColSent:
            titles.push_back(listener ? " RST     " : " RSTsent ");
            break;
        case ColRcvd:
            if (listener) titles.push_back("QSO-Partn.");
            titles.push_back(listener ? " RST    " : " RSTrcvd ");
            break;
        case ColMulti:
            if (listener)
                titles.push_back(" Multi " + LangStr("Pkt", "Pts"));
            else
                titles.push_back(key == 18 && german ? PadStr("DOK", 6) : std::string("Multi "));
            break;
        case ColPkt:
            if (!listener) titles.push_back(LangStr("Pkt", "Pts"));
            break;
        }
    }
    titles.push_back("sQr");
    titles.push_back(PadStr("Name", 10));
    titles.push_back(PadStr("QTH", 10));
    titles.push_back("Freq.");
    return Join(titles);
}

std::string WagLogFooter(uint16_t key, char kind, char band) {
    const bool german = kind == WagGermanEntrant;
    const std::string bandText = BandCodeToText(band, false);
    // Keys 10 and 17 have a text only for the entrant kind to which WagLogSortKey gives them.
    switch (key) {
    case 2:
        return LangStr("alle - Call", " all - Call");
    case 4:
        return LangStr("alle -Nr", " all - No");
    case 5:
        return LangStr("alle - DXCC", " all - DXCC");
    case 8:
        return bandText + LangStr(" - Nummer ", " - Number ");
    case 9:
        return bandText + " - Call";
    case 10:
        return german ? LangStr("alle - DXCC", " all - DXCC") : std::string();
    case 17:
        return german ? std::string() : bandText + " - DOK";
    case 18:
        return german ? std::string("alle - DOK") : bandText + " - DOK";
    default:
        return std::string();
    }
}

// ---- column widths ----

uint16_t WagColumnWidth(size_t base, uint16_t key, int column) {
    if (column < 1 || column > 10 || key > 30 || !OpenSetup2File()) return 0;
    uint16_t width = 0;
    Setup2File->ReadFirst(1);
    // Column 3 of key 4 with base 388 lies at 2 * 2 + 20 * 4 + 388 = 472. With keys limited to 30,
    // the log's slots end at byte 1007, below the cluster's base of 1048.
    const size_t at = 2 * static_cast<size_t>(column - 1) + 20 * static_cast<size_t>(key) + base;
    if (DbShellStatus == 0 && at + 2 <= sizeof(TSetup2Record))
        std::memcpy(&width, reinterpret_cast<const uint8_t*>(Setup2Buffer) + at, 2);
    DbShellStatus = 0;
    CloseSetup2File();
    return width;
}

bool SaveWagColumnWidths(size_t base, uint16_t key, const std::array<uint16_t, 10>& widths) {
    const size_t at = 20 * static_cast<size_t>(key) + base;
    if (key > 30 || at + 20 > sizeof(TSetup2Record) || !OpenSetup2File()) return false;
    // The whole record is read first, since UpdateRecord writes it back from the buffer; the other
    // keys' widths and the rest of the record survive only through this read.
    Setup2File->ReadFirst(1);
    bool ok = DbShellStatus == 0;
    if (ok) {
        std::memcpy(reinterpret_cast<uint8_t*>(Setup2Buffer) + at, widths.data(), 20);
        Setup2File->UpdateRecord();
        ok = DbShellStatus == 0;
    }
    DbShellStatus = 0;
    CloseSetup2File();
    return ok;
}

// ---- the change dialog ----

char WagBandOfTypedText(const std::string& text) {
    if (text.empty()) return 0;
    if (text[0] == '8') return 'b';
    if (text[0] == '4') return 'c';
    if (text[0] == '2') return 'e';
    // 15 m and 10 m share their first digit, so two characters are needed: "1" alone gives 0, and
    // so does "160".
    if (text.compare(0, 2, "15") == 0) return 'g';
    if (text.compare(0, 2, "10") == 0) return 'i';
    return 0;
}

std::string WagReportForMode(const std::string& text, const std::string& mode) {
    std::string changed = text;
    if (changed.size() < 4) return changed;
    // "59 001" becomes "599001" for CW and goes back to "59 001" for SSB. The length stays, so the
    // exchange still begins at the fourth character, where ReadWagQsoEdit takes it from.
    if (mode == "CW" && changed[2] == ' ') changed[2] = '9';
    if (mode == "SSB" && changed[2] == '9') changed[2] = ' ';
    return changed;
}

namespace {

constexpr int LabelLeft = 8;
constexpr int FieldLeft = 90;

} // namespace

Teingabewag2::Teingabewag2() {
    SetUpSharedControls(
        {"eingabewag2", 440, 330, LabelLeft, 80, FieldLeft, 230, 60, 300, 140, 190, 2, "Date", "DXCC", 150});
    SetUpLabel(lcall2, "lcall2", "Call 2", 230, 0, 60);
    SetUpEdit(eCall2, "eCall2", 14, 300, 0, 120);
    SetUpLabel(lrsts, "lrsts", "RST s", LabelLeft, 1, 80);
    SetUpEdit(eRSTs, "eRSTs", 9, FieldLeft, 1, 100);
    SetUpLabel(lrstr, "lrstr", "RST r", 230, 1, 60);
    SetUpEdit(eRSTr, "eRSTr", 9, 300, 1, 100);
    SetUpEdit(eMode, "eMode", 3, FieldLeft, 2, 50);
    // This style lets the user type into the box, so ItemIndex may be -1 while the text names a
    // band; combobandChange and ReadWagQsoEdit handle both cases.
    comboband.SetStyle(csDropDown);
    comboband.SetItems({WagBandRows[0], WagBandRows[1], WagBandRows[2], WagBandRows[3], WagBandRows[4]});

    // Every field but mode, name and QTH takes upper case; the mode field takes its own keys.
    TakeUpperCase({&eCall, &eCall2, &eRSTs, &eRSTr, &eDatum, &ezeit, &eQSLw, &eqslr, &eMulti, &eFreq});
    eMode.OnKeyPress = BindEvent(this, &Teingabewag2::eModeKeyPress);
    // QTH, frequency and name come last, after the button.
    BindSharedHandlers({&eCall, &eCall2, &eRSTs, &eRSTr, &eMode, &comboband, &eDatum, &ezeit, &eQSLw, &eqslr,
                        &eMulti, &BitBtn1, &eQTH, &eFreq, &eName});
    comboband.OnChange = BindEvent(this, &Teingabewag2::combobandChange);
    WagQsoEditDialog = this;
    DoCreate();
}

Teingabewag2::~Teingabewag2() {
    // Cleared only while it still points here, so destroying one dialog cannot wipe the pointer of
    // another created later.
    if (WagQsoEditDialog == this) WagQsoEditDialog = nullptr;
}

// Brings frequency and band box into agreement when the field is left. A frequency in a known band
// wins and moves the box if that band has a row; one outside is replaced by the frequency of the
// chosen band, or by 0 if none is chosen.
void Teingabewag2::eFreqExit(TObject*) {
    const int row = comboband.ItemIndex();
    const char band = row >= 0 && row < 5 ? WagBands[row] : 0;
    double mhz = FrequencyOfInput(false, QsoEditFrequency(eFreq));
    if (LogFrequencyToBandMetres(mhz) == 0) {
        mhz = band != 0 ? FrequencyOfBandText(BandCodeToText(band, false)) : 0;
    } else if (LogFrequencyToBandCode(mhz) != band) {
        const int newRow = RowOfBand(LogFrequencyToBandCode(mhz));
        if (newRow >= 0) {
            // Selecting a row may raise the change event; with the flag set combobandChange
            // returns at once and cannot put its own frequency over the typed one.
            SyncingBand = true;
            comboband.SetItemIndex(newRow);
            SyncingBand = false;
        }
    }
    eFreq.SetValue(static_cast<float>(mhz));
}

// Handles typing as well as choosing: a typed "4" selects the 40 m row at once. SyncingBand also
// stops the nested call that selecting the row could cause.
void Teingabewag2::combobandChange(TObject*) {
    if (SyncingBand) return;
    SyncingBand = true;
    const std::string typed = comboband.Text();
    const char typedBand = WagBandOfTypedText(typed);
    const int row = RowOfBand(typedBand);
    if (row >= 0 && comboband.ItemIndex() != row) comboband.SetItemIndex(row);
    const int chosen = comboband.ItemIndex();
    if (chosen >= 0 && chosen < 5) {
        const char band = WagBands[chosen];
        // A frequency that already lies in the chosen band stays.
        if (LogFrequencyToBandCode(QsoEditFrequency(eFreq)) != band)
            eFreq.SetValue(static_cast<float>(FrequencyOfBandText(BandCodeToText(band, false))));
    }
    SyncingBand = false;
}

// C or S fills in the whole mode, and Key = 0 discards the typed letter, which would otherwise be
// added to it. Other keys go on to the field. Both report fields then follow the new mode.
void Teingabewag2::eModeKeyPress(TObject*, char& Key) {
    std::string mode;
    if (Key == 'C' || Key == 'c') mode = "CW";
    if (Key == 'S' || Key == 's') mode = "SSB";
    if (mode.empty()) return;
    Key = 0;
    eMode.SetValue(mode);
    for (TkdEdit* edit : {&eRSTs, &eRSTr}) {
        const std::string text = QsoEditText(*edit);
        const std::string changed = WagReportForMode(text, mode);
        if (changed != text) edit->SetValue(changed);
    }
}

// Loads even the fields hidden for the entrant kind. ReadWagQsoEdit leaves those out by the same
// tests, so keep the visibility here and the conditions there in step.
void FillWagQsoEdit(Teingabewag2& d, const TContestQsoRec& q, char kind) {
    const bool listener = kind == WagListener;
    const bool german = kind == WagGermanEntrant;
    d.lnummer.SetCaption("Nummer:   " + TrimWhite(FormatLongPicture("######", q.Serial)));
    d.eCall.SetValue(FieldStr(q.Call));
    d.eCall2.SetValue(FieldStr(q.Mult3));
    d.eCall2.SetVisible(listener);
    d.lcall2.SetVisible(listener);
    d.eRSTs.SetValue(FieldStr(q.SentRstNr));
    d.eRSTr.SetValue(FieldStr(q.RcvdRstNr));
    d.eRSTr.SetVisible(!listener);
    d.lrstr.SetVisible(!listener);
    d.eMode.SetValue(FieldStr(q.Mode));
    d.eDatum.SetValue(q.QsoDate > 0 ? FormatDatePicture(DatePictureLong, q.QsoDate) : std::string());
    // With its seconds, as logged: taken back as "hh:mm" the QSO would move within its minute.
    d.ezeit.SetValue(q.QsoTime >= 0 && q.QsoDate > 0 ? FormatTimePicture(TimePictureHMS, q.QsoTime)
                                                      : std::string());
    d.eQSLw.SetValue(q.QslSent);
    d.eqslr.SetValue(q.QslRcvd);
    d.eMulti.SetValue(FieldStr(q.DxccPrefix));
    d.eMulti.SetVisible(german);
    d.lMulti.SetVisible(german);
    // The band first, so its change event does not overwrite the stored frequency.
    d.SyncingBand = true;
    d.comboband.SetItemIndex(RowOfBand(q.Band));
    d.SyncingBand = false;
    d.eFreq.SetValue(q.Frequency);
    std::string name, qth;
    SplitNameQth(FieldStr(q.NameQth), name, qth);
    d.eName.SetValue(name);
    d.eQTH.SetValue(qth);
}

// The order matters: the exchange is split from the report after that has been stored, and the
// points are computed once mode, exchange and band are in place. Fields neither shown in the
// dialog nor derived here keep what q already held.
void ReadWagQsoEdit(Teingabewag2& d, TContestQsoRec& q, char kind) {
    const bool listener = kind == WagListener;
    SetFieldStr(q.Call, Cut(TrimWhite(ContestPlainCall(QsoEditText(d.eCall))), 12));
    if (listener) SetFieldStr(q.Mult3, Cut(TrimWhite(ContestPlainCall(QsoEditText(d.eCall2))), 12));
    SetFieldStr(q.SentRstNr, Cut(QsoEditText(d.eRSTs), 9));
    if (!listener) SetFieldStr(q.RcvdRstNr, Cut(QsoEditText(d.eRSTr), 9));
    SetFieldStr(q.Mode, TrimWhite(QsoEditText(d.eMode)));
    CompleteDateEdit(d.eDatum);
    CompleteTimeEdit(d.ezeit);
    const TDayNumber date = ParseDayNumber(DatePictureLong, QsoEditText(d.eDatum));
    std::string time = QsoEditText(d.ezeit);
    // The picture used for parsing includes seconds, so a short "12:34" is completed to
    // "12:34:00"; a time that already has them passes unchanged.
    if (time.size() == 5) time += ":00";
    const TTimeOfDay seconds = ParseTimeSeconds(TimePictureHMS, time);
    // A date or time that cannot be read keeps the stored one rather than losing the QSO's place.
    if (date > 0) q.QsoDate = date;
    if (seconds >= 0) q.QsoTime = seconds;
    d.eQSLw.GetValue(q.QslSent);
    d.eqslr.GetValue(q.QslRcvd);
    if (kind == WagGermanEntrant) SetFieldStr(q.DxccPrefix, TrimWhite(QsoEditText(d.eMulti)));
    if (kind != WagGermanEntrant) {
        // The listener's exchange is taken from SentRstNr, that of the other non-German kinds from
        // RcvdRstNr. "599F12" gives the Dok "F12". Below five characters the derived fields are
        // cleared, so that nothing remains from the former report.
        const std::string text = FieldStr(listener ? q.SentRstNr : q.RcvdRstNr);
        if (text.size() < 5) {
            q.District = 0;
            q.District2 = 0;
            SetFieldStr(q.Dok, "");
            SetFieldStr(q.DokTail, "");
        } else {
            SetFieldStr(q.Dok, Part(text, 3, 6));
            SetFieldStr(q.DokTail, Part(text, 9, 2));
            q.District = FirstUpperLetter(text);
        }
    }
    // The chosen row counts first, then the typed text; if neither names a band, the stored one
    // stays.
    const int row = d.comboband.ItemIndex();
    if (row >= 0 && row < 5) {
        q.Band = WagBands[row];
    } else if (const char typed = WagBandOfTypedText(d.comboband.Text())) {
        q.Band = typed;
    }
    q.Points = WagQsoPoints(q, kind);
    std::string name = QsoEditText(d.eName), qth = QsoEditText(d.eQTH);
    // The 30 characters include the semicolon, so a long name leaves less room for the QTH.
    SetFieldStr(q.NameQth, Cut(name + ";" + qth, 30));
    q.Frequency = QsoEditFrequency(d.eFreq);
}

// The mode counts only for a listener and the district only for the non-German kinds. The DXCC
// prefix needs no such test, since ReadWagQsoEdit changes it for a German entrant alone.
bool WagChangeNeedsRenumber(const TContestQsoRec& before, const TContestQsoRec& after, char kind) {
    if (FieldStr(before.DxccPrefix) != FieldStr(after.DxccPrefix)) return true;
    if (kind == WagListener && FieldStr(before.Mode) != FieldStr(after.Mode)) return true;
    if (kind != WagGermanEntrant && before.District != after.District) return true;
    return before.Band != after.Band;
}

// ---- the logging window's browser and corrections ----

void TContestLogWAG::ListToLastRow() {
    if (!Opened || ContestLogFile == nullptr || !Brow.Engine) return;
    const TWagEntryBufferGuard guard;
    if (Brow.GetKeyNr() == 4) {
        // The last entry of the current band: its highest entry number, found by key 12.
        ContestLogFile->ReadSearch(12, std::string(1, Board.CurrentBand));
        // The search may end on an entry of another band when the current one has none, so the
        // band is checked before the position is used; otherwise the list goes to its last page.
        if (DbShellStatus == 0 && ContestQsoRec().Band == Board.CurrentBand) {
            std::string key;
            ContestLogFile->BuildKey(4, key);
            Brow.GotoKey(key, ContestLogFile->CurrentRef());
            return;
        }
    }
    Brow.LastPage();
}

void TContestLogWAG::BrowBuildRow(RowRec& RR) {
    RR.Strings[0] = WagLogRow(ContestQsoRec(), Brow.GetKeyNr(), EntrantKind);
}

void TContestLogWAG::BrowSetHeaderFooter() {
    const uint16_t key = Brow.Engine ? Brow.GetKeyNr() : 4;
    Brow.SetHeaderFooter(WagLogHeader(key, EntrantKind), WagLogFooter(key, EntrantKind, Board.CurrentBand), {}, {});
}

void TContestLogWAG::BrowInitSortList() {
    // The window sets the order itself.
    Brow.SortCombo.ClearItems();
}

int TContestLogWAG::BrowSortList2Key(int i, std::string& LKey, std::string& HKey) {
    // Must run before the new key is returned: the widths are filed under the browser's current
    // key and would later land in the slots of the new one.
    SaveLogColumnWidths();
    return WagLogSortKey(i, EntrantKind, Board.CurrentBand, LKey, HKey);
}

int TContestLogWAG::BrowBrowColWidths(int column) {
    if (!Brow.Engine) return 0;
    return WagColumnWidth(WagLogColumnBase, Brow.GetKeyNr(), column);
}

void TContestLogWAG::SaveLogColumnWidths() {
    if (!Brow.Engine) return;
    const TStringGrid& grid = Brow.Grid;
    std::array<uint16_t, 10> widths{};
    // Fixed columns are skipped, so slot 0 belongs to the first data column. A row has 13 or 14
    // columns but there are ten slots, so the last ones are not stored; a slot without a grid
    // column stays 0.
    const int first = grid.FixedCols();
    for (int i = 0; i < 10 && first + i < grid.ColCount(); ++i)
        widths[static_cast<size_t>(i)] = static_cast<uint16_t>(std::clamp(grid.ColWidths(first + i), 0, 65535));
    SaveWagColumnWidths(WagLogColumnBase, Brow.GetKeyNr(), widths);
}

void TContestLogWAG::BrowBrowDoppelKlick() {
    ChangeLoggedQso(Brow);
}

bool TContestLogWAG::BrowDatensatz_Loeschen() {
    DeleteLoggedQso(Brow);
    // The window deleted (or kept) the record itself.
    return false;
}

void TContestLogWAG::btnAendernClick(TObject*) {
    ChangeLoggedQso(Brow);
}

void TContestLogWAG::btnLoeschenClick(TObject*) {
    DeleteLoggedQso(Brow);
}

// Brings stored numbers, header totals and the board in line after a correction. The guard ends
// with the inner block, before the entry gets its numbers, so that they do not go into a record
// read while renumbering.
void TContestLogWAG::RecountAfterChange() {
    {
        const TWagEntryBufferGuard guard;
        Board.RenumberLog();
        Board.StoreTotalsInHeader(Header);
        Board.RebuildTotals(true);
    }
    // The QSO under entry takes the numbers of the renumbered log.
    ComputeNextNumbers();
    // While FEntryQsoKept is set the entry lies in FEntryQso and the file buffer may hold another
    // record; otherwise the buffer itself is the entry.
    TContestQsoRec& entry = FEntryQsoKept ? FEntryQso : ContestQsoRec();
    entry.Serial = NextSerial;
    entry.BandSerial = NextBandSerial;
    entry.BandSerial2 = NextBandSerial2;
}

// The browser may be the window's own or another list on the same log; only the own one leaves
// entry mode first. Reading, editing and rewriting share one guard. Renumbering waits until that
// guard has ended, because RecountAfterChange takes its own and then writes to the entry.
void TContestLogWAG::ChangeLoggedQso(TkdBrow& browser) {
    if (!Opened) return;
    const bool own = &browser == &Brow;
    if (own && EntryMode) EnterListMode();
    bool renumber = false;
    {
        const TWagEntryBufferGuard guard;
        if (!browser.ReadCurrent()) return;
        if (!IsBlank(ContestQsoRec().QsyBand)) return;
        // Kept unchanged for the comparison in WagChangeNeedsRenumber; the dialog's values go into
        // a second copy and reach the file buffer only just before the update.
        const TContestQsoRec before = ContestQsoRec();
        TContestQsoRec changed = before;
        {
            Teingabewag2 dialog;
            FillWagQsoEdit(dialog, before, EntrantKind);
            dialog.ShowModal();
            ReadWagQsoEdit(dialog, changed, EntrantKind);
        }
        ContestQsoRec() = changed;
        ContestLogFile->UpdateRecord();
        if (DbShellStatus != 0) {
            DbShellStatus = 0;
            ShowInfo(LangStr("Das QSO konnte nicht ge\xE4ndert werden.", "The QSO could not be changed."));
            return;
        }
        renumber = WagChangeNeedsRenumber(before, changed, EntrantKind);
    }
    if (renumber) {
        RecountAfterChange();
        ShowScore();
    }
    const TWagEntryBufferGuard guard;
    browser.LastPage();
    browser.Refresh();
    if (!own) ListToLastRow();
}

// Returns true only after the record is gone and the log recounted. A band-change entry, a refused
// question or a failed file call ends with false before the recount.
bool TContestLogWAG::DeleteLoggedQso(TkdBrow& browser) {
    if (!Opened) return false;
    const bool own = &browser == &Brow;
    if (own && EntryMode) EnterListMode();
    {
        const TWagEntryBufferGuard guard;
        if (!browser.ReadCurrent()) return false;
        const TContestQsoRec target = ContestQsoRec();
        if (!IsBlank(target.QsyBand)) return false;
        ShowInfo("Achtung: Durch das L\xF6schen eines Eintrages werden die Nummern aller nachfolgenden Eintr\xE4"
                 "ge um 1 verringert.");
        if (!AskYesNo("Eintrag " + FieldStr(target.Call) + " l\xF6schen?")) return false;
        // The entry is fetched again by its number after the questions, so the deletion acts on
        // the confirmed QSO whichever record the buffer holds by then.
        ContestLogFile->ReadFind(4, LongToKey5(target.QsoNumber));
        if (DbShellStatus != 0) {
            DbShellStatus = 0;
            return false;
        }
        Board.BandPoints -= ContestQsoRec().Points;
        ContestLogFile->DeleteRecord(DmStay);
        if (DbShellStatus != 0) {
            DbShellStatus = 0;
            return false;
        }
        const uint8_t slot = WagBandIndex(Board.CurrentBand);
        if (slot != 0 && Board.SlotQsos[slot] > 0) --Board.SlotQsos[slot];
    }
    // Unlike a change, a deletion recounts without a test, since the entries behind the deleted
    // one move down by one number.
    RecountAfterChange();
    {
        const TWagEntryBufferGuard guard;
        browser.LastPage();
        browser.Refresh();
        if (!own) ListToLastRow();
    }
    ShowScore();
    return true;
}

