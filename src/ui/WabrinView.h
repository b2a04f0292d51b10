// CWabrinView: the start-up view. The splash picture with a band naming the board's
// firmware and serial number; a tap beeps and asks the frame for the site view.
#pragma once

#include <QImage>
#include <QWidget>
#include <string>

class QPainter;

namespace wabrin {

struct ReceiverReadout;

// "(Firmware %s) (SN %s)", at most 127 characters.
std::string BannerText(const ReceiverReadout& readout);

class CWabrinView : public QWidget {
    Q_OBJECT
public:
    explicit CWabrinView(QWidget* pParent = nullptr);

    // The whole view as the next paint shows it (OnDraw into a picture).
    QImage Render() const;
    // Paints the view as w x h view pixels on any device: the screen or a printer page.
    void OnDraw(QPainter& dc, int w, int h) const;

signals:
    // The surveyor tapped: the frame switches to the site view for good.
    void tapped();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override; // OnLButtonDown
};

} // namespace wabrin
