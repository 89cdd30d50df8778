#pragma once

#include "general/contract/ILoadingScene.h"
#include "general/contract/ModuleGame.h"
#include "platform/display/MovieClip.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Clock.h"

#include <QJsonObject>
#include <QPointF>

#include <memory>
#include <vector>

namespace platform {
class AssetManager;
class Image;
class Label;
} // namespace platform

namespace mirvo {

class HttpFetch;

// The resident loading scene: covers the screen while the hub switches
// modules, with the percentage, the phase text, the version label and, for a
// game that has an entry in the tutorial table, that game's background and
// slides. The hub drives it through ILoadingScene.
class LoadingScene : public ModuleGame, public ILoadingScene {
public:
    static inline const QString KEY_CONFIG = QStringLiteral("TutorialConfigJson");
    static inline const QString ART_STORE = QStringLiteral("LoadingScenePlaceholderArt");
    // The rest of the placeholder art, drawn when a game's tutorial first needs it.
    static inline const QString TUTORIAL_ART_STORE = QStringLiteral("LoadingSceneTutorialPlaceholderArt");

    LoadingScene(IPreloader* hub, ModuleOptionsPtr options = nullptr);
    ~LoadingScene() override;

    void enter(ModuleOptionsPtr options = nullptr) override;

    // --- ILoadingScene ---
    void onPhaseText(const QString& text) override;
    void onProcess(double percent) override;
    void parserDataLoading(const QJsonObject& obj) override;
    void returnToScene() override;
    void destroy() override;
    void resetScene() override;

    // The built-in tutorial table.
    static QJsonObject defaultTutorialTable();

    platform::AssetManager* assetManager = nullptr;
    std::shared_ptr<platform::Image> _bgLoading;
    std::shared_ptr<platform::MovieClip> _spineLogo;
    std::shared_ptr<platform::Label> phaseText;
    std::shared_ptr<platform::Label> loadingText;
    std::shared_ptr<platform::Label> _txtVersion;
    QPointF pointTxtPhase, pointTxtPercent;
    bool _isFullPercent = true;
    bool isPhoneRamHeight = true;
    int _gameType = 0, _gameId = 0;

    // Tutorial slides.
    QJsonObject configData;
    QString configPath;
    QString resourcePath;
    std::vector<platform::SpritePtr> _arrayItem;
    platform::TimerId _timeOutId = 0; // 0: no slide timer
    unsigned _currentIndex = 0, _previousIndex = 0;
    std::shared_ptr<platform::AssetManager> _gameAssets, _manager;
    bool _isLoadByLoading = false;

private:
    void installTutorialArt();

    void loadConfigData();
    void loadConfig();
    void onConfigLoaded(const QJsonObject& remote);
    void buildScreen();
    void loadingSceneLocalize(const std::shared_ptr<platform::Label>& label, const QString& font, double size);
    void placeLabel(platform::Label& label, const QPointF& point, double offsetX);
    // A centred label fixed where its text now starts.
    void keepLeftEdge(platform::Label& label);
    void setPhase(const QString& text);
    void setPercent(const QString& text);
    void startLogo();
    void setUpTutorial(int gameId);
    void fetchGameAssets(const QJsonObject& entry, int gameId);
    void buildSlides(const QJsonObject& entry, platform::AssetManager& textures);
    void onSlideTimer();
    void stopSlideTimer();
    // Stops the slide timer and pending fetches, releases the slides and the game's files.
    void endSlides();

    std::vector<std::shared_ptr<HttpFetch>> m_fetches;
    // Moves on with every game's slides ending: files fetched for an earlier
    // game build nothing.
    platform::LifetimeGuard m_tutorialGuard;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
