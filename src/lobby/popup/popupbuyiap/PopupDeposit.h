#pragma once

#include "lobby/popup/popupbuyiap/PopupWithdraw.h"
#include "platform/display/Quad.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>

namespace mirvo::lobby {

// The receiving account a deposit reports with "st": the order's own vid and
// rna, or, for a list of accounts, its first one.
struct DepositReceiver {
    QString vid, rna;
    static DepositReceiver of(const QJsonObject& order);
};

// Sends "st" for a deposit form and handles its answer; the form's send
// stays off from the call until the answer.
class DepositSender {
public:
    bool busy() const { return m_busy; }
    void send(IPreloader* hub, PopupManager* manager, const QJsonObject& choice, const QJsonObject& order,
              const QString& senderAccount);

private:
    bool m_busy = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The deposit form (popup 5): the transaction id, the price, the receiving
// account with copy buttons and the sender's account.
class PopupDepositStep1 : public PaymentForm {
public:
    PopupDepositStep1(IPreloader* preloader, PopupManager* popupManager);
    void parserData(const QJsonValue& data, const QJsonValue& dataRecieve) override;
    void cbShowComplete() override;
    void send();
    void copy(const QString& text, platform::DisplayObject* near, QPointF offset);

    QJsonObject data, dataRecieve;
    std::shared_ptr<platform::TextField> textId, textCoinChange, textAmount, textName, textWingId, textStep1, textWalletName;
    std::shared_ptr<platform::Image> iconCopy, iconCopyWingId;
    std::shared_ptr<platform::Sprite> bubble;
    DepositSender sender;

protected:
    void onInputEnter() override { send(); }

private:
    bool _isTouchCopy = true;
};

// The peso deposit form (popup 31): a full-screen page with the receiving
// accounts, the amount, the sender's account and the submit.
class PopupDepositPhStep1 : public ContentGeneral {
public:
    static double widthPopup();
    static double heightPopup();

    PopupDepositPhStep1(IPreloader* preloader, PopupManager* popupManager);
    void parserData(const QJsonValue& data, const QJsonValue& dataRecieve);
    void send();
    void copyAccount(int index);

    QJsonObject data, dataRecieve;
    QJsonArray _listAccounts;
    std::vector<std::shared_ptr<platform::Sprite>> cells;
    std::shared_ptr<platform::TextInput> _inputAccountId;
    std::shared_ptr<platform::TextField> textAmount, textNotice;
    std::shared_ptr<platform::ScrollContainer> scroll;
    double lastRowTop = 144;
    DepositSender sender;

    std::shared_ptr<platform::Sprite> bubble;

protected:
    void teardown() override;

private:
    void layOutBelowGrid();
    bool _isTouchCopy = true;
    std::vector<std::shared_ptr<platform::Image>> m_copyButtons;
    std::shared_ptr<platform::Sprite> m_column, m_below, m_amountPanel;
};

} // namespace mirvo::lobby
