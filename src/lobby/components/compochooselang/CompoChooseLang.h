#pragma once

// The language dropdown of the settings (the current language on top, the
// other four in a list that opens below it), its flag-and-name item and the
// language switch that stores a code and re-texts everything.
#include "general/contract/ComponentGeneral.h"
#include "lobby/popup/kit/PopupArt.h"
#include "platform/display/Tween.h"

#include <QStringList>

namespace mirvo::lobby {

// Stores the code, flushes the settings, reloads the text tables (the hub's,
// "LoadingScene", "Plugin", then "Lobby") and broadcasts "updateLanguage" to
// the whole stage; then runs `done`. The broadcast happens even when the
// caller is gone by then.
struct LanguageSwitch {
    static void apply(IPreloader* hub, const QString& code, std::function<void()> done = {});
    static const QStringList& codes(); // "vi", "en", "ph", "km", "my"
    // "textVi", "textEn", ...
    static QString nameKey(const QString& code);
};

class ItemLanguage : public platform::Sprite {
public:
    explicit ItemLanguage(IPreloader* preloader);
    void update(const QString& code);
    void active();
    QString code() const { return m_code; }
    QString shownName() const { return m_label ? m_label->text() : QString(); }
    bool isActive() const { return m_active; }
    std::shared_ptr<platform::TextField> label() const { return m_label; }

private:
    IPreloader* m_hub;
    QString m_code;
    bool m_active = false;
    std::shared_ptr<platform::Image> m_flag;
    std::shared_ptr<platform::TextField> m_label;
};

class CompoChooseLang : public ComponentGeneral {
public:
    static constexpr double LIST_HEIGHT = 298, LIST_WIDTH = 280;

    explicit CompoChooseLang(IPreloader* preloader);
    ~CompoChooseLang() override;

    void onTouchCurrentLang();
    void onTouchOtherLang(int row);
    bool isOpen() const { return m_open; }
    void dispose() override;

    QString currentLangCode;
    QStringList dataLangCode;
    std::shared_ptr<ItemLanguage> currentLang;
    std::shared_ptr<platform::Sprite> list;
    std::vector<std::shared_ptr<ItemLanguage>> rows;
    bool isBusy = false;

private:
    void modifyDataLang();
    void animateListLang();
    void updateListLang();
    std::shared_ptr<platform::Tween> m_tween;
    bool m_open = false;
    bool m_disposed = false;
};

} // namespace mirvo::lobby
