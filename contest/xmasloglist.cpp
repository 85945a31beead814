/*
 * Turns log records into browser rows and edit-dialog values, writes edited values back, and
 * deletes, changes and renumbers QSOs. A changed or deleted QSO is found by its number through the
 * log's shared record buffer; if the change touches multipliers or the band, the log is renumbered
 * and the sums are taken again. Renumbering copies the QSOs in time order into a scratch file,
 * builds a second log from it with fresh band-change markers, and swaps that log in only when its
 * counts agree. The buffer content and the multiplier state of the logger are put back afterwards,
 * because the rebuild works through both.
 */
#include "contest/xmasloglist.h"
#include "contest/contestrenumber.h"

#include "contest/contestexport.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalog.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/keybuild.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"

#include <algorithm>
#include <cstring>

namespace {

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

// std::string::substr throws when the start lies beyond the end. This form gives an empty text
// instead, so a report without a DOK can be split without a length test.
std::string Part(const std::string& text, size_t from, size_t count = std::string::npos) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

// Both 0 (a cleared record) and a blank mean "no band change"; any other character is the band
// changed to.
bool IsQsy(const TContestQsoRec& qso) {
    return qso.QsyBand != 0 && qso.QsyBand != ' ';
}

std::string DokOf(const TContestQsoRec& qso) {
    return Cut(FieldStr(qso.Dok) + FieldStr(qso.DokTail), 8);
}

void Progress(int32_t position, int32_t maximum) {
    if (TXmasLogger::ProgressHook != nullptr) TXmasLogger::ProgressHook("Neunummerierung", position, maximum);
}

// Reads the record into the log's shared buffer, so whatever stood there is replaced. Callers that
// need the previous content must have saved it.
bool FindByNumber(int32_t qsoNumber) {
    ContestLogFile->ReadFind(4, LongToKey5(qsoNumber));
    return DbShellStatus == 0;
}

void AfterLogChange(TXmasLogger& logger) {
    logger.RenumberLog();
    logger.LoadMultipliers(true);
    logger.RecomputeSummary();
    logger.LoadMultipliers(true);
}

} // namespace

// ---- rows ----

std::string XmasLogRow(const TContestQsoRec& qso) {
    // A marker row fills only the date, the time and the QSY text. The other columns stay empty
    // but keep their separators, so both kinds of row split into the same 15 columns.
    const bool qsy = IsQsy(qso);
    std::string cols[15];
    cols[0] = qsy ? std::string() : FormatLongPicture("######", qso.Serial);
    cols[1] = qso.QsoDate < 1 ? std::string(8, ' ') : FormatDatePicture(DatePictureShort, qso.QsoDate);
    cols[2] = qso.QsoTime < 1 ? std::string(5, ' ') : FormatTimePicture(TimePictureHM, qso.QsoTime);
    if (qsy) {
        cols[3] = "*** QSY " + BandCodeToText(qso.QsyBand, false) + " ***";
    } else {
        cols[3] = PadStr(FieldStr(qso.Call), 14);
        cols[4] = PadStr(BandCodeToText(qso.Band, false), 5);
        cols[5] = PadStr(FieldStr(qso.Mode), 3);
        // The two record fields hold one text, up to 9 + 2 characters: report and DOK. Padding to
        // 12 keeps the column aligned.
        cols[6] = PadStr(FieldStr(qso.SentRstNr) + FieldStr(qso.SentExch2), 12);
        cols[7] = PadStr(FieldStr(qso.RcvdRstNr) + FieldStr(qso.RcvdExch2), 12);
        cols[8] = PadStr(FieldStr(qso.Mult3), 8);
        cols[9] = PadStr(FieldStr(qso.Mult1), 3);
        cols[10] = FormatLongPicture("###", qso.Points);
        std::string qsl(1, qso.QslSent == 0 ? ' ' : qso.QslSent);
        qsl += (qso.QslRcvd != 0 && qso.QslRcvd != ' ') ? std::string(" ") + qso.QslRcvd : std::string("  ");
        cols[11] = qsl;
        std::string name, qth;
        const std::string nameQth = FieldStr(qso.NameQth);
        const size_t semicolon = nameQth.find(';');
        // Without a semicolon find gives npos, and substr(0, npos) takes the whole text as the
        // name while the QTH stays empty.
        name = nameQth.substr(0, semicolon);
        if (semicolon != std::string::npos) qth = nameQth.substr(semicolon + 1);
        cols[12] = name;
        cols[13] = qth;
    }
    // A band-change marker has no frequency of its own.
    if (!qsy) cols[14] = FormatRealPicture("#####,###", qso.Frequency);
    std::string row = qso.MarkFlag == 1 ? std::string(1, '\x01') : std::string();
    for (int i = 0; i < 15; ++i) {
        if (i > 0) row += "; ";
        row += cols[i];
    }
    return row;
}

