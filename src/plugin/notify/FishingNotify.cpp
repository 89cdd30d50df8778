/*
 * Slides a quest notice in, shows progress as a filling bar and, once the quest is complete, fades
 * to a second page with a tick and slides out again. play is the entry: from _isShow and _isBusy
 * it decides whether to slide in, update in place or come back from a slide-out. Completion is a
 * chain of callbacks through completionSequence, slideOut and end, and end may have the plugin
 * open the reward overlay. Each link locks a weak pointer first, so a notice that is gone or
 * released breaks the chain.
 */
#include "plugin/notify/FishingNotify.h"

#include "general/state/AppInfo.h"
#include "general/localize/Localize.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Json.h"
#include "platform/ui/Label.h"
#include "plugin/Plugin.h"
#include "general/utils/StringUtils.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace mirvo {

namespace {

// Size of the area in which both pages lay out their elements; the pages themselves are sprites
// without a size of their own.
constexpr double PAGE_W = 222, PAGE_H = 130;
constexpr double PAGE_MARGIN = 8; // clear of the panel's border
constexpr double CONTENT_SIZE = 16;
constexpr double MIN_TEXT_SIZE = 11;

// One pixel smaller for each label that can still shrink; false when none can.
bool shrinkOnce(std::initializer_list<platform::Label*> labels)
{
    // Shrinks all given labels in the same pass, so a title and its text get smaller together
    // until each meets the minimum. From 16 a label can take five steps, down to 11.
    bool any = false;
    for (platform::Label* l : labels)
        if (l->format().size - 1 >= MIN_TEXT_SIZE) {
            l->setFontSize(l->format().size - 1);
            any = true;
        }
    return any;
}

platform::TextFormatPtr format(const QString& font, double size, QColor color = Qt::white)
{
    auto f = platform::makeTextFormat();
    f->font = font;
    f->size = size;
    f->color = color;
    f->horizontalAlign = QStringLiteral("center");
    f->verticalAlign = QStringLiteral("top");
    return f;
}

// Centres a label horizontally in its page, its top at `top`.
double placeCentred(platform::Label& label, double top)
{
    // Returns the lower edge, from which callers judge whether the column still fits. A label 100
    // px wide lands at x = (222 - 100) / 2 = 61.
    label.setPosition((PAGE_W - label.labelWidth()) / 2, top);
    return top + label.labelHeight();
}

double placeCentred(platform::DisplayObject& obj, double top)
{
    obj.setPosition((PAGE_W - obj.width()) / 2, top);
    return top + obj.height();
}

platform::TextFormatPtr withLeading(platform::TextFormatPtr f, double leading)
{
    // Changes the format it was given and returns the same one, so it should get a freshly made
    // format, as it does below.
    f->leading = leading;
    return f;
}

bool isKhmer() { return Localize::getCurrentLangCode() == Localize::LANG_CODE_KHMER(); }
bool isMyanmar() { return Localize::getCurrentLangCode() == Localize::LANG_CODE_MYANMAR(); }

const platform::DisplayObject* key(const platform::DisplayObject* o) { return o; }

} // namespace

// --- values ---------------------------------------------------------------------

int FishingNotify::leadingInt(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The range is checked before the cast, because converting a double that does not fit into
        // an int is undefined behaviour. NaN and infinity fail the first test.
        return std::isfinite(d) && std::fabs(d) < 2147483647.0 ? int(std::trunc(d)) : 0;
    }
    if (v.isString()) {
        static const QRegularExpression number(QStringLiteral("^\\s*([-+]?\\d+)"));
        const auto m = number.match(v.toString());
        if (m.hasMatch()) {
            bool ok = false;
            const int n = m.captured(1).toInt(&ok);
            return ok ? n : 0;
        }
    }
    return 0;
}

FishingNotify::Quest FishingNotify::questOf(const QJsonObject& data)
{
    return Quest{leadingInt(data.value("Current")), leadingInt(data.value("Target")), leadingInt(data.value("Award"))};
}

