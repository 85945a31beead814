#include "contest/wagxmasconfig.h"

#include "contest/contestoutput.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "datafiles/catalogsettings.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/printers.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

TBandScoreTotals BandScoreTotals(const TContestHeaderRec& header, size_t bands) {
    TBandScoreTotals t;
    int64_t qsos = 0, mults = 0, points = 0;
    for (size_t k = 0; k < bands && k < std::size(header.BandQsos); ++k) {
        t.Qsos.push_back(FormatLongPicture("#####", header.BandQsos[k]));
        t.Mults.push_back(FormatLongPicture("#####", header.BandMults[k]));
        t.Points.push_back(FormatLongPicture("#####", header.BandPoints[k]));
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
        head->SetCaption(captions[std::min<size_t>(i++, 2)]);
        head->SetBounds(*at++, 18, 70, 16);
    }
    score.Font().SetStyle(fsBold);
}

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
    if (!dialog.Execute()) return;
    TPrinter& printer = Printer();
    printer.Title = title;
    printer.BeginDoc();
    TCanvas& canvas = printer.Canvas();
    canvas.Font.SetName("Courier New");
    canvas.Font.SetSize(fontSize);
    canvas.Font.SetStyle(0);
    const long double resolution = printer.XResolution();
    const int leftMargin = static_cast<int>(std::lround(resolution * leftMarginCm / 2.54L));
    const int lineHeight = static_cast<int>(std::lround(canvas.TextHeight("XygW") * 1.1));
    TContestPrinterTarget target(printer);
    if (OpenContestQsoFile(ContestHeaderRec().LogNumber)) {
        write(target, leftMargin, resolution, lineHeight);
        CloseContestQsoFile();
    }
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
    path.clear();
    return ExecuteSaveDialog(request, path);
}

std::string ConfigDateText(int32_t day) {
    return day < 1 ? std::string() : FormatDatePicture(DatePictureLong, day);
}

std::string ConfigTimeText(int32_t time) {
    return time < 1 ? std::string() : FormatTimePicture(TimePictureHM, time);
}

std::string ConfigTrimmedNumber(const char* picture, int64_t value) {
    return TrimWhite(
        FormatLongPicture(picture, static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX))));
}

void UpperCaseAsTyped(TkdEdit& edit) {
    edit.OnChange = [&edit](TObject*) {
        std::string upper = edit.Text();
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper != edit.Text()) {
            const int caret = edit.SelStart();
            edit.SetText(upper);
            edit.SetSelStart(caret);
        }
    };
}
