#include "ui/CoverageLayer.h"

#include "coverage/MapArea.h"
#include "coverage/Significance.h"
#include "coverage/SurveyPoints.h"
#include "link/ChannelTable.h"
#include "mapview/MapPicture.h"
#include "platform/Prompts.h"
#include "survey/SiteData.h"
#include "survey/StoredPoint.h"
#include "ui/Markers.h"

#include <QPainter>

namespace wabrin {
namespace {

// What is left of the opacity where the map is less sure than the panel asks.
constexpr double kFadedOpacity = 0.25;

// Whether a point deleted or added since `known` (the deleted flags of the points seen)
// lies where another live point lies.
bool ChangesAPooledPosition(const std::vector<_scandata>& points, const std::vector<bool>& known) {
    const auto sharesPosition = [&](std::size_t i) {
        for (std::size_t j = 0; j < points.size(); ++j)
            if (j != i && !points[j].deleted && points[j].x == points[i].x &&
                points[j].y == points[i].y)
                return true;
        return false;
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool bChanged =
            i < known.size() ? points[i].deleted && !known[i] : !points[i].deleted;
        if (bChanged && sharesPosition(i))
            return true;
    }
    return false;
}

} // namespace

CCoverageLayer::CCoverageLayer(std::function<void()> onReady) {
    m_worker.SetOnReady(std::move(onReady));
}

std::string CCoverageLayer::Title() const {
    return MapTitle(m_settings, !m_strBefore.empty());
}

void CCoverageLayer::SetSettings(const MapSettings& settings) {
    if (!settings.SameGrid(m_settings))
        m_bStale = true;
    m_settings = settings;
    UpdateScale();
}

bool CCoverageLayer::Sync(const CSiteData* pData, QSize planSize, std::int64_t planKey) {
    if (pData && pData->m_bOpenFailed)
        pData = nullptr; // a failed open holds no points
    const bool bNewSource = pData != m_pData || (pData && pData->m_strPath != m_strPath) ||
                            planSize != m_planSize || planKey != m_nPlanKey;
    if (m_bStale || bNewSource) {
        m_pData = pData;
        m_strPath = pData ? pData->m_strPath : std::string();
        m_planSize = planSize;
        m_nPlanKey = planKey;
        m_bStale = false;
        if (bNewSource || !pData || planSize.isEmpty()) {
            // Another survey's or plan's grid is not shown meanwhile.
            m_pGrid.reset();
            m_pBefore.reset();
            m_sampleIds.clear();
            m_samples.clear();
            m_beforeSamples.clear();
            m_deleted.clear();
            m_nSwept = 0;
            m_sweptFrequencies.reset();
        }
        if (pData && !planSize.isEmpty()) {
            StartRecompute(*pData);
        } else {
            m_worker.Cancel();
            m_strBefore.clear(); // no grid to compare
            m_strBeforeWanted.clear();
        }
        UpdateDifference();
        UpdateScale();
        return true;
    }
    bool bChanged = ShowRecomputed();
    if (!pData || !m_pGrid || m_worker.Busy())
        return bChanged;
    const std::vector<_scandata>& points = pData->m_listPoints;
    if (ChangesAPooledPosition(points, m_deleted)) {
        // Sweeps at one position pool their readings: that position's sample is taken
        // again from all of them, as a full recompute takes it.
        StartRecompute(*pData);
        return bChanged;
    }
    bool bPoints = false;
    for (std::size_t i = 0; i < m_deleted.size(); ++i)
        if (points[i].deleted && !m_deleted[i]) {
            m_deleted[i] = true;
            if (m_sampleIds[i] >= 0) {
                m_pGrid->RemoveSample(m_sampleIds[i]);
                m_samples[static_cast<std::size_t>(m_sampleIds[i])].value.reset();
                m_sampleIds[i] = -1;
                ++m_nPointUpdates;
                bPoints = true;
            }
        }
    for (std::size_t i = m_deleted.size(); i < points.size(); ++i) {
        m_deleted.push_back(points[i].deleted != 0);
        m_sampleIds.push_back(-1);
        StoredPoint stored;
        if (points[i].deleted)
            continue;
        if (Status read = ReadStoredPoint(m_strPath, points[i].offset, stored); !read) {
            ShowFailure(read.error());
            continue;
        }
        const ScanRecordSpan scans{stored.scanBytes.data(), stored.ScanCount(),
                                   stored.scanRecordSize};
        const PointSample sample =
            MeasurePoint(scans, stored.record.x, stored.record.y, m_settings.metric,
                         m_settings.selection, m_settings.threshold);
        m_nSwept += sample.bSwept ? 1 : 0;
        if (m_sweptFrequencies)
            AddSweptFrequencies(scans, *m_sweptFrequencies);
        if (!sample.value)
            continue;
        m_sampleIds.back() = m_pGrid->AddSample({sample.x, sample.y, *sample.value});
        m_samples.push_back(sample);
        ++m_nPointUpdates;
        bPoints = true;
    }
    if (bPoints) {
        UpdateDifference();
        UpdateScale();
    }
    return bChanged || bPoints;
}

void CCoverageLayer::StartRecompute(const CSiteData& data) {
    ++m_nFullRecomputes;
    MapRequest request;
    request.strPath = m_strPath;
    request.settings = m_settings;
    request.planWidth = m_planSize.width();
    request.planHeight = m_planSize.height();
    request.offsets.reserve(data.m_listPoints.size());
    request.deleted.reserve(data.m_listPoints.size());
    for (const _scandata& point : data.m_listPoints) {
        request.offsets.push_back(point.offset);
        request.deleted.push_back(point.deleted != 0);
    }
    request.strBefore = m_strBeforeWanted;
    m_worker.Post(std::move(request));
}

void CCoverageLayer::Settle() {
    m_worker.Wait();
    ShowRecomputed();
}

bool CCoverageLayer::ShowRecomputed() {
    std::optional<MapResult> result = m_worker.Take();
    if (!result)
        return false;
    m_nSwept = 0;
    if (!result->read) {
        ShowFailure(result->read.error());
        m_pGrid.reset(); // the layer stays empty
        m_sweptFrequencies.reset();
        m_sampleIds.clear();
        m_samples.clear();
        m_deleted.clear();
    } else {
        m_pGrid = std::move(result->pGrid);
        m_sampleIds = std::move(result->sampleIds);
        m_samples = std::move(result->samples);
        m_deleted = std::move(result->deleted);
        m_nSwept = result->nSwept;
        m_sweptFrequencies = std::move(result->sweptFrequencies);
    }
    m_pBefore.reset();
    m_beforeSamples.clear();
    m_strBefore.clear();
    if (!result->strBefore.empty() && result->strBefore == m_strBeforeWanted) {
        if (!m_pGrid) {
            m_strBeforeWanted.clear();
        } else if (!result->readBefore) {
            ShowFailure(result->readBefore.error());
            m_strBeforeWanted.clear();
        } else if (result->bBeforeOffPlan) {
            Prompts().MessageBox("The survey does not lie on this projection.", MsgButtons::Ok);
            m_strBeforeWanted.clear();
        } else {
            m_strBefore = result->strBefore;
            m_pBefore = std::move(result->pBefore);
            m_beforeSamples = std::move(result->beforeSamples);
        }
        // A compared survey that cannot be used ends the comparison: the map of the open
        // survey alone again.
        if (m_strBeforeWanted.empty() && m_pGrid && m_pData && !m_planSize.isEmpty())
            StartRecompute(*m_pData);
    }
    if (!m_strBefore.empty() && result->comparison) {
        m_difference = std::move(result->comparison->difference);
        m_unchanged = std::move(result->comparison->unchanged);
        m_summary = result->comparison->summary;
    } else {
        UpdateDifference();
    }
    UpdateScale();
    return true;
}

void CCoverageLayer::SetComparison(const std::string& strBefore) {
    const bool bChange = strBefore != m_strBeforeWanted || !strBefore.empty();
    m_strBeforeWanted = strBefore;
    if (strBefore.empty()) {
        m_strBefore.clear(); // the difference goes at once
        m_pBefore.reset();
        m_beforeSamples.clear();
    }
    // A comparison is of local Shepard maps (its significance is made of their weights):
    // starting, changing or ending one computes the grid again, with the compared
    // survey's, read on the worker.
    if (bChange && m_pData && !m_planSize.isEmpty())
        StartRecompute(*m_pData);
    else if (!m_pData || m_planSize.isEmpty())
        m_strBeforeWanted.clear();
    if (strBefore.empty()) { // what is shown changed; a new comparison comes with its grids
        UpdateDifference();
        UpdateScale();
    }
}

void CCoverageLayer::UpdateDifference() {
    if (m_strBefore.empty() || !m_pGrid || !m_pBefore) {
        m_difference.clear();
        m_unchanged.clear();
        m_summary = {};
        return;
    }
    if (!m_pGrid->ShepardGrid()) {
        m_difference.clear();
        m_unchanged.clear();
        m_summary = {};
        return;
    }
    GridComparison c = CompareGrids(*m_pGrid->ShepardGrid(), m_samples, *m_pBefore, m_beforeSamples,
                                    DifferenceUnitOf(m_settings.metric));
    m_difference = std::move(c.difference);
    m_unchanged = std::move(c.unchanged);
    m_summary = c.summary;
}

const std::vector<double>& CCoverageLayer::Values() const {
    static const std::vector<double> none;
    if (!m_strBefore.empty())
        return m_difference;
    return m_pGrid ? ShownValues(*m_pGrid, m_settings) : none;
}

void CCoverageLayer::UpdateNext() {
    m_next.reset();
    if (m_settings.bMarkNext && m_pGrid && m_strBefore.empty())
        m_next = m_pGrid->NextPoint();
}

std::optional<double> CCoverageLayer::MarkerValue(int x, int y) const {
    if (!m_pGrid)
        return std::nullopt;
    if (!PointsShowOwnValues(m_settings, !m_strBefore.empty()))
        return NodeValueAt(Values(), m_pGrid->Size(), x, y);
    const auto it = m_sampleAt.find(static_cast<std::uint32_t>(x) << 16 |
                                    static_cast<std::uint32_t>(y & 0xffff));
    return it == m_sampleAt.end() ? std::nullopt : m_samples[it->second].value;
}

void CCoverageLayer::UpdateScale() {
    // Every change of the samples ends here: their index by position follows.
    m_sampleAt.clear();
    for (std::size_t k = 0; k < m_samples.size(); ++k)
        m_sampleAt[static_cast<std::uint32_t>(m_samples[k].x) << 16 |
                   static_cast<std::uint32_t>(m_samples[k].y & 0xffff)] = k;
    static const std::vector<double> none;
    m_scale = MapScale(m_settings, !m_strBefore.empty(),
                       !m_strBefore.empty() ? m_difference
                       : m_pGrid            ? ShownValues(*m_pGrid, m_settings)
                                            : none);
    UpdateNext();
}

void CCoverageLayer::Draw(QPainter& dc, const PlanWindow& window, QSize client) {
    const std::vector<double>& values = Values();
    if (!m_pGrid || values.empty() || client.isEmpty() ||
        (m_strBefore.empty() && m_pGrid->LiveSampleCount() == 0) || window.right == window.left ||
        window.bottom == window.top)
        return;
    // Client pixel px covers plan x from left + px * step to left + (px + 1) * step; plan
    // pixel k (a marker's position, a node's) is the middle of the plan's pixel k.
    const double stepX = static_cast<double>(window.right - window.left) / client.width();
    const double stepY = static_cast<double>(window.bottom - window.top) / client.height();
    ViewWindow view;
    view.left = window.left + 0.5 * stepX - 0.5;
    view.top = window.top + 0.5 * stepY - 0.5;
    view.planPerPixel = stepX;
    view.planPerPixelY = stepY;
    view.width = client.width();
    view.height = client.height();
    if (!m_settings.fadeAboveDb || !m_strBefore.empty() ||
        m_pGrid->Uncertainty().size() != values.size()) {
        static const std::vector<std::uint8_t> none;
        PaintMap(dc, values, m_pGrid->Size(), m_scale, view, QPoint(0, 0), m_image,
                 m_strBefore.empty() ? none : m_unchanged);
    } else {
        // The nodes the map is sure enough of at the chosen opacity, the others faded to a
        // quarter of it.
        const std::vector<double>& sigma = m_pGrid->Uncertainty();
        std::vector<double> sure(values), unsure(values.size(), kNoValue);
        for (std::size_t k = 0; k < values.size(); ++k)
            if (sigma[k] > *m_settings.fadeAboveDb) {
                unsure[k] = values[k];
                sure[k] = kNoValue;
            }
        MapSettings faded = m_settings;
        faded.opacity *= kFadedOpacity;
        static const std::vector<std::uint8_t> none;
        PaintMap(dc, sure, m_pGrid->Size(), m_scale, view, QPoint(0, 0), m_image, none, false);
        // One outline around both parts: the mapped area.
        QImage fadedImage;
        ColourMap(fadedImage, unsure, m_pGrid->Size(), MapScale(faded, false, values), view, none,
                  false);
        OutlineMappedArea(fadedImage, values, m_pGrid->Size(), view);
        dc.drawImage(QPoint(0, 0), fadedImage);
    }
    if (m_next) {
        const QPointF at((m_next->x - view.left) / stepX, (m_next->y - view.top) / stepY);
        dc.save();
        dc.setRenderHint(QPainter::Antialiasing);
        dc.setPen(QPen(QColor(255, 0, 255), 3));
        dc.setBrush(Qt::NoBrush);
        dc.drawEllipse(at, 12, 12);
        dc.drawLine(at + QPointF(-18, 0), at + QPointF(18, 0));
        dc.drawLine(at + QPointF(0, -18), at + QPointF(0, 18));
        dc.restore();
    }
}

} // namespace wabrin
