/*
 * ReadSpectrum copies each channel's readings of the sweep under the receiver lock, encoding them
 * as scan records, and then works out each bar's latest reading, held maximum and average.
 * CLiveSpectrum keeps the last bars. A board message only marks them stale and starts a 50 ms
 * timer; each tick refreshes once if stale, else stops the timer. Showing the panel refreshes at
 * once. paintEvent draws a legend, a dBm grid from kLowDbm to kHighDbm and a bar group per
 * channel.
 */
#include "ui/LiveSpectrum.h"

#include "coverage/Metrics.h"
#include "link/ChannelTable.h"
#include "link/ReceiverState.h"
#include "survey/BoardRecord.h"
#include "survey/SurveyFormat.h"

#include <QPainter>
#include <QTimerEvent>
#include <algorithm>
#include <cstring>

namespace wabrin {

std::vector<SpectrumBar> ReadSpectrum(const CReceiverState& receiver) {
    struct Slot {
        std::uint32_t frequency = 0;
        std::int16_t maximum = 0;
        std::vector<std::uint8_t> scans; // the readings so far as scan records
    };
    std::vector<Slot> channels;
    // Only the readings of this sweep are copied under the lock; the statistics are
    // computed after it is released.
    receiver.WithLock([&](const ReceiverState& s) {
        const int rpc = s.recordsPerChannel;
        const int count = std::min<int>(s.channelCount, kChannelSlots);
        channels.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            Slot& slot = channels[static_cast<std::size_t>(i)];
            slot.frequency = s.frequencyList[i];
            slot.maximum = s.slotMaxPower[i];
            // The board fills channels in order, rpc readings each, so channel i has recordCount -
            // i*rpc readings, clamped to the slot. With rpc 4, recordCount 10 and kRecordsPerSlot
            // at least 4, channels 0 to 3 get 4, 4, 2 and 0.
            const int n = std::clamp(static_cast<int>(s.recordCount) - i * rpc, 0,
                                     std::min(rpc, kRecordsPerSlot));
            slot.scans.resize(static_cast<std::size_t>(n) * kScanRecordSize);
            for (int j = 0; j < n; ++j) {
                BoardRecord record;
                std::memcpy(record.data(), s.recordTable[i][j], kBoardRecordSize);
                // Encoding with the slot's frequency gives the records the layout ComputeMetrics
                // reads below.
                EncodeScanRecord(slot.frequency, record,
                                 slot.scans.data() + static_cast<std::size_t>(j) * kScanRecordSize);
            }
        }
    });
    // Runs after the lock is released, on the copies only.
    std::vector<SpectrumBar> bars;
    for (const Slot& slot : channels) {
        SpectrumBar bar;
        bar.channel = ChannelNumberOf(slot.frequency);
        bar.readings = static_cast<std::uint32_t>(slot.scans.size() / kScanRecordSize);
        bar.maximum = slot.maximum;
        if (bar.readings > 0) {
            // The latest value comes from the last encoded record alone, starting 4 bytes into it.
            bar.latest = TotalPower(slot.scans.data() + slot.scans.size() - kScanRecordSize + 4);
            // Averages every reading of the slot with all channels selected; averageDbm stays
            // empty when the metrics have no value.
            const PointMetrics m = ComputeMetrics(
                {slot.scans.data(), bar.readings, kScanRecordSize}, ChannelSelection::All());
            if (m.HasValue())
                bar.averageDbm = m.meanDbm;
        }
        bars.push_back(bar);
    }
    return bars;
}

CLiveSpectrum::CLiveSpectrum(CReceiverState& receiver, QWidget* pParent)
    : QWidget(pParent), m_receiver(receiver) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setMinimumSize(240, 160);
}

QSize CLiveSpectrum::sizeHint() const {
    return {420, 220};
}

// Both kinds of message are handled alike.
void CLiveSpectrum::OnBoardNotify(unsigned) {
    m_bStale = true;
    // A running timer is not restarted, so a burst of messages within one interval yields one
    // refresh.
    if (!m_timer.isActive())
        m_timer.start(kMinRefreshMs, this);
}

void CLiveSpectrum::timerEvent(QTimerEvent* pEvent) {
    if (pEvent->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(pEvent);
        return;
    }
    // One refresh per tick at most; a quiet tick stops the timer until the next message.
    if (m_bStale) {
        m_bStale = false;
        Refresh();
    } else {
        m_timer.stop();
    }
}

