/*
 * Manages the flags on map views and in windows: it lays the stored user flags over a map, lets
 * the user add, change and delete them, paints small flags into list cells and shows a country
 * flag on a panel. Work on user flags goes through one shared file and record buffer, so a record
 * is first made current by key and then handed to the dialog or deleted. Per-slot switches hold
 * the selection and the paused state between calls. The two Install functions connect all this to
 * the maps through hooks, so they must run before a map can use it.
 */
#include "maps/userflags.h"

#include "datafiles/catalogreference.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "maps/flaggeeing.h"
#include "maps/kartegross.h"
#include "maps/fnflaggen.h"
#include "maps/mapflags.h"
#include "maps/mapviews.h"
#include "platform/vcl/forms.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

struct TSlotFlags {
    bool Enabled = false;
    bool Suspended = false;
    int32_t Selected = -1;
    bool LayerDl = false;
};
// One entry more than there are slots, so the slot number is the index; entry 0 stays unused
// because ValidSlot refuses it.
std::array<TSlotFlags, MapSlotCount + 1> SlotFlags;

bool ValidSlot(int slot) {
    return slot >= 1 && slot <= MapSlotCount;
}

// Opens "QVFD" for the span of one operation when nobody holds it.
class TFlagDUse {
public:
    // Ownership is decided before opening: a nested use finds the file open, leaves FOwn false and
    // so leaves closing to the outer one.
    TFlagDUse() : FOwn(FlagDFile == nullptr) {
        if (FOwn) FOpened = OpenFlagDFile();
    }
    ~TFlagDUse() {
        if (FOwn && FOpened) CloseFlagDFile();
    }
    TFlagDUse(const TFlagDUse&) = delete;
    TFlagDUse& operator=(const TFlagDUse&) = delete;
    bool Ok() const { return FlagDFile != nullptr && FlagDBuffer != nullptr; }

private:
    bool FOwn;
    bool FOpened = false;
};

// Needs the file open. On success the record stays in the shared buffer, where the dialog and the
// deletion expect it.
bool ReadUserFlag(int32_t number) {
    if (number <= 0) return false;
    FlagDFile->ReadFind(1, LongToKey5(number));
    return DbShellStatus == 0;
}

void DrawUserFlags(int slot, bool dl) {
    if (!ValidSlot(slot)) return;
    TMapViewSlot& view = MapViews[slot];
    // Noted before the early returns, so UserFlagLayerDl gives the requested layer even when
    // nothing can be drawn.
    SetUserFlagLayerDl(slot, dl);
    TWinControl* owner = view.ParentCtl != nullptr ? view.ParentCtl : view.Host;
    if (owner == nullptr || !view.ViewImage) return;
    TFlagDUse use;
    if (!use.Ok()) return;
    const int width = MapViewImageWidth(slot), height = MapViewImageHeight(slot);
    const double z = view.Zoom;
    FlagDFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        TMapFlagRecord r{};
        // Only the fixed part is copied; whatever lies behind it in r stays zero.
        std::memcpy(&r, FlagDBuffer, MapFlagFixedPart);
        bool show = false;
        int x = 0, y = 0;
        if (r.DlFlag != 0 && dl) {
            // Stored latitudes grow southward, hence +55 here and the changed sign in the other
            // branch. Longitude 10 and latitude -51 at zoom 0.5 give x = (4 * 783 + 300) * 0.5 =
            // 1716 and y = (4 * 1306 - 10) * 0.5 = 2607, each less the scroll offset.
            x = static_cast<int>(std::nearbyint(((r.Longitude - 6.0) * 783 + 300) * z - view.ScrollX));
            y = static_cast<int>(std::nearbyint(((r.Latitude + 55.0) * 1306 - 10) * z - view.ScrollY));
            show = true;
        } else if (r.DlFlag == 0 && !dl) {
            MapLatLonToPixel(slot, r.Longitude, -r.Latitude, x, y);
            show = true;
        }
        if (show && MapPointInView(x, y, width, height)) {
            TFlagge* flag = CreateFlagge(owner, static_cast<uint8_t>(slot), true);
            // x and y count from the picture's corner; the picture's own position is added because
            // the flag is placed on the owner.
            flag->ShowUserFlag(view.ViewImage->Left() + x, view.ViewImage->Top() + y);
            // Showing may let pending events through; the record buffer is read again by key.
        }
        FlagDFile->ReadNext(1);
    }
}

void FreeUserFlagsOfSlot(int slot) {
    FreeUserFlagges(slot);
}

} // namespace

