/*
 * Gives the open contest files typed records, keeps one exchange text spread over four short
 * fields, and creates or deletes the records belonging to a whole log. The record accessors lay a
 * struct over the global buffer of their file, so a write through the reference changes the record
 * held there. The exchange getters and setters all go through JoinExchange and SplitExchange; the
 * overloads without a record work on ContestQsoRec(). The whole-log functions check DbShellStatus
 * right after the engine call it belongs to.
 */
#include "contest/contestrec.h"

#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"

namespace {

// Stand-ins while a file is closed, so that a stray read finds an empty record instead of nothing.
TContestHeaderRec ClosedHeader{};
TContestConfigRec ClosedConfig{};
TContestQsoRec ClosedQso{};
TContestQsoRec ClosedTempQso{};

template <typename T> T& Overlay(uint8_t* buffer, T& closed) {
    if (buffer == nullptr) {
        closed = T{};
        return closed;
    }
    return *reinterpret_cast<T*>(buffer);
}

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

// The test is needed because substr throws when the start lies beyond the end of the text.
std::string Part(const std::string& text, size_t from, size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

} // namespace

TContestHeaderRec& ContestHeaderRec() {
    return Overlay(ContestHeaderBuffer, ClosedHeader);
}
TContestConfigRec& ContestConfigRec() {
    return Overlay(ContestConfigBuffer, ClosedConfig);
}
TContestQsoRec& ContestQsoRec() {
    return Overlay(ContestLogBuffer, ClosedQso);
}
TContestQsoRec& ContestTempQsoRec() {
    return Overlay(ContestLogTempBuffer, ClosedTempQso);
}

// The cuts limit the running length and nothing is padded, so a short part lets the next one move
// up: "599001" and "AB" give "599001AB", which SplitExchange would put wholly into part 1.
std::string JoinExchange(const std::string& part1, const std::string& part2, const std::string& part3,
                         const std::string& part4) {
    std::string text = Cut(part1 + part2, 11);
    text = Cut(text + part3, 13);
    return Cut(text + part4, 20);
}

// The widths 9, 2, 2 and 7 are those of the record's fields. "599001DOKF41" gives "599001DOK",
// "F4", "1" and an empty part 4; characters after the 20th are dropped.
void SplitExchange(const std::string& text, std::string& part1, std::string& part2, std::string& part3,
                   std::string& part4) {
    part1 = Part(text, 0, 9);
    part2 = Part(text, 9, 2);
    part3 = Part(text, 11, 2);
    part4 = Part(text, 13, 7);
}

std::string GetSentExchange(const TContestQsoRec& qso) {
    return JoinExchange(FieldStr(qso.SentRstNr), FieldStr(qso.SentExch2), FieldStr(qso.SentExch3),
                        FieldStr(qso.SentExchTail));
}

std::string GetRcvdExchange(const TContestQsoRec& qso) {
    return JoinExchange(FieldStr(qso.RcvdRstNr), FieldStr(qso.RcvdExch2), FieldStr(qso.RcvdExch3),
                        FieldStr(qso.RcvdExchTail));
}

// All four fields are written even for a short text, so nothing of a longer earlier exchange stays
// behind.
void PutSentExchange(TContestQsoRec& qso, const std::string& text) {
    std::string p1, p2, p3, p4;
    SplitExchange(text, p1, p2, p3, p4);
    SetFieldStr(qso.SentRstNr, p1);
    SetFieldStr(qso.SentExch2, p2);
    SetFieldStr(qso.SentExch3, p3);
    SetFieldStr(qso.SentExchTail, p4);
}

void PutRcvdExchange(TContestQsoRec& qso, const std::string& text) {
    std::string p1, p2, p3, p4;
    SplitExchange(text, p1, p2, p3, p4);
    SetFieldStr(qso.RcvdRstNr, p1);
    SetFieldStr(qso.RcvdExch2, p2);
    SetFieldStr(qso.RcvdExch3, p3);
    SetFieldStr(qso.RcvdExchTail, p4);
}

std::string GetSentExchange() {
    return GetSentExchange(ContestQsoRec());
}
std::string GetRcvdExchange() {
    return GetRcvdExchange(ContestQsoRec());
}
void PutSentExchange(const std::string& text) {
    PutSentExchange(ContestQsoRec(), text);
}
void PutRcvdExchange(const std::string& text) {
    PutRcvdExchange(ContestQsoRec(), text);
}

std::string ContestQsoFileName(int32_t logNumber) {
    return NumberedFileName("QVLK", logNumber);
}

bool EnsureContestConfigRecord(int32_t logNumber) {
    if (ContestConfigFile == nullptr) return false;
    ContestConfigFile->ReadFind(1, LongToKey5(logNumber));
    if (DbShellStatus == 0) return true;
    ContestConfigFile->ClearRecord();
    // Set after ClearRecord, which would wipe it, and before AddRecord, since key 1 is built from
    // it.
    ContestConfigRec().LogNumber = logNumber;
    ContestConfigFile->AddRecord();
    return DbShellStatus == 0;
}

bool DeleteContestLog() {
    if (ContestHeaderFile == nullptr || ContestConfigFile == nullptr) return false;
    const int32_t logNumber = ContestHeaderRec().LogNumber;
    if (!OpenContestQsoFile(logNumber)) return false;
    ContestLogFile->Erase();
    CloseContestQsoFile();
    ContestConfigFile->ReadFind(1, LongToKey5(logNumber));
    // A log without a configuration record is no failure; the header is still deleted.
    if (DbShellStatus == 0) ContestConfigFile->DeleteRecord(DmStay);
    // The header goes last and is looked up by its unique number, so the deletion hits this log's
    // record.
    ContestHeaderFile->ReadFind(3, LongToKey5(logNumber));
    if (DbShellStatus != 0) return false;
    ContestHeaderFile->DeleteRecord(DmStay);
    return DbShellStatus == 0;
}
