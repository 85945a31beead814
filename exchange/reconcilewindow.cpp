/*
 * Runs the reconciliation window, from the choice of options through both passes, the statistics
 * rebuild and the renumbering to the closing message. btnStartClick drives this sequence and also
 * serves the Stop button, being entered a second time while a run lets messages through. The
 * window is itself the display: the passes paint blocks into its picture, and the rebuild reaches
 * its counters through a global hook that the constructor installs and the destructor puts back.
 * An unfinished-work mark frames the reconciliation: it must be on disk before the first pass and
 * may go only after all database files are settled.
 */
#include "exchange/reconcilewindow.h"

#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/setuprec.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "engine/numkeys.h"
#include "exchange/importdef.h"
#include "exchange/unfinishedwork.h"
#include "datawin/logbuchwahl.h"

#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Set at the end of the constructor and cleared by the destructor, so the hook function below
// yields null once the window is gone.
TAktualisierenForm* ActiveWindow = nullptr;

// The hook takes a free function, which has no object of its own, so the window is found through
// ActiveWindow.
TStatisticsRebuildDisplay* ActiveRebuildDisplay() {
    return ActiveWindow;
}

// The caption reaches labels, check boxes and buttons only. Leaving it out gives them an empty
// caption, as for lStatus, which is filled during a run.
void Place(TControl& control, const char* name, int left, int top, int width, int height,
           const std::string& caption = std::string()) {
    control.SetName(name);
    control.SetBounds(left, top, width, height);
    if (auto* label = dynamic_cast<TLabel*>(&control)) label->SetCaption(caption);
    if (auto* box = dynamic_cast<TCheckBox*>(&control)) box->SetCaption(caption);
    if (auto* button = dynamic_cast<TButton*>(&control)) button->SetCaption(caption);
}

// Copied bytewise because the offsets need not be multiples of four, 2511 for example.
void Put32(uint8_t* project, int offset, int32_t value) {
    std::memcpy(project + offset, &value, 4);
}

// Puts the logbook's unfinished-work mark on disk (a reconciliation's, or the mark of an import that
// did not finish as it stands): a run that dies is only found at the next start when its mark was
// written before the run began. The project file is moved back onto the logbook's record first, the
// record as held in memory kept. False when the record cannot be written.
bool WriteMarkBeforeTheRun() {
    if (ProjectFile == nullptr || CurrentProject == nullptr) return false;
    // ReadFind replaces the record in memory, and with it changes not yet written, so the record
    // is set aside first.
    std::vector<uint8_t> held(sizeof(TProjectRecord));
    std::memcpy(held.data(), CurrentProject, held.size());
    ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
    const bool found = DbShellStatus == 0;
    int32_t heldNumber = 0;
    std::memcpy(&heldNumber, held.data() + offsetof(TProjectRecord, ProjectNumber), sizeof heldNumber);
    // The held record goes back only if it belongs to this logbook; otherwise the record just read
    // stays, so one logbook's data is not written over another's. This happens before the result
    // of the search is tested, so a failed search also leaves the held record in place.
    if (heldNumber == CurrentLogbookNumber) std::memcpy(CurrentProject, held.data(), held.size());
    if (!found) {
        DbShellStatus = 0;
        return false;
    }
    // The mark of an unfinished import must not turn into a reconciliation's. In that case the
    // record is only written as it stands, which brings the mark held in memory to disk.
    const TUnfinishedKind kind = UnfinishedMark();
    if (kind == ukNone || kind == ukReconciliation) return MarkUnfinished(ukReconciliation);
    return WriteCurrentProject() && DbShellStatus == 0;
}

} // namespace

