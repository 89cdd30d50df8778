#include "lobby/popup/popupbuyiap/PurchaseIAP.h"

#include "general/contract/IDeviceInfo.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "lobby/Lobby.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/Json.h"

#include <QLoggingCategory>
#include <QJsonArray>
#include <QMap>

#include <numbers>

Q_LOGGING_CATEGORY(lcPurchase, "mirvo.purchase")

namespace mirvo::lobby {

using Billing = platform::InAppBilling;
using State = Billing::State;
using K = JsonKeys;

PurchaseIAP::PurchaseIAP(IPreloader* hub, PopupManager* manager, PopupBuyIAP* owner)
    : preloader(hub), popupManager(manager), popupBuyIAP(owner), m_billing(Billing::current())
{
    m_dim = std::make_shared<platform::Quad>(1280, 720, QColor(0, 0, 0));
    m_dim->setAlpha(0.5);
    m_dim->setPivot(640, 360);
    m_dim->setPosition(640, 360);
    AppInfo::getInstance().setFillScale(*m_dim);
    addChild(m_dim);
    platform::AssetManager* assets = hub ? hub->assetManager() : nullptr;
    m_icon = std::make_shared<platform::Image>(assets ? assets->getTexture("loadingIcon") : nullptr);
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
    m_label->setPosition(centre.x() - 450, centre.y() + m_icon->height() / 2 + 10);
    m_label->setTouchable(false);
    addChild(m_label);
    setVisible(false);
}

PurchaseIAP::~PurchaseIAP() { releaseService(); }

QString PurchaseIAP::tokenIAP(const QString& transactionId) { return platform::crypto::escape(transactionId); }

QStringList PurchaseIAP::creditedOnDevice()
{
    QStringList out;
    for (const QJsonValue& v : AppInfo::getInstance().settingStorage().get(CREDITED_KEY).toArray())
        out << v.toString();
    return out;
}

namespace {
void rememberCredited(const QString& transactionId)
{
    QStringList ids = PurchaseIAP::creditedOnDevice();
    ids.removeAll(transactionId);
    ids << transactionId;
    while (ids.size() > 50)
        ids.removeFirst();
    auto& store = AppInfo::getInstance().settingStorage();
    store.set(PurchaseIAP::CREDITED_KEY, QJsonArray::fromStringList(ids));
    (void)AppInfo::getInstance().saveValueSetting(); // a write that cannot happen now is noted by the store
}
} // namespace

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

void PurchaseIAP::setup()
{
    if (m_isSetup || m_listener || !m_billing)
        return;
    if (!m_billing->isSupported())
        return; // an unsupported store is a failed set-up; the tap says so
    m_listener = m_billing->addListener(m_guard.wrap([this](const Billing::Event& e) { onEvent(e); }));
    const QString key = preloader ? preloader->getConfigData().value(KEY_SETTING).toString() : QString();
    if (!m_billing->setup(Billing::SERVICE_TYPE, key))
        m_isSetup = false;
}

void PurchaseIAP::startPurchase(const QString& productId)
{
    if (isBusy() || m_disposed)
        return;
    showWaiting();
    m_productId = productId;
    m_transId.clear();
    if (!m_isSetup) {
        showMessage(text("GooglePlayConnectionFailed"));
        hideWaiting();
        return;
    }
    m_mode = Mode::Purchase;
    getPurchases();
}

void PurchaseIAP::getPurchases()
{
    m_stage = Stage::Owned;
    if (m_billing->isOwnedQuerySupported() && m_billing->queryOwnedPurchases())
        return;
    onOwned({});
}

void PurchaseIAP::queueForCredit(const Purchase& p)
{
    if (p.transactionId.isEmpty() || m_sent.contains(p.transactionId))
        return;
    for (const Purchase& q : m_toCredit)
        if (q.transactionId == p.transactionId)
            return;
    m_toCredit.append(p);
}

void PurchaseIAP::onOwned(const QList<Purchase>& owned)
{
    // Purchases the store holds as bought are finished and sent for credit,
    // each on its own record; none is consumed before the server credited it.
    const QStringList credited = creditedOnDevice();
    for (const Purchase& p : owned) {
        if (p.state != State::Purchased)
            continue;
        m_billing->finishPurchase(p);
        // Credited before, its consume not gone through: consume only.
        if (credited.contains(p.transactionId))
            m_billing->consumePurchase(p);
        else
            queueForCredit(p);
    }
    for (const Purchase& p : m_billing->pendingPurchases()) {
        m_billing->finishPurchase(p);
        if (p.state == State::Purchased)
            queueForCredit(p);
    }
    creditQueued();
}

void PurchaseIAP::creditQueued()
{
    if (!m_toCredit.isEmpty()) {
        credit(m_toCredit.takeFirst(), false);
        return;
    }
    if (m_mode == Mode::Purchase)
        initCreditTrans();
    else
        end();
}

void PurchaseIAP::initCreditTrans()
{
    m_stage = Stage::InitTrans;
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws) {
        end("YourPurchaseFailed");
        return;
    }
    ws->call({QJsonObject{{"an", "InitCreditTrans"}}}, m_guard.wrap([this](const WebReply& reply) {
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
                 if (!reply.handled() || transId.isEmpty()) {
                     end("YourPurchaseFailed");
                     return;
                 }
                 m_transId = transId;
                 m_stage = Stage::Products;
                 m_billing->getProducts({m_productId});
             }));
}