void CLiveSpectrum::showEvent(QShowEvent* pEvent) {
    QWidget::showEvent(pEvent);
    // Bars are current as soon as the panel appears, without waiting for a message.
    Refresh();
}

void CLiveSpectrum::Refresh() {
    m_bars = ReadSpectrum(m_receiver);
    ++m_nRefreshes;
    update();
}

void CLiveSpectrum::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    const QFontMetrics metrics(font());
    const int textHeight = metrics.height();
    // The left margin fits the widest scale label, "-100", plus 8 pixels.
    const int left = metrics.horizontalAdvance(QStringLiteral("-100")) + 8;
    // Leaves a text row for the legend above and one for the channel numbers below.
    const QRect plot(left, textHeight + 8, width() - left - 8, height() - 2 * textHeight - 16);
    // A panel too small for a plot paints nothing, not even the legend.
    if (plot.width() < 10 || plot.height() < 10)
        return;
    const QColor text = palette().color(QPalette::Text);
    const QColor grid = palette().color(QPalette::Mid);
    const QColor latest(0, 110, 210), maximum(200, 40, 40), average(20, 150, 60);

    // Legend along the top.
    int x = left;
    for (const auto& [colour, name] : {std::pair{latest, QStringLiteral("latest")},
                                       std::pair{maximum, QStringLiteral("max held")},
                                       std::pair{average, QStringLiteral("average")}}) {
        dc.fillRect(x, 4 + textHeight / 4, textHeight / 2, textHeight / 2, colour);
        x += textHeight / 2 + 4;
        dc.setPen(text);
        dc.drawText(x, 4 + metrics.ascent(), name);
        x += metrics.horizontalAdvance(name) + 12;
    }

    auto yOf = [&](double dbm) {
        // Linear scale: -60 dBm gives f = 40/80 = 0.5, the plot's middle. Values outside -100..-20
        // are pinned to the bottom or top edge.
        const double f = (dbm - kLowDbm) / double(kHighDbm - kLowDbm);
        return plot.bottom() - std::clamp(f, 0.0, 1.0) * plot.height();
    };
    // Grid lines and labels at -100, -80, -60, -40 and -20.
    for (int dbm = kLowDbm; dbm <= kHighDbm; dbm += 20) {
        const int y = static_cast<int>(yOf(dbm));
        dc.setPen(grid);
        dc.drawLine(plot.left(), y, plot.right(), y);
        dc.setPen(text);
        dc.drawText(QRect(0, y - textHeight / 2, left - 4, textHeight),
                    Qt::AlignRight | Qt::AlignVCenter, QString::number(dbm));
    }
    if (m_bars.empty())
        return;
    const double slot = plot.width() / static_cast<double>(m_bars.size());
    // Each channel gets an equal slot and a bar 60% of it, at least 2 pixels: a 300-pixel plot
    // with 10 bars gives 30-pixel slots and 18-pixel bars.
    const double barWidth = std::max(2.0, slot * 0.6);
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        const SpectrumBar& bar = m_bars[i];
        const double centre = plot.left() + slot * (i + 0.5);
        dc.setPen(text);
        dc.drawText(QRectF(centre - slot / 2, plot.bottom() + 4, slot, textHeight),
                    Qt::AlignHCenter | Qt::AlignTop, QString::number(bar.channel));
        // A channel with no readings yet keeps only its number label.
        if (bar.readings == 0)
            continue;
        const double top = yOf(PowerDbm(bar.latest));
        dc.fillRect(QRectF(centre - barWidth / 2, top, barWidth, plot.bottom() - top), latest);
        dc.setPen(QPen(maximum, 2));
        const double yMax = yOf(PowerDbm(bar.maximum));
        // The held maximum spans the slot less a pixel at each side, while the average line below
        // spans only the bar.
        dc.drawLine(QPointF(centre - slot / 2 + 1, yMax), QPointF(centre + slot / 2 - 1, yMax));
        if (bar.averageDbm) {
            dc.setPen(QPen(average, 2));
            const double yAverage = yOf(*bar.averageDbm);
            dc.drawLine(QPointF(centre - barWidth / 2, yAverage),
                        QPointF(centre + barWidth / 2, yAverage));
        }
    }
}

} // namespace wabrin