// Fills the table only when its first entry, at 2386, is still 0, and returns true only then. Both
// value columns begin with a nonzero number (2 or 1), so a second call on the same record changes
// nothing. An unknown format name also leaves the record untouched. project must point to a whole
// TProjectRecord.
bool FillFieldRoleTable(uint8_t* project) {
    int32_t call = 0;
    std::memcpy(&call, project + 2386, 4);
    if (call != 0) return false;
    const TProjectRecord& record = *reinterpret_cast<const TProjectRecord*>(project);
    // Ten characters are just enough for "QUORVANTE3", whose last digit is all that tells it from
    // "QUORVANTE".
    const std::string format = GetShortStr(record.Logbook.FormatName, 10);
    const bool own = format == "QUORVANTE3";
    if (!own && format != "ZALIX2000" && format != "QUORVANTE") return false;
    // The eleven 32-bit entries, then the single bytes; -1 leaves an entry as it is.
    static const int longOffsets[] = {2386, 2390, 2394, 2398, 2511, 2515, 2519, 2523, 2527, 2531, 2535};
    // Both value rows run parallel to longOffsets. Offset 2390 is the second entry, so it gets 16
    // in the own format and 5 in the two others. A 0, as in the fourth place of longOld, is a real
    // value here and is written.
    static const int32_t longOwn[] = {2, 16, 18, 17, 12, 3, 7, 10, 6, 1, 28};
    static const int32_t longOld[] = {1, 5, 4, 0, 22, 24, 18, 27, 15, 2, 3};
    static const int byteOffsets[] = {2591, 2592, 2593, 2594, 2595, 2596, 2811, 2812, 2813, 3003, 3024, 3025};
    static const int byteOwn[] = {4, 5, 8, 9, 11, 13, 21, 19, 20, 27, 66, 57};
    static const int byteOld[] = {29, 31, 26, 25, 32, 23, 30, 8, 21, -1, -1, -1};
    for (size_t i = 0; i < std::size(longOffsets); ++i)
        Put32(project, longOffsets[i], own ? longOwn[i] : longOld[i]);
    for (size_t i = 0; i < std::size(byteOffsets); ++i) {
        const int value = own ? byteOwn[i] : byteOld[i];
        // With the older formats the last three entries are -1, so bytes 3003, 3024 and 3025 keep
        // their content.
        if (value >= 0) project[byteOffsets[i]] = static_cast<uint8_t>(value);
    }
    if (own) {
        static const uint8_t further[] = {30, 31, 35, 36, 37, 41, 40, 59, 29, 48, 45, 42, 34, 33, 32, 38, 60,
                                          61, 62, 63, 64, 65, 69, 51, 52, 53, 54, 55, 56, 25, 24, 26, 23};
        // These 33 bytes fill 2970 to 3002 and end right before byte 3003, which the loop above
        // has set. One more value would overwrite it.
        std::memcpy(project + 2970, further, sizeof further);
    }
    return true;
}

