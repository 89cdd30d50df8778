/*
 * Shows what one award record brought: VIP points, progress to the next level and a row of coin
 * awards. The constructor builds the parts, has fill() put the record into them, then places the
 * pictures whose size is known only after that, and leaves everything hidden. cbShowComplete
 * reveals it with a sliding band, fades and the icon animation. The skeleton is optional, so code
 * that uses anim tests it first.
 */
#include "lobby/popup/popupobtain/PopupObtain2.h"

#include "general/contract/WebReply.h"

#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupArt.h"
#include "platform/display/Juggler.h"
#include "platform/runtime/Json.h"

#include <cmath>

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

// Worked out at each call, since the result depends on how AppInfo maps the 1280 x 720 design to
// the screen.
double PopupObtain2::WIDTH() { return AppInfo::getInstance().getPointPositionToScreen(1280, 720).x(); }
double PopupObtain2::HEIGHT() { return AppInfo::getInstance().getPointPositionToScreen(1280, 720).y(); }

// The limits belong to the lower icon: 5000 gives 0, 5001 and 10000 give 1, and 10001 gives 2.
QString PopupObtain2::itemIcon(double amount)
{
    const int n = amount <= 5000 ? 0 : amount <= 10000 ? 1 : 2;
    return QStringLiteral("popup-obtain/obtain-icon_%1").arg(n);
}

// Fractions are cut off, and NaN or infinity gives 0: 7.9 becomes 7, 40 becomes 11 and -3 becomes
// 0. The result goes straight into picture names, so it has to stay within 0 to 11.
int PopupObtain2::limitLevel(double level)
{
    // Clamped before the conversion: a huge level must not overflow an int.
    return std::isfinite(level) ? int(std::clamp(level, 0.0, 11.0)) : 0;
}

