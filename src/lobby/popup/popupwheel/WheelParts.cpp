/*
 * Builds the parts of the lucky wheel and runs their animation on the main Juggler. Wheel lays
 * prize labels out from the rows given to update, and spin looks the result up in those same rows,
 * so update has to come first. A turn ends in a tween callback that blinks the winning label and
 * passes the result on through cbSpinComplete. PanelWheelFooter has one button whose meaning
 * follows its mode, and it counts the parts of a win up from 0. PanelDailyBonus and PanelHintVip
 * turn JSON rows into a progress bar and a two-column table.
 */
#include "lobby/popup/popupwheel/WheelParts.h"

#include "general/contract/WebReply.h"

#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/AudioUtils.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/popup/kit/PopupArt.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/display/Transitions.h"
#include "platform/runtime/Json.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace mirvo::lobby {

namespace json = platform::json;
constexpr double PI = std::numbers::pi;

// --- Wheel ------------------------------------------------------------------------

Wheel::Wheel(IPreloader* hub) : m_hub(hub)
{
    m_bg = kit::image(hub, QStringLiteral("popup-wheel/wheel-bg"));
    addChild(m_bg);
    // The frame is a child of the wheel, so it turns together with the labels.
    m_frame = kit::image(hub, QStringLiteral("popup-wheel/wheel-bg-frame"));
    m_frame->alignPivot();
    m_frame->setPosition(m_bg->width() / 2, m_bg->height() / 2);
    addChild(m_frame);
    // Rotation goes about the pivot, so the pivot has to be the middle of the background, the same
    // centre that update places the labels around.
    setPivot(m_bg->width() / 2, m_bg->height() / 2);
    // One blink tween is made here without a target; blink points it at a label each time.
    m_blink = std::make_shared<platform::Tween>(nullptr, 0.1);
}

// Callbacks wrapped by m_guard capture a bare this, so the guard ends with the object.
Wheel::~Wheel() { m_guard.invalidate(); }

// With 8 prizes index 2 gives 5π/8, the middle of the third sector; with 16 it gives 2π/8, because
// there index 0 sits exactly at the top. Fewer than 8 prizes still use the eight-sector layout.
// update and spin have to pass the same count, or the wheel would stop beside the label.
double Wheel::angleOf(int index, int count)
{
    return count <= 8 ? (2 * index + 1) * PI / 8 : index * PI / 8;
}

QString Wheel::amountText(double amount)
{
    return amount <= 9999 ? StringUtils::formatCoin(amount) : StringUtils::formatCoinShort(amount);
}

// Labels of an earlier call are reused and missing ones added, so the font can follow the index:
// even white, odd yellow. Labels beyond the new rows are hidden rather than removed, ready for a
// longer list.
void Wheel::update(const QJsonArray& rows)
{
    m_rows = rows;
    const QPointF centre(m_bg->width() / 2, m_bg->height() / 2);
    for (int i = 0; i < rows.size(); ++i) {
        if (i >= int(m_labels.size())) {
            auto format = kit::format(i % 2 == 0 ? QStringLiteral("FontNumWheelWhite") : QStringLiteral("FontNumWheelYellow"),
                                         26, Qt::white, QStringLiteral("left"));
            auto l = std::make_shared<platform::TextField>(100, 36, QString(), format);
            l->setTouchable(false);
            m_labels.push_back(l);
            addChild(l);
        }
        const QJsonObject row = rows.at(i).toObject();
        auto& l = m_labels[i];
        // angleOf counts from the top, while cos and sin count from the right with y pointing
        // down; adding 3π/2 moves the zero to the top. Index 0 of 8 gives 13π/8, so that label
        // starts about 38 to the right of the centre and 92 above it.
        const double direction = angleOf(i, int(rows.size())) + 3 * PI / 2;
        const auto prize = ReplyValue::number(row.value("rrnu")); // a prize without an amount shows none
        // The fraction is cut before the format is chosen: 9999.5 becomes 9999 and is still
        // written in full.
        l->setText(prize ? amountText(std::trunc(*prize)) : QString());
        // The name carries the prize id, which is how labelOf finds the label again.
        l->setName(json::toText(row.value("rrid")));
        // With the pivot in the middle of the left edge, the text starts LABEL_RADIUS from the
        // centre and, turned by the same direction, reads outwards.
        l->setPivot(0, l->height() / 2);
        l->setPosition(centre.x() + LABEL_RADIUS * std::cos(direction), centre.y() + LABEL_RADIUS * std::sin(direction));
        l->setRotation(direction);
        l->setVisible(true);
    }
    for (std::size_t i = rows.size(); i < m_labels.size(); ++i)
        m_labels[i]->setVisible(false);
}