void PurchaseIAP::credit(const Purchase& record, bool isMain)
{
    m_stage = Stage::Crediting;
    m_sent.insert(record.transactionId);
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws) {
        onCreditLost(record, isMain, text("YourPurchaseFailed"));
        return;
    }
    IDeviceInfo* device = preloader->deviceInfo();
    // The answer is awaited even when the payment centre goes meanwhile: the
    // flow object stays alive for it, so a credited purchase is consumed.
    auto self = sharedAs<PurchaseIAP>();
    ws->call({QJsonObject{{"an", "CreditGoogleV2"}}, QJsonObject{{"PackageName", device ? device->BundleID() : QString()}},
              QJsonObject{{"ProductID", record.productId}}, QJsonObject{{"TokenIAP", tokenIAP(record.transactionId)}}},
             [self, record, isMain](const WebReply& reply) {
                 if (reply.received())
                     self->onCredited(record, isMain, reply);
                 else
                     self->onCreditLost(record, isMain, reply.errorText());
             });
}

void PurchaseIAP::onCredited(const Purchase& record, bool isMain, const WebReply& reply)
{
    const auto d = reply.dataObject();
    if (!reply.handled() || !d) {
        onCreditLost(record, isMain, reply.message().value_or(QString()));
        return;
    }
    rememberCredited(record.transactionId);
    m_billing->consumePurchase(record);
    // The balance after the credit; a credit without it asks for it.
    if (const auto goldReal = d->number("goldReal")) {
        if (UserInfo* user = preloader ? preloader->userInfo() : nullptr)
            user->setBalance(*goldReal);
    } else {
        LoginApi::refreshBalance();
    }
    const double gold = d->number("gold").value_or(0); // absent: no award to show
    Lobby* lobby = Lobby::getInstance();
    if (m_disposed) {
        m_stage = Stage::Idle;
        releaseService();
        return;
    }
    if (!isMain) {
        creditQueued();
        return;
    }
    auto self = sharedAs<PurchaseIAP>(); // the payment centre closes below
    m_stage = Stage::Idle;
    PopupManager* manager = popupManager;
    if (manager)
        manager->hideAllPopup();
    if (gold > 0 && lobby)
        lobby->onShowPopupAwardCoin(gold);
    else
        showMessage(text("YourPurchaseSuccess"));
    hideWaiting();
}

void PurchaseIAP::onCreditLost(const Purchase& record, bool isMain, const QString& message)
{
    // Not credited (or not known to be): the purchase stays owned and
    // unconsumed, and the next flow sends it for credit again.
    m_sent.remove(record.transactionId);
    qCInfo(lcPurchase) << "credit not confirmed for" << record.productId;
    if (m_disposed) {
        m_stage = Stage::Idle;
        releaseService();
        return;
    }
    if (!isMain) {
        creditQueued();
        return;
    }
    const QString later = text("YourPurchaseCreditLater");
    endWithText(message.isEmpty() ? later : message + "\n" + later);
}

