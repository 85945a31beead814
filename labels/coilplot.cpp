#include "labels/coilplot.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;
// A box larger than any page (2 m at 1200 dpi) is not plotted.
constexpr int LargestBox = 100000;
// The bits of one pass over the area: larger areas are plotted in bands of rows.
constexpr long long MaskBits = 64LL * 1024 * 1024;

// The nearest integer, the even one at a tie (the rounding mode is set by the caller).
int Nearest(long double v) {
    return static_cast<int>(std::rint(v));
}

// An interval of phases, in turns (0 .. 1 is one winding).
struct TTurns {
    long double From = 0, To = 0;
};

class TCoilPlotter {
public:
    TCoilPlotter(const TCoilPlotShape& coil, long long originX, long long originY)
        : H(coil.Height), Pc(coil.Pen), K(coil.StepsPerPixel), R((coil.Width - (Pc + 1)) / 2),
          HalfW(coil.Width / 2), Ox(originX), Oy(originY) {
        const long double aH = coil.AngleH * 2 * Pi / 360;
        const long double aV = coil.AngleV * 2 * Pi / 360;
        CosH = std::cos(aH);
        CosV = std::cos(aV);
        P = (H - 2) / coil.Windings;
        Steps = static_cast<long long>(H) * K;
        CosHD = static_cast<double>(CosH);
        CosVD = static_cast<double>(CosV);
    }

    // Plots into the rows and columns [left, right) x [top, bottom); the steps worked out.
    long long Plot(long long left, long long top, long long right, long long bottom,
                   const std::function<void(int, int, int)>& fill);

private:
    int H, Pc, K, R, HalfW;
    long long Ox, Oy;
    long double CosH = 0, CosV = 0, P = 0;
    long long Steps = 0;

    // The mask of the part being plotted and the diagonal runs waiting to be put into it.
    long long MLeft = 0, MTop = 0, MWidth = 0, MHeight = 0;
    size_t WordsPerRow = 0;
    std::vector<uint64_t> Mask;
    long long DiagonalBase = 0;
    std::vector<std::pair<long long, long long>> Pending; // per diagonal: rows [first, end)

    // The phase in extended precision, its sine and cosine in double, a tenth of the cost: where the
    // values are not close to halfway between two pixels, they round as the extended ones do.
    double CosHD = 0, CosVD = 0;

    long double Phase(long long i) const {
        const long double turns = i / (P * K);
        return turns - std::floor(turns);
    }
    void Point(long long i, int& xs, int& ys) const {
        const double a = static_cast<double>(Phase(i) * 2 * Pi);
        const double sa = std::sin(a), ca = std::cos(a);
        const double x = R * ca - CosHD * R * sa;
        const double y = static_cast<double>(i) / K + CosVD * R * sa;
        if (std::fabs(x - std::floor(x) - 0.5) > 1e-6 && std::fabs(y - std::floor(y) - 0.5) > 1e-6) {
            xs = static_cast<int>(std::lrint(x)) + HalfW;
            ys = static_cast<int>(std::lrint(y));
            return;
        }
        ExactPoint(i, xs, ys);
    }
    // The unrounded row of a step's point (double precision).
    long double Row(long long i) const {
        const double a = static_cast<double>(Phase(i) * 2 * Pi);
        return static_cast<double>(i) / K + CosVD * R * std::sin(a);
    }
    void ExactPoint(long long i, int& xs, int& ys) const {
        const long double a = Phase(i) * 2 * Pi;
        const long double sa = std::sin(a), ca = std::cos(a);
        xs = Nearest(R * ca - CosH * R * sa) + HalfW;
        ys = Nearest(static_cast<long double>(i) / K + CosV * R * sa);
    }
    void AddRun(long long diagonal, long long first, long long end);
    void PutRun(long long diagonal, long long first, long long end);
};

