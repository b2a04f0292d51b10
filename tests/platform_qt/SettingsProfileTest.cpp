/*
 * CSettingsProfile keeps its values in the ini file it is given. A second profile opened on the
 * same path must read back what the first wrote, while keys that were never written give the
 * caller's default.
 */
#include "platform/SettingsProfile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace wabrin {
namespace {

TEST(SettingsProfile, ValuesSurviveANewProfileOnTheSameFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("profile.ini");
    {
        CSettingsProfile profile(path);
        EXPECT_EQ(profile.GetProfileInt("QelWabrin", "ScanList5", 0), 0);
        EXPECT_TRUE(profile.WriteProfileInt("QelWabrin", "ScanList5", 1));
        EXPECT_TRUE(profile.WriteProfileString("Settings", "Port", "/dev/ttyUSB1"));
    }
    CSettingsProfile again(path);
    EXPECT_EQ(again.GetProfileInt("QelWabrin", "ScanList5", 0), 1);
    EXPECT_EQ(again.GetProfileInt("QelWabrin", "ScanList6", 0), 0);
    EXPECT_EQ(again.GetProfileString("Settings", "Port", ""), "/dev/ttyUSB1");
}

} // namespace
} // namespace wabrin
