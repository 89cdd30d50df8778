#include "core/LogKeys.h"
#include "core/MainLogic.h"
#include "general/delivery/ConfigData.h"
#include "general/state/InfoStorageData.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Network.h"
#include "platform/runtime/SharedStore.h"
#include "support/TestEnv.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace mirvo::core;
using mirvo::ConfigData;
using mirvo::InfoStorageData;
using platform::json::parseObject;
using platform::json::stringify;

namespace {

QJsonObject obj(const char* json) { return parseObject(QByteArray(json)).value(); }

// --- the merge rules ---

struct MergeCase {
    const char* name;
    const char* local;
    const char* remote;
    bool allowLoopback;
    const char* expected;
};

const MergeCase mergeCases[] = {
    {"known module keeps its v and gets vn", R"({"modules":{"Preloader":{"v":1,"gt":9}}})",
     R"({"modules":{"Preloader":{"v":3,"vn":3}}})", false, R"({"modules":{"Preloader":{"v":1,"vn":3,"gt":9}}})"},
    {"remote v without vn announces nothing", R"({"modules":{"Lobby":{"v":2}}})", R"({"modules":{"Lobby":{"v":5}}})",
     false, R"({"modules":{"Lobby":{"v":2}}})"},
    {"new module is due whole", R"({"modules":{"Lobby":{"v":2}}})", R"({"modules":{"Game":{"v":2,"gi":7}}})", false,
     R"({"modules":{"Lobby":{"v":2},"Game":{"v":0,"vn":2,"gi":7}}})"},
    {"objects are replaced whole", R"({"LANGUAGE":{"Default":"vi","List":["vi"]},"keep":1})",
     R"({"LANGUAGE":{"List":["en"]}})", false, R"({"LANGUAGE":{"List":["en"]},"keep":1})"},
    {"no local modules takes the remote ones as sent", R"({"a":1})", R"({"modules":{"X":{"v":4,"vn":5}}})", false,
     R"({"a":1,"modules":{"X":{"v":4,"vn":5}}})"},
    {"remote fields replace, local-only fields stay", R"({"modules":{"P":{"v":1,"isClear":true,"gt":1}}})",
     R"({"modules":{"P":{"gt":2,"configPath":"P/P.json"}}})", false,
     R"({"modules":{"P":{"v":1,"isClear":true,"gt":2,"configPath":"P/P.json"}}})"},
    {"https addresses are taken", R"({"rootPath":"","logFullPath":"https://a/r?"})",
     R"({"rootPath":"https://cdn/","logFullPath":"https://b/r?","wsFullPath":"https://c/ws?"})", false,
     R"({"rootPath":"https://cdn/","logFullPath":"https://b/r?","wsFullPath":"https://c/ws?"})"},
    {"http addresses are refused", R"({"rootPath":"https://cdn/","logFullPath":"https://a/r?"})",
     R"({"rootPath":"http://cdn/","logFullPath":"http://127.0.0.1:1/r?","wsFullPath":"ftp://x/"})", false,
     R"({"rootPath":"https://cdn/","logFullPath":"https://a/r?"})"},
    {"a module file path outside the module's folder is not taken",
     R"({"modules":{"Lobby":{"v":1,"configPath":"Lobby/Lobby.json"}}})",
     R"({"modules":{"Lobby":{"gt":9,"configPath":"protected-items.owner-only-unencrypted.json"},
                    "Game":{"v":2,"configPath":"defaults.json"},"Other":{"v":1,"configPath":"Lobby/Lobby.json"},
                    "Hidden":{"v":1,"configPath":"Hidden/.mirvo-digests.json"}}})",
     false,
     R"({"modules":{"Lobby":{"v":1,"gt":9,"configPath":"Lobby/Lobby.json"},"Game":{"v":0,"vn":2},
                    "Other":{"v":0,"vn":1},"Hidden":{"v":0,"vn":1}}})"},
    {"nor into empty local modules", R"({})", R"({"modules":{"X":{"v":4,"configPath":"stores/sgkey.json"}}})", false,
     R"({"modules":{"X":{"v":4}}})"},
    {"loopback http only where allowed", R"({"rootPath":""})",
     R"({"rootPath":"http://127.0.0.1:5/","wsFullPath":"http://evil.example/ws?"})", true,
     R"({"rootPath":"http://127.0.0.1:5/"})"},
};

TEST(MainLogicMerge, Rules)
{
    for (const MergeCase& c : mergeCases) {
        platform::Network::setLoopbackHttpAllowed(c.allowLoopback);
        QJsonObject local = obj(c.local);
        MainLogic::mergeConfig(local, obj(c.remote));
        EXPECT_EQ(local, obj(c.expected)) << c.name << ": " << stringify(local).toStdString();
    }
    platform::Network::setLoopbackHttpAllowed(false);
}