// Looks no further than the current rows, since a hidden label beyond them still carries the id of
// an older prize. With duplicate ids the first one wins, as in spin. Returns null when nothing
// matches.
std::shared_ptr<platform::TextField> Wheel::labelOf(const QString& rrid) const
{
    for (int i = 0; i < m_rows.size() && i < int(m_labels.size()); ++i)
        if (m_labels[i]->name() == rrid)
            return m_labels[i];
    return nullptr;
}

// Takes a running turn off the juggler without reporting it: onComplete is cleared first, so the
// old tween can't deliver its result. Does nothing when no turn is running.
void Wheel::stopTurning()
{
    if (m_turn) {
        m_turn->onComplete = nullptr;
        platform::Juggler::main().remove(m_turn.get());
        m_turn.reset();
    }
}

void Wheel::spin(const QJsonObject& result)
{
    // Both ids go through json::toText, so the comparison is between texts whatever JSON type each
    // side used.
    const QString rrid = json::toText(result.value("rrid"));
    int index = -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (json::toText(m_rows.at(i).toObject().value("rrid")) == rrid) {
            index = i;
            break;
        }
    if (index < 0)
        return; // not on the wheel: it stays still and reports nothing
    stopTurning();
    // A label at angle a clockwise from the top arrives there when the wheel's rotation is -a, so
    // index 2 of 8 has the target -5π/8.
    Stop stop{result, -angleOf(index, int(m_rows.size())), index};
    // Kept so that stopImmediately can head for the same prize while the long turn is running.
    m_pending = stop;
    // Whole turns don't change where the wheel rests. Going 8π below the target adds four of them:
    // index 2 of 8 ends at -69π/8.
    turnTo(stop.target - 8 * PI, SPIN_SECONDS, false, stop);
}

void Wheel::stopImmediately()
{
    if (!m_pending)
        return;
    // Copied before the reset, which destroys the stored value. With m_pending empty a second call
    // returns at the top, and stopTurning silences the long turn, so a spin cut short reports
    // once, with isStop true.
    const Stop stop = *m_pending;
    m_pending.reset();
    stopTurning();
    turnTo(stop.target - 2 * PI, STOP_SECONDS, true, stop);
}

// The wheel must already be owned by a shared_ptr, because the tween's target comes from
// shared_from_this. Both callers stop an earlier turn first, so two tweens don't drive the same
// rotation.
void Wheel::turnTo(double end, double seconds, bool isStop, Stop stop)
{
    m_turn = std::make_shared<platform::Tween>(std::static_pointer_cast<platform::DisplayObject>(shared_from_this()), seconds,
                                               platform::Transitions::EASE_IN_OUT);
    m_turn->animate(QStringLiteral("rotation"), end);
    m_turn->onComplete = m_guard.wrap([this, isStop, stop] {
        // Let go of the finished tween before calling out: cbSpinComplete may start a new spin,
        // and a reset after it would drop that spin's tween.
        m_turn.reset();
        blink(stop.index);
        if (cbSpinComplete)
            cbSpinComplete(stop.result, isStop);
    });
    platform::Juggler::main().add(m_turn);
}

