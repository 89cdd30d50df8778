#include "core/Main.h"

#include "core/LogKeys.h"
#include "core/MirvoScreenScale.h"
#include "core/ShellBuildConfig.h"
#include "core/ShellServices.h"
#include "core/ShellView.h"
#include "general/utils/NativeDeviceInfo.h"
#include "platform/extensions/ApplicationServices.h"
#include "platform/display/Display.h"
#include "platform/extensions/NetworkReachability.h"
#include "platform/runtime/ProcessEnd.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mirvo::core {

QSize Main::landscape(QSize visible)
{
    if (visible.width() < visible.height())
        visible.transpose();
    return visible;
}

Main::Main() : Main(Options{}) {}

Main::Main(Options options) : m_options(std::move(options))
{
    m_embedConfig = m_options.embedConfig.isEmpty() ? ShellBuildConfig::embedConfig() : m_options.embedConfig;

    // Reachability, where it can be observed.
    auto& reachability = platform::NetworkReachability::instance();
    if (reachability.isSupported()) {
        m_isNetwork = reachability.isReachable();
        reachability.setListener([this](bool reachable, bool mobileData) { onNetworkChange(reachable, mobileData); });
    }

    // Activation reaches the bridge once it exists.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                onActivate();
            else
                onDeactivate();
        });
    }

    // The screen, landscape only. On a desktop the shell is a normal window
    // of the screen's size.
    if (m_options.screenSize) {
        m_screen = landscape(*m_options.screenSize);
    } else {
        QScreen* screen = QGuiApplication::primaryScreen();
        m_screen = landscape(screen ? screen->availableGeometry().size() : QSize(STAGE_WIDTH, STAGE_HEIGHT));
    }
    MirvoScreenScale::setInfoScreen({{"appRealWidth", STAGE_WIDTH},
                                     {"appRealHeight", STAGE_HEIGHT},
                                     {"appScreenWidth", m_screen.width()},
                                     {"appScreenHeight", m_screen.height()}});

    // The shell's own stage in screen pixels, transparent, above the hub's display.
    m_stage = std::make_shared<platform::Stage>(m_screen.width(), m_screen.height(), QColor(0, 0, 0, 0));
    m_loadingSprite = std::make_shared<MirvoLoadingScreen>();
    m_stage->addChild(m_loadingSprite);

    if (m_options.window) {
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(QStringLiteral("Mirvo"));
        m_window->resize(m_screen);
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Window, Qt::black);
        m_window->setPalette(palette);
        m_window->setAutoFillBackground(true);
        m_view = new ShellView(m_stage, m_window.get());
        m_view->setGeometry(QRect(QPoint(0, 0), m_screen));
        // The loading screen's backdrop fills the screen until destroyLoading.
        m_view->setCovers(true, backdropArea());
        m_window->show();
    }

    // The chain starts last: it may ask for the notice at once.
    StartSettings settings;
    settings.configUrl = m_options.configUrl.isEmpty() ? ShellBuildConfig::configUrl() : m_options.configUrl;
    settings.backupConfigUrl =
        m_options.backupConfigUrl.isEmpty() ? ShellBuildConfig::backupConfigUrl() : m_options.backupConfigUrl;
    settings.allowLoopbackHttp = m_options.development.value_or(ShellBuildConfig::isDevelopment());
    settings.appVersionNumber = ShellBuildConfig::appVersionNumber();
    settings.hardwareId = mirvo::NativeDeviceInfo::HardwareID();
    // Asked only when the hardware id cannot serve (empty or all digits).
    if (MainLogic::chooseDeviceId(settings.hardwareId, {}).isEmpty())
        settings.servicesUniqueId = platform::ApplicationServices::instance().deviceUniqueId();
    settings.modelName = mirvo::NativeDeviceInfo::ModelName();
    settings.osVersion = mirvo::NativeDeviceInfo::OSVersion();

    IShellModuleLoader* loader = m_options.loader;
    if (!loader) {
        m_ownLoader = makeCoreLoader();
        loader = m_ownLoader.get();
    }
    ConfigFetch fetch = m_options.fetch ? m_options.fetch : configFetch();
    m_mainLogic = std::make_unique<MainLogic>(
        *this, [this](PreloaderBridgeClass c) { handOver(std::move(c)); },
        [this](double percent) {
            if (m_loadingSprite)
                m_loadingSprite->onProcess(percent);
        },
        *loader, std::move(fetch), settings);
    m_mainLogic->hasFreeSpace = m_options.hasFreeSpace ? m_options.hasFreeSpace : freeSpaceCheck();
    if (m_options.beforeChain)
        std::exchange(m_options.beforeChain, nullptr)();
    m_mainLogic->start();
}

Main::~Main()
{
    cancelTimer();
    auto& reachability = platform::NetworkReachability::instance();
    reachability.setListener({});
    // The hub goes first: it holds the window and reads the shell.
    m_preloaderBridge.reset();
    m_mainLogic.reset();
}

bool Main::canObserveNetwork() const { return platform::NetworkReachability::instance().isSupported(); }

void Main::handOver(PreloaderBridgeClass bridgeClass)
{
    LogKeys::sendLogLoadCoreComplete();
    m_preloaderBridge = bridgeClass(m_window.get(), this);
    // The shell's screens stay above the hub's display until destroyLoading.
    if (m_view)
        m_view->raise();
    refresh();
}