// Share of the bar to fill, kept within 0 and 1: 3 of 10 gives 0.3, 12 of 10 gives 1. A target of
// zero or less gives 0, which avoids the division.
double FishingNotify::fillRatio(int current, int target)
{
    if (target <= 0)
        return 0;
    return std::clamp(double(current) / double(target), 0.0, 1.0);
}

// --- build ------------------------------------------------------------------------

FishingNotify::FishingNotify(IPreloader* hub, Plugin* owner) : PluginOverlay(hub, owner)
{
    platform::AssetManager* assets = preloader->assetManager();
    ILanguageManager* lang = preloader->languageManager();
    auto text = [lang](const QString& k) { return lang ? lang->textModule("Plugin", k) : k; };
    auto image = [assets](const QString& name) { return std::make_shared<platform::Image>(assets->getTexture(name)); };

    setTouchable(false);
    setVisible(false);
    _bg = image("plugin-fishing-bg");
    addChild(_bg);
    // With the pivot at the top right corner, the notice's x is its right edge, both at rest and
    // while it slides.
    setPivot(_bg->width(), 0);

    // Both pages are centred on the same point, 32 px right of the background's middle, so that
    // one can fade into the other in place.
    auto page = [this] {
        auto p = std::make_shared<platform::Sprite>();
        p->setPivot(PAGE_W / 2, PAGE_H / 2);
        p->setPosition(_bg->width() / 2 + 32, _bg->height() / 2);
        addChild(p);
        return p;
    };
    _panelProgress = page();
    _panelComplete = page();

    const QString bold = QStringLiteral("UTM Neo Sans IntelBold"), regular = QStringLiteral("UTM Neo Sans Intel");
    const QString km = QStringLiteral("KhmerOS"), my = QStringLiteral("Padauk");
    const QColor gold(255, 214, 90);

    // Progress page.
    _txtProgressTitle = std::make_shared<platform::Label>(text("plugin_text_fishing_progress_title"));
    Localize::fixFontLocalizeLabel(*_txtProgressTitle, format(bold, 24, gold), withLeading(format(km, 24, gold), -10),
                                   format(my, 24, gold));
    _txtProgressContent = std::make_shared<platform::Label>(text("plugin_text_fishing_progress_content"));
    _txtProgressContent->setWordWrap(true);
    _txtProgressContent->setMaxWidth(216);
    Localize::fixFontLocalizeLabel(*_txtProgressContent, format(regular, 16), withLeading(format(km, 16), -20),
                                   format(my, 16));
    _bar = std::make_shared<platform::Sprite>();
    _barBg = image("plugin-fishing-bar-exp");
    // The full length of the fill is taken from the bar's background, because the fill's own width
    // changes with the progress.
    _barWidth = _barBg->width();
    _fill = image("plugin-fishing-bar-exp-fill");
    _fill->setPosition(0, (_barBg->height() - _fill->height()) / 2);
    _light = image("plugin-fishing-bar-exp-light");
    // The pivot at half height lets the flicker turn the light upside down without moving it off
    // the fill's centre line.
    _light->setPivot(0, _light->imageHeight() / 2);
    _light->setPosition(0, _fill->y() + _fill->height() / 2);
    _icon = image("plugin-fishing-bar-icon");
    _icon->alignPivot();
    _icon->setPosition(0, _fill->y() + _fill->height() / 2);
    _txtBar = std::make_shared<platform::TextField>(_barWidth, 28, QString());
    _txtBar->setFormat(*format(QStringLiteral("plugin-fishing-font"), 20));
    _txtBar->setVerticalAlign(QStringLiteral("center"));
    // Centres the 28 px high field on the bar, then raises it by 1.5 px.
    _txtBar->setPosition(0, _barBg->height() / 2 - 14 - 1.5);
    _bar->addChild(_barBg);
    _bar->addChild(_fill);
    _bar->addChild(_light);
    _bar->addChild(_icon);
    _bar->addChild(_txtBar);
    _panelProgress->addChild(_txtProgressTitle);
    _panelProgress->addChild(_txtProgressContent);
    _panelProgress->addChild(_bar);

    // Completion page.
    _txtCompleteTitle = std::make_shared<platform::Label>(text("plugin_text_fishing_complete_title"));
    _txtCompleteTitle->setWordWrap(true);
    _txtCompleteTitle->setMaxWidth(216);
    Localize::fixFontLocalizeLabel(*_txtCompleteTitle, format(bold, 20, gold), withLeading(format(km, 20, gold), -25),
                                   format(my, 20, gold));
    _txtCompleteContent = std::make_shared<platform::Label>(text("plugin_text_fishing_complete_content"));
    _txtCompleteContent->setWordWrap(true);
    _txtCompleteContent->setMaxWidth(216);
    Localize::fixFontLocalizeLabel(*_txtCompleteContent, format(regular, 16), withLeading(format(km, 16), -20),
                                   format(my, 16));
    _tickBg = image("plugin-fishing-tick-bg");
    _tick = image("plugin-fishing-tick");
    _tick->alignPivot();
    _panelComplete->addChild(_txtCompleteTitle);
    _panelComplete->addChild(_txtCompleteContent);
    _panelComplete->addChild(_tickBg);
    _panelComplete->addChild(_tick);
    _panelComplete->setVisible(false);
    _panelComplete->setAlpha(0);

    // A title that does not fit the page's width takes a smaller size.
    _txtProgressTitle->shrinkToFit(PAGE_W - 2 * PAGE_MARGIN, 0);

    // On both pages each element sits the listed gap below the one above it,
    // as wrapped; Khmer and Myanmar then lift single elements by their fixed
    // amounts, each from its own place (the lifts make up for the taller
    // line boxes of those scripts, so they do not add up down the column).
    // Texts that would push the column out of the notice take a smaller size.

    // Completion page layout (the progress page is laid out when it fills).
    const bool kh = isKhmer();
    // Repeats until the tick's lower edge fits or neither label can shrink. The tops are computed
    // without the lifts, so a lifted title does not pull the content up with it.
    for (;;) {
        const double titleTop = 2;
        const double contentTop = titleTop + _txtCompleteTitle->labelHeight() + 3;
        const double tickTop = contentTop + _txtCompleteContent->labelHeight() + 3;
        placeCentred(*_txtCompleteTitle, titleTop - (kh ? 25 : 0));
        placeCentred(*_txtCompleteContent, contentTop - (kh ? 30 : 0));
        const double bottom = placeCentred(*_tickBg, tickTop - (kh ? 10 : 0));
        if (bottom <= pageRoom() || !shrinkOnce({_txtCompleteTitle.get(), _txtCompleteContent.get()}))
            break;
    }
    _tick->setPosition(_tickBg->x() + _tickBg->width() / 2, _tickBg->y() + _tickBg->height() / 2);
    // Gives the progress page a first valid layout; play fills it again with real numbers. This is
    // possible in the constructor because fillNow needs no shared pointer to the notice.
    fillNow(0, 0);
}

