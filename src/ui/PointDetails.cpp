/*
 * Shows one stored point in a dialog: header lines, a table of per-channel metrics from
 * ComputeChannelMetrics, a chart of each channel's readings, and a note field. The table rows and
 * the chart strips come from the same channel list, in the same order. The constructor calls
 * SetNote with no saver, so the note stays disabled until the owner calls SetNote with one.
 * TableRows reads the table's text back, headings first.
 */
#include "ui/PointDetails.h"

#include "link/ChannelTable.h"
#include "survey/BoardRecord.h"
#include "ui/NumberText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace wabrin {
namespace {

// Takes a power in sixteenths of a dBm and gives dBm with one decimal.
QString Sixteenths(std::int16_t value) {
    return OneDecimal(PowerDbm(value));
}

// Prints the time as year-month-day hour:minute:second with a four-digit year.
QString StoredTime(const PointTime& t) {
    if (!t.IsKnown())
        return QStringLiteral("unknown");
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.FullYear(), t.month, t.day, t.hour,
                             t.minute, t.second);
}

// Takes the channels in metrics order. For each, it collects the total powers of the point's scans
// at that frequency, in scan order, skipping any at or below kPowerFloor. A channel with none
// keeps an empty list.
std::vector<ChannelReadings> ReadingsOf(const StoredPoint& point,
                                        const std::vector<ChannelMetrics>& channels) {
    std::vector<ChannelReadings> result;
    for (const ChannelMetrics& c : channels) {
        ChannelReadings readings{ChannelNumberOf(c.frequency), {}};
        for (std::size_t i = 0; i < point.ScanCount(); ++i) {
            const ScanRecord scan = point.Scan(i);
            if (scan.frequency == c.frequency && scan.TotalPower() > kPowerFloor)
                readings.powers.push_back(scan.TotalPower());
        }
        result.push_back(std::move(readings));
    }
    return result;
}

// Metres are shown with two decimals and plan pixels as whole numbers.
QString Length(double value, bool bMetres) {
    return bMetres ? QStringLiteral("%1 m").arg(value, 0, 'f', 2)
                   : QStringLiteral("%1 plan pixels").arg(value, 0, 'f', 0);
}

} // namespace

QString DistancesLine(const PointDistances& d) {
    // The no-scale note is appended to the end of either line.
    const QString unit = d.bMetres ? QString() : QStringLiteral(" (no scale set)");
    // Without a previous point, toFirst is not shown.
    if (!d.toPrevious)
        return QStringLiteral("The survey's first point") + unit;
    return QStringLiteral("Distance to the previous point: %1; to the first point: %2%3")
        .arg(Length(*d.toPrevious, d.bMetres), Length(d.toFirst, d.bMetres), unit);
}

