/*
 * Lets the user edit a map flag in a modal dialog and stores it in the flag data file. FormCreate
 * loads the look from FlagDBuffer, or fills in defaults for a new flag; the buttons change the
 * copy in Flag, while the edits, check boxes and the red type panel hold their values until OK.
 * The OK handler then gathers everything into Flag, writes it back to FlagDBuffer with the note
 * behind it and updates or adds the record. After a successful store the look also goes to the
 * second setup record, where NewUserFlagDefaults finds it for the next flag.
 */
#include "maps/flaggeeing.h"

#include "core/responder.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/setuprec.h"
#include "engine/dbfile.h"
#include "maps/mapviews.h"
#include "platform/vcl/colourctrls.h"
#include "platform/vcl/dialogs.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// 0xFF0000: a TColor keeps red in its lowest byte and blue in the third, so this is pure blue.
constexpr TColor DefaultFrameColour = 16711680; // blue

// Reads a value at a byte offset through memcpy, because the setup block gives no guarantee that
// the offset is aligned for T.
template <class T> T Get(const uint8_t* p, int offset) {
    T v{};
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}
template <class T> void Put(uint8_t* p, int offset, T v) {
    std::memcpy(p + offset, &v, sizeof v);
}

// Text that does not start with a number gives 0, which LimitUserFlagSize later raises to the
// minimum; "12a" gives 12.
int NumberOf(const std::string& text) {
    return std::atoi(text.c_str());
}

} // namespace

// Sets a complete built-in look first and then overwrites it from the setup block, so a missing or
// unfilled block still leaves a usable record. Inscription and reference zoom are not taken from
// the block: a new flag starts without text and at the zoom passed in.
void NewUserFlagDefaults(TMapFlagRecord& r, double zoom, const uint8_t* setup2) {
    r.Animated = 1;
    r.FlagType = 1;
    r.InnerColour = clWhite;
    r.FrameColour = DefaultFrameColour;
    r.FontColour = clBlack;
    PutShortStr(r.FontName, 20, "Arial");
    r.FontSize = 8;
    r.FontStyle = 0;
    r.ScaleWithZoom = 1;
    r.Shaded = 1;
    PutShortStr(r.Inscription, 20, "");
    r.Height = 30;
    r.Width = 60;
    r.ReferenceZoom = zoom;
    // The font size doubles as the sign that the block was ever filled. With 0 or less there, none
    // of its values is used, as its zero colours and sizes would otherwise replace the built-in
    // look.
    if (setup2 == nullptr || Get<int16_t>(setup2, FlagDefaultsFontSize) <= 0) return;
    r.Animated = setup2[FlagDefaultsAnimated] != 0 ? 1 : 0;
    const uint8_t type = setup2[FlagDefaultsType];
    // A stored type outside 1..4 is ignored and the flag stays a rectangle (type 1).
    if (type >= 1 && type <= 4) r.FlagType = type;
    r.InnerColour = Get<TColor>(setup2, FlagDefaultsInner);
    r.FrameColour = Get<TColor>(setup2, FlagDefaultsFrame);
    r.FontColour = Get<TColor>(setup2, FlagDefaultsFontColour);
    // Copied raw, length byte included; SaveFlagDialogDefaults writes the field the same way, so
    // both must keep the same layout.
    std::memcpy(r.FontName, setup2 + FlagDefaultsFontName, sizeof r.FontName);
    r.FontSize = Get<int16_t>(setup2, FlagDefaultsFontSize);
    r.Width = Get<int16_t>(setup2, FlagDefaultsWidth);
    r.Height = Get<int16_t>(setup2, FlagDefaultsHeight);
    r.ScaleWithZoom = setup2[FlagDefaultsScale] != 0 ? 1 : 0;
    r.Shaded = setup2[FlagDefaultsShaded] != 0 ? 1 : 0;
}

