// CSiteView: the collector's working view. The plan picture with the survey points,
// the centre marker, the readout panel and the status band; the target of the
// toolbar commands, the scroll bars, the arrow keys, taps and the board link's
// notifications. It paints and takes input: what is open (plan, survey, site project,
// map) is the collector session's, which the view observes and changes through its
// methods.
#pragma once

#include "session/CollectorSession.h"
#include "site/SiteScale.h"
#include "ui/CoverageLayer.h"
#include "ui/Markers.h"
#include "ui/PlanPrintout.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTouchEvent;

namespace wabrin {

class CPointDetails;
class CViewNotifier;
struct PlanPoint;
struct _scandata;

class CSiteView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kLineStep = 10; // scroll steps in plan pixels, whatever the zoom

    explicit CSiteView(CCollectorSession& session, QWidget* pParent = nullptr);
    ~CSiteView() override;

    // What the view shows.
    CCollectorSession& Session() const { return m_session; }

    // Registers the view for the board link's notifications and starts the poll timer.
    void OnInitialUpdate();
    // The folder the file dialogs start in; empty: the dialogs' own choice.
    void SetDialogFolder(std::string strFolder) { m_strDialogFolder = std::move(strFolder); }

    // The whole client area as the next paint shows it (the off-screen picture). The plan
    // layer below the panels (the plan, the survey's markers and path, the centre marker)
    // is kept between paints and drawn again only when the client size, the geometry, the
    // projection or the points have changed; the panels are drawn at every paint.
    QImage Render();
    // The next Render draws the plan layer again (after the points, the plan or the map
    // changed in a way its own checks cannot see).
    void InvalidatePlanLayer() { m_bLayerStale = true; }
    // How often the plan layer has been drawn.
    int PlanLayerBuilds() const { return m_nLayerBuilds; }
    QSize ClientSize() const;
    // The whole plan for printing: the plan, the map when on and the survey's markers, with
    // the map's legend, a title and the scale; nothing before a projection is open.
    std::optional<PlanPrintout> WholePlanPrintout();
    // The whole plan drawn at size as the view draws its part (without the centre marker,
    // the panels and the Set Scale marks).
    QImage RenderWholePlan(QSize size);
    const CMarkerPainter& Markers() const { return m_markers; }

    // The markers are coloured by the map (on, with the panel's "Markers follow the map").
    bool MarkersFollowMap() const;

    // Handlers, each reached by the command, message or tap of its name.
    void OnOpenProjection();
    void OnOpenDataFile();
    void OnScanList();
    void OnSnapshot();
    void OnInfoMode();
    void OnZoomIn();
    void OnZoomOut();
    // Views beyond the toolbar's zoom: the whole plan, steps below 100 %, and a plan drawn
    // undistorted (Keep Proportions).
    void OnFitWholePlan();
    void OnZoomOutFurther();
    void SetKeepProportions(bool bKeep);
    void OnHScroll(int nCode, int nPos);
    void OnVScroll(int nCode, int nPos);
    void OnLButtonDown(QPoint point);
    void OnBoardNotify(unsigned wParam); // the board link's message: 0 readings, 1 sweep done
    void OnTimer();
    void RecordAtTap(QPoint point);
    void InspectAtTap(QPoint point);
    // Point Details: each tap near a point opens its stored data, and a tap away from
    // every point records nothing. The command turns the mode on, or off when it is on;
    // Esc and the other tap modes end it.
    void OnPointDetailsMode();
    void SetDetailsMode(bool bOn);
    void DetailsAtTap(QPoint point);
    CPointDetails* PointDetailsWindow() const; // the last one opened, while it is open

    // The site project's commands (SiteViewProject.cpp): each asks what it needs and
    // hands it to the site session.
    void OnProjectDetails();
    void OnNewSiteProject();
    void OnOpenSiteProject();
    void OnAddFloor();
    void OnAddSurvey();
    void OnRenameFloor();
    // Set Scale: the next two taps mark a known distance, which is then asked for.
    void OnSetScaleMode();
    void ScaleAtTap(QPoint point);
    bool ScaleMode() const { return m_bScaleMode; }
    const std::vector<PlanPixel>& ScaleTaps() const { return m_scaleTaps; }