TEST(MainLogicMerge, VersionRules)
{
    ConfigData::configData() = obj(R"({"modules":{"A":{"v":1,"vn":3},"B":{"v":2},"C":{"v":2,"vn":null},"D":{"v":4,"vn":4}}})");
    EXPECT_TRUE(ConfigData::isModuleHasUpdate("A"));
    EXPECT_FALSE(ConfigData::isModuleHasUpdate("B"));
    EXPECT_FALSE(ConfigData::isModuleHasUpdate("C"));
    EXPECT_FALSE(ConfigData::isModuleHasUpdate("D"));
    EXPECT_FALSE(ConfigData::isModuleHasUpdate("Missing"));
    EXPECT_EQ(ConfigData::getHotUpdateNumber("A"), 3);
    EXPECT_EQ(ConfigData::getHotUpdateNumber("B"), -1);
    EXPECT_EQ(ConfigData::getHotUpdateNumber("C"), -1);

    EXPECT_EQ(MainLogic::chooseDeviceId("a1-b2", "svc"), "a1-b2");
    EXPECT_EQ(MainLogic::chooseDeviceId("123456", "svc"), "svc");
    EXPECT_EQ(MainLogic::chooseDeviceId("", ""), "");
}

// --- the chain ---

const char* kEmbedded = R"({"channelId":66,"appVersion":778,"logFullPath":"https://log/r?",
  "modules":{"Preloader":{"gt":9,"configPath":"Preloader/Preloader.json","v":-1,"vn":1},
             "Lobby":{"configPath":"Lobby/Lobby.json","v":-1,"vn":1}}})";
const QString kPrimary = "https://cfg.example/korvel/v1_0_0/config_live_v1_0_0.json";
const QString kBackup = "https://bucket.example/config_live_v1_0_0.json";

struct FakeHost : IShellHost {
    QString embed = kEmbedded;
    bool observable = true;
    bool reachable = true;
    QStringList notices;
    QString embedConfig() const override { return embed; }
    bool canObserveNetwork() const override { return observable; }
    bool isNetworkReachable() const override { return reachable; }
    void showPopupNotifyLoseNetwork() override { notices << "network"; }
    void showPopupNotifyOverStorage(const QString&) override { notices << "disk"; }
};

// Holds each call's answer so the test decides when and how it ends.
struct FakeLoader : IShellModuleLoader {
    Unpacked unpacked;
    Loaded loaded;
    int unpacks = 0, loads = 0;
    void unzipModuleFromFolderBin(const QString&, Unpacked done) override
    {
        ++unpacks;
        unpacked = std::move(done);
    }
    void loadModule(const QString&, Loaded done) override
    {
        ++loads;
        loaded = std::move(done);
    }
    void unpackDone() { unpacked({}); }
    void unpackFailed(const QString& code) { unpacked(platform::Error{code, {}}); }
    void loadFailed(const QString& code) { loaded(platform::Error{code, {}}); }
};

struct Fetch {
    QString url;
    std::function<void(const platform::Result<QJsonObject>&)> done;
    void ok(const QJsonObject& record) const { done(record); }
    void fail() const { done(platform::Error{StartFailure::Network, {}}); }
};

class MainLogicChain : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        LogKeys::setSender([this](const QString& url) { beacons << url.section('|', -3, -3); });
    }
    void TearDown() override
    {
        LogKeys::setSender({});
        platform::Network::setLoopbackHttpAllowed(false);
        TempFoldersTest::TearDown();
    }

    std::unique_ptr<MainLogic> make(const QString& primary = kPrimary, bool development = false)
    {
        StartSettings s;
        s.configUrl = primary;
        s.allowLoopbackHttp = development;
        s.backupConfigUrl = kBackup;
        s.hardwareId = "hw-id";
        s.appVersionNumber = "1.0";
        s.modelName = "BPhone";
        s.osVersion = "7.1.2";
        auto logic = std::make_unique<MainLogic>(
            host, [this](mirvo::PreloaderBridgeClass c) { handOvers += c ? 1 : 100; }, nullptr, loader,
            [this](const QString& url, auto done) { fetches.push_back({url, done}); }, s);
        logic->start();
        return logic;
    }
    static mirvo::PreloaderBridgeClass bridgeClass()
    {
        return [](QWidget*, mirvo::IMainMirvo*) { return std::unique_ptr<mirvo::IPreloaderBridge>(); };
    }
    QJsonObject stored() { return parseObject(InfoStorageData::getData(ConfigData::KEY_CONFIG).toUtf8()).value_or(QJsonObject{}); }
    QJsonObject storedModule(const QString& name) { return stored()["modules"].toObject()[name].toObject(); }

    FakeHost host;
    FakeLoader loader;
    std::vector<Fetch> fetches;
    QStringList beacons;
    int handOvers = 0;
};

