/*
 * Switches the application's language from a dropdown. The chosen code goes through
 * LanguageSwitch::apply, which stores it, reloads the texts and broadcasts the change, and then
 * calls back so that the dropdown redraws its items. dataLangCode holds the current code first and
 * the others behind it, so list row i always stands for entry i + 1. One tween opens and closes
 * the list, and isBusy blocks a second run until it ends.
 */
#include "lobby/components/compochooselang/CompoChooseLang.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"

namespace mirvo::lobby {

const QStringList& LanguageSwitch::codes()
{
    static const QStringList c{"vi", "en", "ph", "km", "my"};
    return c;
}

// An empty code gives plain "text", since there is no letter to raise.
QString LanguageSwitch::nameKey(const QString& code)
{
    return code.isEmpty() ? QStringLiteral("text") : QStringLiteral("text") + code.left(1).toUpper() + code.mid(1);
}

// The code is set before the texts reload and the event goes out, so listeners that read the key
// language see the new one. Without a language manager all of this, `done` included, runs before
// apply returns.
void LanguageSwitch::apply(IPreloader* hub, const QString& code, std::function<void()> done)
{
    AppInfo& app = AppInfo::getInstance();
    app.setKeyLanguage(code);
    (void)app.saveValueSetting(); // a write that cannot happen now is noted by the store
    auto broadcast = [done = std::move(done)] {
        // The whole stage re-texts itself.
        Lobby* lobby = Lobby::getInstance();
        // Looked up when the reload has finished, not when apply is called. A Lobby that is not on
        // a stage gets the event itself; with no Lobby there is no broadcast, but `done` still
        // runs.
        platform::DisplayObject* root = lobby && lobby->stage() ? static_cast<platform::DisplayObject*>(lobby->stage())
                                                                : static_cast<platform::DisplayObject*>(lobby);
        if (root)
            root->broadcastEventWith(ComponentGeneral::UPDATE_LANGUAGE);
        if (done)
            done();
    };
    ILanguageManager* texts = hub ? hub->languageManager() : nullptr;
    if (texts)
        texts->reloadAssetLanguage(broadcast, QStringLiteral("Lobby"));
    else
        broadcast();
}

// --- item ---------------------------------------------------------------------------

ItemLanguage::ItemLanguage(IPreloader* preloader) : m_hub(preloader)
{
    m_flag = std::make_shared<platform::Image>();
    m_flag->setWidth(65);
    m_flag->setHeight(46);
    addChild(m_flag);
    m_label = kit::fitText(170, 46);
    addChild(m_label);
    setTouchGroup(true);
}

// Draws the item for a code in its present size. Without a language manager the text key stands in
// for the name, and without assets the flag has no texture.
void ItemLanguage::update(const QString& code)
{
    m_code = code;
    platform::AssetManager* assets = m_hub ? m_hub->assetManager() : nullptr;
    const QString name = m_hub && m_hub->languageManager() ? m_hub->languageManager()->textGame(LanguageSwitch::nameKey(code))
                                                           : LanguageSwitch::nameKey(code);
    m_flag->setTexture(assets ? assets->getTexture("popup-setting/" + code + "-flag-rect") : nullptr);
    // The active item is larger: its flag is 87 by 61 and its name starts at x = 105, against 65
    // by 46 and x = 83 in the list.
    const double fw = m_active ? 87 : 65, fh = m_active ? 61 : 46;
    m_flag->setWidth(fw);
    m_flag->setHeight(fh);
    m_label->setText(name);
    const QColor color = m_active ? QColor(0xFF, 0xEA, 0x00) : QColor(Qt::white);
    const auto s = m_active ? kit::styles(28, 24, 22, color, "left") : kit::styles(24, 22, 24, color, "left");
    kit::styleByScript(*m_label, name, s);
    m_label->setHeight(fh);
    // Khmer and Myanmar names sit a little higher for their scripts.
    const bool tall = code == QLatin1String("km") || code == QLatin1String("my");
    // The shift is -4.8 for the active item and -4.4 for a list item.
    m_label->setPosition(fw + 18, tall ? -0.2 * (m_active ? 24 : 22) : 0);
}

// Before the first update there is no code to draw, so only the flag is set and the next update
// uses the larger size.
void ItemLanguage::active()
{
    m_active = true;
    if (!m_code.isEmpty())
        update(m_code);
}

// --- dropdown ----------------------------------------------------------------------------

CompoChooseLang::CompoChooseLang(IPreloader* preloader) : ComponentGeneral(preloader)
{
    currentLangCode = AppInfo::getInstance().getKeyLanguage();
    // Must follow the line that sets currentLangCode and come before the rows are built, since
    // they read their codes from dataLangCode.
    modifyDataLang();
    currentLang = std::make_shared<ItemLanguage>(preloader);
    currentLang->active();
    currentLang->update(currentLangCode);
    addChild(currentLang);
    kit::onTap(currentLang, [this] { onTouchCurrentLang(); });

    list = std::make_shared<platform::Sprite>();
    // 61 is the height of the active flag, so the list opens right below it.
    list->setY(61);
    auto back = kit::image(assetManager, "popup-setting/bg-dropdown-lang-setting");
    back->setScale9Grid(QRectF(116, 21, 40, 40)); // the art's centre cell, as the amount list has it
    back->setWidth(LIST_WIDTH);
    back->setHeight(LIST_HEIGHT);
    list->addChild(back);
    for (int i = 0; i < 4; ++i) {
        auto row = std::make_shared<platform::Sprite>();
        // Rows stand at 6, 78, 150 and 222. The last one's touch area is 70 high and ends at 292,
        // inside the list's 298.
        row->setY(6 + 72 * i);
        auto item = std::make_shared<ItemLanguage>(preloader);
        item->setName("lang");
        item->setPosition(18, (70 - 46) / 2.0);
        item->update(dataLangCode.value(i + 1));
        item->setTouchable(false);
        row->addChild(item);
        // A line divides two rows, so the last row has none.
        if (i < 3) {
            auto line = kit::image(assetManager, "popup-setting/line-dropdown-setting");
            line->setWidth(260);
            line->setHeight(2);
            line->setY(68);
            row->addChild(line);
        }
        // An invisible area over the full row takes the tap, so the gaps around flag and name
        // respond too. It is added last to lie on top.
        auto hit = std::make_shared<platform::Quad>(260, 70, Qt::white);
        hit->setAlpha(0);
        row->addChild(hit);
        row->setName(dataLangCode.value(i + 1));
        list->addChild(row);
        rows.push_back(item);
        // The handler keeps the row's index and not its code, because the code behind a row
        // changes with each choice.
        ButtonUtils::addTap(hit, [this, i] { onTouchOtherLang(i); });
    }
    // Starts closed, in step with m_open being false.
    list->setScaleY(0);
    list->setVisible(false);
    addChild(list);
    m_tween = std::make_shared<platform::Tween>(list, 0.1);
}

// The tween's onComplete uses this object, so the tween must leave the juggler first.
CompoChooseLang::~CompoChooseLang() { platform::Juggler::main().remove(m_tween.get()); }

// Rebuilds the order from the fixed list, so the other codes keep their places relative to each
// other. With "km" current it becomes km, vi, en, ph, my, and row 0 shows "vi". An unknown current
// code leaves the fixed order unchanged.
void CompoChooseLang::modifyDataLang()
{
    dataLangCode = LanguageSwitch::codes();
    if (dataLangCode.removeOne(currentLangCode))
        dataLangCode.prepend(currentLangCode);
}

void CompoChooseLang::onTouchCurrentLang()
{
    if (m_disposed || !AppInfo::getInstance().isNetwork)
        return;
    animateListLang();
}

// Turns the list to the opposite of its present state. Calls during a run are ignored.
void CompoChooseLang::animateListLang()
{
    if (isBusy)
        return;
    isBusy = true;
    const bool opening = !m_open;
    // The list must be visible while it grows or shrinks; it is hidden only when a closing run has
    // ended.
    list->setVisible(true);
    auto& juggler = platform::Juggler::main();
    juggler.remove(m_tween.get());
    m_tween->reset(list, 0.1);
    m_tween->animate("scaleY", opening ? 1 : 0);
    m_tween->onComplete = [this, opening] {
        platform::Juggler::main().remove(m_tween.get());
        isBusy = false;
        // m_open changes at the end of the run, so isOpen still gives the old state while the list
        // moves.
        m_open = opening;
        list->setVisible(opening);
    };
    juggler.add(m_tween);
}

// The new order is set at once, but the items are redrawn only after the texts have reloaded, so
// that their names come from the new tables.
void CompoChooseLang::onTouchOtherLang(int row)
{
    if (m_disposed || !AppInfo::getInstance().isNetwork || row < 0 || row >= int(rows.size()))
        return;
    const QString code = dataLangCode.value(row + 1);
    if (code.isEmpty())
        return;
    currentLangCode = code;
    modifyDataLang();
    if (!isBusy)
        animateListLang();
    // The reload may outlast the dropdown. The weak pointer is tested first, because m_disposed
    // may be read only while the object lives.
    std::weak_ptr<platform::DisplayObject> self = weak_from_this();
    LanguageSwitch::apply(preloader, code, [this, self] {
        if (self.lock() && !m_disposed)
            updateListLang();
    });
}

void CompoChooseLang::updateListLang()
{
    currentLang->update(currentLangCode);
    for (int i = 0; i < int(rows.size()); ++i) {
        rows[size_t(i)]->update(dataLangCode.value(i + 1));
        // The parent is the row sprite, which carries the code as its name and has to follow the
        // new order.
        if (auto* row = rows[size_t(i)]->parent())
            row->setName(dataLangCode.value(i + 1));
    }
}

// Further calls do nothing. The flag is set first, so taps and a late language callback are turned
// away from then on.
void CompoChooseLang::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    platform::Juggler::main().remove(m_tween.get());
    removeChildren();
    rows.clear();
    dataLangCode.clear();
    currentLangCode.clear();
    removeFromParent();
    ComponentGeneral::dispose();
}

} // namespace mirvo::lobby
