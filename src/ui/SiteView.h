// CSiteView: the collector's working view. The plan picture with the survey points,
// the centre marker, the readout panel and the status band; the target of the
// toolbar commands, the scroll bars, the arrow keys, taps and the board link's
// notifications.
#pragma once

#include "platform/Result.h"
#include "site/SiteProject.h"
#include "site/SiteScale.h"
#include "ui/ProjectDetails.h"
#include "ui/CoverageLayer.h"
#include "ui/Markers.h"
#include "ui/PlanPrintout.h"

#include <QAbstractScrollArea>
#include <QBrush>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTouchEvent;

namespace wabrin {

class CPlanLoader;
class CPointDetails;
class CSiteData;
class CViewNotifier;
struct PlanPoint;
struct _scandata;

class CSiteView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kLineStep = 10; // scroll steps in plan pixels, whatever the zoom

    explicit CSiteView(QWidget* pParent = nullptr);
    ~CSiteView() override;

    // Registers the view for the board link's notifications and starts the poll timer.
    void OnInitialUpdate();
    // The folder the file dialogs start in; empty: the dialogs' own choice.
    void SetDialogFolder(std::string strFolder) { m_strDialogFolder = std::move(strFolder); }

    // The whole client area as the next paint shows it (the off-screen picture). The plan
    // layer below the panels (the plan, the survey's markers and path, the centre marker)
    // is kept between paints and drawn again only when the client size, the geometry, the
    // projection or the points have changed; the panels are drawn at every paint.
    QImage Render();
    // The next Render draws the plan layer again (after the points or the plan changed in
    // a way its own checks cannot see, such as a new survey object).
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

    // The coverage layer between the plan and the markers: off until the surveyor turns
    // it on, and then kept in step with every stored and deleted point.
    void SetCoverageEnabled(bool bEnabled);
    bool CoverageEnabled() const { return m_bCoverage; }
    void SetCoverageSettings(const MapSettings& settings);
    const CCoverageLayer& Coverage() const { return m_coverage; }
    // The markers are coloured by the map (on, with the panel's "Markers follow the map").
    bool MarkersFollowMap() const { return m_bCoverage && m_coverage.Settings().bMarkersFollow; }
    // Compare With: the layer shows the open survey minus the survey at strBefore (empty:
    // the open survey alone again, at once). The surveys are read and mapped off the
    // window's thread; once the comparison is shown onShown is called with true, after a
    // failure to read or use before (shown) with false. False, without onShown, when before
    // is refused at once (shown).
    bool CompareWith(const std::string& strBefore, std::function<void(bool bShown)> onShown = {});
    // No comparison is being computed.
    bool ComparisonSettled() const { return !m_onComparison; }

    // Handlers, each reached by the command, message or tap of its name.
    void OnOpenProjection();
    void OnOpenDataFile();
    // What the two commands do once a file is chosen. The projection is read and decoded
    // off the window's thread: the plan shown before (or none) stays until the new one is
    // ready, and then onDone is called with true; after a failure (its message shown) with
    // false. A newer open supersedes an older one, whose onDone is then never called.
    // OpenDataFile: false (after the message) when the file cannot be used; bExisting:
    // open the data file, else create it.
    void OpenProjection(const std::string& strPath, std::function<void(bool bShown)> onDone = {});
    bool OpenDataFile(const std::string& strPath, bool bExisting);
    // No projection is being opened and the work files of the one shown are written (or
    // their failure shown).
    bool PlanSettled() const;
    // Waits for the projection being opened and shows it (its work files may still be
    // under way).
    void SettlePlan();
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

    // The site project open in the view (SiteViewProject.cpp): its floors, the floor and
    // survey shown, and the scale of the plan. Every command that changes the project
    // writes its file again (keys this version does not know are kept).
    const std::optional<SiteProject>& Site() const { return m_site; }
    const std::string& SitePath() const { return m_strSitePath; }
    int FloorIndex() const { return m_nFloor; }   // -1: no floor of the project shown
    int SurveyIndex() const { return m_nSurvey; } // in the floor's surveys; -1: none
    // Opens the project and its first floor; false (after the message) when it cannot.
    bool OpenSiteProject(const std::string& strPath);
    // The floor's projection and, once it is shown, a survey of it (-1: "after", else its
    // last). False when the floor is not opened (refused); its plan is opened as
    // OpenProjection opens one.
    bool OpenFloor(int nFloor, int nSurvey = -1);
    bool OpenFloorSurvey(int nSurvey);
    // A new project at strPath named strName; its first floor is the open projection (and
    // the open survey) when there is one.
    bool NewSiteProject(const std::string& strPath, const std::string& strName);
    bool AddFloor(const std::string& strName, const std::string& strProjection);
    bool AddOpenSurvey(const std::string& strLabel);
    bool RenameFloor(int nFloor, const std::string& strName);
    // File > Project Details...: the details the report shows, the requirement and the
    // notes of the project and of the floor shown; false (after the message) when the
    // project file cannot be written.
    bool SetProjectDetails(const ProjectDetails& details);
    void OnProjectDetails();
    // A point's note in the open project: the open survey must be a survey of the floor
    // shown. False (after the message) when it is not or the file cannot be written.
    bool SetPointNoteOfOpenSurvey(int nPoint, const std::string& strNote);
    // File > Import Plan... made strProjection from strPlan: opens it, and a floor that
    // has this projection (the one shown, or one added later) names the plan.
    void OpenImportedPlan(const std::string& strProjection, const std::string& strPlan);
    void OnNewSiteProject();
    void OnOpenSiteProject();
    void OnAddFloor();
    void OnAddSurvey();
    void OnRenameFloor();
    // The project's file as the site project open names the open survey ("" when the
    // open survey is not in the floor shown).
    std::string OpenSurveyInProject() const;
    // The plan's scale: the floor's, else the one set in this session; none until set.
    std::optional<double> MetresPerPixel() const;
    // Keeps the scale: in the floor and its project file, else for the session only.
    bool SetScale(double metresPerPixel);
    // Set Scale: the next two taps mark a known distance, which is then asked for.
    void OnSetScaleMode();
    void ScaleAtTap(QPoint point);
    bool ScaleMode() const { return m_bScaleMode; }
    const std::vector<PlanPixel>& ScaleTaps() const { return m_scaleTaps; }

