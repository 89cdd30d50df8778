#pragma once

#include "general/contract/IPopupNotify.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/LayoutGroup.h"
#include "general/widgets/ButtonUtils.h"

#include <QStringList>

#include <cstdint>
#include <memory>

namespace platform {
class AssetManager;
class TouchEvent;
} // namespace platform

namespace mirvo {

class IPreloader;
class ILanguageManager;

// The application's one modal message box, on the hub's popup layer: a
// dimming overlay and a panel with a title, the message and one or two
// buttons. It is built once and reused for every message.
class PopupNotify : public platform::LayoutGroup, public IPopupNotify {
public:
    static constexpr double widthPopup = 641;
    static constexpr double heightPopup = 470;
    // The art the box publishes in the hub's asset manager; other screens
    // take it by these names.
    static const QStringList& publishedTextureNames();
    // Publishes that art (made ahead where the shell keeps pictures) without
    // building a box; names published already are left as they are.
    static void publishArt(platform::AssetManager& assets);

    // The language manager and asset manager must exist; the box publishes
    // its art into the asset manager and starts hidden.
    PopupNotify(IPreloader* preloader, ILanguageManager* languageManager, platform::AssetManager* assetManager);
    ~PopupNotify() override;

    IPreloader* preloader;
    ILanguageManager* languageManager;
    platform::AssetManager* assetManager;

    // IPopupNotify
    void onClickClose() override;
    void setVericleMode(bool vertical) override;
    void showNotifyAccept(const QString& message, Callback onAccept = {}, bool overlayCloses = true) override;
    void showNotifyConfirm(const QString& message, Callback onAccept = {}, Callback onCancel = {},
                           bool overlayCloses = true) override;
    void showNotifyWithBuy(const QString& message, Callback onAccept = {}, Callback onCancel = {},
                           bool overlayCloses = true) override;
    void showNotifyLoseNetwork(const QString& message, bool overlayCloses = true) override;
    void showNotifyCustom(const QString& message, const QString& acceptText = {}, Callback onAccept = {},
                          const QString& cancelText = {}, Callback onCancel = {}, bool overlayCloses = true) override;
    void show(bool overlayCloses = true) override;
    void hide() override;
    bool isShow() const override { return visible(); }
    void setCallBackHide(Callback callback) override { m_callbackHide = std::move(callback); }
    void setCallBackShow(Callback callback) override { m_callbackShow = std::move(callback); }
    void updateContent(const QString& message) override;

    // What Retry of the lost-network form runs, 1000 ms after the tap, when
    // the app state still reports no network (the hub installs its network
    // check here).
    void setNetworkRetry(Callback retry) { m_networkRetry = std::move(retry); }
    // Whether the box is showing the lost-network form, so that a returning
    // network closes only that message and never another one shown since.
    bool isShowLoseNetwork() const { return isShow() && m_form == Form::LoseNetwork; }
    // Forgets every callback that callers gave: the current message's
    // buttons then only hide the box, and the one-shot show and hide
    // callbacks are gone. The hub calls this when it clears a module, so
    // nothing reaches the module afterwards. The lost-network form keeps its
    // own Retry.
    void clearCallbacks();

    // The box's font rule: the label takes the format of the current
    // language (Myanmar, Khmer, Vietnamese, else English); a null format
    // leaves the label's style as it is. Text fields share the format given;
    // the UI kit's labels keep a copy.
    void fixFontLocalizeLabel(platform::FontStylesTarget& label, const platform::TextFormatPtr& en = nullptr,
                              const platform::TextFormatPtr& km = nullptr, const platform::TextFormatPtr& my = nullptr,
                              const platform::TextFormatPtr& vi = nullptr);
    void fixFontLocalizeLabel(platform::Label& label, const platform::TextFormatPtr& en = nullptr,
                              const platform::TextFormatPtr& km = nullptr, const platform::TextFormatPtr& my = nullptr,
                              const platform::TextFormatPtr& vi = nullptr);
    void _fixFontLocalize(platform::FontStylesTarget& label, const platform::TextFormatPtr& en = nullptr,
                          const platform::TextFormatPtr& km = nullptr, const platform::TextFormatPtr& my = nullptr,
                          const platform::TextFormatPtr& vi = nullptr);
    void _fixFontLocalize(platform::Label& label, const platform::TextFormatPtr& en = nullptr,
                          const platform::TextFormatPtr& km = nullptr, const platform::TextFormatPtr& my = nullptr,
                          const platform::TextFormatPtr& vi = nullptr);

    bool isTweening() const { return m_isTweening; }
    bool isCanClickOverlay() const { return m_isCanClickOverlay; }
    bool isVerticleMode() const { return m_isVerticleMode; }

    // Display parts, bottom to top.
    std::shared_ptr<platform::Quad> overlay;
    platform::LayoutGroupPtr layoutgroup;
    platform::ImagePtr bgPopup;
    platform::LayoutGroupPtr titleArea;
    platform::ImagePtr txtTitle;
    ButtonUtilsPtr btnClose;
    platform::LayoutGroupPtr layoutContent;
    platform::TextFieldPtr txtLabel;
    ButtonUtilsPtr btnAccept;
    ButtonUtilsPtr btnCancel;
    platform::ImagePtr iconBuyNow;

private:
    enum class Form { None, Accept, Confirm, Buy, LoseNetwork, Custom };
    void build();
    ButtonUtilsPtr makeButton(const QString& texture, void (PopupNotify::*onTap)());
    void showForm(Form form, const QString& message, Callback onAccept, Callback onCancel, bool overlayCloses,
                  const QString& acceptText, const QString& cancelText, bool twoButtons);
    void refreshLanguage();
    void centreLabel();
    void setButtonText(ButtonUtils& button, const QString& text, double x, bool fit);
    // Scales a button's label down to its plate less 15 and sets its height
    // by language.
    void fitButtonLabel(ButtonUtils& button);
    QString upperGeneral(const QString& key) const;
    void tapAccept();
    void tapCancel();
    void tapClose();
    void tapOverlay(platform::TouchEvent& event);
    // Runs a button's callback and hides the box, unless the callback put
    // up another message meanwhile.
    void runThenHide(const Callback& callback);
    void retryNetwork();

    Callback m_cbAccept;
    Callback m_cbCancel;
    Callback m_callbackShow;
    Callback m_callbackHide;
    Callback m_networkRetry;
    bool m_isCanClickOverlay = true;
    bool m_isTweening = false;
    bool m_isVerticleMode = false;
    Form m_form = Form::None;
    std::uint64_t m_showCount = 0;
    platform::TweenPtr m_tweenPopup;
    platform::ScopedTimer m_retryTimer;
    static const platform::TextFormatPtr& formatForLanguage(const platform::TextFormatPtr& en,
                                                            const platform::TextFormatPtr& km,
                                                            const platform::TextFormatPtr& my,
                                                            const platform::TextFormatPtr& vi);
    template <typename Text>
    void applyFont(Text& label)
    {
        fixFontLocalizeLabel(label, m_formatEn, m_formatKm, m_formatMy, m_formatVi);
    }
    platform::TextFormatPtr m_formatEn, m_formatKm, m_formatMy, m_formatVi;
};

} // namespace mirvo