void PurchaseIAP::end(const QString& messageKey) { endWithText(messageKey.isEmpty() ? QString() : text(messageKey)); }

void PurchaseIAP::endWithText(const QString& message)
{
    m_stage = Stage::Idle;
    m_toCredit.clear();
    if (!message.isEmpty())
        showMessage(message);
    hideWaiting();
    // A purchase the store reported meanwhile waits for its own credit.
    if (!m_disposed && m_isSetup && !m_late.isEmpty()) {
        m_toCredit = std::exchange(m_late, {});
        m_mode = Mode::Recovery;
        showWaiting();
        creditQueued();
    }
}

void PurchaseIAP::onEvent(const Billing::Event& e)
{
    using T = Billing::Event::Type;
    switch (e.type) {
    case T::SetupSucceeded:
        m_isSetup = true;
        // Purchases an earlier run could not have credited go first.
        if (!isBusy()) {
            m_mode = Mode::Recovery;
            showWaiting();
            getPurchases();
        }
        break;
    case T::SetupFailed:
        m_isSetup = false;
        break;
    case T::OwnedQueryComplete:
        if (m_stage == Stage::Owned)
            onOwned(e.purchases);
        break;
    case T::OwnedQueryFailed:
        if (m_stage == Stage::Owned)
            onOwned({});
        break;
    case T::ProductsLoaded: {
        if (m_stage != Stage::Products)
            break;
        for (const Billing::Product& product : e.products) {
            if (product.id != m_productId)
                continue;
            const Billing::Request request{product.id, 1, m_transId};
            if (!m_billing->isValidRequest(request)) {
                end("YourPurchaseFailed");
                return;
            }
            m_stage = Stage::Buying;
            m_billing->makePurchase(request);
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
            const bool ours = m_stage == Stage::Buying && p.productId == m_productId;
            switch (p.state) {
            case State::Purchasing:
            case State::Deferred:
                break;
            case State::Purchased:
                if (m_sent.contains(p.transactionId))
                    break; // already with the server
                m_billing->finishPurchase(p);
                if (ours) {
                    credit(p, true);
                } else if (!isBusy() && m_isSetup) {
                    // A deferred purchase that completed later.
                    m_mode = Mode::Recovery;
                    showWaiting();
                    m_toCredit = {p};
                    creditQueued();
                } else {
                    bool known = false;
                    for (const Purchase& q : m_late)
                        known = known || q.transactionId == p.transactionId;
                    if (!known)
                        m_late.append(p);
                }
                break;
            default: {
                m_billing->finishPurchase(p);
                if (!ours)
                    break;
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
        if (e.errorCode == "7") {
            end("YourPurchaseFailed");
        } else if (e.errorCode == "1" || e.errorCode == "-1005") {
            end("YourPurchaseCancelled");
        } else {
            if (!e.purchases.isEmpty())
                m_billing->finishPurchase(e.purchases.first());
            end("YourPurchaseFailed");
        }
        break;
    case T::FinishFailed:
        // The credit under way answers for the purchase; the flow stays busy.
        break;
    case T::FinishSucceeded:
    case T::ConsumeSucceeded:
    case T::ConsumeFailed:
        break;
    }
}

void PurchaseIAP::showWaiting()
{
    setVisible(true);
    if (!m_icon)
        return;
    platform::Juggler::main().removeTweens(m_icon.get());
    m_icon->setRotation(0);
    auto spin = std::make_shared<platform::Tween>(m_icon, 1.0);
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

void PurchaseIAP::releaseService()
{
    if (m_listener && m_billing) {
        m_billing->removeListener(m_listener);
        m_listener = 0;
        m_billing->dispose();
    }
}

void PurchaseIAP::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_isSetup = false;
    hideWaiting();
    m_guard.invalidate();
    popupBuyIAP = nullptr;
    popupManager = nullptr;
    // A credit under way keeps the service until its answer.
    if (m_stage != Stage::Crediting)
        releaseService();
    m_stage = m_stage == Stage::Crediting ? m_stage : Stage::Idle;
    removeChildren(0, -1, true);
    m_dim.reset();
    m_icon.reset();
    m_label.reset();
}

} // namespace mirvo::lobby