TAktualisierenForm::TAktualisierenForm() {
    SetName("AktualisierenForm");
    SetCaption("Quorvante - Datenabgleich");
    SetClientSize(1040, 760);
    panelTitel.SetName("panelTitel");
    panelTitel.SetBounds(0, 0, 1040, 56);
    Place(lTitel, "lTitel", 16, 6, 400, 24, "Aktualisieren");
    lTitel.Font().SetSize(14);
    Place(lQuorvanteFuer, "lQuorvanteFuer", 16, 32, 500, 18, "Quorvante f\xFCr " + OwnCall);
    Place(lHauptmenue, "lHauptmenue", 880, 18, 140, 18, "zum Hauptmen\xFC");
    lHauptmenue.OnClick = BindEvent(this, &TAktualisierenForm::lHauptmenueClick);
    // The title bar in the caption colour; "zum Hauptmenü" lights up yellow under the mouse.
    if (ColouredLayoutOption) {
        panelTitel.SetColor(CaptionColour);
        for (TLabel* label : {&lTitel, &lQuorvanteFuer, &lHauptmenue})
            label->Font().SetColor(ContrastTextColor(CaptionColour));
    }
    // The colour is worked out again on leaving instead of being remembered, so it follows the
    // layout option and caption colour in force at that moment.
    lHauptmenue.OnMouseEnter = [this](TObject*) { lHauptmenue.Font().SetColor(clYellow); };
    lHauptmenue.OnMouseLeave = [this](TObject*) {
        lHauptmenue.Font().SetColor(ColouredLayoutOption ? ContrastTextColor(CaptionColour) : clWindowText);
    };

    Place(cbAbgleich, "cbAbgleich", 16, 70, 520, 20, "Datenabgleich durchf\xFChren und folgende QSO-Felder auff\xFCllen,");
    Place(lAbgleich2, "lAbgleich2", 36, 90, 500, 18, "wenn sie leer sind, aber das Programm die Angaben kennt:");
    Place(eName, "eName", 36, 114, 130, 20, "Name");
    Place(eQTH, "eQTH", 36, 136, 130, 20, "QTH");
    Place(eLocator, "eLocator", 36, 158, 130, 20, "Locator");
    // The captions of eDOK and eLDK come from the area labels, not from fixed texts as in the
    // question dialog.
    Place(eDOK, "eDOK", 36, 180, 130, 20, Area1Label);
    Place(eLDK, "eLDK", 36, 202, 130, 20, Area2Label);
    Place(eDXCC, "eDXCC", 190, 114, 100, 20, "DXCC");
    Place(eWAZ, "eWAZ", 190, 136, 100, 20, "WAZ");
    Place(eITU, "eITU", 190, 158, 100, 20, "ITU");
    Place(eWAE, "eWAE", 190, 180, 100, 20, "WAE");
    Place(eVierstellig, "eVierstellig", 36, 232, 480, 20, "vierstellige Locatorangaben aktualisieren");
    Place(eDXCCAbfrage, "eDXCCAbfrage", 36, 254, 480, 20,
          "Abfrage, wenn das Programm ein anderes DXCC vorschl\xE4gt, ");
    Place(lDXCCAbfrage2, "lDXCCAbfrage2", 56, 274, 460, 18, "als es im QSO eingetragen ist");
    Place(eMenue, "eMenue", 36, 294, 480, 20,
          "Men\xFC"
          "abfrage, wenn das DXCC nicht eindeutig bestimmbar ist");
    Place(eLDOK, "eLDOK", 36, 316, 480, 20,
          "DOK-Eintrag bei Stationen au\xDF"
          "erhalb DL l\xF6schen");
    Place(cbStatistik, "cbStatistik", 16, 350, 300, 20, "Statistik neu aufbauen");
    Place(cbNummerierung, "cbNummerierung", 16, 374, 300, 20, "neu durchnummerieren");
    Place(lNummerierungBeendet, "lNummerierungBeendet", 330, 376, 120, 18);
    Place(cbRuecknahme, "cbRuecknahme", 16, 398, 400, 20,
          "letzten Datenabgleich r\xFC"
          "ckg\xE4ngig machen");
    Place(lStatus, "lStatus", 16, 430, 200, 18);
    Place(btnStart, "btnStart", 16, 460, 110, 28, "Start");
    // Stop lies exactly on top of Start, so one of the two has to be hidden whenever the other is
    // shown.
    Place(btnStop, "btnStop", 16, 460, 110, 28, "Stop");
    btnStop.SetVisible(false);
    Place(btnSchliessen, "btnSchliessen", 140, 460, 110, 28, "Schlie\xDF"
                                                             "en");
    Place(btnHilfe, "btnHilfe", 264, 460, 110, 28, "Hilfe");
    Place(lFortschritt, "lFortschritt", 16, 500, 500, 18);
    ProgressBar1.SetName("ProgressBar1");
    ProgressBar1.SetBounds(16, 520, 500, 18);
    ProgressBar1.SetVisible(false);
    lFortschritt.SetVisible(false);

    panelGrafik.SetName("panelGrafik");
    panelGrafik.SetBounds(16, 550, 1010, 200);
    panelGrafik.SetVisible(false);
    imgGrafik.SetName("imgGrafik");
    imgGrafik.SetBounds(0, 24, 1000, 170);
    imgGrafik.OnPaint = BindEvent(this, &TAktualisierenForm::imgGrafikPaint);
    Place(lLegendeQso, "lLegendeQso", 0, 2, 120, 18, "QSO");
    Place(lLegende1, "lLegende1", 130, 2, 200, 18, "Abgleich 1.Durchgang");
    Place(lLegendeGeaendert, "lLegendeGeaendert", 340, 2, 160, 18, "QSO ge\xE4ndert");
    Place(lLegende2, "lLegende2", 510, 2, 200, 18, "Abgleich 2.Durchgang");
    Place(lGrafikVerbergen, "lGrafikVerbergen", 560, 430, 220, 18, "Grafische Anzeige verbergen");
    lGrafikVerbergen.SetVisible(false);
    lGrafikVerbergen.OnClick = BindEvent(this, &TAktualisierenForm::lGrafikVerbergenClick);

    panelStatistik.SetName("panelStatistik");
    panelStatistik.SetBounds(560, 70, 300, 250);
    // The rows must stay in the order of the table in ShowCounters. The null entry stands for
    // Area1Label, which is only known at run time.
    static const char* const titles[] = {"DXCC (aktuell)", nullptr, "WAE", "CQ", "IOTA", "US-Staaten",
                                         "US-Counties", "Kontinente", "Locator"};
    for (size_t i = 0; i < lStatTitel.size(); ++i) {
        lStatTitel[i].SetName("lStatTitel" + std::to_string(i + 1));
        // Rows are 24 pixels apart: the ninth starts at 10 + 8 * 24 = 202 and ends at 220, within
        // the panel's height of 250.
        lStatTitel[i].SetBounds(10, 10 + static_cast<int>(i) * 24, 160, 18);
        lStatTitel[i].SetCaption(titles[i] != nullptr ? std::string(titles[i]) : Area1Label);
        lStatZahl[i].SetName("lStatZahl" + std::to_string(i + 1));
        lStatZahl[i].SetBounds(180, 10 + static_cast<int>(i) * 24, 100, 18);
        lStatZahl[i].SetCaption("0");
    }

    cbAbgleich.OnClick = BindEvent(this, &TAktualisierenForm::cbAbgleichClick);
    cbRuecknahme.OnClick = BindEvent(this, &TAktualisierenForm::cbRuecknahmeClick);
    btnStart.OnClick = BindEvent(this, &TAktualisierenForm::btnStartClick);
    // Both buttons share one handler, which tells them apart by Sender.
    btnStop.OnClick = BindEvent(this, &TAktualisierenForm::btnStartClick);
    btnSchliessen.OnClick = BindEvent(this, &TAktualisierenForm::btnSchliessenClick);
    btnHilfe.OnClick = BindEvent(this, &TAktualisierenForm::btnHilfeClick);
    OnCreate = BindEvent(this, &TAktualisierenForm::FormCreate);
    OnResize = BindEvent(this, &TAktualisierenForm::FormResize);
    // The earlier hook has to be saved before it is replaced, because the destructor puts it back.
    // Windows of this class that overlap in time therefore have to go in the reverse order of
    // their creation.
    PreviousRebuildHook = StatisticsRebuildDisplayHook;
    ActiveWindow = this;
    StatisticsRebuildDisplayHook = ActiveRebuildDisplay;
    DoCreate();
}

