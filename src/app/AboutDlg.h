// CAboutDlg: the About box with the application icon, the version and our notice.
#pragma once

#include <QDialog>

namespace wabrin {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
};

} // namespace wabrin
