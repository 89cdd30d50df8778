/*
 * Builds the strip of buttons along the bottom edge, places them from design coordinates and turns
 * taps into calls on the popup manager. The constructor creates the children, places them and then
 * fills the captions through refreshLanguage, which also runs on later language changes. One table
 * of places serves both the first layout and the return of the buttons in resetTutorialStep9. The
 * popup manager arrives separately through its setter, and until then taps do nothing. After
 * destroy the buttons, the pager and the borrowed pointers are null, which is what the null checks
 * in the public methods rely on.
 */
#include "lobby/components/Footer.h"

#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "general/widgets/SpineManager.h"
#include "lobby/data/AppData.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/popupwheel/PopupWheel.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"

namespace mirvo::lobby {

namespace {

// Without an asset manager the texture is null, so the images and buttons are still created and
// the layout code runs on them.
platform::TexturePtr tex(platform::AssetManager* a, const QString& name) { return a ? a->getTexture(name) : nullptr; }

// Design places: left x (mapped), top edge above the bottom, size.
constexpr Footer::Place WHEEL{30, 160, 183, 154};
// Only the left value is mapped to the screen; top and size are used as they stand. In design
// units the pager ends at 221 + 529 = 750, which leaves 33 before the jackpot button at 783.
constexpr Footer::Place PAGER{221, 129, 529, 117};
constexpr double JACKPOT_LEFT = 783, JACKPOT_TOP = 143;
// The three plates share one top edge and stand 125 apart; their sizes are measured in placeOf and
// are therefore missing here.
constexpr double RANK_LEFT = 908, EVENT_LEFT = 1033, MISSION_LEFT = 1158, PLATE_TOP = 130;

} // namespace

// The order matters: a button must be stored in its member before placeOf can recognise it, and a
// skeleton must have a parent before startAnimation accepts it.
Footer::Footer(IPreloader* preloader) : ComponentGeneral(preloader)
{
    AppInfo& app = AppInfo::getInstance();
    _spineManager = preloader ? preloader->spineManager() : nullptr;
    _sizeFooter = app.getPointPositionToScreen(1280, 140);
    _centerPoint = app.getPointPositionToScreen(640, 360);
    _rightBottomPoint = app.getPointPositionToScreen(1280, 720);

    _bg = std::make_shared<platform::Image>(tex(assetManager, "lobby-bg-footer"));
    _bg->setWidth(_sizeFooter.x());
    _bg->setHeight(_sizeFooter.y());
    _bg->alignPivot();
    // The pivot is the centre, so the picture is raised by half its height to rest on the bottom
    // edge. With a one to one mapping its centre is at 720 - 70 = 650.
    _bg->setPosition(app.getPointPositionToScreen(640, 0).x(), _rightBottomPoint.y() - _sizeFooter.y() / 2);
    addChild(_bg);

    buildWheel();
    _btnRank = buildPlateButton(QStringLiteral("ranking"), QStringLiteral("localize-txt-ranking"), _imageTxtRank);
    _btnMission = buildPlateButton(QStringLiteral("mission"), QStringLiteral("localize-txt-mission"), _imageTxtMission);
    _btnEvent = buildPlateButton(QStringLiteral("event"), QStringLiteral("localize-txt-btn-event"), _imageTxtEvent);
    _btnJackpot = std::make_shared<ButtonJackpot>(preloader);
    _animBtnJackpot = _btnJackpot->animBtnJackpot();
    // This runs after all four members are set, because placeOf compares pointers with them and
    // would give an unknown button the pager's place.
    for (const auto& b : {static_cast<platform::DisplayObject*>(_btnRank.get()), static_cast<platform::DisplayObject*>(_btnMission.get()),
                          static_cast<platform::DisplayObject*>(_btnEvent.get()), static_cast<platform::DisplayObject*>(_btnJackpot.get())})
        place(*b, placeOf(b));
    addChild(_btnJackpot);

    for (const auto& anim : {_animBtnEvent, _animBtnJackpot, _animBtnMission, _animBtRank})
        startAnimation(anim);

    _pannelBanner = std::make_shared<Banner>(preloader);
    _pannelBanner->setSize(PAGER.width, PAGER.height);
    place(*_pannelBanner, PAGER);
    addChild(_pannelBanner);
    // The pager stays hidden until updateBannerData has handed it something to show.
    _pannelBanner->setVisible(false);

    // The caption images were created without a texture; this call gives them their first pictures
    // and positions.
    refreshLanguage();
}

Footer::~Footer() = default;

void Footer::place(platform::DisplayObject& obj, const Place& p) const
{
    // Pivoted at the centre: the left edge at x, the top edge at y.
    const double left = AppInfo::getInstance().getPointPositionToScreen(p.left, 0).x();
    // Distances are counted up from the mapped bottom edge, so the bar stays at the bottom on any
    // screen height. The wheel's top edge, with a one to one mapping, is 720 - 160 = 560.
    const double top = _rightBottomPoint.y() - p.top;
    // The jackpot button stands by its face; its badge reaches past it.
    const QRectF b = &obj == _btnJackpot.get() ? _btnJackpot->face()->background()->getBounds(&obj) : obj.getBounds(&obj);
    // The pivot comes from measured bounds, which need not begin at zero, while the position comes
    // from the design size. A picture larger or smaller than its place is therefore centred in it.
    // The wheel's centre lands at 30 + 91.5 = 121.5 across and 560 + 77 = 637 down.
    obj.setPivot(b.left() + b.width() / 2, b.top() + b.height() / 2);
    obj.setPosition(left + p.width / 2, top + p.height / 2);
}

// Finds the place by comparing the pointer with the members. Whatever matches no button gets the
// pager's place, so a new button needs its own branch here.
Footer::Place Footer::placeOf(const platform::DisplayObject* button) const
{
    auto plate = [&](double left) {
        // Measured at each call in the button's own space, so the place follows the bounds the
        // button has at that moment.
        const QRectF b = button->getBounds(button);
        return Place{left, PLATE_TOP, b.width(), b.height()};
    };
    if (button == _btnWheel.get())
        return WHEEL;
    if (button == _btnRank.get())
        return plate(RANK_LEFT);
    if (button == _btnEvent.get())
        return plate(EVENT_LEFT);
    if (button == _btnMission.get())
        return plate(MISSION_LEFT);
    if (button == _btnJackpot.get()) {
        // Only the face's background is measured, so that a badge reaching past it does not shift
        // the centre.
        const QRectF b = _btnJackpot->face()->background()->getBounds(_btnJackpot->face());
        return Place{JACKPOT_LEFT, JACKPOT_TOP, b.width(), b.height()};
    }
    return PAGER;
}

// Repeats the sum made in place without moving anything; the two must stay in step, or a button
// returned by resetTutorialStep9 would land beside its first position.
QPointF Footer::layoutCentre(const platform::DisplayObject* button) const
{
    const Place p = placeOf(button);
    return {AppInfo::getInstance().getPointPositionToScreen(p.left, 0).x() + p.width / 2,
            _rightBottomPoint.y() - p.top + p.height / 2};
}

// The wheel is a plain group of fixed size, not a Button, with the clip at the back and the
// caption frame in front.
void Footer::buildWheel()
{
    _btnWheel = std::make_shared<platform::LayoutGroup>();
    _btnWheel->setSize(WHEEL.width, WHEEL.height);
    const double cx = WHEEL.width / 2, cy = WHEEL.height / 2;
    std::vector<platform::TexturePtr> frames;
    if (assetManager)
        frames = assetManager->getTextures(QStringLiteral("fbf-btn-wheel_"));
    // With no frames the clip is left out, but the frame, the caption and the tap remain.
    if (!frames.empty()) {
        _animBtnWheel = std::make_shared<platform::MovieClip>(frames, 30);
        _animBtnWheel->setLoop(true);
        _animBtnWheel->alignPivot();
        _animBtnWheel->setPosition(cx, cy);
        _btnWheel->addChild(_animBtnWheel);
        _animBtnWheel->play();
        // The clip moves only while the juggler advances it; play alone does not step it.
        platform::Juggler::main().add(_animBtnWheel->asAnimatable());
    }
    auto frame = std::make_shared<platform::LayoutGroup>();
    auto frameSkin = std::make_shared<platform::Image>(tex(assetManager, "frame-btn-wheel-footer"));
    frame->setSize(frameSkin->width(), frameSkin->height());
    frame->setBackgroundSkin(frameSkin);
    frame->setPivot(frameSkin->width() / 2, frameSkin->height() / 2);
    // The frame's centre is 55 below the middle, at 77 + 55 = 132 in a group 154 high, so the
    // caption sits near the lower edge.
    frame->setPosition(cx, cy + 55);
    _imageTxtWheel = std::make_shared<platform::Image>(nullptr);
    _imageTxtWheel->setTouchable(false);
    frame->addChild(_imageTxtWheel);
    _btnWheel->addChild(frame);
    place(*_btnWheel, WHEEL);
    // The handler keeps a bare pointer to the footer, so the button must not receive taps after
    // the footer is gone.
    ButtonUtils::addTouchEffect(_btnWheel, [this](platform::TouchEvent&) { onTapWheel(); });
    addChild(_btnWheel);
}

// The name decides several things at once: the face picture, the skeleton's animation, the member
// that keeps it and the tap handler. For the member and the handler, any name other than ranking
// and event counts as mission. The caption image is returned through the reference so that
// refreshLanguage can fill it.
std::shared_ptr<platform::Button> Footer::buildPlateButton(const QString& animName, const QString& caption,
                                                           std::shared_ptr<platform::Image>& captionImage)
{
    auto button = std::make_shared<platform::Button>(tex(assetManager, "bg-btn-lobby"));
    button->setScaleWhenDown(1);
    // The plate's background gives the size when there is one; otherwise the button's own size has
    // to serve.
    const double w = button->background() ? button->background()->width() : button->width();
    const double h = button->background() ? button->background()->height() : button->height();
    const QPointF centre(w / 2, h / 2);

    // The event face is added before the skeleton and the caption and so lies under both; the
    // ranking and mission faces are added after the caption.
    if (animName == QLatin1String("event")) {
        auto icon = std::make_shared<platform::Image>(tex(assetManager, "btn-event"));
        icon->setName(QStringLiteral("icon-event"));
        icon->alignPivot();
        icon->setPosition(centre.x(), centre.y());
        icon->setTouchable(false);
        button->addChild(icon);
    }
    std::shared_ptr<platform::SkeletonAnimation> anim = _spineManager ? _spineManager->getSpine(QStringLiteral("footer_btn")) : nullptr;
    if (anim) {
        anim->setName(animName);
        // Hidden until startAnimation swaps it with the still face, so the two do not show
        // together.
        anim->setVisible(false);
        anim->setTouchable(false);
        anim->setPosition(centre.x(), centre.y());
        button->addChild(anim);
    }
    (animName == QLatin1String("ranking") ? _animBtRank : animName == QLatin1String("event") ? _animBtnEvent : _animBtnMission) = anim;

    captionImage = std::make_shared<platform::Image>(nullptr);
    captionImage->setName(caption);
    captionImage->setTouchable(false);
    button->addChild(captionImage);

    if (animName == QLatin1String("ranking")) {
        std::vector<platform::TexturePtr> frames;
        if (assetManager)
            frames = assetManager->getTextures(QStringLiteral("icon-ranking_"));
        if (!frames.empty()) {
            auto clip = std::make_shared<platform::MovieClip>(frames, 30);
            // The name must be the animation's name behind the prefix icon-, since startAnimation
            // looks the face up that way.
            clip->setName(QStringLiteral("icon-ranking"));
            clip->setLoop(true);
            clip->alignPivot();
            clip->setPosition(w / 2, h / 2 - 18);
            clip->setTouchable(false);
            button->addChild(clip);
            clip->play();
            platform::Juggler::main().add(clip->asAnimatable());
        }
    } else if (animName == QLatin1String("mission")) {
        auto icon = std::make_shared<platform::Image>(tex(assetManager, "icon-mission"));
        icon->setName(QStringLiteral("icon-mission"));
        icon->alignPivot();
        icon->setPosition(w / 2, h / 2 - 15);
        icon->setTouchable(false);
        button->addChild(icon);
    }
    // A pointer to member lets a single lambda serve the three handlers.
    const auto tap = animName == QLatin1String("ranking") ? &Footer::onTapRank
                     : animName == QLatin1String("event") ? &Footer::onTapEvent
                                                          : &Footer::onTapMission;
    ButtonUtils::addTouchEffect(button, [this, tap](platform::TouchEvent&) { (this->*tap)(); });
    addChild(button);
    return button;
}

void Footer::startAnimation(const std::shared_ptr<platform::SkeletonAnimation>& anim)
{
    // Without the skeleton the plain face stays.
    if (!anim || !anim->parent())
        return;
    // For the animation named mission this finds the child icon-mission and hides it. A missing
    // face is no obstacle; the skeleton is shown anyway.
    if (auto face = anim->parent()->getChildByName(QStringLiteral("icon-") + anim->name()))
        face->setVisible(false);
    anim->setVisible(true);
    // The skeleton's name is also the name of the animation to play, here looped on track 0.
    anim->state().setAnimation(0, anim->name(), true);
    // Computes the bones' world transforms now, before the first step of the clock.
    anim->skeleton().updateWorldTransform();
}

// Safe to repeat: each call replaces the texture, size, pivot and position of every caption.
void Footer::refreshLanguage()
{
    if (_btnJackpot)
        _btnJackpot->_onUpdateLanguage();
    const QString lang = AppInfo::getInstance().getKeyLanguage();
    const std::pair<platform::Image*, const char*> captions[] = {{_imageTxtWheel.get(), "/localize-txt-wheel"},
                                                                 {_imageTxtRank.get(), "/localize-txt-ranking"},
                                                                 {_imageTxtMission.get(), "/localize-txt-mission"},
                                                                 {_imageTxtEvent.get(), "/localize-txt-btn-event"}};
    for (const auto& [image, name] : captions) {
        if (!image)
            continue;
        // The language key is the folder of the picture, so the key en gives
        // en/localize-txt-wheel. The size must be readjusted before the pivot is aligned, since
        // captions differ in width between languages.
        image->setTexture(tex(assetManager, lang + QLatin1String(name)));
        image->readjustSize();
        image->alignPivot();
        // Centred on its holder: the wheel's caption frame or the button's plate.
        double w = 0, h = 0;
        if (auto* frame = dynamic_cast<platform::LayoutGroup*>(image->parent())) {
            w = frame->groupWidth(), h = frame->groupHeight();
        } else if (auto* plate = dynamic_cast<platform::Button*>(image->parent()); plate && plate->background()) {
            w = plate->background()->width(), h = plate->background()->height();
        }
        image->setPosition(w / 2, h / 2);
    }
    // The constructor's own call skips the pager, which has no data yet; later calls pass the
    // language change on.
    if (!_isFirstInit && _pannelBanner)
        _pannelBanner->onUpdateLanguage();
    _isFirstInit = false;
}

void Footer::loadBannerFromCache()
{
    if (!AppData::listBannerCached)
        return;
    // The cache is keyed by the slot number written as text. A missing slot or an empty list
    // leaves the pager as it is and does not hide it.
    const QJsonValue list = AppData::listBannerCached->value(QString::number(AppData::SLOT_FOOTER));
    if (list.isArray() && !list.toArray().isEmpty())
        updateBannerData(list.toArray());
}

void Footer::updateBannerData(const QJsonArray& data, const QJsonValue& diffArray)
{
    if (!_pannelBanner)
        return;
    // The data goes in before the pager is shown.
    _pannelBanner->updateData(data, diffArray);
    _pannelBanner->show();
}

void Footer::hideBanner()
{
    if (_pannelBanner)
        _pannelBanner->setVisible(false);
}

void Footer::updateJackpotNum(int num)
{
    if (_btnJackpot)
        _btnJackpot->updateNumber(num);
}

// Makes the five buttons touchable children of the footer again, whichever parent held them. Only
// the position is restored; the pivot set by place is expected to be unchanged.
void Footer::resetTutorialStep9()
{
    for (platform::DisplayObject* b :
         {static_cast<platform::DisplayObject*>(_btnWheel.get()), static_cast<platform::DisplayObject*>(_btnJackpot.get()),
          static_cast<platform::DisplayObject*>(_btnRank.get()), static_cast<platform::DisplayObject*>(_btnEvent.get()),
          static_cast<platform::DisplayObject*>(_btnMission.get())}) {
        if (!b)
            continue;
        b->setTouchable(true);
        addChild(b->shared_from_this());
        const QPointF c = layoutCentre(b);
        b->setPosition(c.x(), c.y());
    }
}

void Footer::onTapWheel()
{
    if (!popupManager)
        return;
    // The login check comes first, so a guest does not reach the spin check.
    if (!AppInfo::getInstance().hasLogin()) {
        popupManager->showLogin();
        return;
    }
    // The daily wheel's spin check: the wheel when a spin is left, else the
    // message that none is.
    PopupWheel::checkSpinBonus(true);
}

void Footer::onTapRank()
{
    if (!popupManager)
        return;
    if (AppInfo::getInstance().hasLogin())
        popupManager->showPopupRank();
    else
        popupManager->showLogin();
}

void Footer::onTapEvent()
{
    if (popupManager)
        popupManager->showPopupEvent();
}

void Footer::onTapMission()
{
    if (!popupManager)
        return;
    if (AppInfo::getInstance().hasLogin())
        popupManager->showPopupMission();
    else
        popupManager->showLogin();
}

// Children are disposed while the members still hold them, and only then are the handles released.
void Footer::destroy()
{
    removeEventListeners();
    // Disposing a child disposes the pager (its auto-advance and view) and the jackpot button.
    removeChildren(0, -1, true);
    _pannelBanner.reset();
    _btnWheel.reset();
    _btnRank.reset();
    _btnEvent.reset();
    _btnMission.reset();
    _btnJackpot.reset();
    _animBtnWheel.reset();
    _animBtRank.reset();
    _animBtnEvent.reset();
    _animBtnMission.reset();
    _animBtnJackpot.reset();
    _bg.reset();
    // These pointers are borrowed, so they are cleared and not deleted.
    preloader = nullptr;
    assetManager = nullptr;
    _spineManager = nullptr;
    popupManager = nullptr;
}

} // namespace mirvo::lobby