TAktualisierenForm::~TAktualisierenForm() {
    if (ActiveWindow == this) ActiveWindow = nullptr;
    StatisticsRebuildDisplayHook = PreviousRebuildHook;
}

// The order follows ReconcileSetupOffsets, the table the question dialog uses too, so both windows
// read and write the same stored options. The boxes for LDK, statistics, renumbering and undo are
// not among them.
std::array<TCheckBox*, 12> TAktualisierenForm::StoredBoxes() {
    return {&eName, &eQTH, &eLocator,     &eDOK,         &eDXCC,  &eWAZ,
            &eITU,  &eWAE, &eVierstellig, &eDXCCAbfrage, &eMenue, &eLDOK};
}

// The title bar spans the window with "zum Hauptmenü" at its right end; the graphic display takes
// the room below the buttons, so a small window keeps the options whole and a large one shows more
// of the picture.
void TAktualisierenForm::FormResize(TObject*) {
    // Below 560 pixels the layout stops shrinking, so "zum Hauptmenü" does not move further left
    // than 400.
    const int width = std::max(ClientWidth(), 560);
    panelTitel.SetWidth(width);
    lHauptmenue.SetLeft(width - 160);
    // The picture is 1000 x 500 pixels.
    const int top = panelGrafik.Top();
    // With the panel at 550, a client area of 1040 x 760 gives 1010 x 200. The upper limits match
    // the picture: 530 less 30 leaves its 500 rows, and 1010 less 10 its 1000 columns. The lower
    // limit of 120 keeps a strip of it in view in a small window.
    panelGrafik.SetBounds(16, top, std::min(1010, width - 30), std::clamp(ClientHeight() - top - 10, 120, 530));
    imgGrafik.SetBounds(0, 24, panelGrafik.Width() - 10, panelGrafik.Height() - 30);
}

