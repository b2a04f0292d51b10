// The panel beside the site view that sets up its coverage layer (metric, channel or
// band, radius, threshold, scale, colours, opacity) and shows the layer's legend.
#pragma once

#include "coverage/ColourScale.h"
#include "session/CoverageModel.h"

#include <QSize>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace wabrin {

// The colour bar of a scale with its ticks, unit and title.
class CCoverageLegend : public QWidget {
    Q_OBJECT
public:
    explicit CCoverageLegend(QWidget* pParent = nullptr);
    void SetScale(const CColourScale& scale, const std::string& strTitle,
                  const std::string& strUnit);
    const std::string& Title() const { return m_strTitle; }
    const CColourScale& Scale() const { return m_scale; }
    QSize sizeHint() const override { return QSize(220, 64); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    CColourScale m_scale;
    std::string m_strTitle;
    std::string m_strUnit;
};

class CCoveragePanel : public QWidget {
    Q_OBJECT
public:
    explicit CCoveragePanel(QWidget* pParent = nullptr);

    MapSettings Settings() const;
    // The channel list with the channels the open survey swept (frequencies, sorted) first
    // and the others marked "(not measured)"; nothing: the table's order, unmarked. The
    // channel chosen stays chosen.
    void ShowMeasuredChannels(const std::optional<std::vector<std::uint32_t>>& swept);
    // Shows the scale the layer draws with.
    void ShowLegend(const CColourScale& scale, const std::string& strTitle, const char* unit);
    // "Compared with NAME" and a button to end it; an empty name hides them.
    void ShowComparison(const QString& strName);
    CCoverageLegend* Legend() const { return m_pLegend; }
    // The plan's scale: with one the radius and the cell are metres, else plan pixels.
    // Emits settingsChanged when that changes the map.
    void SetPlanScale(std::optional<double> metresPerPixel);
    // The covered area of the map the layer draws (a plan of planSize, with its scale if
    // set) at or above the chosen level, as the report computes it; kept up to date while
    // the level changes. The layer is not owned.
    void ShowCovered(const CCoverageModel* pLayer, QSize planSize,
                     std::optional<double> metresPerPixel);
    QString CoveredText() const;
    // How the map was made: MethodLine, or nothing without a map.
    void ShowMethod(const std::string& strLine);
    QString MethodText() const;

    // The controls, for tests.
    QComboBox* m_pMetric = nullptr;
    // All, the two bands, then each channel of the board: the measured ones first.
    QComboBox* m_pChannels = nullptr;
    QSpinBox* m_pRadius = nullptr;             // plan pixels, without a scale
    QDoubleSpinBox* m_pRadiusMetres = nullptr; // with a scale
    QSpinBox* m_pCell = nullptr;
    QDoubleSpinBox* m_pCellMetres = nullptr;
    QSpinBox* m_pThreshold = nullptr;       // occupancy only
    QComboBox* m_pScale = nullptr;          // fixed, automatic
    QComboBox* m_pColours = nullptr;        // continuous, bands
    QSlider* m_pOpacity = nullptr;          // percent
    QComboBox* m_pMethod = nullptr;         // auto, then kMapMethods in order
    QCheckBox* m_pFade = nullptr;           // fade the nodes less sure than m_pFadeAbove
    QDoubleSpinBox* m_pFadeAbove = nullptr; // dB
    QCheckBox* m_pMarkNext = nullptr;
    QCheckBox* m_pMarkersFollow = nullptr; // the markers take the map's colours

    QPushButton* m_pEndComparison = nullptr;
    QSpinBox* m_pCoveredLevel = nullptr; // dBm

signals:
    void settingsChanged();
    void comparisonEnded();

private:
    void OnChanged();
    void UpdateCovered();

    QLabel* m_pOpacityText = nullptr;
    QLabel* m_pComparison = nullptr;
    CCoverageLegend* m_pLegend = nullptr;
    QLabel* m_pCovered = nullptr;
    QLabel* m_pMethodText = nullptr;
    const CCoverageModel* m_pLayer = nullptr;
    QSize m_planSize;
    std::optional<double> m_metresPerPixel;
    std::optional<double> m_planScale; // what Settings() gives the map
};

} // namespace wabrin