void Wheel::blink(int index)
{
    if (index < 0 || index >= int(m_labels.size()))
        return;
    auto& juggler = platform::Juggler::main();
    // The one blink tween may still be running on another label, so it leaves the juggler before
    // it is pointed at this one.
    juggler.remove(m_blink.get());
    m_labels[index]->setAlpha(1);
    m_blink->reset(m_labels[index], 0.1);
    m_blink->fadeTo(0);
    // Six passes of 0.1 s, every second one reversed: the label goes out and comes back three
    // times and ends visible, which an odd count would not give.
    m_blink->setRepeatCount(6);
    m_blink->setReverse(true);
    juggler.add(m_blink);
}

void Wheel::dispose()
{
    // The guard goes first, so no wrapped callback reaches the wheel while its tweens, rows and
    // labels are being dropped.
    m_guard.invalidate();
    stopTurning();
    if (m_blink)
        platform::Juggler::main().remove(m_blink.get());
    m_rows = {};
    m_pending.reset();
    m_labels.clear();
    removeChildren(0, -1, true);
}

// --- result strip -------------------------------------------------------------------

PanelWheelFooter::PanelWheelFooter(IPreloader* hub) : m_hub(hub)
{
    auto bg = kit::image(hub, QStringLiteral("popup-wheel/wheel-bg-footer"));
    // The strip's origin is its bottom left corner: the background extends upwards from it, so y
    // runs from top, a negative number, to 0.
    bg->setPivot(0, bg->height());
    addChild(bg);
    const double top = -bg->height();
    struct Counter {
        double width;
        const char* font;
        const char* heading;
    };
    // These land at x 30, 236, 374 and 512, each one width plus a gap of 16 after the one before.
    // The order has to match the values array in animate. The total has no heading, so headings
    // ends up one shorter than counters.
    const Counter parts[] = {{190, "FontNumWheelCoin1", "key_basic_award"},
                             {122, "FontNumWheelCoin1", "key_vip_bonus"},
                             {122, "FontNumWheelCoin1", "key_login_bonus"},
                             {226, "FontNumWheelCoin0", nullptr}};
    double x = 30;
    for (const Counter& c : parts) {
        auto counter = std::make_shared<platform::TextField>(c.width, 48, QStringLiteral("0"),
                                                             kit::format(QString::fromLatin1(c.font), 40));
        counter->setPosition(x, top + 52);
        counter->setTouchable(false);
        addChild(counter);
        counters.push_back(counter);
        if (c.heading) {
            auto heading = kit::languageField(c.width, 26, kit::text(hub, QString::fromLatin1(c.heading)),
                                         QStringLiteral("UTM Swiss Condensed"), 16, 16, 16);
            // The language key is kept as the name, and onUpdateLanguage reads it back to
            // translate the heading again.
            heading->setName(QString::fromLatin1(c.heading));
            heading->setPosition(x, top + 20);
            addChild(heading);
            headings.push_back(heading);
        }
        auto chip = kit::spine(hub, QStringLiteral("effect_spin_chip"));
        if (chip) {
            chip->setPosition(x + c.width / 2, top + 76);
            chip->setVisible(false);
            chip->setTouchable(false);
            addChild(chip);
        }
        // Pushed even when the effect is missing, so one index serves counters, chips and m_counts
        // alike.
        chips.push_back(chip);
        m_counts.push_back(std::make_unique<TweenCoinUtils>());
        x += c.width + 16;
    }

    btnCollect = std::make_shared<platform::Sprite>();
    auto skin = kit::image(hub, QStringLiteral("popup-wheel/wheel-btn-collect"));
    skin->alignPivot();
    btnCollect->addChild(skin);
    btnText = kit::image(hub, QStringLiteral("localize-txt-collect-result"));
    btnText->alignPivot();
    btnText->setTouchable(false);
    btnCollect->addChild(btnText);
    // A black copy of the skin over the button and its text dims both until showBtnStopWheel makes
    // it transparent.
    btnCover = std::make_shared<platform::Image>(kit::tinted(skin->texture(), Qt::black));
    btnCover->alignPivot();
    btnCover->setAlpha(0.6);
    btnCover->setTouchable(false);
    btnCollect->addChild(btnCover);
    btnCollect->setName(QStringLiteral("btnCollect"));
    btnCollect->setPosition(bg->width() - 150, top / 2);
    btnCollect->setTouchable(false);
    ButtonUtils::addTouchEffect(btnCollect, m_guard.wrap([this](platform::TouchEvent&) { onButton(); }));
    addChild(btnCollect);

    auto question = kit::image(hub, QStringLiteral("popup-wheel/wheel-icon-question"));
    btnHint = std::make_shared<platform::Sprite>();
    // An invisible quad twice the icon's size takes the tap, which gives the small icon a wider
    // target. The icon sits in its middle.
    auto area = std::make_shared<platform::Quad>(question->width() * 2, question->height() * 2, Qt::black);
    area->setAlpha(0);
    btnHint->addChild(area);
    question->setPosition(question->width() / 2, question->height() / 2);
    question->setTouchable(false);
    btnHint->addChild(question);
    btnHint->setName(QStringLiteral("btnHint"));
    // The area is two icon heights tall, so subtracting one height centres it on the middle of the
    // strip.
    btnHint->setPosition(bg->width() - 300 - question->width(), top / 2 - question->height());
    ButtonUtils::addTap(btnHint, m_guard.wrap([this] {
        if (cbTouchBtnHint)
            cbTouchBtnHint();
    }));
    addChild(btnHint);
}

