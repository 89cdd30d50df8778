/*
 * Checks how the shared configuration record decides which version of a module is installed (v),
 * which is on offer (vn), whether an update is due and which package brings it. Tests write
 * records straight into ConfigData's JSON object, then compare the single getters with the typed
 * moduleRecord, which must agree. The update and load tests also look at the copy kept in
 * InfoStorageData, because each change is expected to save the whole configuration and a later
 * load prefers that copy.
 */
#include "general/delivery/ConfigData.h"

#include "general/state/InfoStorageData.h"
#include "platform/runtime/Json.h"
#include "support/TestEnv.h"

#include <QJsonDocument>

using mirvo::ConfigData;
using mirvo::PackageIdentity;

namespace {

class ConfigDataTest : public testsupport::TempFoldersTest {
protected:
    // configData() hands out the one object every test shares, so records from an earlier test
    // would leak in without this.
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        ConfigData::configData() = QJsonObject();
    }
    // Qt's JSON objects are values: the modules object read here is a copy, and the change counts
    // only once it is inserted back.
    void setRecord(const QString& module, const QByteArray& json)
    {
        QJsonObject modules = ConfigData::configData().value("modules").toObject();
        modules.insert(module, QJsonDocument::fromJson(json).object());
        ConfigData::configData().insert("modules", modules);
    }
    // What a signature for the identity is made over (for any one digest).
    static QByteArray signedFor(const PackageIdentity& id)
    {
        return mirvo::PackageSignature::statement(id, QByteArray(32, '\0'));
    }
    // Missing or unreadable stored text becomes an empty object, so a comparison with it fails
    // plainly.
    QJsonObject stored()
    {
        return platform::json::parseObject(mirvo::InfoStorageData::getData(ConfigData::KEY_CONFIG).toUtf8())
            .value_or(QJsonObject());
    }
};

} // namespace