void TAktualisierenForm::FormCreate(TObject*) {
    // The DOK deletion is offered only when the own prefix is DL.
    const bool dl = OwnDxccPrefix == "DL";
    eLDOK.SetVisible(dl);
    cbAbgleich.SetChecked(true);
    cbStatistik.SetChecked(true);
    if (OpenSetup2File()) {
        Setup2File->ReadFirst(1);
        if (DbShellStatus == 0) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(Setup2Buffer);
            const auto boxes = StoredBoxes();
            for (size_t i = 0; i < boxes.size(); ++i)
                boxes[i]->SetChecked(bytes[ReconcileSetupOffsets[i]] != 0);
        }
        DbShellStatus = 0;
        CloseSetup2File();
    }
    // Has to follow the loading, which may just have checked the hidden box from the stored byte.
    if (!dl) eLDOK.SetChecked(false);
    // Called directly so that the enabled state of the field boxes matches cbAbgleich from the
    // start.
    cbAbgleichClick(&cbAbgleich);
}

TReconcileChoices TAktualisierenForm::Choices() const {
    TReconcileChoices c;
    c.Name = eName.Checked();
    c.Qth = eQTH.Checked();
    c.Locator = eLocator.Checked();
    c.Dok = eDOK.Checked();
    c.Dxcc = eDXCC.Checked();
    c.Itu = eITU.Checked();
    c.Waz = eWAZ.Checked();
    c.Wae = eWAE.Checked();
    c.Ldk = eLDK.Checked();
    c.FourCharLocators = eVierstellig.Checked();
    c.DxccQuestion = eDXCCAbfrage.Checked();
    c.DxccMenu = eMenue.Checked();
    // Visibility is tested as well, so a box that is not offered cannot cause a deletion.
    c.DeleteDokOutsideDl = eLDOK.Visible() && eLDOK.Checked();
    return c;
}

// Reconciliation and undo exclude each other: checking this box clears the undo. Unchecking it
// only disables the field boxes, whose states are kept.
void TAktualisierenForm::cbAbgleichClick(TObject*) {
    const bool on = cbAbgleich.Checked();
    for (TCheckBox* box : StoredBoxes())
        box->SetEnabled(on);
    eLDK.SetEnabled(on);
    if (on) cbRuecknahme.SetChecked(false);
}

void TAktualisierenForm::cbRuecknahmeClick(TObject*) {
    if (!cbRuecknahme.Checked()) return;
    cbAbgleich.SetChecked(false);
    // Brings the field boxes into line with the cleared cbAbgleich. As that is off now, the call
    // does not touch cbRuecknahme, and the two handlers do not chase each other.
    cbAbgleichClick(&cbAbgleich);
}

// The record is read before the bytes are set, so everything else in it survives the update.
void TAktualisierenForm::StoreOptions() {
    if (!OpenSetup2File()) return;
    Setup2File->ReadFirst(1);
    if (DbShellStatus == 0) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(Setup2Buffer);
        const auto boxes = StoredBoxes();
        for (size_t i = 0; i < boxes.size(); ++i)
            bytes[ReconcileSetupOffsets[i]] = boxes[i]->Checked() ? 255 : 0;
        // The DOK deletion is stored as off where it is not offered.
        if (!eLDOK.Visible()) bytes[2100] = 0;
        Setup2File->UpdateRecord();
    }
    DbShellStatus = 0;
    CloseSetup2File();
}

