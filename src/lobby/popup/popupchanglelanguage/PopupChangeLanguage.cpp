/*
 * Lets the player pick a language and applies it only on Accept. The constructor puts the stored
 * language first, builds one row per entry and saves that the choice was offered. A tap on a row
 * changes just the popup: the Accept word, the title, the check marks and _languageCodeCurrent.
 * onAccept compares that code with the stored one, runs LanguageSwitch if they differ and closes
 * the popups; cbHideComplete compares it with the code from construction to decide whether to ask
 * for the game list again.
 */
#include "lobby/popup/popupchanglelanguage/PopupChangeLanguage.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "lobby/components/compochooselang/CompoChooseLang.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Quad.h"
#include "platform/display/Touch.h"

#include <QVariantMap>

namespace mirvo::lobby {

// The words are fixed here, so the button can change on a tap, before LanguageSwitch has run. A
// code outside the four tested gives "Accept".
QString PopupChangeLanguage::acceptWord(const QString& code)
{
    if (code == QLatin1String("vi"))
        return QStringLiteral("Đồng Ý");
    if (code == QLatin1String("km"))
        return QStringLiteral("យល់ព្រម");
    if (code == QLatin1String("my"))
        return QStringLiteral("လက်ခံသည်");
    if (code == QLatin1String("ph"))
        return QStringLiteral("Tanggapin");
    return QStringLiteral("Accept");
}

PopupChangeLanguage::PopupChangeLanguage(IPreloader* preloader, PopupManager* manager) : ContentGeneral(preloader, manager)
{
    AppInfo& app = AppInfo::getInstance();
    id = JsonKeys::ID_POPUP_CHANGE_LANGUAGE;
    // Both codes start equal. onTouchRow moves only the current one, so a difference means the
    // choice has changed.
    _initLanguageCode = _languageCodeCurrent = app.getKeyLanguage();
    title = "popup-choose-lang/localize-txt-language_" + _initLanguageCode;
    isShowTitle = true;
    entries = {{app.LANG_CODE_VIETNAM(), "icon-vi", "textVi", {}, {}},
               {app.LANG_CODE_ENGLISH(), "icon-eng", "textEn", {}, {}},
               {app.LANG_CODE_PHILIPPINES(), "icon-ph", "textPh", {}, {}},
               {app.LANG_CODE_KHMER(), "icon-km", "textKm", {}, {}},
               {app.LANG_CODE_MYANMAR(), "icon-my", "textMy", {}, {}}};

    auto panel = kit::panel(assetManager, "bgContent", 410, 330);
    panel->setPosition((480 - 410) / 2.0, 60);
    addChild(panel);
    btnAccept = kit::labelButton(assetManager, "btnGreen", 167, 59);
    btnAccept.root->setPosition(240, 480 - 50);
    addChild(btnAccept.root);
    kit::onTap(btnAccept.root, [this] { onAccept(); });

    // The stored language first; the others keep their order.
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].code == _initLanguageCode) {
            // Copied first, because erase removes the original. If the third language is stored,
            // the order 1 2 3 4 5 becomes 3 1 2 4 5; if no code matches, the order stays.
            Entry e = entries[i];
            entries.erase(entries.begin() + long(i));
            entries.insert(entries.begin(), e);
            break;
        }
    auto list = std::make_shared<platform::Sprite>();
    // Names left of the frame's middle line, clear of what the screen shows behind it.
    list->setPosition(38, 75);
    list->setClipRect(QRectF(0, 0, 404 - 38, 300));
    addChild(list);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Must be a reference: row and check are stored in the entry itself, where onTouchRow
        // later finds the check image.
        Entry& e = entries[i];
        e.row = std::make_shared<platform::Sprite>();
        e.row->setName(e.code);
        auto hit = std::make_shared<platform::Quad>(404 - 38, 60, Qt::white);
        hit->setAlpha(0);
        e.row->addChild(hit);
        auto icon = kit::image(assetManager, e.icon);
        icon->setPosition(10, (60 - icon->height()) / 2);
        e.row->addChild(icon);
        const QString name = languageManager ? languageManager->textGame(e.nameKey) : e.nameKey;
        auto label = kit::fitText(96, 50, name);
        kit::styleByScript(*label, name, kit::styles(25, 25, 25, Qt::white, "left", kit::LATIN_BOLD));
        label->setPosition(60, 5);
        e.row->addChild(label);
        e.check = kit::image(assetManager, e.code == _initLanguageCode ? "icon-check-on" : "icon-check-off");
        // The check ends 14 short of the row's right edge at 366; one 40 wide would sit at x =
        // 312.
        e.check->setPosition(404 - 38 - 14 - e.check->width(), (60 - e.check->height()) / 2);
        e.row->addChild(e.check);
        // The two 30s cancel out, so the rows sit at 0, 60, 120, 180 and 240, and the five fill
        // the clip height of 300 exactly.
        e.row->setY(30 + 60 * double(i) - 30);
        list->addChild(e.row);
        m_shown << e.code;
        // The callback keeps its own copy of the code, since onTouchRow reorders entries and a
        // reference into the vector would then name another language.
        const QString code = e.code;
        kit::onTap(e.row, [this, code] { onTouchRow(code); });
    }
    onUpdateLanguage(nullptr);
    app.setIsChooseLanguage(true);
    (void)app.saveValueSetting(); // a write that cannot happen now is noted by the store
    doneInit = true;
}

