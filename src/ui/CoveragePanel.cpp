/*
 * Builds the site view's coverage controls and turns their state into map settings on demand.
 * Every control that changes the map is routed through OnChanged, which emits settingsChanged; the
 * owner then reads Settings(), which converts combo rows, spin boxes and the stored plan scale
 * into a MapSettings. SetPlanScale decides whether the pixel or the metre boxes for radius and
 * cell are shown and read. ShowMeasuredChannels rebuilds the channel rows only when their text
 * differs, keeping the current choice without a signal. ShowCovered stores a model, plan size and
 * scale, which UpdateCovered reads again whenever the covered level changes.
 */
#include "ui/CoveragePanel.h"

#include "coverage/MapArea.h"
#include "link/ChannelTable.h"
#include "mapview/Legend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace wabrin {
namespace {
// Bar height handed to PaintLegend through LegendStyle.
constexpr int kBarHeight = 12;
// Inset applied on every side of the legend's rectangle before painting.
constexpr int kMargin = 6;
// The channel list's item data: these three, else the channel's index in the table.
constexpr int kAllChannelsItem = -1;
// The fixed rows' item data are negative, so they can never clash with a table index, which is 0
// or more.
constexpr int kBand24Item = -2;
constexpr int kBand5Item = -3;
// Combo row of the first channel; ShowMeasuredChannels keeps rows 0 to 2 and replaces only the
// rows from here on.
constexpr int kFirstChannelItem = 3; // after all channels and the two bands
// static_cast truncates toward zero, because the spin box holds whole dBm.
constexpr int kDefaultCoveredLevel = static_cast<int>(kDefaultCoveredLevelDbm);
// Metric rows 0 to kMetricCount-1 follow the enum order, so Settings can cast a row straight back
// to a Metric; the uncertainty row comes after them.
constexpr int kUncertaintyItem = kMetricCount; // after the metrics
// Twice this is the error the map keeps to at about 95 % of its nodes.
constexpr double kDefaultFadeAboveDb = 4.0;
} // namespace

// The minimum height is the hint's 64 pixels, so a layout cannot squeeze the legend any shorter.
CCoverageLegend::CCoverageLegend(QWidget* pParent) : QWidget(pParent) {
    setMinimumHeight(sizeHint().height());
}

// Stores copies and schedules a repaint; Title() and Scale() return these stored values.
void CCoverageLegend::SetScale(const CColourScale& scale, const std::string& strTitle,
                               const std::string& strUnit) {
    m_scale = scale;
    m_strTitle = strTitle;
    m_strUnit = strUnit;
    update();
}

// Uses the palette's text colour so the ticks and title follow the widget's theme. The inset area
// of the 220 by 64 hint is 208 by 52.
void CCoverageLegend::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    LegendStyle style;
    style.barHeight = kBarHeight;
    style.text = palette().color(QPalette::WindowText);
    PaintLegend(dc, rect().adjusted(kMargin, kMargin, -kMargin, -kMargin), m_scale, m_strTitle,
                m_strUnit, style);
}

