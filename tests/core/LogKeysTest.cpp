#include "core/LogKeys.h"
#include "core/MainLogic.h"
#include "general/delivery/ConfigData.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using mirvo::ConfigData;
using mirvo::core::LogKeys;
using mirvo::core::MainLogic;

TEST(LogKeys, LineEscapesOnlyTheDeviceFields)
{
    EXPECT_EQ(LogKeys::buildLine("https://api.example/api/r?", {"66", "777", "lch"}, "ab-12:CD",
                                 "mirvo.1.0.B Phone.7.1.2"),
              "https://api.example/api/r?66|777|lch|ab-12%3ACD|mirvo.1.0.B%20Phone.7.1.2");
    // No device id: an empty field between the two last bars.
    EXPECT_EQ(LogKeys::buildLine("L?", {"66", "777", "-1", "clib"}, "", "v.1"), "L?66|777|-1|clib||v.1");
    // Leading fields go as they are.
    EXPECT_EQ(LogKeys::buildLine("L?", {"a b"}, "x", "y"), "L?a b|x|y");
}

class LogKeysStore : public testsupport::TempFoldersTest {};

TEST_F(LogKeysStore, ModuleBeaconsCarryTheHotUpdateNumber)
{
    QStringList sent;
    LogKeys::setSender([&](const QString& url) { sent << url; });
    ConfigData::configData() = QJsonObject{{"logFullPath", "L?"}, {"channelId", 66}, {"appVersion", 777},
                                         {"modules", QJsonObject{{"Preloader", QJsonObject{{"v", 1}, {"vn", 3}}}}}};
    MainLogic::deviceID = "dev";
    MainLogic::airVersion = "mirvo.1.0.BPhone.7.1.2";
    LogKeys::sendLogDownModule(ConfigData::moduleRecord("Preloader")->hotUpdate);
    ConfigData::updateModuleToNewVersion("Preloader");
    LogKeys::sendLogLoadCoreComplete();
    LogKeys::setSender({});
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], "L?66|777|3|dlib|dev|mirvo.1.0.BPhone.7.1.2");
    EXPECT_EQ(sent[1], "L?66|777|-1|clib|dev|mirvo.1.0.BPhone.7.1.2");
}