// Draws the state before the run: one block per QSO, shaded by the share of its chosen fields that
// are empty. It also settles BlockSize, which btnStartClick then hands to both passes so that
// their blocks have the same size as these.
void TAktualisierenForm::PrepareDisplay() {
    if (Picture == nullptr) Picture = std::make_unique<QImage>(DisplayWidth(), DisplayHeight(), QImage::Format_RGB32);
    Picture->fill(Qt::white);
    if (!OpenQsoFile(1, 1)) return;
    QsoCountShown = QsoCount(1, 1);
    BlockSize = 5;
    // Takes the largest block with which all QSOs fit. In the 1000 x 500 picture size 5 holds 200
    // * 100 = 20000 and size 4 holds 250 * 125 = 31250, so 30000 QSOs get size 4. Size 1 is the
    // floor; beyond 500000 QSOs the surplus falls below the picture and FillBlock clips it.
    while (BlockSize > 1 && (DisplayWidth() / BlockSize) * (DisplayHeight() / BlockSize) < QsoCountShown)
        --BlockSize;
    const TReconcileChoices options = Choices();
    const int32_t perRow = std::max<int32_t>(1, DisplayWidth() / BlockSize);
    int32_t index = 0;
    FirstQsoBySort(1, 2, 1);
    while (DbShellStatus == 0) {
        const TReconcileFieldCount count = CountReconciledFields(options);
        // Runs from 0 to 150: 3 empty fields of 9 give 3 * 150 / 9 = 50, all empty give 150. When
        // no field is chosen, LookedAt is 0 and the test avoids the division.
        const int32_t percent = count.LookedAt > 0 ? count.Empty * 150 / count.LookedAt : 0;
        FillBlock((index % perRow) * BlockSize, (index / perRow) * BlockSize, BlockSize,
                  ShadeColor(0x800000, percent));
        ++index;
        if (index % 100 == 0) DisplayRepaint();
        NextQsoBySort(1, 2, 1);
    }
    // The loop ends by a nonzero status, normally the end of the logbook, which must not linger as
    // an error.
    DbShellStatus = 0;
    CloseQsoFile(1, 1);
    ShowPicture();
}

// Changes the picture in memory only; the screen follows with the next ShowPicture. Blocks are
// clipped at all four edges, so a position outside the picture draws nothing instead of writing
// past a row.
void TAktualisierenForm::FillBlock(int32_t left, int32_t top, int32_t size, int32_t colour) {
    if (Picture == nullptr) return;
    const QRgb rgb = ColorToQColor(colour).rgb();
    const int right = std::min(left + size, DisplayWidth()), bottom = std::min(top + size, DisplayHeight());
    for (int y = std::max(top, 0); y < bottom; ++y) {
        // The picture is Format_RGB32, so a row can be written as an array of QRgb values.
        auto* line = reinterpret_cast<QRgb*>(Picture->scanLine(y));
        for (int x = std::max(left, 0); x < right; ++x)
            line[x] = rgb;
    }
}

// Called very often during a run, so DisplayPace decides whether the screen is really refreshed
// this time.
void TAktualisierenForm::DisplayRepaint() {
    if (DisplayPace.Due()) ShowPicture();
}

void TAktualisierenForm::ShowPicture() {
    imgGrafik.Invalidate();
    // Invalidate only requests the painting. Letting messages through gives it a chance to happen,
    // and it is also a point where a click on Stop can come in during a run.
    LetImportMessagesThrough();
}

void TAktualisierenForm::imgGrafikPaint(TObject*) {
    TCanvas& canvas = imgGrafik.Canvas();
    canvas.Brush.Color = clWhite;
    // The background comes first, as there may be no picture yet, or one that does not cover the
    // control.
    canvas.FillRect(TRect{0, 0, imgGrafik.Width(), imgGrafik.Height()});
    // The picture is 1000 x 500, shown from its top.
    if (Picture != nullptr) canvas.DrawImage(0, 0, *Picture);
}

void TAktualisierenForm::ShowCounters(const TNewEntityCounters& counters) {
    // Maps each row of the panel to its counter index, in the order of the titles set in the
    // constructor.
    static const int order[] = {NewDxccCount,      NewDokCount,       NewWaeCount,
                                NewCqZoneCount,    NewIotaCount,      NewUsStateCount,
                                NewUsCountyCount,  NewContinentCount, NewLocatorCount};
    for (size_t i = 0; i < lStatZahl.size(); ++i)
        lStatZahl[i].SetCaption(std::to_string(counters[static_cast<size_t>(order[i])]));
}