// Initial values come from a default MapSettings, except radius and cell, which have their own
// defaults. Signals are connected only after every value is set, so construction emits no
// settingsChanged.
CCoveragePanel::CCoveragePanel(QWidget* pParent) : QWidget(pParent) {
    const MapSettings defaults;
    auto* pForm = new QFormLayout;

    m_pMetric = new QComboBox(this);
    // Each metric says what it is ("p90: level exceeded 10 % of the time"); the box keeps
    // the panel narrow and its list shows the whole text.
    m_pMetric->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pMetric->setMinimumContentsLength(12);
    // Row i holds Metric i, and its tooltip repeats the text, so an entry cut short in the narrow
    // box can still be read.
    for (int i = 0; i < kMetricCount; ++i) {
        const QString description = QString::fromLatin1(MetricDescription(static_cast<Metric>(i)));
        m_pMetric->addItem(description);
        m_pMetric->setItemData(i, description, Qt::ToolTipRole);
    }
    const QString uncertainty =
        QStringLiteral("uncertainty: about one standard deviation of the peak map's error, dB");
    m_pMetric->addItem(uncertainty);
    // Appended last, this row's index equals kUncertaintyItem.
    m_pMetric->setItemData(kUncertaintyItem, uncertainty, Qt::ToolTipRole);
    m_pMetric->setCurrentIndex(static_cast<int>(defaults.metric));
    pForm->addRow(QStringLiteral("Metric"), m_pMetric);

    m_pChannels = new QComboBox(this);
    // The three fixed rows carry their marker as item data.
    m_pChannels->addItem(QStringLiteral("All channels"), kAllChannelsItem);
    m_pChannels->addItem(QStringLiteral("2.4 GHz band"), kBand24Item);
    m_pChannels->addItem(QStringLiteral("5 GHz band"), kBand5Item);
    // With no survey, every table channel is added, unmarked.
    ShowMeasuredChannels(std::nullopt);
    pForm->addRow(QStringLiteral("Channels"), m_pChannels);

    // Radius and cell in plan pixels, or in metres once the plan has a scale: the suffix
    // says which.
    m_pRadius = new QSpinBox(this);
    // The pixel and metre boxes for the same length share one row. Only one of them is visible at
    // a time, and Settings reads only that one.
    m_pRadius->setRange(10, 5000);
    m_pRadius->setSingleStep(10);
    m_pRadius->setSuffix(QStringLiteral(" px"));
    m_pRadius->setValue(kDefaultRadiusPixels);
    m_pRadiusMetres = new QDoubleSpinBox(this);
    m_pRadiusMetres->setRange(0.5, 500);
    m_pRadiusMetres->setDecimals(1);
    m_pRadiusMetres->setSingleStep(0.5);
    m_pRadiusMetres->setSuffix(QStringLiteral(" m"));
    m_pRadiusMetres->setValue(kDefaultRadiusMetres);
    for (QWidget* pBox : {static_cast<QWidget*>(m_pRadius), static_cast<QWidget*>(m_pRadiusMetres)})
        pBox->setToolTip(QStringLiteral("Points farther than this take no part"));
    auto* pRadiusRow = new QHBoxLayout;
    pRadiusRow->addWidget(m_pRadius);
    pRadiusRow->addWidget(m_pRadiusMetres);
    pForm->addRow(QStringLiteral("Radius"), pRadiusRow);

    m_pCell = new QSpinBox(this);
    m_pCell->setRange(1, 100);
    m_pCell->setSuffix(QStringLiteral(" px"));
    m_pCell->setValue(kDefaultCellPixels);
    m_pCellMetres = new QDoubleSpinBox(this);
    m_pCellMetres->setRange(0.01, 10);
    m_pCellMetres->setDecimals(2);
    m_pCellMetres->setSingleStep(0.05);
    m_pCellMetres->setSuffix(QStringLiteral(" m"));
    m_pCellMetres->setValue(kDefaultCellMetres);
    for (QWidget* pBox : {static_cast<QWidget*>(m_pCell), static_cast<QWidget*>(m_pCellMetres)})
        pBox->setToolTip(QStringLiteral("The map's nodes lie this far apart"));
    auto* pCellRow = new QHBoxLayout;
    pCellRow->addWidget(m_pCell);
    pCellRow->addWidget(m_pCellMetres);
    pForm->addRow(QStringLiteral("Cell"), pCellRow);
    // The metre boxes stay hidden until SetPlanScale supplies a scale.
    m_pRadiusMetres->setVisible(false);
    m_pCellMetres->setVisible(false);

    m_pThreshold = new QSpinBox(this);
    m_pThreshold->setRange(-125, 0);
    m_pThreshold->setSuffix(QStringLiteral(" dBm"));
    // Truncated to whole dBm, as the box holds integers.
    m_pThreshold->setValue(static_cast<int>(defaults.threshold));
    m_pThreshold->setToolTip(QStringLiteral("Occupancy counts the readings at or above this"));
    pForm->addRow(QStringLiteral("Threshold"), m_pThreshold);

    m_pScale = new QComboBox(this);
    m_pScale->addItems({QStringLiteral("Fixed"), QStringLiteral("Automatic")});
    m_pScale->setToolTip(QStringLiteral("Fixed: -95 to -30 dBm (0 to 100 % for occupancy), so "
                                        "maps of different floors and days compare"));
    pForm->addRow(QStringLiteral("Scale"), m_pScale);

    m_pColours = new QComboBox(this);
    m_pColours->addItems({QStringLiteral("Continuous"), QStringLiteral("Bands")});
    pForm->addRow(QStringLiteral("Colours"), m_pColours);

    m_pOpacity = new QSlider(Qt::Horizontal, this);
    m_pOpacity->setRange(0, 100);
    // Converts the fraction to percent, e.g. an opacity of 0.7 becomes 70; Settings divides by 100
    // again.
    m_pOpacity->setValue(static_cast<int>(std::lround(defaults.opacity * 100)));
    m_pOpacityText = new QLabel(this);
    auto* pOpacityRow = new QHBoxLayout;
    pOpacityRow->addWidget(m_pOpacity, 1);
    pOpacityRow->addWidget(m_pOpacityText);
    pForm->addRow(QStringLiteral("Opacity"), pOpacityRow);

    m_pMethod = new QComboBox(this);
    // Row 0 is Auto and rows 1 onward follow kMapMethods, so Settings subtracts 1 to find a
    // method.
    m_pMethod->addItem(QStringLiteral("Auto (best when each point is left out)"));
    for (MapMethod method : kMapMethods) {
        QString name = QString::fromLatin1(MethodDescription(method));
        // Capitalises the description's first letter for display.
        name[0] = name[0].toUpper();
        m_pMethod->addItem(name);
    }
    m_pMethod->setToolTip(QStringLiteral("How the map is interpolated between the points"));
    pForm->addRow(QStringLiteral("Method"), m_pMethod);

    m_pFade = new QCheckBox(QStringLiteral("Fade where less sure than"), this);
    m_pFadeAbove = new QDoubleSpinBox(this);
    m_pFadeAbove->setRange(0.5, 30);
    m_pFadeAbove->setDecimals(1);
    m_pFadeAbove->setSingleStep(0.5);
    m_pFadeAbove->setSuffix(QStringLiteral(" dB"));
    m_pFadeAbove->setValue(kDefaultFadeAboveDb);
    m_pFadeAbove->setToolTip(QStringLiteral("Nodes whose uncertainty is above this are drawn "
                                            "faded; the map is within twice it at about 95 % "
                                            "of the nodes"));
    auto* pFadeRow = new QHBoxLayout;
    pFadeRow->addWidget(m_pFade);
    pFadeRow->addWidget(m_pFadeAbove);
    // A row added as a bare layout spans both columns of the form.
    pForm->addRow(pFadeRow);
    m_pMarkNext = new QCheckBox(QStringLiteral("Mark where to measure next"), this);
    pForm->addRow(m_pMarkNext);
    m_pMarkersFollow = new QCheckBox(QStringLiteral("Markers follow the map"), this);
    m_pMarkersFollow->setChecked(defaults.bMarkersFollow);
    m_pMarkersFollow->setToolTip(
        QStringLiteral("The survey points take the map's colour of their value (hollow: no value); "
                       "off, the colour of their strongest power"));
    pForm->addRow(m_pMarkersFollow);

    m_pLegend = new CCoverageLegend(this);
    m_pComparison = new QLabel(this);
    m_pComparison->setWordWrap(true);
    m_pEndComparison = new QPushButton(QStringLiteral("Show This Survey Alone"), this);
    connect(m_pEndComparison, &QPushButton::clicked, this, &CCoveragePanel::comparisonEnded);
    // An empty name hides the comparison label and its button from the start.
    ShowComparison(QString());
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(m_pLegend);
    m_pMethodText = new QLabel(this);
    m_pMethodText->setObjectName(QStringLiteral("mapMethod"));
    m_pMethodText->setWordWrap(true);
    // The Ignored horizontal policy keeps long method text from widening the panel.
    m_pMethodText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pLayout->addWidget(m_pMethodText);
    pLayout->addWidget(m_pComparison);
    pLayout->addWidget(m_pEndComparison);
    // The covered level sits in its own form below the legend. Its changes go only to
    // UpdateCovered, not to settingsChanged, because the covered area is recounted from the
    // model's values without a new map.
    m_pCoveredLevel = new QSpinBox(this);
    m_pCoveredLevel->setRange(-125, 0);
    m_pCoveredLevel->setSuffix(QStringLiteral(" dBm"));
    m_pCoveredLevel->setValue(kDefaultCoveredLevel);
    m_pCoveredLevel->setToolTip(QStringLiteral("The covered area counts the map at or above this"));
    auto* pCoveredForm = new QFormLayout;
    pCoveredForm->addRow(QStringLiteral("Covered at"), m_pCoveredLevel);
    pLayout->addLayout(pCoveredForm);
    m_pCovered = new QLabel(this);
    m_pCovered->setObjectName(QStringLiteral("coveredArea"));
    m_pCovered->setWordWrap(true);
    // Its text changes with every point: it must not widen the panel (and so narrow the
    // site view, whose plan would then be drawn again).
    m_pCovered->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pLayout->addWidget(m_pCovered);
    pLayout->addStretch(1);
    connect(m_pCoveredLevel, &QSpinBox::valueChanged, this, &CCoveragePanel::UpdateCovered);
    // m_pLayer is still null here, so this shows "no map yet".
    UpdateCovered();

    // The connections are made after the initial values are set, so none of the setup above emits
    // settingsChanged.
    for (QComboBox* pBox : {m_pMetric, m_pChannels, m_pScale, m_pColours, m_pMethod})
        connect(pBox, &QComboBox::currentIndexChanged, this, &CCoveragePanel::OnChanged);
    for (QSpinBox* pBox : {m_pRadius, m_pCell, m_pThreshold})
        connect(pBox, &QSpinBox::valueChanged, this, &CCoveragePanel::OnChanged);
    for (QDoubleSpinBox* pBox : {m_pRadiusMetres, m_pCellMetres})
        connect(pBox, &QDoubleSpinBox::valueChanged, this, &CCoveragePanel::OnChanged);
    connect(m_pOpacity, &QSlider::valueChanged, this, &CCoveragePanel::OnChanged);
    connect(m_pFadeAbove, &QDoubleSpinBox::valueChanged, this, &CCoveragePanel::OnChanged);
    for (QCheckBox* pBox : {m_pFade, m_pMarkNext, m_pMarkersFollow})
        connect(pBox, &QCheckBox::toggled, this, &CCoveragePanel::OnChanged);
    // The threshold starts disabled; OnChanged enables it only while the Occupancy metric is
    // chosen.
    m_pThreshold->setEnabled(false);
    // Set here because OnChanged, which normally keeps this label current, has not run yet.
    m_pOpacityText->setText(QStringLiteral("%1 %").arg(m_pOpacity->value()));
    ShowLegend(MapScale(defaults, false, {}), MapTitle(defaults), MetricUnit(defaults.metric));
}

