#pragma once

// A Plugin on a stage over the fake hub, with the coin skeleton its overlays
// use: the fixture of the plugin's behaviour and screen tests.
#include "loadingscene/ModuleTestHub.h"
#include "plugin/Plugin.h"

#include <QFile>

namespace moduletest {

class PluginStageTest : public ModuleStageTest {
protected:
    void setUpPlugin(const QString& language = QStringLiteral("en"))
    {
        setUpModule("Plugin", language);
        const QString spine = QStringLiteral(MIRVO_SOURCE_DIR "/assets/Plugin/res/spine/effect_coin");
        hub.assets.addObject("effect_coin", readJson(spine + ".json"));
        QFile atlas(spine + ".atlas");
        ASSERT_TRUE(atlas.open(QIODevice::ReadOnly));
        hub.assets.addByteArray("effect_coin", atlas.readAll());
        plugin = std::make_shared<mirvo::Plugin>(&hub, nullptr);
        hub.pluginInstance = plugin;
        stage->addChild(plugin);
    }
    void TearDown() override
    {
        if (plugin)
            plugin->removeFromParent();
        hub.pluginInstance.reset();
        plugin.reset();
        ModuleStageTest::TearDown();
    }

    std::shared_ptr<mirvo::Plugin> plugin;
};

} // namespace moduletest
