// Tests on the general contest logger's engine: a fresh data directory with the contest files, a small
// prefix table and the call list open, a contest log of the test's definition opened by a
// TContestLogger, and a helper that logs a QSO through the entry line the way the window does.
#pragma once

#include "contest/contestlogger.h"
#include "contest/contestmult.h"
#include "core/settings.h"
#include "components/tagfields.h"
#include "datafiles/catalogreference.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "engine/numkeys.h"
#include "tests/contest/contest_fixture.h"
#include "tests/support/prefix_records.h"

#include <memory>
#include <string>

class TContestLoggerTest : public TContestFilesTest {
public:
    void SetUp() override {
        TContestFilesTest::SetUp();
        if (HasFatalFailure()) return;
        OwnLocator = "JO62MM";
        ASSERT_TRUE(OpenPrefixFile());
        AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("DJ", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("DK", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN16");
        AddPrefixRecord("G", "G", "England", "14", "27", "EU", "IO91");
        AddPrefixRecord("ON", "ON", "Belgium", "14", "27", "EU", "JO20");
        AddPrefixRecord("K", "K", "USA", "05", "08", "NA", "FN20");
        AddPrefixRecord("W", "K", "USA", "05", "08", "NA", "FN20");
        AddPrefixRecord("4X", "4X", "Israel", "20", "39", "AS", "KM72");
        AddPrefixRecord("OZ", "OZ", "Denmark", "14", "18", "EU", "JO65");
        ASSERT_TRUE(OpenCallListFile());
    }
    void TearDown() override {
        if (Logger) {
            if (Logger->IsOpen()) CloseContestQsoFile();
            Logger.reset();
        }
        CloseCallListFile();
        ClosePrefixFile();
        OwnLocator.clear();
        TContestFilesTest::TearDown();
    }

    // A plain definition: CW and SSB on 80 m and 40 m, a serial number exchanged, DXCC multipliers
    // per band, duplicates per band and mode.
    static TContestDefinition PlainDefinition() {
        TContestDefinition d;
        d.ModeNames = {"CW", "SSB", "RTTY"};
        d.Bands = "bc";
        d.RcvdKinds = {ExchSerial, 0, 0};
        d.SentKinds = {ExchSerial, 0, 0};
        d.DupeRule = 1;
        d.MultFlags.set(MfDxcc);
        d.Mult1Name = "DXCC";
        return d;
    }

    // Adds the log's header and opens it with the definition.
    void Start(const TContestDefinition& definition, ContestCode code = 'D',
               void (*adjust)(TContestHeaderRec&) = nullptr) {
        const int32_t number = AddLog(code, "Test");
        ContestHeaderFile->ReadFind(3, LongToKey5(number));
        ASSERT_EQ(DbShellStatus, 0);
        if (adjust != nullptr) {
            adjust(ContestHeaderRec());
            ContestHeaderFile->UpdateRecord();
        }
        Logger = std::make_unique<TContestLogger>(definition, ContestHeaderRec());
        ASSERT_TRUE(Logger->Open());
    }

    // Closes the logger (renumbering and storing the score) and opens the log again.
    void Reopen() {
        const TContestDefinition d = Logger->Definition;
        const TContestHeaderRec h = Logger->Header;
        Logger->Close();
        Logger = std::make_unique<TContestLogger>(d, h);
        ASSERT_TRUE(Logger->Open());
    }

    // Types a QSO into the entry line and saves it. parts: received parts 2..4.
    bool Log(const std::string& call, const std::string& rcvd2 = "", const std::string& rcvd3 = "",
             const std::string& rcvd4 = "") {
        TContestEntryLine& e = Logger->Entry;
        e.Call = call;
        e.RcvdRow[1] = rcvd2;
        e.RcvdRow[2] = rcvd3;
        e.RcvdRow[3] = rcvd4;
        e.Time = NextTime();
        e.Date = std::to_string(10 + Minute / 1440) + ".12.2026";
        Logger->TakeEntry();
        Logger->CheckCallOnExit();
        Logger->RedetermineMultipliers();
        return Logger->btnSpeichernClick();
    }

    std::string NextTime() {
        ++Minute;
        char text[16];
        snprintf(text, sizeof text, "%02d:%02d:00", (Minute / 60) % 24, Minute % 60);
        return text;
    }

    // The records of the log in number order.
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

    std::unique_ptr<TContestLogger> Logger;
    int Minute = 0;
};