// The counterpart of NewUserFlagDefaults: what is written here must match what is read there,
// offset by offset. Switches are stored as 255 or 0 and read back as "not 0". Inscription, note
// and position belong to the single flag and are left out.
void SaveFlagDialogDefaults(const TMapFlagRecord& r, uint8_t* setup2) {
    setup2[FlagDefaultsAnimated] = r.Animated != 0 ? 255 : 0;
    setup2[FlagDefaultsType] = r.FlagType;
    Put<TColor>(setup2, FlagDefaultsInner, r.InnerColour);
    Put<TColor>(setup2, FlagDefaultsFrame, r.FrameColour);
    Put<TColor>(setup2, FlagDefaultsFontColour, r.FontColour);
    std::memcpy(setup2 + FlagDefaultsFontName, r.FontName, sizeof r.FontName);
    // A size of 0 would leave the block unfilled; the font's default counts as 8.
    Put<int16_t>(setup2, FlagDefaultsFontSize, static_cast<int16_t>(r.FontSize > 0 ? r.FontSize : 8));
    Put<int16_t>(setup2, FlagDefaultsWidth, static_cast<int16_t>(r.Width));
    Put<int16_t>(setup2, FlagDefaultsHeight, static_cast<int16_t>(r.Height));
    setup2[FlagDefaultsScale] = r.ScaleWithZoom != 0 ? 255 : 0;
    setup2[FlagDefaultsShaded] = r.Shaded != 0 ? 255 : 0;
}

// Undoes scroll and zoom to get map pixels at zoom 1, then turns these into degrees with the scale
// of the map. On the DL map a degree of latitude takes 1306 pixels and one of longitude 783: x =
// 1083 gives (1083 - 300) / 783 + 6 = 7 degrees east, y = 1296 gives 1306 / 1306 - 55 = -54, which
// is 54 degrees north.
void UserFlagPosition(bool dl, int x, int y, double zoom, int scrollX, int scrollY, float& longitude,
                      float& latitude) {
    // Keeps the divisions below from dividing by zero when the view has no zoom yet.
    if (zoom <= 0) zoom = 1;
    if (dl) {
        latitude = static_cast<float>(((scrollY + y) / zoom + 10) / 1306 - 55);
        longitude = static_cast<float>(((scrollX + x) / zoom - 300) / 783 + 6);
        return;
    }
    // The world map uses 72 pixels per degree in both directions. Row 35 is -90 (the north pole)
    // and row 6515 the equator; points above or below the map are clamped to -90..85.
    const double lat = ((scrollY + y) / zoom - 35) / 72 - 90;
    latitude = static_cast<float>(std::clamp(lat, -90.0, 85.0));
    // Column 630 lies at 160 degrees west, so the map runs past 180 on its right side. Column
    // 25830 gives 350 - 160 = 190, which is wrapped to -170.
    double lon = ((scrollX + x) / zoom - 630) / 72 - 160;
    if (lon > 180) lon -= 360;
    longitude = static_cast<float>(lon);
}

// The fields are copied first because std::clamp takes references, which may not be bound to
// fields of the packed record.
void LimitUserFlagSize(TMapFlagRecord& r) {
    const int32_t height = r.Height, width = r.Width;
    r.Height = std::clamp(height, 5, 50);
    r.Width = std::clamp(width, 5, 130);
}

// Cuts the note so that its 0 byte still fits into MapFlagNoteMax. The length stored in the record
// and the one returned both count that byte: "abc" stores 4 and returns MapFlagFixedPart + 4.
uint16_t PutUserFlagNote(uint8_t* record, const std::string& note) {
    const size_t n = std::min(note.size(), static_cast<size_t>(MapFlagNoteMax - 1));
    std::memcpy(record + MapFlagFixedPart, note.data(), n);
    record[MapFlagFixedPart + n] = 0;
    Put<int32_t>(record, 96, static_cast<int32_t>(n + 1));
    return static_cast<uint16_t>(MapFlagFixedPart + n + 1);
}

// ---- the window ----

