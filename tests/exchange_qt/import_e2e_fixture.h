// Fixture of the end-to-end imports through the import window: a station with a prefix table (so the
// statistics count something), 2000 QSOs of known content, and the checks every format shares: each
// QSO present exactly once with its fields, the logbook's QSO count that of its file, and the
// statistics the import left equal to a rebuild.
#pragma once

#include "core/responder.h"
#include "datafiles/catalog.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "exchange/importtransfer.h"
#include "exchange/importwindow.h"
#include "exchange/logbuchfrage.h"
#include "exchange/reconcilequestion.h"
#include "stats/statupkeep.h"
#include "tests/exchange/import_fixture.h"
#include "tests/support/prefix_records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

// One QSO as the tests make it; each format writes it in its own way.
struct TE2eQso {
    std::string Call;
    int Day = 1, Month = 1, Year = 2000;
    int Hour = 0, Minute = 0, Second = 0;
    std::string Mode;
    double Mhz = 0;
    std::string Name, Qth, RstSent, RstRcvd, Locator;
    std::string Dxcc, Cqz, Ituz, Cont; // as the prefix table gives them for the call
    char QslSent = 'N', QslRcvd = 'N'; // own meaning: 'J', 'S', 'N' or 0 for none

    TDayNumber DayNumber() const { return EncodeDayNumber(Day, Month, Year); }
    std::string Date() const {
        char text[16];
        std::snprintf(text, sizeof text, "%02d.%02d.%04d", Day, Month, Year);
        return text;
    }
    std::string Time() const {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", Hour, Minute, Second);
        return text;
    }
    std::string Key() const { return Call + "|" + Date() + "|" + Time(); }
};

// The frequency as the checks compare it: MHz to the kHz.
inline std::string E2eMhz(double mhz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", mhz);
    return text;
}

// 2000 QSOs, each on a day of its own (so no two share call, date and second), spread over 2000 to
// 2016, with calls of the prefix table's entities and every QSL state.
inline std::vector<TE2eQso> MakeE2eQsos(int count = 2000, bool seconds = true) {
    static const char* const prefixes[] = {"DL", "G", "F", "K", "JA", "OE", "SP", "VK"};
    static const char* const zones[][3] = {{"14", "28", "EU"}, {"14", "27", "EU"}, {"14", "27", "EU"},
                                           {"5", "8", "NA"},   {"25", "45", "AS"}, {"15", "28", "EU"},
                                           {"15", "28", "EU"}, {"30", "59", "OC"}};
    static const char* const modes[] = {"CW", "SSB", "FM", "RTTY", "SSB"};
    static const double freqs[] = {3.525, 7.030, 14.205, 21.074, 28.450};
    static const char* const names[] = {"Hans", "Peter", "John", "Pierre", "Eva"};
    static const char* const locators[] = {"JO40AB", "IO91WM", "JN18EU", "FN31PR", "PM95VQ"};
    std::vector<TE2eQso> qsos;
    const TDayNumber first = EncodeDayNumber(1, 1, 2000);
    for (int i = 0; i < count; ++i) {
        TE2eQso q;
        // Every call once: the suffix counts i in three letters.
        q.Call = std::string(prefixes[i % 8]) + std::to_string(1 + i % 9) +
                 std::string(1, char('A' + (i / 676) % 26)) + std::string(1, char('A' + (i / 26) % 26)) +
                 std::string(1, char('A' + i % 26));
        int day = 0, month = 0, year = 0;
        DecodeDayNumber(first + i * 3, day, month, year);
        q.Day = day;
        q.Month = month;
        q.Year = year;
        q.Hour = i % 24;
        q.Minute = (i * 7) % 60;
        q.Second = seconds ? (i * 13) % 60 : 0;
        q.Mode = modes[i % 5];
        q.Mhz = freqs[i % 5];
        q.Name = names[i % 5];
        q.Qth = "Ort " + std::to_string(i);
        q.RstSent = "599";
        q.RstRcvd = "5" + std::to_string(1 + i % 9) + "9";
        q.Locator = locators[i % 5];
        q.QslSent = "JSN"[i % 3];
        q.QslRcvd = "JN"[i % 2];
        q.Dxcc = prefixes[i % 8];
        q.Cqz = zones[i % 8][0];
        q.Ituz = zones[i % 8][1];
        q.Cont = zones[i % 8][2];
        qsos.push_back(q);
    }
    return qsos;
}

// A field that a format brings in and the value expected in the own logbook.
using TE2eExpected = std::map<std::string, std::map<int, std::string>>; // key -> field -> value

