// The Location Information dialog: the lines it lists for a point and the live
// maxima, and how each way of closing it answers the caller.
#include "DialogTestSupport.h"

#include "link/ReceiverState.h"
#include "platform/Prompts.h"
#include "ui/Info.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace wabrin {
namespace {

using test::ExecWith;
using Lines = std::vector<std::string>;

// One sweep slot as the receiver state holds it. The powers are in sixteenths of a dBm, so -801
// shows as -50 (-50.06 cut toward zero), 17 as 1 and -2000 as -125. The frequency is shown as a
// two- or three-digit channel, for example 48740 as 06.
struct Slot {
    std::uint32_t frequency;
    std::int16_t maxPower;
    std::int16_t maxRangePower;
};

// Writes the slots into the global receiver state under its lock and sets the channel count to
// their number. Slots past that count keep what Reset left there.
void SetSweep(const std::vector<Slot>& sweepSlots) {
    g_receiverState.WithLock([&](ReceiverState& s) {
        s.channelCount = static_cast<std::uint8_t>(sweepSlots.size());
        for (std::size_t i = 0; i < sweepSlots.size(); ++i) {
            s.frequencyList[i] = sweepSlots[i].frequency;
            s.slotMaxPower[i] = sweepSlots[i].maxPower;
            s.slotMaxRangePower[i] = sweepSlots[i].maxRangePower;
        }
    });
}

// The list's item texts in row order, so the whole list compares as one vector.
Lines Shown(const QListWidget& list) {
    Lines lines;
    for (int i = 0; i < list.count(); ++i)
        lines.push_back(list.item(i)->text().toStdString());
    return lines;
}

// Resets the global receiver state before and after each test so one test's sweep cannot reach the
// next. The scope member installs m_prompts for the fixture's life; it takes that member by
// reference, so it must stay declared after it.
class InfoTest : public ::testing::Test {
protected:
    void SetUp() override { g_receiverState.Reset(); }
    void TearDown() override { g_receiverState.Reset(); }

    CScriptedPrompts m_prompts;
    CPromptsScope m_promptsScope{m_prompts};
};

// The heading lines that come before every channel line. The point's coordinates line goes between
// the first heading and the blank one.
const std::string kHeadings[] = {"    X           Y", "",
                                 "Channel           Max Pwr  Max Range Pwr"};

TEST_F(InfoTest, ListShowsThePointAndTheMaximaOfEachChannelSlot) {
    struct Case {
        const char* what;
        int x, y;
        std::vector<Slot> sweepSlots;
        Lines channelLines;
    };
    const Case cases[] = {
        {"powers in whole dBm, truncated toward zero",
         120,
         45,
         {{48740, -1, -17}, {114900, -801, -816}, {49680, 15, 17}, {48200, -2000, -2000}},
         {"06                    0         -1", "149                    -50         -51",
          "14                    0         1", "00                    -125         -125"}},
        {"sweepSlots without records since the sweep started",
         0,
         1000,
         {{48240, -2000, -2000}, {116100, -2000, -2000}},
         {"01                    -125         -125", "161                    -125         -125"}},
        {"no channels", -3, 7, {}, {}},
    };
    // Each case sets its sweep before building its dialog, because the dialog writes its lines
    // when it opens.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSweep(c.sweepSlots);
        // Only x and y are set. The list prints them after two spaces and seven spaces
        // respectively.
        _scandata point;
        point.x = c.x;
        point.y = c.y;
        CInfo dlg(point);
        dlg.show();
        Lines expected = {kHeadings[0],
                          "  " + std::to_string(c.x) + "       " + std::to_string(c.y),
                          kHeadings[1], kHeadings[2]};
        expected.insert(expected.end(), c.channelLines.begin(), c.channelLines.end());
        EXPECT_EQ(Shown(*dlg.m_list), expected);
        dlg.close();
    }
}

// Without any SetSweep, the reset state still lists five slots, each showing channel 00 and zero
// powers.
TEST_F(InfoTest, BeforeAnySweepTheStartUpSlotsShowChannelZero) {
    CInfo dlg(_scandata{});
    dlg.show();
    const Lines expected = {kHeadings[0],
                            "  0       0",
                            kHeadings[1],
                            kHeadings[2],
                            "00                    0         0",
                            "00                    0         0",
                            "00                    0         0",
                            "00                    0         0",
                            "00                    0         0"};
    EXPECT_EQ(Shown(*dlg.m_list), expected);
}

