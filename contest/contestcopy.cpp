/*
 * Takes the QSOs of a contest log one at a time through the logbook's record buffer and adds to
 * the logbook those it does not yet hold. For each one the buffer is filled, looked up by its call
 * key and only then added, marked for a QSL card and counted, so these steps depend on their
 * order. They share the buffers of the two open files and the global DbShellStatus, which is
 * cleared wherever a nonzero value is no failure. The outcome is gathered in one result, from
 * which the message text is built. The command around it asks first, and runs the reconciliation
 * and the rebuild of the statistics only when something was copied.
 */
#include "contest/contestcopy.h"

#include "components/autoqsl.h"
#include "components/progressadapters.h"
#include "contest/contestbrow.h"
#include "contest/contestdialogs.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "exchange/reconcilequestion.h"
#include "stats/statupkeep.h"

#include <cmath>
#include <memory>

namespace {

// Options of the current logbook in its project record.
constexpr size_t ProjectListenerOffset = 3855;
constexpr size_t ProjectAutoQslSentOffset = 4231;

// Slot and kind together name the buffer that the field, add and update calls work on; all of them
// have to use the same pair, or the fields would be set in one record and another would be added.
constexpr uint8_t LogbookSlot = 1;
constexpr uint16_t LogbookKind = 1;

// Reads the project record as raw bytes, without a range check: the offset has to lie inside the
// record, and a change to the record's layout moves the options without any error from the
// compiler.
uint8_t ProjectByte(size_t offset) {
    return reinterpret_cast<const uint8_t*>(&ProjectRecord())[offset];
}

std::string Cut(std::string text, size_t n) {
    if (text.size() > n) text.resize(n);
    return text;
}

// Empty texts are left out: the cleared record has no entry for them anyway.
void Put(TQsoFieldNo field, const std::string& text) {
    // Relies on ClearQsoRecord having run for this QSO: an empty text writes nothing, so without
    // the clearing the value of the QSO before would stay in the field.
    if (!text.empty()) SetQsoField(LogbookSlot, field, LogbookKind, text);
}

// Looks the QSO in the logbook's buffer up by the logbook's call key (home call, date and start
// second); the buffer is unchanged afterwards. Logbooks of other formats, and own ones without a call
// key, cannot tell: then nothing counts as there.
bool AlreadyInLogbook() {
    TDbFile* log = QsoFileHandle(LogbookSlot, LogbookKind);
    // The lookup builds its key from LogbookQso and reads into it, so it may only go on when the
    // open file is the one this buffer belongs to.
    if (log == nullptr || log != LogbookFile || LogbookQso == nullptr) return false;
    const uint8_t keyNr = KeyNumberOfColumnField(2);
    if (keyNr == 0) return false;
    std::string key;
    log->BuildKey(keyNr, key);
    // ReadFind overwrites the buffer with the record it finds. The QSO that was just filled in is
    // therefore kept aside and put back, as AddQso is to store it next.
    const auto saved = std::make_unique<TQsoRecord>(*LogbookQso);
    log->ReadFind(keyNr, key);
    const bool found = DbShellStatus == 0;
    *LogbookQso = *saved;
    // Not finding the QSO is the normal case; its status must not be left for later code to take
    // as an error.
    DbShellStatus = 0;
    return found;
}

std::string QsoDescription(const TContestQsoRec& qso) {
    std::string text = FieldStr(qso.Call);
    if (qso.QsoDate > 0) text += " " + FormatDatePicture("dd.mm.yyyy", qso.QsoDate);
    // Time counts from 0, since 00:00:00 is a valid start, whereas a date of 0 means that there is
    // none.
    if (qso.QsoTime >= 0) text += " " + FormatTimePicture("hh:mm:ss", qso.QsoTime);
    return text;
}

} // namespace

// With firstThree, "599-001" becomes "599", and "59-012" is first cut to "59-" and then loses the
// dash. Without it "599-001" stays whole, as only a dash at the very end is dropped.
std::string ReduceContestReport(const std::string& report, bool firstThree) {
    std::string text = firstThree ? Cut(report, 3) : report;
    if (!text.empty() && text.back() == '-') text.pop_back();
    return text;
}

