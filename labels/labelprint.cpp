/*
 * Turns the QSOs of the work logbook into label pages and sends those pages to the printer. Open()
 * must succeed first, because it opens the files and fills Geometry, on which page size, cell
 * positions and the layout loops depend. BuildPages() then walks the list in sort order through
 * one of two loops, which add pages and place labels in their cells. The loops record each label's
 * QSOs in FPlaced and PrintPages() records the page numbers in FPrintedPages; joined, these two
 * lists give the QSOs offered for marking. FCut ends a preview early and stays false when
 * printing.
 */
#include "labels/labelprint.h"

#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "labels/kdlabel.h"
#include "labels/kdrect.h"
#include "labels/labellayout.h"
#include "labels/labelselect.h"
#include "labels/lablproc.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/printers.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <set>

int LabelCalibrationH = 0;
int LabelCalibrationV = 0;

TLabelQsoFillHooks LabelQsoFillHooks;

// The label size is taken from the sheet as stored, while the pitches come from the copy that
// SheetForPainting returns. On false, the geometry may already be partly filled, so callers must
// not use it.
bool SheetPrintGeometry(const TLabelSheetRec& sheet, TLabelPrintGeometry& g) {
    g = TLabelPrintGeometry{};
    const TLabelSheetRec raised = SheetForPainting(sheet);
    g.LabelWidth = sheet.Breite;
    g.LabelHeight = sheet.Hoehe;
    // The two counts cross over: AnzSpalte is how many labels stand in one column, so it gives the
    // rows, and AnzZeile is how many stand in one row, so it gives the columns. Both are held at 1
    // or more so that the layout loops have a cell to fill.
    g.Rows = std::max<int>(1, sheet.AnzSpalte);
    g.Columns = std::max<int>(1, sheet.AnzZeile);
    g.LeftMargin = sheet.LinkerRand;
    g.TopMargin = sheet.ObererRand;
    g.HorizPitch = raised.HorizAbstand;
    g.VertPitch = raised.VertAbstand;
    g.PaperFormat = sheet.FormatBlatt;
    if (sheet.FormatBlatt != 9) return PaperSizeCm(sheet.FormatBlatt, g.PaperWidth, g.PaperHeight);
    if (sheet.BlattBreite != 0) {
        g.PaperWidth = sheet.BlattBreite;
    } else {
        if (sheet.Breite == 0) return false;
        // With several labels across, the width is the pitches between them plus one label and
        // both margins. For 3 labels of 7 cm at a pitch of 7.2 cm and a margin of 0.5 cm this is
        // 7.2 * 2 + 7 + 1 = 22.4 cm.
        if (sheet.AnzZeile == 0)
            g.PaperWidth = sheet.Breite;
        else if (sheet.AnzZeile == 1)
            g.PaperWidth = sheet.Breite + 2 * sheet.LinkerRand;
        else
            g.PaperWidth = g.HorizPitch * (sheet.AnzZeile - 1) + sheet.Breite + 2 * sheet.LinkerRand;
    }
    // Replaces the row count set above. The form length follows from it: 8 rows at a pitch of 3.6
    // cm make 28.8 cm. Without a pitch the fixed height is used instead.
    g.Rows = std::max(1, ContinuousRowCount(sheet));
    g.PaperHeight = g.VertPitch > 0 ? g.VertPitch * g.Rows : ContinuousPaperHeightCm;
    return true;
}

// Rows and columns keep their default of 1 and the margins and pitches stay 0, so every label of a
// card run starts a new page.
void CardPrintGeometry(const TCardFormatRec& card, TLabelPrintGeometry& g) {
    g = TLabelPrintGeometry{};
    g.Card = true;
    g.LabelWidth = card.Breite;
    g.LabelHeight = card.Hoehe;
    g.PaperWidth = card.Breite;
    g.PaperHeight = card.Hoehe;
}

