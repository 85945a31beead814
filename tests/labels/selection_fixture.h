// Fixture of the QSO selection tests: an own-format logbook that is also the label logbook of a
// stored design "QSL"/"Auswahl", its QSOs added through the current logbook, QVSETUP2 with one
// record, and the label logbook's QSO file and work logbook open.
#pragma once

#include "tests/datafiles/logbuch_fixture.h"

#include "datafiles/catalogsettings.h"
#include "datafiles/fieldtable.h"
#include "datafiles/setuprec.h"
#include "engine/dbfile.h"
#include "labels/labelrec.h"
#include "labels/labelselect.h"

#include <cstring>
#include <string>
#include <vector>

class TSelectionTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenSetup2File());
        Setup2File->ClearRecord();
        Setup2File->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        ColumnOrderSetupHook = [] { return static_cast<const TSetup2Record*>(Setup2Buffer); };
        ASSERT_TRUE(OpenLabelFile());
        LabelFile->ClearRecord();
        TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
        rec.Category.Set("QSL");
        rec.Name.Set("Auswahl");
        std::memcpy(rec.LogbookDefinition, &CurrentProject->Logbook, sizeof rec.LogbookDefinition);
        LabelFile->SetVarRecLength(LabelRecordFixed);
        LabelFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_TRUE(OpenQsoFile(2, 1));
        ASSERT_TRUE(OpenQsoFile(2, 2));
        ManagerPrefixHook = nullptr;
    }
    void TearDown() override {
        ManagerPrefixHook = nullptr;
        CloseQsoFile(2, 2);
        CloseQsoFile(2, 1);
        CloseLabelFile();
        ColumnOrderSetupHook = nullptr;
        while (Setup2File != nullptr)
            CloseSetup2File();
        while (QsoSelectionFile != nullptr)
            CloseQsoSelectionFile();
        TLogbookTest::TearDown();
    }

    // A QSO in the (label) logbook; dxcc is field 3, manager field 36.
    static void AddLogQso(const std::string& call, const std::string& date, const std::string& time,
                          const std::string& dxcc = "", const std::string& manager = "") {
        NewQso(call, date, time);
        if (!dxcc.empty()) SetQsoField(1, 3, 1, dxcc);
        if (!manager.empty()) SetQsoField(1, 36, 1, manager);
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
    }

    // The calls of the to-print list in record order.
    static std::vector<std::string> WorkCalls() {
        std::vector<std::string> calls;
        for (bool ok = FirstQsoByKey(2, 1, 2); ok; ok = NextQsoByKey(2, 1, 2)) {
            std::string call;
            GetQsoField(2, 2, 2, call);
            calls.push_back(call);
        }
        return calls;
    }

    // The logbook QSO of that call (the first one), made current.
    static int32_t FindLogQso(const std::string& call) {
        for (bool ok = FirstQsoByKey(2, 1, 1); ok; ok = NextQsoByKey(2, 1, 1)) {
            std::string c;
            GetQsoField(2, 2, 1, c);
            if (c == call) return QsoFileHandle(2, 1)->CurrentRef();
        }
        return -1;
    }

    // The position of a field's heading in the criteria field list of the label logbook.
    static uint8_t FieldPosition(int32_t field) {
        std::string wanted;
        QsoFieldHeading(2, field, false, true, false, false, false, wanted);
        uint8_t position = 0;
        for (int32_t f = 1; f < field; ++f) {
            std::string h;
            QsoFieldHeading(2, f, false, true, false, false, false, h);
            if (!h.empty()) ++position;
        }
        return position;
    }
};