// The pixels the loading screen's backdrop paints whole (an opaque picture,
// inside its edges), in the view's pixels.
QRect Main::backdropArea() const
{
    const platform::ImagePtr& backdrop = m_loadingSprite ? m_loadingSprite->background() : nullptr;
    if (!backdrop || !backdrop->texture() || !backdrop->texture()->isOpaque())
        return {};
    const QRectF b = backdrop->getBounds(m_stage.get());
    const QPoint from(int(std::ceil(b.left())), int(std::ceil(b.top())));
    const QPoint to(int(std::floor(b.right())) - 1, int(std::floor(b.bottom())) - 1);
    return QRect(from, to).intersected(QRect(QPoint(0, 0), m_screen));
}

// --- the notice ---

const std::shared_ptr<MirvoPopupNotify>& Main::popupSprite()
{
    // Above the loading screen, as the last of the shell's screens.
    if (!m_popupSprite && m_loadingSprite) {
        m_popupSprite = std::make_shared<MirvoPopupNotify>(*this);
        m_stage->addChild(m_popupSprite);
    }
    return m_popupSprite;
}

void Main::showPopupNotifyLoseNetwork()
{
    if (!popupSprite())
        return;
    m_popupSprite->setContentNetwork();
    m_popupSprite->show();
    refresh();
}

void Main::showPopupNotifyOverStorage(const QString& msg)
{
    if (!popupSprite())
        return;
    m_storageMessage = msg;
    m_popupSprite->setContentOverStorage(msg);
    m_popupSprite->show();
    refresh();
}

void Main::retryLoadConfig()
{
    if (m_popupSprite)
        m_popupSprite->hide();
    refresh();
    startTimer([this] { retryCheck(); });
}

void Main::retryCheckStorage()
{
    if (m_popupSprite)
        m_popupSprite->hide();
    refresh();
    startTimer([this] {
        // Free space is measured again: when the start itself was held up by
        // it and there is room now, its step runs again; otherwise the notice
        // comes back.
        if (m_mainLogic && m_mainLogic->retryAfterDiskSpace())
            return;
        showPopupNotifyOverStorage(m_storageMessage);
    });
}

void Main::retryCheck()
{
    if (m_mainLogic)
        m_mainLogic->retry();
}

void Main::exitApp()
{
    // The stores first, the protected store's keyring writes included: a
    // token written just before the tap is kept.
    platform::ProcessEnd::finishStores();
    if (m_options.quit) {
        m_options.quit();
        return;
    }
    // Quit then ends the process at once: nothing else that a teardown would
    // wait for (an unpack under way, open connections, the hub and its
    // modules) may hold the player's screen up.
    std::fflush(nullptr);
    std::_Exit(0);
}

void Main::destroyLoading()
{
    if (m_loadingSprite) {
        m_loadingSprite->removeFromParent();
        m_loadingSprite->dispose();
        m_loadingSprite.reset();
    }
    if (m_popupSprite) {
        m_popupSprite->removeFromParent();
        m_popupSprite->dispose();
        m_popupSprite.reset();
    }
    cancelTimer();
    if (m_view) {
        m_view->setCovers(false);
        m_view->hide();
    }
}

void Main::setMobileFirstRun(const QString& value) { MainLogic::setMobileFirstRun(value); }

// --- events ---

void Main::onNetworkChange(bool reachable, bool mobileData)
{
    m_isNetwork = reachable;
    if (networkFunction)
        networkFunction(reachable, mobileData);
    if (reachable) {
        // A disk-space notice the start is waiting on stays: only its Retry
        // can move the start on.
        const bool startWaitsOnDisk = m_mainLogic && m_mainLogic->isWaiting()
            && m_mainLogic->waitingFor() == StartFailure::DiskSpace;
        if (m_popupSprite && !startWaitsOnDisk)
            m_popupSprite->hide();
        refresh();
        retryCheck();
    } else if (m_loadingSprite) {
        showPopupNotifyLoseNetwork();
    }
}

void Main::onActivate()
{
    if (m_preloaderBridge)
        m_preloaderBridge->activate();
}

void Main::onDeactivate()
{
    if (m_preloaderBridge)
        m_preloaderBridge->deactivate();
}

// --- helpers ---

void Main::startTimer(std::function<void()> fn)
{
    cancelTimer();
    m_timeOutId = platform::Clock::instance().setTimeout(500, [this, fn = std::move(fn)] {
        m_timeOutId = 0;
        fn();
    });
}

void Main::cancelTimer()
{
    if (m_timeOutId)
        platform::Clock::instance().clear(m_timeOutId);
    m_timeOutId = 0;
}

void Main::refresh()
{
    if (!m_view)
        return;
    m_view->setTakesInput(m_popupSprite && m_popupSprite->visible());
    m_view->update();
}

QImage Main::grabScreen() const
{
    QImage img(m_screen, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    if (m_preloaderBridge) {
        if (platform::Display* display = m_preloaderBridge->display())
            display->stage()->render(p, display->stageToView());
    }
    m_stage->render(p, QTransform());
    return img;
}

} // namespace mirvo::core
