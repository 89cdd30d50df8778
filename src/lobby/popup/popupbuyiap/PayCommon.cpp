/*
 * Holds the helpers the payment screens share, which turn reply values into text, cull scrolled
 * rows, and handle the answer to a request. Money actions go through sendMoneyAction, which leaves
 * the overlay and the error notice to answered and passes the data on only after a success. The
 * manager may be gone by the time a reply comes, so the reply helpers accept a null one.
 */
#include "lobby/popup/popupbuyiap/PayCommon.h"

#include "general/contract/ILanguageManager.h"
#include "general/localize/Localize.h"
#include "general/utils/StringUtils.h"
#include "lobby/Lobby.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby::pay {

QString valueText(const QJsonValue& v)
{
    if (!platform::json::isTruthy(v))
        return {};
    return platform::json::toText(v);
}

QString price(const QString& amount, const QString& currency, bool upperCase)
{
    const QString grouped = StringUtils::formatCoin(amount.toDouble());
    if (currency == "$")
        return "$" + grouped;
    return grouped + " " + (upperCase ? currency.toUpper() : currency);
}

void hideOutside(platform::DisplayObject* view, QSizeF viewSize, const std::vector<platform::DisplayObjectPtr>& items)
{
    // Bounds are taken in the view's own coordinates, so the current scroll offset is already in
    // them. The comparisons are strict: in a view 400 high, a row whose bottom is at 0 stays
    // visible and one whose bottom is at -1 is hidden. Rows that scroll back in are shown again by
    // the same call.
    const QRectF visible(QPointF(0, 0), viewSize);
    for (const auto& item : items) {
        const QRectF b = item->getBounds(view);
        item->setVisible(!(b.bottom() < visible.top() || b.top() > visible.bottom() || b.right() < visible.left() ||
                           b.left() > visible.right()));
    }
}

QString amountText(const QJsonValue& v)
{
    const auto amount = ReplyValue::number(v);
    return amount ? StringUtils::formatCoin(*amount) : QString();
}

bool answered(PopupManager* manager, const WebReply& reply)
{
    // The overlay goes first and for either outcome, so a refusal's notice is not shown beneath
    // it.
    if (manager)
        manager->hideWaiting();
    if (reply.handled())
        return true;
    if (manager)
        manager->showNotifyByErrorCode(reply.noticeCode());
    return false;
}

void sendMoneyAction(IWebService& ws, PopupManager& manager, const IWebService::Params& params,
                     std::function<void()> done, std::function<void(PopupManager*, const ReplyFields&)> succeeded)
{
    // Only a weak reference travels with the request, so a pending call does not keep the layer
    // alive.
    std::weak_ptr<PopupManager> layer = manager.sharedAs<PopupManager>();
    ws.call(params, [layer, done, succeeded](const WebReply& reply) {
        // Runs before the layer is checked, so `done` must cope with a layer that has already
        // gone.
        done();
        auto manager = layer.lock();
        if (!answered(manager.get(), reply))
            return;
        // The popups close before `succeeded` runs, so a popup opened there is not closed along
        // with them.
        if (manager)
            manager->hideAllPopup();
        succeeded(manager.get(), reply.data());
    });
}

void openSupport(IPreloader* hub, PopupManager* manager)
{
    // Outside a review build, nothing happens when there is no lobby.
    if (LobbyManifest::isReview()) {
        if (manager)
            manager->showNotifyError(kit::text(hub, "key_coming_soon"));
    } else if (Lobby* lobby = Lobby::getInstance()) {
        lobby->openLinkTelegram();
    }
}

std::shared_ptr<platform::Sprite> copiedBubble(IPreloader* hub)
{
    auto bubble = std::make_shared<platform::Sprite>();
    auto skin = kit::decoration(hub, "popup-profile/profile-bg-1");
    // Only the inner 10 x 10 area stretches when the width becomes 100, so the corners of the
    // plate keep their shape.
    skin->setScale9Grid(QRectF(20, 15, 10, 10));
    skin->setWidth(100);
    bubble->addChild(skin);
    platform::TextFormat f;
    f.font = QStringLiteral("UTM Swiss Condensed");
    f.size = 22;
    f.color = Qt::white;
    bubble->addChild(kit::field(100, skin->height(), QStringLiteral("Copied"), platform::makeTextFormat(f)));
    bubble->setPivot(50, skin->height() / 2);
    bubble->setTouchable(false);
    return bubble;
}

void flashBubble(const std::shared_ptr<platform::Sprite>& bubble, QPointF at, std::function<void()> faded)
{
    bubble->setPosition(at.x(), at.y());
    // Starting from 0 lets a bubble that was shown before fade in anew. Nothing here hides it
    // afterwards, so that is left to `faded` or the caller.
    bubble->setAlpha(0);
    bubble->setVisible(true);
    auto fade = std::make_shared<platform::Tween>(bubble, 0.65, "easeOut");
    fade->fadeTo(1);
    fade->onComplete = std::move(faded);
    platform::Juggler::main().add(fade);
}

} // namespace mirvo::lobby::pay