TEST_F(ConfigDataTest, VersionRulesAndPackageLocations)
{
    // The root ends in a slash and is put directly in front of the package path.
    ConfigData::configData().insert("rootPath", "https://cdn.example/pkg/");
    // A positive v asks for the patch from v to vn, a v of 0 or none for the whole vn package, and
    // -1 for full package 1 on a path without the root. An address does not mean an update is due:
    // v 2 with vn 2 still names one. An unusable vn gives -1 and no address. The value 4294967298
    // matters because cut to 32 bits it would be 2 and pass for an update from 1.
    struct Case {
        const char* record;
        bool hasUpdate;
        int hotUpdate;
        const char* url;
        PackageIdentity signedAs; // what the package at url must be signed for
    } cases[] = {
        {R"({"v":3,"vn":5})", true, 5, "https://cdn.example/pkg/Lobby/Lobby_update_3_5.zip", PackageIdentity::update("Lobby", 3, 5)},
        {R"({"v":2,"vn":2})", false, 2, "https://cdn.example/pkg/Lobby/Lobby_update_2_2.zip", PackageIdentity::update("Lobby", 2, 2)},
        {R"({"v":-1,"vn":9})", true, 9, "Lobby/Lobby_full_1.zip", PackageIdentity::full("Lobby", 1)},
        {R"({"v":0,"vn":4})", true, 4, "https://cdn.example/pkg/Lobby/Lobby_full_4.zip", PackageIdentity::full("Lobby", 4)},
        // no v: never due
        {R"({"vn":4})", false, 4, "https://cdn.example/pkg/Lobby/Lobby_full_4.zip", PackageIdentity::full("Lobby", 4)},
        {R"({"v":2})", false, -1, "", {}},
        {R"({"v":2,"vn":null})", false, -1, "", {}},
        {R"({"v":"3","vn":"7"})", true, 7, "https://cdn.example/pkg/Lobby/Lobby_update_3_7.zip", PackageIdentity::update("Lobby", 3, 7)},
        // Versions that are not whole numbers in range are absent, never wrapped or cut.
        {R"({"v":1,"vn":2147483648})", false, -1, "", {}},
        {R"({"v":1,"vn":4294967298})", false, -1, "", {}},
        {R"({"v":1,"vn":4.9})", false, -1, "", {}},
        {R"({"v":1,"vn":"0x10"})", false, -1, "", {}},
        {R"({"v":1,"vn":"4.9"})", false, -1, "", {}},
        {R"({"v":1,"vn":" 4"})", false, -1, "", {}},
        {R"({"v":1,"vn":-2})", false, -1, "", {}},
        {R"({"v":1,"vn":true})", false, -1, "", {}},
        {R"({"v":1,"vn":2147483647})", true, 2147483647, "https://cdn.example/pkg/Lobby/Lobby_update_1_2147483647.zip",
         PackageIdentity::update("Lobby", 1, 2147483647)},
        // An installed version that is not one counts as none: the whole package.
        {R"({"v":1.5,"vn":4})", false, 4, "https://cdn.example/pkg/Lobby/Lobby_full_4.zip", PackageIdentity::full("Lobby", 4)},
    };
    // Each row replaces the Lobby record left by the one before.
    for (const Case& c : cases) {
        setRecord("Lobby", c.record);
        SCOPED_TRACE(c.record);
        EXPECT_EQ(ConfigData::isModuleHasUpdate("Lobby"), c.hasUpdate);
        EXPECT_EQ(ConfigData::getHotUpdateNumber("Lobby"), c.hotUpdate);
        EXPECT_EQ(ConfigData::findModuleZipUrl("Lobby"), c.url);
        // The typed record a download carries says the same in one read.
        const auto record = ConfigData::moduleRecord("Lobby");
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->name, "Lobby");
        EXPECT_EQ(record->updateDue, c.hasUpdate);
        EXPECT_EQ(record->hotUpdate, c.hotUpdate);
        EXPECT_EQ(record->zipUrl, c.url);
        // Rows without an address have no package, so there is no identity to compare.
        if (!record->zipUrl.isEmpty()) {
            EXPECT_EQ(signedFor(record->packageIdentity()), signedFor(c.signedAs));
        }
    }
    // An unknown module gives the same answers as one with nothing usable on offer, except that it
    // has no typed record.
    EXPECT_FALSE(ConfigData::moduleRecord("Missing").has_value());
    EXPECT_FALSE(ConfigData::isModuleHasUpdate("Missing"));
    EXPECT_EQ(ConfigData::getHotUpdateNumber("Missing"), -1);
    EXPECT_EQ(ConfigData::findModuleZipUrl("Missing"), "");

    EXPECT_EQ(ConfigData::getModuleZipFilename("Lobby", 3, 5), "Lobby_update_3_5.zip");
    EXPECT_EQ(ConfigData::getModuleZipFilename("Lobby", 0, 5), "Lobby_full_5.zip");
    // With -1 the offered 5 is ignored and the name is that of full package 1.
    EXPECT_EQ(ConfigData::getModuleZipFilename("Lobby", -1, 5), "Lobby_full_1.zip");
}

TEST_F(ConfigDataTest, ModuleNamesMustBePlainBeforeTheyBecomeFoldersOrAddresses)
{
    // The whole text must match (no trailing newline), and storage's own
    // folders are no module's: a clear list naming "stores" must not empty them.
    for (const char* bad : {"../Lobby", "Lobby/..", "", "a b", "Lobby\\x", "/abs", "Lob.by", "Lobby\n", "\nLobby",
                            "stores", "Stores", "tempzip", "image_cache", "json_cache", ".staging"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ConfigData::isValidModuleName(bad));
        // The record really exists under the bad name, so the empty results below come from the
        // name rule and not from a missing entry.
        setRecord(bad, R"({"v":1,"vn":2})");
        EXPECT_EQ(ConfigData::findModuleZipUrl(bad), "");
        EXPECT_EQ(ConfigData::getModulePath(bad), "");
    }
    EXPECT_TRUE(ConfigData::isValidModuleName("Cocos_Game2"));
    EXPECT_EQ(ConfigData::getModulePath("Lobby"), storageDir() + "/Lobby");
}

