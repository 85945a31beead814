// Import of the earlier product's 32-bit logbooks through the logbook API library.
#include "exchange/import32.h"

#include "components/tagfields.h"
#include "core/progress.h"
#include "datafiles/callparts.h"
#include "datafiles/catalog.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/logbuchapi.h"
#include "datafiles/projectdefaults.h"
#include "datawin/projects.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/forms.h"

#include <QCoreApplication>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The array size sets the limit: one byte of the field holds the length, so a 21-byte field gives
// at most 20 characters.
template <size_t N> std::string Short(const unsigned char (&field)[N]) {
    return GetShortStr(field, static_cast<int>(N - 1));
}

// A null pointer becomes an empty text here, because building a std::string from null is
// undefined.
std::string LongText(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

// A date-time value of the library (days since 30 December 1899, the time as the fraction) as our
// day number and seconds; false for "none" or a value outside our calendar.
bool SplitDateTime(double value, TDayNumber& day, TTimeOfDay& seconds) {
    // The negated comparison also turns away NaN, which fails every comparison; the upper limit
    // keeps the later conversion to int32_t in range.
    if (!(value >= 0) || value > 3e6) return false;
    double whole = std::floor(value);
    double fraction = value - whole;
    // Rounding to whole seconds can reach a full day: a fraction of 0.999999 gives 86399.91,
    // rounded 86400, which becomes 0:00:00 of the following day.
    auto secs = static_cast<int32_t>(std::llround(fraction * 86400.0));
    if (secs >= 86400) {
        secs -= 86400;
        whole += 1;
    }
    // The value 2.5 is two days after 30 December 1899 and half a day: 1 January 1900 with 43200
    // seconds.
    day = EncodeDayNumber(30, 12, 1899) + static_cast<int32_t>(whole);
    seconds = secs;
    return day >= 0 && day <= MaxDayNumber;
}

// Kilohertz come in as an 80-bit number and leave as megahertz, so 14025 turns into 14.025. Zero,
// a negative value and NaN give "0", which is not empty and is therefore still stored by Put.
std::string MegahertzText(const TExtended80& kilohertz) {
    const long double value = ZalixExtendedToLongDouble(&kilohertz);
    if (!(value > 0)) return "0";
    return RealToStr(static_cast<double>(value / 1000.0L));
}

// An empty text leaves the field as it is, so the record has to be cleared before the first Put of
// a QSO.
void Put(uint8_t field, const std::string& text) {
    if (!text.empty()) SetQsoField(1, field, 1, text);
}

// Fills the cleared record from the library's QSO. It has to run before WriteCountyCode, which
// reads the state back from field 8.
void WriteApiQsoFields(const TQSO& q) {
    const std::string call = TrimWhite(Short(q.Call));
    Put(2, call);
    TDayNumber day = 0;
    TTimeOfDay seconds = 0;
    if (SplitDateTime(q.StartTime, day, seconds)) {
        Put(1, FormatDatePicture(DatePictureLong, day));
        Put(44, FormatTimePicture(TimePictureHM, seconds));
    }
    // Only the time of the end is stored; the day is split off and dropped, and it overwrites the
    // start's day, which is no longer needed here.
    if (SplitDateTime(q.EndTime, day, seconds)) Put(37, FormatTimePicture(TimePictureHM, seconds));
    Put(30, TrimWhite(Short(q.RstSent)));
    Put(31, TrimWhite(Short(q.RstRcvd)));
    Put(19, TrimWhite(Short(q.Name)));
    Put(20, TrimWhite(Short(q.Qth)));
    Put(6, TrimWhite(Short(q.Locator)));
    Put(18, MegahertzText(q.Frequency));
    Put(41, MegahertzText(q.FrequencyRx));
    Put(16, Short(q.Mode));
    Put(7, Short(q.Dok));
    Put(10, Short(q.Iota));
    Put(13, CharToStr(q.QslSent));
    Put(12, CharToStr(q.QslRcvd));
    Put(35, Short(q.Satellite));
    Put(8, UpperCaseDe(TrimWhite(Short(q.State))));
    Put(42, Short(q.OwnGrid));
    Put(33, Short(q.OwnAntenna));
    Put(32, Short(q.TxPower));
    Put(29, JoinApiComments(TrimWhite(LongText(q.Comment)), TrimWhite(LongText(q.Comment2))));
    // The number goes through its text form to a prefix; if the prefix stays empty, Put leaves
    // field 3 alone.
    if (q.DxccNumber != 0) {
        std::string prefix;
        DxccNumberTextToPrefix(TrimWhite(FormatLongPicture("####", q.DxccNumber)), prefix);
        Put(3, prefix);
    }
    if (q.ItuZone != 0) Put(21, TrimWhite(FormatLongPicture("####", q.ItuZone)));
    if (q.CqZone != 0) Put(4, TrimWhite(FormatLongPicture("####", q.CqZone)));
    Put(5, Short(q.Continent));
    Put(36, Short(q.QslVia));
}

// Looks the county up by a key made of the state from field 8 and the county's name in capitals,
// padded to 9 characters. Without a county name or the county file, field 50 stays untouched.
void WriteCountyCode(const TQSO& q) {
    const std::string county = TrimWhite(Short(q.County));
    if (county.empty() || !OpenUsCountyFile()) return;
    std::string state;
    GetQsoField(1, 8, 1, state);
    UsCountyFile->ReadFind(1, state + PadStr(UpperCaseDe(county), 9));
    if (DbShellStatus == 0) Put(50, GetShortStr(UsCountyBuffer + 33, 6));
    // A county that was not found is no error of the import, so the status is cleared in either
    // case.
    DbShellStatus = 0;
    CloseUsCountyFile();
}

// The call-list data of the QSO's call; false when they could not be stored.
bool StoreCallListTags(const TQSO& q) {
    // Tag numbers of the call list with their texts. The QSL route is kept here as well as in
    // field 36 of the QSO.
    const std::pair<uint8_t, std::string> tags[] = {
        {1, TrimWhite(Short(q.Dig))},
        {2, TrimWhite(Short(q.Agcw))},
        {5, TrimWhite(Short(q.Mf))},
        {3, TrimWhite(Short(q.ExCall))},
        {17, TrimWhite(LongText(q.CallComment))},
        {16, TrimWhite(Short(q.QslVia))},
    };
    bool any = false;
    for (const auto& tag : tags)
        any = any || !tag.second.empty();
    // With nothing to keep, the call list is not even opened, so such a QSO adds no record there
    // and counts as success.
    if (!any) return true;
    std::string home;
    GetCallsignPart(TrimWhite(Short(q.Call)), CallPartHome, home);
    // The record is sought under the home part of the call, not under the call as logged.
    if (home.empty() || !OpenCallListFile()) return false;
    bool ok = FindOrAddCallListRecord(home);
    if (ok) {
        for (const auto& tag : tags)
            if (!tag.second.empty()) {
                const TExtraFieldStatus status = ListExtraFieldPut(tag.first, tag.second);
                // A text that was cut still counts as stored. The put comes before the test of ok,
                // so one failing tag does not stop the others.
                ok = ok && (status == TExtraFieldStatus::Done || status == TExtraFieldStatus::TextCut);
            }
        // The record grows with its tags, so its new length has to be set before the update writes
        // it.
        CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
        CallListFile->UpdateRecord();
        ok = ok && DbShellStatus == 0;
        DbShellStatus = 0;
    }
    CloseCallListFile();
    return ok;
}

// Without an application object there is no event loop to serve, and the import runs on without
// it.
void ProcessMessages() {
    if (QCoreApplication::instance() != nullptr) Application.ProcessMessages();
}

} // namespace