FishingNotify::~FishingNotify() { stopAnimations(); }

double FishingNotify::pageRoom() const
{
    // From the page's top to the notice's lower edge, less a margin.
    return _bg->height() / 2 + PAGE_H / 2 - PAGE_MARGIN;
}

std::weak_ptr<FishingNotify> FishingNotify::weakSelf()
{
    // Works only while a shared pointer owns the notice, so neither the constructor nor the
    // destructor may call it.
    return std::static_pointer_cast<FishingNotify>(shared_from_this());
}

QPointF FishingNotify::restingPlace() const { return {1260, 20}; }
// Same y as the resting place, so a slide between the two runs purely sideways.
QPointF FishingNotify::hiddenPlace() const { return {_pointStart.x() + width(), 20}; }

// --- progress -----------------------------------------------------------------------

void FishingNotify::fillNow(int current, int target)
{
    ILanguageManager* lang = preloader->languageManager();
    const QString content = lang ? lang->textModule("Plugin", "plugin_text_fishing_progress_content")
                                 : QStringLiteral("plugin_text_fishing_progress_content");
    _txtProgressContent->setText(StringUtils::formatString(content, target));
    // An earlier call may have shrunk the text, so fitting starts again from the full size.
    _txtProgressContent->setFontSize(CONTENT_SIZE);
    const bool kh = isKhmer(), mm = isMyanmar();
    for (;;) {
        const double titleTop = 2;
        const double contentTop = titleTop + _txtProgressTitle->labelHeight() + 15;
        const double barTop = contentTop + _txtProgressContent->labelHeight() + 10;
        placeCentred(*_txtProgressTitle, titleTop - (kh ? 25 : mm ? 20 : 0));
        placeCentred(*_txtProgressContent, contentTop - (kh ? 30 : mm ? 10 : 0));
        // Centred by the background's width and not by the width of _bar as a whole: the icon
        // rides on the end of the fill and sticks out beyond it, which would shift the bar with
        // the progress.
        _bar->setPosition((PAGE_W - _barWidth) / 2, barTop - (kh ? 10 : 0));
        if (_bar->y() + _barBg->height() <= pageRoom() || !shrinkOnce({_txtProgressContent.get()}))
            break;
    }
    setBarText(current, target);
    setFillWidth(_barWidth * fillRatio(current, target));
}