// The setters ignore a slot out of range; the getters then answer false, or -1 for the selection.
void SetFlagsEnabled(int slot, bool on) {
    if (ValidSlot(slot)) SlotFlags[static_cast<size_t>(slot)].Enabled = on;
}
bool FlagsEnabled(int slot) {
    return ValidSlot(slot) && SlotFlags[static_cast<size_t>(slot)].Enabled;
}
void SetFlagAnimationSuspended(int slot, bool on) {
    if (ValidSlot(slot)) SlotFlags[static_cast<size_t>(slot)].Suspended = on;
}
bool FlagAnimationSuspended(int slot) {
    return ValidSlot(slot) && SlotFlags[static_cast<size_t>(slot)].Suspended;
}
int32_t SelectedUserFlag(int slot) {
    return ValidSlot(slot) ? SlotFlags[static_cast<size_t>(slot)].Selected : -1;
}
void SetSelectedUserFlag(int slot, int32_t number) {
    if (ValidSlot(slot)) SlotFlags[static_cast<size_t>(slot)].Selected = number;
}
void SetUserFlagLayerDl(int slot, bool dl) {
    if (ValidSlot(slot)) SlotFlags[static_cast<size_t>(slot)].LayerDl = dl;
}
bool UserFlagLayerDl(int slot) {
    return ValidSlot(slot) && SlotFlags[static_cast<size_t>(slot)].LayerDl;
}

bool RunNewUserFlagDialog(int slot, int x, int y, bool dl) {
    TFlagDUse use;
    if (!use.Ok()) return false;
    // Empties the shared buffer so that no values of a previously read flag reach the new one.
    FlagDFile->ClearRecord();
    TFlagPlacement placement;
    placement.NewFlag = true;
    placement.Slot = slot;
    placement.X = x;
    placement.Y = y;
    placement.Dl = dl;
    // The former state is put back rather than false, so a pause that was already in force
    // survives the dialog.
    const bool suspended = FlagAnimationSuspended(slot);
    SetFlagAnimationSuspended(slot, true);
    const bool stored = RunFlaggeform(placement);
    SetFlagAnimationSuspended(slot, suspended);
    return stored;
}

// Takes no slot and therefore pauses no waving; UserFlagPropertiesCommand does that around its
// call.
bool RunUserFlagDialog(int32_t flagNumber) {
    TFlagDUse use;
    if (!use.Ok() || !ReadUserFlag(flagNumber)) return false;
    TFlagPlacement placement;
    return RunFlaggeform(placement);
}

bool DeleteUserFlag(int32_t flagNumber) {
    TFlagDUse use;
    if (!use.Ok() || !ReadUserFlag(flagNumber)) return false;
    // Deletes the current record, which is why ReadUserFlag has to succeed first.
    FlagDFile->DeleteRecord(DmStay);
    return DbShellStatus == 0;
}

bool UserFlagPropertiesCommand(int slot) {
    const int32_t number = SelectedUserFlag(slot);
    if (number <= 0) return false;
    const bool suspended = FlagAnimationSuspended(slot);
    SetFlagAnimationSuspended(slot, true);
    const bool stored = RunUserFlagDialog(number);
    SetFlagAnimationSuspended(slot, suspended);
    return stored;
}

bool UserFlagDeleteCommand(int slot) {
    const int32_t number = SelectedUserFlag(slot);
    // A number of 0 passes this test but is refused by ReadUserFlag.
    return number != -1 && DeleteUserFlag(number);
}

namespace {

// The popup lives as long as the program: it is shown without waiting for the choice.
struct TUserFlagMenu {
    TPopupMenu Menu;
    int Slot = 2;
    void (*Redraw)() = nullptr;
    TUserFlagMenu() {
        Menu.Add("-", {});
        // The literal is split because a hex escape takes every hex digit that follows: the c of
        // "ck" would become part of it.
        Menu.Add("zur\xFC"
                 "ck",
                 {});
        // Slot and Redraw are read when the item is chosen, not when the menu is built, so the
        // latest ShowUserFlagMenu call decides them.
        Menu.Add("Eigenschaften", [this](TObject*) {
            if (UserFlagPropertiesCommand(Slot) && Redraw != nullptr) Redraw();
        });
        Menu.Add("l\xF6schen", [this](TObject*) {
            if (UserFlagDeleteCommand(Slot) && Redraw != nullptr) Redraw();
        });
    }
};

TUserFlagMenu& FlagMenu() {
    // Never deleted, so the this pointer held by the menu handlers stays valid until the program
    // ends.
    static auto* menu = new TUserFlagMenu;
    return *menu;
}

// Kept outside the function because the popup hook is a plain function pointer and its lambda
// can't capture anything.
void (*EntryMapRedraw)() = nullptr;

} // namespace

TPopupMenu& UserFlagMenu() {
    return FlagMenu().Menu;
}

