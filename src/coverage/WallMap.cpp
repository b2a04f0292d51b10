#include "coverage/WallMap.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace wabrin {

CWallMap::CWallMap(int width, int height)
    : m_nWidth(std::max(width, 0)), m_nHeight(std::max(height, 0)), m_nWords((m_nWidth + 63) / 64),
      m_bits(static_cast<std::size_t>(m_nWords) * m_nHeight, 0) {}

CWallMap::CWallMap(int width, int height, const std::vector<std::uint8_t>& dark)
    : CWallMap(width, height) {
    const std::size_t n = static_cast<std::size_t>(m_nWidth) * m_nHeight;
    if (dark.size() < n) {
        *this = CWallMap();
        return;
    }
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x) {
            if (!dark[static_cast<std::size_t>(y) * m_nWidth + x])
                continue;
            for (int j = std::max(0, y - 1); j <= std::min(m_nHeight - 1, y + 1); ++j)
                for (int i = std::max(0, x - 1); i <= std::min(m_nWidth - 1, x + 1); ++i)
                    m_bits[static_cast<std::size_t>(j) * m_nWords + (i >> 6)] |= std::uint64_t{1}
                                                                                 << (i & 63);
        }
    FindClearTiles();
}

void CWallMap::FindClearTiles() {
    const int tile = 1 << kTileShift;
    m_nTilesAcross = (m_nWidth + tile - 1) / tile;
    const int across = m_nTilesAcross, down = (m_nHeight + tile - 1) / tile;
    constexpr std::uint8_t kFar = 255;
    m_clearance.assign(static_cast<std::size_t>(across) * down, kFar);
    const int perWord = 64 / tile;
    const std::uint64_t mask = (std::uint64_t{1} << tile) - 1;
    for (int y = 0; y < m_nHeight; ++y)
        for (int w = 0; w < m_nWords; ++w)
            if (const std::uint64_t word = m_bits[static_cast<std::size_t>(y) * m_nWords + w]) {
                // No bit is set past the width.
                for (int part = 0; part < perWord; ++part)
                    if (word >> (tile * part) & mask)
                        m_clearance[static_cast<std::size_t>(y >> kTileShift) * across +
                                    static_cast<std::size_t>(perWord * w + part)] = 0;
            }
    // The distance most of across and down, in two passes over the tiles (each tile from
    // its neighbours already passed: above and to the left, then below and to the right).
    const auto at = [&](int i, int j) -> std::uint8_t& {
        return m_clearance[static_cast<std::size_t>(j) * across + i];
    };
    const auto from = [&](int i, int j, int di, int dj) {
        const int u = i + di, v = j + dj;
        if (u >= 0 && v >= 0 && u < across && v < down && at(u, v) < at(i, j) - 1)
            at(i, j) = static_cast<std::uint8_t>(at(u, v) + 1);
    };
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) {
            from(i, j, -1, 0);
            from(i, j, -1, -1);
            from(i, j, 0, -1);
            from(i, j, 1, -1);
        }
    for (int j = down - 1; j >= 0; --j)
        for (int i = across - 1; i >= 0; --i) {
            from(i, j, 1, 0);
            from(i, j, 1, 1);
            from(i, j, 0, 1);
            from(i, j, -1, 1);
        }
}

int CWallMap::SteppedCrossings(double x0, double y0, double x1, double y1) const {
    const double dx = x1 - x0, dy = y1 - y0;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    if (steps == 0)
        return 0;
    const double sx = dx / steps, sy = dy / steps;
    int count = 0;
    bool bIn = Dark(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)));
    double x = x0, y = y0;
    for (int k = 1; k <= steps; ++k) {
        x += sx;
        y += sy;
        const bool bDark = Dark(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        if (bDark && !bIn)
            ++count;
        bIn = bDark;
    }
    return count;
}

namespace {

// A coordinate rounded as lround rounds it (half away from zero), inline; bEdge when it lies
// within `slack` of a rounding edge, `other` then the pixel on the edge's other side.
struct Rounded {
    long at;
    bool bEdge;
    long other;
};
inline Rounded Round(double v, double slack) {
    const auto whole = static_cast<long>(v);            // towards zero
    const double rest = v - static_cast<double>(whole); // exact
    Rounded r{whole + (rest >= 0.5) - (rest <= -0.5), false, 0};
    if (std::fabs(std::fabs(rest) - 0.5) <= slack) {
        r.bEdge = true;
        const long beyond = rest > 0 ? whole + 1 : whole - 1;
        r.other = r.at == whole ? beyond : whole;
    }
    return r;
}

} // namespace