void TAktualisierenForm::Start(int32_t qsoCount) {
    // An empty logbook would give a maximum of 0; at least 1 keeps the bar's range valid.
    ProgressBar1.SetMax(std::max<int32_t>(1, qsoCount));
    ProgressBar1.SetPosition(0);
    ProgressBar1.SetVisible(true);
    lFortschritt.SetCaption("Statistik");
    lFortschritt.SetVisible(true);
}

void TAktualisierenForm::Progress(int32_t count, const TNewEntityCounters& counters) {
    ProgressBar1.SetPosition(count);
    ShowCounters(counters);
    // Keeps the window alive during the rebuild and lets a click on Stop through.
    LetImportMessagesThrough();
}

void TAktualisierenForm::Finish(int32_t count, const TNewEntityCounters& counters) {
    ProgressBar1.SetPosition(count);
    ShowCounters(counters);
}

void TAktualisierenForm::btnStartClick(TObject* Sender) {
    // The question is whether to abort, so Yes leaves and No goes on with the renumbering.
    if (cbNummerierung.Checked() &&
        AskYesNo("Achtung! Bitte f\xFChren Sie vor einer Neunummerierung der QSOs eine Datensicherung Ihres "
                 "Logbuches durch. Abbrechen?"))
        return;
    // The undo stands alone: it stores no options and runs no pass, statistics or renumbering.
    if (cbRuecknahme.Checked()) {
        (void)UndoReconciliation(&Bar, &Label);
        ProgressBar1.SetVisible(false);
        lFortschritt.SetVisible(false);
        return;
    }
    StoreOptions();
    if (Sender == &btnStop) {
        // This is the nested call while the run is still on the stack further up. It only raises
        // the flag and resets the buttons; the outer call goes on from where it was and does the
        // closing work.
        ImportCancelFlag = true;
        btnStart.SetVisible(true);
        btnStop.SetVisible(false);
        panelGrafik.SetVisible(false);
        lGrafikVerbergen.SetVisible(false);
        return;
    }
    // The table is filled in memory. For the older formats it is written at once; for "QUORVANTE3"
    // this step leaves it in memory.
    if (CurrentProject != nullptr && FillFieldRoleTable(reinterpret_cast<uint8_t*>(CurrentProject))) {
        const std::string format = GetShortStr(CurrentProject->Logbook.FormatName, 10);
        if (format != "QUORVANTE3") WriteCurrentProject();
    }
    // Until the run is over: one that dies meanwhile is found at the next start, so the mark is on
    // disk before anything changes, or the run does not start. A mark of an import that did not finish
    // stays as it is.
    const bool ownMark = UnfinishedMark() == ukNone || UnfinishedMark() == ukReconciliation;
    if (cbAbgleich.Checked() && ProjectFile != nullptr && !WriteMarkBeforeTheRun()) {
        DbShellStatus = 0;
        ReportNotWritten(LangStr("Der Datenabgleich wurde nicht gestartet: die Projektdatei konnte nicht "
                                 "gespeichert werden.",
                                 "The reconciliation was not started: the project file could not be saved."));
        return;
    }
    // True only for a mark this run may clear at the end. The mark of an unfinished import is not
    // its own and stays, however well the run went.
    const bool marked = cbAbgleich.Checked() && ProjectFile != nullptr && ownMark;
    // An earlier Stop leaves the flag set, which would otherwise carry over into this run.
    ImportCancelFlag = false;
    btnStart.SetVisible(false);
    btnStop.SetVisible(true);
    // The passes paint into this window, so its closing button is locked until they are through.
    btnSchliessen.SetEnabled(false);
    lNummerierungBeendet.SetCaption("");
    bool cut = false;
    if (cbAbgleich.Checked()) {
        lStatus.SetCaption("l\xE4uft...");
        panelStatistik.SetVisible(false);
        panelGrafik.SetVisible(true);
        lGrafikVerbergen.SetVisible(true);
        PrepareDisplay();
        // Both passes add to the same count, so it is cleared once here and not between them.
        Changes = 0;
        TReconcileChoices options = Choices();
        // A pass cut by a failed write (said by the pass) ends the run: what follows would write too.
        cut = ReconcileLogbook(1, &Bar, &Label, BlockSize, this, true, Changes, options) != 1;
        options.FourCharLocators = false;
        // report is false for pass 2, which is where ReconcileLogbook would show its closing
        // message: this window shows it itself, further down, once everything is on disk.
        if (!cut) cut = ReconcileLogbook(2, &Bar, &Label, BlockSize, this, false, Changes, options) != 1;
        lStatus.SetCaption(cut ? "abgebrochen" : "beendet");
        panelGrafik.SetVisible(false);
        lGrafikVerbergen.SetVisible(false);
    }
    // After a cut run neither the statistics nor the numbers are touched, since both would write
    // to the same disk.
    if (cbStatistik.Checked() && !cut) {
        panelStatistik.SetVisible(true);
        // The rebuild clears a stop left from before; a Stop during the reconciliation also ends it.
        if (!ImportCancelFlag) RebuildStatistics();
    }
    if (cbNummerierung.Checked() && !cut) {
        (void)RenumberQsos(&Bar, &Label);
        ProgressBar1.SetVisible(false);
        lFortschritt.SetVisible(false);
        lNummerierungBeendet.SetCaption("beendet");
    }
    // A cut run keeps its mark: the next start offers to finish the logbook. So does one whose changes
    // are not all on the disk.
    const bool settled = !cut && SettleAllDbFiles();
    if (marked && settled) {
        // The project file may have moved during the run, so it is put back on this logbook's
        // record; the mark is cleared only if that record was found.
        ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
        if (DbShellStatus == 0) ClearUnfinishedMark();
        DbShellStatus = 0;
    }
    // Said once the changes, the statistics and the cleared mark are on the disk: a program ended at
    // the message has nothing left to finish.
    if (cbAbgleich.Checked() && settled) ShowReconciliationResult(Changes);
    // Once the buttons have been switched for a run there is no early return, so a cut run gets
    // its Start and closing buttons back too.
    btnStart.SetVisible(true);
    btnStop.SetVisible(false);
    btnSchliessen.SetEnabled(true);
}

