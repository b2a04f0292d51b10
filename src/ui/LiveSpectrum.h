// The live spectrum: during a sweep, one bar per selected channel with its latest
// reading, the maximum held over the sweep and the average so far, channel numbers
// under the bars. The board link's notifications only mark the panel stale; a timer
// repaints it at most 20 times a second, and only the panel: the plan is never redrawn
// for it.
#pragma once

#include <QBasicTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

namespace wabrin {

class CReceiverState;

struct SpectrumBar {
    int channel = 0;                  // 0 for a frequency outside the channel table
    std::uint32_t readings = 0;       // of this sweep so far
    std::int16_t latest = 0;          // 1/16 dBm, the channel's last reading
    std::int16_t maximum = 0;         // 1/16 dBm, held over the sweep
    std::optional<double> averageDbm; // mean of milliwatts of the readings so far
};

// The bars of the current or most recent sweep, from the receiver state: the board
// sweeps the channels in order, recordsPerChannel readings each, so the readings count
// tells how far each channel's readings have come.
std::vector<SpectrumBar> ReadSpectrum(const CReceiverState& receiver);

class CLiveSpectrum : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinRefreshMs = 50; // at most 20 repaints a second

    explicit CLiveSpectrum(CReceiverState& receiver, QWidget* pParent = nullptr);
    QSize sizeHint() const override;

    // The board link's message (0 readings, 1 sweep done): the bars are read again at
    // the next tick of the timer, however many messages come meanwhile.
    void OnBoardNotify(unsigned wParam);
    // Reads the bars now and repaints the panel.
    void Refresh();

    const std::vector<SpectrumBar>& Bars() const { return m_bars; }
    int RefreshCount() const { return m_nRefreshes; }
    // The power scale of the bars, in dBm.
    static constexpr int kLowDbm = -100;
    static constexpr int kHighDbm = -20;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    CReceiverState& m_receiver;
    QBasicTimer m_timer;
    bool m_bStale = false;
    std::vector<SpectrumBar> m_bars;
    int m_nRefreshes = 0;
};

} // namespace wabrin