bool CurrentLabelPrintGeometry(TLabelPrintGeometry& geometry) {
    if (CurrentLabelRecord == nullptr) return false;
    const TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    const std::string sheetKey = rec.SheetKey.Get();
    const std::string cardKey = rec.CardKey.Get();
    // A sheet key wins over a card key. If the named sheet is missing, the result is false even
    // when the design also names a card.
    if (!sheetKey.empty()) {
        TLabelSheetRec sheet;
        return FindLabelSheet(sheetKey, sheet) && SheetPrintGeometry(sheet, geometry);
    }
    if (!cardKey.empty()) {
        TCardFormatRec card;
        if (!FindCardFormat(cardKey, card)) return false;
        CardPrintGeometry(card, geometry);
        return true;
    }
    return false;
}

// In and out are not exact opposites: 40 goes in to 90, but 90 goes out to 40 and then to 30. From
// 100 the way in is 150, 200, 400, with no upper limit here. Stepping out from 55 gives 5, which
// then stays.
int NextZoomStep(int zoom, bool zoomIn) {
    if (zoomIn) return zoom < 200 ? zoom + 50 : zoom * 2;
    if (zoom <= 10) return zoom;
    if (zoom > 200) return zoom / 2;
    if (zoom > 50) return zoom - 50;
    return zoom - 10;
}

// Pages count from 1. After page 2 of 5 the text asks about going on with page 3; after page 5 of
// 5 it asks about repeating page 5.
std::string PageConfirmText(int page, int pages) {
    const std::string m = TrimWhite(FormatLongPicture("####", pages));
    if (page >= pages)
        return "Druck Seite " + TrimWhite(FormatLongPicture("####", page)) + " von " + m + " wiederholen?";
    return "Druck mit Seite " + TrimWhite(FormatLongPicture("####", page + 1)) + " von " + m + " fortsetzen?";
}

namespace {

bool IsPreviewPage(TLabelContainer* container) {
    const auto* page = dynamic_cast<TKdDEtik*>(container);
    return page != nullptr && page->PreviewBox != nullptr;
}

std::string LabelLogbookFormatName() {
    return LogbookFormatName(LogbookDefinition(2));
}

} // namespace

// The hook is global and the destructor leaves it installed. IsPreviewPage looks only at the
// container it is given, so it does not depend on this run still existing.
TLabelPrintRun::TLabelPrintRun(TWinControl* host) : FHost(host) {
    IsPrintPreviewPageHook = IsPreviewPage;
    AskPageConfirm = AskPageConfirmWindow;
}

TLabelPrintRun::~TLabelPrintRun() {
    // FOutlines holds plain pointers to objects owned by the pages, so it is emptied before the
    // pages go.
    FOutlines.clear();
    FPages.clear();
    if (FWorkOpen) CloseQsoFile(2, 2);
    if (FFormatsOpen) CloseLabelFormatFiles();
}

bool TLabelPrintRun::Open() {
    FOpened = false;
    if (!FFormatsOpen) {
        // Set before the attempt, so the destructor closes the format files even if opening them
        // fails. The work logbook differs: its flag is set only after success.
        FFormatsOpen = true;
        if (!OpenLabelFormatFiles()) return false;
    }
    if (!FWorkOpen) {
        if (!OpenQsoFile(2, 2)) return false;
        FWorkOpen = true;
    }
    // The member QsoCount hides the function of the same name, hence the leading colons.
    QsoCount = ::QsoCount(2, 2);
    if (!CurrentLabelPrintGeometry(Geometry)) return false;
    FOpened = true;
    return true;
}

TDeviceCaps TLabelPrintRun::PrinterCaps() const {
    return PrinterDeviceCaps(*Printer().Handle());
}

bool TLabelPrintRun::Landscape() const {
    return CurrentLabelRecord != nullptr && LayoutRec(CurrentLabelRecord).Landscape != 0;
}

bool TLabelPrintRun::IsOutline(const TLabelObject* object) const {
    return std::find(FOutlines.begin(), FOutlines.end(), object) != FOutlines.end();
}

