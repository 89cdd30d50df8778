/*
 * Builds the registration reward popup around a list of language records and keeps its texts in
 * step with the flag the player taps. The record at the front of _listDataLang is the language on
 * show, and title, labels and content are read from there. A tap on another flag moves its record
 * to the front and then refreshes the texts. The green button sends the claim at most once until
 * teardown and closes the popup, while the red button, and the content text where it is touchable,
 * close it without sending.
 */
#include "lobby/popup/popupbonus/PopupBonus.h"

#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

namespace {
// Each language's own texts. The content says what OK does in every
// language: it collects the registration reward.
std::vector<PopupBonus::LanguageRecord> records()
{
    // The order here is the order of the flags from left to right, and the first record is the
    // language the popup opens in, whatever the app's own language is. The five empty values at
    // the end of each record are its sprite, images and textures, which the constructor fills in.
    AppInfo& app = AppInfo::getInstance();
    return {
        {"icon-ph", app.LANG_CODE_PHILIPPINES(), "OK", "KANSELAHIN",
         QString::fromUtf8("Binabati kita! Natanggap mo ang gantimpalang {0} Chips, i-click ang OK upang makuha ang "
                           "gantimpala ng pagpaparehistro"),
         {}, {}, {}, {}, {}},
        {"icon-eng", app.LANG_CODE_ENGLISH(), "OK", "CANCEL",
         "Congratulate ! You have received the reward of {0} Chips, click OK to get the reward of registration", {}, {}, {}, {}, {}},
        {"icon-km", app.LANG_CODE_KHMER(), "OK", QString::fromUtf8("បោះបង់"),
         QString::fromUtf8("សូមអបអរសាទរ! អ្នកបាន\u200bទទួល\u200bរង្វាន់ {0} Chips ចុច OK ដើម្បី\u200bទទួល\u200bរង្វាន់\u200bនៃ\u200bការ\u200bចុះឈ្មោះ។"),
         {}, {}, {}, {}, {}},
        {"icon-my", app.LANG_CODE_MYANMAR(), "OK", QString::fromUtf8("ပယ်ဖျက်မည်"),
         QString::fromUtf8("ဂုဏ်ယူပါသည်! သင် {0} Chips ဆုကို ရရှိပါပြီ။ မှတ်ပုံတင်ဆုကို ရယူရန် OK ကိုနှိပ်ပါ။"), {}, {}, {}, {}, {}},
    };
}

const QString ANGKOR = QStringLiteral("Angkor");
} // namespace

PopupBonus::PopupBonus(IPreloader* hub, PopupManager* manager) : ContentGeneral(hub, manager)
{
    // Must be read before the first _onUpdateLanguage below, which puts this amount into the
    // content text.
    coinRewards = platform::json::toNumber(LobbyManifest::get().value("AwardRegNormal"));
    _listDataLang = records();
    _languageCodeCurrent = _listDataLang.front().code;
    title = QStringLiteral("popup-bonus/txt_bonus_") + _languageCodeCurrent;

    auto bg = kit::image(hub, QStringLiteral("popup-bonus/popup-bonus-background"));
    addChild(bg);
    txtContent = std::make_shared<platform::TextField>(570, 195, QString(), kit::format(ANGKOR, 26));
    txtContent->setWordWrap(true);
    // Half of the 570 width is 285, so the field runs from 153 to 723 and is centred in the 876 of
    // the popup.
    txtContent->setPosition(widthPopup / 2 - 285, 150);
    txtContent->setName(QStringLiteral("txtContent"));
    ButtonUtils::addTouchEffect(txtContent, m_guard.wrap([this](platform::TouchEvent&) { _onTouchedBtnClose(); }));
    addChild(txtContent);

    // The flags, centred near the top edge.
    const double rowWidth = 4 * 60 + 3 * 20;
    // Works on the records in place through a reference, so the list must not grow or be reordered
    // inside this loop.
    for (std::size_t i = 0; i < _listDataLang.size(); ++i) {
        LanguageRecord& r = _listDataLang[i];
        r.item = std::make_shared<platform::Sprite>();
        r.active = kit::image(hub, QStringLiteral("popup-bonus/popup-bonus-active-lang"));
        r.active->alignPivot();
        r.active->setPosition(30, 30);
        r.active->setTouchable(false);
        r.item->addChild(r.active);
        // Both versions of the flag are made once here, so that setActive only has to swap
        // textures.
        r.colours = kit::texture(hub, r.icon);
        r.grey = kit::tinted(r.colours, QColor(0x70, 0x70, 0x70));
        r.flag = std::make_shared<platform::Image>(r.colours);
        r.flag->setScale(1.2);
        r.flag->alignPivot();
        r.flag->setPosition(30, 30);
        r.item->addChild(r.flag);
        r.item->setName(r.code);
        // The row is 300 wide and starts at 438 - 150 = 288, and a step of 80 is a 60 wide flag
        // plus a gap of 20. The flags therefore start at 288, 368, 448 and 528, and the last one
        // ends at 588.
        r.item->setPosition(widthPopup / 2 - rowWidth / 2 + i * 80, 60);
        // The handler keeps its own copy of the code, because _onChangeLanguage reorders the list
        // and a reference to the record would then stand for another language.
        const QString code = r.code;
        ButtonUtils::addTouchEffect(r.item, m_guard.wrap([this, code](platform::TouchEvent&) { _onChangeLanguage(code); }));
        addChild(r.item);
        setActive(r, i == 0);
    }

    // Makes a button of a plate and a text, hands the text field back through `label` and centres
    // the button on x. The label stays empty until _onUpdateLanguage fills it.
    auto makeButton = [&](const QString& texture, std::shared_ptr<platform::TextField>& label, double x,
                          std::function<void()> action) {
        auto btn = std::make_shared<platform::Sprite>();
        auto plate = kit::image(hub, texture);
        btn->addChild(plate);
        // 16 narrower than the plate and moved in by 8, which leaves the same margin on both
        // sides.
        label = std::make_shared<platform::TextField>(plate->width() - 16, plate->height(), QString(), kit::format(ANGKOR, 26));
        label->setX(8);
        label->setTouchable(false);
        btn->addChild(label);
        btn->setPivot(plate->width() / 2, plate->height() / 2);
        btn->setPosition(x, 400);
        // `action` is captured by value, since the parameter is gone by the time the button is
        // touched.
        ButtonUtils::addTouchEffect(btn, m_guard.wrap([action](platform::TouchEvent&) { action(); }));
        addChild(btn);
        return btn;
    };
    btnAccept = makeButton(QStringLiteral("btnGreen"), txtAccept, widthPopup / 2 - 140, [this] { _onTouchedBtnAccept(); });
    btnAccept->setName(QStringLiteral("btnAccept"));
    btnCancel = makeButton(QStringLiteral("btnRed"), txtCancel, widthPopup / 2 + 140, [this] { _onTouchedBtnClose(); });
    btnCancel->setName(QStringLiteral("btnCancel"));
    // Has to follow both makeButton calls, as it writes to txtAccept and txtCancel without testing
    // them.
    _onUpdateLanguage();
    doneInit = true;
}

