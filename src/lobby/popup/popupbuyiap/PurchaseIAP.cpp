/*
 * Takes one store purchase through a chain of stages, where the answer to each step starts the
 * next: the credits' go-ahead, the server's transaction id, the product query, the store's dialog
 * and the credit outcome. m_stage ties the chain together, because callbacks act on an answer only
 * if the stage it belongs to is still current. setup() has to come first, since startPurchase
 * gives up with a notice unless the billing handle is ready. From the go-ahead on, the flow holds
 * the application's credits, and success, failure and disposal each have to let them go once.
 */
#include "lobby/popup/popupbuyiap/PurchaseIAP.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "lobby/Lobby.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/Json.h"

#include <QMap>

#include <numbers>

namespace mirvo::lobby {

using Billing = platform::InAppBilling;
using State = Billing::State;
using K = JsonKeys;

PurchaseIAP::PurchaseIAP(IPreloader* hub, PopupManager* manager, PopupBuyIAP* owner)
    : preloader(hub), popupManager(manager), popupBuyIAP(owner)
{
    m_dim = std::make_shared<platform::Quad>(1280, 720, QColor(0, 0, 0));
    m_dim->setAlpha(0.5);
    // The pivot is the middle of the 1280 x 720 quad, so scaling it for the screen spreads it
    // evenly to both sides instead of from the top left corner.
    m_dim->setPivot(640, 360);
    m_dim->setPosition(640, 360);
    AppInfo::getInstance().setFillScale(*m_dim);
    addChild(m_dim);
    platform::AssetManager* assets = hub ? hub->assetManager() : nullptr;
    m_icon = std::make_shared<platform::Image>(assets ? assets->getTexture("loadingIcon") : nullptr);
    // Pivot in the middle, so the rotation in showWaiting turns the icon on the spot.
    m_icon->setPivot(m_icon->width() / 2, m_icon->height() / 2);
    const QPointF centre = AppInfo::getInstance().getPointPositionToScreen(640, 360);
    m_icon->setPosition(centre.x(), centre.y());
    addChild(m_icon);
    platform::TextFormat f;
    f.font = QStringLiteral("UTM Swiss Condensed");
    f.size = 26;
    f.color = Qt::white;
    auto format = platform::makeTextFormat(f);
    Localize::fixFontLocalize(format);
    m_label = std::make_shared<platform::TextField>(900, 50, text("YourPurchaseProcessing"), format);
    // Half of the 900 width to the left centres the field. The icon is centred too, so half its
    // height plus 10 puts the text just below it: with centre y 360 and a height of 80, y is 410.
    m_label->setPosition(centre.x() - 450, centre.y() + m_icon->height() / 2 + 10);
    m_label->setTouchable(false);
    addChild(m_label);
    setVisible(false);
}

// Covers an object that goes without dispose(). After a dispose both members are empty, so the
// listener is not removed twice.
PurchaseIAP::~PurchaseIAP()
{
    if (m_listener && m_billing)
        m_billing->service().removeListener(m_listener);
}

QString PurchaseIAP::tokenIAP(const QString& transactionId) { return platform::crypto::escape(transactionId); }

// Without a language manager the key itself is returned, so a notice still has something to show.
QString PurchaseIAP::text(const QString& key) const
{
    ILanguageManager* texts = preloader ? preloader->languageManager() : nullptr;
    return texts ? texts->textGame(key) : key;
}

void PurchaseIAP::showMessage(const QString& message)
{
    if (IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr)
        notify->showNotifyAccept(message, {});
}

bool PurchaseIAP::isSetup() const { return m_billing && m_billing->setup() == BillingHandle::Setup::Ready; }

// Repeated calls do nothing once a handle is held. A handle whose set-up failed is kept as well,
// without a listener, and isSetup() then stays false.
void PurchaseIAP::setup()
{
    if (m_billing || m_disposed)
        return;
    // The service is the application's, shared with the credits.
    m_billing = PurchaseCredits::instance().billing();
    if (m_billing->setup() != BillingHandle::Setup::Failed)
        m_listener = m_billing->service().addListener(m_guard.wrap([this](const Billing::Event& e) { onEvent(e); }));
    // Purchases an earlier flow or run could not settle go first.
    PurchaseCredits::instance().creditPending();
}

// Every stage change goes through the clearing of the old timer, so one stage's deadline cannot
// run on into the next. A deadline of 0 or less means the stage has no timer here and relies on
// another answer to end it.
void PurchaseIAP::enter(Stage stage, double deadlineMs, const QString& expiredKey)
{
    m_stage = stage;
    platform::Clock::instance().clear(m_deadline);
    m_deadline = 0;
    if (deadlineMs <= 0)
        return;
    m_deadline = platform::Clock::instance().setTimeout(deadlineMs, m_guard.wrap([this, stage, expiredKey] {
        // The timer has fired, so its id is dropped before end() comes back through enter(), which
        // would otherwise clear a spent id.
        m_deadline = 0;
        if (m_stage == stage)
            end(expiredKey);
    }));
}

void PurchaseIAP::startPurchase(const QString& productId)
{
    if (isBusy() || m_disposed)
        return;
    showWaiting();
    m_productId = productId;
    m_transId.clear();
    // The stage is still Idle here and the credits are not held yet, so hiding the overlay is
    // enough and end() is not needed.
    if (!isSetup()) {
        showMessage(text("GooglePlayConnectionFailed"));
        hideWaiting();
        return;
    }
    getPurchases();
}

void PurchaseIAP::getPurchases()
{
    // The application's pending credits run first (the owned purchases
    // among them); a store that never answers is passed by their deadlines.
    enter(Stage::Owned, PENDING_MS, "YourPurchaseStoreNoAnswer");
    std::weak_ptr<PurchaseIAP> weak = sharedAs<PurchaseIAP>();
    // The stage alone cannot tell two purchases apart. If attempt 1 runs out of time in Owned and
    // the player starts attempt 2, also in Owned, the late go-ahead for 1 finds m_attempt at 2 and
    // lets the credits go instead of moving attempt 2 forward.
    const int attempt = ++m_attempt;
    // This callback has work to do even when the object is gone: it must call endPurchase, or the
    // credits would stay held. That is why it carries a weak pointer and is not wrapped by
    // m_guard.
    PurchaseCredits::instance().beginPurchase([weak, attempt](bool storeAnswered) {
        auto self = weak.lock();
        if (!self || self->m_disposed || self->m_stage != Stage::Owned || self->m_attempt != attempt) {
            PurchaseCredits::instance().endPurchase(); // the flow is gone or gave up
            return;
        }
        if (!storeAnswered) {
            // A store that did not answer its owned purchases in time would
            // not answer a purchase either.
            self->m_stage = Stage::InitTrans; // held: the end lets go
            self->end("YourPurchaseStoreNoAnswer");
            return;
        }
        self->initCreditTrans();
    });
}

void PurchaseIAP::initCreditTrans()
{
    enter(Stage::InitTrans, 0, {}); // the web client's own time-out answers
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws) {
        end("YourPurchaseFailed");
        return;
    }
    ws->call({QJsonObject{{"an", "InitCreditTrans"}}}, m_guard.wrap([this](const WebReply& reply) {
                 if (m_stage != Stage::InitTrans)
                     return;
                 if (!reply.received()) {
                     endWithText(reply.errorText());
                     return;
                 }
                 // The transaction id, as a text or a whole number.
                 const auto d = reply.dataObject();
                 QString transId;
                 if (d && d->text("TransID"))
                     transId = *d->text("TransID");
                 else if (d && d->integer("TransID"))
                     transId = QString::number(*d->integer("TransID"));
                 // A refusal and a missing id end alike, because the store request below carries
                 // this id. A whole number such as 4711 has become the text "4711" by now.
                 if (!reply.handled() || transId.isEmpty()) {
                     end("YourPurchaseFailed");
                     return;
                 }
                 m_transId = transId;
                 // The stage is set before the query goes out, since onEvent drops a product
                 // answer that arrives in any other stage.
                 enter(Stage::Products, PRODUCTS_MS, "YourPurchaseStoreNoAnswer");
                 m_billing->service().getProducts({m_productId});
             }));
}

