// CCollectorSession: everything the collector has open, in one place below the widgets: the
// survey session (plan, survey, recording position), the site session (project, floors,
// scale) and the coverage model that follows them. The main frame owns it and hands it to
// the views; the views observe it and change it through its methods.
#pragma once

#include "session/CoverageModel.h"
#include "session/SiteSession.h"
#include "session/SurveySession.h"

namespace wabrin {

class CCollectorSession {
public:
    CCollectorSession() : m_site(m_survey), m_coverage(m_survey, m_site) {}
    CCollectorSession(const CCollectorSession&) = delete;
    CCollectorSession& operator=(const CCollectorSession&) = delete;

    CSurveySession& Survey() { return m_survey; }
    const CSurveySession& Survey() const { return m_survey; }
    CSiteSession& Site() { return m_site; }
    const CSiteSession& Site() const { return m_site; }
    CCoverageModel& Coverage() { return m_coverage; }
    const CCoverageModel& Coverage() const { return m_coverage; }

private:
    // In this order: each follows the ones before it, and goes before them.
    CSurveySession m_survey;
    CSiteSession m_site;
    CCoverageModel m_coverage;
};

} // namespace wabrin