TKdDEtik* TLabelPrintRun::AddPage() {
    auto page = std::make_unique<TKdDEtik>(FHost);
    const int number = static_cast<int>(FPages.size()) + 1;
    page->PageNumber = number;
    page->PreviewBox = this;
    page->SetColor(RGB(224, 202, 136));
    page->WidthMm = Geometry.PaperWidth * 10;
    page->HeightMm = Geometry.PaperHeight * 10;
    TKdDEtik* result = page.get();
    FPages.push_back(std::move(page));
    // Each page lies 50 pixels further right and down than the one before, so page 3 starts at
    // 100, 100. The size is at least one pixel each way.
    result->SetBounds((number - 1) * 50, (number - 1) * 50, std::max(1, result->PageWidthPix()),
                      std::max(1, result->PageHeightPix()));
    result->TakePageTop();
    result->TakePageLeft();
    // The cell outlines are only shown, never printed: a print run leaves them out.
    if (FPrinting) return result;
    for (int row = 1; row <= Geometry.Rows; ++row) {
        for (int column = 1; column <= Geometry.Columns; ++column) {
            // The cell must be set before the outline gets its bounds, because the bounds 0, 0 are
            // meant from the corner of that cell.
            result->SetCell(row, column);
            auto outline = std::make_unique<TkdRect>(result);
            outline->PenColor = RGB(160, 160, 160);
            outline->BrushStyle = 1;
            outline->SetBoundsMm(0, 0, Geometry.LabelWidth * 10, Geometry.LabelHeight * 10);
            // The pointer is noted before ownership moves to the page; IsOutline() later finds the
            // object by this address.
            FOutlines.push_back(outline.get());
            result->AddObject(std::move(outline));
        }
    }
    return result;
}

bool TLabelPrintRun::MayAddPage(bool print) {
    // Once set, FCut blocks further pages and labels until BuildPages() clears it. With 500 pages
    // present, the request for page 501 sets it.
    if (!print && static_cast<int32_t>(FPages.size()) >= MaxPreviewPages) FCut = true;
    return !FCut;
}

bool TLabelPrintRun::MayPlaceLabel(bool print) {
    if (!print && FLabelsLaid >= MaxPreviewLabels) FCut = true;
    return !FCut;
}

void TLabelPrintRun::PlaceLabel(TKdDEtik* page, int row, int column) {
    ++FLabelsLaid;
    // The cell comes first so that the design's objects are loaded into it. The work logbook must
    // still stand on the label's QSO, since the key is read from the current record.
    page->SetCell(row, column);
    LoadLabelLayout(*page);
    TPlacedLabel placed;
    placed.Page = page->PageNumber;
    placed.Row = row;
    placed.Column = column;
    if (QsoCount > 0) {
        std::string key;
        QsoRefKey(2, 2, key);
        placed.RefKeys.push_back(key);
    }
    FPlaced.push_back(std::move(placed));
}

// Objects of labels already built must not react to later QSOs of another label's group.
void TLabelPrintRun::ResetRows(TKdDEtik* page) {
    // There is no label page yet when a copy begins.
    if (page == nullptr) return;
    for (const auto& object : page->Objects()) {
        // Placeholders are told apart by a row of 0 or more and are reset through the hook; the
        // plain texts are reset directly.
        if (object->PlaceholderRow() >= 0) {
            if (LabelQsoFillHooks.ResetQsoRow != nullptr) LabelQsoFillHooks.ResetQsoRow(object.get());
        } else if (auto* text = dynamic_cast<TKdLabel*>(object.get())) {
            text->TextRow = 0;
        }
    }
}

void TLabelPrintRun::UpdateTextRows(TKdDEtik* page, int32_t group) {
    for (const auto& object : page->Objects()) {
        if (object->PlaceholderRow() >= 0) continue;
        if (auto* text = dynamic_cast<TKdLabel*>(object.get())) text->UpdateRowVisibility(group);
    }
}

