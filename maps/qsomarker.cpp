/*
 * Turns an entity key into small round shapes laid over a map picture. AddQsoMapMarker picks the
 * creators by category bit; a creator works out a centre and hands it to MakeMarker, which builds
 * the shape, places it and moves its ownership into the caller's list, so the returned pointers
 * are borrowed from that list. A marker keeps its own copy of centre, size and picture data, so
 * Place can run again later. WAE and locator markers read the map slot's zoom and scroll once,
 * when made; a later zoom does not change their stored centre.
 */
#include "maps/qsomarker.h"

#include "components/locator.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/prefixdate.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "maps/mapviews.h"
#include "platform/vcl/qtext.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

// These centres go to MakeMarker as they are: unlike the other creators, AddUsStateMarker adds no
// picture offset. Two letters and the closing zero fill Code exactly, which lets it be compared
// with a key as a C string.
const std::array<TUsStateMapPosition, 50> UsStateMapPositions = {{
    {"AK", 213, 97},  {"WA", 337, 367}, {"OR", 318, 418}, {"CA", 308, 514}, {"NV", 332, 470},
    {"ID", 372, 430}, {"UT", 388, 486}, {"AZ", 389, 545}, {"MT", 408, 385}, {"WY", 427, 439},
    {"CO", 441, 487}, {"NM", 445, 546}, {"ND", 491, 379}, {"SD", 498, 417}, {"NE", 500, 448},
    {"KS", 521, 490}, {"OK", 543, 526}, {"TX", 506, 565}, {"LA", 596, 569}, {"MS", 624, 543},
    {"AL", 653, 532}, {"GA", 688, 524}, {"FL", 725, 568}, {"SC", 716, 501}, {"AR", 568, 525},
    {"TN", 646, 493}, {"NC", 712, 473}, {"KY", 649, 474}, {"VA", 707, 458}, {"WV", 695, 432},
    {"MO", 580, 478}, {"IL", 612, 461}, {"IN", 638, 447}, {"OH", 665, 438}, {"PA", 715, 402},
    {"IA", 569, 432}, {"MN", 539, 382}, {"WI", 592, 402}, {"MI", 612, 367}, {"NY", 719, 367},
    {"VT", 736, 350}, {"MA", 748, 371}, {"NH", 767, 345}, {"ME", 755, 320}, {"RI", 759, 367},
    {"CT", 749, 382}, {"NJ", 744, 397}, {"DE", 745, 423}, {"MD", 743, 430}, {"HI", 4, 627},
}};

namespace {

// Drops inner blanks as well as outer ones, so a field that holds nothing but blanks comes out
// empty.
std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// Without a control the offset is 0 and the centre counts from the host's own corner.
int PictureLeft(const TQsoMapPicture& p) {
    return p.Control != nullptr ? p.Control->Left() : 0;
}

int PictureTop(const TQsoMapPicture& p) {
    return p.Control != nullptr ? p.Control->Top() : 0;
}

// The shape stays hidden until it has its colours and its final place, so it does not flash up in
// the host's corner.
TKarteShape* MakeMarker(int32_t mapX, int32_t mapY, int32_t size, const std::string& name, TWinControl* host,
                        const TQsoMapPicture& picture, int32_t categories, const std::string& key,
                        bool confirmed, char band, char modeClass, TQsoMarkerList& markers) {
    auto marker = std::make_unique<TKarteShape>(host);
    TKarteShape& m = *marker;
    m.SetVisible(false);
    m.SetShape(stCircle);
    m.Size = size;
    // Has to come before Place, which centres the marker with the width and height it has at that
    // moment.
    m.SetBounds(0, 0, size, size);
    m.MapX = mapX;
    m.MapY = mapY;
    m.Host = host;
    m.Picture = picture;
    m.Categories = categories;
    // The hint and the click hook both get this cut key; a shorter or empty key passes unchanged.
    m.Key = key.substr(0, 8);
    m.Band = band;
    m.ModeClass = modeClass;
    m.Confirmed = confirmed;
    m.Hint = m.Key + "\r\n" + name;
    if (QWidget* w = m.Handle()) {
        w->setToolTip(ToQt(m.Hint));
        w->setCursor(Qt::PointingHandCursor);
    }
    TBrush brush;
    brush.Color = confirmed ? StatConfirmedColour : StatWorkedColour;
    m.SetBrush(brush);
    TPen pen;
    pen.Color = clBlack;
    m.SetPen(pen);
    m.Place();
    m.SetVisible(true);
    // Moving the pointer does not move the shape itself, so the reference m stays valid for the
    // return.
    markers.push_back(std::move(marker));
    return &m;
}

// Gives false for a blank or unreadable locator and then leaves lon and lat alone. The longitude
// comes with a separate letter; W turns it negative, which makes the result east positive.
bool LocatorPoint(const std::string& locator, double& lon, double& lat) {
    const std::string l = WithoutBlanks(locator);
    if (l.empty()) return false;
    TLocatorCoords c;
    if (!LocatorToCoords(l, c, false)) return false;
    lon = c.EastWest == 'W' ? -c.Longitude : c.Longitude;
    lat = c.Latitude;
    return true;
}

} // namespace

