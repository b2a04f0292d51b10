/*
 * Builds the About dialog: an icon, a version line and an OK button across the top row, with the
 * notice on a row beneath.
 */
#include "app/AboutDlg.h"

#include "ui/Resources.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace wabrin {

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("About Wabrin"));
    auto* pIcon = new QLabel(this);
    // The resource picture is shrunk to fit 32 x 32 without distortion.
    pIcon->setPixmap(QPixmap::fromImage(ResourcePicture(IDR_MAINFRAME))
                         .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* pVersion = new QLabel(QStringLiteral("Wabrin Version 1.0"), this);
    pVersion->setObjectName(QStringLiteral("version"));
    auto* pNotice =
        new QLabel(QStringLiteral("RF site-survey collector. Free to use; no warranty."), this);
    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setDefault(true);
    // OK closes the dialog with the Accepted result.
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* pLayout = new QGridLayout(this);
    pLayout->addWidget(pIcon, 0, 0, Qt::AlignTop);
    pLayout->addWidget(pVersion, 0, 1, Qt::AlignTop);
    pLayout->addWidget(pOk, 0, 2, Qt::AlignTop);
    // The notice spans all three columns; stretching column 1 gives any extra width to the version
    // label.
    pLayout->addWidget(pNotice, 1, 0, 1, 3);
    pLayout->setColumnStretch(1, 1);
}

} // namespace wabrin