CReadingsChart::CReadingsChart(std::vector<ChannelReadings> channels, QWidget* pParent)
    : QWidget(pParent), m_channels(std::move(channels)) {
    // high starts at -125 dBm in sixteenths, but the first reading replaces both bounds.
    int low = 0, high = -125 * 16;
    bool bAny = false;
    for (const ChannelReadings& c : m_channels)
        for (const std::int16_t p : c.powers) {
            low = bAny ? std::min<int>(low, p) : p;
            high = bAny ? std::max<int>(high, p) : p;
            bAny = true;
        }
    if (bAny) {
        // The axis is rounded outward to 10 dB, where 160 sixteenths make 10 dBm. A low of -1000
        // (-62.5 dBm) gives floor(-6.25) * 10 = -70, and a high of -800 gives -50.
        m_nLowDbm = static_cast<int>(std::floor(low / 160.0)) * 10;
        m_nHighDbm = static_cast<int>(std::ceil(high / 160.0)) * 10;
        // If every reading lies on one 10-dB mark, the span would be zero and yScale in paintEvent
        // would divide by it.
        if (m_nHighDbm == m_nLowDbm)
            m_nHighDbm += 10;
    }
    setMinimumSize(sizeHint());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

QSize CReadingsChart::sizeHint() const {
    // The height is one strip per channel plus 8 pixels, with at least one strip so the empty
    // message has room.
    return {560, 8 + kStripHeight * std::max<int>(1, static_cast<int>(m_channels.size()))};
}

void CReadingsChart::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    dc.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    // The left margin fits a label as wide as "ch 000  -100", plus 8 pixels.
    const int left = metrics.horizontalAdvance(QStringLiteral("ch 000  -100")) + 8;
    const int right = width() - 8;
    if (m_channels.empty()) {
        dc.drawText(rect(), Qt::AlignCenter, QStringLiteral("No swept channels"));
        return;
    }
    const QColor line = palette().color(QPalette::Text);
    const QColor grid = palette().color(QPalette::Mid);
    for (std::size_t s = 0; s < m_channels.size(); ++s) {
        const ChannelReadings& c = m_channels[s];
        const int top = 4 + static_cast<int>(s) * kStripHeight;
        // Each plot leaves 4 pixels above it and 8 below, inside its strip.
        const QRect plot(left, top + 4, right - left, kStripHeight - 12);
        dc.setPen(grid);
        dc.drawRect(plot);
        dc.setPen(line);
        dc.drawText(QRect(0, plot.top(), left - 6, plot.height() / 2),
                    Qt::AlignRight | Qt::AlignTop,
                    QStringLiteral("ch %1  %2").arg(c.channel).arg(m_nHighDbm));
        dc.drawText(QRect(0, plot.center().y(), left - 6, plot.height() / 2),
                    Qt::AlignRight | Qt::AlignBottom, QString::number(m_nLowDbm));
        if (c.powers.empty())
            continue;
        // Readings spread evenly across the plot, first at the left edge and last at the right. A
        // single reading gets step 0 and is drawn as a dot at the left.
        const double xStep =
            c.powers.size() > 1 ? plot.width() / static_cast<double>(c.powers.size() - 1) : 0;
        // Gives pixels per sixteenth; a 60-pixel plot over a 20-dB span (320 sixteenths) gives
        // 0.1875.
        const double yScale = plot.height() / (16.0 * (m_nHighDbm - m_nLowDbm));
        QPolygonF trace;
        for (std::size_t i = 0; i < c.powers.size(); ++i)
            trace << QPointF(plot.left() + i * xStep,
                             plot.bottom() - (c.powers[i] - 16.0 * m_nLowDbm) * yScale);
        dc.setPen(QPen(QColor(0, 90, 200), 1));
        if (trace.size() == 1)
            dc.drawEllipse(trace.front(), 2, 2);
        else
            dc.drawPolyline(trace);
    }
}

QStringList CPointDetails::ColumnHeadings() {
    return {QStringLiteral("Channel"),  QStringLiteral("MHz"),      QStringLiteral("Readings"),
            QStringLiteral("Peak dBm"), QStringLiteral("Mean dBm"), QStringLiteral("Median dBm"),
            QStringLiteral("P90 dBm"),  QStringLiteral("P10 dBm"),  QStringLiteral("Occupancy %"),
            QStringLiteral("Range 1"),  QStringLiteral("Range 2"),  QStringLiteral("Range 3"),
            QStringLiteral("Range 4"),  QStringLiteral("Range 5")};
}