std::string XmasLogHeader() {
    const std::string parts[] = {LangStr("  Nr  ", "  No  "),
                                 PadStr(LangStr(" DATUM", "  DATE"), 8),
                                 PadStr(" UTC", 5),
                                 "      CALL      ",
                                 "Band ",
                                 "Mod",
                                 "  RSTsent   ",
                                 "  RSTrcvd   ",
                                 "DOK      ;PFX",
                                 LangStr("Pkt", "Pts"),
                                 "sQr",
                                 PadStr("Name", 10),
                                 PadStr("QTH", 10),
                                 "Freq."};
    std::string header;
    for (const std::string& p : parts) {
        if (!header.empty()) header += ";";
        header += p;
    }
    return header + std::string(100, ' ');
}

std::string XmasLogFooter() {
    return LangStr("alle -Nr", " all - No");
}

uint16_t XmasColumnWidth(const uint8_t* setup2, int keyNumber, int column) {
    // Keys 0 to 20 with columns 1 to 10 are the words this table covers. Key 4, column 1 lies at
    // 1246 + 80 + 2 = 1328; the last word, key 20 and column 10, at 1246 + 400 + 20 = 1666.
    if (setup2 == nullptr || keyNumber < 0 || keyNumber > 20 || column < 1 || column > 10) return 0;
    uint16_t width = 0;
    // Copied bytewise because the address inside the record need not be aligned for a 16-bit read.
    std::memcpy(&width, setup2 + 1246 + 20 * keyNumber + 2 * column, 2);
    return width;
}

void SetXmasColumnWidth(uint8_t* setup2, int keyNumber, int column, uint16_t width) {
    // Uses the same limits as reading. A column outside them is ignored, which protects the
    // settings that lie beside the table.
    if (setup2 == nullptr || keyNumber < 0 || keyNumber > 20 || column < 1 || column > 10) return;
    std::memcpy(setup2 + 1246 + 20 * keyNumber + 2 * column, &width, 2);
}

// ---- changing ----

TXmasQsoEdit XmasEditOfQso(const TContestQsoRec& qso) {
    TXmasQsoEdit e;
    e.Number = "Nummer:   " + TrimWhite(FormatLongPicture("######", qso.Serial));
    e.Call = FieldStr(qso.Call);
    const std::string sent = FieldStr(qso.SentRstNr) + FieldStr(qso.SentExch2);
    const std::string rcvd = FieldStr(qso.RcvdRstNr) + FieldStr(qso.RcvdExch2);
    // The report takes the first three characters, the DOK the rest: "599K12" gives "599" and
    // "K12". A two-digit SSB report therefore has to be stored with a blank in third place.
    e.SentRst = Part(sent, 0, 3);
    e.SentDok = Part(sent, 3);
    e.RcvdRst = Part(rcvd, 0, 3);
    e.RcvdDok = Part(rcvd, 3);
    e.Mode = FieldStr(qso.Mode);
    e.Date = qso.QsoDate < 1 ? std::string() : FormatDatePicture(DatePictureLong, qso.QsoDate);
    e.Time = qso.QsoTime < 1 ? std::string() : FormatTimePicture(TimePictureHM, qso.QsoTime);
    e.QslSent = qso.QslSent;
    e.QslRcvd = qso.QslRcvd;
    e.Prefix = FieldStr(qso.Prefix);
    e.Frequency = qso.Frequency;
    e.BandIndex = qso.Band == 'b' ? 0 : qso.Band == 'c' ? 1 : -1;
    e.BandText = qso.Band == 'b' ? "80 m" : qso.Band == 'c' ? "40 m" : "";
    const std::string nameQth = FieldStr(qso.NameQth);
    const size_t semicolon = nameQth.find(';');
    e.Name = nameQth.substr(0, semicolon);
    if (semicolon != std::string::npos) e.Qth = nameQth.substr(semicolon + 1);
    return e;
}