void PurchaseIAP::onCredit(const PurchaseCredits::Outcome& o)
{
    if (m_disposed || m_stage != Stage::Crediting)
        return; // the centre went: the credit settled its record and balance
    using A = PurchaseCredits::Answer;
    // Tested before the answer, because nothing was sent in this case and the answer says nothing
    // about the purchase.
    if (o.notSaved) {
        end("YourPurchaseNotSaved");
        return;
    }
    if (!PurchaseCredits::isCredited(o.answer)) {
        const QString later = text("YourPurchaseCreditLater");
        // A refusal with the text "Busy" shows "Busy" and, on the next line, the promise of a
        // later credit. For a lost answer the promise stands alone, even if the outcome has a
        // message.
        endWithText(o.message.isEmpty() || o.answer == A::Lost ? later : o.message + "\n" + later);
        return;
    }
    auto self = sharedAs<PurchaseIAP>(); // the payment centre closes below
    // Idle comes before the popups close: a dispose() set off by that then sees nothing held and
    // does not call endPurchase a second time.
    enter(Stage::Idle, 0, {});
    PurchaseCredits::instance().endPurchase();
    Lobby* lobby = Lobby::getInstance();
    if (popupManager)
        popupManager->hideAllPopup();
    // A credited purchase may come without an amount, leaving gold at 0, and then gets the plain
    // notice. The notice works even after a dispose(), which leaves preloader set.
    if (o.gold > 0 && lobby)
        lobby->onShowPopupAwardCoin(o.gold);
    else
        showMessage(text("YourPurchaseSuccess"));
    hideWaiting();
}

