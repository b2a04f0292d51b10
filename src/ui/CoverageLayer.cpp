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
#include <unordered_map>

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
    if (m_bStale || pData != m_pData || (pData && pData->m_strPath != m_strPath) ||
        planSize != m_planSize || planKey != m_nPlanKey) {
        m_pData = pData;
        m_strPath = pData ? pData->m_strPath : std::string();
        m_planSize = planSize;
        m_nPlanKey = planKey;
        m_bStale = false;
        m_pGrid.reset();
        m_sampleIds.clear();
        m_samples.clear();
        m_deleted.clear();
        if (pData && !planSize.isEmpty())
            Recompute(*pData, planSize);
        if (!m_strBefore.empty() && !ReadBefore())
            m_strBefore.clear();
        UpdateDifference();
        UpdateScale();
        return true;
    }
    if (!pData || !m_pGrid)
        return false;
    const std::vector<_scandata>& points = pData->m_listPoints;
    if (ChangesAPooledPosition(points, m_deleted)) {
        // Sweeps at one position pool their readings: that position's sample is taken
        // again from all of them, as a full recompute takes it.
        Recompute(*pData, m_planSize);
        UpdateDifference();
        UpdateScale();
        return true;
    }
    bool bChanged = false;
    for (std::size_t i = 0; i < m_deleted.size(); ++i)
        if (points[i].deleted && !m_deleted[i]) {
            m_deleted[i] = true;
            if (m_sampleIds[i] >= 0) {
                m_pGrid->RemoveSample(m_sampleIds[i]);
                m_samples[static_cast<std::size_t>(m_sampleIds[i])].value.reset();
                m_sampleIds[i] = -1;
                ++m_nPointUpdates;
                bChanged = true;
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
        if (!sample.value)
            continue;
        m_sampleIds.back() = m_pGrid->AddSample({sample.x, sample.y, *sample.value});
        m_samples.push_back(sample);
        ++m_nPointUpdates;
        bChanged = true;
    }
    if (bChanged) {
        UpdateDifference();
        UpdateScale();
    }
    return bChanged;
}

void CCoverageLayer::Recompute(const CSiteData& data, QSize planSize) {
    ++m_nFullRecomputes;
    m_nSwept = 0;
    const std::vector<_scandata>& points = data.m_listPoints;
    m_pGrid = std::make_unique<CMapModel>(
        GridOnPlan(planSize.width(), planSize.height(), m_settings.CellPixels()),
        m_settings.RadiusPixels(),
        ModelOptionsOf(m_strBefore.empty() ? m_settings : ForComparison(m_settings)));
    m_sampleIds.assign(points.size(), -1);
    m_deleted.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        m_deleted[i] = points[i].deleted != 0;
    std::vector<PointSample> read;
    if (Status samples = ReadPointSamples(m_strPath, m_settings.metric, m_settings.selection,
                                          m_settings.threshold, read);
        !samples) {
        ShowFailure(samples.error());
        m_pGrid.reset(); // the layer stays empty
        return;
    }
    // The file's points in the order of the survey's list, which keeps their offsets.
    std::unordered_map<std::uint64_t, std::size_t> indexOf;
    for (std::size_t i = 0; i < points.size(); ++i)
        indexOf.emplace(points[i].offset, i);
    std::vector<GridSample> samples;
    m_samples.clear();
    m_nSwept = 0;
    for (const PointSample& p : read) {
        const auto it = indexOf.find(p.offset);
        if (it == indexOf.end() || m_deleted[it->second])
            continue;
        m_nSwept += p.bSwept ? 1 : 0;
        if (!p.value)
            continue;
        m_sampleIds[it->second] = static_cast<int>(samples.size());
        samples.push_back({p.x, p.y, *p.value});
        m_samples.push_back(p);
    }
    m_pGrid->SetSamples(samples);
}

bool CCoverageLayer::SetComparison(const std::string& strBefore) {
    // A comparison is of local Shepard maps (its significance is made of their weights):
    // starting or ending one computes the grid again.
    const auto regrid = [this](bool bWasComparing) {
        if (bWasComparing != !m_strBefore.empty() && m_pData && !m_planSize.isEmpty())
            Recompute(*m_pData, m_planSize);
    };
    const bool bWasComparing = !m_strBefore.empty();
    m_strBefore = strBefore;
    regrid(bWasComparing);
    const bool bOk = m_strBefore.empty() || ReadBefore();
    if (!bOk) {
        m_strBefore.clear();
        regrid(true);
    }
    UpdateDifference();
    UpdateScale();
    return bOk;
}

bool CCoverageLayer::ReadBefore() {
    m_pBefore.reset();
    if (!m_pGrid)
        return false;
    std::vector<PointSample> read;
    if (Status samples = ReadPointSamples(m_strBefore, m_settings.metric, m_settings.selection,
                                          m_settings.threshold, read);
        !samples) {
        ShowFailure(samples.error());
        return false;
    }
    for (const PointSample& p : read)
        if (p.x >= m_planSize.width() || p.y >= m_planSize.height()) {
            Prompts().MessageBox("The survey does not lie on this projection.", MsgButtons::Ok);
            return false;
        }
    m_pBefore = std::make_unique<CCoverageGrid>(
        GridOfSamples(read, m_pGrid->Size(), m_settings.RadiusPixels()));
    m_beforeSamples = std::move(read);
    return true;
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

void CCoverageLayer::UpdateScale() {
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
        PaintMap(dc, sure, m_pGrid->Size(), m_scale, view, QPoint(0, 0), m_image);
        QImage fadedImage;
        PaintMap(dc, unsure, m_pGrid->Size(), MapScale(faded, false, values), view, QPoint(0, 0),
                 fadedImage);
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