TKarteShape::TKarteShape(TWinControl* host) : TShape(host), Host(host) {
    SetMouseClicks(true);
    // The handler keeps this, so a shape must stay at one address; that is why the list holds
    // pointers and not the shapes themselves.
    OnClick = [this](TObject*) { MouseDown(); };
}

// The middle of the picture is 11 degrees east. With a width of 720, longitude 11 gives x 360,
// -169 gives 0, and -175 takes the second branch: 720 * 174 / 360 + 360 = 708, near the right
// edge.
void QsoMarkerDxccPoint(double lonEast, double latNorth, int width, int height, double& x, double& y) {
    if (lonEast >= -169)
        x = width * (lonEast - 11) / 360 + width / 2.0;
    else
        x = width * (lonEast + 349) / 360 + width / 2.0;
    y = height * (-latNorth) / 180 + height / 2.0;
}

// The scroll is subtracted after scaling, so it counts in zoomed pixels. For 10 east, 50 north,
// zoom 0.2 and scroll 200, 100: x is 12870 * 0.2 - 200 = 2374 and y is 2915 * 0.2 - 100 = 483.
void QsoMarkerWorldPoint(double lonEast, double latNorth, double zoom, int32_t scrollX, int32_t scrollY,
                         int32_t& x, int32_t& y) {
    // 12150 and 6515: the tile form of the map's origin (168.75 degrees west, 35 pixels above 90 north).
    x = static_cast<int32_t>(std::lround((72 * lonEast + 12150) * zoom - scrollX));
    y = static_cast<int32_t>(std::lround((6515 - 72 * latNorth) * zoom - scrollY));
}

TQsoMarkerBounds QsoMarkerPlacement(int32_t mapX, int32_t mapY, int32_t size, int currentWidth,
                                    int currentHeight, bool stretched, int hostWidth, int hostHeight,
                                    int pictureWidth, int pictureHeight) {
    TQsoMarkerBounds b;
    int width = size;
    // A picture without a natural size cannot be scaled (the division would be by zero) and is
    // treated as unstretched. Example: host width 800, picture width 1600, mapX 400, size and
    // current width 10 give left 200 - 5 = 195 and side 5.
    if (stretched && pictureWidth > 0 && pictureHeight > 0) {
        b.Left = static_cast<int>(std::lround(static_cast<double>(hostWidth) * mapX / pictureWidth)) -
                 currentWidth / 2;
        b.Top = static_cast<int>(std::lround(static_cast<double>(hostHeight) * mapY / pictureHeight)) -
                currentHeight / 2;
        // The side follows the horizontal scale alone, so the marker stays square when the host
        // has other proportions than the picture.
        width = static_cast<int>(std::lround(static_cast<double>(hostWidth) * size / pictureWidth));
    } else {
        b.Left = mapX - currentWidth / 2;
        b.Top = mapY - currentHeight / 2;
    }
    // Whatever the nominal size, a marker is drawn 2 to 5 pixels across.
    b.Side = std::clamp(width, 2, 5);
    return b;
}

// Reads the host's size afresh, so a stretched marker moves along when this is called after the
// host was resized.
void TKarteShape::Place() {
    const TWinControl* host = Host;
    const TQsoMarkerBounds b =
        QsoMarkerPlacement(MapX, MapY, Size, Width(), Height(), Picture.Stretched,
                           host != nullptr ? host->Width() : 0, host != nullptr ? host->Height() : 0,
                           Picture.NaturalWidth, Picture.NaturalHeight);
    SetBounds(b.Left, b.Top, b.Side, b.Side);
}

// Empty items leave no line behind, and a QSO without a call counts as none: the hint is then the
// whole text.
std::string QsoMarkerClickText(const std::string& hint, const TQsoMarkerQso* qso) {
    std::string text = hint;
    if (qso == nullptr || qso->Call.empty()) return text;
    text += "\r\n\r\n";
    if (qso->Date > 0) text += FormatDatePicture("dd.mm.yyyy", qso->Date) + "\r\n";
    text += qso->Call + "\r\n";
    if (!qso->Name.empty()) text += qso->Name + "\r\n";
    if (!qso->Qth.empty()) text += qso->Qth + "\r\n";
    // Tested after the blanks are gone, or a field of blanks would print a lone MHz.
    const std::string frequency = WithoutBlanks(qso->Frequency);
    if (!frequency.empty()) text += frequency + " MHz\r\n";
    if (!qso->Mode.empty()) text += qso->Mode + "\r\n";
    const std::string q = qso->QslReceived.substr(0, 1);
    if (q == "J" || q == "Y" || q == "j" || q == "y") text += "QSL empfangen";
    return text;
}

// A missing hook and a QSO not found end the same way, with a null pointer and just the hint.
void TKarteShape::MouseDown() {
    TQsoMarkerQso qso;
    bool found = false;
    if (QsoMarkerFirstQsoHook != nullptr)
        found = QsoMarkerFirstQsoHook(Categories, Band, ModeClass, Key, Confirmed, qso);
    ShowInfo(QsoMarkerClickText(Hint, found ? &qso : nullptr));
}