void TAktualisierenForm::btnSchliessenClick(TObject*) {
    SetModalResult(mrOk);
}

void TAktualisierenForm::lHauptmenueClick(TObject*) {
    SetModalResult(mrOk);
}

void TAktualisierenForm::btnHilfeClick(TObject*) {
    // The hook may be null, and then the button does nothing.
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(ReconcileHelpTopic);
}

void TAktualisierenForm::lGrafikVerbergenClick(TObject*) {
    // Only the view goes: the picture stays in memory and the run continues to paint into it.
    panelGrafik.SetVisible(false);
    lGrafikVerbergen.SetVisible(false);
}

// Lets the window take the main window's place on the screen and hands position and size back
// afterwards, so the two look like one window changing its content. mainWindow may be null; then
// the window opens by itself. Being a local object, it gives the rebuild hook back when the
// function returns.
void ShowDataReconciliation(TForm* mainWindow) {
    TAktualisierenForm window;
    window.MainWindow = mainWindow;
    if (mainWindow != nullptr) {
        // The bounds set below are to count, so the form must not be placed automatically.
        window.SetPosition(poDesigned);
        if (mainWindow->WindowState() == wsMaximized) {
            window.SetBounds(0, 0, window.Width(), window.Height());
            window.SetWindowState(wsMaximized);
        } else {
            // Takes the main window's corner but at least its own size, so a small main window
            // does not cut off the options.
            window.SetBounds(mainWindow->Left(), mainWindow->Top(), std::max(mainWindow->Width(), window.Width()),
                             std::max(mainWindow->Height(), window.Height()));
        }
        mainWindow->Hide();
    }
    window.ShowModal();
    if (mainWindow != nullptr) {
        // The operator may have maximized, moved or resized this window meanwhile; the main window
        // takes over that state before it is shown again.
        if (window.WindowState() == wsMaximized)
            mainWindow->SetWindowState(wsMaximized);
        else
            mainWindow->SetBounds(window.Left(), window.Top(), window.Width(), window.Height());
        mainWindow->Show();
    }
}
