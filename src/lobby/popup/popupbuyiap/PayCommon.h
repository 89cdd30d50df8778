#pragma once

// Small pieces the payment screens of this folder share: money texts, the
// drag rule of their scrolling lists, the money actions and the support
// button. Texts, formats and pictures come from the popup kit.
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "lobby/popup/kit/PopupArt.h"
#include "general/contract/WebReply.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

namespace mirvo::lobby {
class PopupManager;
}

namespace mirvo::lobby::pay {

// PayType ids.
inline constexpr int DEPOSIT_ID = 0, IAP_ID = 1, WITHDRAW_ID = 2, HISTORY_ID = 3, SMS_ID = 4, CARD_ID = 5;

// A record value as text: numbers in their shortest form, false values "".
QString valueText(const QJsonValue& v);
// "$" before the grouped amount, any other currency after it with a blank.
QString price(const QString& amount, const QString& currency, bool upperCase);
// The scrolling lists' drag distance: a move of up to 15 px along the scroll
// is still a tap; past it the list claims the touch, which cancels the press.
// The lists scroll along their axis even when their rows fit, so the rule
// holds for every list.
inline constexpr double LIST_DRAG_DISTANCE = 15.5;
// Hides the children of a scrolled content that lie wholly outside the view.
void hideOutside(platform::DisplayObject* view, QSizeF viewSize, const std::vector<platform::DisplayObjectPtr>& items);

// An amount of a reply's row in the coin format; "" when the row gives no number.
QString amountText(const QJsonValue& v);
// Hides the busy overlay; true for a reply of result 1, else shows the
// reply's code (6666 for none) and answers false.
bool answered(PopupManager* manager, const WebReply& reply);
// Sends a money action ("st", "swd") behind the busy overlay already shown.
// `done` runs first on either answer; while the layer lives, a refusal or no
// answer shows its code and a success closes every popup. A success hands
// the reply's data to `succeeded` also when the layer has gone (null then),
// so the balance it carries is never lost.
void sendMoneyAction(IWebService& ws, PopupManager& manager, const IWebService::Params& params,
                     std::function<void()> done, std::function<void(PopupManager*, const ReplyFields&)> succeeded);
// The support button: the Telegram link, or "coming soon" in a review build.
void openSupport(IPreloader* hub, PopupManager* manager);
// "Copied" on a small plate whose origin is its middle; not touchable.
std::shared_ptr<platform::Sprite> copiedBubble(IPreloader* hub);
// Shows the bubble at the point, fading in over 0.65 s; `faded` after.
void flashBubble(const std::shared_ptr<platform::Sprite>& bubble, QPointF at, std::function<void()> faded);

} // namespace mirvo::lobby::pay