bool XmasApplyQsoEdit(const TXmasQsoEdit& edit, TContestQsoRec& qso) {
    // The copy serves the comparison at the end, since qso is overwritten field by field from here
    // on.
    const TContestQsoRec before = qso;
    SetFieldStr(qso.Call, TrimWhite(edit.Call));
    // Padding the report to three characters keeps the DOK at its fixed place: "59" and "K12" give
    // "59 K12". Nine characters go into the first field and the next two into the second, so a
    // report with a DOK of eight just fits.
    const std::string sent = PadStr(edit.SentRst, 3) + edit.SentDok;
    SetFieldStr(qso.SentRstNr, Cut(sent, 9));
    SetFieldStr(qso.SentExch2, Part(sent, 9, 2));
    const std::string rcvd = PadStr(edit.RcvdRst, 3) + edit.RcvdDok;
    SetFieldStr(qso.RcvdRstNr, Cut(rcvd, 9));
    SetFieldStr(qso.RcvdExch2, Part(rcvd, 9, 2));
    SetFieldStr(qso.Mode, edit.Mode);
    const TDayNumber date = ParseDayNumber(DatePictureLong, edit.Date);
    // A date that cannot be read leaves the old one in the record instead of clearing it.
    if (date > 0) qso.QsoDate = date;
    // The dialog shows hours and minutes: an unchanged time keeps its seconds.
    const std::string shownTime =
        qso.QsoTime < 1 ? std::string() : FormatTimePicture(TimePictureHM, qso.QsoTime);
    const TTimeOfDay time = ParseTimeSeconds(TimePictureHM, edit.Time.substr(0, 5));
    if (time >= 0 && edit.Time.substr(0, 5) != shownTime) qso.QsoTime = time;
    qso.QslSent = edit.QslSent;
    qso.QslRcvd = edit.QslRcvd;
    SetFieldStr(qso.Prefix, edit.Prefix);
    std::string nameQth = edit.Name;
    if (!edit.Qth.empty()) nameQth += ";" + edit.Qth;
    SetFieldStr(qso.NameQth, nameQth);
    qso.Frequency = static_cast<float>(edit.Frequency);
    // The DOK fields are derived from the exchange just written, not from the dialog, so the two
    // cannot differ. Fewer than five characters mean less than two after the report: "599K" clears
    // the DOK, "599K12" stores "K12".
    const std::string joined = FieldStr(qso.RcvdRstNr) + FieldStr(qso.RcvdExch2);
    if (joined.size() < 5) {
        qso.District = 0;
        qso.District2 = 0;
        SetFieldStr(qso.Dok, "");
        SetFieldStr(qso.DokTail, "");
    } else {
        SetFieldStr(qso.Dok, Part(joined, 3, 6));
        SetFieldStr(qso.DokTail, Part(joined, 9, 2));
    }
    // A selected list row wins. Without one the first character of the band text decides, '8' or
    // '4', and with any other text the record keeps its band.
    if (edit.BandIndex == 0)
        qso.Band = 'b';
    else if (edit.BandIndex == 1)
        qso.Band = 'c';
    else if (!edit.BandText.empty() && edit.BandText[0] == '8')
        qso.Band = 'b';
    else if (!edit.BandText.empty() && edit.BandText[0] == '4')
        qso.Band = 'c';
    qso.Points = XmasQsoPoints();
    return FieldStr(qso.Prefix) != FieldStr(before.Prefix) || DokOf(qso) != DokOf(before) ||
           qso.Band != before.Band;
}