Tflaggeform::Tflaggeform(const TFlagPlacement& placement) : FPlacement(placement) {
    // Set before the controls are built, so that the dialog can be reached through Active while it
    // is being set up.
    Active = this;
    SetName("flaggeform");
    SetCaption("Flaggen");
    SetPosition(poScreenCenter);
    SetClientSize(424, 326);
    lTyp.SetCaption("Typ");
    lTyp.SetBounds(8, 6, 60, 16);
    // The position in this array plus 1 is the flag type; MarkType, SelectedType and Image1Click
    // rely on that order.
    FTypePanels = {&ptyp1, &ptyp2, &ptyp3, &ptyp4};
    TPaintBox* images[4] = {&Image1, &Image2, &Image3, &Image4};
    const char* panelNames[4] = {"ptyp1", "ptyp2", "ptyp3", "ptyp4"};
    const char* imageNames[4] = {"Image1", "Image2", "Image3", "Image4"};
    for (int i = 0; i < 4; ++i) {
        TPanel& panel = *FTypePanels[static_cast<size_t>(i)];
        panel.SetName(panelNames[i]);
        panel.SetBevelOuter(bvNone);
        panel.SetBounds(8 + i * 60, 24, 54, 38);
        panel.OnClick = BindEvent(this, &Tflaggeform::Image1Click);
        TPaintBox& image = *images[i];
        image.SetName(imageNames[i]);
        image.SetBounds(5, 5, 44, 28);
        // Panel and picture share one handler, so a click on the margin around the picture selects
        // the type as well.
        image.OnClick = BindEvent(this, &Tflaggeform::Image1Click);
        // The loop variable is captured by value, the paint box by reference; the box is a member
        // and lives as long as its handler.
        image.OnPaint = [this, &image, i](TObject*) { PaintType(image, i + 1); };
    }
    lSchrift.SetCaption("Inschrift:");
    lSchrift.SetBounds(8, 74, 70, 16);
    eSchrift.SetName("eSchrift");
    eSchrift.SetBounds(80, 72, 168, 21);
    // As many characters as the record's inscription field holds.
    eSchrift.SetMaxLength(20);
    lHoehe.SetCaption("H\xF6he:");
    lHoehe.SetBounds(8, 102, 70, 16);
    eHoehe.SetName("eHoehe");
    eHoehe.SetBounds(80, 100, 48, 21);
    lBreite.SetCaption("Breite:");
    lBreite.SetBounds(140, 102, 50, 16);
    eBreite.SetName("eBreite");
    eBreite.SetBounds(200, 100, 48, 21);
    cbAnimiert.SetName("cbAnimiert");
    cbAnimiert.SetCaption("animiert");
    cbAnimiert.SetBounds(264, 8, 152, 19);
    cbSchattiert.SetName("cbSchattiert");
    cbSchattiert.SetCaption("schattiert");
    cbSchattiert.SetBounds(264, 30, 152, 19);
    cbZoom.SetName("cbZoom");
    cbZoom.SetCaption("bei Zoom anpassen");
    cbZoom.SetBounds(264, 52, 152, 19);
    btnRahmen.SetName("btnRahmen");
    btnRahmen.SetCaption("Farbe Rahmen");
    btnRahmen.SetBounds(264, 78, 152, 25);
    btnRahmen.OnClick = BindEvent(this, &Tflaggeform::btnRahmenClick);
    btnInnen.SetName("btnInnen");
    btnInnen.SetCaption("Innenfarbe ");
    btnInnen.SetBounds(264, 108, 152, 25);
    btnInnen.OnClick = BindEvent(this, &Tflaggeform::btnInnenClick);
    btnSchrift.SetName("btnSchrift");
    btnSchrift.SetCaption("Schrift");
    btnSchrift.SetBounds(264, 138, 152, 25);
    btnSchrift.OnClick = BindEvent(this, &Tflaggeform::btnSchriftClick);
    lNotiz.SetCaption("Notiztext");
    lNotiz.SetBounds(8, 130, 120, 16);
    eNotiz.SetName("eNotiz");
    eNotiz.SetBounds(8, 148, 240, 96);
    // One less than the maximum leaves room for the 0 byte that PutUserFlagNote appends.
    eNotiz.SetMaxLength(MapFlagNoteMax - 1);
    // The literal is split after \xDF because the following "e" is a hex digit and would be read
    // as part of the escape.
    const char* warnings[3] = {"Achtung: Die Plazierung einer gro\xDF"
                               "en Anzahl Flaggen",
                               "kann die Geschwindigkeit der Kartendarstellung", "vermindern."};
    TLabel* warningLabels[3] = {&lWarnung1, &lWarnung2, &lWarnung3};
    for (int i = 0; i < 3; ++i) {
        warningLabels[i]->SetCaption(warnings[i]);
        // The first two lines run under the right-hand column; the last one stops short of "OK".
        warningLabels[i]->SetBounds(8, 252 + i * 16, i < 2 ? 408 : 250, 16);
        warningLabels[i]->Font().SetColor(clMaroon);
    }
    btnuebernahme.SetName("btnuebernahme");
    btnuebernahme.SetCaption("OK");
    btnuebernahme.SetBounds(264, 294, 75, 25);
    btnuebernahme.OnClick = BindEvent(this, &Tflaggeform::btnuebernahmeClick);
    btnAbbrechen.SetName("btnAbbrechen");
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetBounds(343, 294, 75, 25);
    btnAbbrechen.SetModalResult(mrCancel);
    // The handler has to be assigned before DoCreate, which runs it; the controls it fills exist
    // by then.
    OnCreate = BindEvent(this, &Tflaggeform::FormCreate);
    DoCreate();
}

