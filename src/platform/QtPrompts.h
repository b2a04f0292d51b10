// The prompt interface on Qt: message boxes captioned with the application title and
// file dialogs built from the collector's filter strings.
#pragma once

#include "platform/Prompts.h"

#include <QString>
#include <QStringList>

namespace wabrin {

// "Data Files (*.wsd)|*.wsd|All Files (*.*)|*.*||" as Qt name filters:
// {"Data Files (*.wsd)", "All Files (*)"}. "*.*" means every file, also names
// without a dot.
QStringList QtNameFilters(const std::string& strFilter);

class CQtPrompts : public CPrompts {
public:
    explicit CQtPrompts(QString strCaption = QStringLiteral("Wabrin"));
    MsgResult MessageBox(const std::string& text, MsgButtons buttons) override;
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
    std::optional<InputAnswer> Input(const InputRequest& request) override;

private:
    QString m_strCaption;
};

} // namespace wabrin
