// What the surveyor reads when the survey data file or the projection fails: the survey
// and projection code only report the failure, and the collector shows each one once,
// in its own words.
#include "ui/CollectorFixture.h"

#include "survey/SiteData.h"

#include <QFile>
#include <functional>
#include <sys/stat.h>

namespace wabrin::test {
namespace {

class FailureTexts : public CollectorTest {
protected:
    // Truncates the file and writes text with no survey header. An ASSERT here leaves only this
    // helper on failure, so the test goes on with whatever is on disk.
    static void WriteJunk(const std::string& path) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a survey at all, nor any header");
    }
};

TEST_F(FailureTexts, EachFailureIsShownOnceInTheCollectorsWords) {
    SelectChannels({5});
    Start();
    CSiteView& view = TapToSiteView();
    const std::string missing = DataPath("Missing.wsd");
    const std::string invalid = DataPath("Invalid.wsd");
    WriteJunk(invalid);
    const std::string pipe = DataPath("Pipe.wsd");
    // A named pipe exists on disk but is not a regular file, which is what the FIFO case needs;
    // the assert stops the test if it cannot be made.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The test's own temporary folder serves as the "new survey" that turns out to be a directory.
    const std::string folder = m_dir.path().toStdString();
    const std::string noProjection = DataPath("Missing.qpf");
    // DataPath() with no name is the survey the last two cases open as new; the store case spoils
    // it before the point-inspection case reopens it, so the order of cases matters.
    const std::string survey = DataPath();
    const QSize client = view.ClientSize();
    auto tap = [&] {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          QPoint(client.width() / 2, client.height() / 2));
    };

    // Each case pairs a trace label, an action and the single message expected from it.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string text;
    };
    const Case cases[] = {
        {"an existing survey that is not there",
         [&] { view.Session().Survey().OpenDataFile(missing, true); },
         "Cannot open '" + missing + "': No such file or directory."},
        {"a file that is no survey", [&] { view.Session().Survey().OpenDataFile(invalid, true); },
         "This is not a valid data file."},
        {"a FIFO as survey", [&] { view.Session().Survey().OpenDataFile(pipe, true); },
         "Cannot open '" + pipe + "': not a regular file."},
        {"a folder as new survey", [&] { view.Session().Survey().OpenDataFile(folder, false); },
         "Cannot open '" + folder + "': Is a directory."},
        {"a projection that is not there",
         [&] {
             // The message is checked only once WaitForPlan succeeds, so the failed load has
             // finished reporting.
             view.Session().Survey().OpenProjection(noProjection);
             ASSERT_TRUE(WaitForPlan());
         },
         "Cannot open '" + noProjection + "': No such file or directory."},
        {"a store into a survey spoilt meanwhile",
         [&] {
             view.Session().Survey().OpenProjection(SampleProjection());
             ASSERT_TRUE(WaitForPlan());
             ASSERT_TRUE(view.Session().Survey().ProjectionLoaded());
             ASSERT_TRUE(view.Session().Survey().OpenDataFile(survey, false));
             // Spoiling the file after a successful open makes the tap's store fail on reading,
             // not on opening.
             WriteJunk(survey);
             tap();
             // The store's failure may come after the tap returns, so the case waits for the first
             // message.
             ASSERT_TRUE(WaitUntil([&] { return !m_prompts.m_messages.empty(); }));
         },
         "This is not a valid data file."},
        {"inspecting a point whose survey has gone",
         [&] {
             ASSERT_TRUE(view.Session().Survey().OpenDataFile(survey, false));
             tap();
             ASSERT_TRUE(
                 WaitUntil([&] { return view.Session().Survey().Data()->GetPointCount() == 1; }));
             ASSERT_TRUE(QFile::remove(QString::fromStdString(survey)));
             // Messages from recording the point are dropped; with info mode on, the next tap
             // inspects the point and must read the deleted file.
             m_prompts.m_messages.clear();
             view.m_bInfoMode = true;
             tap();
         },
         "Cannot open '" + survey + "': No such file or directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing before each action makes the comparison with a one-element vector check both
        // the words and that the failure was shown only once.
        m_prompts.m_messages.clear();
        c.act();
        EXPECT_EQ(m_prompts.m_messages, std::vector<std::string>{c.text});
    }
}

} // namespace
} // namespace wabrin::test