// The order matters: fill() writes to the text fields, the bar, the icons and the item row and
// reads m_barWidth, so all of them must exist before it is called.
PopupObtain2::PopupObtain2(IPreloader* hub, PopupManager* manager, const QJsonValue& data) : ContentGeneral(hub, manager)
{
    id = K::ID_POPUP_OBTAIN;
    isShowTitle = false;
    const double w = WIDTH(), h = HEIGHT();
    setY(-10);
    AppInfo& app = AppInfo::getInstance();

    coinBand = kit::image(hub, QStringLiteral("popup-obtain/obtain-gold_0"));
    const QPointF band = app.getPointPositionToScreen(1280, 214);
    coinBand->setWidth(band.x());
    coinBand->setHeight(band.y());
    // The pivot is the middle of the bottom edge, in the picture's own units and not the stretched
    // ones. Placing it at (w / 2, h) rests the band on the bottom of the screen.
    coinBand->setPivot(coinBand->imageWidth() / 2, coinBand->imageHeight());
    // Resting height of the band, kept as the end point of the slide in cbShowComplete.
    m_bandY = h;
    coinBand->setPosition(w / 2, h);
    coinBand->setTouchable(false);
    coinBand->setVisible(false);
    addChild(coinBand);

    anim = kit::spine(hub, QStringLiteral("popup_obtain_icon"));
    if (anim) {
        // In Spine a new skin does not replace attachments already in the slots; the return to the
        // setup pose below brings in those of the chosen skin.
        anim->skeleton().setSkin(kit::language() == app.LANG_CODE_VIETNAM() ? QStringLiteral("vi") : QStringLiteral("en"));
        anim->skeleton().setToSetupPose();
        anim->setPosition(w / 2, h / 2);
        anim->setVisible(false);
        anim->setTouchable(false);
        addChild(anim);
    }

    panel = kit::image(hub, QStringLiteral("popup-obtain/obtain-bg"));
    // Not kept as a member. cbShowComplete finds this group again as panel's parent, so panel has
    // to stay its direct child.
    auto panelGroup = std::make_shared<platform::Sprite>();
    panelGroup->addChild(panel);
    panelGroup->setName(QStringLiteral("vipPanel"));
    const double pw = panel->width(), ph = panel->height();
    panelGroup->setPosition(w / 2 - pw / 2, h / 2 - 10);
    auto barBg = kit::image(hub, QStringLiteral("popup-obtain/obtain-bg-exp"));
    m_barWidth = barBg->width();
    // Centres the bar in the panel: a panel 900 wide with a bar of 500 gives barX = 200.
    const double barX = pw / 2 - m_barWidth / 2, barY = ph / 2 - barBg->height() / 2;
    barBg->setPosition(barX, barY);
    barBg->setTouchable(false);
    panelGroup->addChild(barBg);
    barFill = kit::image(hub, QStringLiteral("popup-obtain/obtain-exp"));
    // Only the middle of the picture stretches, so the rounded ends keep their shape while fill()
    // changes the width.
    barFill->setScale9Grid(QRectF(25, 8, 247, 14));
    // Four less than the background, and set in by 2 below, which leaves an even border of 2.
    barFill->setHeight(barBg->height() - 4);
    barFill->setPosition(barX + 2, barY + 2);
    barFill->setTouchable(false);
    panelGroup->addChild(barFill);
    // The comparison with either language is evaluated before the choice, so both Khmer and
    // Myanmar raise the two text lines by 4.
    const double shift = kit::language() == app.LANG_CODE_KHMER() || kit::language() == app.LANG_CODE_MYANMAR() ? -4 : 0;
    txtTop = kit::languageField(pw - 40, 32, QString(), QStringLiteral("UTM Swiss CondensedBold"), 22, 22, 20);
    txtTop->setPosition(20, barY - 30 - 26 + shift);
    panelGroup->addChild(txtTop);
    txtBottom = kit::languageField(pw - 40, 32, QString(), QStringLiteral("UTM Swiss CondensedBold"), 22, 22, 20, QColor(0xff, 0xd2, 0x3c));
    txtBottom->setPosition(20, barY + barBg->height() + 40 - 24 + shift);
    panelGroup->addChild(txtBottom);
    // Created without pictures; fill() gives them their textures once the levels are known.
    iconCurrent = std::make_shared<platform::Image>();
    iconNext = std::make_shared<platform::Image>();
    nameCurrent = std::make_shared<platform::Image>();
    nameNext = std::make_shared<platform::Image>();
    for (const auto& part : {iconCurrent, iconNext, nameCurrent, nameNext}) {
        part->setTouchable(false);
        panelGroup->addChild(part);
    }
    addChild(panelGroup);

    itemRow = std::make_shared<platform::Sprite>();
    itemRow->setTouchable(false);
    // Top left corner of an 800 x 110 row whose centre lies 190 below the middle of the screen.
    itemRow->setPosition(w / 2 - 400, h / 2 + 190 - 55);
    addChild(itemRow);

    btnCollect = std::make_shared<platform::Sprite>();
    auto skin = kit::image(hub, QStringLiteral("popup-obtain/obtain-btn"));
    skin->alignPivot();
    btnCollect->addChild(skin);
    auto caption = kit::image(hub, QStringLiteral("localize-txt-collect-obtain"));
    caption->alignPivot();
    caption->setTouchable(false);
    btnCollect->addChild(caption);
    btnCollect->setName(QStringLiteral("btnCollect"));
    // Half the row's height and a gap of 10 come before the button, whose origin is its middle.
    // With h = 720 the row covers 495 to 605 and the button starts at 615.
    btnCollect->setPosition(w / 2, h / 2 + 190 + 55 + 10 + skin->height() / 2);
    ButtonUtils::addTouchEffect(btnCollect, m_guard.wrap([this](platform::TouchEvent&) {
        if (popupManager)
            popupManager->hideAllPopup();
    }));
    addChild(btnCollect);

    // Placed once the panel's parts have their pictures.
    fill(data.toObject());
    // From here on sizes are read from the pictures that fill() has set. Aligned earlier, the
    // pivots would come from empty images and the names would sit at the wrong height.
    const double iconY = barY + barBg->height() / 2;
    iconCurrent->alignPivot();
    iconCurrent->setPosition(barX - 75, iconY);
    iconNext->alignPivot();
    iconNext->setPosition(barX + m_barWidth + 75, iconY);
    nameCurrent->alignPivot(QStringLiteral("center"), QStringLiteral("top"));
    nameCurrent->setPosition(iconCurrent->x(), iconY + iconCurrent->height() / 2 + 2);
    nameNext->alignPivot(QStringLiteral("center"), QStringLiteral("top"));
    nameNext->setPosition(iconNext->x(), iconY + iconNext->height() / 2 + 2);

    // Hidden until cbShowComplete fades them in; the band and the skeleton were already hidden
    // when they were built.
    for (const auto& part : std::initializer_list<platform::DisplayObjectPtr>{panelGroup, itemRow, btnCollect})
        part->setVisible(false);
    doneInit = true;
}

