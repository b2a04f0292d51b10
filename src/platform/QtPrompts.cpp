/*
 * Adapts the prompt interface to modal Qt dialogs parented to the active window, each captioned
 * with the request's title or else the caption given at construction. QtNameFilters translates the
 * collector's '|'-separated filter strings into Qt name filters for FileDialog, and Input builds
 * its own small dialog with a line edit and an optional combo box. Every method blocks until the
 * user answers, and a cancel comes back as std::nullopt.
 */
#include "platform/QtPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>

namespace wabrin {

QStringList QtNameFilters(const std::string& strFilter) {
    // Pairs of description and pattern list, separated by '|', ended by "||".
    const QStringList parts = QString::fromStdString(strFilter).split(QLatin1Char('|'));
    QStringList filters;
    // Walks description/pattern pairs; an empty description (the "||" end) or an unpaired last
    // part stops it. With "Data Files (*.wsd)|*.wsd|All Files (*.*)|*.*||" there are six parts:
    // pairs 0 and 2 yield filters, and part 4 is empty, so the walk stops there.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern.trimmed() == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        QString desc = parts[i];
        // The description's own bracketed patterns are dropped and rebuilt from the pattern part,
        // so "*.a;*.b" shows as "(*.a *.b)"; a '(' at index 0 leaves the description whole.
        const int open = desc.lastIndexOf(QLatin1Char('('));
        if (open > 0)
            desc = desc.left(open).trimmed();
        filters << desc + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

CQtPrompts::CQtPrompts(QString strCaption) : m_strCaption(std::move(strCaption)) {}

MsgResult CQtPrompts::MessageBox(const std::string& text, MsgButtons buttons) {
    QWidget* pParent = QApplication::activeWindow();
    const QString message = QString::fromStdString(text);
    if (buttons == MsgButtons::Ok) {
        QMessageBox::warning(pParent, m_strCaption, message, QMessageBox::Ok);
        return MsgResult::Ok;
    }
    // Yes is the default button; closing the box any other way counts as No.
    const auto answer = QMessageBox::question(pParent, m_strCaption, message,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return answer == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
}

std::optional<std::string> CQtPrompts::FileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(),
                       request.strTitle.empty() ? m_strCaption
                                                : QString::fromStdString(request.strTitle));
    dialog.setAcceptMode(request.bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Without the must-exist flag any name may be typed, also in an Open dialog.
    if (request.nFlags & kOfnFileMustExist)
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    // The Save As dialog of the data file empties an existing file without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(QtNameFilters(request.strFilter));
    dialog.setDefaultSuffix(QString::fromStdString(request.strDefaultExt));
    if (!request.strInitialDir.empty())
        dialog.setDirectory(QString::fromStdString(request.strInitialDir));
    if (!request.strInitialName.empty())
        dialog.selectFile(QString::fromStdString(request.strInitialName));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    const QString path = files.front();
    // A folder that must exist: the dialog lets the surveyor type any name.
    if ((request.nFlags & kOfnPathMustExist) && !QFileInfo(path).absoluteDir().exists())
        return std::nullopt;
    return path.toStdString();
}

std::optional<InputAnswer> CQtPrompts::Input(const InputRequest& request) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(request.strTitle.empty() ? m_strCaption
                                                   : QString::fromStdString(request.strTitle));
    // Widgets and layouts are parented to the dialog (the row through the form), so they go with
    // it when it leaves scope; the offered text starts selected so typing replaces it.
    auto* pText = new QLineEdit(QString::fromStdString(request.strText), &dialog);
    pText->selectAll();
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(pText, 1);
    QComboBox* pChoice = nullptr;
    if (!request.choices.empty()) {
        pChoice = new QComboBox(&dialog);
        for (const std::string& choice : request.choices)
            pChoice->addItem(QString::fromStdString(choice));
        pRow->addWidget(pChoice);
    }
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* pForm = new QFormLayout(&dialog);
    pForm->addRow(QString::fromStdString(request.strLabel), pRow);
    pForm->addRow(pButtons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The index is 0 when no choice was offered.
    return InputAnswer{pText->text().toStdString(), pChoice ? pChoice->currentIndex() : 0};
}

} // namespace wabrin
