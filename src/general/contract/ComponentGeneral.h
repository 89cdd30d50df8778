#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/ui/LayoutBuilder.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {
class AssetManager;
}

namespace mirvo {

class AppInfo;
class ILanguageManager;
class IPreloader;

// Base of every UI component whose controls come from a JSON layout
// description: gives it the hub's services, builds layouts into it (named
// controls are bound by name and found with control<T>()), plays the tweens
// the layout defines and refreshes it when the display-tree event
// "updateLanguage" reaches it.
class ComponentGeneral : public platform::DisplayObjectContainer, public platform::LayoutReceiver {
public:
    static inline const QString UPDATE_LANGUAGE = QStringLiteral("updateLanguage");
    using LayoutCallback = std::function<void(const QJsonObject& layout)>;

    explicit ComponentGeneral(IPreloader* preloader);
    ~ComponentGeneral() override;

    // Loads the layout file and, when it arrives, builds it into the
    // component (if isAddUILoaded) and runs this request's callback. A
    // layout that cannot be loaded or built is reported on the diagnostic
    // output; its callback does not run.
    void loadJsonUI(const QString& path, LayoutCallback callback);
    // Loads the layout file only; onError may be empty.
    void loadJsonUIOnly(const QString& path, LayoutCallback onLoaded, std::function<void(const QString&)> onError = {});
    // Builds a layout record into the component: the built root's children
    // move into it in order. False (with a diagnostic line) when the record
    // cannot be built.
    bool createUIJson(const QJsonObject& layout);

    void playLayoutTween(const QStringList& names, platform::DisplayObject* root = nullptr,
                         const platform::LayoutParamsTable* params = nullptr);
    void stopLayoutTween(const QStringList& names, platform::DisplayObject* root = nullptr,
                         const platform::LayoutParamsTable* params = nullptr);

    // A control bound by name by the last layout built.
    platform::DisplayObjectPtr control(const QString& name) const;
    template <typename T>
    std::shared_ptr<T> control(const QString& name) const
    {
        return std::dynamic_pointer_cast<T>(control(name));
    }
    void bindControl(const QString& name, const platform::DisplayObjectPtr& c) override;

    IPreloader* preloader = nullptr;
    platform::AssetManager* assetManager = nullptr;
    ILanguageManager* languageManager = nullptr;
    platform::LayoutParamsTable paramsDict;

    // The one builder every component shares.
    static platform::LayoutBuilder* uiBuilder();
    // Forgets the shared builder (tests start each case anew).
    static void resetSharedBuilder();

protected:
    virtual void onUpdateLanguage(platform::Event* event) {}
    bool isAddUILoaded = true;
    AppInfo* appInfo = nullptr;

private:
    std::map<QString, std::weak_ptr<platform::DisplayObject>> m_controls;
};

} // namespace mirvo