PanelWheelFooter::~PanelWheelFooter() { m_guard.invalidate(); }

void PanelWheelFooter::onUpdateLanguage()
{
    for (auto& h : headings)
        h->setText(kit::text(m_hub, h->name()));
}

void PanelWheelFooter::showBtnStopWheel()
{
    m_mode = Mode::Stop;
    btnText->setTexture(kit::texture(m_hub, QStringLiteral("localize-txt-collect-result")));
    // The new texture may have another size, so the image is resized before its pivot is centred;
    // in the other order the pivot would fit the old text.
    btnText->readjustSize();
    btnText->alignPivot();
    btnCover->setAlpha(0);
    btnCollect->setTouchable(true);
}

void PanelWheelFooter::onButton()
{
    // A stop leaves the mode unchanged, so further taps call back again; Wheel::stopImmediately
    // ignores a call once its pending stop is used up.
    if (m_mode == Mode::Stop) {
        if (cbTouchBtnStopWheel)
            cbTouchBtnStopWheel();
    } else if (m_mode == Mode::Collect) {
        // Switched off before the callback, so a quick second tap can't collect twice.
        m_mode = Mode::Off;
        btnCollect->setTouchable(false);
        if (cbTouchBtnCollect)
            cbTouchBtnCollect();
    }
}

// The total is taken from the result as given, not added up from the other three parts. Must not
// run after dispose, which empties m_counts while counters keeps its entries.
void PanelWheelFooter::animate(const QJsonObject& result)
{
    // A part of the win the result does not give counts to 0.
    auto part = [&result](const char* key) { return ReplyValue::number(result.value(QLatin1String(key))).value_or(0); };
    const double values[] = {part("ttba"), part("va"), part("ca"), part("tta")};
    for (std::size_t i = 0; i < counters.size(); ++i) {
        // A count still running from an earlier result would go on writing to the same field.
        if (auto t = m_counts[i]->tween)
            platform::Juggler::main().remove(t.get());
        platform::Juggler::main().add(m_counts[i]->play(counters[i], 0, values[i], 0.4, true));
        if (chips[i]) {
            chips[i]->setVisible(true);
            chips[i]->state().setAnimation(0, QStringLiteral("animation"), false);
        }
    }
    m_mode = Mode::Collect;
    btnText->setTexture(kit::texture(m_hub, QStringLiteral("localize-txt-collect-obtain")));
    btnText->readjustSize();
    btnText->alignPivot();
    btnCollect->setTouchable(true);
    platform::AssetManager* assets = m_hub ? m_hub->assetManager() : nullptr;
    if (auto sound = assets ? assets->getSound(QStringLiteral("sound_lucky_spin_stop")) : nullptr)
        AudioUtils::playSoundEffect(sound);
}

