/*
 * Opens projections through the plan loader and forwards survey file work to the open CSiteData,
 * telling observers by signal. OpenProjection keeps the caller's callback and posts the path to
 * the loader. The loader's two callbacks only queue OnPlanReady and OnPlanWorkFiles onto this
 * object's thread, so all session state changes there. OnPlanReady adopts a decoded plan and
 * records its generation. OnPlanWorkFiles tracks the newest generation whose work files are done,
 * which PlanSettled compares with the one shown. The survey methods do nothing when no data file
 * is open.
 */
#include "session/SurveySession.h"

#include "bitmap/Picture.h"
#include "plan/SiteProjection.h"
#include "platform/Prompts.h"
#include "session/PlanLoader.h"
#include "survey/SiteData.h"

#include <QMetaObject>

namespace wabrin {

// Both lambdas may be called away from this object's thread. Each one queues the real handler, so
// m_plan, m_nPlanShown and the callback are read and written on this object's thread only.
CSurveySession::CSurveySession()
    : m_pPlanLoader(std::make_unique<CPlanLoader>(
          [this] {
              QMetaObject::invokeMethod(
                  this, [this] { OnPlanReady(); }, Qt::QueuedConnection);
          },
          [this](std::uint64_t nGeneration, Status written) {
              QMetaObject::invokeMethod(
                  this,
                  [this, nGeneration, written = std::move(written)] {
                      OnPlanWorkFiles(nGeneration, written);
                  },
                  Qt::QueuedConnection);
          })) {}

CSurveySession::~CSurveySession() = default;

void CSurveySession::OpenProjection(const std::string& strPath, std::function<void(bool)> onDone) {
    // This overwrites the callback of an open still under way, so a superseded open's onDone is
    // never called.
    m_onPlanOpened = std::move(onDone);
    m_pPlanLoader->Post(strPath);
    emit planOpening();
}

bool CSurveySession::PlanOpening() const {
    return m_pPlanLoader->Busy();
}

bool CSurveySession::PlanSettled() const {
    return !m_pPlanLoader->Busy() && m_nPlanFilesDone >= m_nPlanShown;
}

void CSurveySession::SettlePlan() {
    // Once Wait returns, the result is taken here directly. The queued OnPlanReady that arrives
    // later finds Take empty and returns.
    m_pPlanLoader->Wait();
    OnPlanReady();
}

void CSurveySession::OnPlanReady() {
    std::optional<PlanResult> result = m_pPlanLoader->Take();
    if (!result)
        return; // a newer open is under way, or this one was shown already
    // The member is cleared before onDone runs. If onDone starts another OpenProjection, the new
    // callback it stores is then not wiped afterwards.
    const std::function<void(bool)> onDone = std::exchange(m_onPlanOpened, {});
    emit planOpenEnded();
    if (!result->loaded) {
        // The picture reader's faults carry their number; the file's own failures do not.
        const Failure& failure = result->loaded.error();
        // A nonzero code marks a picture-reader fault, and its text is rebuilt from that code. A
        // failure with code 0 is shown as it came.
        ShowFailure(failure.code ? Verdict(failure.subject, PictureFaultText(failure), failure.code)
                                 : failure);
        if (onDone)
            onDone(false);
        return;
    }
    g_projection.TakeLoaded(*result->pProjection);
    // Only this generation's work-file failure is shown later, so failures from plans never shown
    // stay silent.
    m_nPlanShown = result->generation;
    m_plan = std::move(result->plan);
    m_bProjectionLoaded = true;
    emit planShown();
    if (const std::optional<double> share = g_projection.PictureReadPercent())
        emit statusMessage(
            QString::fromStdString(ShortPictureWarning(g_projection.FileName(), *share)));
    if (onDone)
        onDone(true);
}

void CSurveySession::OnPlanWorkFiles(std::uint64_t nGeneration, const Status& written) {
    // std::max keeps the counter from going back if generations report out of order. For example,
    // with plan 3 shown and generation 2 reported, PlanSettled stays false until 3 arrives.
    m_nPlanFilesDone = std::max(m_nPlanFilesDone, nGeneration);
    // A plan never shown (a newer open came first) leaves no message.
    if (!written && nGeneration == m_nPlanShown)
        ShowFailure(written.error());
}

bool CSurveySession::OpenDataFile(const std::string& strPath, bool bExisting) {
    // The previous survey goes before the new file is tried. After a failure no survey
    // is open, and the views say so at once: a tap then asks for a data file instead of
    // storing a point into nothing.
    m_pData.reset();
    auto pData = std::make_unique<CSiteData>(strPath, bExisting);
    const bool bOpened = !pData->m_bOpenFailed;
    if (bOpened) {
        m_pData = std::move(pData);
    } else {
        ShowFailure(pData->m_openStatus.error());
    }
    // This is emitted on failure too, because the previous survey was already dropped at the top.
    emit surveyChanged();
    return bOpened;
}

void CSurveySession::CloseDataFile() {
    if (!m_pData)
        return;
    m_pData.reset();
    emit surveyChanged();
}

void CSurveySession::SetRecordingPosition(int nPlanX, int nPlanY) {
    if (m_pData) {
        m_pData->m_nPointX = nPlanX;
        m_pData->m_nPointY = nPlanY;
    }
}

Status CSurveySession::StoreSweep(const CompletedSweep& sweep) {
    // With no survey open this returns success and stores nothing.
    if (!m_pData)
        return {};
    StoredPoint stored;
    if (Status done = m_pData->StoreSweep(sweep, &stored); !done)
        return done;
    // The new point is the last in the survey's list, so its index is the count minus one.
    emit pointStored(m_pData->GetPointCount() - 1, stored);
    return {};
}

bool CSurveySession::FindPoint(int nPlanX, int nPlanY, _scandata& found) {
    // FindNearestPoint reports a hit by returning 0.
    return m_pData && m_pData->FindNearestPoint(nPlanX, nPlanY, found) == 0;
}

int CSurveySession::FoundIndex() const {
    return m_pData ? m_pData->m_nFoundIndex : -1;
}

Status CSurveySession::CheckDataFile() {
    if (!m_pData)
        return {};
    Status valid = m_pData->OpenAndValidate();
    // The file opened by the check is closed again only when the check passed.
    if (valid)
        m_pData->CloseDataFile();
    return valid;
}

Status CSurveySession::DeleteFoundPoint() {
    if (!m_pData)
        return {};
    // The index is read before the deletion, so the signal names the point that was found whatever
    // DeletePoint leaves in m_nFoundIndex.
    const int nIndex = m_pData->m_nFoundIndex;
    if (Status deleted = m_pData->DeletePoint(); !deleted)
        return deleted;
    emit pointDeleted(nIndex);
    return {};
}

} // namespace wabrin
