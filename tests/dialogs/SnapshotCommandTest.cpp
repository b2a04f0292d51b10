// The snapshot command: the numbered name it suggests, the save dialog it asks, and
// the bitmap file it writes of the view as it stood when the command came.
#include "ui/SnapshotCommand.h"
#include "platform/Prompts.h"
#include "ui/SnapshotName.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wabrin {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A stand-in for the site view: red above, blue below.
class CTwoColourView : public QWidget {
protected:
    // Rows 0 to h/2-1 are red and the rest blue, so an odd height gives the extra row to blue. At
    // height 300, rows 0–149 are red and rows 150–299 are blue.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(0, 0, width(), height() / 2, Qt::red);
        painter.fillRect(0, height() / 2, width(), height() - height() / 2, Qt::blue);
    }
};

// Reads a little-endian 32-bit value. The top byte is widened to uint32 before the shift by 24 so
// that the shift cannot overflow an int.
std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

class SnapshotCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wabrin-shot-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why pattern's writable buffer is passed.
        // TearDown removes the whole directory.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // Suggested names are numbered from this global, so each test starts from WBR00001.
        g_nSnapshotCount = 1; // as at program start
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    static Bytes ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened yields an empty vector.
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A view of w x h client pixels at (x, y) on the screen, painted and on show.
    void ShowView(int x, int y, int w, int h) {
        m_view.setFixedSize(w, h);
        m_view.move(x, y);
        m_view.show();
        // Waits until the view has been exposed, so that the capture sees painted pixels.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }

    fs::path m_dir;
    CTwoColourView m_view;
    CScriptedPrompts m_prompts;
    CPromptsScope m_promptsScope{m_prompts};
};

TEST_F(SnapshotCommandTest, SuggestedNamesCountUpAlsoWhenTheDialogIsCancelled) {
    ShowView(10, 10, 50, 40);
    // nullopt answers the first dialog as a cancel. The third dialog finds no answer left and is
    // also treated as cancelled, yet all three still advance the name counter.
    m_prompts.m_files = {std::nullopt, PathOf("second.bmp")};
    TakeSnapshot(&m_view);
    TakeSnapshot(&m_view);
    TakeSnapshot(&m_view); // cancelled: no more scripted names
    ASSERT_EQ(m_prompts.m_dialogs.size(), 3u);
    const char* names[] = {"WBR00001.bmp", "WBR00002.bmp", "WBR00003.bmp"};
    for (std::size_t i = 0; i < 3; ++i) {
        const FileDialogRequest& request = m_prompts.m_dialogs[i];
        EXPECT_EQ(request.strInitialName, names[i]);
        EXPECT_TRUE(request.bSave);
        EXPECT_EQ(request.strDefaultExt, "bmp");
        EXPECT_EQ(request.strFilter, "Bitmap File (*.bmp)|*.bmp|JPEG File (*.jpg)|*.jpg||");
        EXPECT_EQ(request.nFlags, kOfnHideReadOnly | kOfnAllowMultiSelect);
    }
    EXPECT_TRUE(fs::exists(PathOf("second.bmp")));
    // Exactly one file exists, so neither cancelled dialog wrote anything.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

TEST_F(SnapshotCommandTest, ViewIsWrittenAsTwentyFourBitBitmapWhateverTheExtension) {
    ShowView(20, 30, 240, 300);
    for (const char* name : {"view.bmp", "view.jpg"}) {
        SCOPED_TRACE(name);
        m_prompts.m_files = {PathOf(name)};
        TakeSnapshot(&m_view);
        const Bytes file = ReadAll(PathOf(name));
        // The size is a 54-byte header plus 300 rows of 240·3 = 720 bytes, and 720 is already a
        // multiple of 4: 54 + 216000.
        ASSERT_EQ(file.size(), 216054u);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Le32(file, 18), 240u);
        EXPECT_EQ(Le32(file, 22), 300u);
        // Width is at offset 18, height at offset 22 and bits per pixel at offset 28.
        EXPECT_EQ(file[28], 24);
        // Bottom row first: the file opens with blue rows and ends with red ones.
        const Bytes blue = {0xFF, 0x00, 0x00}, red = {0x00, 0x00, 0xFF};
        EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 57), blue);
        EXPECT_EQ(Bytes(file.end() - 3, file.end()), red);
        // File row 149 is image row 150, the first blue row. File row 150 is image row 149, the
        // last red one.
        EXPECT_EQ(Bytes(file.begin() + 54 + 720 * 149, file.begin() + 54 + 720 * 149 + 3), blue);
        EXPECT_EQ(Bytes(file.begin() + 54 + 720 * 150, file.begin() + 54 + 720 * 150 + 3), red);
        // An ordinary bitmap reader sees the view the right way up.
        const QImage image(QString::fromStdString(PathOf(name)), "BMP");
        ASSERT_EQ(image.size(), QSize(240, 300));
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(239, 149), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(0, 150), QColor(Qt::blue));
        EXPECT_EQ(image.pixelColor(239, 299), QColor(Qt::blue));
    }
}

