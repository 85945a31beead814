// Tests on the Christmas contest engine: a Christmas log with its QSO file open, a small prefix table,
// and a helper that logs a QSO the way the logging window does (prefix, received DOK, duplicate
// check, save).
#pragma once

#include "contest/xmasrules.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "tests/contest/contest_fixture.h"
#include "tests/support/prefix_records.h"

#include <string>
#include <vector>

class TXmasTest : public TContestFilesTest {
protected:
    void SetUp() override {
        TContestFilesTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenPrefixFile());
        AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("DK", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("D4", "D4", "Cape Verde", "35", "46", "AF", "HK76");
        AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN16");
        AddPrefixRecord("ON", "ON", "Belgium", "14", "27", "EU", "JO20");
        const int32_t number = AddLog('X', "Weihnachten", EncodeDayNumber(26, 12, 2026));
        ContestHeaderFile->ReadFind(3, LongToKey5(number));
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_TRUE(OpenContestQsoFile(number));
        QsoFileOpen = true;
    }
    void TearDown() override {
        if (QsoFileOpen) CloseContestQsoFile();
        ClosePrefixFile();
        TContestFilesTest::TearDown();
    }

    // Fills the entry for the call on the band; time in minutes after 08:30 of the contest day.
    void Enter(const std::string& call, char band, const std::string& dok, int minute,
               const std::string& mode = "CW") {
        ContestLogFile->ClearRecord();
        TContestQsoRec& q = ContestQsoRec();
        SetFieldStr(q.Call, call);
        q.Band = band;
        SetFieldStr(q.Mode, mode);
        q.QsoDate = EncodeDayNumber(26, 12, 2026);
        q.QsoTime = HMSToSeconds(8, 30, 0) + minute * 60;
        SetFieldStr(q.SentRstNr, "599B01");
        Logger.CurrentBand = band;
        Logger.PrefixResolved = false;
        Logger.ResolvePrefix();
        const std::string rst = mode == "CW" ? "599" : "59 ";
        SetFieldStr(q.RcvdRstNr, rst);
        Logger.FillOfficialCode();
        const std::string rcvd = FieldStr(ContestQsoRec().RcvdRstNr) + FieldStr(ContestQsoRec().RcvdExch2);
        Logger.ApplyReceivedDok(rst, dok.empty() && rcvd.size() > 3 ? rcvd.substr(3) : dok);
    }
    // Logs the QSO; false for a duplicate or a failed save.
    bool Log(const std::string& call, char band, const std::string& dok, int minute,
             const std::string& mode = "CW") {
        Enter(call, band, dok, minute, mode);
        if (Logger.IsDuplicate()) {
            Logger.UndoTentativeMultipliers();
            return false;
        }
        return Logger.StoreQso();
    }

    std::vector<TContestQsoRec> Records() {
        std::vector<TContestQsoRec> all;
        const TContestQsoRec keep = ContestQsoRec();
        ContestLogFile->ReadFirst(4);
        while (DbShellStatus == 0) {
            all.push_back(ContestQsoRec());
            ContestLogFile->ReadNext(4);
        }
        ContestQsoRec() = keep;
        return all;
    }
    static std::vector<TContestQsoRec> QsosOnly(const std::vector<TContestQsoRec>& records) {
        std::vector<TContestQsoRec> qsos;
        for (const TContestQsoRec& r : records)
            if (r.QsyBand == 0) qsos.push_back(r);
        return qsos;
    }

    TXmasLogger Logger;
    bool QsoFileOpen = false;
};
