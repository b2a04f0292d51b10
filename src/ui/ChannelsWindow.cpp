/*
 * Builds the Channels dialog. Open reads the survey through CSurveyFile and SummariseChannels into
 * per-channel summaries, and the constructor lays these out in a read-only table with the advice
 * worded below it. The country box and the four-channel check box start from the profile's stored
 * choices. Each change writes both choices back and rewords the advice from the kept summaries,
 * without reading the file again. TableRows and AdviceLines hand out the text as shown.
 */
#include "ui/ChannelsWindow.h"

#include "link/ChannelTable.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"
#include "survey/SurveyFile.h"
#include "ui/NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wabrin {
namespace {

// A function-local static, so the constructor and TableRows share one list; its size sets the
// table's column count.
const QStringList& Headings() {
    static const QStringList headings = {
        QStringLiteral("Channel"), QStringLiteral("MHz"), QStringLiteral("Points"),
        QStringLiteral("Median peak dBm"), QStringLiteral("Mean occupancy %")};
    return headings;
}

constexpr const char* kSection = "Settings";

} // namespace

// An empty or unknown stored country falls back to SystemDomain(), and a missing plan entry reads
// as 0, which leaves the four-channel plan off.
AdviceOptions CChannelsWindow::StoredAdviceOptions(double thresholdDbm) {
    AdviceOptions options;
    options.domain =
        FindDomain(Profile().GetProfileString(kSection, "Country", "")).value_or(SystemDomain());
    options.bFourChannelPlan = Profile().GetProfileInt(kSection, "FourChannelPlan", 0) != 0;
    options.thresholdDbm = thresholdDbm;
    return options;
}

// file is a local, so its destructor closes the descriptor on every return path. The new window is
// parented to pParent when one is given.
CChannelsWindow* CChannelsWindow::Open(const std::string& path, double thresholdDbm,
                                       QWidget* pParent) {
    CSurveyFile file(path);
    SurveyLayout layout;
    std::vector<ChannelSummary> summary;
    Status read = file.OpenForReading(layout);
    // SummariseChannels runs only after opening and reading the layout succeeded, so read holds
    // the first failure.
    if (read)
        read = SummariseChannels(file, layout, thresholdDbm, summary);
    if (!read) {
        ShowFailure(read.error());
        return nullptr;
    }
    return new CChannelsWindow(summary, thresholdDbm, pParent);
}

// m_summary keeps its own copy so that later changes of country or plan can reword the advice.
CChannelsWindow::CChannelsWindow(const std::vector<ChannelSummary>& summary, double thresholdDbm,
                                 QWidget* pParent)
    : QDialog(pParent), m_summary(summary), m_thresholdDbm(thresholdDbm) {
    setWindowTitle(QStringLiteral("Channels"));
    auto* pLayout = new QVBoxLayout(this);
    const AdviceOptions stored = StoredAdviceOptions(thresholdDbm);
    auto* pChoices = new QHBoxLayout;
    pChoices->addWidget(new QLabel(QStringLiteral("Country:"), this));
    m_pCountry = new QComboBox(this);
    // Each item's data is the bare code, which OnAdviceOptions stores and ShowAdvice looks up. The
    // stored country is selected by matching codes; when none matches, the box stays on its first
    // item.
    for (const RegulatoryDomain& d : RegulatoryDomains()) {
        m_pCountry->addItem(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(d.code),
                                                          QString::fromLatin1(d.description)),
                            QString::fromLatin1(d.code));
        if (std::string(d.code) == stored.domain.code)
            m_pCountry->setCurrentIndex(m_pCountry->count() - 1);
    }
    pChoices->addWidget(m_pCountry, 1);
    pLayout->addLayout(pChoices);
    m_pFourChannelPlan = new QCheckBox(
        QStringLiteral("Four-channel 2.4 GHz plan 1, 5, 9, 13 (no 802.11b devices)"), this);
    m_pFourChannelPlan->setChecked(stored.bFourChannelPlan);
    pLayout->addWidget(m_pFourChannelPlan);
    pLayout->addWidget(new QLabel(QStringLiteral("Live points only; occupancy at or above %1 dBm")
                                      .arg(DecimalText(thresholdDbm, 3)),
                                  this));
    // One row per summary, in summary order; cells are right-aligned and cannot be edited.
    m_pTable = new QTableWidget(static_cast<int>(summary.size()), Headings().size(), this);
    m_pTable->setHorizontalHeaderLabels(Headings());
    m_pTable->verticalHeader()->hide();
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < static_cast<int>(summary.size()); ++row) {
        const ChannelSummary& c = summary[static_cast<std::size_t>(row)];
        const QStringList cells = {QString::number(ChannelNumberOf(c.frequency)),
                                   DecimalText(FrequencyMHz(c.frequency), 2), QString::number(c.points),
                                   OneDecimal(c.medianPeakDbm),
                                   OneDecimal(c.meanOccupancyPercent)};
        for (int col = 0; col < cells.size(); ++col) {
            auto* pItem = new QTableWidgetItem(cells[col]);
            pItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_pTable->setItem(row, col, pItem);
        }
    }
    m_pTable->resizeColumnsToContents();
    pLayout->addWidget(m_pTable, 1);
    m_pAdvice = new QLabel(this);
    m_pAdvice->setWordWrap(true);
    m_pAdvice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pLayout->addWidget(m_pAdvice);
    // Runs before the signals are connected, so selecting the stored choices above neither writes
    // the profile nor rewords the advice twice.
    ShowAdvice();
    connect(m_pCountry, &QComboBox::currentIndexChanged, this, [this] { OnAdviceOptions(); });
    connect(m_pFourChannelPlan, &QCheckBox::toggled, this, [this] { OnAdviceOptions(); });
    resize(560, 640);
}

// Both entries are written on any change, even when only one of them moved.
void CChannelsWindow::OnAdviceOptions() {
    Profile().WriteProfileString(kSection, "Country",
                                 m_pCountry->currentData().toString().toStdString());
    Profile().WriteProfileInt(kSection, "FourChannelPlan", m_pFourChannelPlan->isChecked() ? 1 : 0);
    ShowAdvice();
}

// Takes the choices from the widgets rather than the profile and uses the threshold given at open.
// The list is cleared first so it holds only the current wording, which AdviceLines returns.
void CChannelsWindow::ShowAdvice() {
    AdviceOptions options;
    options.domain = *FindDomain(m_pCountry->currentData().toString().toStdString());
    options.bFourChannelPlan = m_pFourChannelPlan->isChecked();
    options.thresholdDbm = m_thresholdDbm;
    const auto channelOf = [](std::uint32_t frequency) { return int(ChannelNumberOf(frequency)); };
    m_adviceLines.clear();
    for (const std::string& line :
         wabrin::AdviceLines(AdviseChannels(m_summary, channelOf, options)))
        m_adviceLines << QString::fromStdString(line);
    m_pAdvice->setText(m_adviceLines.join(u'\n'));
}

// Reads the text back from the table items so the rows match what is shown; the headings come from
// Headings(), not from the header view.
std::vector<QStringList> CChannelsWindow::TableRows() const {
    std::vector<QStringList> rows = {Headings()};
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < m_pTable->columnCount(); ++col)
            cells << m_pTable->item(row, col)->text();
        rows.push_back(cells);
    }
    return rows;
}

} // namespace wabrin