void FishingNotify::setBarText(int current, int target)
{
    _txtBar->setText(QString::number(current) + "/" + QString::number(target));
}

// The one place that sets the fill, so the light and the icon stay in step with it. With a bar of
// 200 px and a ratio of 0.3, all three end or sit at 60.
void FishingNotify::setFillWidth(double width)
{
    width = std::max(0.0, width);
    _fill->setWidth(width);
    _light->setWidth(width);
    _icon->setX(_fill->x() + width);
}

// Animates to the new numbers and then calls the callback, if there is one, with the same data.
// The text's two blinks of 0.15 s take as long as the fill's 0.3 s.
void FishingNotify::updateContent(const QJsonObject& data, std::function<void(const QJsonObject&)> callback)
{
    const Quest q = questOf(data);
    auto& juggler = platform::Juggler::main();
    std::weak_ptr<FishingNotify> self = weakSelf();

    // The bar text blinks out, changes and comes back.
    juggler.removeTweens(key(_txtBar.get()));
    // A blink cut off halfway leaves the text partly transparent, so it starts again from full
    // opacity.
    _txtBar->setAlpha(1);
    auto out = juggler.tween(_txtBar, 0.15, {{"alpha", 0}});
    out->onComplete = [self, q] {
        auto s = self.lock();
        if (!s || s->isReleased())
            return;
        s->setBarText(q.current, q.target);
        platform::Juggler::main().tween(s->_txtBar, 0.15, {{"alpha", 1}});
    };

    // Meanwhile the fill grows (or shrinks) to the new share.
    const double end = _barWidth * fillRatio(q.current, q.target);
    auto fill = std::make_shared<platform::Tween>(_fill, 0.3, platform::Transitions::LINEAR);
    platform::Image* fillImage = _fill.get();
    // The width goes through setFillWidth instead of straight to the image, otherwise the light
    // and the icon would stay behind.
    fill->animateCustom(
        QStringLiteral("width"), [fillImage] { return fillImage->width(); },
        [self](double w) {
            if (auto s = self.lock())
                s->setFillWidth(w);
        },
        end);
    fill->onComplete = [self, callback, data] {
        auto s = self.lock();
        if (s && !s->isReleased() && callback)
            callback(data);
    };
    juggler.add(fill);
}

// --- play -------------------------------------------------------------------------------