// Called only for a QSO that joins an existing label, so group is 2 or higher.
void TLabelPrintRun::FillGroup(TKdDEtik* page, int32_t group) {
    if (LabelQsoFillHooks.FillFromQso == nullptr) return;
    for (const auto& object : page->Objects())
        if (object->PlaceholderRow() >= 0) LabelQsoFillHooks.FillFromQso(object.get(), group);
}

void TLabelPrintRun::Progress() {
    if (OnProgress) OnProgress(FLabelCounter);
}

void TLabelPrintRun::LayCopy(bool print) {
    if (!MayAddPage(print)) return;
    TKdDEtik* page = AddPage();
    int row = StartRow;
    // One cell before the start, because the column is advanced before each label is placed. Every
    // copy begins on a page of its own at the start cell.
    int column = StartColumn - 1;
    TLabelPrintOrder order(SortIndex);
    const uint32_t choice = order.Choice().SortChoice;
    const uint8_t layoutType = LogbookDefinition(2).LayoutType;
    const std::string format = LabelLogbookFormatName();
    const int32_t highestRow =
        CurrentLabelRecord != nullptr ? LayoutRec(CurrentLabelRecord).HighestQsoRow : 0;
    // Both conditions must hold before QSOs share a label. A choice of 4 meets both, whatever the
    // layout type and format.
    const bool groupsBySort = layoutType != 9 || choice == 4 || choice == 16;
    const bool groupsByFormat = (format != "ZALIX2000" && format != "QUORVANTE") || choice == 4;
    bool any = order.First();
    const bool empty = !any;
    // An empty list still yields one label; clearing the record keeps fields of an earlier QSO off
    // it.
    if (empty) ClearQsoRecord(2, 2);
    GroupIndex = 1;
    std::string previous;
    TKdDEtik* labelPage = nullptr;
    while (empty || any) {
        if (empty || InPrintRange(order.Ordinal(), RangeAll, RangeFrom, RangeTo)) {
            std::string call;
            if (!empty) GetQsoField(2, 2, 2, call);
            bool join = false;
            // Only neighbours in sort order with the same call can share a label. With highestRow
            // 3, five such QSOs give one label with three and a second with two. QSOs without a
            // call never join, and with highestRow 0 or 1 none do.
            if (!call.empty() && call == previous)
                join = GroupIndex < highestRow && groupsBySort && groupsByFormat;
            else
                previous = call;
            if (join) {
                ++GroupIndex;
                FillGroup(labelPage, GroupIndex);
                FPlaced.back().RefKeys.push_back(order.RefKey());
            } else {
                GroupIndex = 1;
                // Must run before the next label is loaded, as it resets all objects on the page.
                ResetRows(labelPage);
                if (!MayPlaceLabel(print)) break;
                if (++column > Geometry.Columns) {
                    ++row;
                    column = 1;
                }
                if (row > Geometry.Rows) {
                    if (!MayAddPage(print)) break;
                    page = AddPage();
                    row = 1;
                    column = 1;
                }
                PlaceLabel(page, row, column);
                labelPage = page;
            }
            UpdateTextRows(labelPage, GroupIndex);
            ++FLabelCounter;
            Progress();
        }
        if (empty || FCut) break;
        any = order.Next();
    }
    ResetRows(labelPage);
}

// Puts all copies of one QSO side by side and never joins QSOs. On a 2 by 2 sheet with 3 copies,
// the first QSO takes three cells and the second takes the fourth and two on the next page.
void TLabelPrintRun::LayOneAfterAnother(bool print) {
    TKdDEtik* page = AddPage();
    int row = StartRow;
    int column = StartColumn;
    TLabelPrintOrder order(SortIndex);
    bool any = order.First();
    const bool empty = !any;
    if (empty) ClearQsoRecord(2, 2);
    while (empty || any) {
        if (empty || InPrintRange(order.Ordinal(), RangeAll, RangeFrom, RangeTo)) {
            for (int32_t copy = 0; copy < Copies && MayPlaceLabel(print); ++copy) {
                // Checked before placing, not after, so a list that exactly fills a page leaves no
                // blank one behind it.
                if (row > Geometry.Rows) {
                    // The preview of an empty list stays on its one page; printing lays all the
                    // copies.
                    if (empty && !print) break;
                    if (!MayAddPage(print)) break;
                    page = AddPage();
                    row = 1;
                    column = 1;
                }
                PlaceLabel(page, row, column);
                ++FLabelCounter;
                if (++column > Geometry.Columns) {
                    ++row;
                    column = 1;
                }
                Progress();
            }
        }
        if (empty || FCut) break;
        any = order.Next();
    }
}