void PurchaseIAP::end(const QString& messageKey) { endWithText(messageKey.isEmpty() ? QString() : text(messageKey)); }

void PurchaseIAP::endWithText(const QString& message)
{
    // Read before enter() resets the stage. In Owned the go-ahead is still to come and its
    // callback does the release; from InitTrans on the release falls to this method. A deadline in
    // Buying therefore calls endPurchase, one in Owned does not.
    const bool held = m_stage != Stage::Idle && m_stage != Stage::Owned;
    enter(Stage::Idle, 0, {});
    // A purchase still waiting for the credits lets go when they answer.
    if (held)
        PurchaseCredits::instance().endPurchase();
    if (!message.isEmpty())
        showMessage(message);
    hideWaiting();
}

// The service is shared, so events caused by other users arrive here too. Each case checks the
// stage before it acts.
void PurchaseIAP::onEvent(const Billing::Event& e)
{
    using T = Billing::Event::Type;
    switch (e.type) {
    case T::ProductsLoaded: {
        if (m_stage != Stage::Products)
            break;
        for (const Billing::Product& product : e.products) {
            if (product.id != m_productId)
                continue;
            const Billing::Request request{product.id, 1, m_transId};
            if (!m_billing->service().isValidRequest(request)) {
                end("YourPurchaseFailed");
                return;
            }
            // The store's dialog may wait on the player; a purchase it
            // confirms after the deadline is credited all the same.
            enter(Stage::Buying, DIALOG_MS, "YourPurchaseStorePending");
            // Set before the purchase starts, so that the credits already leave this product's
            // reports to the flow when the first one comes.
            PurchaseCredits::instance().setBuying(m_productId);
            m_billing->service().makePurchase(request);
            return;
        }
        end("GetProductInvalid");
        break;
    }
    case T::ProductsFailed:
        if (m_stage == Stage::Products)
            end("GetProductFailed");
        break;
    case T::ProductInvalid:
        if (m_stage == Stage::Products)
            end("GetProductInvalid");
        break;
    case T::PurchasesUpdated:
        for (const Purchase& p : e.purchases) {
            // Checked for each entry, since handling one changes the stage: a second entry for the
            // same product in the same event is no longer this flow's to handle.
            if (m_stage != Stage::Buying || p.productId != m_productId)
                continue; // the credits take the others
            switch (p.state) {
            // Not decided yet: the stage stays Buying and its deadline keeps running.
            case State::Purchasing:
            case State::Deferred:
                break;
            case State::Purchased: {
                // Crediting is entered before the purchase is handed over, because onCredit
                // ignores an outcome that arrives in any other stage, even one given at once.
                enter(Stage::Crediting, 0, {}); // the credit's own deadline answers
                PurchaseCredits::instance().setBuying({});
                std::weak_ptr<PurchaseIAP> weak = sharedAs<PurchaseIAP>();
                PurchaseCredits::instance().creditPurchase(p, [weak](const PurchaseCredits::Outcome& o) {
                    if (auto self = weak.lock())
                        self->onCredit(o);
                });
                break;
            }
            // Nothing to credit in these states: the purchase is finished with the store and the
            // flow ends with the notice for its state, or the general failure text for a state not
            // in the table.
            default: {
                m_billing->service().finishPurchase(p);
                static const QMap<State, QString> keys{
                    {State::Cancelled, "YourPurchaseCancelled"}, {State::Failed, "YourPurchaseFailed"},
                    {State::Refunded, "YourPurchaseRefunded"},   {State::Restored, "YourPurchaseRestored"},
                    {State::Removed, "YourPurchaseRemoved"},     {State::NotAllowed, "YourPurchaseNotAllowed"}};
                end(keys.value(p.state, "YourPurchaseFailed"));
                break;
            }
            }
        }
        break;
    case T::PurchaseFailed:
        if (m_stage != Stage::Buying)
            break;
        // The codes are compared as text. The three named here end the flow without finishing a
        // purchase; any other code first finishes the first purchase the event carries, if there
        // is one.
        if (e.errorCode == "7") {
            end("YourPurchaseFailed");
        } else if (e.errorCode == "1" || e.errorCode == "-1005") {
            end("YourPurchaseCancelled");
        } else {
            if (!e.purchases.isEmpty())
                m_billing->service().finishPurchase(e.purchases.first());
            end("YourPurchaseFailed");
        }
        break;
    default:
        // Set-up, owned purchases, finish and consume answers belong to the
        // shared service and the credits; a finish failure frees nothing.
        break;
    }
}