void PanelWheelFooter::dispose()
{
    m_guard.invalidate();
    // The count tweens belong to the shared juggler as well, so they are taken off it before their
    // owners are cleared.
    for (auto& c : m_counts)
        if (c->tween)
            platform::Juggler::main().remove(c->tween.get());
    m_counts.clear();
    removeChildren(0, -1, true);
}

// --- seven-day bar ---------------------------------------------------------------------

PanelDailyBonus::PanelDailyBonus(IPreloader* hub) : m_hub(hub)
{
    m_bar = kit::image(hub, QStringLiteral("popup-wheel/daily-bnous-bar"));
    addChild(m_bar);
    // The day names are a picture chosen once, when the bar is built: Vietnamese has its own, any
    // other language gets the English one.
    const bool vi = kit::language() == AppInfo::getInstance().LANG_CODE_VIETNAM();
    auto days = kit::image(hub, vi ? QStringLiteral("popup-wheel/daily-bnous-day-vi")
                                      : QStringLiteral("popup-wheel/daily-bnous-day-en"));
    days->setTouchable(false);
    days->setPosition(0, -days->height() - 2);
    addChild(days);
    for (int i = 0; i < DAYS; ++i) {
        auto l = std::make_shared<platform::TextField>(70, 22, QStringLiteral("0%"), kit::format(QStringLiteral("UTM Helve"), 16));
        l->setPosition(slotX(i) - 35, m_bar->height() + 2);
        l->setTouchable(false);
        addChild(l);
        percents.push_back(l);
    }
}

PanelDailyBonus::~PanelDailyBonus() { dispose(); }

// The middle of slot i: a bar 700 wide gives 50 for the first day and 150 for the second.
double PanelDailyBonus::slotX(int i) const { return (i + 0.5) * m_bar->width() / DAYS; }

// Marks the days reached: day 3 gives three ticks and two fills between them, 0 or less gives
// none, and anything above 7 counts as 7. Ticks and fills are only ever appended, so the method
// expects one call per bar.
void PanelDailyBonus::updateDayLogin(const QJsonArray& coinPLus, int day)
{
    const int marked = std::clamp(day, 0, DAYS);
    for (int i = 0; i < marked; ++i) {
        if (i > 0) {
            auto fill = kit::image(m_hub, QStringLiteral("popup-wheel/daily-bnous-bar-fill"));
            fill->setWidth(50);
            // The pivot is measured in the image's own units, so it uses the unstretched size
            // although the fill is shown 50 wide.
            fill->setPivot(fill->imageWidth() / 2, fill->imageHeight() / 2);
            fill->setPosition((slotX(i - 1) + slotX(i)) / 2, m_bar->height() / 2);
            fill->setTouchable(false);
            addChild(fill);
            fills.push_back(fill);
        }
        auto tick = kit::image(m_hub, QStringLiteral("popup-wheel/daily-bnous-tick"));
        tick->alignPivot();
        tick->setPosition(slotX(i), m_bar->height() / 2);
        tick->setTouchable(false);
        addChild(tick);
        ticks.push_back(tick);
    }
    if (!ticks.empty()) {
        // The latest marked day swells and shrinks until dispose takes the tween off the juggler.
        pulsing = ticks.back();
        m_pulse = std::make_shared<platform::Tween>(pulsing, 0.5);
        m_pulse->scaleTo(1.3);
        m_pulse->setReverse(true);
        m_pulse->setRepeatCount(0);
        platform::Juggler::main().add(m_pulse);
    }
    // Days without a row keep the 0% from the constructor, and rows past the seventh are ignored.
    for (int i = 0; i < coinPLus.size() && i < DAYS; ++i)
        percents[i]->setText(json::toText(coinPLus.at(i).toObject().value("dlnu")) + QStringLiteral("%"));
}