void TLabelPrintRun::BuildPages(bool print) {
    if (!FOpened) return;
    if (Geometry.LabelHeight == 0 || Geometry.LabelWidth == 0 || Geometry.PaperWidth == 0) return;
    // A start cell outside the sheet would lay the first labels off the paper.
    if (StartColumn > Geometry.Columns || StartColumn < 1) StartColumn = 1;
    if (StartRow > Geometry.Rows || StartRow < 1) StartRow = 1;
    if (Copies < 1) Copies = 1;
    FLabelCounter = 1;
    FLabelsLaid = 0;
    FCut = false;
    // AddPage() reads this to decide on outlines, so it must be set before any page is laid.
    FPrinting = print;
    if (OnProgressStart) OnProgressStart("Druckvorschau", QsoCount < 1 ? 100 : QsoCount * Copies);
    // LayOneAfterAnother() handles the copies itself, while LayCopy() is run once per copy. Ten
    // single labels in 3 copies on sheets of 21 take 2 pages the first way and 3 the second.
    if (OneAfterAnother)
        LayOneAfterAnother(print);
    else
        for (int32_t copy = 0; copy < Copies && !FCut; ++copy)
            LayCopy(print);
    if (OnProgressEnd) OnProgressEnd();
    if (FCut) {
        const std::string labels = std::to_string(FLabelsLaid);
        const std::string pages = std::to_string(FPages.size());
        ShowInfo(LangStr("Die Druckvorschau zeigt nur die ersten " + labels + " Etiketten auf " + pages +
                             " Seiten. Gedruckt werden alle.",
                         "The print preview shows only the first " + labels + " labels on " + pages +
                             " pages. All of them are printed."));
    }
    if (!print) return;
    PrintPages();
    // Runs even if printing was stopped, since pages already out still count. If no output was
    // chosen, the key list is empty.
    FMarked = AskMarkQslSent(PrintedRefKeys());
}

std::vector<std::string> TLabelPrintRun::PrintedRefKeys() const {
    // The set folds repeated pages into one. Keys keep the order of placement and appear once,
    // even when copies carry the same QSO several times.
    const std::set<int32_t> printed(FPrintedPages.begin(), FPrintedPages.end());
    std::vector<std::string> keys;
    std::set<std::string> seen;
    for (const TPlacedLabel& label : FPlaced) {
        if (printed.count(label.Page) == 0) continue;
        for (const std::string& key : label.RefKeys)
            if (seen.insert(key).second) keys.push_back(key);
    }
    return keys;
}

