// The Channels window: every channel over the live points of the open survey (points
// measured, median peak, mean occupancy) and the channel advice, as
// `wabrin-tool survey channels` prints them.
#pragma once

#include "coverage/ChannelAdvice.h"

#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

class QTableWidget;

namespace wabrin {

class CChannelsWindow : public QDialog {
    Q_OBJECT
public:
    // Reads the survey at path a point at a time; nullptr after a failure, which has
    // been shown.
    static CChannelsWindow* Open(const std::string& path, double thresholdDbm,
                                 QWidget* pParent = nullptr);

    std::vector<QStringList> TableRows() const; // column headings first
    QStringList AdviceLines() const { return m_adviceLines; }

private:
    CChannelsWindow(const std::vector<ChannelSummary>& summary, double thresholdDbm,
                    QWidget* pParent);

    QTableWidget* m_pTable = nullptr;
    QStringList m_adviceLines;
};

} // namespace wabrin
