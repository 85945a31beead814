// The label design the label roads print and delete: "QSL"/"Test" of the logbook's format on a sheet
// "Test"/"2x4" of 2 x 4 labels; the label printing window opened from the main menu.
#pragma once

#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/records.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "labels/kdplatzhalter.h"
#include "labels/labelrec.h"
#include "labels/labelprintwin.h"
#include "labels/lablproc.h"
#include "tests/labels/label_test_objects.h"
#include "tests/roads/road_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

// Writes the sheet and the design; more runs while the files are still open (to add objects).
inline void WriteTestLabelDesign(int32_t logbookNumber, const std::function<void()>& more = {}) {
    ASSERT_TRUE(OpenProjectFile());
    ProjectFile->ReadFind(1, LongToKey5(logbookNumber));
    ASSERT_EQ(DbShellStatus, 0);
    ASSERT_TRUE(OpenLabelFile());
    ASSERT_TRUE(OpenLabelFormatFiles());
    LabelSheetFile->ClearRecord();
    TLabelSheetRec sheet{};
    sheet.Marke.Set("Test");
    sheet.Name.Set("2x4");
    sheet.Breite = 9;
    sheet.Hoehe = 5;
    sheet.AnzSpalte = 4;
    sheet.AnzZeile = 2;
    sheet.LinkerRand = 1;
    sheet.ObererRand = 1;
    sheet.HorizAbstand = 9;
    sheet.VertAbstand = 5;
    sheet.FormatBlatt = 2;
    std::memcpy(LabelSheetBuffer, &sheet, sizeof sheet);
    LabelSheetFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    LabelFile->ClearRecord();
    TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    rec.Category.Set("QSL");
    rec.Name.Set("Test");
    rec.SheetKey.Set(FormatKey("Test", "2x4"));
    std::memcpy(rec.LogbookDefinition, &CurrentProject->Logbook, sizeof rec.LogbookDefinition);
    LabelFile->SetVarRecLength(LabelRecordFixed);
    LabelFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    if (more) more();
    CloseLabelFormatFiles();
    CloseLabelFile();
    CloseProjectFile();
}

// The call of the printed QSO in the rectangle from (left, top) to (right, bottom), in mm.
inline void AddCallPlaceholder(TTestContainer& design, TMmPoint topLeft, TMmPoint bottomRight) {
    auto call = std::make_unique<TKdPlatzhalter>(&design);
    call->Corners[0] = topLeft;
    call->Corners[1] = {bottomRight.X, topLeft.Y};
    call->Corners[2] = bottomRight;
    call->Corners[3] = {topLeft.X, bottomRight.Y};
    call->Text = "Call";
    call->FieldIndex = 2;
    design.AddObject(std::move(call));
}

// The test design with nothing on it but the call in that rectangle.
inline void WriteCallLabelDesign(int32_t logbookNumber, TMmPoint topLeft, TMmPoint bottomRight) {
    WriteTestLabelDesign(logbookNumber, [&] {
        LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Test", 0));
        ASSERT_EQ(DbShellStatus, 0);
        TTestContainer design(TLabelContainerKind::Sheet);
        AddCallPlaceholder(design, topLeft, bottomRight);
        ASSERT_TRUE(SaveLabelLayout(design));
    });
}

class TLabelRoadTest : public TRoadTest {
protected:
    // "QSL-Label" of the main menu: use runs while the label printing window is shown, which then
    // closes. False when it did not open.
    bool InLabelPrintWindow(const std::function<void(Tlabelalleform&)>& use) {
        bool reached = false;
        Responder.AnswerButton("OK"); // own name not yet set
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(LabelPrintWindow, nullptr);
            Tlabelalleform& w = *LabelPrintWindow;
            w.Show();
            QApplication::processEvents();
            reached = true;
            use(w);
            Click(w.btnSchliessen);
        });
        Click(Main->menueExtrasLabel);
        return reached;
    }

    // "Datenauswahl": the current QSO copied into the to-print list.
    void ChooseCurrentQsoForPrinting(Tlabelalleform& w) {
        Responder.AnswerModal(mrOk, [] {
            // Its caption holds the own call before and the logbook's format and file after it.
            QWidget* selection = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->windowTitle().contains("Auswahl QSO")) selection = window;
            ASSERT_NE(selection, nullptr);
            selection->show();
            QApplication::processEvents();
            QPushButton* copy = ChildWithText<QPushButton>(selection, ">");
            ASSERT_NE(copy, nullptr);
            QTest::mouseClick(copy, Qt::LeftButton);
            QApplication::processEvents();
        });
        Click(w.lDatenauswahl);
    }
};
