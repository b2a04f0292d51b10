/*
 * Builds the Location Information dialog: a fixed-font list with a point's position and
 * per-channel maxima, and a Delete button under it. The layout is in dialog units of the dialog
 * font, but the list is widened when the fixed font needs more room. The lines are added once, on
 * the first show, from a readout of the receiver state. exec() then returns kDeleteResult for a
 * confirmed deletion, kIdOk for Enter and kIdCancel for Esc or the close box.
 */
#include "ui/Info.h"

#include "link/ChannelTable.h"
#include "platform/Prompts.h"
#include "survey/BoardRecord.h"
#include "ui/DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>
#include <cstdio>

namespace wabrin {

CInfo::CInfo(const _scandata& point, QWidget* pParent) : QDialog(pParent), m_point(point) {
    setWindowTitle(QStringLiteral("Location Information"));
    setProperty("dialogId", kDialogId);
    const CDialogUnits du(font());

    m_list = new QListWidget(this);
    m_list->setProperty("controlId", kListId);
    m_list->setObjectName(QStringLiteral("control%1").arg(kListId));
    m_list->setSortingEnabled(false);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Fixed width, so that the numbers stand under their headings.
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Wide enough for the longest line (42 characters) beside the scroll bar, also when
    // the fixed font is wider than the dialog font the layout is measured in.
    const int nLineWidth = QFontMetrics(m_list->font()).horizontalAdvance(QString(42, u'0'));
    // Text width plus the scroll bar, both frames and 8 pixels of slack.
    const int nNeeded = nLineWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                        2 * m_list->frameWidth() + 8;
    // The width from the dialog-unit layout is the minimum.
    const int nListWidth = std::max(du.X(172), nNeeded);
    m_list->setGeometry(du.X(7), du.Y(7), nListWidth, du.Y(132));

    m_pDelete = new QPushButton(QStringLiteral("Delete This Point"), this);
    m_pDelete->setProperty("controlId", kDeleteId);
    m_pDelete->setObjectName(QStringLiteral("control%1").arg(kDeleteId));
    m_pDelete->setAutoDefault(false); // the dialog has no default button
    m_pDelete->setDefault(false);
    m_pDelete->setGeometry(du.X(7), du.Y(154), nListWidth, du.Y(14));
    connect(m_pDelete, &QPushButton::clicked, this, &CInfo::OnDeleteThisPoint);

    // The list's width plus a 7-unit margin on each side.
    setFixedSize(nListWidth + du.X(7) + du.X(7), du.Y(175));
}

// Positions are cut to whole numbers, and channel numbers are printed with two digits, so channel
// 7 shows as "07".
std::vector<std::string> CInfo::InfoLines(const _scandata& point, const ReceiverReadout& readout) {
    std::vector<std::string> lines;
    char line[128];
    lines.emplace_back("    X           Y");
    std::snprintf(line, sizeof line, "  %d       %d", static_cast<int>(point.x),
                  static_cast<int>(point.y));
    lines.emplace_back(line);
    lines.emplace_back("");
    lines.emplace_back("Channel           Max Pwr  Max Range Pwr");
    // A channel count above kChannelSlots is cut to it, so the readout arrays are not read past
    // their slots.
    const int nSlots = std::min<int>(readout.channelCount, kChannelSlots);
    for (int i = 0; i < nSlots; ++i) {
        std::snprintf(line, sizeof line, "%02d                    %d         %d",
                      static_cast<int>(ChannelNumberOf(readout.frequencyList[i])),
                      WholeDbm(readout.slotMaxPower[i]), WholeDbm(readout.slotMaxRangePower[i]));
        lines.emplace_back(line);
    }
    return lines;
}

void CInfo::showEvent(QShowEvent* pEvent) {
    // The flag keeps the lines from being added again when the dialog is shown a second time.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(pEvent);
}

void CInfo::OnInitDialog() {
    // Written once, when the dialog opens; later measurements do not change them.
    for (const std::string& line : InfoLines(m_point, g_receiverState.Readout()))
        m_list->addItem(QString::fromStdString(line));
    m_list->setFocus();
}

void CInfo::OnDeleteThisPoint() {
    // Answering No leaves the dialog open.
    if (Prompts().MessageBox("Delete?", MsgButtons::YesNo) == MsgResult::Yes)
        done(kDeleteResult);
}

void CInfo::reject() {
    done(kIdCancel);
}

void CInfo::keyPressEvent(QKeyEvent* pEvent) {
    // Keypad Enter carries KeypadModifier, so it counts as plain; Return or Enter with Shift, Ctrl
    // or Alt goes on to QDialog.
    const bool bPlain =
        pEvent->modifiers() == Qt::NoModifier ||
        (pEvent->modifiers() == Qt::KeypadModifier && pEvent->key() == Qt::Key_Enter);
    if (bPlain && (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter)) {
        done(kIdOk); // Enter closes the dialog and deletes nothing
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

} // namespace wabrin