std::string JoinApiComments(const std::string& first, const std::string& second) {
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + ", " + second;
}

// Failures of the library are counted in the tally and still return true; the caller counts a
// failed logbook only on false, so none is counted twice.
bool ImportZalix32Logbook(const std::string& path, int32_t number, TImportTally& tally) {
    if (!OpenQsoFile(1, 1)) return false;
    DbShellStatus = 0;
    if (OpenLogbuch(path.c_str(), static_cast<uint16_t>(number), &ApiLogbookHandle) != 0) {
        ApiLogbookHandle = nullptr;
        ++tally.LogbooksFailed;
        CloseQsoFile(1, 1);
        return true;
    }
    int32_t count = 0;
    if (GetNumQSOs(ApiLogbookHandle, &count) != 0) {
        // With a count of 0 the loop is skipped, but the handle and the QSO file are still closed
        // below.
        count = 0;
        ++tally.LogbooksFailed;
    }
    TProgressBarControl* bar = GetProgressBar != nullptr ? GetProgressBar() : nullptr;
    if (bar != nullptr) {
        bar->SetMin(0);
        bar->SetMax(count);
        bar->SetPosition(0);
    }
    for (int32_t i = 1; i <= count; ++i) {
        ++tally.QsosRead;
        if (!ReadApiQsoByNr(i)) {
            // The library could not deliver it: reported at the end, the import goes on.
            ++tally.QsosFailed;
            continue;
        }
        // Put skips empty texts, so without this the previous QSO's values would show up in the
        // next one.
        ClearQsoRecord(1, 1);
        WriteApiQsoFields(ApiQsoRecord);
        WriteCountyCode(ApiQsoRecord);
        if (!StoreCallListTags(ApiQsoRecord)) ++tally.OtherFailed;
        // A status left by the call list must not be taken for the result of AddQso.
        DbShellStatus = 0;
        AddQso(1, 1);
        if (DbShellStatus == 0)
            ++tally.QsosAdded;
        else
            ++tally.QsosFailed;
        DbShellStatus = 0;
        if (bar != nullptr) bar->SetPosition(i);
        ProcessMessages();
    }
    ReleaseApiQsoTexts();
    CloseLogbuch(ApiLogbookHandle);
    ApiLogbookHandle = nullptr;
    CloseQsoFile(1, 1);
    return true;
}