bool XmasDeleteQso(TXmasLogger& logger, int32_t qsoNumber) {
    if (ContestLogFile == nullptr || !FindByNumber(qsoNumber) || IsQsy(ContestQsoRec())) return false;
    ShowInfo(
        "Achtung: Durch das L\xF6schen eines Eintrages werden die Nummern aller nachfolgenden Eintr\xE4ge "
        "um 1 verringert.");
    // The cut at 29 leaves room for the full question with a call of 12 characters: 8 + 12 + 9.
    if (!AskYesNo(Cut("Eintrag " + FieldStr(ContestQsoRec().Call) + " l\xF6schen?", 29))) return false;
    // The record is read again after the two dialogs, so that the deletion applies to this QSO
    // even if the buffer or the file position moved while they were open.
    if (!FindByNumber(qsoNumber)) return false;
    ContestLogFile->DeleteRecord(DmStay);
    if (DbShellStatus != 0) return false;
    AfterLogChange(logger);
    return true;
}

bool XmasChangeQso(TXmasLogger& logger, int32_t qsoNumber, const TXmasQsoEdit& edit) {
    if (ContestLogFile == nullptr || !FindByNumber(qsoNumber) || IsQsy(ContestQsoRec())) return false;
    TContestQsoRec r = ContestQsoRec();
    // The edit is applied to a copy, which goes back into the buffer just before the update. The
    // result tells whether the costly rebuild below is needed; a changed name, for example, is
    // only written.
    const bool relevant = XmasApplyQsoEdit(edit, r);
    ContestQsoRec() = r;
    ContestLogFile->UpdateRecord();
    if (DbShellStatus != 0) return false;
    if (relevant) AfterLogChange(logger);
    return true;
}

// ---- renumbering ----