TEST_F(MainLogicChain, FirstRunUnpacksThenFetchesMergesLoadsAndHandsOverOnce)
{
    auto logic = make();
    EXPECT_TRUE(logic->getMobileFirstRun());
    EXPECT_EQ(logic->state(), MainLogic::State::Unpacking);
    EXPECT_EQ(beacons, QStringList{"lch"});
    ASSERT_EQ(loader.unpacks, 1);
    // Nothing claims the copy is installed, and the first run is not marked
    // done, before the unpack has finished.
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(platform::DefaultsStore::getString("isFirstRun"), "");

    // The network coming back, or Retry, during the unpack starts nothing.
    logic->retry();
    logic->loadConfig();
    EXPECT_TRUE(fetches.empty());

    loader.unpackDone();
    EXPECT_EQ(storedModule("Preloader"), obj(R"({"gt":9,"configPath":"Preloader/Preloader.json","v":1})"));
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].url, kPrimary);
    logic->retry();
    EXPECT_EQ(fetches.size(), 1u);

    fetches[0].ok(obj(R"({"channelId":67,"modules":{"Preloader":{"v":3,"vn":3}}})"));
    EXPECT_TRUE(logic->isLoadConfigSuccess());
    EXPECT_EQ(beacons, (QStringList{"lch", "gc"}));
    const QJsonObject saved = stored();
    EXPECT_EQ(saved["isFirstRun"], true);
    EXPECT_EQ(saved["configPath"], kPrimary);
    EXPECT_EQ(saved["channelId"], 67);
    EXPECT_EQ(storedModule("Preloader")["vn"], 3);
    EXPECT_EQ(storedModule("Preloader")["v"], 1);
    ASSERT_EQ(loader.loads, 1);
    EXPECT_EQ(platform::DefaultsStore::getString("isFirstRun"), "");

    loader.loaded(bridgeClass());
    EXPECT_EQ(handOvers, 1);
    EXPECT_EQ(logic->state(), MainLogic::State::HandedOver);
    EXPECT_EQ(platform::DefaultsStore::getString("isFirstRun"), "0");
    // A late duplicate answer and later retries change nothing.
    loader.loaded(bridgeClass());
    logic->retry();
    fetches[0].ok(obj("{}"));
    EXPECT_EQ(handOvers, 1);
    EXPECT_EQ(loader.loads, 1);
    EXPECT_EQ(fetches.size(), 1u);
}

TEST_F(MainLogicChain, FailedFirstUnpackLeavesTheRecordAtMinusOneAndTheNextStartAFirstRun)
{
    auto logic = make();
    loader.unpackFailed(StartFailure::Package);
    ASSERT_EQ(fetches.size(), 1u); // the chain goes on with the fetch
    fetches[0].ok(obj("{}"));
    EXPECT_EQ(storedModule("Preloader")["v"], -1);
    loader.loadFailed(StartFailure::Package);
    EXPECT_EQ(host.notices, QStringList{"network"});
    EXPECT_EQ(platform::DefaultsStore::getString("isFirstRun"), "");
}

TEST_F(MainLogicChain, DiskSpaceDuringTheFirstUnpackWaitsForFreeSpace)
{
    auto logic = make();
    bool freeSpace = false;
    logic->hasFreeSpace = [&] { return freeSpace; };
    loader.unpackFailed(StartFailure::DiskSpace);
    EXPECT_EQ(host.notices, QStringList{"disk"});
    EXPECT_TRUE(fetches.empty());
    logic->retry(); // the network retry does not touch a disk-space wait
    EXPECT_FALSE(logic->retryAfterDiskSpace());
    EXPECT_EQ(loader.unpacks, 1);
    freeSpace = true;
    EXPECT_TRUE(logic->retryAfterDiskSpace());
    EXPECT_EQ(loader.unpacks, 2);
}

TEST_F(MainLogicChain, PrimaryFailsBackupServesAndIsSaved)
{
    ASSERT_TRUE(platform::DefaultsStore::setString("isFirstRun", "0").ok());
    ASSERT_TRUE(InfoStorageData::saveData(ConfigData::KEY_CONFIG, R"({"appVersion":778,"logFullPath":"https://log/r?","modules":{"Preloader":{"v":2}}})").ok());
    auto logic = make();
    EXPECT_FALSE(logic->getMobileFirstRun());
    EXPECT_EQ(loader.unpacks, 0);
    ASSERT_EQ(fetches.size(), 1u);
    fetches[0].fail();
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_EQ(fetches[1].url, kBackup);
    fetches[1].ok(obj("{}"));
    EXPECT_EQ(stored()["configPath"], kBackup);
    EXPECT_EQ(stored()["isFirstRun"], false);
    EXPECT_EQ(storedModule("Preloader")["v"], 2);
    EXPECT_EQ(loader.loads, 1);
}

TEST_F(MainLogicChain, APlainHttpConfigurationAddressIsNeverFetched)
{
    ASSERT_TRUE(platform::DefaultsStore::setString("isFirstRun", "0").ok());
    auto logic = make("http://cfg.example/config_live_v1_0_0.json");
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].url, kBackup);
}