// Meant to run once on a new popup: award boxes are added to itemRow, items and itemFrames without
// clearing them first.
void PopupObtain2::fill(const QJsonObject& record)
{
    // A field the record leaves out (or gives as no number) counts as 0.
    const ReplyFields r(record);
    const double cvp = r.number(K::A_COIN_CURRENT_VIP_POINT).value_or(0);
    const double vpg = r.number(K::A_COIN_VIP_POINT_GET).value_or(0);
    const ReplyFields cv = r.object(K::A_COIN_CURRENT_VIP).value_or(ReplyFields());
    const ReplyFields nv = r.object(K::A_COIN_NEXT_VIP).value_or(ReplyFields());
    // Having 300 points of 1200 gives 25 percent and 900 missing. With 1500 the bar stops at 100
    // and the missing amount at 0 instead of going negative.
    const double needs = nv.number(K::A_COIN_VIP_POINT).value_or(0);
    // A record without a next level (or one needing nothing) shows the bar full.
    percentage = needs > 0 ? std::clamp(cvp / needs * 100, 0.0, 100.0) : 100;
    const double missing = std::max(0.0, needs - cvp);
    currentLevel = limitLevel(cv.number(K::A_COIN_VIP_LEVEL).value_or(0));
    nextLevel = limitLevel(nv.number(K::A_COIN_VIP_LEVEL).value_or(0));

    txtTop->setText(StringUtils::formatString(QStringLiteral("{0} {1} {2}"), kit::text(preloader, QStringLiteral("key_text_you_got")),
                                              vpg, kit::text(preloader, QStringLiteral("key_text_VP"))));
    txtBottom->setText(StringUtils::formatString(QStringLiteral("{0} {1} {2}"), kit::text(preloader, QStringLiteral("key_text_need_more")),
                                                 missing, kit::text(preloader, QStringLiteral("key_text_VP"))));
    // The width runs from 10 at 0 percent, so the bar never vanishes, to the background's width
    // less the border. With m_barWidth = 304 it is 10 at 0, 155 at 50 and 300 at 100 percent.
    barFill->setWidth(10 + (m_barWidth - 4 - 10) * percentage / 100);

    const bool vi = kit::language() == AppInfo::getInstance().LANG_CODE_VIETNAM();
    const QString namePrefix = vi ? QStringLiteral("localize-text-vip-vi") : QStringLiteral("localize-text-vip");
    auto setPicture = [this](platform::Image& img, const QString& name) {
        img.setTexture(kit::texture(preloader, name));
        // The images started empty, so their size must be taken anew from the texture before the
        // constructor aligns them.
        img.readjustSize();
        img.setName(name);
    };
    setPicture(*iconCurrent, QStringLiteral("vip%1").arg(currentLevel));
    setPicture(*iconNext, QStringLiteral("vip%1").arg(nextLevel));
    setPicture(*nameCurrent, namePrefix + QString::number(currentLevel));
    setPicture(*nameNext, namePrefix + QString::number(nextLevel));

    double x = 0;
    // A record without awards yields an empty array, and the row stays empty.
    for (const QJsonValue& v : record.value(K::A_COIN_AWARDS).toArray()) {
        const double amount = ReplyFields::of(v).number(K::A_COIN_AWARDS_VALUE).value_or(0);
        auto item = std::make_shared<platform::Sprite>();
        auto box = kit::image(preloader, QStringLiteral("popup-obtain/obtain-item-bg"));
        item->addChild(box);
        auto icon = kit::image(preloader, itemIcon(amount));
        icon->alignPivot();
        // Raised by 14 from the box's middle to leave room for the amount beneath.
        icon->setPosition(box->width() / 2, box->height() / 2 - 14);
        item->addChild(icon);
        auto text = std::make_shared<platform::TextField>(box->width(), 26, StringUtils::formatCoin(amount),
                                                          kit::format(QStringLiteral("font-user-coin-header"), 20));
        text->setPosition(0, box->height() - 20 - 26);
        item->addChild(text);
        // The frame is decoration: without its skeleton the box is shown plain.
        if (auto frame = kit::spine(preloader, QStringLiteral("award_item_frame"))) {
            frame->setPosition(box->width() / 2, box->height() / 2);
            frame->state().setAnimation(0, QStringLiteral("animation"), true);
            item->addChild(frame);
            itemFrames.push_back(frame);
        }
        item->setX(x);
        x += box->width() + 20;
        itemRow->addChild(item);
        items.push_back(item);
    }
    // Centred in the row of 800 x 110.
    const double used = items.empty() ? 0 : x - 20;
    for (auto& item : items)
        item->setX(item->x() + (800 - used) / 2);
}

