// The Channels window: every channel over the live points of the open survey (points
// that swept it, median peak, mean occupancy) and the channel advice, as
// `wabrin-tool survey channels` prints them, for the country and the 2.4 GHz plan chosen
// in the window (kept in the profile).
#pragma once

#include "coverage/ChannelAdvice.h"

#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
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

    // The country and the 2.4 GHz plan of the advice as the profile keeps them (section
    // "Settings", entries "Country" and "FourChannelPlan"); the country of the system's
    // locale until one is chosen.
    static AdviceOptions StoredAdviceOptions(double thresholdDbm);

    QComboBox* m_pCountry = nullptr;
    QCheckBox* m_pFourChannelPlan = nullptr;

private:
    CChannelsWindow(const std::vector<ChannelSummary>& summary, double thresholdDbm,
                    QWidget* pParent);
    // Stores the window's choices and words the advice again.
    void OnAdviceOptions();
    void ShowAdvice();

    std::vector<ChannelSummary> m_summary;
    double m_thresholdDbm;
    QTableWidget* m_pTable = nullptr;
    QLabel* m_pAdvice = nullptr;
    QStringList m_adviceLines;
};

} // namespace wabrin
