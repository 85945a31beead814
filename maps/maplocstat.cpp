#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "maps/maprender.h"
#include "maps/mapstyle.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

int R(double v) {
    return static_cast<int>(std::lround(v));
}

// The south-west corner and the size in degrees of a 4- or 6-character locator.
bool LocatorCell(std::string loc, size_t chars, double& lon, double& lat, double& w, double& h) {
    if (loc.size() != chars) return false;
    for (char& c : loc)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (loc[0] < 'A' || loc[0] > 'R' || loc[1] < 'A' || loc[1] > 'R') return false;
    if (loc[2] < '0' || loc[2] > '9' || loc[3] < '0' || loc[3] > '9') return false;
    lon = (loc[0] - 'A') * 20.0 - 180 + (loc[2] - '0') * 2.0;
    lat = (loc[1] - 'A') * 10.0 - 90 + (loc[3] - '0');
    w = 2;
    h = 1;
    if (chars == 6) {
        if (loc[4] < 'A' || loc[4] > 'X' || loc[5] < 'A' || loc[5] > 'X') return false;
        lon += (loc[4] - 'A') * 5.0 / 60;
        lat += (loc[5] - 'A') * 2.5 / 60;
        w = 5.0 / 60;
        h = 2.5 / 60;
    }
    return true;
}

void MarkCell(QPainter& p, const QRect& cell, TColor colour, int viewW, int viewH) {
    if (cell.right() < 0 || cell.bottom() < 0 || cell.left() >= viewW || cell.top() >= viewH) return;
    if (cell.height() > 4 && LocStatFramesSetting) {
        const QPen pen = p.pen();
        const QBrush brush = p.brush();
        QPen frame(MapQColor(colour));
        frame.setWidth(2);
        frame.setJoinStyle(Qt::MiterJoin);
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell.adjusted(1, 1, -1, -1));
        p.setPen(pen);
        p.setBrush(brush);
        return;
    }
    p.fillRect(cell, MapQColor(colour));
}

} // namespace

int MapLocatorStatistics(int slot, TMapPictures& pic, bool dl) {
    if (pic.Painter == nullptr || !DbEngineRunning()) return 0;
    const int savedStatus = DbShellStatus;
    if (!OpenStatisticsFile()) {
        DbShellStatus = savedStatus;
        return 0;
    }
    TMapViewSlot& s = MapViews[slot];
    const double z = s.Zoom;
    QPainter& p = *pic.Painter;
    // Another window of the logbook may be reading this file: its record stays as it was.
    const TStatRecord saved = *StatisticsBuffer;
    const char category = dl ? 'K' : 'M';
    const size_t chars = dl ? 6 : 4;
    const int worldWidth = R(z * MapWorldWidth);
    int marked = 0;
    // Key 3 is category, mode class, band and locator: the totals ('z', 'z') of the category follow
    // each other, so one walk finds every cell that has a record.
    StatisticsFile->ReadSearch(3, std::string(1, category) + "zz");
    while (DbShellStatus == 0) {
        const TStatRecord& r = *StatisticsBuffer;
        if (r.Category != category || r.ModeClass != 'z' || r.Band != 'z') break;
        double lon = 0, lat = 0, w = 0, h = 0;
        if (LocatorCell(TrimBlanks(GetShortStr(r.Entity, 8)), chars, lon, lat, w, h)) {
            const TColor colour = r.Confirmed >= 1 ? LocStatConfirmedColour : LocStatWorkedColour;
            QRect cell;
            if (dl) {
                const int x1 = R(((lon - 6) * 783 + 300) * z - s.ScrollX);
                const int x2 = R(((lon + w - 6) * 783 + 300) * z - s.ScrollX);
                const int y1 = R(((55 - (lat + h)) * 1306 - 10) * z - s.ScrollY);
                const int y2 = R(((55 - lat) * 1306 - 10) * z - s.ScrollY);
                cell = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
            } else {
                int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                MapLatLonToPixel(slot, lon, lat + h, x1, y1);
                MapLatLonToPixel(slot, lon + w, lat, x2, y2);
                // The east edge of a square at the map's seam lies on the other side.
                if (x2 <= x1) x2 = x1 + R(w * 72 * z);
                cell = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
                // A square across the map's edge shows on both sides.
                if (cell.right() >= worldWidth - s.ScrollX)
                    MarkCell(p, cell.translated(-worldWidth, 0), colour, pic.W, pic.H);
            }
            MarkCell(p, cell, colour, pic.W, pic.H);
            ++marked;
        }
        StatisticsFile->ReadNext(3);
    }
    *StatisticsBuffer = saved;
    CloseStatisticsFile();
    DbShellStatus = savedStatus;
    return marked;
}