bool TXmasLogger::RenumberLog() {
    // The order of work is scratch file, new log, swap. Every failure before the swap leaves the
    // old log file as it was, and each path after this test gives the buffer back and ends the
    // progress display with -1.
    if (ContestLogFile == nullptr || !OpenContestTempQsoFile()) return false;
    TDbFile& log = *ContestLogFile;
    TDbFile& temp = *ContestLogTempFile;
    // Reading the old log runs through the buffer in which the operator's unsaved QSO may stand,
    // so that QSO is set aside here and restored on every way out.
    const TContestQsoRec entry = ContestQsoRec();
    temp.Erase();
    const int32_t total = std::max<int32_t>(0, log.RecordCount());
    Progress(0, total);
    auto fail = [&](const char* german, const char* english) {
        ShowInfo(LangStr(german, english));
        ContestQsoRec() = entry;
        CloseContestTempQsoFile();
        Progress(-1, total);
        return false;
    };
    // 1. The QSOs in date and time order into the scratch file, numbered 1, 2, 3 ...
    int32_t read = 0, copied = 0;
    bool ok = true;
    log.ReadFirst(1);
    while (DbShellStatus == 0) {
        const TContestQsoRec r = ContestQsoRec();
        if (++read % 10 == 0) Progress(read, total);
        // Old markers are dropped: after sorting by time they may stand in the wrong place, and
        // the second step sets new ones.
        if (!IsQsy(r)) {
            ContestTempQsoRec() = r;
            ContestTempQsoRec().QsoNumber = 0;
            temp.AddRecord();
            if (DbShellStatus != 0) {
                ok = false;
                break;
            }
            ++copied;
        }
        log.ReadNext(1);
    }
    // Comparing the file's own count with the records added catches a scratch file that is
    // incomplete although no single add reported an error.
    if (ok && temp.RecordCount() != copied) ok = false;
    if (!ok)
        return fail("Fehler beim Aufbau der tempor\xE4ren Datenbank",
                    "Error building the temporary database");

    // 2. The new log beside the old one, with QSY markers between bands and the marks replayed.
    TDbFile* built = nullptr;
    uint8_t* builtBuffer = nullptr;
    if (!OpenCataloguePair(RenumberedContestLogEntry(), built, builtBuffer))
        return fail("Fehler beim Neuaufbau der Datenbank", "Error rebuilding the database");
    built->Erase();
    built->SetAutoFlush(false);
    // Replaying the log through AddMultipliers changes the logger's lists, last entries and
    // counts. They are kept here and put back after the build, so a failed rebuild leaves the
    // display state untouched too.
    const TXmasMultList prefixes = PrefixList, doks = DokList;
    const std::string lastPrefix = LastPrefix, lastDok = LastDok;
    const int32_t bandMults = BandMultCount;
    const std::array<int32_t, 3> slotMults = SlotMults;
    PrefixList.Clear();
    DokList.Clear();
    int32_t added = 0, expected = 0;
    {
        // Within this block the global log file and its buffer mean the new log, so AddMultipliers
        // and ContestQsoRec work on it. The reference named log was taken earlier and still means
        // the old file.
        const TContestLogPairSwap swap(built, builtBuffer);
        TDbFile& out = *ContestLogFile;
        std::array<int32_t, 3> qsos{}, lines{};
        char previous = 0;
        Progress(0, copied);
        temp.ReadFirst(1);
        int32_t position = 0;
        while (DbShellStatus == 0) {
            TContestQsoRec r = ContestTempQsoRec();
            if (++position % 10 == 0) Progress(position, copied);
            const int slot = r.Band == 'c' ? 2 : 1;
            if (previous != 0 && r.Band != previous) {
                const int prevSlot = previous == 'c' ? 2 : 1;
                out.ClearRecord();
                TContestQsoRec& marker = ContestQsoRec();
                marker.Band = previous;
                marker.QsyBand = r.Band;
                marker.BandSerial2 = ++lines[prevSlot];
                out.AddRecord();
                if (DbShellStatus != 0) {
                    ok = false;
                    break;
                }
                ++added;
                ++expected;
            }
            AddMultipliers(r);
            // With the last entries cleared, the multipliers of this QSO stand as worked before
            // the next record is replayed.
            LastPrefix.clear();
            LastDok.clear();
            // The number from the scratch file becomes the serial, which therefore counts QSOs
            // without the markers. QsoNumber returns to 0, as for a newly saved QSO.
            r.Serial = r.QsoNumber;
            r.QsoNumber = 0;
            r.BandSerial2 = ++lines[slot];
            r.BandSerial = ++qsos[slot];
            ContestQsoRec() = r;
            out.AddRecord();
            if (DbShellStatus != 0) {
                ok = false;
                break;
            }
            ++added;
            ++expected;
            previous = r.Band;
            temp.ReadNext(1);
        }
        // The build counts as complete only if every scratch record was read and the new file
        // holds exactly the QSOs and markers that were added.
        if (ok && (added != expected || out.RecordCount() != added || position != copied)) ok = false;
        out.SetAutoFlush(true);
        if (ok) out.CloseFileBlock();
    }
    PrefixList = prefixes;
    DokList = doks;
    LastPrefix = lastPrefix;
    LastDok = lastDok;
    BandMultCount = bandMults;
    SlotMults = slotMults;
    // The path is fetched before the pair is released, because the swap needs it when built may no
    // longer be used.
    const std::string builtPath = built->FileName();
    if (!ok) built->Erase();
    ReleaseCataloguePair(RenumberedContestLogEntry(), built, builtBuffer);
    // 3. Only a complete new log replaces the old one.
    if (ok) ok = SwapInBuiltContestLog(log, builtPath);
    if (!ok) ShowInfo(LangStr("Fehler beim Neuaufbau der Datenbank", "Error rebuilding the database"));
    ContestQsoRec() = entry;
    CloseContestTempQsoFile();
    Progress(-1, total);
    return ok;
}