long long TCoilPlotter::Plot(long long left, long long top, long long right, long long bottom,
                             const std::function<void(int, int, int)>& fill) {
    // What the points can reach: the box, the loops' swing and the pen's run.
    const long double swingX = std::hypot(static_cast<long double>(R), CosH * R);
    const long double swingY = std::fabs(CosV * R);
    left = std::max({left, Ox, Ox + HalfW - static_cast<long long>(swingX) - 2});
    right = std::min(right, Ox + HalfW + static_cast<long long>(swingX) + 2 + Pc);
    top = std::max({top, Oy, Oy - static_cast<long long>(swingY) - 2});
    bottom = std::min(bottom, Oy + H + static_cast<long long>(swingY) + 2 + Pc);
    if (left >= right || top >= bottom) return 0;

    // The point of a step must lie where its run can reach the part: xs and ys in these ranges, the
    // unrounded values within half a pixel (one and a half, for safety) of them.
    const long double xLow = left - Pc + 1 - Ox - HalfW - 1.5L, xHigh = right - 1 - Ox - HalfW + 1.5L;
    const long double yLow = std::max<long double>(top - Pc + 1 - Oy, 0) - 1.5L,
                      yHigh = bottom - 1 - Oy + 1.5L;
    // Rows: a step's point is within swingY of its row i / k.
    const long double firstStep = std::floor((yLow - swingY) * K) - 1;
    const long double endStep = std::ceil((yHigh + swingY) * K) + 2;
    const long long first = static_cast<long long>(std::clamp<long double>(firstStep, 0, Steps));
    const long long end = static_cast<long long>(std::clamp<long double>(endStep, 0, Steps));
    if (first >= end) return 0;

    // Phases: the point's unrounded x is swingX cos(a + phi).
    std::vector<TTurns> turns;
    bool everyPhase = false;
    if (swingX < 1e-9L) {
        if (xLow > 0 || xHigh < 0) return 0;
        everyPhase = true;
    } else {
        const long double u0 = xLow / swingX, u1 = xHigh / swingX;
        if (u0 > 1 || u1 < -1) return 0;
        if (u0 <= -1 && u1 >= 1) {
            everyPhase = true;
        } else {
            const long double phi = std::atan2(CosH * R, static_cast<long double>(R));
            const long double near = std::acos(std::min<long double>(u1, 1));
            const long double far = std::acos(std::max<long double>(u0, -1));
            const long double margin = 1e-9L;
            for (const TTurns t : {TTurns{(near - phi) / (2 * Pi), (far - phi) / (2 * Pi)},
                                   TTurns{(-far - phi) / (2 * Pi), (-near - phi) / (2 * Pi)}}) {
                const long double from = t.From - margin;
                const long double start = from - std::floor(from);
                turns.push_back({start, start + (t.To - t.From) + 2 * margin});
            }
            std::sort(turns.begin(), turns.end(),
                      [](const TTurns& a, const TTurns& b) { return a.From < b.From; });
        }
    }

    MLeft = left;
    MTop = top;
    MWidth = right - left;
    MHeight = bottom - top;
    WordsPerRow = static_cast<size_t>((MWidth + 63) / 64);
    Mask.assign(WordsPerRow * static_cast<size_t>(MHeight), 0);
    // The diagonals x - y that cross the part (whatever the pen, a run touches the part only there).
    DiagonalBase = left - bottom;
    Pending.assign(static_cast<size_t>(MWidth + MHeight + 1), {0, 0});

    long long worked = 0;
    int lastX = -1, lastY = -1;
    auto step = [&](long long i) {
        ++worked;
        int xs = 0, ys = 0;
        Point(i, xs, ys);
        if (xs < 0 || ys < 0) return;
        // Many steps fall on the pixel of the one before: its run is there already.
        if (xs == lastX && ys == lastY) return;
        lastX = xs;
        lastY = ys;
        const long long px = Ox + xs, py = Oy + ys;
        const long long from = std::max({0LL, left - px, top - py});
        const long long to = std::min({static_cast<long long>(Pc), right - px, bottom - py});
        if (from < to) AddRun(px - py, py + from, py + to);
    };
    auto inTurns = [&](long double phase) {
        for (const TTurns& range : turns)
            if ((phase >= range.From && phase <= range.To) ||
                (phase + 1 >= range.From && phase + 1 <= range.To))
                return true;
        return false;
    };
    const long double perWinding = P * K;
    // Where a step's row moves by less than a pixel per step, a stretch of steps whose middle stands
    // far enough from the rows of the part is passed over whole.
    const long double rowsPerStep = 1.0L / K + std::fabs(CosV * R) * 2 * Pi / perWinding;
    const std::function<void(long long, long long)> visit = [&](long long from, long long to) {
        while (rowsPerStep <= 1 && to - from > 64) {
            const long long middle = from + (to - from) / 2;
            const long double spread = rowsPerStep * (to - from) / 2 + 2;
            const long double row = Row(middle);
            if (row + spread < yLow || row - spread > yHigh) return;
            visit(from, middle);
            from = middle;
        }
        for (long long i = from; i < to; ++i)
            step(i);
    };
    if (everyPhase) {
        visit(first, end);
    } else if (perWinding < 64) {
        // Few steps to a winding: a look at each step's phase is cheaper than its point. The phase
        // moves on by the same part of a turn with each step (worked out anew now and then, so that
        // the sums stay well inside the ranges' margins).
        const long double advance = 1 / perWinding - std::floor(1 / perWinding);
        long double phase = 0;
        for (long long i = first; i < end; ++i) {
            if ((i - first) % 4096 == 0) {
                phase = Phase(i);
            } else {
                phase += advance;
                if (phase >= 1) phase -= 1;
            }
            if (inTurns(phase)) step(i);
        }
    } else {
        // Many steps to a winding: only the runs of steps whose phases fall in the ranges.
        long long next = first;
        const long long lastWinding = static_cast<long long>(std::floor((end - 1) / perWinding)) + 1;
        for (long long n = static_cast<long long>(std::floor(first / perWinding)) - 1; n <= lastWinding; ++n)
            for (const TTurns& range : turns) {
                const long double from = std::floor((n + range.From) * perWinding) - 2;
                const long double to = std::ceil((n + range.To) * perWinding) + 3;
                const long long a =
                    std::max(next, static_cast<long long>(std::clamp<long double>(from, 0, Steps)));
                const long long b =
                    std::min(end, static_cast<long long>(std::clamp<long double>(to, 0, Steps)));
                if (a < b) visit(a, b);
                next = std::max(next, b);
            }
    }
    for (size_t d = 0; d < Pending.size(); ++d)
        if (Pending[d].first < Pending[d].second)
            PutRun(DiagonalBase + static_cast<long long>(d), Pending[d].first, Pending[d].second);

    // Each row's runs of set pixels, as one fill each.
    for (long long y = 0; y < MHeight; ++y) {
        const uint64_t* row = Mask.data() + static_cast<size_t>(y) * WordsPerRow;
        long long x = 0;
        while (x < MWidth) {
            const size_t word = static_cast<size_t>(x / 64);
            const uint64_t bits = row[word] >> (x % 64);
            if (bits == 0) {
                x = static_cast<long long>(word + 1) * 64;
                continue;
            }
            x += __builtin_ctzll(bits);
            if (x >= MWidth) break;
            long long runEnd = x;
            while (runEnd < MWidth && ((row[runEnd / 64] >> (runEnd % 64)) & 1) != 0)
                ++runEnd;
            fill(static_cast<int>(MLeft + x), static_cast<int>(MTop + y), static_cast<int>(runEnd - x));
            x = runEnd;
        }
    }
    return worked;
}

