/*
 * Holds what two contest configuration forms have in common: the base class TWagXmasConfigForm
 * with its shared controls and button handlers, and helpers for score display, printing, file
 * choice and number texts. SetUpSharedControls places the controls from a layout, connects the
 * events and fills the output menu. The start and print buttons both go through btnOKClick, and a
 * menu entry leads to OutputDialog with its number. BandScoreTotals turns the header's band
 * counters into texts, which ShowBandScore then puts into the labels.
 */
#include "contest/wagxmasconfig.h"

#include "contest/contestdialogs.h"
#include "contest/contestoutput.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "datafiles/catalogsettings.h"
#include "datawin/logbuchwahl.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/printers.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

// The score is the sum of multipliers times the sum of points: bands with 3 and 2 multipliers and
// 30 and 10 points give 5 * 40 = 200, not 90 + 20. The sums are 64 bits wide so that the product
// has room.
TBandScoreTotals BandScoreTotals(const TContestHeaderRec& header, size_t bands) {
    TBandScoreTotals t;
    int64_t qsos = 0, mults = 0, points = 0;
    // The band count asked for is limited to the size of the header's array; a larger value gives
    // fewer cells, not a read beyond the end.
    for (size_t k = 0; k < bands && k < std::size(header.BandQsos); ++k) {
        t.Qsos.push_back(ContestNumberPicture("#####", header.BandQsos[k]));
        t.Mults.push_back(ContestNumberPicture("#####", header.BandMults[k]));
        t.Points.push_back(ContestNumberPicture("#####", header.BandPoints[k]));
        qsos += header.BandQsos[k];
        mults += header.BandMults[k];
        points += header.BandPoints[k];
    }
    t.QsoText = std::to_string(qsos) + " QSO";
    t.MultText = ConfigTrimmedNumber("###", mults) + " Multi x";
    t.PointsText = ConfigTrimmedNumber("######", points) + " Punkte =";
    t.ScoreText = ConfigTrimmedNumber("#########", mults * points) + " Pkt.";
    return t;
}

void ShowBandScore(const TBandScoreLabels& labels, const TBandScoreTotals& totals) {
    // Stops at the shorter of the two lists, so surplus labels keep their caption. The pointers in
    // the lists must not be null, whereas the four sum labels below may be.
    auto show = [](const std::vector<TLabel*>& cells, const std::vector<std::string>& texts) {
        for (size_t k = 0; k < cells.size() && k < texts.size(); ++k)
            cells[k]->SetCaption(texts[k]);
    };
    show(labels.Qsos, totals.Qsos);
    show(labels.Mults, totals.Mults);
    show(labels.Points, totals.Points);
    if (labels.SumQso) labels.SumQso->SetCaption(totals.QsoText);
    if (labels.SumMulti) labels.SumMulti->SetCaption(totals.MultText);
    if (labels.SumPoints) labels.SumPoints->SetCaption(totals.PointsText);
    if (labels.Score) labels.Score->SetCaption(totals.ScoreText);
}

// Heads and headLefts are read in step, and a head without a position is left as it is.
void SetUpBandScoreGroup(TGroupBox& group, int left, int top, int width, int height,
                         std::initializer_list<TLabel*> heads, std::initializer_list<int> headLefts,
                         TLabel& score) {
    group.SetName("GroupAuswertung");
    group.SetCaption("Auswertung");
    group.SetBounds(left, top, width, height);
    const char* const captions[] = {"QSO", "Multi", "Punkte"};
    const int* at = headLefts.begin();
    size_t i = 0;
    for (TLabel* head : heads) {
        if (at == headLefts.end()) break;
        // The index stops at 2, so a head after the third would repeat "Punkte" instead of reading
        // beyond the captions.
        head->SetCaption(captions[std::min<size_t>(i++, 2)]);
        head->SetBounds(*at++, 18, 70, 16);
    }
    score.Font().SetStyle(fsBold);
}

// Each entry holds its own copy of the number and of run, since the item list and the argument may
// be gone when the user picks the entry.
void FillConfigOutputMenu(TPopupMenu& menu, std::initializer_list<TConfigOutputItem> items,
                          const std::function<void(uint8_t)>& run) {
    for (const TConfigOutputItem& item : items) {
        const uint8_t number = item.Number;
        menu.Add(item.Caption, [run, number](TObject*) { run(number); });
    }
}