QString PopupBonus::contentText() const
{
    // Fills the {0} of the front record's text with the reward in the coin format, so it follows
    // each language change by itself.
    return StringUtils::formatString(_listDataLang.front().txtContent, StringUtils::formatCoin(coinRewards));
}

void PopupBonus::setActive(LanguageRecord& r, bool active)
{
    r.active->setVisible(active);
    r.flag->setTexture(active ? r.colours : r.grey);
}

void PopupBonus::_onChangeLanguage(const QString& code)
{
    if (code == _languageCodeCurrent)
        return;
    auto it = std::find_if(_listDataLang.begin(), _listDataLang.end(), [&](const LanguageRecord& r) { return r.code == code; });
    if (it == _listDataLang.end())
        return;
    // The old front record is greyed while it is still at the front; after the reordering below,
    // front() is the chosen one.
    setActive(_listDataLang.front(), false);
    setActive(*it, true);
    // Copied before the erase, which ends the life of the element `it` points to. The copy shares
    // the same sprite and images, so the flags keep their places on screen and only the list
    // changes: choosing the third of A, B, C, D gives C, A, B, D.
    LanguageRecord chosen = *it;
    _listDataLang.erase(it);
    _listDataLang.insert(_listDataLang.begin(), chosen);
    _languageCodeCurrent = code;
    _onUpdateLanguage();
}

void PopupBonus::_onUpdateLanguage()
{
    const LanguageRecord& r = _listDataLang.front();
    // The title is kept even when there is no popupMain yet to show it.
    title = QStringLiteral("popup-bonus/txt_bonus_") + r.code;
    if (popupMain)
        popupMain->changeTextureTitle(kit::texture(preloader, title));
    txtAccept->setText(r.txtAccept);
    txtCancel->setText(r.txtCancel);
    const QString content = contentText();
    txtContent->setText(content);
    // All three labels are judged by the content text and not by their own, because "OK" is the
    // same Latin word in every record and tells nothing about the script. The texts are set before
    // this.
    for (const auto& label : {txtContent, txtAccept, txtCancel})
        Localize::fixLocalizeLabelByNickName(*label, content, kit::format(ANGKOR, 26), kit::format(Localize::FONT_KM, 26),
                                             kit::format(ANGKOR, 26));
    // A tap on the content closes the popup in every language here except English, where the text
    // takes no touch.
    txtContent->setTouchable(r.code != AppInfo::getInstance().LANG_CODE_ENGLISH());
}

void PopupBonus::_onTouchedBtnAccept()
{
    if (!_isSend) {
        // The credit reaches the balance (the popup is closing: nothing is
        // shown, and a failure stays silent); a reply without it asks for it.
        IPreloader* hub = preloader;
        // The reply handler captures the hub and not the popup, because the popup is hidden right
        // after the call and the answer may come later.
        if (IWebService* ws = hub ? hub->webService() : nullptr)
            ws->call({QJsonObject{{"an", "rrwer"}}}, [hub](const WebReply& reply) {
                if (!reply.handled())
                    return;
                if (const auto balance = reply.data().number(JsonKeys::A_COIN_CURRENT_COIN)) {
                    if (UserInfo* user = hub->userInfo())
                        user->setBalance(*balance);
                } else {
                    LoginApi::refreshBalance();
                }
            });
        // A second tap while the popup is closing only hides it again and sends no second claim.
        _isSend = true;
    }
    if (popupManager)
        popupManager->hidePopup();
}

void PopupBonus::_onTouchedBtnClose()
{
    if (popupManager)
        popupManager->hidePopup();
}

void PopupBonus::teardown()
{
    // Lets a claim be sent again after the teardown; isSend() answers false from here on.
    _isSend = false;
}

} // namespace mirvo::lobby
