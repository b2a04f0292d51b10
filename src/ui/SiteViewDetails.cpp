// The site view's Point Details mode: a tap near a point (the 40-pixel rule of Location
// Information) opens a window with the point's data as the file stores it.
#include "ui/SiteView.h"

#include "plan/SitePlan.h"
#include "platform/Prompts.h"
#include "survey/SiteData.h"
#include "survey/StoredPoint.h"
#include "ui/PointDetails.h"

namespace wabrin {

void CSiteView::OnPointDetailsMode() {
    m_bDetailsMode = true;
    m_bInfoMode = false;
    viewport()->update();
}

CPointDetails* CSiteView::PointDetailsWindow() const {
    return m_pPointDetails.data();
}

void CSiteView::DetailsAtTap(QPoint point) {
    if (!m_pSiteData)
        return;
    const QSize client = ClientSize();
    const PlanPoint plan = g_plan.ScreenToPlan(PlanRect{0, 0, client.width(), client.height()},
                                               {point.x(), point.y()});
    _scandata found;
    if (m_pSiteData->FindNearestPoint(plan.x, plan.y, found) != 0) {
        Prompts().MessageBox("No survey point within range.", MsgButtons::Ok);
        return;
    }
    StoredPoint stored;
    if (Status read = ReadStoredPoint(m_pSiteData->m_strPath, found.offset, stored); !read) {
        ShowFailure(read.error());
        return;
    }
    auto* pWindow =
        new CPointDetails(stored, m_pSiteData->m_nFoundIndex, kDefaultThresholdDbm, this);
    pWindow->setAttribute(Qt::WA_DeleteOnClose);
    pWindow->show();
    m_pPointDetails = pWindow;
}

} // namespace wabrin
