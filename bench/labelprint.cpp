// The label print run end to end: 1,000 QSOs of the to-print list laid on a 3 x 8 A4 sheet by a
// design of a frame, 5 shapes and 10 text objects, then printed into a PDF. Reports the page-building
// time, the PDF time and the peak memory, against a reference in the same run: loading the design
// once per label onto a plain panel (ratio = run / reference). Goals: under 5 s and 300 MB.
//
//   labelprint [directory] [qsos]
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/opstring.h"
#include "labels/kdlabel.h"
#include "labels/kdrect.h"
#include "labels/labellayout.h"
#include "labels/labelobjects.h"
#include "labels/labelprint.h"
#include "labels/lablproc.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/printers.h"

#include <QApplication>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A path that cannot be read counts as 0 bytes, so a PDF that was not written shows in the report
// as "PDF 0 bytes" instead of ending the run.
long long SizeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// Leaves the process at once with exit code 1; the closing calls at the end of main are not
// reached.
void Fail(const char* what) {
    std::fprintf(stderr, "%s failed: status %d\n", what, DbShellStatus);
    std::exit(1);
}

// Has to run before the logbook is opened and the design is made: it sets CurrentLogbookNumber and
// fills the CurrentProject->Logbook block that MakeSheetAndDesign copies.
void MakeProject() {
    if (!OpenProjectFile()) Fail("project file");
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Name, 20, "Bench");
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    CurrentProject->Logbook.LayoutType = 9;
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    if (DbShellStatus != 0) Fail("project");
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
}

// The sheet is stored first, then a design record without objects. That record is found again by
// its key, and only then are the objects built on a panel and saved.
void MakeSheetAndDesign() {
    LabelSheetFile->ClearRecord();
    TLabelSheetRec sheet{};
    sheet.Marke.Set("Bench");
    sheet.Name.Set("3x8");
    // In centimetres the grid just fills A4 (21.0 x 29.7): 3 x 7.0 = 21.0 across, and 8 x 3.7 +
    // 0.05 = 29.65 down.
    sheet.Breite = 7.0;
    sheet.Hoehe = 3.7;
    sheet.AnzZeile = 3;
    sheet.AnzSpalte = 8;
    sheet.ObererRand = 0.05;
    sheet.FormatBlatt = 2;
    std::memcpy(LabelSheetBuffer, &sheet, sizeof sheet);
    LabelSheetFile->AddRecord();
    if (DbShellStatus != 0) Fail("sheet");
    LabelFile->ClearRecord();
    TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    rec.Category.Set("QSL");
    rec.Name.Set("Bench");
    // Built from the same two texts as the sheet's Marke and Name above; change them together.
    rec.SheetKey.Set(FormatKey("Bench", "3x8"));
    std::memcpy(rec.LogbookDefinition, &CurrentProject->Logbook, sizeof rec.LogbookDefinition);
    LabelFile->SetVarRecLength(LabelRecordFixed);
    LabelFile->AddRecord();
    if (DbShellStatus != 0) Fail("design");
    LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Bench", 0));
    TForm form;
    TGetLabelPanel design(&form);
    // Squares of 6 mm, 10 mm apart: k = 0 spans 2 to 8 mm, k = 4 spans 42 to 48 mm, inside the 70
    // mm label.
    for (int k = 0; k < 5; ++k) {
        auto rect = std::make_unique<TkdRect>(&design);
        rect->SetBoundsMm(2 + 10 * k, 2, 8 + 10 * k, 8);
        design.AddObject(std::move(rect));
    }
    // Two columns of five rows, k % 2 giving the column and k / 2 the row: k = 9 lies at 32 to 60
    // mm across and 20 to 22.5 mm down.
    for (int k = 0; k < 10; ++k) {
        auto text = std::make_unique<TKdLabel>(&design);
        text->Text = "Text " + std::to_string(k);
        text->FontHeight = 2.5;
        text->SetBoundsMm(2 + 30 * (k % 2), 10 + 2.5L * (k / 2), 30 + 30 * (k % 2), 12.5L + 2.5L * (k / 2));
        design.AddObject(std::move(text));
    }
    if (!SaveLabelLayout(design)) Fail("save design");
    // Makes the saved design the current record again, since LoadLabelLayout in main is handed a
    // panel but no key.
    LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Bench", 0));
}