// Starts from a default MapSettings and overwrites only what the controls decide. With the
// uncertainty row chosen, the metric stays at its default. With Auto chosen, the method stays at
// its default. With Fade unchecked, fadeAboveDb stays at its default.
MapSettings CCoveragePanel::Settings() const {
    MapSettings settings;
    if (m_pMetric->currentIndex() == kUncertaintyItem)
        settings.bUncertainty = true; // of the peak
    else
        settings.metric = static_cast<Metric>(m_pMetric->currentIndex());
    if (m_pMethod->currentIndex() > 0)
        settings.method = kMapMethods[m_pMethod->currentIndex() - 1];
    if (m_pFade->isChecked())
        settings.fadeAboveDb = m_pFadeAbove->value();
    settings.bMarkNext = m_pMarkNext->isChecked();
    // Item data -1 (All channels), or any value outside the table, leaves the default selection. A
    // value k of 0 or more picks ChannelTable[k] by frequency and records its channel number.
    const int channels = m_pChannels->currentData().toInt();
    if (channels == kBand24Item)
        settings.selection = ChannelSelection::Band24();
    else if (channels == kBand5Item)
        settings.selection = ChannelSelection::Band5();
    else if (channels >= 0 && channels < static_cast<int>(std::size(ChannelTable))) {
        const ChannelEntry& entry = ChannelTable[channels];
        settings.selection = ChannelSelection::Channel(entry.frequency);
        settings.nChannel = entry.channel;
    }
    settings.bMarkersFollow = m_pMarkersFollow->isChecked();
    settings.metresPerPixel = m_planScale;
    // The MapLength flag is true when the value is in metres: with a plan scale the metre box is
    // read, otherwise the pixel box is.
    settings.radius = m_planScale ? MapLength{m_pRadiusMetres->value(), true}
                                  : MapLength{double(m_pRadius->value()), false};
    settings.cell = m_planScale ? MapLength{m_pCellMetres->value(), true}
                                : MapLength{double(m_pCell->value()), false};
    settings.threshold = m_pThreshold->value();
    settings.bAutoScale = m_pScale->currentIndex() == 1;
    settings.bBands = m_pColours->currentIndex() == 1;
    // Converts percent to a fraction, e.g. 70 becomes 0.7.
    settings.opacity = m_pOpacity->value() / 100.0;
    return settings;
}