// The projection works at the picture's natural size; the offset is added afterwards and becomes
// part of MapX and MapY.
TKarteShape* AddDxccMarker(const std::string& locator, const std::string& name, TWinControl* host,
                           const TQsoMapPicture& picture, int32_t categories, const std::string& key,
                           bool confirmed, char band, char modeClass, TQsoMarkerList& markers) {
    double lon = 0, lat = 0;
    if (!LocatorPoint(locator, lon, lat)) return nullptr;
    double x = 0, y = 0;
    QsoMarkerDxccPoint(lon, lat, picture.NaturalWidth, picture.NaturalHeight, x, y);
    const auto mx = static_cast<int32_t>(std::lround(x + PictureLeft(picture)));
    const auto my = static_cast<int32_t>(std::lround(y + PictureTop(picture)));
    return MakeMarker(mx, my, 6, name, host, picture, categories, key, confirmed, band, modeClass, markers);
}

TKarteShape* AddLocatorPointMarker(const std::string& locator, const std::string& name, TWinControl* host,
                                   const TQsoMapPicture& picture, int32_t categories, const std::string& key,
                                   bool confirmed, char band, char modeClass, TQsoMarkerList& markers) {
    double lon = 0, lat = 0;
    if (!LocatorPoint(locator, lon, lat)) return nullptr;
    const TMapViewSlot& s = MapViews[QsoMarkerMapSlot];
    int32_t x = 0, y = 0;
    QsoMarkerWorldPoint(lon, lat, s.Zoom, s.ScrollX, s.ScrollY, x, y);
    return MakeMarker(x + PictureLeft(picture), y + PictureTop(picture), 6, name, host, picture, categories,
                      key, confirmed, band, modeClass, markers);
}

// The comparison is exact, upper and lower case included. An unknown key adds nothing and gives
// nullptr.
TKarteShape* AddUsStateMarker(const std::string& name, TWinControl* host, const TQsoMapPicture& picture,
                              int32_t categories, const std::string& key, bool confirmed, char band,
                              char modeClass, TQsoMarkerList& markers) {
    TKarteShape* last = nullptr;
    for (const TUsStateMapPosition& p : UsStateMapPositions)
        if (key == p.Code)
            last = MakeMarker(p.X, p.Y, 10, name, host, picture, categories, key, confirmed, band, modeClass,
                              markers);
    return last;
}

// A marker gets the whole categories value, not just the bit it was made for, and passes it on to
// the click hook.
void AddQsoMapMarker(int32_t categories, const std::string& key, TWinControl* host,
                     const TQsoMapPicture* picture, bool confirmed, char band, char modeClass,
                     TQsoMarkerList& markers, TKarteShape*& last) {
    if (host == nullptr || picture == nullptr) return;
    auto keep = [&last](TKarteShape* made) {
        if (made != nullptr) last = made;
    };
    if ((categories & QsoMarkerDxcc) != 0) {
        TPrefixRecord entry{};
        // FindPrefixEntry reports success with 0. The entry is a local copy, so no table has to be
        // held open here as for WAE.
        if (DbEngineRunning() && FindPrefixEntry(key, &entry) == 0)
            keep(AddDxccMarker(GetShortStr(entry.Locator, 6), OemToAnsiUmlauts(GetShortStr(entry.CountryName, 30)),
                               host, *picture, categories, key, confirmed, band, modeClass, markers));
    }
    if ((categories & QsoMarkerWae) != 0 && DbEngineRunning() && OpenPrefixFile()) {
        // The prefix table stays open so that the record found is still in its buffer.
        std::string locator, name;
        // When nothing is found the locator stays empty, and AddLocatorPointMarker then makes no
        // marker. The strings are copied out before the table is closed.
        if (FindWaeEntry(key)) {
            locator = GetShortStr(PrefixBuffer->Locator, 6);
            name = OemToAnsiUmlauts(GetShortStr(PrefixBuffer->CountryName, 30));
        }
        ClosePrefixFile();
        keep(AddLocatorPointMarker(locator, name, host, *picture, categories, key, confirmed, band, modeClass,
                                   markers));
    }
    // The database supplies just the name. The position comes from the fixed table, so the marker
    // is made even when the state file cannot be opened.
    if ((categories & QsoMarkerUsState) != 0) {
        std::string name;
        if (DbEngineRunning() && OpenUsStateFile()) {
            if (FindUsState(key))
                name = OemToAnsiUmlauts(TrimWhite(GetShortStr(UsStateBuffer + 7, 25)));
            CloseUsStateFile();
        }
        keep(AddUsStateMarker(name, host, *picture, categories, key, confirmed, band, modeClass, markers));
    }
    // Here the key is itself the locator, so this works without the database.
    if ((categories & QsoMarkerLocator) != 0)
        keep(AddLocatorPointMarker(key, "", host, *picture, categories, key, confirmed, band, modeClass, markers));
}
