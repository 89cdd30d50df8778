#include "general/contract/ComponentGeneral.h"

#include "general/state/AppInfo.h"
#include "general/contract/IJSONLoader.h"
#include "general/contract/IPreloader.h"
#include "general/utils/Utilities.h"
#include "platform/display/AssetManager.h"

#include <QDebug>

namespace mirvo {

namespace {
// A layout named in a diagnostic by its file name: an address (and its query) is never printed.
QString layoutName(const QString& path) { return path.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1); }

std::unique_ptr<platform::LayoutBuilder>& sharedBuilder()
{
    static std::unique_ptr<platform::LayoutBuilder> b;
    return b;
}
} // namespace

platform::LayoutBuilder* ComponentGeneral::uiBuilder() { return sharedBuilder().get(); }

void ComponentGeneral::resetSharedBuilder() { sharedBuilder().reset(); }

ComponentGeneral::ComponentGeneral(IPreloader* hub) : preloader(hub)
{
    if (preloader) {
        assetManager = preloader->assetManager();
        languageManager = preloader->languageManager();
        appInfo = preloader->getAppInfo();
    }
    if (!appInfo)
        appInfo = &AppInfo::getInstance();
    if (!sharedBuilder()) {
        // Made by the first component, over that component's asset manager.
        platform::AssetManager* assets = assetManager;
        sharedBuilder() = std::make_unique<platform::LayoutBuilder>(
            [assets](const QString& name) { return assets ? assets->getTexture(name) : nullptr; });
    }
    addEventListener(UPDATE_LANGUAGE, [this](platform::Event& e) { onUpdateLanguage(&e); });
}

ComponentGeneral::~ComponentGeneral() = default;

void ComponentGeneral::loadJsonUI(const QString& path, LayoutCallback callback)
{
    // Each request keeps its own callback: a second request before the
    // first layout arrives must not hand the first layout to the second
    // requester.
    std::weak_ptr<platform::DisplayObject> self = weak_from_this();
    loadJsonUIOnly(
        path,
        [self, this, path, callback](const QJsonObject& layout) {
            if (self.expired())
                return;
            if (isAddUILoaded && !createUIJson(layout))
                return;
            if (callback)
                callback(layout);
        },
        [path](const QString& error) { qWarning().noquote() << "layout" << layoutName(path) << "could not be loaded:" << error; });
}

void ComponentGeneral::loadJsonUIOnly(const QString& path, LayoutCallback onLoaded, std::function<void(const QString&)> onError)
{
    try {
        JSONLoaderClass make = preloader ? preloader->ClassJSONLoader() : JSONLoaderClass();
        std::shared_ptr<IJSONLoader> loader = make ? make() : nullptr;
        if (!loader) {
            qWarning().noquote() << "layout" << layoutName(path) << "not loaded: no JSON loader";
            if (onError)
                onError(QStringLiteral("no JSON loader"));
            return;
        }
        loader->load(path, std::move(onLoaded), std::move(onError), false);
    } catch (const std::exception& e) {
        qWarning().noquote() << "layout" << layoutName(path) << "not loaded:" << e.what();
    }
}

bool ComponentGeneral::createUIJson(const QJsonObject& layout)
{
    // Textures come from the asset manager of the component being built (in
    // the application, the hub's shared one), never from a manager that may
    // have gone with the component that happened to make the builder.
    platform::AssetManager* assets = assetManager;
    uiBuilder()->setTextureSource([assets](const QString& name) { return assets ? assets->getTexture(name) : nullptr; });
    platform::LayoutBuilder::Result r = uiBuilder()->build(layout, this);
    for (const QString& w : r.warnings)
        qWarning().noquote() << "layout:" << w;
    if (!r.ok) {
        qWarning().noquote() << "layout not built:" << r.error;
        return false;
    }
    for (auto& [k, v] : r.params)
        paramsDict[k] = v;
    // The built controls go below the component's own children (drawn
    // first), in their order.
    if (auto* root = dynamic_cast<platform::DisplayObjectContainer*>(r.root.get()))
        Utilities::swapAllChildToNewParent(*root, *this);
    else if (r.root)
        addChildAt(r.root, 0);
    return true;
}

void ComponentGeneral::playLayoutTween(const QStringList& names, platform::DisplayObject* root, const platform::LayoutParamsTable* params)
{
    uiBuilder()->playTweens(names, root ? root : this, params ? *params : paramsDict);
}

void ComponentGeneral::stopLayoutTween(const QStringList& names, platform::DisplayObject* root, const platform::LayoutParamsTable* params)
{
    uiBuilder()->stopTweens(names, root ? root : this, params ? *params : paramsDict);
}

void ComponentGeneral::bindControl(const QString& name, const platform::DisplayObjectPtr& c)
{
    m_controls[name] = c;
}

platform::DisplayObjectPtr ComponentGeneral::control(const QString& name) const
{
    auto it = m_controls.find(name);
    return it == m_controls.end() ? nullptr : it->second.lock();
}

} // namespace mirvo
