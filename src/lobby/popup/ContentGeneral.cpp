#include "lobby/popup/ContentGeneral.h"

#include "lobby/manager/PopupManager.h"
#include "platform/display/Juggler.h"

namespace mirvo::lobby {

ContentGeneral::ContentGeneral(IPreloader* preloader, PopupManager* popupManager, const QString& pathJson,
                               const QJsonObject* dataJson)
    : ComponentGeneral(preloader), popupManager(popupManager)
{
    if (dataJson) {
        createUIJson(*dataJson);
        init(nullptr);
    } else if (!pathJson.isEmpty()) {
        loadJsonUI(pathJson, [this](const QJsonObject& layout) { init(&layout); });
    }
}

ContentGeneral::~ContentGeneral() = default;

void ContentGeneral::setBackgroundSize(double width, double height)
{
    _backgroundWidth = width;
    _backgroundHeight = height;
}

void ContentGeneral::init(const QJsonObject*) { doneInit = true; }

void ContentGeneral::cbShowStart()
{
    if (doneInit)
        onUpdateLanguage(nullptr);
}

void ContentGeneral::cbHideComplete()
{
    if (isDispose)
        destroy();
}

void ContentGeneral::destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    isDispose = false;
    // Keep this object alive to the end of the call: the layer's field may
    // hold the last reference.
    auto self = weak_from_this().lock(); // NOLINT: the display object's own handle
    platform::Juggler::main().removeTweens(this);
    removeChildren();
    removeFromParent();
    popupMain = nullptr;
    if (popupManager)
        popupManager->forgetContent(this);
}

} // namespace mirvo::lobby
