/*
 * Shows the band and mode table of one entity in a window, and opens the logbook list limited to
 * that entity. ShowEntityStatistics takes the entity from the current statistics record and runs
 * the window modally. The constructor triggers FormCreate, which loads the cells once, and
 * LayoutTable then sizes the window from the columns and rows chosen in the options. A change of
 * options repeats only the layout and the painting. In full mode the window position is kept in
 * the project record.
 */
#include "stats/statistikeine.h"

#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/fieldtable.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "stats/setupstattab.h"
#include "stats/showqsos.h"
#include "stats/statlist.h"

#include <cstring>
#include <exception>

namespace {

constexpr int EntityHelpTopic = 300100005;
const char* const EntityModeTexts[StatTableModes] = {"CW , A1A , A1",
                                                     "SSB, USB , LSB, J3E",
                                                     "AM , A3E , A3",
                                                     "FM , F3E,  F3",
                                                     "RTTY",
                                                     "AMTOR",
                                                     "PACTOR, TOR",
                                                     "FAX",
                                                     "ATV",
                                                     "SSTV",
                                                     "SAT",
                                                     "PSK31, PSK-31",
                                                     "PACKET, PKT, PR"};
// Byte offsets in the project record; the left value takes bytes 3146 to 3149, so the top value
// follows at 3150.
constexpr int PositionLeftOffset = 3146;
constexpr int PositionTopOffset = 3150;

// Copies with memcpy, because the offset need not be aligned for a 32-bit value: 3146 is no
// multiple of 4.
int32_t ProjectLong(int offset) {
    int32_t v = 0;
    std::memcpy(&v, &StatProjectByte(offset), 4);
    return v;
}

// Changes only the record in memory; WriteCurrentProject has to follow to store it.
void SetProjectLong(int offset, int32_t v) {
    std::memcpy(&StatProjectByte(offset), &v, 4);
}

} // namespace

// Gives the number of the QSO field that holds the category's entity, or 0 for a mask without a
// category. With several bits the first test that fits wins: StatDxcc with StatCqZone gives 3. The
// user logs map to 60 to 65, so StatUserLog1 << 2 gives 62.
int StatCategoryQsoField(TStatCategory mask) {
    if (mask & StatSpecial) return 38;
    if (mask & StatUsCounty) return 9;
    if (mask & StatDxcc) return 3;
    if (mask & StatCqZone) return 4;
    if (mask & StatItuZone) return 21;
    if (mask & StatUsState) return 8;
    if (mask & StatDok) return 7;
    if (mask & (StatLocator | StatLocatorSub | StatLocatorField)) return 6;
    if (mask & StatLdk) return 69;
    if (mask & StatWae) return 11;
    if (mask & StatContinent) return 5;
    if (mask & StatIota) return 10;
    for (int k = 0; k < 6; ++k)
        if (mask & (StatUserLog1 << k)) return 60 + k;
    return 0;
}

// The result serves as an index into the sort combo, so the entries passed over here must be those
// the combo lacks. If a keyless entry and a keyed one with a heading come first, a third entry for
// the field gets position 1. No keyed entry for the field gives -1.
int QsoListSortPositionOfField(int field) {
    int position = 0;
    for (const TFieldCatalogueEntry& e : ProjectRecord().FieldCatalogue) {
        if (e.KeyLength == 0) continue;
        if (e.FieldNo == field) return position;
        std::string heading;
        QsoFieldHeading(1, e.FieldNo, false, true, false, false, false, heading);
        if (!heading.empty()) ++position;
    }
    return -1;
}

