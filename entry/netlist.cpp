#include "entry/netlist.h"

#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/qsoatonce.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "stats/statupkeep.h"

#include <cstring>

namespace {

void PutLong(uint8_t* field, int32_t value) {
    std::memcpy(field, &value, sizeof value);
}

std::string QsoText(TQsoFieldNo field, uint16_t kind) {
    std::string text;
    GetQsoField(1, field, kind, text);
    return text;
}

int32_t QsoNumberOf(uint16_t kind) {
    const std::string text = TrimWhite(QsoText(59, kind));
    int32_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

// Call, name, date, time, QTH, remarks and special of the QSO into the net buffer.
void PutQsoIntoNetBuffer(uint16_t kind) {
    uint8_t* r = RoundBuffer;
    PutShortStr(r + NetCallOffset, 14, QsoText(2, kind).substr(0, 14));
    PutShortStr(r + NetNameOffset, 200, QsoText(19, kind).substr(0, 200));
    PutShortStr(r + NetQthOffset, 200, QsoText(20, kind).substr(0, 200));
    PutShortStr(r + NetRemarksOffset, 200, QsoText(29, kind).substr(0, 200));
    PutShortStr(r + NetSpecialOffset, 200, QsoText(38, kind).substr(0, 200));
    const TDayNumber date = ParseDayNumber("dd.mm.yyyy", QsoText(1, kind));
    PutLong(r + NetDateOffset, date == BadDayNumber ? 0 : date);
    const TTimeOfDay start = ParseTimeSeconds("hh:mm:ss", QsoText(44, kind));
    PutLong(r + NetStartOffset, start == BadTimeOfDay ? 0 : start);
}

} // namespace

TNetEntry ReadNetEntry(const uint8_t* record) {
    TNetEntry e;
    e.QsoNumber = GetStoredLong(record + NetQsoNumberOffset);
    e.Call = GetShortStr(record + NetCallOffset, 14);
    e.Start = GetStoredLong(record + NetStartOffset);
    e.Date = GetStoredLong(record + NetDateOffset);
    e.Name = GetShortStr(record + NetNameOffset, 200);
    e.Remarks = GetShortStr(record + NetRemarksOffset, 200);
    e.Qth = GetShortStr(record + NetQthOffset, 200);
    e.Special = GetShortStr(record + NetSpecialOffset, 200);
    return e;
}

bool FindNetEntryOfQso(int32_t qsoNumber) {
    if (RoundFile == nullptr) return false;
    RoundFile->ReadFind(4, LongToKey5(qsoNumber));
    return DbShellStatus == 0;
}

bool UpdateNetEntryOfQso(uint16_t kind) {
    if (RoundFile == nullptr) return false;
    const int32_t number = QsoNumberOf(kind);
    if (!TrimWhite(QsoText(37, kind)).empty()) {
        if (!FindNetEntryOfQso(number)) return true;
        RoundFile->DeleteRecord(DmStay);
        return DbShellStatus == 0;
    }
    if (FindNetEntryOfQso(number)) {
        PutQsoIntoNetBuffer(kind);
        RoundFile->UpdateRecord();
    } else {
        RoundFile->ClearRecord();
        PutLong(RoundBuffer + NetQsoNumberOffset, number);
        PutQsoIntoNetBuffer(kind);
        RoundFile->AddRecord();
    }
    return DbShellStatus == 0;
}

int32_t SignOffNetEntry(bool keepQso, uint8_t statisticsKind) {
    if (RoundFile == nullptr) return 0;
    const int32_t number = GetStoredLong(RoundBuffer + NetQsoNumberOffset);
    const int32_t ref = RoundFile->CurrentRef();
    // A QSO with its end time stored was signed off already; only its entry stayed (the disk refused to
    // take it out). It keeps that time and its place in the logbook, whatever keepQso says: only the
    // entry goes now.
    if (FindQsoByRefKey(1, 1, LongToKey5(number)) && TrimWhite(QsoText(37, 1)).empty()) {
        {
            // The operator signs off one station at a time: a crash after it must not take it back.
            TQsoChangesAtOnce atOnce(1, 1);
            if (keepQso) {
                SetQsoField(1, 37, 1, FormatUtcNowTime(TimePictureHM));
                UpdateQso(1, 1);
            } else {
                StatisticsRemoveQso(statisticsKind);
                DeleteQso(1, 1, false);
            }
        }
        if (DbShellStatus != 0) {
            // Not written (a full disk): the QSO is as it was, and the entry stays to be signed off
            // again.
            if (!keepQso) {
                TNewEntityCounters counters{};
                StatisticsAddQso(statisticsKind, counters);
            }
            return 0;
        }
    }
    // The entry goes in every case; the QSO's reads may have moved the net file on.
    RoundFile->ReadByRef(ref);
    if (DbShellStatus == 0) RoundFile->DeleteRecord(DmStay);
    return number;
}

std::vector<int32_t> SignOffAllNetEntries(bool keepQso, uint8_t statisticsKind) {
    std::vector<int32_t> numbers;
    if (RoundFile == nullptr) return numbers;
    for (;;) {
        RoundFile->ReadFirst(1);
        if (DbShellStatus != 0) break;
        const int32_t before = RoundFile->RecordCount();
        numbers.push_back(SignOffNetEntry(keepQso, statisticsKind));
        // An entry that cannot be deleted would be met again and again.
        if (RoundFile->RecordCount() >= before) break;
    }
    return numbers;
}

bool RemoveNetEntry(int32_t qsoNumber) {
    if (!FindNetEntryOfQso(qsoNumber)) return false;
    RoundFile->DeleteRecord(DmStay);
    return DbShellStatus == 0;
}

int32_t NetEntryCount() {
    return RoundFile != nullptr ? RoundFile->RecordCount() : 0;
}

std::string NetRowText(const uint8_t* record) {
    const TNetEntry e = ReadNetEntry(record);
    // A QSO typed without date and time keeps neither in the net.
    const bool dated = e.Date > 0;
    const std::string date = dated ? FormatDatePicture("dd.mm.yyyy", e.Date) : std::string();
    const std::string time = dated || e.Start > 0 ? FormatTimePicture(TimePictureHM, e.Start) : std::string();
    return date + ";" + time + ";" + e.Call + ";" + e.Name + ";" + e.Qth + ";" + e.Special + ";" + e.Remarks;
}

std::string NetHeaderText() {
    return " Datum     ;" + PadStr("Zeit", 5) + ";" + PadStr("Call", 11) + ";" + PadStr("Name", 20) + ";" +
           PadStr("QTH", 20) + ";" + PadStr("Special", 20) + ";" + PadStr("Remarks", 200);
}