TEST_F(SnapshotCommandTest, AnExistingFileIsReplacedWithoutAQuestion) {
    ShowView(0, 0, 241, 10);
    {
        std::ofstream old(PathOf("old.bmp"), std::ios::binary);
        old << std::string(50000, 'x');
    }
    m_prompts.m_files = {PathOf("old.bmp")};
    TakeSnapshot(&m_view);
    // Each 241-pixel row takes 723 bytes, padded to 724, so the total is 54 + 7240. The 50000-byte
    // file was cut down to this size, not partly overwritten.
    EXPECT_EQ(fs::file_size(PathOf("old.bmp")), 54u + 724 * 10);
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

TEST_F(SnapshotCommandTest, ViewPartlyOffTheScreenIsCapturedAsFarAsItIsOnIt) {
    const QRect screen = m_view.screen()->geometry();
    ShowView(screen.right() + 1 - 100, screen.bottom() + 1 - 60, 240, 300);
    // The window frame, if any, pushes the client area a little further off.
    const QPoint client = m_view.mapToGlobal(QPoint(0, 0));
    // The visible size is measured from where the client area actually landed, not from where the
    // view was moved.
    const int w = screen.right() + 1 - client.x();
    const int h = screen.bottom() + 1 - client.y();
    ASSERT_TRUE(w > 0 && w <= 100 && h > 0 && h <= 60) << w << " x " << h;
    m_prompts.m_files = {PathOf("edge.bmp")};
    TakeSnapshot(&m_view);
    const Bytes file = ReadAll(PathOf("edge.bmp"));
    // Rows pad to 4 bytes. For w = 100 this gives (2400 + 31) / 32 · 4 = 300 bytes.
    const std::size_t row = (24u * w + 31) / 32 * 4;
    ASSERT_EQ(file.size(), 54u + row * h);
    EXPECT_EQ(Le32(file, 18), static_cast<std::uint32_t>(w));
    EXPECT_EQ(Le32(file, 22), static_cast<std::uint32_t>(h));
    // Only the red top of the view lies on the screen.
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 57), (Bytes{0x00, 0x00, 0xFF}));
}

TEST_F(SnapshotCommandTest, EmptyViewStillAsksButWritesNoFile) {
    ShowView(10, 10, 50, 50);
    QWidget empty(&m_view);
    // A zero-size child still gets the save dialog and advances the counter to 2, but no file is
    // written.
    empty.setGeometry(0, 0, 0, 0);
    m_prompts.m_files = {PathOf("empty.bmp")};
    TakeSnapshot(&empty);
    EXPECT_EQ(m_prompts.m_dialogs.size(), 1u);
    EXPECT_EQ(g_nSnapshotCount, 2);
    EXPECT_FALSE(fs::exists(PathOf("empty.bmp")));
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

TEST_F(SnapshotCommandTest, FileThatCannotBeWrittenIsReportedWithItsReason) {
    ShowView(10, 10, 50, 50);
    // The parent directory does not exist, so the write fails with ENOENT. The message carries
    // both the path and that reason.
    const std::string path = PathOf("missing/shot.bmp");
    m_prompts.m_files = {path};
    TakeSnapshot(&m_view);
    EXPECT_EQ(m_prompts.m_messages,
              std::vector<std::string>{"Cannot write '" + path + "': No such file or directory."});
}

TEST(SnapshotNameTest, NamesAreNumberedFromTheCounterWhichAlwaysAdvances) {
    g_nSnapshotCount = 1;
    EXPECT_EQ(NextSnapshotName(), "WBR00001.bmp");
    EXPECT_EQ(NextSnapshotName(), "WBR00002.bmp");
    EXPECT_EQ(g_nSnapshotCount, 3);
    g_nSnapshotCount = 99999;
    EXPECT_EQ(NextSnapshotName(), "WBR99999.bmp");
    // 99999 fills five digits exactly, and 100000 simply prints as six.
    EXPECT_EQ(NextSnapshotName(), "WBR100000.bmp"); // %05d is a minimum width
    // Restores the counter from 100001 so that later tests do not inherit it.
    g_nSnapshotCount = 1;
}

} // namespace
} // namespace wabrin