class TImportE2eTest : public TImportTest {
protected:
    void SetUp() override {
        TImportTest::SetUp();
        if (HasFatalFailure()) return;
        Own = CurrentProject->ProjectNumber;
        AddEightEntityPrefixTable();
        if (HasFatalFailure()) return;
        ImportProgramDirectory.clear();
        LastImportChoice = 0;
        LastImportFileName.clear();
        // The own logbook is not part of the import's file update.
        reinterpret_cast<uint8_t*>(CurrentProject)[4877] = 0;
        WriteCurrentProject();
        DbShellStatus = 0;
    }
    void TearDown() override {
        ReconcileLogbookHook = nullptr;
        CloseAll(StatisticsFile, CloseStatisticsFile);
        CloseAll(SelectedQsoFile, CloseSelectedQsoFile);
        CloseAll(Setup2File, CloseSetup2File);
        CloseAll(PrefixFile, ClosePrefixFile);
        CloseAll(CallListFile, CloseCallListFile);
        CloseAll(CallNoteFile, CloseCallNoteFile);
        TImportTest::TearDown();
    }

    // Runs the whole import of a source through the window: the program file picked with
    // "Durchsuchen" where the source needs one, then "Import starten". The caller has queued the
    // answers of the import's own questions; the logbook choice at the end is answered here.
    void RunImportWindow(int index, const std::string& pickedFile, const std::function<void()>& answers) {
        Timportform window;
        window.rAuswahl.SetItemIndex(index);
        if (!pickedFile.empty()) {
            Responder.AnswerFile(pickedFile);
            window.btnDurchsuchenClick(nullptr);
            ASSERT_TRUE(window.btnImportstarten.Enabled()) << pickedFile;
        }
        if (answers) answers();
        Responder.AnswerModal(mrOk); // the choice of the current logbook
        window.btnImportstartenClick(nullptr);
        EXPECT_EQ(window.lkopieren.Caption(), "beendet");
        EXPECT_EQ(window.lindexaufbau.Caption(), "beendet");
        EXPECT_EQ(window.ldateiaktualisierung.Caption(), "beendet");
        EXPECT_EQ(window.lbeendet.Caption(), "beendet") << ImportFailureText(window.Tally);
        EXPECT_EQ(window.ModalResult(), mrOk);
        EXPECT_TRUE(Responder.AllAnswered());
    }

    // The export columns of the current logbook, in this order.
    static void SetExportColumns(const std::vector<uint8_t>& fields) {
        TLogbookDefinition& d = CurrentProject->Logbook;
        std::memset(d.ExportColumnOrder, 0, sizeof d.ExportColumnOrder);
        std::memset(d.ExportColumnOrder53To72, 0, sizeof d.ExportColumnOrder53To72);
        for (size_t i = 0; i < fields.size(); ++i)
            d.ExportColumnOrder[i] = fields[i];
        WriteCurrentProject();
    }

