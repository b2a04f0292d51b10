#include "ui/ChannelsWindow.h"

#include "link/ChannelTable.h"
#include "platform/Prompts.h"
#include "survey/SurveyFile.h"
#include "ui/NumberText.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wabrin {
namespace {

const QStringList& Headings() {
    static const QStringList headings = {
        QStringLiteral("Channel"), QStringLiteral("MHz"), QStringLiteral("Points"),
        QStringLiteral("Median peak dBm"), QStringLiteral("Mean occupancy %")};
    return headings;
}

} // namespace

CChannelsWindow* CChannelsWindow::Open(const std::string& path, double thresholdDbm,
                                       QWidget* pParent) {
    CSurveyFile file(path);
    SurveyLayout layout;
    std::vector<ChannelSummary> summary;
    Status read = file.OpenForReading(layout);
    if (read)
        read = SummariseChannels(file, layout, thresholdDbm, summary);
    if (!read) {
        ShowFailure(read.error());
        return nullptr;
    }
    return new CChannelsWindow(summary, thresholdDbm, pParent);
}

CChannelsWindow::CChannelsWindow(const std::vector<ChannelSummary>& summary, double thresholdDbm,
                                 QWidget* pParent)
    : QDialog(pParent) {
    setWindowTitle(QStringLiteral("Channels"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(QStringLiteral("Live points only; occupancy at or above %1 dBm")
                                      .arg(DecimalText(thresholdDbm, 3)),
                                  this));
    m_pTable = new QTableWidget(static_cast<int>(summary.size()), Headings().size(), this);
    m_pTable->setHorizontalHeaderLabels(Headings());
    m_pTable->verticalHeader()->hide();
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < static_cast<int>(summary.size()); ++row) {
        const ChannelSummary& c = summary[static_cast<std::size_t>(row)];
        const QStringList cells = {QString::number(ChannelNumberOf(c.frequency)),
                                   DecimalText(c.frequency / 20.0, 2), QString::number(c.points),
                                   DecimalText(c.medianPeakDbm, 5),
                                   DecimalText(c.meanOccupancyPercent, 3)};
        for (int col = 0; col < cells.size(); ++col) {
            auto* pItem = new QTableWidgetItem(cells[col]);
            pItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_pTable->setItem(row, col, pItem);
        }
    }
    m_pTable->resizeColumnsToContents();
    pLayout->addWidget(m_pTable, 1);
    for (const std::string& line : wabrin::AdviceLines(AdviseChannels(summary, ChannelNumberOf)))
        m_adviceLines << QString::fromStdString(line);
    auto* pAdvice = new QLabel(m_adviceLines.join(u'\n'), this);
    pAdvice->setWordWrap(true);
    pAdvice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pLayout->addWidget(pAdvice);
    resize(520, 560);
}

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