    // The view's state; the commands and the paint read and set it.
    bool m_bDataFileOpen = false;
    bool m_bProjectionLoaded = false;
    int m_nTimer = 0;
    QImage m_bmpPlan; // the projection picture
    QPen m_penDash;
    QBrush m_brushBlack, m_brushWhite, m_brushRed, m_brushGreen, m_brushBlue;
    QImage m_bmpMarker; // the centre marker
    std::unique_ptr<CSiteData> m_pSiteData;
    bool m_bInfoMode = false;
    bool m_bDetailsMode = false;
    // The texts the panels showed at the last paint, top panel first.
    std::vector<std::string> m_panelTexts;

signals:
    // The coverage layer's grid or settings changed (its legend may have to follow).
    void coverageChanged();
    // Every board link message the view handles, for panels that follow the sweep.
    void boardNotified(unsigned wParam);
    // The site project, the floor or survey shown, or the scale changed.
    void siteChanged();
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
    bool WriteSite();
    // The board that stored a point of the open survey (known from its handshake) is kept
    // with the survey in the project, now or when the survey joins it.
    void NoteSurveyBoard();
    void RecordSurveyBoards();
    // The open survey is not in the project's floor shown: the surveyor is asked for its
    // label there (cancel keeps it out of the project).
    bool OpenSurveyOutsideFloor() const;
    void OfferSurveyToFloor();
    void EndScaleMode();
    void SyncSiteWithOpenFiles();
    // Repaints only the readout panel and the status band.
    void UpdatePanels();
    void SetScrollRanges(int nWidth, int nHeight);
    void SetScrollPositions();
    void RedrawNow();
    void OnScrollAction(Qt::Orientation orientation, int nAction);
    void OnScrollValue(Qt::Orientation orientation, int nValue);
    std::string DialogFolder() const { return m_strDialogFolder; }
    // Brings the coverage layer in step with the survey and the plan, when it is on.
    void UpdateCoverage();
    // A full recompute of the layer is done: it is shown.
    void OnCoverageReady();
    // The projection being opened is decoded: it is shown, or its failure.
    void OnPlanReady();
    void OnPlanWorkFiles(std::uint64_t nGeneration, const Status& written);
    // The floor's plan opened by OpenFloor is shown (or failed): its survey follows.
    void FloorPlanOpened(bool bShown, int nFloor, int nSurvey, int nShown);
    void ScrollLines(int nRight, int nDown);
    void PinchBy(double factor);
    void OnTouch(QTouchEvent* pEvent);

    std::unique_ptr<CViewNotifier> m_pNotifier;
    CMarkerPainter m_markers;
    std::string m_strDialogFolder;
    bool m_bSettingScroll = false; // the view itself sets the bars' ranges or values
    QImage m_picture;              // the off-screen picture, kept between paints
    LayerKey m_layerKey;
    bool m_bLayerStale = true;
    bool m_bLayerRebuilt = false; // by the last Render
    int m_nLayerBuilds = 0;
    bool m_bCoverage = false;
    CCoverageLayer m_coverage;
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
    std::optional<SiteProject> m_site;
    std::string m_strSitePath;
    std::vector<SiteEquipment> m_surveyBoards; // that stored points of the open survey
    // The plans this session's projections were imported from, by projection path.
    std::map<std::string, std::string> m_planOfProjection;
    // The plan a projection was imported from this session, as a floor of the project at
    // strProjectPath names it; "" when it was not imported.
    std::string PlanOfProjection(const std::string& strProjectPath,
                                 const std::string& strProjection) const;
    int m_nFloor = -1;
    int m_nSurvey = -1;
    std::optional<double> m_sessionScale; // Set Scale without a project floor shown
    bool m_bScaleMode = false;
    bool m_bBoardLost = false; // since "Connection to board lost.", until it answers again
    std::vector<PlanPixel> m_scaleTaps; // plan pixels tapped in Set Scale
    // The projection being opened: what follows its showing, and the generations of the
    // plan shown and of the last whose work files are written.
    std::function<void(bool)> m_onPlanOpened;
    // The comparison being computed: what follows its showing, and its survey.
    std::function<void(bool)> m_onComparison;
    std::string m_strComparison;
    void ComparisonDone();
    std::uint64_t m_nPlanShown = 0;
    std::uint64_t m_nPlanFilesDone = 0;
    std::unique_ptr<CPlanLoader> m_pPlanLoader; // last: its thread stops first
};

} // namespace wabrin
