#include "mapview/ShrinkPicture.h"

#include "coverage/Threads.h"

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace wabrin {
namespace {

// Along an axis of n source pixels shrunk to m (m <= n), in units of 1/m of a source
// pixel: result pixel i covers [i n, (i + 1) n) and source pixel c covers [c m, (c + 1) m),
// so each weight is the length they share, whole numbers that add up to n for every
// result pixel.
struct Shares {
    std::vector<int> first;             // per result pixel, its first source pixel
    std::vector<int> at;                // where its weights start in weights
    std::vector<std::uint32_t> weights; // per source pixel it covers, in order
    Shares(int n, int m) : first(m), at(m + 1) {
        for (int i = 0; i < m; ++i) {
            const std::int64_t lo = std::int64_t{i} * n, hi = lo + n;
            first[i] = static_cast<int>(lo / m);
            at[i] = static_cast<int>(weights.size());
            for (std::int64_t c = lo / m; c * m < hi; ++c)
                weights.push_back(
                    static_cast<std::uint32_t>(std::min(hi, (c + 1) * m) - std::max(lo, c * m)));
        }
        at[m] = static_cast<int>(weights.size());
    }
};

// Where a source row's weight goes: to result row y0 and, when it is cut by that row's
// lower edge, the rest to y0 + 1.
struct RowShare {
    int y0;
    std::uint32_t w0, w1;
};
RowShare ShareOfRow(int r, int n, int m) {
    const std::int64_t lo = std::int64_t{r} * m, hi = lo + m;
    const std::int64_t y0 = lo / n;
    const std::int64_t end0 = std::min(hi, (y0 + 1) * n);
    return {static_cast<int>(y0), static_cast<std::uint32_t>(end0 - lo),
            static_cast<std::uint32_t>(hi - end0)};
}

struct Layout {
    int bytes;            // per pixel
    int red, green, blue; // where each channel lies in a pixel
};

class CBandShrinker {
public:
    // pResult: the result's pixels (nResultStride bytes a row), taken once before the bands
    // start, so that no band asks the image to detach.
    CBandShrinker(const QImage& source, QSize result, std::uint8_t* pResult,
                  std::size_t nResultStride, const Shares& columns, Layout layout)
        : m_source(source), m_result(result), m_pResult(pResult), m_nResultStride(nResultStride),
          m_columns(columns), m_layout(layout),
          m_nRowBytes(static_cast<std::size_t>(source.width()) * layout.bytes),
          m_current(m_nRowBytes), m_next(m_nRowBytes) {}

    // Result rows [top, bottom): every source row under them, once each, added into the
    // row being made and the one after it.
    void Run(int top, int bottom) {
        const int n = m_source.height(), m = m_result.height();
        const int firstRow = static_cast<int>(std::int64_t{top} * n / m);
        const int endRow =
            static_cast<int>((std::int64_t{bottom} * n + m - 1) / m); // past the last one
        m_nRow = top;
        std::fill(m_current.begin(), m_current.end(), 0u);
        std::fill(m_next.begin(), m_next.end(), 0u);
        for (int r = firstRow; r < endRow; ++r) {
            const RowShare share = ShareOfRow(r, n, m);
            while (share.y0 > m_nRow && m_nRow < bottom)
                Finish();
            if (m_nRow >= bottom)
                break;
            const std::uint8_t* row = m_source.constScanLine(r);
            if (share.y0 == m_nRow)
                Add(m_current, row, share.w0);
            if (share.w1 > 0 && share.y0 + 1 == m_nRow)
                Add(m_current, row, share.w1);
            else if (share.w1 > 0 && share.y0 + 1 < bottom)
                Add(m_next, row, share.w1);
        }
        while (m_nRow < bottom)
            Finish();
    }

private:
    void Add(std::vector<std::uint32_t>& sums, const std::uint8_t* row, std::uint32_t w) {
        std::uint32_t* s = sums.data();
        for (std::size_t k = 0; k < m_nRowBytes; ++k)
            s[k] += w * row[k];
    }

    // Averages the finished row across and writes it; the next row's sums become the
    // current ones.
    void Finish() {
        const Shares& cols = m_columns;
        const int m = m_result.width();
        const double scale =
            1.0 / (double(m_source.width()) * m_source.height()); // a pixel's weights' total
        auto* out = reinterpret_cast<QRgb*>(m_pResult + std::size_t(m_nRow) * m_nResultStride);
        const Layout& l = m_layout;
        for (int x = 0; x < m; ++x) {
            std::uint64_t r = 0, g = 0, b = 0;
            const std::uint32_t* p = m_current.data() + std::size_t(cols.first[x]) * l.bytes;
            for (int k = cols.at[x]; k < cols.at[x + 1]; ++k, p += l.bytes) {
                const std::uint64_t w = cols.weights[k];
                r += w * p[l.red];
                g += w * p[l.green];
                b += w * p[l.blue];
            }
            const auto level = [scale](std::uint64_t sum) {
                return static_cast<int>(double(sum) * scale + 0.5);
            };
            out[x] = qRgb(level(r), level(g), level(b));
        }
        m_current.swap(m_next);
        std::fill(m_next.begin(), m_next.end(), 0u);
        ++m_nRow;
    }

    const QImage& m_source;
    QSize m_result;
    std::uint8_t* m_pResult;
    std::size_t m_nResultStride;
    const Shares& m_columns;
    Layout m_layout;
    std::size_t m_nRowBytes;
    std::vector<std::uint32_t> m_current, m_next; // sums by source byte, of two result rows
    int m_nRow = 0;
};

bool LayoutOf(QImage::Format format, Layout& layout) {
    switch (format) {
    case QImage::Format_RGB888:
        layout = {3, 0, 1, 2};
        return true;
    case QImage::Format_BGR888:
        layout = {3, 2, 1, 0};
        return true;
    case QImage::Format_RGB32: // 0xffRRGGBB as a 32-bit word
        layout =
            QSysInfo::ByteOrder == QSysInfo::LittleEndian ? Layout{4, 2, 1, 0} : Layout{4, 1, 2, 3};
        return true;
    default:
        return false;
    }
}

} // namespace

bool CanShrink(const QImage& source, QSize size) {
    Layout layout;
    return !source.isNull() && !size.isEmpty() && size.width() <= source.width() &&
           size.height() <= source.height() && LayoutOf(source.format(), layout);
}

QImage ShrinkPicture(const QImage& source, QSize size, int threads) {
    Layout layout;
    if (!CanShrink(source, size) || !LayoutOf(source.format(), layout))
        return {};
    QImage result(size, QImage::Format_RGB32);
    if (result.isNull())
        return result;
    const Shares columns(source.width(), size.width());
    // The sums stay below 255 n per source byte down a column (a row's weights add up to
    // n = the source's height), well within 32 bits for any plan.
    const int rows = size.height();
    const int bands = threads > 0 ? std::clamp(threads, 1, std::max(1, rows / 16))
                                  : ThreadsFor(rows / 16);
    std::uint8_t* pResult = result.bits();
    const auto nStride = static_cast<std::size_t>(result.bytesPerLine());
    RunOnThreads(bands, [&](int b) {
        CBandShrinker(source, size, pResult, nStride, columns, layout)
            .Run(static_cast<int>(std::int64_t{rows} * b / bands),
                 static_cast<int>(std::int64_t{rows} * (b + 1) / bands));
    });
    return result;
}

} // namespace wabrin