void FishingNotify::play(const QJsonObject& data)
{
    if (m_released)
        return;
    const Quest q = questOf(data);
    auto& juggler = platform::Juggler::main();
    std::weak_ptr<FishingNotify> self = weakSelf();
    auto afterCompletion = [self](const QJsonObject& d) {
        if (auto s = self.lock())
            s->completionSequence(d);
    };

    // Shown and not sliding out: the numbers change in place after a short delay. The notice then
    // stays, unless the quest is complete and the completion sequence follows.
    if (_isShow && !_isBusy) {
        juggler.delayCall(
            [self, data, q, afterCompletion] {
                auto s = self.lock();
                if (s && !s->isReleased())
                    s->updateContent(data, q.complete() ? std::function<void(const QJsonObject&)>(afterCompletion) : nullptr);
            },
            0.1, key(this));
        return;
    }

    if (_isShow && _isBusy) {
        // The pending hide has to go first, or it would pull against the tween that brings the
        // notice back.
        cancelSlideOut();
        const QPointF rest = restingPlace();
        auto back = juggler.tween(sharedAs<platform::DisplayObject>(), 0.4, {{"x", rest.x()}, {"y", rest.y()}},
                                  platform::Transitions::EASE_OUT_BACK);
        back->onComplete = [self, data, q, afterCompletion] {
            auto s = self.lock();
            if (!s || s->isReleased())
                return;
            std::weak_ptr<FishingNotify> again = s;
            auto slide = [again](const QJsonObject& d) {
                if (auto n = again.lock())
                    n->slideOut(d);
            };
            // Having been on its way out, the notice leaves again after the update: directly when
            // the quest is unfinished, otherwise through the completion page.
            s->updateContent(data, q.complete() ? std::function<void(const QJsonObject&)>(afterCompletion)
                                                : std::function<void(const QJsonObject&)>(slide));
        };
        return;
    }

    // Not shown: slide in from the hidden place.
    _panelProgress->setAlpha(1);
    _panelProgress->setVisible(true);
    _panelComplete->setAlpha(0);
    _panelComplete->setVisible(false);
    _isShow = true;
    // A complete quest first appears one step short, for example 9/10 for a target of 10.
    // completionSequence then animates the last step to 10/10 where the player can see it.
    fillNow(q.complete() ? q.target - 1 : q.current, q.target);
    startFlicker();
    const QPointF hidden = hiddenPlace(), rest = restingPlace();
    setPosition(hidden.x(), hidden.y());
    setVisible(true);
    auto in = juggler.tween(sharedAs<platform::DisplayObject>(), 0.4, {{"x", rest.x()}, {"y", rest.y()}},
                            platform::Transitions::EASE_OUT_BACK);
    in->onComplete = [self, data, q] {
        auto s = self.lock();
        if (!s || s->isReleased())
            return;
        s->_isBusy = false;
        if (q.complete())
            s->completionSequence(data);
    };
}

void FishingNotify::startFlicker()
{
    // Ends a flicker that still runs, so there is never more than one; two would turn the light
    // back and forth out of step.
    stopFlicker();
    platform::Image* light = _light.get();
    // The lambda holds a bare pointer to the light, so the repeating call must not outlive it.
    // release and the destructor both stop it through stopAnimations.
    _flicker = platform::Juggler::main().repeatCall([light] { light->setScaleY(-light->scaleY()); }, 0.15, 0,
                                                    key(_light.get()));
}

void FishingNotify::stopFlicker()
{
    if (_flicker)
        platform::Juggler::main().remove(_flicker.get());
    _flicker.reset();
}