// Splits the text into its leading number and the unit behind it. "70 cm" gives 70 and "cm", so
// 0.7 metres go to BandMetresToFrequency. A text that does not start with a positive number gives
// 0, which the callers take as no frequency and leave the field empty.
double ContestBandFrequency(const std::string& bandText) {
    const std::string text = TrimWhite(bandText);
    size_t end = 0;
    while (end < text.size() &&
           ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == ','))
        ++end;
    double value = 0;
    int code = 0;
    ValReal(text.substr(0, end), value, code);
    if (code != 0 || !(value > 0)) return 0;
    // "6 cm" is not "6 m": the unit decides, so the number goes in as metres.
    const std::string unit = TrimWhite(text.substr(end));
    // Only "cm" in upper or lower case changes the value; any other unit, or none, counts as
    // metres.
    if (unit.size() >= 2 && (unit[0] == 'c' || unit[0] == 'C') && (unit[1] == 'm' || unit[1] == 'M'))
        value /= 100;
    const double mhz = BandMetresToFrequency(value);
    return mhz > 0 ? FrequencyOfInput(false, mhz) : 0;
}

std::string ContestFrequencyText(double mhz) {
    // The 4-byte frequency of a contest QSO is 14.0249996 for 14.025: six places are exact enough.
    std::string text = RealToStr(std::round(mhz * 1e6) / 1e6);
    // Zeros may be dropped only behind a decimal point: "50" without this test would become "5".
    // With one, "14.0250" becomes "14.025", and "50.0" first "50." and then "50".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

// What a category number stands for depends on the contest code: 6 is accepted for 'H' and 'F' but
// not for 'G'. 'W' goes by EntrantKind instead and is the only code that turns withRst off.
// withRst matters only when the result is true.
bool ContestCopiesWorkedCall(ContestCode code, const TContestHeaderRec& header, bool& withRst) {
    withRst = true;
    const uint8_t category = header.Category;
    switch (code) {
    case 'W':
        withRst = false;
        return header.EntrantKind == 'E';
    case 'V':
    case 'B':
    case 'D':
        return category == 4;
    case 'H':
        return category == 6;
    case 'P':
        return category == 3;
    case 'F':
        return category == 5 || category == 6;
    case 'G':
        return category == 7 || category == 8;
    default:
        return false;
    }
}

// Maps contest fields to the logbook's field numbers in the buffer only; nothing is written to the
// file here. Code 0 is the VHF/UHF log, which fills zones, continent and prefix but has its
// frequency from the header, while the other codes take it from each QSO.
void FillLogbookQsoFromContest(const TContestQsoRec& qso, const TContestHeaderRec& header, ContestCode code,
                               bool firstThreeRst, bool listenerLogbook, double vhfFrequency) {
    ClearQsoRecord(LogbookSlot, LogbookKind);
    const bool vhf = code == 0;
    Put(2, FieldStr(qso.Call));
    Put(6, FieldStr(qso.Locator));
    if (qso.QsoDate > 0) Put(1, FormatDatePicture("dd.mm.yyyy", qso.QsoDate));
    // The seconds belong in here: the call key used by AlreadyInLogbook contains the start second.
    if (qso.QsoTime >= 0) Put(44, FormatTimePicture("hh:mm:ss", qso.QsoTime));
    Put(16, FieldStr(qso.Mode));
    // The VHF/UHF logger keeps report and number ("599-001") in the tail pieces.
    const std::string sent = vhf ? FieldStr(qso.SentExchTail) : GetSentExchange(qso);
    const std::string rcvd = vhf ? FieldStr(qso.RcvdExchTail) : GetRcvdExchange(qso);
    Put(30, ReduceContestReport(sent, firstThreeRst));
    Put(31, ReduceContestReport(rcvd, firstThreeRst));
    const std::string dok = Cut(FieldStr(qso.Dok) + FieldStr(qso.DokTail), 8);
    if (vhf) {
        Put(3, FieldStr(qso.DxccPrefix));
        Put(4, FieldStr(qso.CqZone));
        Put(21, FieldStr(qso.ItuZone));
        Put(5, FieldStr(qso.Continent));
        Put(7, dok);
        if (vhfFrequency > 0) Put(18, ContestFrequencyText(vhfFrequency));
    } else {
        // The English contests have no German districts.
        if (ProgLanguage == 1 && code != 'H') Put(7, dok);
        double mhz = ContestBandFrequency(BandCodeToText(qso.Band, false));
        // The band's reference frequency is the fallback; a frequency recorded with the QSO itself
        // replaces it.
        if (qso.Frequency > 0) mhz = qso.Frequency;
        if (mhz > 0) Put(18, ContestFrequencyText(mhz));
        const std::string nameQth = FieldStr(qso.NameQth);
        if (!nameQth.empty()) {
            // Splits at the first ';': "A;B;C" puts "A" into field 19 and "B;C" into field 20.
            // Without a ';' the position is npos, so substr returns the whole text and field 20
            // stays empty.
            const size_t semi = nameQth.find(';');
            Put(19, nameQth.substr(0, semi));
            if (semi != std::string::npos) Put(20, nameQth.substr(semi + 1));
        }
        bool withRst = false;
        if (listenerLogbook && ContestCopiesWorkedCall(code, header, withRst)) {
            Put(45, FieldStr(qso.Mult3));
            // This report is cut to 3 characters whatever firstThreeRst says.
            if (withRst) Put(48, Cut(GetSentExchange(qso), 3));
        }
        // CopyContestLogToLogbook looks at field 13 again after adding: a mark taken over here
        // keeps the automatic one from being set.
        Put(13, CharToStr(qso.QslSent));
        Put(12, CharToStr(qso.QslRcvd));
    }
    Put(29, FieldStr(header.LogName));
    Put(34, FieldStr(header.Trx));
    Put(32, FieldStr(header.Power));
    Put(33, FieldStr(header.Antenna));
}

TContestCopyResult CopyContestLogToLogbook(const TContestHeaderRec& header, ContestCode code,
                                           bool firstThreeRst) {
    TContestCopyResult result;
    if (!OpenContestQsoFile(header.LogNumber)) return result;
    result.QsoFileOpened = true;
    // From here on two files are involved: when the logbook does not open, the contest file opened
    // before has to be closed again.
    if (!OpenQsoFileChecked(LogbookSlot, LogbookKind)) {
        CloseContestQsoFile();
        return result;
    }
    result.LogbookOpened = true;
    const double vhfFrequency = code == 0 ? ContestBandFrequency(FieldStr(header.BandText)) : 0;
    const bool listener = ProjectByte(ProjectListenerOffset) != 0;
    const bool autoQsl = ProjectByte(ProjectAutoQslSentOffset) != 0;

    TDbFile& contest = *ContestLogFile;
    const int32_t total = contest.RecordCount();
    int32_t read = 0;
    // Ends at the first nonzero status, be it the end of the log or a read error; the number of
    // records read tells the two apart afterwards.
    for (contest.ReadFirst(4); DbShellStatus == 0; contest.ReadNext(4)) {
        ++read;
        const TContestQsoRec qso = ContestQsoRec();
        // Band-change entries and undated QSOs are passed over only after they were counted in
        // read, so they do not make the log look incomplete.
        if (qso.QsyBand != 0) {
            ++result.QsyMarkers;
            continue;
        }
        // A QSO without a date would stand in the logbook at no day, exported without one: it is
        // left in the contest log, to be dated there, and reported.
        if (qso.QsoDate <= 0) {
            ++result.Undated;
            continue;
        }
        FillLogbookQsoFromContest(qso, header, code, firstThreeRst, listener, vhfFrequency);
        if (AlreadyInLogbook()) {
            ++result.Skipped;
            DbShellStatus = 0;
            continue;
        }
        AddQso(LogbookSlot, LogbookKind);
        if (DbShellStatus != 0) {
            // The logbook refuses it: later QSOs would fare no better, and a second run adds only
            // what is missing.
            result.Failed = QsoDescription(qso);
            break;
        }
        ++result.Copied;
        if (autoQsl) {
            std::string mark;
            GetQsoField(LogbookSlot, 13, LogbookKind, mark);
            // A mark from the contest log has precedence. The QSO is already in the logbook at
            // this point, so the automatic mark needs a second write by UpdateQso.
            if (TrimWhite(mark).empty()) {
                const char c = AutoQslSendMark();
                if (c != '\0') {
                    SetQsoField(LogbookSlot, 13, LogbookKind, std::string(1, c));
                    UpdateQso(LogbookSlot, LogbookKind);
                }
            }
        }
        TNewEntityCounters counters{};
        StatisticsAddQso(0, counters);
        DbShellStatus = 0;
    }
    // With 200 records in the file and only 150 read, the log counts as incomplete. After a
    // refused QSO the loop was left on purpose, and a negative total cannot be compared.
    if (result.Failed.empty() && total >= 0 && read < total) result.ReadIncomplete = true;
    // The copies are on the disk before the message counts them: a list that holds the logbook open
    // keeps the close from writing them.
    result.NotStored = !SettleAllDbFiles(&result.NoRoom);
    DbShellStatus = 0;
    CloseQsoFileChecked(LogbookSlot, LogbookKind);
    CloseContestQsoFile();
    DbShellStatus = 0;
    return result;
}

std::string ContestCopyMessage(const TContestCopyResult& result) {
    std::string text = FormatLongPicture("######", result.Copied) + " QSOs kopiert";
    if (result.Skipped > 0)
        text += "\n" + FormatLongPicture("######", result.Skipped) +
                LangStr(" QSOs standen schon im Logbuch und wurden nicht noch einmal kopiert.",
                        " QSOs were already in the logbook and were not copied again.");
    if (result.Undated > 0)
        text += "\n" + FormatLongPicture("######", result.Undated) +
                LangStr(" QSOs ohne Datum wurden nicht kopiert; bitte im Contest-Log das Datum eintragen.",
                        " QSOs without a date were not copied; please enter their date in the contest log.");
    if (!result.Failed.empty())
        text += "\n" + LangStr("Das QSO " + result.Failed +
                                   " konnte nicht gespeichert werden; das Kopieren wurde dort beendet.",
                               "The QSO " + result.Failed + " could not be saved; the copy stopped there.");
    if (result.ReadIncomplete)
        text += "\n" + LangStr("Das Contest-Log konnte nicht bis zum Ende gelesen werden.",
                               "The contest log could not be read to its end.");
    if (result.NotStored)
        text += "\n" + (result.NoRoom ? NoRoomOnDiskText(DataDirectory) + "\n" : std::string()) +
                ChangesNotStoredText();
    return text;
}

void CopyContestLogToMainLogbook(TForm* owner, ContestCode code) {
    if (ContestHeaderFile == nullptr) return;
    // A copy of its own, so that the log being copied stays the same even if the header buffer
    // changes during the questions and file work below.
    const TContestHeaderRec header = ContestHeaderRec();
    if (ContestConfigFile != nullptr) EnsureContestConfigRecord(header.LogNumber);
    if (!AskYesNo("Alle QSO des Contest-Logbuches in das aktuelle Hauptlogbuch kopieren?")) return;
    const bool firstThree = AskYesNo(LangStr("Nur die ersten 3 Zeichen von RST \xFC"
                                             "bernehmen?",
                                             "Copy only first 3 chars of RST?"));
    const TContestCopyResult result = CopyContestLogToLogbook(header, code, firstThree);
    // Has to be tested before LogbookOpened, which is also false when the contest file failed and
    // would then blame the wrong file.
    if (!result.QsoFileOpened) {
        ShowInfo(LangStr("Die QSO-Datei " + ContestQsoFileName(header.LogNumber) +
                             " kann nicht ge\xF6"
                             "ffnet werden. Es wurde nichts kopiert.",
                         "The QSO file " + ContestQsoFileName(header.LogNumber) +
                             " cannot be opened. Nothing was copied."));
        return;
    }
    if (!result.LogbookOpened) {
        ShowInfo(LangStr("Das aktuelle Logbuch kann nicht ge\xF6"
                         "ffnet werden. Es wurde nichts kopiert.",
                         "The current logbook cannot be opened. Nothing was copied."));
        return;
    }
    // With nothing new in the logbook the reconciliation and the statistics have nothing to catch up
    // with: the operator is told and the long run is not started.
    if (result.Copied == 0) {
        ShowInfo(ContestCopyMessage(result) + "\n" +
                 LangStr("Es wurde nichts kopiert; der Datenabgleich wird nicht gestartet.",
                         "Nothing was copied; the data reconciliation is not started."));
        return;
    }
    ShowInfo(ContestCopyMessage(result));

    TContestFortschritt progress;
    progress.SetCaption(LangStr("in Haupt-Log kopieren", "copy into main log"));
    // The adapters are declared after the form whose controls they use, so they are destroyed
    // before it.
    TProgressBarAdapter bar(progress.ProgressBar1);
    TProgressLabelAdapter label(progress.Label1);
    progress.Show();
    RunReconciliationDialog(owner, &bar, &label, true, 1);
    label.SetCaption("Neuaufbau der Statistik ...");
    // Draws the new text at once, before the rebuild keeps the program busy. The rebuild comes
    // last so that it counts the logbook as the reconciliation left it.
    label.Repaint();
    RebuildStatistics();
    label.SetCaption("");
    progress.Hide();
}

void CopyContestLogToMainLogbook(TContestBrow& window) {
    CopyContestLogToMainLogbook(&window, window.Code);
}
