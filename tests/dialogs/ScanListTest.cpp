// The Scan List dialog: what it shows from the stored channel selection, what OK and
// the ways of cancelling store, and where its check boxes stand.
#include "DialogTestSupport.h"

#include "link/ChannelTable.h"
#include "link/ReceiverState.h"
#include "link/Sweep.h"
#include "link/TransmitBuffer.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"
#include "ui/DialogUnits.h"
#include "ui/ScanList.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wabrin {
namespace {

using test::ExecWith;

// Builds the profile key for box index i, so Entry(5) is "ScanList5"; the tests use it for all 26
// stored selections.
std::string Entry(int i) {
    return "ScanList" + std::to_string(i);
}

class ScanListTest : public ::testing::Test {
protected:
    // Every stored value, -1 for an entry never written.
    std::vector<int> Stored() {
        // The default of -1 separates an entry that was never written from one written as 0. The
        // first test depends on this to show that OK writes all 26 entries.
        std::vector<int> values;
        for (int i = 0; i < 26; ++i)
            values.push_back(m_profile.GetProfileInt("QelWabrin", Entry(i), -1));
        return values;
    }

    // Clicks at the centre of the rectangle that the style treats as the clickable part of the
    // box. A click elsewhere on the widget might fall outside it and leave the box unchanged.
    static void Click(QCheckBox* pBox) {
        QStyleOptionButton option;
        option.initFrom(pBox);
        const QRect hit =
            pBox->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, pBox);
        QTest::mouseClick(pBox, Qt::LeftButton, Qt::NoModifier, hit.center());
    }

    // Finds a button by its exact text and returns nullptr when none matches. The layout test
    // asserts that the button exists before using it.
    static QPushButton* Button(QDialog& dlg, const QString& text) {
        for (QPushButton* pButton : dlg.findChildren<QPushButton*>())
            if (pButton->text() == text)
                return pButton;
        return nullptr;
    }

    // Call this only while the dialog runs. The boxes are filled when the dialog opens, not when
    // it is constructed, as SelectionIsReadWhenTheDialogOpens shows.
    std::vector<bool> Ticks(const CScanList& dlg) {
        std::vector<bool> ticks;
        for (int i = 0; i < 26; ++i)
            ticks.push_back(dlg.Check(i)->isChecked());
        return ticks;
    }

    // Each scope is declared after the object it takes. That object is built first and destroyed
    // last, so it outlives the scope holding it.
    CMemoryProfile m_profile;
    CProfileScope m_profileScope{m_profile};
    CScriptedPrompts m_prompts;
    CPromptsScope m_promptsScope{m_prompts};
};

