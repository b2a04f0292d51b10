/*
 * Lays out the Scan List in dialog units, one check box per channel in two columns, and ties it to
 * the stored channel selection: the ticks are read on the first show and all of them are written
 * back on OK, while Cancel closes without writing.
 */
#include "ui/ScanList.h"

#include "link/ChannelTable.h"
#include "ui/DialogUnits.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

namespace wabrin {
namespace {

// Dialog units of a check box: x, y, width, height.
struct BoxPlace {
    int x, y, cx, cy;
};

// Left column at 12 units per row, right at 15; the first nine left boxes are narrower. Example:
// index 3 gives {7, 60, 48, 10}; index 16 gives k = 2 and {99, 55, 52, 10}.
BoxPlace PlaceOf(int index) {
    if (index < 14) // 2.4 GHz, channels 1-14
        return {7, 24 + 12 * index, index < 9 ? 48 : 52, 10};
    const int k = index - 14; // 5 GHz, channels 36-161
    return {99, 25 + 15 * k, k < 8 ? 52 : 56, 10};
}

// Place a control at its dialog-unit rectangle, never narrower than its own text needs.
void Place(QWidget* pControl, const CDialogUnits& du, int x, int y, int cx, int cy) {
    QRect rect = du.Rect(x, y, cx, cy);
    // Growing to the size hint keeps labels whole under a larger font.
    rect.setWidth(std::max(rect.width(), pControl->sizeHint().width()));
    rect.setHeight(std::max(rect.height(), pControl->sizeHint().height()));
    pControl->setGeometry(rect);
}

} // namespace

CScanList::CScanList(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("Scan List"));
    setProperty("dialogId", kDialogId);
    const CDialogUnits du(font());

    auto* pBg = new QLabel(QStringLiteral("802.11bg 2.4GHz"), this);
    Place(pBg, du, 9, 11, 69, 8);
    auto* pA = new QLabel(QStringLiteral("802.11a 5GHz"), this);
    Place(pA, du, 103, 11, 46, 8);

    for (int i = 0; i < kChannels; ++i) {
        const int nId = kFirstCheckId + i;
        auto* pCheck = new QCheckBox(
            QStringLiteral("Channel %1").arg(ChannelTable[static_cast<std::size_t>(i)].channel),
            this);
        // Each box carries its id, 1004 + i, in its object name and its controlId property, as the
        // OK (1) and Cancel (2) buttons carry theirs.
        pCheck->setObjectName(QStringLiteral("control%1").arg(nId));
        pCheck->setProperty("controlId", nId);
        m_pCheck[static_cast<std::size_t>(i)] = pCheck;
        const BoxPlace place = PlaceOf(i);
        Place(pCheck, du, place.x, place.y, place.cx, place.cy);
    }

    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setProperty("controlId", 1);
    pOk->setDefault(true);
    Place(pOk, du, 32, 225, 50, 14);
    connect(pOk, &QPushButton::clicked, this, &CScanList::accept);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    pCancel->setProperty("controlId", 2);
    Place(pCancel, du, 102, 225, 50, 14);
    connect(pCancel, &QPushButton::clicked, this, &CScanList::reject);

    // At least 186 by 246 units, widened so that every child has 7 units of margin to its right
    // and below.
    QSize size(du.X(186), du.Y(246));
    for (QObject* pChild : children())
        if (auto* pWidget = qobject_cast<QWidget*>(pChild))
            size = size.expandedTo(QSize(pWidget->geometry().right() + du.X(7),
                                         pWidget->geometry().bottom() + du.Y(7)));
    setFixedSize(size);
}

void CScanList::showEvent(QShowEvent* pEvent) {
    // Reading runs only on the first show, so a dialog shown again keeps its current ticks.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(pEvent);
}

void CScanList::OnInitDialog() {
    // Any non-zero stored value counts as selected.
    for (int i = 0; i < kChannels; ++i)
        Check(i)->setChecked(ReadChannelSelection(i) != 0);
    Check(0)->setFocus();
}

void CScanList::accept() {
    // All 26 values are written every time, as 1 or 0, changed or not.
    for (int i = 0; i < kChannels; ++i)
        WriteChannelSelection(i, Check(i)->isChecked() ? 1 : 0);
    QDialog::accept();
}

} // namespace wabrin