void CCoveragePanel::ShowMeasuredChannels(const std::optional<std::vector<std::uint32_t>>& swept) {
    // The channels measured first, in the table's order, then the others marked; without
    // a survey's channels, the table's order unmarked.
    auto measured = [&](const ChannelEntry& entry) {
        // binary_search needs swept sorted ascending. Without swept, every entry counts as
        // measured.
        return !swept || std::binary_search(swept->begin(), swept->end(), entry.frequency);
    };
    std::vector<std::pair<QString, int>> items;
    // The first pass adds the measured channels and the second adds the rest, each in table order.
    // Item data is the table index, not the row.
    for (const bool bMeasured : {true, false})
        for (std::size_t k = 0; k < std::size(ChannelTable); ++k)
            if (measured(ChannelTable[k]) == bMeasured)
                items.emplace_back(
                    bMeasured
                        ? QStringLiteral("Channel %1").arg(ChannelTable[k].channel)
                        : QStringLiteral("Channel %1 (not measured)").arg(ChannelTable[k].channel),
                    static_cast<int>(k));
    // Nothing changes when the row count and every channel row's text already match, so the
    // current selection is never disturbed.
    bool bSame = m_pChannels->count() == kFirstChannelItem + static_cast<int>(items.size());
    for (std::size_t k = 0; bSame && k < items.size(); ++k)
        bSame = m_pChannels->itemText(kFirstChannelItem + static_cast<int>(k)) == items[k].first;
    if (bSame)
        return;
    // The same choice stays chosen: no settings change, no recompute.
    const QSignalBlocker block(m_pChannels);
    const QVariant chosen = m_pChannels->currentData();
    while (m_pChannels->count() > kFirstChannelItem)
        m_pChannels->removeItem(kFirstChannelItem);
    for (const auto& [text, index] : items)
        m_pChannels->addItem(text, index);
    // findData gives -1 when the saved data is gone, and max falls back to row 0, All channels.
    m_pChannels->setCurrentIndex(std::max(m_pChannels->findData(chosen), 0));
}