// The QSOs differ only in the call, which is made from i. The copy into the work logbook follows
// each add directly because it is given no QSO number.
void FillQsos(int32_t qsos) {
    for (int32_t i = 0; i < qsos; ++i) {
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, "Q" + FormatLongPicture("@@@@@", i) + "X");
        SetQsoField(1, 1, 1, "01.02.2024");
        SetQsoField(1, 44, 1, "10:00:00");
        AddQso(1, 1);
        if (DbShellStatus != 0) Fail("add");
        if (!CopyQsoToWorkLogbook(2, true)) Fail("copy");
    }
}

} // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform already set in the environment. Qt reads the variable when
    // QApplication is constructed, so this comes first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::string dir = argc > 1 ? argv[1] : "/tmp/labelprint-bench/";
    if (dir.back() != '/') dir += '/';
    const int32_t qsos = argc > 2 ? std::atoi(argv[2]) : 1000;
    // Deletes the given directory with everything in it, so pass one used for nothing else.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    DataDirectory = dir;
    ProgLanguage = 1;
    if (!StartFileManager()) Fail("file manager");
    MakeProject();
    if (!OpenLogbookQsoFile() || !OpenSelectedQsoFile() || !OpenLabelFile() || !OpenLabelFormatFiles())
        Fail("open");
    RegisterDrawingObjectClasses();
    MakeSheetAndDesign();
    FillQsos(qsos);

    // Declared before the panel and the print run that take it as parent, so it outlives both.
    TForm host;
    // Reference: the design loaded once a label on a plain panel.
    auto start = std::chrono::steady_clock::now();
    {
        // The panel's construction and destruction fall within the reference time. Freeing the
        // objects after each load keeps them from piling up over the labels.
        TGetLabelPanel panel(&host);
        for (int32_t i = 0; i < qsos; ++i) {
            LoadLabelLayout(panel);
            panel.FreeObjects();
        }
    }
    const double reference = Seconds(start);

    Printer().SetOutputFileName(dir + "labels.pdf");
    TLabelPrintRun run(&host);
    if (!run.Open()) Fail("print run");
    // Opening the run stays outside both timings.
    start = std::chrono::steady_clock::now();
    run.BuildPages(false);
    const double build = Seconds(start);
    start = std::chrono::steady_clock::now();
    run.PrintPages();
    const double pdf = Seconds(start);

    std::printf("%d QSOs, %zu pages, PDF %lld bytes\n", qsos, run.Pages().size(), SizeOf(dir + "labels.pdf"));
    std::printf("%-28s %10.3f s\n", "loading reference", reference);
    std::printf("%-28s %10.3f s  ratio %.2f\n", "building pages", build,
                reference > 0 ? build / reference : 0.0);
    std::printf("%-28s %10.3f s\n", "printing to PDF", pdf);
    // The goals are only printed, not checked: a slower run still returns 0.
    std::printf("%-28s %10.3f s  (goal under 5 s)\n", "total", build + pdf);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, so 307200 prints as 300.0. It is the peak of the whole
    // process, setup and reference included.
    std::printf("peak RSS %.1f MiB\n", usage.ru_maxrss / 1024.0);
    std::printf("(goal under 300 MiB)\n");
    // Closed in the reverse order of opening, with the file manager stopped last.
    CloseLabelFormatFiles();
    CloseLabelFile();
    CloseSelectedQsoFile();
    CloseLogbookQsoFile();
    CloseProjectFile();
    StopFileManager();
    return 0;
}