CPointDetails::CPointDetails(const StoredPoint& point, int nIndex, double thresholdDbm,
                             QWidget* pParent, const std::optional<PointDistances>& distances)
    : QDialog(pParent) {
    setWindowTitle(QStringLiteral("Point Details"));
    // The metrics come from the point's raw scan bytes, given as data, record count and record
    // size, with the threshold deciding occupancy.
    const std::vector<ChannelMetrics> channels = ComputeChannelMetrics(
        {point.scanBytes.data(), point.ScanCount(), point.scanRecordSize}, thresholdDbm);

    m_headerLines << QStringLiteral("Point %1 at X %2, Y %3")
                         .arg(nIndex)
                         .arg(point.record.x)
                         .arg(point.record.y)
                  << QStringLiteral("Stored: %1").arg(StoredTime(point.record.time))
                  << QStringLiteral("Deleted: %1")
                         .arg(point.record.deleted ? QStringLiteral("yes") : QStringLiteral("no"))
                  << QStringLiteral("%1 channels x %2 records; occupancy at or above %3 dBm")
                         .arg(point.record.channelCount)
                         .arg(point.record.recordsPerChannel)
                         .arg(DecimalText(thresholdDbm, 3));
    if (distances)
        m_headerLines << DistancesLine(*distances);
    // The file held fewer scan records than the point's record declares.
    if (point.ScanCount() < point.record.ScanRecordCount())
        m_headerLines << QStringLiteral("Cut short: %1 of %2 scan records are in the file")
                             .arg(point.ScanCount())
                             .arg(point.record.ScanRecordCount());

    auto* pLayout = new QVBoxLayout(this);
    auto* pHeader = new QLabel(m_headerLines.join(u'\n'), this);
    pHeader->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pLayout->addWidget(pHeader);

    const QStringList headings = ColumnHeadings();
    m_pTable = new QTableWidget(static_cast<int>(channels.size()), headings.size(), this);
    m_pTable->setHorizontalHeaderLabels(headings);
    m_pTable->verticalHeader()->hide();
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table rows follow the order of channels, the same list the chart uses.
    for (int row = 0; row < static_cast<int>(channels.size()); ++row) {
        const ChannelMetrics& c = channels[static_cast<std::size_t>(row)];
        const PointMetrics& m = c.metrics;
        QStringList cells = {QString::number(ChannelNumberOf(c.frequency)),
                             DecimalText(FrequencyMHz(c.frequency), 2), QString::number(m.readings)};
        // A channel without a value fills only its first three columns; the cells after them get
        // no item.
        if (m.HasValue()) {
            cells << Sixteenths(m.peak) << OneDecimal(m.meanDbm) << Sixteenths(m.median)
                  << Sixteenths(m.p90) << Sixteenths(m.p10) << OneDecimal(m.occupancyPercent);
            for (const std::int16_t r : m.range)
                cells << (r ? Sixteenths(r) : QString());
        }
        for (int col = 0; col < cells.size(); ++col) {
            auto* pItem = new QTableWidgetItem(cells[col]);
            pItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_pTable->setItem(row, col, pItem);
        }
    }
    m_pTable->resizeColumnsToContents();
    pLayout->addWidget(m_pTable, 1);

    m_pChart = new CReadingsChart(ReadingsOf(point, channels), this);
    auto* pScroll = new QScrollArea(this);
    pScroll->setWidget(m_pChart);
    pScroll->setWidgetResizable(true);
    // The scroll area shows the whole chart up to 300 pixels tall; beyond that it scrolls.
    pScroll->setMinimumHeight(std::min(m_pChart->sizeHint().height() + 4, 300));
    pLayout->addWidget(pScroll, 1);

    auto* pNoteRow = new QHBoxLayout;
    pNoteRow->addWidget(new QLabel(QStringLiteral("&Note:"), this));
    m_pNote = new QLineEdit(this);
    // The label is the row's first item; making the note its buddy lets the "&Note" shortcut move
    // focus to the field.
    qobject_cast<QLabel*>(pNoteRow->itemAt(0)->widget())->setBuddy(m_pNote);
    pNoteRow->addWidget(m_pNote, 1);
    m_pSaveNote = new QPushButton(QStringLiteral("&Save Note"), this);
    pNoteRow->addWidget(m_pSaveNote);
    pLayout->addLayout(pNoteRow);
    m_pNoteState = new QLabel(this);
    pLayout->addWidget(m_pNoteState);
    connect(m_pSaveNote, &QPushButton::clicked, this, &CPointDetails::SaveNote);
    connect(m_pNote, &QLineEdit::returnPressed, this, &CPointDetails::SaveNote);
    // Editing clears any message left by the last save.
    connect(m_pNote, &QLineEdit::textEdited, this, [this] { m_pNoteState->clear(); });
    SetNote({}, nullptr);
    resize(760, 660);
}

void CPointDetails::SetNote(const std::string& note, NoteSaver save) {
    m_saveNote = std::move(save);
    m_pNote->setText(QString::fromStdString(note));
    // The field and the button are usable only with a saver.
    m_pNote->setEnabled(static_cast<bool>(m_saveNote));
    m_pSaveNote->setEnabled(static_cast<bool>(m_saveNote));
    m_pNoteState->setText(m_saveNote ? QString()
                                     : QStringLiteral("Notes on points are kept in a site "
                                                      "project: add this survey to a floor."));
}

void CPointDetails::SaveNote() {
    // The text is trimmed before it is handed on. The confirmation appears only when the saver
    // returns true; on false the status line stays as it was.
    if (m_saveNote && m_saveNote(m_pNote->text().trimmed().toStdString()))
        m_pNoteState->setText(QStringLiteral("Note kept in the site project."));
}

std::vector<QStringList> CPointDetails::TableRows() const {
    // The headings come first. A missing item gives an empty string, so every row has the table's
    // full column count.
    std::vector<QStringList> rows = {ColumnHeadings()};
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < m_pTable->columnCount(); ++col) {
            const QTableWidgetItem* pItem = m_pTable->item(row, col);
            cells << (pItem ? pItem->text() : QString());
        }
        rows.push_back(cells);
    }
    return rows;
}

} // namespace wabrin