void CCoveragePanel::ShowLegend(const CColourScale& scale, const std::string& strTitle,
                                const char* unit) {
    m_pLegend->SetScale(scale, strTitle, unit);
}

void CCoveragePanel::SetPlanScale(std::optional<double> metresPerPixel) {
    // Comparing the optionals treats two empty scales as equal, so nothing is emitted when there
    // is still no scale.
    if (metresPerPixel == m_planScale)
        return;
    // The boxes are swapped only when a scale appears or disappears. Going from 0.02 to 0.025 m/px
    // keeps the metre boxes but still emits, because Settings now reports a different
    // metresPerPixel.
    const bool bUnitChanges = metresPerPixel.has_value() != m_planScale.has_value();
    m_planScale = metresPerPixel;
    if (bUnitChanges) {
        m_pRadius->setVisible(!m_planScale);
        m_pCell->setVisible(!m_planScale);
        m_pRadiusMetres->setVisible(m_planScale.has_value());
        m_pCellMetres->setVisible(m_planScale.has_value());
    }
    emit settingsChanged();
}

void CCoveragePanel::ShowComparison(const QString& strName) {
    // The text is set even for an empty name, but then both the label and the button are hidden.
    m_pComparison->setText(QStringLiteral("Compared with %1: this survey minus it").arg(strName));
    m_pComparison->setVisible(!strName.isEmpty());
    m_pEndComparison->setVisible(!strName.isEmpty());
}

