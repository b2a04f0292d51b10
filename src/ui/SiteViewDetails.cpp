// The site view's Point Details mode: a tap near a point (the 40-pixel rule of Location
// Information) opens a window with the point's data as the file stores it.
#include "ui/SiteView.h"

#include "platform/Prompts.h"
#include "survey/SiteData.h"
#include "survey/StoredPoint.h"
#include "ui/PointDetails.h"

namespace wabrin {

void CSiteView::OnPointDetailsMode() {
    SetDetailsMode(!m_bDetailsMode);
}

void CSiteView::SetDetailsMode(bool bOn) {
    if (bOn) {
        EndScaleMode();
        m_bInfoMode = false;
    }
    if (bOn == m_bDetailsMode)
        return;
    m_bDetailsMode = bOn;
    if (bOn) {
        viewport()->setCursor(Qt::WhatsThisCursor);
        ShowStatus(QStringLiteral("Point Details: tap a point to see its data; Esc ends it."));
    } else {
        viewport()->unsetCursor();
        ShowStatus(QString());
    }
    emit detailsModeChanged(bOn);
    viewport()->update();
}

CPointDetails* CSiteView::PointDetailsWindow() const {
    return m_pPointDetails.data();
}

void CSiteView::DetailsAtTap(QPoint point) {
    _scandata found;
    if (!PointAtTap(point, found))
        return;
    const CSiteData& data = *m_session.Survey().Data();
    StoredPoint stored;
    if (Status read = ReadStoredPoint(data.m_strPath, found.offset, stored); !read) {
        ShowFailure(read.error());
        return;
    }
    // Along the survey in file order, as the path is drawn.
    const int nIndex = m_session.Survey().FoundIndex();
    CSiteSession& site = m_session.Site();
    const std::optional<double> scale = site.MetresPerPixel();
    const auto length = [&](int i) {
        const _scandata& other = data.m_listPoints[static_cast<std::size_t>(i)];
        const PlanPixel a{found.x, found.y}, b{other.x, other.y};
        return scale ? DistanceMetres(a, b, *scale) : PixelDistance(a, b);
    };
    PointDistances distances;
    distances.bMetres = scale.has_value();
    distances.toFirst = length(0);
    if (nIndex > 0)
        distances.toPrevious = length(nIndex - 1);
    auto* pWindow = new CPointDetails(stored, nIndex, kDefaultThresholdDbm, this, distances);
    pWindow->setAttribute(Qt::WA_DeleteOnClose);
    // The note is kept in the site project with the survey and the point's number; the
    // survey may have changed by the time it is saved, so it is named here.
    if (const std::string survey = site.OpenSurveyInProject(); !survey.empty()) {
        pWindow->SetNote(
            site.PointNoteOfOpenSurvey(nIndex), [&site, survey, nIndex](const std::string& note) {
                if (site.OpenSurveyInProject() != survey) {
                    Prompts().MessageBox("The survey of this point is no longer open in the site "
                                         "project; the note was not kept.",
                                         MsgButtons::Ok);
                    return false;
                }
                return site.SetPointNoteOfOpenSurvey(nIndex, note);
            });
    }
    pWindow->show();
    m_pPointDetails = pWindow;
}

} // namespace wabrin
