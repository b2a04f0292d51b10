/*
 * Keeps a packed bitmap with one bit per pixel and 64 pixels per 64-bit word, storing rows one
 * after another. Reset must run before the other calls, because spans index m_bits by row and word
 * count. Each span call clips to the picture, then walks the words it touches, masking the partial
 * first and last words. Rectangle calls run one span per clipped row. A span that falls wholly
 * outside counts as covered and covers nothing.
 */
#include "ui/OcclusionMask.h"

#include <algorithm>

namespace wabrin {
namespace {
// The bits of columns first..last (0..63) of one word.
std::uint64_t WordMask(int first, int last) {
    // With first 3 and last 5, the left shift keeps bits 3..63 and the right shift by 58 keeps
    // bits 0..5, so the result is bits 3..5; with 0 and 63 both shifts are by zero and every bit
    // is set.
    return (~std::uint64_t{0} << first) & (~std::uint64_t{0} >> (63 - last));
}
} // namespace

void COcclusionMask::Reset(int nWidth, int nHeight) {
    m_nWidth = std::max(nWidth, 0);
    m_nHeight = std::max(nHeight, 0);
    // Rounds up, so a width of 65 takes 2 words per row.
    m_nWords = (m_nWidth + 63) / 64;
    m_bits.assign(static_cast<std::size_t>(m_nWords) * static_cast<std::size_t>(m_nHeight), 0);
}

bool COcclusionMask::ClipSpan(int y, int& x0, int& x1) const {
    if (y < 0 || y >= m_nHeight)
        return false;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, m_nWidth - 1);
    return x0 <= x1;
}

bool COcclusionMask::SpanCovered(int y, int x0, int n) const {
    // An n of zero or less makes x1 fall below x0, and clipping only raises x0 and lowers x1, so
    // ClipSpan fails and the span counts as covered.
    int x1 = x0 + n - 1;
    if (!ClipSpan(y, x0, x1))
        return true;
    const std::uint64_t* pRow = m_bits.data() + static_cast<std::size_t>(y) * m_nWords;
    const int w0 = x0 >> 6, w1 = x1 >> 6;
    for (int w = w0; w <= w1; ++w) {
        // For x0 60 and x1 70, word 0 is tested against bits 60..63 and word 1 against bits 0..6.
        const std::uint64_t mask = WordMask(w == w0 ? x0 & 63 : 0, w == w1 ? x1 & 63 : 63);
        if ((pRow[w] & mask) != mask)
            return false;
    }
    return true;
}

void COcclusionMask::CoverSpan(int y, int x0, int n) {
    int x1 = x0 + n - 1;
    if (!ClipSpan(y, x0, x1))
        return;
    std::uint64_t* pRow = m_bits.data() + static_cast<std::size_t>(y) * m_nWords;
    const int w0 = x0 >> 6, w1 = x1 >> 6;
    for (int w = w0; w <= w1; ++w)
        pRow[w] |= WordMask(w == w0 ? x0 & 63 : 0, w == w1 ? x1 & 63 : 63);
}

bool COcclusionMask::RectCovered(int left, int top, int right, int bottom) const {
    for (int y = std::max(top, 0); y <= std::min(bottom, m_nHeight - 1); ++y)
        if (!SpanCovered(y, left, right - left + 1))
            return false;
    return true;
}

void COcclusionMask::CoverRect(int left, int top, int right, int bottom) {
    for (int y = std::max(top, 0); y <= std::min(bottom, m_nHeight - 1); ++y)
        CoverSpan(y, left, right - left + 1);
}

} // namespace wabrin