void CCoveragePanel::OnChanged() {
    // The uncertainty row's index is kMetricCount, which never equals Occupancy's index, so the
    // threshold stays disabled for it.
    m_pThreshold->setEnabled(m_pMetric->currentIndex() == static_cast<int>(Metric::Occupancy));
    m_pOpacityText->setText(QStringLiteral("%1 %").arg(m_pOpacity->value()));
    emit settingsChanged();
}

void CCoveragePanel::ShowCovered(const CCoverageModel* pLayer, QSize planSize,
                                 std::optional<double> metresPerPixel) {
    // The pointer is read again on every later covered-level change, so it must stay valid until
    // ShowCovered replaces it.
    m_pLayer = pLayer;
    m_planSize = planSize;
    m_metresPerPixel = metresPerPixel;
    UpdateCovered();
}

void CCoveragePanel::ShowMethod(const std::string& strLine) {
    m_pMethodText->setText(QString::fromStdString(strLine));
}

QString CCoveragePanel::MethodText() const {
    return m_pMethodText->text();
}

QString CCoveragePanel::CoveredText() const {
    return m_pCovered->text();
}

void CCoveragePanel::UpdateCovered() {
    const int level = m_pCoveredLevel->value();
    // Each guard in turn ends with a message: no model, no grid, or an empty plan; then nothing of
    // the selection measured; then a difference map, occupancy, or uncertainty, none of which is
    // in dBm.
    if (!m_pLayer || !m_pLayer->Grid() || m_planSize.isEmpty()) {
        m_pCovered->setText(QStringLiteral("Covered: no map yet"));
        return;
    }
    if (!m_pLayer->SelectionMeasured()) {
        // Not a coverage hole: nothing of the selection was measured here.
        m_pCovered->setText(QString::fromStdString(NotMeasuredText(m_pLayer->Settings())));
        return;
    }
    if (!m_pLayer->ComparedWith().empty() || m_pLayer->Settings().metric == Metric::Occupancy ||
        m_pLayer->Settings().bUncertainty) {
        m_pCovered->setText(QStringLiteral("Covered: for a map in dBm only"));
        return;
    }
    // Counts the model's values at or above level over the grid and the plan's size. The scale
    // comes from ShowCovered, not from SetPlanScale.
    const CoveredArea area = CoveredAreaOf(m_pLayer->Values(), m_pLayer->Grid()->Size(), level,
                                           m_planSize.width(), m_planSize.height());
    m_pCovered->setText(QStringLiteral("Covered: ") + QString::fromStdString(wabrin::CoveredText(
                                                          area, level, "dBm", m_metresPerPixel)));
}

} // namespace wabrin
