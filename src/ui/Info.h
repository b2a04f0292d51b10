// The Location Information dialog (dialog 136): a survey point's plan position and the
// per-channel maxima of the current or most recent sweep, with "Delete This Point".
#pragma once

#include "link/ReceiverState.h"
#include "survey/ScanData.h"

#include <QDialog>
#include <string>
#include <vector>

class QKeyEvent;
class QListWidget;
class QPushButton;
class QShowEvent;

namespace wabrin {

class CInfo : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 136;
    static constexpr int kListId = 1031;
    static constexpr int kDeleteId = 1032;
    // exec() results: 3 when the surveyor confirmed the deletion, else IDOK or IDCANCEL.
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kDeleteResult = 3;

    explicit CInfo(const _scandata& point, QWidget* pParent = nullptr);

    // The lines the list shows for a point, from a copy of the receiver state.
    static std::vector<std::string> InfoLines(const _scandata& point,
                                              const ReceiverReadout& readout);

    _scandata m_point; // only x and y are shown
    QListWidget* m_list = nullptr;

public slots:
    void reject() override; // Esc and the close box: IDCANCEL

protected:
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void OnInitDialog();
    void OnDeleteThisPoint();

    QPushButton* m_pDelete = nullptr;
    bool m_bInitialised = false;
};

} // namespace wabrin