void ShowUserFlagMenu(int slot, int screenX, int screenY, void (*redraw)()) {
    TUserFlagMenu& m = FlagMenu();
    // Both targets must be set before Popup, since one menu serves every caller.
    m.Slot = slot;
    m.Redraw = redraw;
    m.Menu.Popup(screenX, screenY);
}

void InstallUserFlagCommands(void (*redrawEntryMap)()) {
    EntryMapRedraw = redrawEntryMap;
    TKarteGrossForm::NewUserFlagHook = [](TKarteGrossForm& atlas, int x, int y) {
        return RunNewUserFlagDialog(AtlasSlot, x, y, atlas.btnDL.Checked());
    };
    TKarteGrossForm::EditUserFlagHook = [](TKarteGrossForm&, int32_t number) {
        return RunUserFlagDialog(number);
    };
    TKarteGrossForm::SuspendFlagAnimationHook = [](bool on) { SetFlagAnimationSuspended(AtlasSlot, on); };
    UserFlagPopupHook = [](int slot, int x, int y) {
        if (slot == AtlasSlot && KarteGrossForm != nullptr)
            KarteGrossForm->ShowFlagMenu(SelectedUserFlag(slot), x, y);
        else if (slot == 2)
            ShowUserFlagMenu(slot, x, y, EntryMapRedraw);
    };
}

bool PaintSmallFlag(TCanvas& canvas, const TRect& cell, int32_t entityNumber) {
    // The last picture drawn: a column of the same flag reads the file once.
    static int32_t cachedNumber = 0;
    // The key lookup still runs for each cell; a repeated number saves the decoding. A picture
    // that can't be decoded is remembered as null too.
    static QImage cached;
    if (entityNumber <= 0 || SmallFlagFile == nullptr || SmallFlagBuffer == nullptr) return false;
    SmallFlagFile->ReadFind(1, LongToKey5(entityNumber));
    if (DbShellStatus != 0) return false;
    if (entityNumber != cachedNumber) {
        cached = DecodeFlagPicture(SmallFlagBuffer, SmallFlagFile->BufferSize());
        cachedNumber = entityNumber;
    }
    if (cached.isNull()) return false;
    canvas.DrawImage(cell.Left + 2, cell.Top + 1, cached);
    // The pen and brush are saved because the caller goes on painting with the same canvas.
    const TPen pen = canvas.Pen;
    const TBrush brush = canvas.Brush;
    canvas.Pen = TPen{clGray, 1, psSolid};
    canvas.Brush.Style = bsClear;
    // Right and bottom are exclusive. With the cell at (10, 20) and a 20 x 12 picture, the picture
    // covers columns 12 to 31 and the frame runs at columns 11 and 32.
    canvas.Rectangle(cell.Left + 1, cell.Top, cell.Left + 3 + cached.width(), cell.Top + 2 + cached.height());
    canvas.Pen = pen;
    canvas.Brush = brush;
    return true;
}

void ShowCountryFlag(TWinControl& panel, int slot) {
    // Must come before ShowAt, as a country flag shows only on an enabled slot.
    SetFlagsEnabled(slot, true);
    TFlagge* flag = FindCountryFlagge(&panel, static_cast<uint8_t>(slot));
    if (flag == nullptr) flag = CreateFlagge(&panel, static_cast<uint8_t>(slot), false);
    // Shown at the corner first and centred afterwards from its resulting size. A flag larger than
    // the panel starts at 0 instead of a negative offset.
    flag->ShowAt(0, 0);
    // Nothing of a map lies behind a panel's flag, so it may move after composing.
    flag->SetBounds(std::max(0, (panel.Width() - flag->Width()) / 2),
                    std::max(0, (panel.Height() - flag->Height()) / 2), flag->Width(), flag->Height());
    flag->SetAnimated(true);
}

void ShowCountryFlagFitted(TWinControl& panel, int slot, int extraWidth) {
    ShowCountryFlag(panel, slot);
    TFlagge* flag = FindCountryFlagge(&panel, static_cast<uint8_t>(slot));
    if (flag == nullptr || !flag->Visible()) return;
    // The right edge is taken before the panel changes. With left 200, width 100, a flag 60 wide
    // and extraWidth 10, the panel becomes 70 wide at left 230 and the flag sits at 5.
    const int width = flag->Width() + extraWidth, right = panel.Left() + panel.Width();
    panel.SetBounds(right - width, panel.Top(), width, flag->Height());
    flag->SetBounds(extraWidth / 2, 0, flag->Width(), flag->Height());
}

void InstallUserFlagLayer() {
    MapDrawUserFlagsHook = DrawUserFlags;
    MapFreeUserFlagsHook = FreeUserFlagsOfSlot;
}
