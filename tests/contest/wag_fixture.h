// Tests on the WAG rules and recount: a fresh data directory with the contest files and a small prefix
// table (with one WAE entry), a WAG log of the test's entrant kind with its QSO file open, and a
// score board for it.
#pragma once

#include "contest/wagrecount.h"
#include "contest/wagrules.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "tests/contest/contest_fixture.h"
#include "tests/support/prefix_records.h"

#include <string>
#include <vector>

class TWagTest : public TContestFilesTest {
protected:
    void SetUp() override {
        TContestFilesTest::SetUp();
        if (HasFatalFailure()) return;
        ProgLanguage = 1;
        ASSERT_TRUE(OpenPrefixFile());
        AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("DJ", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN16");
        AddPrefixRecord("G", "G", "England", "14", "27", "EU", "IO91");
        AddPrefixRecord("OZ", "OZ", "Denmark", "14", "18", "EU", "JO65");
        // Sicily counts as a WAE country of its own.
        PrefixFile->ClearRecord();
        PutShortStr(PrefixBuffer->Prefix, 6, "IT9");
        PutShortStr(PrefixBuffer->DxccPrefix, 6, "I");
        PutShortStr(PrefixBuffer->WaePrefix, 6, "IT9");
        PutShortStr(PrefixBuffer->CountryName, 30, "Sicily");
        PrefixFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    void TearDown() override {
        if (QsoFileOpen) CloseContestQsoFile();
        ClosePrefixFile();
        TContestFilesTest::TearDown();
    }

    void OpenLog(char kind) {
        const int32_t number = AddLog('W', "WAG 2026", EncodeDayNumber(10, 10, 2026));
        ContestHeaderFile->ReadFind(3, LongToKey5(number));
        ASSERT_EQ(DbShellStatus, 0);
        ContestHeaderRec().EntrantKind = kind;
        ContestHeaderFile->UpdateRecord();
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_TRUE(OpenContestQsoFile(number));
        QsoFileOpen = true;
        Board.EntrantKind = kind;
    }

    struct TQso {
        std::string Call;
        char Band = 'b';
        std::string Mode = "CW";
        std::string Dxcc;
        char District = 0;
        char District2 = 0;
        int Minute = 0;
        int Day = 10;
        std::string Mult1;
    };

    static TContestQsoRec Make(const TQso& q) {
        TContestQsoRec r{};
        SetFieldStr(r.Call, q.Call);
        r.Band = q.Band;
        SetFieldStr(r.Mode, q.Mode);
        SetFieldStr(r.DxccPrefix, q.Dxcc);
        r.District = q.District;
        r.District2 = q.District2;
        r.QsoDate = EncodeDayNumber(q.Day, 10, 2026);
        r.QsoTime = HMSToSeconds(15 + q.Minute / 60, q.Minute % 60, 0);
        SetFieldStr(r.Mult1, q.Mult1);
        return r;
    }

    // Adds the QSO to the log as it stands, with its points.
    void Add(const TQso& q) {
        TContestQsoRec r = Make(q);
        r.Points = WagQsoPoints(r, Board.EntrantKind);
        ContestQsoRec() = r;
        ContestLogFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << q.Call;
    }

    // Registers the QSO's multiplier on its band the way the window does before saving, then saves it.
    TContestQsoRec Log(const TQso& q) {
        TContestQsoRec r = Make(q);
        Board.CurrentBand = q.Band;
        Board.PendingMult.clear();
        Board.RegisterMultiplier(r, true);
        r.Points = WagQsoPoints(r, Board.EntrantKind);
        ContestQsoRec() = r;
        ContestLogFile->AddRecord();
        EXPECT_EQ(DbShellStatus, 0) << q.Call;
        return ContestQsoRec();
    }

    // The records of the log in number order.
    static std::vector<TContestQsoRec> Records() {
        std::vector<TContestQsoRec> all;
        ContestLogFile->ReadFirst(4);
        while (DbShellStatus == 0) {
            all.push_back(ContestQsoRec());
            ContestLogFile->ReadNext(4);
        }
        return all;
    }

    TWagScoreBoard Board;
    bool QsoFileOpen = false;
};