    // The logbooks other than the fixture's own.
    std::vector<int32_t> NewLogbooks() {
        std::vector<int32_t> numbers;
        ProjectFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            if (CurrentProject->ProjectNumber != Own) numbers.push_back(CurrentProject->ProjectNumber);
            ProjectFile->ReadNext(1);
        }
        DbShellStatus = 0;
        ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
        DbShellStatus = 0;
        return numbers;
    }

    // Every QSO of the logbook: key (call|date|time) -> how often, and the fields of the last one.
    struct TFound {
        std::map<std::string, int> Count;
        std::map<std::string, std::map<int, std::string>> Fields;
        int32_t Records = 0;
    };
    TFound ReadLogbook(int32_t number, const std::vector<int>& fields) {
        TFound found;
        const int32_t remembered = CurrentLogbookNumber;
        ProjectFile->ReadFind(1, LongToKey5(number));
        EXPECT_EQ(DbShellStatus, 0) << number;
        CurrentLogbookNumber = number;
        EXPECT_TRUE(OpenQsoFile(1, 1));
        if (LogbookFile != nullptr) {
            LogbookFile->ReadFirst(1);
            while (DbShellStatus == 0) {
                auto field = [](int f) {
                    std::string v;
                    GetQsoField(1, static_cast<uint8_t>(f), 1, v);
                    return TrimWhite(v);
                };
                const std::string key = field(2) + "|" + field(1) + "|" + field(44);
                ++found.Count[key];
                ++found.Records;
                auto& values = found.Fields[key];
                for (int f : fields) {
                    std::string v = field(f);
                    if (f == 18 && !v.empty()) v = E2eMhz(StrToReal(v));
                    values[f] = v;
                }
                LogbookFile->ReadNext(1);
            }
            DbShellStatus = 0;
            CloseQsoFile(1, 1);
        }
        CurrentLogbookNumber = remembered;
        ProjectFile->ReadFind(1, LongToKey5(remembered));
        DbShellStatus = 0;
        return found;
    }

    // Every expected QSO once, with its fields; nothing else.
    void ExpectEveryQsoOnce(int32_t number, const TE2eExpected& expected) {
        std::vector<int> fields;
        if (!expected.empty())
            for (const auto& [f, v] : expected.begin()->second)
                fields.push_back(f);
        const TFound found = ReadLogbook(number, fields);
        EXPECT_EQ(found.Records, static_cast<int32_t>(expected.size()));
        int wrong = 0;
        for (const auto& [key, values] : expected) {
            const auto count = found.Count.find(key);
            if (count == found.Count.end()) {
                if (++wrong <= 5) ADD_FAILURE() << "missing " << key;
                continue;
            }
            if (count->second != 1 && ++wrong <= 5) ADD_FAILURE() << key << " " << count->second << " times";
            const auto& got = found.Fields.at(key);
            for (const auto& [f, v] : values)
                if (got.at(f) != v && ++wrong <= 5)
                    ADD_FAILURE() << key << " field " << f << ": \"" << got.at(f) << "\", expected \"" << v
                                  << "\"";
        }
        int unexpected = 0;
        for (const auto& [key, count] : found.Count)
            if (expected.count(key) == 0 && ++unexpected <= 3) ADD_FAILURE() << "unexpected " << key;
        wrong += unexpected;
        EXPECT_EQ(wrong, 0);
    }

    // The logbook's QSO count is what its file holds, and the statistics the import left equal a
    // rebuild from the file.
    void ExpectCountAndStatisticsOfARebuild(int32_t number, int32_t count, bool withEntities = true) {
        ProjectFile->ReadFind(1, LongToKey5(number));
        ASSERT_EQ(DbShellStatus, 0);
        EXPECT_EQ(int32_t(CurrentProject->Logbook.QsoCount), count);
        EXPECT_EQ(ReadLogbook(number, {}).Records, count);
        // The program keeps the current logbook's statistics open; another logbook's can only be read
        // with it closed (one statistics file is open at a time).
        int users = 0;
        while (StatisticsFile != nullptr && users < 100) {
            CloseStatisticsFile();
            ++users;
        }
        const std::vector<std::string> imported = StatisticsRecordsOf(number);
        if (withEntities) {
            EXPECT_FALSE(imported.empty()) << "the import left no statistics";
        }

        ProjectFile->ReadFind(1, LongToKey5(number));
        const int32_t remembered = CurrentLogbookNumber;
        CurrentLogbookNumber = number;
        RebuildStatistics();
        CurrentLogbookNumber = remembered;
        EXPECT_EQ(StatisticsRecordsOf(number), imported);
        ProjectFile->ReadFind(1, LongToKey5(number));
        EXPECT_EQ(int32_t(CurrentProject->Logbook.QsoCount), count) << "after the rebuild";
        const std::vector<std::string> texts = Responder.Texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Statistik nicht vollst\xE4ndig"), 0);
        ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
        DbShellStatus = 0;
        for (int i = 0; i < users; ++i)
            OpenStatisticsFile();
    }

    // The one logbook the import made, checked in full.
    // withEntities: the QSOs carry what the statistics count (DXCC, zones, locator); QSOs without
    // it are counted only once the file update's reconciliation filled it in.
    void ExpectOneNewLogbook(const TE2eExpected& expected, bool withEntities = true) {
        const std::vector<int32_t> made = NewLogbooks();
        ASSERT_EQ(made.size(), 1u) << "one logbook made, the temporary ones gone";
        ExpectEveryQsoOnce(made[0], expected);
        ExpectCountAndStatisticsOfARebuild(made[0], static_cast<int32_t>(expected.size()), withEntities);
    }

    // Answers "LogbuchFrage" (which program wrote the file) with the item of that caption.
    static std::function<void()> ChooseProgram(const std::string& caption) {
        return [caption] {
            bool found = false;
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* option = qobject_cast<QRadioButton*>(widget);
                    option != nullptr && option->text() == QString::fromLatin1(caption.c_str())) {
                    option->setChecked(true);
                    found = true;
                }
            EXPECT_TRUE(found) << caption;
        };
    }

    int32_t Own = 0;
};
