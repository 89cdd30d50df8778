#pragma once

#include "general/contract/WebReply.h"
#include "lobby/popup/popupbuyiap/panel/content/PanelSMS.h"
#include "platform/display/Tween.h"
#include "platform/ui/TextInput.h"

#include <functional>

namespace mirvo::lobby {

// The scratch-card top-up panel: the SMS panel's operator tabs and info
// line, a price table, and the card form with its amount list and check
// digit. The submission goes out once, with the highlighted operator, and
// the submit stays disabled until it is answered.
class PanelCard : public PanelSMS {
public:
    PanelCard(IPreloader* preloader, PopupBuyIAP* popupBuyIAP);
    void getApiData() override;
    // A focused input's global y: the point the centre keeps clear of the keyboard.
    void setPosYInputActiveKeyBoard(double posY);
    void dispose() override;

    // A serial or card number as sent: the typed text without its surrounding spaces.
    static QString cardText(const QString& typed);
    // The notice key for a serial or card number the server cannot take
    // (ASCII letters and digits, at most CARD_TEXT_MAX of them), "" when it can.
    static QString cardTextProblem(const QString& text);
    static constexpr int CARD_TEXT_MAX = 40;
    // The leading digits of a code as a whole number, 0 without any.
    static int leadingNumber(const QString& text);

    void submit();
    void selectAmount(int amount);
    void togglePanelAmount();
    void newDigit();

    int digit() const { return m_digit; }
    int selectedAmount() const { return _selectedAmount; }
    QString amountText() const { return _lblAmountValue ? _lblAmountValue->text() : QString(); }
    double openHeight() const { return _panelAmountHeight; }
    // The amount rows' scroll view.
    platform::ScrollContainer* amountList() const { return _scrollAmount.get(); }
    bool submitEnabled() const { return m_submitEnabled; }
    std::shared_ptr<platform::TextInput> _inputSeries, _inputCardNum, _inputCode;
    std::vector<std::shared_ptr<platform::Sprite>> amountRows;
    std::shared_ptr<platform::Sprite> _btnSubmit, _bgAmount;
    std::shared_ptr<platform::Sprite> _panelAmount;
    // The amount list's scroll-bar companion and its thumb.
    std::shared_ptr<platform::Sprite> _scrollBarAmount;
    std::shared_ptr<platform::Quad> _amountThumb;
    static constexpr double BAR_WIDTH = 6;
    // Tests draw their own digits.
    static inline std::function<double()> random;

protected:
    void _initTableContent() override;
    std::shared_ptr<platform::Sprite> _createRow(int index, const QJsonObject& entry) override;
    void _onTouchItem(ItemSmsTab* tab) override;
    QString action() const override { return QStringLiteral("gsc"); }
    QString nameKey() const override { return QStringLiteral("cn"); }
    void onLoaded(const QJsonArray& d) override;
    void onAnyReply() override { newDigit(); }

private:
    void _updateAmount(const QJsonArray& list);
    void setPanelHeight(double h);
    void placeAmountBar();
    void setSubmitEnabled(bool on);
    std::shared_ptr<platform::Sprite> box(double w, double h);
    std::shared_ptr<platform::TextInput> input(const QString& name, const QString& promptKey, double w);
    void onCardAnswered(const WebReply& reply);

    int _selectedAmount = 0;
    QList<int> _currentArrayAmount;
    double _panelAmountHeight = 0, m_panelHeightNow = 0;
    bool _isAmountBusy = false;
    std::shared_ptr<platform::ScrollContainer> _scrollAmount;
    std::shared_ptr<platform::Image> _iconArrow;
    std::shared_ptr<platform::TextField> _lblAmountValue, _captchaText;
    std::shared_ptr<platform::Sprite> _rightTable;
    std::shared_ptr<platform::ScrollContainer> _priceRows;
    std::shared_ptr<platform::Image> _bgAmountPanel;
    int m_digit = 0;
    bool m_submitEnabled = true;
    platform::LifetimeGuard m_cardGuard;
};

} // namespace mirvo::lobby