int CWallMap::Crossings(double x0, double y0, double x1, double y1) const {
    if (Empty())
        return 0;
    const double dx = x1 - x0, dy = y1 - y0;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    if (steps == 0)
        return 0;
    const double sx = dx / steps, sy = dy / steps;
    // A path is the running sum of its steps, rounded to pixels, each step at most a pixel
    // each way. Step k is taken as x0 + k sx here, so that the clear stretches can be
    // passed over; it lies within `slack` of the running sum (each addition rounds by half
    // a unit in the last place of the sum, at most that of the larger end plus two
    // pixels), so where no rounding edge lies within the slack both round alike.
    const double largest = std::max({std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1)});
    const double slack = (steps + 8.0) * (largest + 2) * std::ldexp(1.0, -51);
    if (!(slack < 0.25) || largest > 1e9)
        return SteppedCrossings(x0, y0, x1, y1);
    constexpr long kTile = 1 << kTileShift;
    // Well off the plan: every pixel within this many of it is off the plan too.
    constexpr long kOff = 32;
    int count = 0;
    bool bIn = Dark(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)));
    for (int k = 1; k <= steps;) {
        const Rounded rx = Round(x0 + k * sx, slack), ry = Round(y0 + k * sy, slack);
        const long px = rx.at, py = ry.at;
        // Steps k + j stand within j + 1 pixels of (px, py) (the running sum's pixel of step
        // k within one of it, then at most a pixel a step): in a tile of clearance c the
        // next kTile (c - 1) steps stand on clear pixels.
        if (px >= 0 && py >= 0 && px < m_nWidth && py < m_nHeight) {
            const int clearance =
                m_clearance[static_cast<std::size_t>(py >> kTileShift) * m_nTilesAcross +
                            static_cast<std::size_t>(px >> kTileShift)];
            if (clearance > 1) {
                bIn = false;
                k += static_cast<int>(kTile) * (clearance - 1);
                continue;
            }
        } else if (px < -kOff || py < -kOff || px >= m_nWidth + kOff || py >= m_nHeight + kOff) {
            bIn = false;
            k += static_cast<int>(kOff);
            continue;
        }
        const bool bDark = Dark(static_cast<int>(px), static_cast<int>(py));
        if (rx.bEdge || ry.bEdge) {
            // Near a rounding edge: the running sum's pixel is one of these. Only where they
            // differ does it take the running sum itself.
            for (const long cx : {px, rx.bEdge ? rx.other : px})
                for (const long cy : {py, ry.bEdge ? ry.other : py})
                    if (Dark(static_cast<int>(cx), static_cast<int>(cy)) != bDark)
                        return SteppedCrossings(x0, y0, x1, y1);
        }
        if (bDark && !bIn)
            ++count;
        bIn = bDark;
        ++k;
    }
    return count;
}

namespace {

using Row = std::vector<std::uint8_t>;

// Whether every pixel of the row within `radius` each way is set (erode) or any is
// (dilate); the window is cut at the row's ends.
void AlongRow(const Row& in, Row& out, int radius, bool bErode) {
    const int length = static_cast<int>(in.size());
    int count = 0; // set pixels in the window
    for (int i = 0; i < std::min(radius, length); ++i)
        count += in[i] != 0;
    for (int i = 0; i < length; ++i) {
        if (i + radius < length)
            count += in[i + radius] != 0;
        if (i - radius - 1 >= 0)
            count -= in[i - radius - 1] != 0;
        const int window = std::min(length - 1, i + radius) - std::max(0, i - radius) + 1;
        out[i] = bErode ? count == window : count > 0;
    }
}

// The same down the columns, over rows pushed in order: each row is handed on once the rows
// within `radius` below it have come (the window cut at the picture's top and bottom).
// Holds 2 radius + 1 rows and a count per column.
class CDownColumns {
public:
    using Emit = std::function<void(int y, const Row& row)>;
    CDownColumns(int width, int height, int radius, bool bErode, Emit emit)
        : m_nHeight(height), m_nRadius(radius), m_bErode(bErode), m_emit(std::move(emit)),
          m_ring(static_cast<std::size_t>(2 * radius + 1), Row(static_cast<std::size_t>(width))),
          m_count(static_cast<std::size_t>(width), 0), m_out(static_cast<std::size_t>(width)) {}