void ShowEntityQsoList(TForm* owner, TStatCategory mask, const std::string& entity) {
    const int field = StatCategoryQsoField(mask);
    if (field == 0) return;
    if (!OpenQsoFile(1, 1)) return;
    try {
        // The list lives only inside the try block, so it is gone before CloseQsoFile runs, after
        // an exception too.
        auto list = Tshowqsos::CreateForList(owner, QsoListLogbook);
        list->HideCountLine();
        list->btnSetup.Hide();
        // The sort is chosen before the range is set, since the bounds are values of the chosen
        // key.
        const int position = QsoListSortPositionOfField(field);
        if (position >= 0 && position < static_cast<int>(list->BrowLog.SortCombo.Items().size())) {
            list->BrowLog.SortCombo.SetItemIndex(position);
            ApplyBrowSort(list->BrowLog);
        }
        list->BrowLog.SetKeyRange(entity, PadStr(entity, 8));
        // The fixed text is 22 characters long, so 30 leaves room for an entity of 8.
        list->SetCaption(("Alle Log-Eintr\xE4ge mit " + entity).substr(0, 30));
        list->BrowLog.FirstPage();
        list->ShowModal();
    } catch (const std::exception&) {
        // The list has told the operator.
    }
    CloseQsoFile(1, 1);
}

TStatistikEine::TStatistikEine(uint8_t kind, TStatCategory mask, const std::string& entity,
                               const std::string& dxccPrefix, bool listButton)
    : FKind(kind), FMask(mask), FEntity(entity),
      FDxccPrefix(TrimWhite(dxccPrefix) == "DLDM" ? "DL" : dxccPrefix) {
    SetName("StatistikEine");
    SetPosition(poScreenCenter);
    pbTabelle.SetName("pbTabelle");
    pbTabelle.OnPaint = [this](TObject*) { PaintTable(); };
    lErklaerung1.SetCaption("Diese Tabelle zeigt an, in welchem Band/Mode bereits ");
    lErklaerung2.SetCaption("mindestens ein QSO gearbeitet oder best\xE4tigt vorliegt.");
    pGearbeitet.SetName("pGearbeitet");
    lGearbeitet.SetCaption("= gearbeitet");
    pBestaetigt.SetName("pBestaetigt");
    lBestaetigt.SetCaption("= best\xE4tigt");
    struct {
        TButton* Button;
        const char* Name;
        const char* Caption;
        void (TStatistikEine::*Handler)(TObject*);
    } buttons[] = {{&btnEnde, "btnEnde",
                    "Schlie\xDF"
                    "en",
                    &TStatistikEine::btnEndeClick},
                   {&btnSetup, "btnSetup", "Optionen", &TStatistikEine::btnSetupClick},
                   {&btnHilfe, "btnHilfe", "Hilfe", &TStatistikEine::btnHilfeClick},
                   {&btnListe, "btnListe", "Standardliste", &TStatistikEine::btnListeClick},
                   {&btnLogliste, "btnLogliste", "Log-Liste", &TStatistikEine::btnLoglisteClick}};
    for (const auto& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->SetBounds(0, 0, std::string(b.Caption) == "Standardliste" ? 104 : 84, 27);
        b.Button->OnClick = BindEvent(this, b.Handler);
    }
    btnListe.SetVisible(listButton);
    OnResize = BindEvent(this, &TStatistikEine::FormResize);
    OnCreate = BindEvent(this, &TStatistikEine::FormCreate);
    // Comes last, because FormCreate lays out the buttons and needs their sizes and visibility as
    // set above.
    DoCreate();
}

TStatistikEine::~TStatistikEine() = default;

void TStatistikEine::FormCreate(TObject*) {
    // The prefix narrows the cells for DOK and LDK only; other categories are loaded without one.
    const bool dokLike = (FMask & (StatDok | StatLdk)) != 0 && !TrimWhite(FDxccPrefix).empty();
    LoadStatTableCells(FMask, FEntity, dokLike ? FDxccPrefix : "", FCells);
    SetCaption(StatCategoryCaption(FMask, 0) + LangStr("-Statistik", "-Statistics") + ":  " + FEntity);
    pGearbeitet.SetColor(StatWorkedColour);
    pBestaetigt.SetColor(StatConfirmedColour);
    LayoutTable();
}

