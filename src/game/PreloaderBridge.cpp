#include "game/PreloaderBridge.h"

#include "game/HubContext.h"
#include "game/Preloader.h"
#include "general/contract/IMainMirvo.h"
#include "general/state/AppInfo.h"
#include "platform/display/Display.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"
#include "platform/display/Sound.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace mirvo {

PreloaderBridge::PreloaderBridge(QWidget* nativeStage, IMainMirvo* shell) : m_context(std::make_shared<HubContext>())
{
    // 1. The shell, and its embedded configuration.
    m_context->mainMirvo = shell;
    m_context->EmbedConfig = shell ? shell->EmbedConfig() : QString();
    // 2. Screen size, always landscape.
    QSize screen(STAGE_WIDTH, STAGE_HEIGHT);
    if (nativeStage)
        screen = nativeStage->size();
    else if (QScreen* s = QGuiApplication::primaryScreen(); s && QGuiApplication::platformName() != "offscreen")
        screen = s->availableGeometry().size();
    if (screen.width() < screen.height())
        screen.transpose();
    // 3.-4. The display, with the hub as its root, on a 1280 x 720 stage.
    m_display = std::make_unique<platform::Display>(
        [context = m_context] { return std::static_pointer_cast<platform::DisplayObject>(std::make_shared<Preloader>(context)); },
        std::make_shared<platform::Stage>(STAGE_WIDTH, STAGE_HEIGHT), QRectF(0, 0, screen.width(), screen.height()));
    if (nativeStage) {
        m_view = new platform::StageView(*m_display, nativeStage);
        m_view->setGeometry(0, 0, screen.width(), screen.height());
        m_view->lower(); // the shell's own screens stay above until destroyed
        m_view->show(); // the display's frames paint it where the stage changed
    }
    m_display->setFrameRate(60);
    m_display->setFirstPaintMark(QStringLiteral("hub-first-frame"));
    // 5. The app state, before the hub is made.
    Preloader::setAppInfo(QJsonObject{{"appRealWidth", STAGE_WIDTH},
                                      {"appRealHeight", STAGE_HEIGHT},
                                      {"appScreenWidth", screen.width()},
                                      {"appScreenHeight", screen.height()}});
    // 6. Every later network change reaches the hub.
    if (shell)
        shell->setNetworkFunction(m_guard.wrap([this](bool reachable, bool mobile) { onNetworkChange(reachable, mobile); }));
    // 7. The shell's last reachability report.
    AppInfo::getInstance().isNetwork = shell ? shell->isNetwork() : true;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    m_display->start();
}

PreloaderBridge::~PreloaderBridge()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void PreloaderBridge::onNetworkChange(bool reachable, bool mobileData)
{
    if (Preloader* h = hub()) {
        h->handleNetworkChange(reachable, mobileData);
        return;
    }
    // Before the display has made the hub: the app state and the module hear of it.
    AppInfo& app = AppInfo::getInstance();
    app.isNetwork = reachable;
    if (auto cb = app.callBackNetwork)
        cb(reachable, mobileData);
}

Preloader* PreloaderBridge::hub() const
{
    return m_display ? dynamic_cast<Preloader*>(m_display->root().get()) : nullptr;
}

void PreloaderBridge::activate()
{
    platform::SoundMixer::setVolume(AppInfo::getInstance().getKeyIsMute() ? 0 : 1);
    if (auto cb = AppInfo::getInstance().callBackActiveApp)
        cb(true);
}

void PreloaderBridge::deactivate()
{
    platform::SoundMixer::setVolume(0);
    if (auto cb = AppInfo::getInstance().callBackActiveApp)
        cb(false);
}

int PreloaderBridge::runtimeKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        return Preloader::KEY_BACK;
    case Qt::Key_Menu:
        return Preloader::KEY_MENU;
    default:
        return 0;
    }
}

bool PreloaderBridge::eventFilter(QObject* watched, QEvent* event)
{
    // Key events reach the window first and then its widgets: act once.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const int code = runtimeKeyCode(static_cast<QKeyEvent*>(event)->key());
        Preloader* h = hub();
        if (code && h && h->handleKeyDown(code))
            return true; // the system never closes the application by itself
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mirvo