void RunConfigPrintJob(const std::string& title, int fontSize, long double leftMarginCm,
                       const TConfigPrintWriter& write) {
    TPrintDialog dialog;
    // Cancelling leaves before BeginDoc, so no print job is started.
    if (!dialog.Execute()) return;
    TPrinter& printer = Printer();
    // The title has to be set before BeginDoc, which starts the job under that name.
    printer.Title = title;
    printer.BeginDoc();
    TCanvas& canvas = printer.Canvas();
    canvas.Font.SetName("Courier New");
    canvas.Font.SetSize(fontSize);
    canvas.Font.SetStyle(0);
    const long double resolution = printer.XResolution();
    // Centimetres become printer dots by way of inches: 2 cm at 600 dots per inch give 600 * 2 /
    // 2.54 = 472.
    const int leftMargin = static_cast<int>(std::lround(resolution * leftMarginCm / 2.54L));
    // Measured after the font is set, as the height depends on it; a tenth is added as line
    // spacing, so 100 dots become 110.
    const int lineHeight = static_cast<int>(std::lround(canvas.TextHeight("XygW") * 1.1));
    TContestPrinterTarget target(printer);
    // The writer runs only while the QSO file is open. If opening fails, the job already begun is
    // still ended by EndDoc, without any output from the writer.
    if (OpenContestQsoFile(ContestHeaderRec().LogNumber)) {
        write(target, leftMargin, resolution, lineHeight);
        CloseContestQsoFile();
    }
    // Sets the style back to normal whatever the writer left behind.
    canvas.Font.SetStyle(0);
    printer.EndDoc();
}

bool AskConfigOutputPath(const std::string& question, const std::string& filter, const std::string& name,
                         const std::string& defaultExt, std::string& path) {
    ShowInfo(question);
    TFileDialogRequest request;
    request.Filter = filter;
    request.FileName = name;
    request.InitialDir = DataDirectory;
    request.DefaultExt = defaultExt;
    // Emptied first so that an old value in the caller's string does not pass for a chosen path.
    path.clear();
    return ExecuteSaveDialog(request, path);
}

// A day below 1 stands for no date and gives an empty text; ConfigTimeText treats times the same
// way.
std::string ConfigDateText(int32_t day) {
    return day < 1 ? std::string() : FormatDatePicture(DatePictureLong, day);
}

std::string ConfigTimeText(int32_t time) {
    return time < 1 ? std::string() : FormatTimePicture(TimePictureHM, time);
}

// The trimming removes the blanks around the formatted number, so it can stand directly before a
// unit, as in BandScoreTotals.
std::string ConfigTrimmedNumber(const char* picture, int64_t value) {
    return TrimWhite(ContestNumberPicture(picture, value));
}

// The handler keeps a reference to the edit, so it must not outlive it, and it replaces an
// OnChange set earlier.
void UpperCaseAsTyped(TkdEdit& edit) {
    edit.OnChange = [&edit](TObject*) {
        std::string upper = edit.Text();
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Writing only on a difference ends the recursion when SetText raises OnChange again. The
        // caret is saved and put back so that typing in the middle of the text goes on at the same
        // place.
        if (upper != edit.Text()) {
            const int caret = edit.SelStart();
            edit.SetText(upper);
            edit.SetSelStart(caret);
        }
    };
}

// ---- the base of both forms ----

TWagXmasConfigForm::TWagXmasConfigForm(bool existing, bool afterContest, ContestCode code, int32_t helpTopic,
                                       TPopupMenu& outputs)
    : FExisting(existing), FAfterContest(afterContest), FCode(code), FHelpTopic(helpTopic),
      FOutputs(outputs) {}