void TLabelPrintRun::SetupPrinterPage(QPrinter& printer) const {
    if (!Geometry.Continuous()) return;
    // One form length a printer page.
    printer.setPageSize(QPageSize(QSizeF(Geometry.PaperWidth * 10, Geometry.PaperHeight * 10),
                                  QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
}

bool TLabelPrintRun::PrintPages() {
    FPrintedPages.clear();
    FConfirmTexts.clear();
    if (FPages.empty()) return true;
    if (!Printer().ChooseOutput()) return false;
    QPrinter* printer = Printer().Handle();
    SetupPrinterPage(*printer);
    int objects = 0;
    for (const auto& page : FPages)
        objects += static_cast<int>(page->Objects().size());
    // Outlines are never printed, so they do not count towards the progress maximum.
    objects -= static_cast<int>(FOutlines.size());
    if (OnProgressStart) OnProgressStart("Druck", std::max(objects, 1));
    const bool confirmEach =
        CurrentLabelRecord != nullptr && LayoutRec(CurrentLabelRecord).ConfirmEachPage != 0;
    // A file collects every page; a printer gets each confirmed page as a job of its own, so that
    // the sheet comes out before the question.
    const bool toFile = !Printer().OutputFileName().empty();
    auto canvas = std::make_unique<TGdiCanvas>(printer);
    bool pageStarted = false;
    bool stopped = false;
    int done = 0;
    const int pages = static_cast<int>(FPages.size());
    for (int i = 0; i < pages;) {
        TKdDEtik* page = FPages[static_cast<std::size_t>(i)].get();
        if (pageStarted) canvas->NewPage();
        pageStarted = true;
        for (const auto& object : page->Objects()) {
            if (IsOutline(object.get()) || object->SheetOnly()) continue;
            object->Print(*canvas);
            if (OnProgress) OnProgress(++done);
        }
        // Noted before the question, so a page followed by "Abbrechen" still counts as printed.
        FPrintedPages.push_back(page->PageNumber);
        if (confirmEach) {
            const bool last = i + 1 == pages;
            if (!toFile) {
                // Dropping the canvas ends the job; the next page then starts on a new canvas
                // without NewPage().
                canvas.reset();
                pageStarted = false;
            }
            const std::string text = PageConfirmText(i + 1, pages);
            FConfirmTexts.push_back(text);
            const TPageConfirm answer = AskPageConfirm ? AskPageConfirm(text, last) : TPageConfirm::Continue;
            if (answer == TPageConfirm::Stop || (last && answer == TPageConfirm::Continue)) {
                stopped = answer == TPageConfirm::Stop;
                break;
            }
            if (!canvas) canvas = std::make_unique<TGdiCanvas>(printer);
            // Leaves i unchanged, so the same page is printed and asked about again. Repeating
            // page 1 of 3 once records 1, 1, 2, 3.
            if (answer == TPageConfirm::Repeat) continue;
        }
        ++i;
    }
    canvas.reset();
    if (OnProgressEnd) OnProgressEnd();
    return !stopped;
}

// ---- page confirmation window ----

namespace {

class TFragewiederholung : public TForm {
public:
    TFragewiederholung();
    TLabel lText{this};
    TButton btnOK{this};
    TButton btnWiederholen{this};
    TButton btnAbbrechen{this};
};

TFragewiederholung::TFragewiederholung() {
    SetCaption("Druck Label");
    SetPosition(poDesktopCenter);
    SetClientSize(330, 100);
    lText.SetBounds(10, 16, 310, 20);
    lText.SetCaption("Druck fortsetzen?");
    btnOK.SetBounds(10, 60, 95, 27);
    btnOK.SetCaption("OK");
    // The results are crossed: "OK" returns mrNo and "Wiederholen" returns mrOk.
    // AskPageConfirmWindow() relies on this mapping, so change both together.
    btnOK.SetModalResult(mrNo);
    btnWiederholen.SetBounds(117, 60, 95, 27);
    btnWiederholen.SetCaption("Wiederholen");
    btnWiederholen.SetModalResult(mrOk);
    btnAbbrechen.SetBounds(224, 60, 95, 27);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(mrCancel);
}

} // namespace

TPageConfirm AskPageConfirmWindow(const std::string& text, bool last) {
    TFragewiederholung form;
    form.lText.SetCaption(text);
    // After the last page there is nothing to go on to, so only repeating and ending remain.
    if (last) {
        form.btnOK.Hide();
        form.btnAbbrechen.SetCaption("Beenden");
        form.btnAbbrechen.SetFocus();
    } else {
        form.btnOK.SetFocus();
    }
    switch (form.ShowModal()) {
    case mrOk:
        return TPageConfirm::Repeat;
    case mrNo:
        return TPageConfirm::Continue;
    // Any result other than the two above, mrCancel included, stops the print.
    default:
        return TPageConfirm::Stop;
    }
}
