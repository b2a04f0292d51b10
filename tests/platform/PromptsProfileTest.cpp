/*
 * These tests cover the test double for prompts and the in-memory profile. CScriptedPrompts
 * records every message text and file dialog request, and answers them from queued lists until
 * those run out. CPromptsScope makes it what Prompts() returns, then restores the default when the
 * scope ends. CMemoryProfile returns the caller's default for entries that are absent or not
 * integers. FileErrorText puts both the path and the system's reason for an errno into its text.
 */
#include "platform/FileError.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace wabrin {
namespace {

TEST(ScriptedPrompts, RecordsTextsAndAnswersInOrderThenDefaults) {
    CScriptedPrompts prompts;
    CPromptsScope scope(prompts);
    // The queued answers are used up in order; after that, a Yes/No box gets No and an Ok box gets
    // Ok.
    prompts.m_answers = {MsgResult::Yes};
    prompts.m_files = {std::string("/tmp/a.wsd")};

    EXPECT_EQ(Prompts().MessageBox("Delete?", MsgButtons::YesNo), MsgResult::Yes);
    EXPECT_EQ(Prompts().MessageBox("Again?", MsgButtons::YesNo), MsgResult::No);
    EXPECT_EQ(Prompts().MessageBox("Deleted.", MsgButtons::Ok), MsgResult::Ok);
    FileDialogRequest request;
    request.strDefaultExt = "wsd";
    EXPECT_EQ(Prompts().FileDialog(request), std::optional<std::string>("/tmp/a.wsd"));
    // With the queued file names used up, the dialog returns nullopt, as a cancel would.
    EXPECT_EQ(Prompts().FileDialog(request), std::nullopt);

    EXPECT_EQ(prompts.m_messages, (std::vector<std::string>{"Delete?", "Again?", "Deleted."}));
    ASSERT_EQ(prompts.m_dialogs.size(), 2u);
    EXPECT_EQ(prompts.m_dialogs[0].strDefaultExt, "wsd");
}

// The default extension is added only when the last path component has none. A dot in a folder
// name such as "site.d" does not count, and an existing extension is kept whatever its case or
// kind.
TEST(ScriptedPrompts, ANameTypedWithoutAnExtensionGetsTheDefaultOne) {
    const struct {
        const char* typed;
        const char* chosen;
    } cases[] = {
        {"/tmp/plan", "/tmp/plan.qpf"},
        {"plan", "plan.qpf"},
        {"/tmp/site.d/plan", "/tmp/site.d/plan.qpf"},
        {"/tmp/plan.QPF", "/tmp/plan.QPF"},
        {"/tmp/plan.bmp", "/tmp/plan.bmp"},
    };
    for (const auto& c : cases) {
        // FileDialog is called on the object directly here, with no scope installing it.
        CScriptedPrompts prompts;
        prompts.m_files = {std::string(c.typed)};
        FileDialogRequest request;
        request.strDefaultExt = "qpf";
        EXPECT_EQ(prompts.FileDialog(request), std::optional<std::string>(c.chosen)) << c.typed;
    }
}

// The scope must make Prompts() the scripted object while it lives. Once it ends, the default
// answers No and cancels file dialogs.
TEST(ScriptedPrompts, ScopeRestoresTheDefaultThatAnswersNoAndCancels) {
    {
        CScriptedPrompts prompts;
        CPromptsScope scope(prompts);
        EXPECT_EQ(&Prompts(), &prompts);
    }
    EXPECT_EQ(Prompts().MessageBox("question", MsgButtons::YesNo), MsgResult::No);
    EXPECT_EQ(Prompts().FileDialog({}), std::nullopt);
}

TEST(MemoryProfile, MissingAndMalformedEntriesGiveTheDefault) {
    CMemoryProfile profile;
    EXPECT_EQ(profile.GetProfileInt("QelWabrin", "ScanList0", 0), 0);
    profile.WriteProfileInt("QelWabrin", "ScanList0", 2);
    EXPECT_EQ(profile.GetProfileInt("QelWabrin", "ScanList0", 0), 2);
    // The same key in another section is not found, so that call returns its default of 7.
    EXPECT_EQ(profile.GetProfileInt("Other", "ScanList0", 7), 7);
    profile.WriteProfileString("QelWabrin", "ScanList1", "x1");
    // "x1" does not read as an integer, so the default of 5 comes back.
    EXPECT_EQ(profile.GetProfileInt("QelWabrin", "ScanList1", 5), 5);
}

TEST(FileError, NamesTheFileAndTheSystemReason) {
    std::string text = FileErrorText("open", "/no/such/Data.wsd", ENOENT);
    EXPECT_NE(text.find("/no/such/Data.wsd"), std::string::npos);
    EXPECT_NE(text.find("No such file or directory"), std::string::npos);
}

} // namespace
} // namespace wabrin
