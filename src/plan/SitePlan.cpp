/*
 * Holds the plan's view rectangle in plan pixels with its centre, zoom and client rectangle, and
 * maps points between screen and plan. ZoomIn and ZoomOut move by factors of two about the centre.
 * FitWhole and ZoomOutBelowFull set extents off those factors and record this in m_bOffTheFactors,
 * so that ZoomPercent measures the view and ZoomIn returns to the full side. Scrolling keeps the
 * centre within the plan and rebuilds the edges around it at the same extent. Sums that could pass
 * 32 bits are taken in 64 and clamped.
 */
#include "plan/SitePlan.h"

#include "bitmap/Picture.h"

#include <algorithm>

namespace wabrin {

CSitePlan g_plan;

// Only a side above kMaxPlanSide is refused.
Status CheckPlanSize(std::int64_t nWidth, std::int64_t nHeight) {
    if (nWidth > CSitePlan::kMaxPlanSide || nHeight > CSitePlan::kMaxPlanSide)
        return PictureFailure(kPictureTooWide,
                              "The picture is 65536 pixels or more wide or high; survey "
                              "points on it could not be stored.");
    return {};
}

namespace {

// Products are taken in 64 bits and the quotient narrowed back: identical to 32-bit
// arithmetic whenever that does not overflow, and defined when it would. An empty view or
// client (before any projection, a minimised window) has no mapping; 0 stands in for it.
std::int32_t Scale(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0)
        return 0;
    return static_cast<std::int32_t>(a * b / c);
}

// Saturates instead of wrapping, so a scroll that pushes the centre past the 32-bit range stops at
// INT32_MIN or INT32_MAX before the plan's bounds apply.
std::int32_t Clamp64(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

void CSitePlan::Reset(std::int32_t nWidth, std::int32_t nHeight, const PlanRect& client) {
    // The view starts as a square of the client's shorter side at zoom 1. An 800 x 600 client
    // gives 0-600 both ways about (300, 300), which ApplyProportions widens to -100 to 700 by 0 to
    // 600.
    const std::int32_t s = std::min(client.Width(), client.Height());
    m_nViewLeft = 0;
    m_nViewRight = s;
    m_nViewTop = 0;
    m_nViewBottom = s;
    m_nCentreX = s / 2;
    m_nCentreY = s / 2;
    m_nMinCentreX = 0;
    m_nMaxCentreX = nWidth;
    m_nMinCentreY = 0;
    m_nMaxCentreY = nHeight;
    m_nZoom = 1;
    m_bOffTheFactors = false;
    m_nFullSide = s;
    m_client = client;
    if (m_bKeepProportions)
        ApplyProportions(client);
}

void CSitePlan::SetViewExtents(std::int64_t nWidth, std::int64_t nHeight) {
    const std::int64_t w = std::clamp<std::int64_t>(nWidth, kMinViewSize, INT32_MAX / 2);
    const std::int64_t h = std::clamp<std::int64_t>(nHeight, kMinViewSize, INT32_MAX / 2);
    // Placed about the centre with any odd pixel on the right or bottom: w = 5 about 10 gives
    // 8-13.
    m_nViewLeft = Clamp64(m_nCentreX - w / 2);
    m_nViewRight = Clamp64(std::int64_t{m_nViewLeft} + w);
    m_nViewTop = Clamp64(m_nCentreY - h / 2);
    m_nViewBottom = Clamp64(std::int64_t{m_nViewTop} + h);
}

void CSitePlan::ApplyProportions(const PlanRect& client) {
    const std::int64_t cw = client.Width(), ch = client.Height();
    if (cw <= 0 || ch <= 0)
        return;
    const std::int64_t vw = m_nViewRight - m_nViewLeft, vh = m_nViewBottom - m_nViewTop;
    // The extent across the client's longer side is rescaled to the client's aspect, rounded to
    // nearest, and the other extent is kept.
    if (cw >= ch)
        SetViewExtents((vh * cw + ch / 2) / ch, vh);
    else
        SetViewExtents(vw, (vw * ch + cw / 2) / cw);
}

void CSitePlan::ZoomOutBelowFull() {
    if (m_nZoom > 1) {
        ZoomOut();
        return;
    }
    const std::int64_t vw = m_nViewRight - m_nViewLeft, vh = m_nViewBottom - m_nViewTop;
    const bool bHoldsPlan = m_nViewLeft <= 0 && m_nViewTop <= 0 && m_nViewRight >= m_nMaxCentreX &&
                            m_nViewBottom >= m_nMaxCentreY;
    // Nothing changes once the view covers the whole plan or doubling would near the int32 range;
    // otherwise both extents double about the centre.
    if (bHoldsPlan || vw >= INT32_MAX / 4 || vh >= INT32_MAX / 4)
        return;
    SetViewExtents(2 * vw, 2 * vh);
    m_bOffTheFactors = true;
}

void CSitePlan::FitWhole(const PlanRect& client) {
    m_client = client;
    const std::int64_t W = std::max(m_nMaxCentreX, kMinViewSize);
    const std::int64_t H = std::max(m_nMaxCentreY, kMinViewSize);
    m_nZoom = 1;
    m_bOffTheFactors = true;
    m_nCentreX = m_nMaxCentreX / 2;
    m_nCentreY = m_nMaxCentreY / 2;
    const std::int64_t cw = client.Width(), ch = client.Height();
    // For example, W = 1000 and H = 500 in a 400 x 400 client give 400000 >= 200000, so the width
    // fits and the height becomes (400000 + 399) / 400 = 1000. Rounding up keeps the whole plan in
    // view.
    if (m_bKeepProportions && cw > 0 && ch > 0) {
        // The plan's scale on the screen: the smaller of the two that fit it.
        if (W * ch >= H * cw)
            SetViewExtents(W, (W * ch + cw - 1) / cw);
        else
            SetViewExtents((H * cw + ch - 1) / ch, H);
    } else {
        SetViewExtents(std::max(W, H), std::max(W, H));
    }
}

void CSitePlan::SetKeepProportions(bool bKeep, const PlanRect& client) {
    m_bKeepProportions = bKeep;
    m_client = client;
    if (bKeep) {
        ApplyProportions(client);
    } else {
        // Back to the square view of the same extent across the client's shorter side.
        const std::int64_t side = client.Width() >= client.Height()
                                      ? m_nViewBottom - m_nViewTop
                                      : m_nViewRight - m_nViewLeft;
        SetViewExtents(side, side);
    }
}

void CSitePlan::FitClient(const PlanRect& client) {
    m_client = client;
    if (m_bKeepProportions)
        ApplyProportions(client);
}

std::int32_t CSitePlan::ZoomPercent(const PlanRect& client) const {
    if (!m_bOffTheFactors)
        return m_nZoom * 100;
    // Off the factors, the result is the client's shorter side over the view's extent along it:
    // 600 over 1200 gives 50. An empty extent reports 100.
    const std::int64_t shorter = std::min(client.Width(), client.Height());
    const std::int64_t extent = client.Width() >= client.Height() ? m_nViewBottom - m_nViewTop
                                                                  : m_nViewRight - m_nViewLeft;
    return extent > 0 ? static_cast<std::int32_t>(shorter * 100 / extent) : 100;
}

void CSitePlan::ZoomIn() {
    if (m_bOffTheFactors) {
        // Below 100 %: back to the 100 % view about the same centre.
        m_bOffTheFactors = false;
        SetViewExtents(m_nFullSide, m_nFullSide);
        if (m_bKeepProportions)
            ApplyProportions(m_client);
        return;
    }
    if (m_nZoom >= kMaxZoom)
        return;
    // Each edge moves halfway to the centre: 0-600 about 300 becomes 150-450. The step is refused
    // below kMinViewSize, so the zoom only changes together with the view.
    const std::int32_t left = (m_nViewLeft + m_nCentreX) / 2;
    const std::int32_t right = (m_nViewRight + m_nCentreX) / 2;
    const std::int32_t top = (m_nViewTop + m_nCentreY) / 2;
    const std::int32_t bottom = (m_nViewBottom + m_nCentreY) / 2;
    if (right - left < kMinViewSize || bottom - top < kMinViewSize)
        return;
    m_nZoom = static_cast<std::int16_t>(m_nZoom * 2);
    m_nViewLeft = left;
    m_nViewRight = right;
    m_nViewTop = top;
    m_nViewBottom = bottom;
}

void CSitePlan::ZoomOut() {
    if (m_nZoom <= 1)
        return;
    m_nZoom = static_cast<std::int16_t>(m_nZoom / 2);
    // Undoes ZoomIn's halving, up to the rounding of its halves: 150-450 about 300 becomes 0-600
    // again, but 1-600 had also become 150-450.
    m_nViewLeft = 2 * m_nViewLeft - m_nCentreX;
    m_nViewRight = 2 * m_nViewRight - m_nCentreX;
    m_nViewTop = 2 * m_nViewTop - m_nCentreY;
    m_nViewBottom = 2 * m_nViewBottom - m_nCentreY;
}

void CSitePlan::RebuildX() {
    // The same extent, re-centred; an odd extent loses a pixel, so 601 about 300 becomes 0-600.
    const std::int32_t half = (m_nViewRight - m_nViewLeft) / 2;
    m_nViewLeft = m_nCentreX - half;
    m_nViewRight = m_nCentreX + half;
}

void CSitePlan::RebuildY() {
    const std::int32_t half = (m_nViewBottom - m_nViewTop) / 2;
    m_nViewTop = m_nCentreY - half;
    m_nViewBottom = m_nCentreY + half;
}

void CSitePlan::ScrollLeft(std::int32_t n) {
    m_nCentreX = Clamp64(std::int64_t{m_nCentreX} - n);
    // The centre may reach the plan's edge, leaving half the view beyond the picture for
    // ClipToPicture to cut.
    if (m_nCentreX < m_nMinCentreX)
        m_nCentreX = m_nMinCentreX;
    RebuildX();
}

void CSitePlan::ScrollRight(std::int32_t n) {
    m_nCentreX = Clamp64(std::int64_t{m_nCentreX} + n);
    if (m_nCentreX > m_nMaxCentreX)
        m_nCentreX = m_nMaxCentreX;
    RebuildX();
}

void CSitePlan::ScrollUp(std::int32_t n) {
    m_nCentreY = Clamp64(std::int64_t{m_nCentreY} - n);
    if (m_nCentreY < m_nMinCentreY)
        m_nCentreY = m_nMinCentreY;
    RebuildY();
}

void CSitePlan::ScrollDown(std::int32_t n) {
    m_nCentreY = Clamp64(std::int64_t{m_nCentreY} + n);
    if (m_nCentreY > m_nMaxCentreY)
        m_nCentreY = m_nMaxCentreY;
    RebuildY();
}

void CSitePlan::SetCentreX(std::int32_t nPos) {
    m_nCentreX = nPos;
    if (m_nCentreX > m_nMaxCentreX)
        m_nCentreX = m_nMaxCentreX;
    if (m_nCentreX < 0)
        m_nCentreX = 0;
    RebuildX();
}

void CSitePlan::SetCentreY(std::int32_t nPos) {
    m_nCentreY = nPos;
    if (m_nCentreY > m_nMaxCentreY)
        m_nCentreY = m_nMaxCentreY;
    if (m_nCentreY < 0)
        m_nCentreY = 0;
    RebuildY();
}

PlanPoint CSitePlan::ScreenToPlan(const PlanRect& client, PlanPoint screen) const {
    // Scales by view extent over client size: view 0-1200 over a 600-wide client maps x = 300 to
    // 600, and an empty client maps to the view's edge.
    return {m_nViewLeft + Scale(m_nViewRight - m_nViewLeft, screen.x, client.Width()),
            m_nViewTop + Scale(m_nViewBottom - m_nViewTop, screen.y, client.Height())};
}

void CSitePlan::CentreOn(const PlanRect& client, PlanPoint screen) {
    const PlanPoint plan = ScreenToPlan(client, screen);
    SetCentreX(plan.x);
    SetCentreY(plan.y);
}

bool CSitePlan::PlanToScreen(PlanPoint plan, const PlanRect& client, PlanPoint& screen) const {
    // Points on the view's edges count as inside: view 0-1200 in a 600-wide client at left 10 maps
    // x = 600 to 310.
    if (plan.x < m_nViewLeft || plan.x > m_nViewRight || plan.y < m_nViewTop ||
        plan.y > m_nViewBottom)
        return false;
    if (m_nViewRight == m_nViewLeft || m_nViewBottom == m_nViewTop)
        return false; // the empty geometry before any projection shows nothing
    screen.x =
        client.left + Scale(plan.x - m_nViewLeft, client.Width(), m_nViewRight - m_nViewLeft);
    screen.y = client.top + Scale(plan.y - m_nViewTop, client.Height(), m_nViewBottom - m_nViewTop);
    return true;
}

void CSitePlan::ClipToPicture(PlanRect& dest, PlanRect& source) const {
    const PlanRect d0 = dest;
    const std::int32_t vw = m_nViewRight - m_nViewLeft;
    const std::int32_t vh = m_nViewBottom - m_nViewTop;
    const std::int32_t dw = d0.Width();
    const std::int32_t dh = d0.Height();
    // Where the view lies beyond the plan, dest's edge moves in by the outside stretch's share of
    // dest: view -100 to 700 in an 800-pixel dest moves the left edge in by 100. source is the
    // view cut to the plan.
    if (m_nViewLeft <= 0)
        dest.left = d0.left - Scale(dw, m_nViewLeft, vw);
    if (m_nViewTop <= 0)
        dest.top = d0.top - Scale(dh, m_nViewTop, vh);
    if (m_nViewRight > m_nMaxCentreX)
        dest.right = d0.right - Scale(dw, m_nViewRight - m_nMaxCentreX, vw);
    if (m_nViewBottom > m_nMaxCentreY)
        dest.bottom = d0.bottom - Scale(dh, m_nViewBottom - m_nMaxCentreY, vh);
    source.left = std::max(m_nViewLeft, 0);
    source.top = std::max(m_nViewTop, 0);
    source.right = std::min(m_nViewRight, m_nMaxCentreX);
    source.bottom = std::min(m_nViewBottom, m_nMaxCentreY);
}

} // namespace wabrin