TEST_F(ScanListTest, FirstRunShowsEveryBoxClearAndOkStoresTwentySixZeros) {
    CScanList dlg;
    std::vector<bool> shown;
    const int result = ExecWith(dlg, [&] {
        shown = Ticks(dlg);
        QTest::mouseClick(Button(dlg, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(shown, std::vector<bool>(26, false));
    // Nothing was stored and nothing was ticked, yet every entry now reads 0 instead of the -1
    // default, so OK writes all 26.
    EXPECT_EQ(Stored(), std::vector<int>(26, 0));
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

TEST_F(ScanListTest, TickedChannelsAreStoredAndSweptAtTheNextSweep) {
    CScanList dlg;
    ExecWith(dlg, [&] {
        // These object names follow the same 1004 + i numbering that the layout test checks on the
        // controlId property: 1009 is index 5 and 1026 is index 22.
        Click(dlg.findChild<QCheckBox*>("control1009")); // Channel 6
        Click(dlg.findChild<QCheckBox*>("control1026")); // Channel 149
        QTest::mouseClick(Button(dlg, "OK"), Qt::LeftButton);
    });
    std::vector<int> expected(26, 0);
    expected[5] = 1;
    expected[22] = 1;
    EXPECT_EQ(Stored(), expected);

    std::vector<std::uint8_t> frame;
    // Drains any frame already queued, so the Take after StartSweep can only see the frame that
    // this sweep produced.
    g_transmit.Take(frame); // whatever an earlier test left
    ASSERT_TRUE(StartSweep());
    ASSERT_TRUE(g_transmit.Take(frame));
    // Command 13: 750 records per channel, 2 channels, 48740 and 114900.
    const std::vector<std::uint8_t> command = {0x11, 0x12, 13,   0xEE, 0x02, 2,    0x64, 0xBE, 0x00,
                                               0x00, 0xD4, 0xC0, 0x01, 0x00, 0x00, 0x11, 0x13};
    // The frame is compared byte for byte with the command built from the two stored selections.
    EXPECT_EQ(frame, command);
}

TEST_F(ScanListTest, CancellingInAnyWayStoresNothing) {
    struct Way {
        const char* what;
        std::function<void(CScanList&)> close;
    };
    const Way ways[] = {
        {"Cancel button",
         [](CScanList& d) { QTest::mouseClick(Button(d, "Cancel"), Qt::LeftButton); }},
        {"Esc", [](CScanList& d) { QTest::keyClick(d.Check(0), Qt::Key_Escape); }},
        {"close box", [](CScanList& d) { d.close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // Entries at multiples of 3 (0, 3, … 24) start at 1 and the rest at 0. The two clicks
        // therefore turn index 0 off and index 1 on.
        for (int i = 0; i < 26; ++i)
            m_profile.WriteProfileInt("QelWabrin", Entry(i), i % 3 == 0 ? 1 : 0);
        // A 2 is stored at index 25. A cancel that rewrote the values as 0 or 1 would then show up
        // as a change.
        m_profile.WriteProfileInt("QelWabrin", Entry(25), 2);
        const std::vector<int> before = Stored();
        // A fresh dialog on each pass means every way of closing starts from the same prefilled
        // profile.
        CScanList dlg;
        const int result = ExecWith(dlg, [&] {
            Click(dlg.Check(0)); // Channel 1 off
            Click(dlg.Check(1)); // Channel 2 on
            way.close(dlg);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(Stored(), before);
    }
}

TEST_F(ScanListTest, AnyNonZeroStoredValueShowsTickedAndOkRewritesItAsOne) {
    m_profile.WriteProfileInt("QelWabrin", Entry(3), 2);
    // A stored -1 counts as non-zero and shows ticked. That differs from a missing entry, which
    // shows clear.
    m_profile.WriteProfileInt("QelWabrin", Entry(14), -1);
    m_profile.WriteProfileInt("QelWabrin", Entry(25), 1);
    m_profile.WriteProfileInt("QelWabrin", Entry(7), 0);
    CScanList dlg;
    std::vector<bool> shown;
    ExecWith(dlg, [&] {
        shown = Ticks(dlg);
        // Space on the OK button checks that keyboard activation accepts the dialog just as a
        // click does.
        QTest::keyClick(Button(dlg, "OK"), Qt::Key_Space);
    });
    std::vector<bool> ticked(26, false);
    ticked[3] = ticked[14] = ticked[25] = true;
    EXPECT_EQ(shown, ticked);
    std::vector<int> expected(26, 0);
    expected[3] = expected[14] = expected[25] = 1;
    EXPECT_EQ(Stored(), expected);
}

TEST_F(ScanListTest, SelectionIsReadWhenTheDialogOpens) {
    // The value is written after construction and still shows ticked, so the profile is read when
    // exec starts.
    CScanList dlg; // made before the value is stored
    m_profile.WriteProfileInt("QelWabrin", Entry(0), 1);
    bool bTicked = false;
    ExecWith(dlg, [&] {
        bTicked = dlg.Check(0)->isChecked();
        dlg.reject();
    });
    EXPECT_TRUE(bTicked);
}

TEST_F(ScanListTest, BoxesFollowTheChannelTableInTwoColumnsUnderTheirBands) {
    CScanList dlg;
    EXPECT_EQ(dlg.windowTitle(), "Scan List");
    const CDialogUnits du(dlg.font());
    for (int i = 0; i < 26; ++i) {
        SCOPED_TRACE("index " + std::to_string(i));
        QCheckBox* pBox = dlg.Check(i);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->property("controlId").toInt(), 1004 + i);
        EXPECT_EQ(pBox->text(), QString("Channel %1").arg(ChannelTable[i].channel));
        const QPoint at = pBox->geometry().topLeft();
        // The first 14 boxes stand 12 units apart from y 24, so index 13 is at y 180. The other 12
        // stand 15 units apart from y 25, so index 22 is at 25 + 15·8 = 145.
        if (i < 14)
            EXPECT_EQ(at, QPoint(du.X(7), du.Y(24 + 12 * i)));
        else
            EXPECT_EQ(at, QPoint(du.X(99), du.Y(25 + 15 * (i - 14))));
        EXPECT_TRUE(dlg.rect().contains(pBox->geometry()));
    }
    // Neighbours never overlap, in either column or across them.
    for (int i = 0; i < 26; ++i)
        for (int j = i + 1; j < 26; ++j)
            EXPECT_FALSE(dlg.Check(i)->geometry().intersects(dlg.Check(j)->geometry()))
                << "boxes " << i << " and " << j;

    QLabel* pBg = nullptr;
    QLabel* pA = nullptr;
    for (QLabel* pLabel : dlg.findChildren<QLabel*>()) {
        if (pLabel->text() == "802.11bg 2.4GHz")
            pBg = pLabel;
        if (pLabel->text() == "802.11a 5GHz")
            pA = pLabel;
    }
    ASSERT_TRUE(pBg && pA);
    EXPECT_EQ(pBg->geometry().topLeft(), QPoint(du.X(9), du.Y(11)));
    EXPECT_EQ(pA->geometry().topLeft(), QPoint(du.X(103), du.Y(11)));
    QPushButton* pOk = Button(dlg, "OK");
    ASSERT_TRUE(pOk && Button(dlg, "Cancel"));
    // The default button is the one that Enter activates.
    EXPECT_TRUE(pOk->isDefault());
    EXPECT_EQ(Button(dlg, "Cancel")->geometry().topLeft(), QPoint(du.X(102), du.Y(225)));
}

} // namespace
} // namespace wabrin