// A run on a diagonal joins the one waiting there when they touch; otherwise that one goes into the
// mask and this one waits.
void TCoilPlotter::AddRun(long long diagonal, long long first, long long end) {
    std::pair<long long, long long>& waiting = Pending[static_cast<size_t>(diagonal - DiagonalBase)];
    if (waiting.first < waiting.second && first <= waiting.second && end >= waiting.first) {
        waiting.first = std::min(waiting.first, first);
        waiting.second = std::max(waiting.second, end);
        return;
    }
    if (waiting.first < waiting.second) PutRun(diagonal, waiting.first, waiting.second);
    waiting = {first, end};
}

void TCoilPlotter::PutRun(long long diagonal, long long first, long long end) {
    for (long long y = first; y < end; ++y) {
        const long long x = y + diagonal - MLeft;
        Mask[static_cast<size_t>(y - MTop) * WordsPerRow + static_cast<size_t>(x / 64)] |= uint64_t{1}
                                                                                           << (x % 64);
    }
}

} // namespace

long long PlotCoil(const TCoilPlotShape& coil, const TCoilPlotArea& area,
                   const std::function<void(int x, int y, int n)>& fill) {
    // No windings, a box too low for one pixel per winding, angles that are no numbers or a pen of no
    // width draw nothing rather than dividing by zero.
    if (!(coil.Windings > 0) || !std::isfinite(coil.Windings) || !std::isfinite(coil.AngleH) ||
        !std::isfinite(coil.AngleV) || coil.Height <= 2 || coil.StepsPerPixel <= 0 || coil.Pen <= 0)
        return 0;
    if (coil.Height > LargestBox || coil.Width > LargestBox) return 0;
    if (!((coil.Height - 2) / coil.Windings > 0)) return 0;
    if (area.Left >= area.Right || area.Top >= area.Bottom) return 0;
    const int prevRound = std::fegetround();
    std::fesetround(FE_TONEAREST);
    TCoilPlotter plotter(coil, area.OriginX, area.OriginY);
    // A part of more pixels than the mask holds is plotted in bands of rows.
    const long long width = static_cast<long long>(area.Right) - area.Left;
    const long long band = std::max(1LL, MaskBits / width);
    long long worked = 0;
    for (long long top = area.Top; top < area.Bottom; top += band)
        worked +=
            plotter.Plot(area.Left, top, area.Right, std::min<long long>(area.Bottom, top + band), fill);
    std::fesetround(prevRound);
    return worked;
}
