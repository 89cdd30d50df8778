#include "general/delivery/ConfigData.h"

#include "general/state/InfoStorageData.h"
#include "platform/runtime/Json.h"
#include "support/TestEnv.h"

#include <QJsonDocument>

using mirvo::ConfigData;

namespace {

class ConfigDataTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        ConfigData::configData() = QJsonObject();
    }
    void setRecord(const QString& module, const QByteArray& json)
    {
        QJsonObject modules = ConfigData::configData().value("modules").toObject();
        modules.insert(module, QJsonDocument::fromJson(json).object());
        ConfigData::configData().insert("modules", modules);
    }
    QJsonObject stored()
    {
        return platform::json::parseObject(mirvo::InfoStorageData::getData(ConfigData::KEY_CONFIG).toUtf8())
            .value_or(QJsonObject());
    }
};

} // namespace

TEST_F(ConfigDataTest, VersionRulesAndPackageLocations)
{
    ConfigData::configData().insert("rootPath", "https://cdn.example/pkg/");
    struct Case {
        const char* record;
        bool hasUpdate;
        int hotUpdate;
        const char* url;
    } cases[] = {
        {R"({"v":3,"vn":5})", true, 5, "https://cdn.example/pkg/Lobby/Lobby_update_3_5.zip"},
        {R"({"v":2,"vn":2})", false, 2, "https://cdn.example/pkg/Lobby/Lobby_update_2_2.zip"},
        {R"({"v":-1,"vn":9})", true, 9, "Lobby/Lobby_full_1.zip"},
        {R"({"v":0,"vn":4})", true, 4, "https://cdn.example/pkg/Lobby/Lobby_full_4.zip"},
        {R"({"vn":4})", false, 4, "https://cdn.example/pkg/Lobby/Lobby_full_4.zip"}, // no v: never due
        {R"({"v":2})", false, -1, ""},
        {R"({"v":2,"vn":null})", false, -1, ""},
        {R"({"v":"3","vn":"7"})", true, 7, "https://cdn.example/pkg/Lobby/Lobby_update_3_7.zip"},
    };
    for (const Case& c : cases) {
        setRecord("Lobby", c.record);
        SCOPED_TRACE(c.record);
        EXPECT_EQ(ConfigData::isModuleHasUpdate("Lobby"), c.hasUpdate);
        EXPECT_EQ(ConfigData::getHotUpdateNumber("Lobby"), c.hotUpdate);
        EXPECT_EQ(ConfigData::findModuleZipUrl("Lobby"), c.url);
    }
    EXPECT_FALSE(ConfigData::isModuleHasUpdate("Missing"));
    EXPECT_EQ(ConfigData::getHotUpdateNumber("Missing"), -1);
    EXPECT_EQ(ConfigData::findModuleZipUrl("Missing"), "");

    EXPECT_EQ(ConfigData::getModuleZipFilename("Lobby", 3, 5), "Lobby_update_3_5.zip");
    EXPECT_EQ(ConfigData::getModuleZipFilename("Lobby", 0, 5), "Lobby_full_5.zip");
    EXPECT_EQ(ConfigData::getModuleZipFilename("Lobby", -1, 5), "Lobby_full_1.zip");
}

TEST_F(ConfigDataTest, ModuleNamesMustBePlainBeforeTheyBecomeFoldersOrAddresses)
{
    for (const char* bad : {"../Lobby", "Lobby/..", "", "a b", "Lobby\\x", "/abs", "Lob.by"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ConfigData::isValidModuleName(bad));
        setRecord(bad, R"({"v":1,"vn":2})");
        EXPECT_EQ(ConfigData::findModuleZipUrl(bad), "");
        EXPECT_EQ(ConfigData::getModulePath(bad), "");
    }
    EXPECT_TRUE(ConfigData::isValidModuleName("Cocos_Game2"));
    EXPECT_EQ(ConfigData::getModulePath("Lobby"), storageDir() + "/Lobby");
}

TEST_F(ConfigDataTest, UpdatesRecordTheVersionAndSaveTheWholeRecord)
{
    ConfigData::configData().insert("configGame", QJsonObject{{"Lobby", QJsonObject{{"swfPath", "Lobby/x.so"}}}});
    setRecord("Lobby", R"({"gt":9,"gi":4444,"v":-1,"vn":4})");

    ConfigData::updateModuleToNewVersion("Lobby", 1); // first-run unpack
    EXPECT_EQ(ConfigData::moduleRecord("Lobby").value("v").toInt(), 1);
    EXPECT_EQ(ConfigData::moduleRecord("Lobby").value("vn").toInt(), 4);
    EXPECT_TRUE(ConfigData::isModuleHasUpdate("Lobby"));
    EXPECT_EQ(ConfigData::findModuleZipUrl("Lobby"), "Lobby/Lobby_update_1_4.zip");
    EXPECT_EQ(stored(), ConfigData::configData());

    ConfigData::updateModuleToNewVersion("Lobby"); // after the patch
    EXPECT_EQ(ConfigData::moduleRecord("Lobby").value("v").toInt(), 4);
    EXPECT_FALSE(ConfigData::moduleRecord("Lobby").contains("vn"));
    EXPECT_EQ(ConfigData::getHotUpdateNumber("Lobby"), -1);
    EXPECT_EQ(stored(), ConfigData::configData());

    // No vn: unchanged, still saved.
    mirvo::InfoStorageData::saveData(ConfigData::KEY_CONFIG, "{}");
    ConfigData::updateModuleToNewVersion("Lobby");
    EXPECT_EQ(ConfigData::moduleRecord("Lobby").value("v").toInt(), 4);
    EXPECT_EQ(stored(), ConfigData::configData());

    ConfigData::resetModuleVersion("Lobby");
    EXPECT_EQ(ConfigData::moduleRecord("Lobby").value("v").toInt(), 0);
    EXPECT_EQ(stored(), ConfigData::configData());

    // A missing record: the writers do nothing.
    const QJsonObject before = ConfigData::configData();
    ConfigData::updateModuleToNewVersion("Nope", 3);
    ConfigData::resetModuleVersion("Nope");
    EXPECT_EQ(ConfigData::configData(), before);
}

TEST_F(ConfigDataTest, LoadPrefersTheStoredRecordOverTheEmbeddedOne)
{
    ConfigData::load(R"({"channelId":66})");
    EXPECT_EQ(ConfigData::configData().value("channelId").toInt(), 66);
    mirvo::InfoStorageData::saveData(ConfigData::KEY_CONFIG, R"({"channelId":7})");
    ConfigData::load(R"({"channelId":66})");
    EXPECT_EQ(ConfigData::configData().value("channelId").toInt(), 7);
    mirvo::InfoStorageData::saveData(ConfigData::KEY_CONFIG, "not json");
    ConfigData::load(R"({"channelId":66})");
    EXPECT_EQ(ConfigData::configData().value("channelId").toInt(), 66);
}