Tflaggeform::~Tflaggeform() {
    // Cleared only when it still points here, so that a dialog opened later keeps its entry.
    if (Active == this) Active = nullptr;
}

// Without a record buffer the fields stay as constructed, and OK does nothing either.
void Tflaggeform::FormCreate(TObject*) {
    if (FlagDBuffer == nullptr) return;
    std::memcpy(&Flag, FlagDBuffer, MapFlagFixedPart);
    std::string note;
    // An existing flag needs both a record number and a caller that did not ask for a new one; the
    // OK handler uses the same test to choose between update and add.
    if (Flag.Number != 0 && !FPlacement.NewFlag) {
        const int32_t stored = Flag.NoteLength;
        // The stored length is limited to the note area, and strnlen stops at the 0 byte, so
        // neither a wrong length nor a missing terminator reads past it.
        const int n = std::clamp(stored, 0, MapFlagNoteMax);
        const auto* text = reinterpret_cast<const char*>(FlagDBuffer + MapFlagFixedPart);
        note.assign(text, strnlen(text, static_cast<size_t>(n)));
    } else {
        const double zoom =
            FPlacement.Slot >= 1 && FPlacement.Slot <= MapSlotCount ? MapViews[FPlacement.Slot].Zoom : 1.0;
        NewUserFlagDefaults(Flag, zoom,
                            Setup2Buffer != nullptr ? reinterpret_cast<uint8_t*>(Setup2Buffer) : nullptr);
        // The defaults reach the record buffer too.
        std::memcpy(FlagDBuffer, &Flag, MapFlagFixedPart);
    }
    cbAnimiert.SetChecked(Flag.Animated != 0);
    cbSchattiert.SetChecked(Flag.Shaded != 0);
    cbZoom.SetChecked(Flag.ScaleWithZoom != 0);
    eSchrift.SetText(GetShortStr(Flag.Inscription, 20));
    eHoehe.SetText(std::to_string(Flag.Height));
    eBreite.SetText(std::to_string(Flag.Width));
    eNotiz.SetText(note);
    // A record with an unknown type shows the rectangle as selected; OK then stores type 1.
    MarkType(Flag.FlagType >= 1 && Flag.FlagType <= 4 ? Flag.FlagType : 1);
}

