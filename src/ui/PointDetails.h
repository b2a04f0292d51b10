// Point Details: one survey point's stored data as the file holds it (position, time
// stored, deleted or not, per swept channel its readings and their statistics), with a
// strip chart of each channel's readings. Unlike Location Information, nothing here
// comes from the receiver.
#pragma once

#include "coverage/Metrics.h"
#include "survey/StoredPoint.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace wabrin {

// A point's distances along its survey: to the point stored just before it and to the
// survey's first point; in metres with the plan's scale, else in plan pixels.
struct PointDistances {
    std::optional<double> toPrevious; // none for the first point
    double toFirst = 0;
    bool bMetres = false;
};

// "Distance to the previous point: 3.20 m; to the first point: 10.05 m", or in plan
// pixels marked as such without a scale.
QString DistancesLine(const PointDistances& distances);

// A channel's readings in stored order, in 1/16 dBm (records that are not readings are
// left out), for the strip chart.
struct ChannelReadings {
    int channel = 0; // 0 for a frequency outside the channel table
    std::vector<std::int16_t> powers;
};

// The readings per swept channel of a stored point, reading index against power: one
// strip per channel, all on the same power scale, drawn with QPainter.
class CReadingsChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 56;
    explicit CReadingsChart(std::vector<ChannelReadings> channels, QWidget* pParent = nullptr);
    QSize sizeHint() const override;
    // The power scale of every strip, in whole dBm: the readings' range widened to 10 dB.
    int LowDbm() const { return m_nLowDbm; }
    int HighDbm() const { return m_nHighDbm; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    std::vector<ChannelReadings> m_channels;
    int m_nLowDbm = -100;
    int m_nHighDbm = -20;
};

class CPointDetails : public QDialog {
    Q_OBJECT
public:
    // nIndex: the point's number in file order, as the tool numbers it.
    CPointDetails(const StoredPoint& point, int nIndex, double thresholdDbm = kDefaultThresholdDbm,
                  QWidget* pParent = nullptr,
                  const std::optional<PointDistances>& distances = std::nullopt);

    // What the window shows, for the surveyor and for tests: the lines above the table,
    // and the table's cells row by row (the column headings first).
    QStringList HeaderLines() const { return m_headerLines; }
    std::vector<QStringList> TableRows() const;
    const CReadingsChart* Chart() const { return m_pChart; }

    // The table's column headings.
    static QStringList ColumnHeadings();

    // The point's note, kept in the open site project: save keeps a changed note (false:
    // not kept, its message shown). Without save the field is off and says why.
    using NoteSaver = std::function<bool(const std::string&)>;
    void SetNote(const std::string& note, NoteSaver save);
    QLineEdit* NoteField() const { return m_pNote; }
    QPushButton* SaveNoteButton() const { return m_pSaveNote; }

private:
    void SaveNote();

    QStringList m_headerLines;
    QLineEdit* m_pNote = nullptr;
    QPushButton* m_pSaveNote = nullptr;
    QLabel* m_pNoteState = nullptr;
    NoteSaver m_saveNote;
    QTableWidget* m_pTable = nullptr;
    CReadingsChart* m_pChart = nullptr;
};

} // namespace wabrin
