// The collector's message boxes and file dialogs behind one interface: the Qt
// implementation shows real dialogs, tests script the answers. Code outside
// platform/ and ui/ reaches dialogs only through Prompts().
#pragma once

#include "platform/Result.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace wabrin {

enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

// File dialog flags, with the values the stored dialogs were defined with.
constexpr unsigned kOfnHideReadOnly = 0x0004;
constexpr unsigned kOfnAllowMultiSelect = 0x0200;
constexpr unsigned kOfnPathMustExist = 0x0800;
constexpr unsigned kOfnFileMustExist = 0x1000;

struct FileDialogRequest {
    std::string strTitle;       // what the dialog is for: its caption
    bool bSave = false;         // Save As dialog, else Open
    std::string strDefaultExt;  // appended when the typed name has no extension
    std::string strInitialName; // suggested file name
    std::string strFilter;      // "Desc (*.x)|*.x|All Files (*.*)|*.*||"
    std::string strInitialDir;  // empty: the dialog's own choice
    unsigned nFlags = 0;
};

// A line of text to type (a name, a distance), with an optional choice beside it (a unit).
struct InputRequest {
    std::string strTitle;             // the dialog's caption
    std::string strLabel;             // the question
    std::string strText;              // the text offered
    std::vector<std::string> choices; // empty: no choice
};

struct InputAnswer {
    std::string strText;
    int nChoice = 0; // index into the request's choices
};

class CPrompts {
public:
    virtual ~CPrompts() = default;
    virtual MsgResult MessageBox(const std::string& text, MsgButtons buttons) = 0;
    // The chosen full path, or nothing when cancelled.
    virtual std::optional<std::string> FileDialog(const FileDialogRequest& request) = 0;
    // What was typed (and chosen), or nothing when cancelled.
    virtual std::optional<InputAnswer> Input(const InputRequest& request) = 0;
};

// The prompts in use. Until SetPrompts is called, messages go to stderr, questions
// are answered No and file dialogs are cancelled.
CPrompts& Prompts();
// Shows the failure's text in a message box with an OK button.
void ShowFailure(const Failure& failure);
// Install an implementation (not owned); nullptr restores the default.
void SetPrompts(CPrompts* pPrompts);
// The program name that begins each message the default prompts print ("wabrin").
void SetConsoleProgramName(const std::string& strName);

// Answers as told and records everything shown, for tests and the command-line tool.
class CScriptedPrompts : public CPrompts {
public:
    MsgResult MessageBox(const std::string& text, MsgButtons buttons) override;
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
    std::optional<InputAnswer> Input(const InputRequest& request) override;

    std::vector<std::string> m_messages;      // every message box text, in order
    std::vector<FileDialogRequest> m_dialogs; // every file dialog shown, in order
    std::deque<MsgResult> m_answers;          // next Yes/No answers; empty: No (Ok for MB_OK)
    // Next dialog results, as typed (a name without an extension gets the request's
    // default extension); empty: cancel.
    std::deque<std::optional<std::string>> m_files;
    std::vector<InputRequest> m_inputs;             // every input asked for, in order
    std::deque<std::optional<InputAnswer>> m_typed; // next inputs; empty: cancel
};

// Installs a prompt implementation for the lifetime of the object.
class CPromptsScope {
public:
    explicit CPromptsScope(CPrompts& prompts) { SetPrompts(&prompts); }
    ~CPromptsScope() { SetPrompts(nullptr); }
    CPromptsScope(const CPromptsScope&) = delete;
    CPromptsScope& operator=(const CPromptsScope&) = delete;
};

} // namespace wabrin