TEST_F(InfoTest, LinesAreWrittenOnceWhenTheDialogOpens) {
    SetSweep({{48740, -320, -480}});
    CInfo dlg(_scandata{});
    _scandata point;
    point.x = 120;
    point.y = 45;
    // The point is assigned after construction and the list shows 120 and 45, so the lines are
    // filled when the dialog is shown, not when it is built.
    dlg.m_point = point; // the caller copies the point in before the dialog runs
    dlg.show();
    SetSweep({{48740, -160, -160}, {48840, -160, -160}}); // a later reading changes nothing
    // Lets pending events run. The expected lines still show the first sweep: -320/16 = -20 and
    // -480/16 = -30.
    QTest::qWait(1);
    const Lines expected = {kHeadings[0], "  120       45", kHeadings[1], kHeadings[2],
                            "06                    -20         -30"};
    EXPECT_EQ(Shown(*dlg.m_list), expected);
    // The columns line up: every character the lines can hold has the same advance in the
    // list's font (whatever the font says of itself: some monospaced fonts do not claim a
    // fixed pitch). And there is room for the widest lines without scrolling sideways.
    const QFontMetrics fm(dlg.m_list->font());
    // Checks every printable ASCII character, 0x20 through 0x7E.
    for (char16_t c = 0x20; c < 0x7F; ++c)
        EXPECT_EQ(fm.horizontalAdvance(QChar(c)), fm.horizontalAdvance(QChar(u'0')))
            << "'" << char(c) << "' in " << QFontInfo(dlg.m_list->font()).family().toStdString();
    // The widest lines: the heading, and a three-digit channel with the lowest int16 power,
    // -32768/16 = -2048.
    for (const char* line :
         {"Channel           Max Pwr  Max Range Pwr", "149                    -2048         -2048"})
        EXPECT_LE(fm.horizontalAdvance(line), dlg.m_list->viewport()->width()) << line;
    EXPECT_EQ(dlg.windowTitle(), "Location Information");
}

// The dialog result is 3 after deleting with Yes, 2 on Esc or the close box, and 1 on Enter. The
// questions field counts the "Delete?" prompts asked.
TEST_F(InfoTest, EachWayOfClosingTellsTheCallerWhetherToDelete) {
    struct Way {
        const char* what;
        std::vector<MsgResult> answers;
        std::function<void(CInfo&)> act;
        int result;
        int questions;
    };
    // The one push button, found by its object name.
    auto deleteButton = [](CInfo& d) { return d.findChild<QPushButton*>("control1032"); };
    const Way ways[] = {
        {"Delete This Point, Yes",
         {MsgResult::Yes},
         [&](CInfo& d) { QTest::mouseClick(deleteButton(d), Qt::LeftButton); },
         3,
         1},
        {"Esc", {}, [](CInfo& d) { QTest::keyClick(d.m_list, Qt::Key_Escape); }, 2, 0},
        {"close box", {}, [](CInfo& d) { d.close(); }, 2, 0},
        {"Enter in the list",
         {},
         [](CInfo& d) { QTest::keyClick(d.m_list, Qt::Key_Return); },
         1,
         0},
        {"Enter on the delete button",
         {},
         [&](CInfo& d) { QTest::keyClick(deleteButton(d), Qt::Key_Enter, Qt::KeypadModifier); },
         1,
         0},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        m_prompts.m_messages.clear();
        // The answers the scripted prompts will give, in order. An empty list means no prompt is
        // expected.
        m_prompts.m_answers.assign(way.answers.begin(), way.answers.end());
        CInfo dlg(_scandata{});
        // ExecWith runs the action inside exec's event loop, so a modal close returns its result
        // here.
        EXPECT_EQ(ExecWith(dlg, [&] { way.act(dlg); }), way.result);
        EXPECT_EQ(m_prompts.m_messages, Lines(way.questions, "Delete?"));
    }
}

// Answering No leaves the dialog visible. Closing it afterwards gives 2, as the close box does,
// and only one question is asked.
TEST_F(InfoTest, AnsweringNoKeepsTheDialogOpenAndClosingItDeletesNothing) {
    m_prompts.m_answers = {MsgResult::No};
    CInfo dlg(_scandata{});
    bool bOpenAfterNo = false;
    const int result = ExecWith(dlg, [&] {
        QTest::mouseClick(dlg.findChild<QPushButton*>("control1032"), Qt::LeftButton);
        bOpenAfterNo = dlg.isVisible();
        dlg.close();
    });
    EXPECT_TRUE(bOpenAfterNo);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(m_prompts.m_messages, Lines{"Delete?"});
}

// With no button marked default or auto-default, Enter in the list closes with 1 rather than
// pressing the delete button (which gives 3). The dialog has exactly one button.
TEST_F(InfoTest, DialogHasNoDefaultButton) {
    CInfo dlg(_scandata{});
    for (QPushButton* pButton : dlg.findChildren<QPushButton*>()) {
        EXPECT_FALSE(pButton->isDefault());
        EXPECT_FALSE(pButton->autoDefault());
    }
    EXPECT_EQ(dlg.findChildren<QPushButton*>().size(), 1);
}

} // namespace
} // namespace wabrin
