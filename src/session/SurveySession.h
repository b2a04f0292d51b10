// CSurveySession: what the surveyor has open, without widgets: the projection (its plan
// picture, read and decoded off the window's thread), the open survey data file and the
// position being recorded. It is the one owner of the open survey: every store and
// deletion goes through it, and it tells its observers with the point itself, so that
// nobody reads back the file that was just written.
#pragma once

#include "platform/Result.h"
#include "survey/StoredPoint.h"

#include <QImage>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace wabrin {

class CPlanLoader;
class CSiteData;
struct CompletedSweep;
struct _scandata;

class CSurveySession : public QObject {
    Q_OBJECT
public:
    CSurveySession();
    ~CSurveySession() override;

    // Opens the projection at strPath: the plan shown before (or none) stays until the new
    // one is decoded, then planShown is emitted and onDone called with true; after a
    // failure (shown) onDone is called with false. A newer open supersedes an older one,
    // whose onDone is then never called.
    void OpenProjection(const std::string& strPath, std::function<void(bool bShown)> onDone = {});
    // An open is under way (its plan not yet shown).
    bool PlanOpening() const;
    // No projection is being opened and the work files of the one shown are written (or
    // their failure shown).
    bool PlanSettled() const;
    // Waits for the projection being opened and shows it (its work files may still be
    // under way).
    void SettlePlan();
    bool ProjectionLoaded() const { return m_bProjectionLoaded; }
    const QImage& Plan() const { return m_plan; }

    // Opens (bExisting) or creates the survey data file; the previous survey is closed
    // first. False after its failure is shown: no survey is open then.
    bool OpenDataFile(const std::string& strPath, bool bExisting);
    // No survey open (points taken now must not go to the last one).
    void CloseDataFile();
    bool DataFileOpen() const { return m_pData != nullptr; }
    // The open survey; null when none is open.
    const CSiteData* Data() const { return m_pData.get(); }
    // The open survey to change in memory only, without its file and unheard by every
    // observer: for tests and benchmarks that draw points made in memory.
    CSiteData* DataInMemory() { return m_pData.get(); }

    // Where the next sweep is stored, in plan pixels (kept with the open survey).
    void SetRecordingPosition(int nPlanX, int nPlanY);
    // Stores the sweep at the recording position in the open survey (none open: nothing
    // to do) and emits pointStored.
    Status StoreSweep(const CompletedSweep& sweep);
    // The survey point within 40 plan pixels of (x, y), deleted ones included; false when
    // there is none.
    bool FindPoint(int nPlanX, int nPlanY, _scandata& found);
    // The index of the point the last FindPoint found (-1: none).
    int FoundIndex() const;
    // The file is still there and valid.
    Status CheckDataFile();
    // Marks the point the last FindPoint found deleted and emits pointDeleted.
    Status DeleteFoundPoint();

signals:
    // An open has begun (the plan shown stays until planShown).
    void planOpening();
    // The open under way has ended, shown or failed.
    void planOpenEnded();
    // A newly opened projection is shown: the projection, its plan and its size.
    void planShown();
    // A survey was opened, created or closed.
    void surveyChanged();
    // A point was stored (nIndex in the survey's list) with what was written.
    void pointStored(int nIndex, const wabrin::StoredPoint& point);
    // A point was marked deleted.
    void pointDeleted(int nIndex);
    // A status line for the surveyor (the plan was read only in part, say).
    void statusMessage(const QString& strText);

private:
    void OnPlanReady();
    void OnPlanWorkFiles(std::uint64_t nGeneration, const Status& written);

    bool m_bProjectionLoaded = false;
    QImage m_plan;
    std::unique_ptr<CSiteData> m_pData;
    std::function<void(bool)> m_onPlanOpened;
    std::uint64_t m_nPlanShown = 0;             // the generation of the plan shown
    std::uint64_t m_nPlanFilesDone = 0;         // the last whose work files are written
    std::unique_ptr<CPlanLoader> m_pPlanLoader; // last: its thread stops first
};

} // namespace wabrin