PopupChangeLanguage::Entry* PopupChangeLanguage::entry(const QString& code)
{
    // The result points into the vector's storage, so it must not be used after entries is
    // changed.
    for (Entry& e : entries)
        if (e.code == code)
            return &e;
    return nullptr;
}

void PopupChangeLanguage::onUpdateLanguage(platform::Event*)
{
    if (!btnAccept.label)
        return;
    btnAccept.label->setText((languageManager ? languageManager->textGeneral("txtAccept") : QString("txtAccept")).toUpper());
    kit::styleByLanguage(*btnAccept.label, kit::styles(28, 24, 24));
}

void PopupChangeLanguage::onTouchRow(const QString& code)
{
    // Refused before anything changes, so without a network the earlier selection and its check
    // mark stay.
    if (!AppInfo::getInstance().isNetwork) {
        if (IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr)
            notify->showNotifyAccept(languageManager ? languageManager->textGeneral("CheckInternet")
                                                     : QString("CheckInternet"));
        return;
    }
    if (code == _languageCodeCurrent)
        return;
    const QString word = acceptWord(code).toUpper();
    btnAccept.label->setText(word);
    kit::styleByScript(*btnAccept.label, word, kit::styles(28, 24, 24));
    if (popupManager && popupManager->getPopupMain())
        popupManager->getPopupMain()->changeTextureTitle(
            assetManager ? assetManager->getTexture("popup-choose-lang/localize-txt-language_" + code) : nullptr);
    if (Entry* old = entry(_languageCodeCurrent))
        old->check->setTexture(assetManager ? assetManager->getTexture("icon-check-off") : nullptr);
    if (Entry* tapped = entry(code)) {
        tapped->check->setTexture(assetManager ? assetManager->getTexture("icon-check-on") : nullptr);
        // Copied before erase, which makes tapped unusable. Only the vector is reordered; the rows
        // on screen keep their places, and the copy still shares the same row and check objects.
        Entry e = *tapped;
        entries.erase(entries.begin() + (tapped - entries.data()));
        entries.insert(entries.begin(), e);
    }
    // Set last, because the lookup that clears the old check mark needs the previous code.
    _languageCodeCurrent = code;
}

void PopupChangeLanguage::onAccept()
{
    // Tapping another language and then the stored one again leaves the codes equal, so nothing is
    // applied.
    if (_languageCodeCurrent != AppInfo::getInstance().getKeyLanguage())
        LanguageSwitch::apply(preloader, _languageCodeCurrent);
    if (popupManager)
        popupManager->hideAllPopup();
}

void PopupChangeLanguage::cbHideComplete()
{
    // The code from construction is used because, after onAccept, the stored language may already
    // match the current one.
    if (_languageCodeCurrent != _initLanguageCode)
        dispatchEventWith("getListGameAll", true, QVariantMap{{"isReload", true}});
    if (popupManager)
        popupManager->hideWaiting(true, false);
}

void PopupChangeLanguage::teardown()
{
    // Releases the entries' hold on rows and check images. entry() then returns null, which
    // onTouchRow tests for.
    entries.clear();
}

} // namespace mirvo::lobby