void PurchaseIAP::showWaiting()
{
    setVisible(true);
    if (!m_icon)
        return;
    // Removes a spin left from an earlier call, so two tweens do not turn the same icon.
    platform::Juggler::main().removeTweens(m_icon.get());
    m_icon->setRotation(0);
    auto spin = std::make_shared<platform::Tween>(m_icon, 1.0);
    // One whole turn ends at the angle it began with, so the repeats join without a jump.
    spin->animate("rotation", -2 * std::numbers::pi);
    spin->setRepeatCount(0);
    platform::Juggler::main().add(spin);
}

void PurchaseIAP::hideWaiting()
{
    if (m_icon)
        platform::Juggler::main().removeTweens(m_icon.get());
    setVisible(false);
}

void PurchaseIAP::dispose()
{
    if (m_disposed)
        return;
    // A credit under way is the credits' and still completes (record,
    // consume, balance), showing nothing.
    if (m_stage != Stage::Idle && m_stage != Stage::Owned)
        PurchaseCredits::instance().endPurchase();
    m_disposed = true;
    enter(Stage::Idle, 0, {});
    // Has to run before m_icon is reset below, as it needs the icon to take its tween off the
    // juggler.
    hideWaiting();
    m_guard.invalidate();
    popupBuyIAP = nullptr;
    popupManager = nullptr;
    // The listener is removed while the handle is still there to reach the service; the id is
    // zeroed so the destructor skips it.
    if (m_listener && m_billing)
        m_billing->service().removeListener(m_listener);
    m_listener = 0;
    m_billing.reset(); // the service goes once no one else holds it
    removeChildren(0, -1, true);
    m_dim.reset();
    m_icon.reset();
    m_label.reset();
}

} // namespace mirvo::lobby