    void Push(const Row& row) {
        const int k = m_nPushed++;
        const int span = 2 * m_nRadius + 1;
        Row& slot = m_ring[static_cast<std::size_t>(k % span)];
        if (k >= span) // row k - span leaves the window
            Take(slot, -1);
        slot = row;
        Take(slot, 1);
        if (k - m_nRadius >= 0)
            Hand(k - m_nRadius, k);
    }
    // The last rows, whose windows reach past the bottom.
    void Finish() {
        const int span = 2 * m_nRadius + 1;
        for (int y = std::max(0, m_nHeight - m_nRadius); y < m_nHeight; ++y) {
            if (const int gone = y - m_nRadius - 1; gone >= 0)
                Take(m_ring[static_cast<std::size_t>(gone % span)], -1);
            Hand(y, m_nHeight - 1);
        }
    }

private:
    void Take(const Row& row, int sign) {
        for (std::size_t x = 0; x < row.size(); ++x)
            m_count[x] += sign * (row[x] != 0);
    }
    void Hand(int y, int last) {
        const int window = last - std::max(0, y - m_nRadius) + 1;
        for (std::size_t x = 0; x < m_out.size(); ++x)
            m_out[x] = m_bErode ? m_count[x] == window : m_count[x] > 0;
        m_emit(y, m_out);
    }

    int m_nHeight;
    int m_nRadius;
    bool m_bErode;
    Emit m_emit;
    std::vector<Row> m_ring; // row k at k % (2 radius + 1)
    std::vector<int> m_count;
    Row m_out;
    int m_nPushed = 0;
};

} // namespace

// Streams a picture's rows through the opening and the widening into the map's bits.
class CWallRows {
public:
    static CWallMap Make(int width, int height, const LuminanceRows& rows, int thinnest) {
        CWallMap map(width, height);
        // The opening's square of `thinnest` pixels (radius (thinnest - 1) / 2 each way), its
        // dilation and the map's widening by a pixel in one dilation a pixel wider: dilating
        // by two squares is dilating by the square as wide as both.
        const int radius = std::max(0, (thinnest - 1) / 2);
        Row eroded(static_cast<std::size_t>(width)), dilated(static_cast<std::size_t>(width));
        CDownColumns widen(width, height, radius + 1, false, [&](int y, const Row& row) {
            std::uint64_t* pWords = map.m_bits.data() + static_cast<std::size_t>(y) * map.m_nWords;
            for (int x = 0; x < width; ++x)
                if (row[static_cast<std::size_t>(x)])
                    pWords[x >> 6] |= std::uint64_t{1} << (x & 63);
        });
        CDownColumns erode(width, height, radius, true, [&](int, const Row& row) {
            AlongRow(row, dilated, radius + 1, false);
            widen.Push(dilated);
        });
        // About a megabyte of the picture's luminance at a time.
        const int band = std::max(1, std::min(height, (1 << 20) / width));
        std::vector<std::uint8_t> luminance(static_cast<std::size_t>(band) * width);
        Row dark(static_cast<std::size_t>(width));
        for (int y0 = 0; y0 < height; y0 += band) {
            const int n = std::min(band, height - y0);
            rows(y0, n, luminance.data());
            for (int j = 0; j < n; ++j) {
                const std::uint8_t* pLine = luminance.data() + static_cast<std::size_t>(j) * width;
                for (int x = 0; x < width; ++x)
                    dark[static_cast<std::size_t>(x)] = pLine[x] <= kWallDarkness;
                AlongRow(dark, eroded, radius, true);
                erode.Push(eroded);
            }
        }
        erode.Finish();
        widen.Finish();
        map.FindClearTiles();
        return map;
    }
};

CWallMap WallsOfPicture(int width, int height, const LuminanceRows& rows, int thinnest) {
    if (width <= 0 || height <= 0 || !rows)
        return {};
    return CWallRows::Make(width, height, rows, thinnest);
}

CWallMap WallsOfPicture(int width, int height, const std::vector<std::uint8_t>& luminance,
                        int thinnest) {
    if (width <= 0 || height <= 0 || luminance.size() < static_cast<std::size_t>(width) * height)
        return {};
    return WallsOfPicture(
        width, height,
        [&](int y, int n, std::uint8_t* out) {
            std::copy_n(luminance.data() + static_cast<std::size_t>(y) * width,
                        static_cast<std::size_t>(n) * width, out);
        },
        thinnest);
}

} // namespace wabrin
