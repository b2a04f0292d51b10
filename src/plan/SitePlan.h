// The site plan geometry: which part of the plan picture the site view shows (view
// rectangle, centre, centre bounds, zoom factor) and the mappings between plan and screen.
#pragma once

#include "platform/Result.h"

#include <cstdint>

namespace wabrin {

// A rectangle in client or plan coordinates, edges as a window rectangle gives them.
struct PlanRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const PlanRect&, const PlanRect&) = default;
};

struct PlanPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PlanPoint&, const PlanPoint&) = default;
};

// Whether a picture of nWidth x nHeight pixels can be a plan: every reader and maker of
// plans applies this, so that a plan one refuses is refused by all with the same fault
// (kPictureTooWide, a picture reader's fault).
Status CheckPlanSize(std::int64_t nWidth, std::int64_t nHeight);

class CSitePlan {
public:
    // ZoomIn stops at this factor (m_nZoom is a 16-bit field) and also refuses a step that
    // would leave the view less than two plan pixels wide or high: a view of two keeps at
    // least two across every rebuild, so every mapping keeps a divisor.
    static constexpr std::int16_t kMaxZoom = 16384;
    static constexpr std::int32_t kMinViewSize = 2;
    // The widest and highest plan: survey files hold positions in 16 bits.
    static constexpr std::int32_t kMaxPlanSide = 65535;

    CSitePlan() = default;
    virtual ~CSitePlan() = default;

    void Reset(std::int32_t nWidth, std::int32_t nHeight, const PlanRect& client);
    void ZoomIn();
    void ZoomOut();

    // Views beyond the toolbar's zoom factors, each reached by its own command. From such
    // a view the toolbar's Zoom In goes back to the 100 % view about the same centre and
    // its Zoom Out keeps its rule (nothing below factor 1).
    // From a factor above 1 a ZoomOut; at 1, the view doubles about its centre until it
    // holds the whole plan.
    void ZoomOutBelowFull();
    // The whole plan, centred, as large as the client allows (above 100 % for a plan
    // smaller than the client).
    void FitWhole(const PlanRect& client);
    // Keep Proportions: the view takes the client's shape, so that a plan pixel is as wide
    // as it is high on the screen (the extent across the client's shorter side stays).
    void SetKeepProportions(bool bKeep, const PlanRect& client);
    bool KeepProportions() const { return m_bKeepProportions; }
    // The client changed size: with Keep Proportions the view follows its shape.
    void FitClient(const PlanRect& client);
    // The view is one the toolbar's factors do not give (below 100 %, or fitted).
    bool OffTheFactors() const { return m_bOffTheFactors; }
    // The zoom as the readout shows it: the factor × 100, or off the factors the screen
    // pixels per 100 plan pixels across the client's shorter side.
    std::int32_t ZoomPercent(const PlanRect& client) const;
    void ScrollLeft(std::int32_t n);
    void ScrollRight(std::int32_t n);
    void ScrollUp(std::int32_t n);
    void ScrollDown(std::int32_t n);
    void SetCentreX(std::int32_t nPos);
    void SetCentreY(std::int32_t nPos);
    void CentreOn(const PlanRect& client, PlanPoint screen);

    // The plan pixel under a client point (not clamped). The client must have a size.
    PlanPoint ScreenToPlan(const PlanRect& client, PlanPoint screen) const;
    // The client point of a plan point, computed even when the point is outside the view
    // (for path lines entering it); the result says whether it lies within the view.
    bool PlanToScreen(PlanPoint plan, const PlanRect& client, PlanPoint& screen) const;
    // dest: in the client rectangle, out where the picture goes; source: the picture's part.
    void ClipToPicture(PlanRect& dest, PlanRect& source) const;

    bool ShowPath() const { return m_bShowPath != 0; }
    std::int32_t MinCentreX() const { return m_nMinCentreX; }
    std::int32_t MaxCentreX() const { return m_nMaxCentreX; }
    std::int32_t MinCentreY() const { return m_nMinCentreY; }
    std::int32_t MaxCentreY() const { return m_nMaxCentreY; }
    std::int32_t ViewLeft() const { return m_nViewLeft; }
    std::int32_t ViewRight() const { return m_nViewRight; }
    std::int32_t ViewTop() const { return m_nViewTop; }
    std::int32_t ViewBottom() const { return m_nViewBottom; }
    PlanRect View() const { return {m_nViewLeft, m_nViewTop, m_nViewRight, m_nViewBottom}; }
    std::int32_t CentreX() const { return m_nCentreX; }
    std::int32_t CentreY() const { return m_nCentreY; }
    std::int16_t Zoom() const { return m_nZoom; }

private:
    void RebuildX();
    void RebuildY();
    // The view about the centre with these extents.
    void SetViewExtents(std::int64_t nWidth, std::int64_t nHeight);
    // With Keep Proportions: the view's extent across the client's shorter side stays and
    // the other follows the client's shape.
    void ApplyProportions(const PlanRect& client);

    std::uint8_t m_bShowPath = 1;
    std::int32_t m_nMinCentreX = 0;
    std::int32_t m_nMaxCentreX = 0;
    std::int32_t m_nMinCentreY = 0;
    std::int32_t m_nMaxCentreY = 0;
    std::int32_t m_nViewLeft = 0;
    std::int32_t m_nViewRight = 0;
    std::int32_t m_nViewTop = 0;
    std::int32_t m_nViewBottom = 0;
    std::int32_t m_nCentreX = 0;
    std::int32_t m_nCentreY = 0;
    std::int16_t m_nZoom = 1;
    bool m_bKeepProportions = false;
    bool m_bOffTheFactors = false;
    std::int32_t m_nFullSide = 0; // the view's side at 100 %, from the client at Reset
    PlanRect m_client;            // the client of the last Reset or fit
};

// The one site plan geometry of the program.
extern CSitePlan g_plan;

} // namespace wabrin