void TStatistikEine::LayoutTable() {
    const TStatTableShown shown = StatTableShownColumns();
    const int unit = std::max(FontTextWidth(Font(), "8"), 4);
    // With a unit of 8 pixels, 10 columns give 240 + 20 + 400 = 660, while 5 give 460 and are
    // raised to 560. 13 shown rows make a height of 10 + 18 * 14 + 10 = 272.
    const int width = std::max(30 * unit + 20 + 5 * unit * ShownCount(shown, true), 560);
    const int tableHeight = 10 + 18 * (ShownCount(shown, false) + 1) + 10;
    pbTabelle.SetBounds(0, 0, width, tableHeight);
    lErklaerung1.SetBounds(10, tableHeight + 4, width - 20, 16);
    lErklaerung2.SetBounds(10, tableHeight + 20, width - 20, 16);
    SetClientSize(width, tableHeight + 40 + 50);
    // Called directly, so that the buttons are placed even if the size has not changed.
    FormResize(this);
    pbTabelle.Invalidate();
}

void TStatistikEine::PaintTable() {
    TCanvas& canvas = pbTabelle.Canvas();
    canvas.Font.Assign(Font());
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect({0, 0, pbTabelle.Width(), pbTabelle.Height()});
    TStatMatrixStyle style;
    const int h = std::max(canvas.TextHeight("8"), 1);
    // Centres the text in its row of 18 pixels: a text height of 12 gives 3, and 18 or more gives
    // 0.
    style.Gap = std::max((18 - h) / 2, 0);
    style.Step = 5;
    style.FirstColumn = 24;
    style.ModeTexts = EntityModeTexts;
    style.OddColour = ListColour;
    DrawStatMatrix(canvas, pbTabelle.Width(), FCells, StatTableShownColumns(), style);
}

void TStatistikEine::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    const int top = height - 10 - 27;
    // The buttons are set from right to left, and a hidden one leaves no gap. At a width of 560
    // btnEnde takes 471 to 555 and btnSetup 382 to 466.
    int right = width - 5;
    for (TButton* b : {&btnEnde, &btnSetup, &btnHilfe, &btnListe, &btnLogliste}) {
        if (!b->Visible()) continue;
        b->SetBounds(right - b->Width(), top, b->Width(), 27);
        right = b->Left() - 5;
    }
    pGearbeitet.SetBounds(10, top + 2, 12, 12);
    lGearbeitet.SetBounds(26, top, 90, 16);
    pBestaetigt.SetBounds(10, top + 16, 12, 12);
    lBestaetigt.SetBounds(26, top + 14, 90, 16);
}

void TStatistikEine::btnEndeClick(TObject*) {
    SetModalResult(mrOk);
}

void TStatistikEine::btnListeClick(TObject*) {
    ShowStatisticsList(255, FMask, FEntity, FDxccPrefix, 'z', 'z', true);
}

void TStatistikEine::btnSetupClick(TObject*) {
    if (ShowSetupStatTab()) LayoutTable();
}

void TStatistikEine::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(EntityHelpTopic);
}

void TStatistikEine::btnLoglisteClick(TObject*) {
    ShowEntityQsoList(this, FMask, FEntity);
}

void ShowEntityStatistics(uint8_t kind, TStatCategory mask, bool fullMode, bool noCheck) {
    if (!noCheck && !StatRecordMatchesQso(kind, mask)) {
        ShowInfo("Keine Statistik f\xFCr Datensatz vorhanden.");
        return;
    }
    std::string entity, dxcc;
    // The entity comes from the record now in the buffer, so the caller must have read the right
    // one, above all with noCheck set.
    if (StatisticsBuffer != nullptr) {
        entity = TrimWhite(GetShortStr(StatisticsBuffer->Entity, 8));
        dxcc = TrimWhite(GetShortStr(StatisticsBuffer->DxccPrefix, 6));
    }
    TStatistikEine window(kind, mask, entity, dxcc, fullMode);
    // A stored left of 0 or less counts as no position, and the window stays centred. The size
    // remains the one LayoutTable worked out.
    if (fullMode && ProjectLong(PositionLeftOffset) > 0) {
        window.SetPosition(poDesigned);
        window.SetBounds(ProjectLong(PositionLeftOffset), ProjectLong(PositionTopOffset), window.Width(),
                         window.Height());
    }
    window.ShowModal();
    if (fullMode && CurrentProject != nullptr) {
        SetProjectLong(PositionLeftOffset, window.Left());
        SetProjectLong(PositionTopOffset, window.Top());
        WriteCurrentProject();
    }
}