void PopupObtain2::cbShowComplete()
{
    auto& juggler = platform::Juggler::main();
    if (anim)
        anim->skeleton().setToSetupPose();
    // Without its skeleton in the store the popup shows with no icon animation.
    kit::playOnce(anim, QStringLiteral("open"), m_guard.wrap([this] {
        // teardown may have released the skeleton before the opening animation ends.
        if (!anim)
            return;
        // The handler is removed before idle starts because a looping Spine track reports
        // completion at the end of every loop, which would start idle over and over.
        anim->state().clearTracks();
        anim->state().onComplete = nullptr;
        anim->state().setAnimation(0, QStringLiteral("idle"), true);
    }));
    // Since the pivot is at the bottom, adding the height puts the band just below the screen.
    // With a resting place of 720 and a height of 214 it starts at 934 and slides up to 720.
    coinBand->setY(m_bandY + coinBand->height());
    coinBand->setVisible(true);
    auto slide = std::make_shared<platform::Tween>(coinBand, 0.2);
    slide->animate(QStringLiteral("y"), m_bandY);
    juggler.add(slide);
    // The list holds null when panel has no parent, and the loop skips that entry.
    for (const auto& part : std::initializer_list<platform::DisplayObjectPtr>{panel->parent() ? panel->parent()->shared_from_this() : nullptr,
                                                                             itemRow, btnCollect}) {
        if (!part)
            continue;
        part->setVisible(true);
        // Made transparent in the same step as it becomes visible, so the part does not flash up
        // before its fade.
        part->setAlpha(0);
        auto fade = std::make_shared<platform::Tween>(part, 0.2);
        fade->fadeTo(1);
        juggler.add(fade);
    }
    // The delay equals the length of the fades and the slide, so the icon appears when the rest is
    // in place.
    juggler.delayCall(m_guard.wrap([this] {
        if (anim)
            anim->setVisible(true);
    }), 0.2, this);
}

// Clearing anim also makes the callbacks of cbShowComplete do nothing, as both test it first.
void PopupObtain2::teardown()
{
    itemFrames.clear();
    anim.reset();
}

} // namespace mirvo::lobby