TImportTally ImportZalix32Logbooks(const std::string& programDir) {
    TImportTally tally;
    // Unlike the earlier product's, the path is not lower-cased: names on this system keep their case.
    std::string path = TrimWhite(programDir);
    if (!path.empty() && path.back() != '/') path += '/';
    // Zeroed beforehand, so an entry that is not filled in has an empty name and is skipped by the
    // loop.
    auto infos = std::make_unique<TLogbuchInfos>();
    std::memset(infos.get(), 0, sizeof(TLogbuchInfos));
    if (path.empty() || GetLogbuchInfos(path.c_str(), infos.get()) != 0) {
        ++tally.LogbooksFailed;
        return tally;
    }
    const int32_t users = ReleaseCurrentLogbook();
    for (const TLogbuchInfo& entry : infos->Entries) {
        const std::string name = TrimWhite(GetShortStr(entry.Name, 80));
        if (name.empty() || entry.LogbuchStatus != ZalixLogbuchInUse) continue;
        if (!AddImportProject(name.substr(0, 20))) {
            ++tally.LogbooksFailed;
            continue;
        }
        // Both counts have to be in the project before ImportZalix32Logbook opens its QSO file.
        CurrentProject->Logbook.WorkKeyCount = 30;
        CurrentProject->Logbook.LogKeyCount = 30;
        if (ImportStatusLabelHook != nullptr)
            ImportStatusLabelHook(2, "Logbuch [" + name.substr(0, 20) + "]");
        ProcessMessages();
        // A tally of its own for each logbook, so that the decision to keep or remove it does not
        // depend on the ones before.
        TImportTally one;
        if (!ImportZalix32Logbook(path, entry.LogNr, one)) ++one.LogbooksFailed;
        // An empty source logbook without failures does not meet this condition: its new logbook
        // is kept and counted as made.
        if (one.QsosAdded == 0 && (one.LogbooksFailed > 0 || one.QsosFailed > 0)) {
            // Nothing arrived by failures: no empty logbook is left behind.
            if (RemoveEmptyImportProject()) ++one.LogbooksRemoved;
        } else {
            SetLogFormatFieldMap(CurrentProject->Logbook);
            WriteCurrentProject();
            DbShellStatus = 0;
            ++one.LogbooksMade;
        }
        tally.Add(one);
    }
    if (ImportStatusLabelHook != nullptr) ImportStatusLabelHook(2, "");
    // The loop leaves the project file on the last project handled, so the first one by key 1 is
    // made the current logbook before the users are restored.
    if (ProjectFile != nullptr) {
        ProjectFile->ReadFirst(1);
        if (DbShellStatus == 0) CurrentLogbookNumber = CurrentProject->ProjectNumber;
        DbShellStatus = 0;
    }
    RestoreLogbookUsers(users);
    return tally;
}
