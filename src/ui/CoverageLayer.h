// The site view's coverage layer: the coverage model's map coloured between the plan and
// the markers, with the mark of where to measure next. It keeps the coloured client area
// between draws.
#pragma once

#include <QImage>
#include <QSize>

class QPainter;

namespace wabrin {

class CCoverageModel;
struct PlanWindow;

class CCoverageLayer {
public:
    // Colours the model's map over the client area, which shows window of the plan.
    void Draw(QPainter& dc, const CCoverageModel& model, const PlanWindow& window, QSize client);

private:
    QImage m_image; // the coloured client area, kept between draws
};

} // namespace wabrin
