// Compare With...: the difference map of the open survey (after) and a second survey of
// the same plan (before), the peak over all channels interpolated as the coverage maps
// are, in dB on a diverging scale centred on 0, over the plan in a window of its own.
#pragma once

#include "coverage/Compare.h"
#include "coverage/Grid.h"

#include <QDialog>
#include <QImage>
#include <string>
#include <vector>

namespace wabrin {

struct SurveyComparison {
    GridSize size;
    std::vector<double> difference; // after - before per node, NaN where either has none
    ComparisonSummary summary;
};

// Defaults of the coverage maps: cell 4, radius 150 plan pixels, scale -10..10 dB.
constexpr int kCompareCell = 4;
constexpr int kCompareRadius = 150;
constexpr double kCompareScaleDb = 10.0;

// Both surveys' live points, their peaks over all channels on grids over the plan, and
// the difference. False after a failure, which has been shown (a survey with a point
// outside the plan: "The survey does not lie on this projection.").
bool CompareSurveys(const std::string& after, const std::string& before, int planWidth,
                    int planHeight, SurveyComparison& comparison);

class CCompareWindow : public QDialog {
    Q_OBJECT
public:
    CCompareWindow(const QImage& plan, const SurveyComparison& comparison, const QString& title,
                   QWidget* pParent = nullptr);
    // The plan with the difference map and its legend, as the window shows it.
    const QImage& Picture() const { return m_picture; }

private:
    QImage m_picture;
};

// The plan with the difference drawn over it and the legend in the bottom-left corner.
QImage DifferencePicture(const QImage& plan, const SurveyComparison& comparison,
                         const QString& title);

} // namespace wabrin