void FishingNotify::completionSequence(const QJsonObject& data)
{
    if (m_released)
        return;
    updateContent(data);
    // The tick sits on the completion page but stays transparent while that page fades in, so that
    // it can pop in by itself afterwards.
    _tick->setAlpha(0);
    _panelComplete->setAlpha(0);
    _panelComplete->setVisible(true);
    auto& juggler = platform::Juggler::main();
    // Fades left from an earlier run would fight over the same alpha values.
    juggler.removeTweens(key(_panelProgress.get()));
    juggler.removeTweens(key(_panelComplete.get()));
    auto fadeOut = juggler.tween(_panelProgress, 0.4, {{"alpha", 0}});
    fadeOut->setDelay(0.75);
    auto fadeIn = juggler.tween(_panelComplete, 0.4, {{"alpha", 1}});
    fadeIn->setDelay(0.75);
    std::weak_ptr<FishingNotify> self = weakSelf();
    fadeIn->onComplete = [self, data] {
        auto s = self.lock();
        if (!s || s->isReleased())
            return;
        s->_tick->setScale(1.3);
        auto pop = platform::Juggler::main().tween(s->_tick, 0.1, {{"scale", 1}, {"alpha", 1}});
        pop->onComplete = [self, data] {
            auto n = self.lock();
            if (n && !n->isReleased())
                n->slideOut(data);
        };
    };
}

void FishingNotify::cancelSlideOut()
{
    if (_tweenHide)
        platform::Juggler::main().remove(_tweenHide.get());
    _tweenHide.reset();
}

// Queues the way out after DELAY_HIDE. The tween is kept in _tweenHide so that cancelSlideOut can
// still stop it, either while it waits or while it moves.
void FishingNotify::slideOut(const QJsonObject& data)
{
    cancelSlideOut();
    const QPointF hidden = hiddenPlace();
    _tweenHide = std::make_shared<platform::Tween>(sharedAs<platform::DisplayObject>(), 0.4, platform::Transitions::EASE_OUT_BACK);
    _tweenHide->moveTo(hidden.x(), hidden.y());
    _tweenHide->setDelay(DELAY_HIDE);
    std::weak_ptr<FishingNotify> self = weakSelf();
    // _isBusy is raised by the tween's start and not here, so the waiting time does not count as
    // sliding out for play.
    _tweenHide->onStart = [self] {
        if (auto s = self.lock())
            s->_isBusy = true;
    };
    _tweenHide->onComplete = [self, data] {
        auto s = self.lock();
        if (!s || s->isReleased())
            return;
        // The state is put back before end is called, since end releases the notice and may open
        // the next overlay.
        s->_tweenHide.reset();
        s->setVisible(false);
        s->_isShow = false;
        s->_isBusy = false;
        s->stopFlicker();
        s->end(data);
    };
    platform::Juggler::main().add(_tweenHide);
}

void FishingNotify::end(const QJsonObject& data)
{
    Plugin* owner = plugin;
    // release takes the notice out of its parent and the next step drops the plugin's pointer.
    // Without this reference the object could be destroyed while its own method runs.
    auto keep = sharedAs<FishingNotify>(); // released below while this runs
    release();
    // Clears the pointer only if it still names this notice, so a successor is left alone. The
    // next progress call then builds a new one.
    if (owner && owner->fishingAchievement.get() == this)
        owner->fishingAchievement = nullptr;
    const int award = questOf(data).award;
    // An award of 0, which a missing or unreadable "Award" also gives, ends the quest notice
    // without a reward overlay.
    if (owner && award != 0)
        owner->showFishingCongrat(award);
}

// Called by release and by the destructor, so it must not need a shared pointer. A newly animated
// child has to be added to this list, or its tweens would run on after the notice is released.
void FishingNotify::stopAnimations()
{
    auto& juggler = platform::Juggler::main();
    stopFlicker();
    cancelSlideOut();
    for (const platform::DisplayObject* o :
         {key(this), key(_panelProgress.get()), key(_panelComplete.get()), key(_txtBar.get()), key(_fill.get()),
          key(_light.get()), key(_icon.get()), key(_tick.get())})
        if (o)
            juggler.removeTweens(o);
}

void FishingNotify::release()
{
    if (m_released)
        return;
    // Set before anything is taken down, so a nested call returns at once and callbacks that still
    // fire see the notice as released.
    m_released = true;
    stopAnimations();
    removeChildren(0, -1, true);
    // May drop the parent's reference, so callers hold one of their own: end through keep, the
    // plugin's clearPlugin through its copied list.
    removeFromParent(true);
}

} // namespace mirvo