// Meant to run once per form: a second call would add the output entries to the menu again.
void TWagXmasConfigForm::SetUpSharedControls(const TSharedLayout& layout,
                                             std::initializer_list<TConfigOutputItem> outputs) {
    SetName(layout.Form.Name);
    SetClientSize(layout.Form.ClientWidth, layout.Form.ClientHeight);
    SetPosition(poScreenCenter);
    // Lets the form see keys before the focused control does, which FormKeyDown needs to catch
    // Escape in an edit field.
    SetKeyPreview(true);

    GroupContest.SetCaption("Angaben zum Contest");
    GroupContest.SetBounds(8, 4, layout.Form.FrameWidth, 112);
    GroupTeilnehmer.SetCaption("Contest- Teilnehmer");
    GroupTeilnehmer.SetBounds(8, 120, layout.Form.FrameWidth, layout.Form.EntrantHeight);

    const TSharedColumns& columns = layout.Columns;
    PlaceSharedFields(columns);
    PlaceConfigFields({
        {&lOrt, &eOrt, "eOrt", "PLZ+Ort", 16, 254, 100, columns.AddressWidth, columns.AddressLimit},
        {&lLand, &eLand, "eLand", "Land", 16, 282, 100, columns.AddressWidth, columns.AddressLimit},
        {&lQSLw, &eQSLw, "eQSLw", "QSL s", layout.Qsl.SentLeft, layout.Qsl.Top, layout.Qsl.CaptionWidth, 24,
         1},
        {&lQSLr, &eqslr, "eqslr", "QSL r", layout.Qsl.RcvdLeft, layout.Qsl.Top, layout.Qsl.CaptionWidth, 24,
         1},
    });
    SetUpConfigHeaderFields(HeaderFields(), eDatumvon, eDatumbis, eZeitvon, eZeitbis);
    // Upper-case fields: the typed text is turned to capitals as it comes.
    for (TkdEdit* edit : {&eDOK, &eQSLw, &eqslr})
        UpperCaseAsTyped(*edit);

    eteilnahmeart.SetName("eteilnahmeart");
    eteilnahmeart.SetCaption("Teilnahmeart   ");
    eteilnahmeart.SetBounds(layout.Category.Left, layout.Category.Top, layout.Category.Width,
                            layout.Category.Height);

    const int left = layout.Options.Left;
    const int right = layout.Options.Right;
    const int top = layout.Options.Top;
    const int step = layout.Options.Step;
    PlaceConfigChecks(
        {
            {&edatumauto, "edatumauto", "Datum automatisch setzen", left, top},
            {&ezeitauto, "ezeitauto", "Zeit automatisch setzen", left, top + step},
            {&eaktrsts, "eaktrsts", "RST sent vorgeben", right, top},
            {&eaktrstr, "eaktrstr", "RST rcvd vorgeben", right, top + step},
            {&eNurCall, "eNurCall", "nur ein Eingabefeld", left, top + 2 * step},
        },
        layout.Options.Width);
    // Placed and named like the other checks, but neither visible nor usable after this setup.
    eNurCall.SetEnabled(false);
    eNurCall.Hide();

    const std::array<int, 3>& heads = layout.HeadLefts;
    SetUpBandScoreGroup(GroupAuswertung, layout.Score.Left, layout.Score.Top, layout.Score.Width,
                        layout.Score.Height, {&lKopfQso, &lKopfMulti, &lKopfPunkte},
                        {heads[0], heads[1], heads[2]}, lErgebnis);

    // The three right-hand buttons hang on AbortLeft, each 100 wide with a gap of 8: at 322 they
    // start at 322, 430 and 538. btnHilfe ends at 314, so a smaller value than 322 narrows the gap
    // to it.
    const int abort = layout.Buttons.AbortLeft;
    PlaceConfigButtons(
        {
            {&btnregeln, "btnregeln", "Regeln", 8, 80},
            {&btnDruck, "btnDruck", "Drucken / E-Log", 96, 130},
            {&btnHilfe, "btnHilfe", "Hilfe", 234, 80},
            {&btnAbbruch, "btnAbbruch", "Abbrechen", abort, 100},
            {&btnOK, "btnOK", "Beenden", abort + 108, 100},
            {&btnstart, "btnstart", "Contest starten", abort + 216, layout.Buttons.StartWidth},
        },
        layout.Buttons.Top);
    // The modal result alone closes the modal form, so this button needs no click handler.
    btnAbbruch.SetModalResult(mrCancel);
    btnregeln.OnClick = BindEvent(this, &TWagXmasConfigForm::btnregelnClick);
    btnDruck.OnClick = BindEvent(this, &TWagXmasConfigForm::btnDruckClick);
    btnHilfe.OnClick = BindEvent(this, &TWagXmasConfigForm::btnHilfeClick);
    // The sender is handed on because btnstartClick and btnDruckClick call btnOKClick too, with
    // their own button as sender.
    btnOK.OnClick = [this](TObject* sender) { btnOKClick(sender); };
    btnstart.OnClick = BindEvent(this, &TWagXmasConfigForm::btnstartClick);

    // The entries hold a pointer to this form, so none may be picked after the form is gone.
    FillConfigOutputMenu(FOutputs, outputs, [this](uint8_t number) { OutputDialog(number); });
    OnKeyDown = BindEvent(this, &TWagXmasConfigForm::FormKeyDown);
}

void TWagXmasConfigForm::btnstartClick(TObject*) {
    btnOKClick(&btnstart);
}

// btnOKClick comes first, so its work is done before an output can be chosen from the menu.
void TWagXmasConfigForm::btnDruckClick(TObject*) {
    btnOKClick(&btnDruck);
    PopupBelow(FOutputs, btnDruck);
}

void TWagXmasConfigForm::btnregelnClick(TObject*) {
    ShowContestRules(FCode);
}

void TWagXmasConfigForm::btnHilfeClick(TObject*) {
    // Without an installed help hook the button does nothing.
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(FHelpTopic);
}

// Key is passed on by reference, so the called function can change it for the handling that
// follows.
void TWagXmasConfigForm::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    AskConfigChangesOnEscape(*this, btnOK, Key);
}

// The list is positional: its order must follow the members of TConfigHeaderFields, or fields
// would be swapped wherever the types match.
TConfigHeaderFields TWagXmasConfigForm::HeaderFields() {
    return {eName, eCall, eSWL, eQSLw, eqslr, edatumauto, ezeitauto, eaktrsts, eaktrstr};
}