// The selection is kept in the panel colours alone: red means selected, and the others fall back
// to the parent's colour. SelectedType reads it back from there.
void Tflaggeform::MarkType(int type) {
    for (size_t i = 0; i < FTypePanels.size(); ++i) {
        TPanel& panel = *FTypePanels[i];
        if (static_cast<int>(i) + 1 == type)
            panel.SetColor(clRed);
        else
            panel.SetParentColor(true);
    }
}

int Tflaggeform::SelectedType() const {
    int type = 0;
    for (size_t i = 0; i < FTypePanels.size(); ++i)
        if (!FTypePanels[i]->ParentColor() && FTypePanels[i]->Color() == clRed)
            type = static_cast<int>(i) + 1;
    return type;
}

// Draws a sample of the type in the same proportions as ShowUserFlag does on the map. For the 44 x
// 28 box the shape measures 36 x 20 and is shifted by 4, which leaves an even border; the notch of
// type 2 then lies at (26, 10) before the shift.
void Tflaggeform::PaintType(TPaintBox& box, int type) {
    // The box's canvas already paints on its image: the shape is drawn apart and laid on it.
    QImage image(std::max(box.Width(), 1), std::max(box.Height(), 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(ColorToQColor(clBlack));
    p.setBrush(ColorToQColor(clWhite));
    const int w = box.Width() - 8, h = box.Height() - 8;
    QPolygon shape;
    switch (type) {
    case 2:
        shape << QPoint(0, 0) << QPoint(w - 1, 0) << QPoint(3 * w / 4 - 1, h / 2) << QPoint(w - 1, h - 1)
              << QPoint(0, h - 1);
        break;
    case 3:
        shape << QPoint(0, 0) << QPoint(3 * w / 4 - 1, 0) << QPoint(w - 1, h / 2)
              << QPoint(3 * w / 4 - 1, h - 1) << QPoint(0, h - 1);
        break;
    case 4:
        shape << QPoint(0, 0) << QPoint(w - 1, h / 2) << QPoint(0, h - 1);
        break;
    default:
        shape << QPoint(0, 0) << QPoint(w - 1, 0) << QPoint(w - 1, h - 1) << QPoint(0, h - 1);
        break;
    }
    shape.translate(4, 4);
    p.drawPolygon(shape);
    // The painter must let go of the image before the image is drawn elsewhere.
    p.end();
    box.Canvas().DrawImage(0, 0, image);
}

void Tflaggeform::Image1Click(TObject* Sender) {
    const TPaintBox* images[4] = {&Image1, &Image2, &Image3, &Image4};
    for (int i = 0; i < 4; ++i)
        if (Sender == FTypePanels[static_cast<size_t>(i)] || Sender == images[i]) MarkType(i + 1);
}

void Tflaggeform::btnRahmenClick(TObject*) {
    TColorDialog dialog;
    dialog.Color = Flag.FrameColour;
    if (dialog.Execute()) Flag.FrameColour = dialog.Color;
}

void Tflaggeform::btnInnenClick(TObject*) {
    TColorDialog dialog;
    dialog.Color = Flag.InnerColour;
    if (dialog.Execute()) Flag.InnerColour = dialog.Color;
}

// Opens the font dialog with the flag's font and takes the choice over only when it is confirmed.
// The style is reduced to its lower four bits both ways, and the name is cut to the 20 characters
// of its field.
void Tflaggeform::btnSchriftClick(TObject*) {
    TFontDialog dialog;
    const std::string name = GetShortStr(Flag.FontName, 20);
    if (!name.empty()) dialog.Font.SetName(name);
    dialog.Font.SetColor(Flag.FontColour);
    dialog.Font.SetStyle(Flag.FontStyle & 0x0F);
    if (Flag.FontSize > 0) dialog.Font.SetSize(Flag.FontSize);
    if (!dialog.Execute()) return;
    PutShortStr(Flag.FontName, 20, dialog.Font.Name().substr(0, 20));
    Flag.FontColour = dialog.Font.Color();
    Flag.FontStyle = static_cast<uint8_t>(dialog.Font.Style() & 0x0F);
    Flag.FontSize = dialog.Font.Size();
}

// Nothing reaches the record buffer before all fields are gathered and limited. The dialog closes
// with mrOk only after the record was stored; on a database error it stays open with the input
// intact.
void Tflaggeform::btnuebernahmeClick(TObject*) {
    if (FlagDBuffer == nullptr || FlagDFile == nullptr) return;
    Flag.Animated = cbAnimiert.Checked() ? 1 : 0;
    const int type = SelectedType();
    // With no panel marked the flag keeps the type it had.
    if (type != 0) Flag.FlagType = static_cast<uint8_t>(type);
    PutShortStr(Flag.Inscription, 20, eSchrift.Text().substr(0, 20));
    Flag.ScaleWithZoom = cbZoom.Checked() ? 1 : 0;
    Flag.Shaded = cbSchattiert.Checked() ? 1 : 0;
    Flag.Height = NumberOf(eHoehe.Text());
    Flag.Width = NumberOf(eBreite.Text());
    LimitUserFlagSize(Flag);
    const bool existing = Flag.Number != 0 && !FPlacement.NewFlag;
    if (!existing) {
        // Only a new flag takes its position from the placement, using the zoom and scroll of the
        // view at the moment of OK. An existing flag keeps its coordinates, map and number.
        const TMapViewSlot* view =
            FPlacement.Slot >= 1 && FPlacement.Slot <= MapSlotCount ? &MapViews[FPlacement.Slot] : nullptr;
        const double zoom = view != nullptr ? view->Zoom : 1.0;
        Flag.DlFlag = FPlacement.Dl ? 1 : 0;
        float longitude = 0, latitude = 0;
        UserFlagPosition(FPlacement.Dl, FPlacement.X, FPlacement.Y, zoom, view != nullptr ? view->ScrollX : 0,
                         view != nullptr ? view->ScrollY : 0, longitude, latitude);
        Flag.Longitude = longitude;
        Flag.Latitude = latitude;
        Flag.Number = 0; // the data file numbers it
    }
    // Only the fixed part is the dialog's; the record header stays as read.
    std::memcpy(FlagDBuffer + 4, reinterpret_cast<const uint8_t*>(&Flag) + 4, MapFlagFixedPart - 4);
    // Has to follow the copy of the fixed part, which still carries the old note length from Flag;
    // the length returned sizes the variable record before it is written.
    const uint16_t length = PutUserFlagNote(FlagDBuffer, eNotiz.Text());
    FlagDFile->SetVarRecLength(length);
    if (existing)
        FlagDFile->UpdateRecord();
    else
        FlagDFile->AddRecord();
    // A flag that was not stored does not close the dialog as if it had been.
    if (DbShellStatus != 0) return;
    // Reads the record back from the buffer, so that Flag shows it as it was stored.
    std::memcpy(&Flag, FlagDBuffer, MapFlagFixedPart);
    // Closes the setup file again only if it was opened here. A failure to open or read it costs
    // the remembered look, not the flag, which is already stored.
    const bool ownSetup = Setup2File == nullptr;
    if (!ownSetup || OpenSetup2File()) {
        Setup2File->ReadFirst(1);
        if (DbShellStatus == 0) {
            SaveFlagDialogDefaults(Flag, reinterpret_cast<uint8_t*>(Setup2Buffer));
            Setup2File->UpdateRecord();
        }
        if (ownSetup) CloseSetup2File();
    }
    SetEnabled(false);
    SetModalResult(mrOk);
}

// Cancel and a failed store both give false, because mrOk is set only at the end of the OK
// handler.
bool RunFlaggeform(const TFlagPlacement& placement) {
    Tflaggeform form(placement);
    return form.ShowModal() == mrOk;
}