    // The view's own state: its modes and what it drew.
    int m_nTimer = 0;
    QImage m_bmpMarker; // the centre marker
    bool m_bInfoMode = false;
    bool m_bDetailsMode = false;
    // The texts the panels showed at the last paint, top panel first.
    std::vector<std::string> m_panelTexts;

signals:
    // Every board link message the view handles, for panels that follow the sweep.
    void boardNotified(unsigned wParam);
    // Point Details began or ended.
    void detailsModeChanged(bool bOn);
    // A record tap put the recording position here (plan pixels), just before its sweep
    // is asked for: where the surveyor stands, for a simulated board.
    void recordingPositionSet(int nPlanX, int nPlanY);

protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    void scrollContentsBy(int, int) override {} // the paint follows the plan geometry
    void resizeEvent(QResizeEvent* pEvent) override;
    // The wheel, touchpad and touch screen: they only run the zoom commands and the
    // line steps of the scroll bars.
    void wheelEvent(QWheelEvent* pEvent) override;
    bool viewportEvent(QEvent* pEvent) override;

private:
    // What the plan layer was drawn from.
    struct LayerKey {
        QSize client;
        int viewLeft = 0, viewRight = 0, viewTop = 0, viewBottom = 0;
        int centreX = 0, centreY = 0, zoom = 0, dpi = 0;
        bool bProjectionLoaded = false, bDataFileOpen = false;
        qint64 planKey = 0;
        const CSiteData* pSiteData = nullptr;
        int nPoints = 0, nDeleted = 0;
        double metresPerPixel = 0; // 0: no scale bar
        int nScaleTaps = 0, tapAx = 0, tapAy = 0, tapBx = 0, tapBy = 0;
        friend bool operator==(const LayerKey&, const LayerKey&) = default;
    };
    LayerKey CurrentLayerKey() const;
    void DrawPlanLayer(QPainter& dc, int W, int H);
    // The survey's markers and path over window of the plan shown on client.
    void DrawMarkers(QPainter& dc, const PlanWindow& window, QSize client,
                     std::initializer_list<QRect> occluders);
    void DrawPanels(QPainter& dc, int W, int H);
    // The Set Scale marks and the scale bar, over the plan.
    void DrawScaleMarks(QPainter& dc, QSize client);
    void DrawScale(QPainter& dc, int W, int H);
    // The survey point near a tap (the 40-pixel rule), for Location Information and Point
    // Details; false after "No survey point within range.".
    bool PointAtTap(QPoint point, _scandata& found);
    PlanPoint TapToPlan(QPoint point) const;
    void ShowStatus(const QString& strText);
    // After "Connection to board lost.": the board answers again, and the status bar says so.
    void BoardRestored();
    void EndScaleMode();
    // Repaints only the readout panel and the status band.
    void UpdatePanels();
    void SetScrollRanges(int nWidth, int nHeight);
    void SetScrollPositions();
    void RedrawNow();
    void OnScrollAction(Qt::Orientation orientation, int nAction);
    void OnScrollValue(Qt::Orientation orientation, int nValue);
    std::string DialogFolder() const { return m_strDialogFolder; }
    // A newly opened plan is shown: the view's geometry and scroll bars follow it.
    void OnPlanShown();
    // The plan open under way ended: the busy cursor goes.
    void OnPlanOpenEnded();
    void ScrollLines(int nRight, int nDown);
    void PinchBy(double factor);
    void OnTouch(QTouchEvent* pEvent);

    CCollectorSession& m_session;
    std::unique_ptr<CViewNotifier> m_pNotifier;
    CMarkerPainter m_markers;
    std::string m_strDialogFolder;
    bool m_bSettingScroll = false; // the view itself sets the bars' ranges or values
    QImage m_picture;              // the off-screen picture, kept between paints
    LayerKey m_layerKey;
    bool m_bLayerStale = true;
    bool m_bLayerRebuilt = false; // by the last Render
    int m_nLayerBuilds = 0;
    CCoverageLayer m_coverageLayer; // paints the session's map
    // What the wheel, a pinch and a drag moved that is not yet a whole step.
    QPoint m_wheelRest;
    int m_nZoomWheelRest = 0;
    double m_pinchRest = 1.0;
    QPointF m_dragRest;
    // A touch: its last centre and span, and whether it became a two-finger gesture.
    QPointF m_touchCentre;
    double m_touchSpan = 0;
    bool m_bTouchGesture = false;
    QPointer<CPointDetails> m_pPointDetails; // the last Point Details window opened
    bool m_bScaleMode = false;
    bool m_bBoardLost = false;          // since "Connection to board lost.", until it answers again
    std::vector<PlanPixel> m_scaleTaps; // plan pixels tapped in Set Scale
};

} // namespace wabrin
