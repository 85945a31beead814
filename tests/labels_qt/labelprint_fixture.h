// Fixture of the print-run tests: an own-format logbook that is also the label logbook, a sheet
// format, a stored design of test objects bound to that logbook, and QSOs copied into the to-print
// list. The test placeholder fills itself from the current work QSO as the real one does (through
// the print run's fill hooks) and prints its text, so that the PDF's text shows what was laid.
#pragma once

#include "tests/datafiles/logbuch_fixture.h"
#include "tests/labels/label_test_objects.h"

#include "datafiles/cataloglists.h"
#include "engine/opstring.h"
#include "labels/labelprint.h"
#include "labels/lablproc.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/printers.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A placeholder of a QSO field (FieldIndex: the field number) for its QSO row; on a print page it
// takes the value when read (rows 0 and 1) and when its group index comes.
class TFillPlaceholder : public TTestPlaceholder {
public:
    using TTestPlaceholder::TTestPlaceholder;
    std::string Value;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override {
        if (!TTestPlaceholder::ReadFromStream(buffer, pos, length)) return false;
        if (OwnerKind() == TLabelContainerKind::PrintPage && Fields.QsoRow <= 1) Fill();
        return true;
    }
    void Fill() { GetQsoField(2, static_cast<TQsoFieldNo>(Fields.FieldIndex), 2, Value); }
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override {
        if (Value.empty()) return;
        const bool screen = mode != 1;
        canvas.Font.Height = -MmToPix(false, screen, 3, true);
        canvas.Brush.Style = bsClear;
        canvas.TextOut(MmToPix(true, screen, L, false) - dx - (mode == 0 ? Left : 0),
                       MmToPix(false, screen, T, false) - dy - (mode == 0 ? Top : 0), Value);
    }
};

inline void InstallFillHooks() {
    LabelQsoFillHooks.FillFromQso = [](TLabelObject* object, int32_t group) {
        auto* p = dynamic_cast<TFillPlaceholder*>(object);
        if (p != nullptr && p->Fields.QsoRow == group) p->Fill();
    };
    LabelQsoFillHooks.ResetQsoRow = [](TLabelObject* object) {
        if (auto* p = dynamic_cast<TFillPlaceholder*>(object)) p->Fields.QsoRow = 0;
    };
}

class TLabelPrintTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterLabelObjectClass('R', [](TLabelContainer* owner) -> std::unique_ptr<TLabelObject> {
            return std::make_unique<TTestBox>(owner);
        });
        RegisterLabelObjectClass('H', [](TLabelContainer* owner) -> std::unique_ptr<TLabelObject> {
            return std::make_unique<TFillPlaceholder>(owner);
        });
        InstallFillHooks();
        ASSERT_TRUE(OpenLabelFile());
        ASSERT_TRUE(OpenLabelFormatFiles());
        ASSERT_TRUE(OpenLogbookQsoFile());
        ASSERT_TRUE(OpenSelectedQsoFile());
        Host.SetClientSize(900, 700);
    }
    void TearDown() override {
        Runs.clear();
        Printer().SetOutputFileName("");
        LabelQsoFillHooks = TLabelQsoFillHooks{};
        CloseLabelFormatFiles();
        CloseLabelFile();
        TLogbookTest::TearDown();
    }

    // A sheet in the standard file: columns x rows of w x h cm, margins 1 cm, paper format.
    void AddSheet(const std::string& name, int columns, int rows, double w, double h, int paper = 2,
                  double pitchV = 0) {
        LabelSheetFile->ClearRecord();
        TLabelSheetRec sheet{};
        sheet.Marke.Set("Test");
        sheet.Name.Set(name);
        sheet.Breite = w;
        sheet.Hoehe = h;
        sheet.AnzSpalte = static_cast<uint8_t>(rows);
        sheet.AnzZeile = static_cast<uint8_t>(columns);
        sheet.LinkerRand = 1;
        sheet.ObererRand = 1;
        sheet.HorizAbstand = w;
        sheet.VertAbstand = pitchV > 0 ? pitchV : h;
        sheet.FormatBlatt = static_cast<uint8_t>(paper);
        std::memcpy(LabelSheetBuffer, &sheet, sizeof sheet);
        LabelSheetFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }

    // The design "QSL"/"Test" on the sheet, bound to the current logbook, with a frame and one
    // placeholder of the call (and of the time) for each QSO row up to rows.
    void MakeDesign(const std::string& sheetName, int rows = 1, bool confirmEach = false, int extraBoxes = 0,
                    int extraPlaceholders = 0, const std::function<void(TTestContainer&)>& extra = {}) {
        LabelFile->ClearRecord();
        TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
        rec.Category.Set("QSL");
        rec.Name.Set("Test");
        rec.SheetKey.Set(FormatKey("Test", sheetName));
        std::memcpy(rec.LogbookDefinition, &CurrentProject->Logbook, sizeof rec.LogbookDefinition);
        rec.ConfirmEachPage = confirmEach ? 255 : 0;
        LabelFile->SetVarRecLength(LabelRecordFixed);
        LabelFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Test", 0));
        ASSERT_EQ(DbShellStatus, 0);
        TTestContainer design(TLabelContainerKind::Sheet);
        AddBox(design, "frame", 1, 1, 20, 10);
        for (int k = 0; k < extraBoxes; ++k)
            AddBox(design, "box", 2 + k, 2, 4 + k, 4);
        for (int row = 1; row <= rows; ++row) {
            AddPlaceholder(design, 2, row, 2, 2 + 4.0L * (row - 1));
            AddPlaceholder(design, 44, row, 25, 2 + 4.0L * (row - 1));
        }
        for (int k = 0; k < extraPlaceholders; ++k)
            AddPlaceholder(design, 44, 1, 40, 2 + 3.0L * k);
        if (extra) extra(design);
        ASSERT_TRUE(SaveLabelLayout(design));
        LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Test", 0));
        ASSERT_EQ(DbShellStatus, 0);
    }
    static void AddPlaceholder(TLabelContainer& design, int field, int row, long double x, long double y) {
        auto p = std::make_unique<TFillPlaceholder>(&design);
        p->Fields.Text = "F" + std::to_string(field);
        p->Fields.FieldIndex = field;
        p->Fields.QsoRow = row;
        p->L = x;
        p->T = y;
        p->R = x + 20;
        p->B = y + 3;
        design.AddObject(std::move(p));
    }

    // A QSO in the logbook, copied into the to-print list.
    void AddPrintQso(const std::string& call, const std::string& date, const std::string& time) {
        NewQso(call, date, time);
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_TRUE(CopyQsoToWorkLogbook(2, true));
    }

    TLabelPrintRun& NewRun() {
        Runs.push_back(std::make_unique<TLabelPrintRun>(&Host));
        return *Runs.back();
    }

    // The calls of the placed labels in order ("-" for an empty list), one entry per QSO on a label.
    static std::vector<std::string> PlacedCalls(const TLabelPrintRun& run) {
        std::vector<std::string> calls;
        for (const TPlacedLabel& label : run.Placed())
            for (const std::string& key : label.RefKeys) {
                if (!FindQsoByRefKey(2, 1, key)) {
                    calls.push_back("?");
                    continue;
                }
                std::string call;
                GetQsoField(2, 2, 1, call);
                calls.push_back(call);
            }
        return calls;
    }

    // The texts of the test placeholders of one field on a page, by cell, in control order.
    static std::vector<std::string> PageValues(const TKdDEtik& page, int row, int column, int field) {
        std::vector<std::string> values;
        for (const auto& object : page.Objects()) {
            const auto* p = dynamic_cast<const TFillPlaceholder*>(object.get());
            if (p == nullptr || p->CellRow != row || p->CellColumn != column || p->Fields.FieldIndex != field)
                continue;
            values.push_back(p->Value);
        }
        return values;
    }

    static std::string PdfText(const std::string& file) {
        std::string text;
        const std::string command = "pdftotext -layout '" + file + "' - 2>/dev/null";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                text.append(buffer, n);
            pclose(pipe);
        }
        return text;
    }

    TForm Host;
    std::vector<std::unique_ptr<TLabelPrintRun>> Runs;
};