TEST_F(MainLogicChain, TheDevelopmentBuildTakesLoopbackHttpForTheRecordsAddressesButNotForTheConfiguration)
{
    ASSERT_TRUE(platform::DefaultsStore::setString("isFirstRun", "0").ok());
    auto logic = make("http://127.0.0.1:5/config_live_v1_0_0.json", true);
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].url, kBackup);
    fetches[0].ok(obj(R"({"rootPath":"http://127.0.0.1:5/","wsFullPath":"http://cfg.example/ws?"})"));
    EXPECT_EQ(stored()["rootPath"], "http://127.0.0.1:5/");
    EXPECT_FALSE(stored().contains("wsFullPath"));
}

TEST_F(MainLogicChain, BothAddressesFailingBacksOffToTheNoticeAndRetryFetchesTheBackupAgain)
{
    ASSERT_TRUE(platform::DefaultsStore::setString("isFirstRun", "0").ok());
    auto logic = make();
    fetches[0].fail();
    fetches[1].fail();
    EXPECT_EQ(fetches.size(), 2u);
    EXPECT_TRUE(logic->isWaiting());
    EXPECT_EQ(host.notices, QStringList{"network"});
    logic->retry();
    ASSERT_EQ(fetches.size(), 3u);
    EXPECT_EQ(fetches[2].url, kBackup);
    // An old round's late answer is ignored.
    fetches[1].ok(obj("{}"));
    EXPECT_EQ(loader.loads, 0);
    fetches[2].ok(obj("{}"));
    EXPECT_EQ(loader.loads, 1);
}

TEST_F(MainLogicChain, NoNetworkAtStartShowsTheNoticeAndRetryWaitsForTheNetwork)
{
    ASSERT_TRUE(platform::DefaultsStore::setString("isFirstRun", "0").ok());
    host.reachable = false;
    auto logic = make();
    EXPECT_TRUE(fetches.empty());
    EXPECT_EQ(host.notices, QStringList{"network"});
    logic->retry();
    EXPECT_EQ(host.notices, (QStringList{"network", "network"}));
    host.reachable = true;
    logic->loadConfig();
    EXPECT_EQ(fetches.size(), 1u);
}

TEST_F(MainLogicChain, LoadFailureShowsTheNoticeAndRetryLoadsAgain)
{
    ASSERT_TRUE(platform::DefaultsStore::setString("isFirstRun", "0").ok());
    auto logic = make();
    fetches[0].ok(obj("{}"));
    loader.loadFailed(StartFailure::Network);
    EXPECT_EQ(host.notices, QStringList{"network"});
    logic->loadConfig(); // the fetch is done: no second fetch
    EXPECT_EQ(fetches.size(), 1u);
    logic->retry();
    EXPECT_EQ(loader.loads, 2);
    EXPECT_EQ(beacons.count("gc"), 1);
    loader.loaded(bridgeClass());
    EXPECT_EQ(handOvers, 1);
}

struct WipeCase {
    const char* name;
    const char* stored;
    bool wiped;
};

TEST_F(MainLogicChain, OlderVersionWipe)
{
    const WipeCase cases[] = {
        {"older stored version", R"({"appVersion":777})", true},
        {"same version", R"({"appVersion":778})", false},
        {"stored version 0", R"({"appVersion":0})", false},
        {"no stored version", R"({"channelId":1})", false},
        {"unreadable text", "{not json", false},
    };
    for (const WipeCase& c : cases) {
        platform::SharedStore::resetAll();
        InfoStorageData::clearData();
        fetches.clear();
        loader = FakeLoader{};
        ASSERT_TRUE(platform::DefaultsStore::setString("isFirstRun", "0").ok());
        ASSERT_TRUE(InfoStorageData::saveData(ConfigData::KEY_CONFIG, c.stored).ok());
        ASSERT_TRUE(InfoStorageData::saveData("IsFirtsReg", "10").ok());
        auto logic = make();
        EXPECT_EQ(logic->isClearVersionOld(), c.wiped) << c.name;
        EXPECT_EQ(logic->getMobileFirstRun(), c.wiped) << c.name;
        EXPECT_EQ(InfoStorageData::getData("IsFirtsReg").isEmpty(), c.wiped) << c.name;
        // A wipe runs as a first run on the embedded record.
        EXPECT_EQ(loader.unpacks, c.wiped ? 1 : 0) << c.name;
        if (QByteArray(c.stored).startsWith("{not")) {
            EXPECT_EQ(ConfigData::configData()["appVersion"], 778) << c.name;
        }
    }
}

} // namespace