// The destructor runs this too; resetting m_pulse lets a second call do nothing.
void PanelDailyBonus::dispose()
{
    if (m_pulse)
        platform::Juggler::main().remove(m_pulse.get());
    m_pulse.reset();
}

// --- VIP table ---------------------------------------------------------------------------

PanelHintVip::PanelHintVip(IPreloader* hub) : m_hub(hub)
{
    m_panel = std::make_shared<platform::Image>();
    // Added first, so the rows stay in front of it even though update redraws the panel after
    // adding them.
    addChild(m_panel);
    drawPanel(206);
}

void PanelHintVip::drawPanel(double height)
{
    m_height = height;
    QImage img(190, int(std::ceil(height)), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, img.width(), img.height()), 10, 10);
    p.fillPath(path, Qt::black);
    // The painter has to finish before the image is turned into a texture.
    p.end();
    m_panel->setTexture(platform::Texture::fromImage(img));
    m_panel->readjustSize();
}

QString PanelHintVip::levelName(int vin, bool vietnamese)
{
    static const QStringList vi{"Đồng", "Bạc", "Vàng", "Bạch kim", "Ngọc bích", "Ngọc trai",
                                "Hoàng ngọc", "Ngọc bảo", "Giả kim", "Lục bảo", "Hồng ngọc", "Kim cương"};
    static const QStringList other{"Bronze", "Silver", "Gold", "Platinum", "Jade", "Pearl",
                                   "Topaz", "Spinel", "Zircon", "Emerald", "Ruby", "Diamond"};
    const QStringList& names = vietnamese ? vi : other;
    // Values outside the list are clamped: 12 or more reads as the last name, a negative one as
    // the first.
    return names.at(std::clamp(vin, 0, int(names.size()) - 1));
}

void PanelHintVip::update(const QJsonArray& rows)
{
    for (auto& l : names)
        l->removeFromParent(true);
    for (auto& l : values)
        l->removeFromParent(true);
    names.clear();
    values.clear();
    UserInfo* user = m_hub ? m_hub->userInfo() : nullptr;
    const int level = user ? user->VipLevel() : 0;
    // Levels 0 to 4 mark the row with the same index, 5 and above the last row: with 6 rows, level
    // 8 marks row 5. Without rows that gives -1, which marks nothing.
    highlighted = level >= 5 ? int(rows.size()) - 1 : level;
    const bool vi = kit::language() == AppInfo::getInstance().LANG_CODE_VIETNAM();
    constexpr double lineHeight = 17 + 6;
    const double width = 190 - 16;
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        const QColor colour = i == highlighted ? QColor(0xff, 0xff, 0x00) : QColor(0xff, 0xff, 0xff);
        auto name = std::make_shared<platform::TextField>(width * 0.6, lineHeight,
                                                          levelName(ReplyValue::int32(row.value("vin")).value_or(0), vi),
                                                          kit::format(QStringLiteral("UTM Helve"), 17, colour, QStringLiteral("left")));
        QString value = json::toText(row.value("vnu"));
        // The vip field decides how vnu reads: 5 becomes 5% when it is set and stays 5 otherwise.
        if (json::isTruthy(row.value("vip")))
            value += QStringLiteral("%");
        auto number = std::make_shared<platform::TextField>(width * 0.4, lineHeight, value,
                                                            kit::format(QStringLiteral("UTM Helve"), 17, colour, QStringLiteral("right")));
        name->setPosition(8, 4 + i * lineHeight);
        number->setPosition(8 + width * 0.6, 4 + i * lineHeight);
        name->setTouchable(false);
        number->setTouchable(false);
        addChild(name);
        addChild(number);
        names.push_back(name);
        values.push_back(number);
    }
    // Six rows need 6 * 23 + 8 = 146, which leaves 4 above the first line and 4 below the last.
    drawPanel(rows.size() * lineHeight + 8);
    const QPointF at = AppInfo::getInstance().getPointPositionToScreen(520, 322);
    setPosition(at.x(), at.y());
}

} // namespace mirvo::lobby
