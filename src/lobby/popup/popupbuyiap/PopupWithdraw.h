#pragma once

#include "lobby/popup/ContentGeneral.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Async.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/TextInput.h"

#include <QJsonObject>

#include <optional>

namespace mirvo::lobby {

// What the withdrawal and deposit forms share: the content panel, the wallet icon,
// the support button, the pointing hand and the soft-keyboard lift.
class PaymentForm : public ContentGeneral {
public:
    // With a layout description the content panel "layoutContent" and the
    // controls come from it; without one the form builds them in code.
    PaymentForm(IPreloader* preloader, PopupManager* popupManager, unsigned id, double panelWidth,
                const QString& title = QStringLiteral("txt_withdraw"), const char* layout = nullptr);
    void cbHideComplete() override;
    // The keyboard's watched point: the input's lower edge, taken when the show completes.
    void setPosYInputActiveKeyBoard();
    // The server data of the form (the layer's setDataPopup… operations).
    virtual void parserData(const QJsonValue& data, const QJsonValue& dataRecieve) = 0;

    std::shared_ptr<platform::Sprite> layoutContent;
    std::shared_ptr<platform::TextInput> inputCode;
    std::shared_ptr<platform::MovieClip> hand;
    std::shared_ptr<platform::ImageLoader> walletIcon;

protected:
    void teardown() override;
    std::shared_ptr<platform::TextField> text(const QString& name, double x, double y, double w, const QString& t,
                                              QColor colour = Qt::white, const QString& align = "center");
    std::shared_ptr<platform::Sprite> button(const QString& texture, const QString& caption, double x, double y,
                                             std::function<void()> onTap);
    void addInput(double x, double y, double bgWidth, double inputWidth, const QString& promptKey, double sizeMy);
    // The layout's input "inputCode": prompt, fonts, focus and enter, and the pointing hand beside it.
    void wireInput(const QString& promptKey, double sizeMy);
    // The layout's button `name` (a sprite holding its picture and a text field): caption and tap.
    void wireButton(const QString& name, const QString& caption, std::function<void()> onTap);
    // The layout's text field `name`: the per-language font and, when given, its text.
    std::shared_ptr<platform::TextField> wireText(const QString& name, const QString& text = {}, double size = 27,
                                                  double sizeOther = 22);
    void coinAt(double x, double y);
    void loadIcon(const QString& icon);
    void afterShow();
    void playHandLater();
    virtual void onInputFocusOut() {}
    virtual void onInputEnter() {}

    double m_panelWidth;
    QString m_prompt;
};

// Step 1: the balance, the packet's rate, the coins taken and the amount.
class PopupWithdrawStep1 : public PaymentForm {
public:
    PopupWithdrawStep1(IPreloader* preloader, PopupManager* popupManager);
    void parserData(const QJsonValue& data, const QJsonValue& dataRecieve) override;
    void cbShowComplete() override;
    // Checks the amount and opens step 2; false with the refusal shown.
    bool goToStep2();
    // The refusal of an amount text, "" when it passes.
    QString validate(const QString& text) const;
    // ASCII digits with at most one decimal point: the only amount text that is read.
    static bool isPlainAmount(const QString& text);

    double amount = 0, exchangeRate = 0, subtract = 0, resultBalance = 0;
    QString lastReceiverId, _msgError;
    QJsonObject data, dataRecieve;
    std::shared_ptr<platform::TextField> textBalance, textRateCoin, textRateDollar, textSubtract, textResultBalance,
        labelWithdrawDollar;

protected:
    void onInputFocusOut() override;
    void onInputEnter() override { goToStep2(); }

private:
    // The balance the wallet reply gives (the player record's when it gives none)
    // and the reply's cap on the amount (none when absent or 0).
    double balance() const;
    std::optional<double> cap() const;
    void recompute();
    void fillTexts();
};

// Step 2: the coins paid, the money received and the receiver; sends "swd".
class PopupWithdrawStep2 : public PaymentForm {
public:
    PopupWithdrawStep2(IPreloader* preloader, PopupManager* popupManager);
    void parserData(const QJsonValue& data, const QJsonValue& dataRecieve = {}) override;
    void cbShowComplete() override;
    void _callWithdrawAction();
    bool sendEnabled() const { return m_sendEnabled; }

    QJsonObject data;
    std::shared_ptr<platform::TextField> labelAccount, textSubtract, textRecieve;

protected:
    void onInputEnter() override { _callWithdrawAction(); }

private:
    bool m_sendEnabled = true;
};

} // namespace mirvo::lobby
