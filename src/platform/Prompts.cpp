/*
 * Routes every prompt through one global pointer that starts at a console implementation and is
 * swapped by SetPrompts; ShowFailure and every other caller reach it through Prompts(). The
 * console version prints and declines, while CScriptedPrompts plays back queued answers in order
 * and records each request, so a test fills its deques before the code under test asks.
 */
#include "platform/Prompts.h"

#include <cstdio>

namespace wabrin {
namespace {

class CConsolePrompts : public CPrompts {
public:
    std::string m_strProgram = "wabrin";

    MsgResult MessageBox(const std::string& text, MsgButtons buttons) override {
        std::fprintf(stderr, "%s: %s\n", m_strProgram.c_str(), text.c_str());
        // Only an OK box counts as acknowledged; every Yes/No question is answered No.
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::No;
    }
    std::optional<std::string> FileDialog(const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<InputAnswer> Input(const InputRequest&) override { return std::nullopt; }
};

CConsolePrompts g_consolePrompts;
CPrompts* g_pPrompts = &g_consolePrompts;

} // namespace

CPrompts& Prompts() {
    return *g_pPrompts;
}

void ShowFailure(const Failure& failure) {
    Prompts().MessageBox(failure.Text(), MsgButtons::Ok);
}

void SetPrompts(CPrompts* pPrompts) {
    g_pPrompts = pPrompts ? pPrompts : &g_consolePrompts;
}

void SetConsoleProgramName(const std::string& strName) {
    g_consolePrompts.m_strProgram = strName;
}

MsgResult CScriptedPrompts::MessageBox(const std::string& text, MsgButtons buttons) {
    m_messages.push_back(text);
    // An OK box never takes a queued answer, so m_answers holds Yes/No replies alone.
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    if (m_answers.empty())
        return MsgResult::No;
    MsgResult answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::optional<std::string> CScriptedPrompts::FileDialog(const FileDialogRequest& request) {
    m_dialogs.push_back(request);
    if (m_files.empty())
        return std::nullopt;
    std::optional<std::string> file = m_files.front();
    m_files.pop_front();
    // As a real dialog does: a name typed without an extension gets the default one.
    if (file && !request.strDefaultExt.empty()) {
        // npos plus one wraps to 0, so a bare name is searched from its start; dots in folder
        // names are skipped, so "/tmp/v1.2/plan" with "wsd" becomes "/tmp/v1.2/plan.wsd".
        const std::size_t name = file->find_last_of('/') + 1; // 0 without a folder
        if (file->find('.', name) == std::string::npos)
            *file += "." + request.strDefaultExt;
    }
    return file;
}

std::optional<InputAnswer> CScriptedPrompts::Input(const InputRequest& request) {
    m_inputs.push_back(request);
    if (m_typed.empty())
        return std::nullopt;
    std::optional<InputAnswer> answer = m_typed.front();
    m_typed.pop_front();
    return answer;
}

} // namespace wabrin