TEST_F(ConfigDataTest, UpdatesRecordTheVersionAndSaveTheWholeRecord)
{
    // This sits beside the modules, so comparing the whole stored object shows that a save keeps
    // the unrelated parts too.
    ConfigData::configData().insert("configGame", QJsonObject{{"Lobby", QJsonObject{{"swfPath", "Lobby/x.so"}}}});
    setRecord("Lobby", R"({"gt":9,"gi":4444,"v":-1,"vn":4,"configPath":"Lobby/Lobby.json"})");

    // A version given by the caller changes v only. The offer of 4 stays, so a patch from 1 to 4
    // is due straight away.
    ConfigData::updateModuleToNewVersion("Lobby", 1); // first-run unpack
    EXPECT_EQ(ConfigData::moduleRecord("Lobby")->version, 1);
    EXPECT_EQ(ConfigData::moduleRecord("Lobby")->hotUpdate, 4);
    EXPECT_EQ(ConfigData::moduleRecord("Lobby")->configPath, "Lobby/Lobby.json");
    EXPECT_TRUE(ConfigData::isModuleHasUpdate("Lobby"));
    // No rootPath is set in this test, so the address is just the relative package path.
    EXPECT_EQ(ConfigData::findModuleZipUrl("Lobby"), "Lobby/Lobby_update_1_4.zip");
    EXPECT_EQ(stored(), ConfigData::configData());

    // Without a number the offered version is taken: v goes from 1 to 4 and vn is removed, which
    // leaves nothing due.
    ConfigData::updateModuleToNewVersion("Lobby"); // after the patch
    EXPECT_EQ(ConfigData::moduleRecord("Lobby")->version, 4);
    EXPECT_FALSE(ConfigData::configData()["modules"].toObject()["Lobby"].toObject().contains("vn"));
    EXPECT_EQ(ConfigData::getHotUpdateNumber("Lobby"), -1);
    EXPECT_EQ(stored(), ConfigData::configData());

    // No vn: unchanged, still saved.
    ASSERT_TRUE(mirvo::InfoStorageData::saveData(ConfigData::KEY_CONFIG, "{}").ok());
    ConfigData::updateModuleToNewVersion("Lobby");
    EXPECT_EQ(ConfigData::moduleRecord("Lobby")->version, 4);
    EXPECT_EQ(stored(), ConfigData::configData());

    // Sets v to 0, the value for which the next offer is fetched as a whole package instead of a
    // patch.
    ConfigData::resetModuleVersion("Lobby");
    EXPECT_EQ(ConfigData::moduleRecord("Lobby")->version, 0);
    EXPECT_EQ(stored(), ConfigData::configData());

    // A missing record: the writers do nothing.
    const QJsonObject before = ConfigData::configData();
    // Neither call may create a record for a name that has none.
    ConfigData::updateModuleToNewVersion("Nope", 3);
    ConfigData::resetModuleVersion("Nope");
    EXPECT_EQ(ConfigData::configData(), before);
}

TEST_F(ConfigDataTest, LoadPrefersTheStoredRecordOverTheEmbeddedOne)
{
    // Nothing is stored yet, so the embedded text is used.
    ConfigData::load(R"({"channelId":66})");
    EXPECT_EQ(ConfigData::configData().value("channelId").toInt(), 66);
    ASSERT_TRUE(mirvo::InfoStorageData::saveData(ConfigData::KEY_CONFIG, R"({"channelId":7})").ok());
    ConfigData::load(R"({"channelId":66})");
    EXPECT_EQ(ConfigData::configData().value("channelId").toInt(), 7);
    // Stored text that does not parse is passed over, and the embedded 66 comes back instead of
    // the stored 7.
    ASSERT_TRUE(mirvo::InfoStorageData::saveData(ConfigData::KEY_CONFIG, "not json").ok());
    ConfigData::load(R"({"channelId":66})");
    EXPECT_EQ(ConfigData::configData().value("channelId").toInt(), 66);
}
