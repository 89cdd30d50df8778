/*
 * Builds the profile card once in the constructor and fills it later from a web reply: callAPi
 * sends the request, applyReply chooses the record to write, updateData shows it. A reply about
 * the signed-in player goes into the UserInfo the preloader shares, one about somebody else into
 * m_other, which belongs to the card. A picked avatar runs through onPicked, upload and send, and
 * a refusal in the last two ends in onUploadFailed, which also takes down the busy overlay.
 * Callbacks that may arrive after the card is gone are wrapped with m_guard or test its ticket
 * before they touch a member. The show and hide hooks drive the lobby's tutorial steps.
 */
#include "lobby/popup/popupprofile/PopupProfile.h"

#include "general/contract/IDeviceInfo.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/AppInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/AvatarGIF.h"
#include "general/widgets/ToastManager.h"
#include "lobby/Lobby.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/ui/PictureFetch.h"
#include "platform/display/Transitions.h"
#include "platform/runtime/Json.h"

#include <QClipboard>
#include <QGuiApplication>

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

namespace {
// Positions are in the card's own 830 x 416 space. The right column ends at 300 + 490 = 790, which
// leaves 40 to the card's edge.
constexpr double CARD_W = 830, CARD_H = 416;
constexpr double AVATAR_X = 60, AVATAR_Y = 84, AVATAR_FRAME = 196, AVATAR_SIZE = 176;
constexpr double ID_Y = 292, INFO_X = 300, INFO_W = 490;
} // namespace

// Static and free of card members on purpose: callAPi also runs it for a reply that comes after
// the card is gone.
void PopupProfile::applyToSignedIn(UserInfo& me, const QJsonObject& d)
{
    // The flag is inverted here. A truthy HAS_UPDATE_INFO clears CanUpdate, and updateData then
    // offers the short edit form and the password button.
    me.setCanUpdate(!json::isTruthy(d.value(K::HAS_UPDATE_INFO)));
    me.setIsShowDeposit(json::isTruthy(d.value(K::IS_SHOW_DEPOSIT)));
    me.setIsShowWithdraw(json::isTruthy(d.value(K::IS_SHOW_WITHDRAW)));
    me.setIsShowTransfer(json::isTruthy(d.value(K::IS_SHOW_TRANSFER)));
    me.setPhone(json::textOr(d, K::USER_PHONE));
    me.setEmail(json::textOr(d, K::USER_EMAIL));
    me.setLastLogin(json::textOr(d, K::USER_LAST_LOGIN));
    // The balance the card's reply gives (a value it leaves out stays).
    const ReplyFields fields(d);
    me.setBalance(fields.number(K::COIN), fields.int32(K::VIP_LEVEL));
}

// build() creates the whole display tree without any player data; doneInit is set only when that
// tree is complete.
PopupProfile::PopupProfile(IPreloader* preloader, PopupManager* manager) : ContentGeneral(preloader, manager)
{
    id = JsonKeys::ID_POPUP_PROFILE;
    title = "localize-title-profile";
    build();
    doneInit = true;
}


// Children added later lie above earlier ones, so in each group the plate goes in before its icon
// and text. Parts that depend on a record start hidden and are shown by updateData.
void PopupProfile::build()
{
    // Everything hangs under m_root, so cbShowStart can centre the card by moving this one sprite.
    m_root = std::make_shared<platform::Sprite>();
    addChild(m_root);
    auto frame = kit::image(assetManager, "popup-profile/profile-avatar-frame");
    frame->setWidth(AVATAR_FRAME);
    frame->setHeight(AVATAR_FRAME);
    frame->setPosition(AVATAR_X, AVATAR_Y);
    m_root->addChild(frame);
    // The picture address is still unknown here, so the avatar starts with an empty one and the
    // default texture, or none when there is no asset manager.
    avatar = std::make_shared<AvatarGIF>(preloader, QString(),
                                         assetManager ? assetManager->getTexture("avatar-default-lobby") : nullptr,
                                         int(AVATAR_SIZE), int(AVATAR_SIZE), false);
    // The 176 avatar sits in the 196 frame with (196 - 176) / 2 = 10 on each side, that is at (70,
    // 94).
    avatar->setPosition(AVATAR_X + (AVATAR_FRAME - AVATAR_SIZE) / 2, AVATAR_Y + (AVATAR_FRAME - AVATAR_SIZE) / 2);
    m_root->addChild(avatar);
    btnUpload = kit::image(assetManager, "popup-profile/profile-icon-camera");
    btnUpload->alignPivot();
    // The pivot is the icon's middle, so this point, (246, 270), is its centre, 10 in from the
    // frame's lower right corner.
    btnUpload->setPosition(AVATAR_X + AVATAR_FRAME - 10, AVATAR_Y + AVATAR_FRAME - 10);
    btnUpload->setVisible(false);
    m_root->addChild(btnUpload);
    kit::onTap(btnUpload, [this] { onTouchCamera(); });

    // The id line: label, id and copy button, centred under the avatar.
    auto idPlate = std::make_shared<platform::Sprite>();
    // No member holds this plate; updateData finds it again by this name, so both places must use
    // the same string.
    idPlate->setName("idLine");
    auto idBack = kit::image(assetManager, "popup-profile/bg-id");
    idBack->setWidth(AVATAR_FRAME + 40);
    idBack->setHeight(44);
    idPlate->addChild(idBack);
    // The plate is 40 wider than the avatar frame and starts 20 further left, which keeps the two
    // centred on each other: 40 to 276 against 60 to 256.
    idPlate->setPosition(AVATAR_X - 20, ID_Y);
    txtIdLabel = kit::fitText(40, 40, QStringLiteral("ID:"));
    txtId = kit::fitText(120, 40);
    btnCopy = kit::image(assetManager, "popup-profile/profile-icon-copy");
    btnCopy->alignPivot();
    idPlate->addChild(txtIdLabel);
    idPlate->addChild(txtId);
    idPlate->addChild(btnCopy);
    idPlate->setVisible(false);
    m_root->addChild(idPlate);
    kit::onTap(btnCopy, [this] { onTouchCopy(); });

    iconVip = kit::image(assetManager, "vip0");
    iconVip->alignPivot();
    iconVip->setScale(0.6);
    iconVip->setPosition(AVATAR_X + AVATAR_FRAME / 2, ID_Y + 44 + 36);
    m_root->addChild(iconVip);
    kit::onTap(iconVip, [this] { onTouchVip(); }, 0.6);

    // Last sign-in, top right.
    txtLastLoginLabel = kit::fitText(220, 36);
    txtLastLoginLabel->setPosition(INFO_X, 80);
    txtLastLogin = kit::fitText(260, 36);
    // Starts at 300 + 490 - 260 = 530, so the right-aligned date ends at 790 together with the
    // panels below.
    txtLastLogin->setPosition(INFO_X + INFO_W - 260, 80);
    txtLastLoginLabel->setVisible(false);
    txtLastLogin->setVisible(false);
    m_root->addChild(txtLastLoginLabel);
    m_root->addChild(txtLastLogin);

    // Name panel and coin panel.
    auto namePanel = std::make_shared<platform::Sprite>();
    auto nameBack = kit::image(assetManager, "popup-profile/bg-info");
    nameBack->setWidth(INFO_W);
    nameBack->setHeight(70);
    namePanel->addChild(nameBack);
    auto nameIcon = kit::image(assetManager, "popup-profile/profile-icon-name");
    nameIcon->setPosition(14, (70 - nameIcon->height()) / 2);
    namePanel->addChild(nameIcon);
    // The field is 490 - 90 = 400 wide from x 76, so it ends at 476 and leaves the same 14 on the
    // right that the icon has on the left.
    txtName = kit::fitText(INFO_W - 90, 56);
    txtName->setPosition(76, 7);
    namePanel->addChild(txtName);
    namePanel->setPosition(INFO_X, 128);
    m_root->addChild(namePanel);

    auto coinPanel = std::make_shared<platform::Sprite>();
    auto coinBack = kit::image(assetManager, "popup-profile/bg-info");
    coinBack->setWidth(INFO_W);
    coinBack->setHeight(70);
    coinPanel->addChild(coinBack);
    std::vector<platform::TexturePtr> frames = assetManager ? assetManager->getTextures("spine-coin_") : std::vector<platform::TexturePtr>{};
    // Without coin frames no clip is made: m_coin stays null, which teardown allows for, and the
    // panel shows the amount alone.
    if (!frames.empty()) {
        m_coin = std::make_shared<platform::MovieClip>(frames, 15);
        m_coin->setPosition(14, (70 - m_coin->height()) / 2);
        coinPanel->addChild(m_coin);
        m_coin->play();
        // The clip advances only while a juggler drives it. The main juggler outlives the card, so
        // teardown has to take the clip off again.
        platform::Juggler::main().add(m_coin->asAnimatable());
    }
    txtCoin = kit::fitText(INFO_W - 90, 56, QStringLiteral("0"));
    txtCoin->setPosition(76, 7);
    coinPanel->addChild(txtCoin);
    coinPanel->setPosition(INFO_X, 214);
    m_root->addChild(coinPanel);

    // Edit button at the bottom right, the password button to its left.
    btnEdit = kit::labelButton(assetManager, "btnGreen", 220, 62);
    btnEdit.root->setPosition(INFO_X + INFO_W - 110, 340);
    btnEdit.root->setVisible(false);
    m_root->addChild(btnEdit.root);
    kit::onTap(btnEdit.root, [this] { onTouchEdit(); });
    btnChangePass = kit::labelButton(assetManager, "popup-setting/btn-yellow", 220, 62);
    // 240 to the left of the edit button: one button width of 220 plus a gap of 20.
    btnChangePass.root->setPosition(INFO_X + INFO_W - 110 - 240, 340);
    btnChangePass.root->setVisible(false);
    m_root->addChild(btnChangePass.root);
    kit::onTap(btnChangePass.root, [this] { onTouchChangePassword(); });
    // Must come last, because it writes to the text fields and both buttons created above. The
    // event argument is not read, so null will do.
    onUpdateLanguage(nullptr);
}

// Sets the fixed words and the fonts only; the player's values are left to updateData, so a
// language change needs no new request.
void PopupProfile::onUpdateLanguage(platform::Event*)
{
    if (isDestroyed())
        return;
    // With no language manager the key itself is shown.
    auto texts = [this](const char* key) { return languageManager ? languageManager->textGame(key) : QString(key); };
    const auto label = kit::styles(24, 20, 20, QColor(0xFF, 0xEA, 0x00), QStringLiteral("left"));
    txtLastLoginLabel->setText(texts("key_profile_last_login"));
    kit::styleByLanguage(*txtLastLoginLabel, label);
    kit::styleByLanguage(*txtLastLogin, kit::styles(24, 20, 20, Qt::white, QStringLiteral("right")));
    kit::styleByLanguage(*txtIdLabel, kit::styles(24, 22, 22, QColor(0xFF, 0xEA, 0x00), QStringLiteral("right")));
    kit::styleByLanguage(*txtId, kit::styles(24, 22, 22, Qt::white, QStringLiteral("left")));
    txtCoin->setFormat(*kit::format(kit::LATIN_BOLD, 32, QColor(0xFF, 0xD0, 0x2D), QStringLiteral("left")));
    btnEdit.label->setText(texts("key_text_title_edit_profile"));
    btnChangePass.label->setText(texts("key_text_title_change_pass"));
    // Vietnamese button labels take one Latin format at size 22, the other languages the sizes
    // chosen by styleByLanguage.
    const bool vi = AppInfo::getInstance().getKeyLanguage() == AppInfo::getInstance().LANG_CODE_VIETNAM();
    for (auto* b : {&btnEdit, &btnChangePass}) {
        if (vi)
            b->label->setFormat(*kit::format(kit::LATIN, 22));
        else
            kit::styleByLanguage(*b->label, kit::styles(26, 22, 22));
    }
    // The new font may change the measured width of the id, so the line is centred again.
    layOutIdLine();
}

// Needed after each change of the id's text or font, since the positions follow from the measured
// text.
void PopupProfile::layOutIdLine()
{
    // Label, id and copy button as one line, centred under the avatar.
    const double idWidth = std::max(40.0, std::min(150.0, txtId->textBounds().width() + 6));
    // The width is the measured text plus 6, held between 40 and 150, so a very short id keeps
    // some room and a long one cannot push the copy button off the plate.
    txtId->setWidth(idWidth);
    const double copyW = btnCopy->width();
    // For example, an id measured at 74 gives idWidth 80. With a copy icon 30 wide the total is 40
    // + 4 + 80 + 8 + 30 = 162, and the start on the 236 plate is (236 - 162) / 2 = 37.
    const double total = 40 + 4 + idWidth + 8 + copyW;
    const double start = (AVATAR_FRAME + 40 - total) / 2;
    txtIdLabel->setPosition(start, 2);
    txtId->setPosition(start + 44, 2);
    // The icon's pivot is its centre, hence the added copyW / 2. In the example above it lands at
    // 37 + 44 + 80 + 8 + 15 = 184 and ends at 199, which is 37 + 162.
    btnCopy->setPosition(start + 44 + idWidth + 8 + copyW / 2, 22);
}

void PopupProfile::cbShowStart()
{
    // Centred in whichever frame the layer gives (own 830 x 416, another 890 x 476).
    if (!m_placed && backgroundWidth() > 0) {
        // Done once, at the first show where the background has a width; later shows keep the
        // position. An 830 x 416 frame gives the offset (0, 0), one of 890 x 476 gives (30, 30).
        m_placed = true;
        m_root->setPosition((backgroundWidth() - CARD_W) / 2, (backgroundHeight() - CARD_H) / 2);
    }
    if (Lobby* lobby = Lobby::getInstance())
        lobby->resetTutorialStep1();
}

// Step 2 waits for the end of the show, and cbHideStart resets it before the card begins to leave.
void PopupProfile::cbShowComplete()
{
    if (Lobby* lobby = Lobby::getInstance())
        lobby->playTutorialStep2();
}

void PopupProfile::cbHideStart()
{
    if (Lobby* lobby = Lobby::getInstance())
        lobby->resetTutorialStep2();
}

// Can be called repeatedly: a button that already hangs under m_root is skipped, as is one that
// does not exist.
void PopupProfile::resetPlayTutorialStep2()
{
    for (const platform::DisplayObjectPtr& b : std::initializer_list<platform::DisplayObjectPtr>{btnUpload, btnEdit.root}) {
        if (!b || !m_root || b->parent() == m_root.get())
            continue;
        // The position has to be converted before addChild, while the button still has its old
        // parent. It goes through global coordinates, so the button stays where it is on screen
        // although the two parents have different origins.
        QPointF at(b->x(), b->y());
        if (platform::DisplayObjectContainer* lifted = b->parent())
            at = m_root->globalToLocal(lifted->localToGlobal(at));
        m_root->addChild(b);
        b->setPosition(at.x(), at.y());
        // Makes the button answer taps again, whatever state it was in while it was away from the
        // card.
        b->setTouchable(true);
    }
}

// Starts loading the card of one player. The result arrives later through applyReply, and the busy
// overlay stays up until an answer or a failure takes it down.
void PopupProfile::callAPi(int userId)
{
    _userId = userId;
    UserInfo* me = preloader ? preloader->userInfo() : nullptr;
    // Without a signed-in record no card counts as the own one, so the request then names the
    // player.
    m_own = me && userId == me->UserID();
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    IWebService::Params params{QJsonObject{{"an", "gu"}}};
    // The own card is asked for by the action alone; for another player the id goes along as text.
    if (!m_own)
        params << QJsonObject{{"vui", QString::number(userId)}};
    if (popupManager)
        popupManager->showWaiting();
    if (!ws) {
        // Posted rather than called, so the failure reaches the player after callAPi has returned,
        // as a network answer would. onUploadFailed removes the overlay shown above.
        platform::post(m_guard.wrap([this] { onUploadFailed(QString()); }));
        return;
    }
    // Copied because the reply may come when the card no longer exists; the lambda must not read
    // members until the guard has been tested.
    const bool own = m_own;
    IPreloader* hub = preloader;
    ws->call(params, [this, guard = m_guard.ticket(), own, hub](const WebReply& reply) {
        if (!reply.received()) {
            if (!guard.valid())
                return;
            if (popupManager) {
                popupManager->hideWaiting();
                popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
            }
            avatar->setVisible(false);
            return;
        }
        // Empty when the reply was not handled, which below means that there is nothing to show.
        const auto d = reply.handled() ? reply.dataObject() : std::nullopt;
        UserInfo* me = hub ? hub->userInfo() : nullptr;
        // A late reply of the own card still refreshes the signed-in record.
        if (d && own && me && d->int32(K::USER_ID) == me->UserID() && !guard.valid()) {
            applyToSignedIn(*me, d->raw());
            return;
        }
        if (!guard.valid())
            return;
        if (popupManager)
            popupManager->hideWaiting();
        if (!d) {
            if (popupManager) {
                popupManager->hideAllPopup();
                // For the own card the reply's own notice code is shown, for another player's card
                // the general code for a missing answer.
                popupManager->showNotifyByErrorCode(own ? reply.noticeCode() : K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
            }
            avatar->setVisible(false);
            return;
        }
        applyReply(d->raw());
    });
}

// Writes the reply into the record it belongs to and then shows that record. What is compared is
// the id in the reply, not the one asked for, unless the reply leaves it out.
void PopupProfile::applyReply(const QJsonObject& d)
{
    UserInfo* me = preloader ? preloader->userInfo() : nullptr;
    // ReplyFields returns optionals, so a missing number can be told from a real 0.
    const ReplyFields fields(d);
    // A card without an id is the one asked for.
    const int shownId = fields.int32(K::USER_ID).value_or(m_own && me ? me->UserID() : _userId);
    // A plain pointer that owns nothing: it refers either to the shared signed-in record or to
    // m_other, which lives until the next reply about another player or until teardown.
    UserInfo* record = nullptr;
    if (me && shownId == me->UserID()) {
        applyToSignedIn(*me, d);
        record = me;
    } else {
        // Another player's values stay on this card (an absent balance shows 0).
        m_other = std::make_unique<UserInfo>(me ? me->ChannelID() : 0, preloader);
        m_other->setBalance(fields.number(K::COIN).value_or(0), fields.int32(K::VIP_LEVEL).value_or(0));
        record = m_other.get();
    }
    // These values are written for both kinds of record, so opening the own card also refreshes
    // the shared name, avatar and VIP data.
    record->setDisplayName(json::textOr(d, K::DISPLAY_NAME));
    record->setUserID(shownId);
    record->setAvatar(json::textOr(d, K::AVATAR_URL));
    record->setVipImage(json::textOr(d, K::VIP_IMAGE_INFO));
    record->setVipName(json::textOr(d, K::VIP_NAME_INFO));
    // Editing is offered only when the record shown is the signed-in player's.
    updateData(record, record == me);
    // Undoes the hiding after an earlier failed request. updateData shows the avatar only for a
    // non-empty address, so a player without a picture depends on this line.
    avatar->setVisible(true);
}

// The edit form also calls this with the defaults after a successful change, to read the signed-in
// record again without a request.
void PopupProfile::updateData(UserInfo* data, bool editable)
{
    if (isDestroyed())
        return;
    UserInfo* me = preloader ? preloader->userInfo() : nullptr;
    UserInfo* record = data ? data : me;
    if (!record)
        return;
    // An empty address leaves the picture that is already there. The lobby header follows only
    // when the record is the signed-in player's, so looking at somebody else does not change it.
    if (!record->rawAvatar().isEmpty()) {
        avatar->setVisible(true);
        avatar->load(record->rawAvatar(), false);
        if (record == me)
            if (Lobby* lobby = Lobby::getInstance(); lobby && lobby->header)
                lobby->header->updateAvatar(record->rawAvatar());
    }
    txtId->setText(QString::number(record->UserID()));
    // Has to follow setText, since the layout measures the new id.
    layOutIdLine();
    if (auto line = m_root->getChildByName("idLine"))
        line->setVisible(true);
    // Another player's card has no last sign-in of its own: the line stays hidden.
    txtLastLogin->setText(record->LastLogin());
    txtLastLogin->setVisible(!record->LastLogin().isEmpty());
    txtLastLoginLabel->setVisible(!record->LastLogin().isEmpty());
    txtName->setText(record->DisplayName());
    // The font follows the script of the name itself, not the language of the interface, because a
    // name may be written in another script.
    kit::styleByScript(*txtName, record->DisplayName(), kit::styles(30, 26, 26, Qt::white, QStringLiteral("left")));
    txtCoin->setText(StringUtils::formatCoin(record->Coin()));
    if (editable && AppInfo::getInstance().hasLogin()) {
        btnUpload->setVisible(true);
        btnEdit.root->setVisible(true);
        // CanUpdate decides both buttons together. While it is true, the edit button opens the
        // full form, which sets a password itself, so the password button is hidden; once it is
        // false, the short form and the password button take over.
        _isShowFullEditProfile = record->CanUpdate();
        btnChangePass.root->setVisible(!record->CanUpdate());
    }
}

// Made at the first use and kept for later ones. The result is null while the card's own layer is
// not on the display list, so callers test it.
PopupManager* PopupProfile::subPopupManager()
{
    if (_subPopupManager)
        return _subPopupManager.get();
    if (!popupManager || !popupManager->parent())
        return nullptr;
    _subPopupManager = std::make_shared<PopupManager>(preloader, Lobby::getInstance());
    AppInfo::getInstance().scaleToScreen(*_subPopupManager);
    auto* parent = popupManager->parent();
    // Inserted directly above the card's layer: with that layer at index 3, the new one goes to 4
    // and whatever was above moves up by one.
    parent->addChildAt(_subPopupManager, parent->getChildIndex(popupManager) + 1);
    return _subPopupManager.get();
}

// There are two ways to a picture, chosen by the manifest: the avatar chooser on the layer above
// the card, or the device's gallery. Both come back through guarded callbacks, as the player can
// close the card in the meantime.
void PopupProfile::onTouchCamera()
{
    if (!m_own)
        return;
    auto done = m_guard.wrap([this](const QVariantMap& data) { onPicked(data); });
    auto failed = m_guard.wrap([this](const QVariantMap& data) { onPickFailed(data); });
    if (json::isTruthy(LobbyManifest::get().value("OpenAvatarGIF"))) {
        if (PopupManager* sub = subPopupManager())
            sub->showPopupUploadAvatar(
                // The chooser hands the pick over as JSON, its bytes as Base64, as the GIF picker does.
                m_guard.wrap([this](const QJsonValue& v) {
                    QVariantMap data = v.toObject().toVariantMap();
                    // Replaces the Base64 text with the raw bytes, so onPicked reads the same kind
                    // of map from both ways.
                    data.insert("byteArray", QByteArray::fromBase64(v.toObject().value("byteArray").toString().toLatin1()));
                    onPicked(data);
                }),
                m_guard.wrap([this](const QJsonValue& v) { onPickFailed(v.toObject().toVariantMap()); }),
                m_guard.wrap([this] {
                    if (PopupManager* sub = subPopupManager())
                        sub->showPopupSelecteAvatar(
                            m_guard.wrap([this](const QJsonValue& v) {
                                // Picks from this list skip onPicked and its test of the file
                                // name; they are always handled as GIF.
                                upload(QByteArray::fromBase64(v.toObject().value("bytes").toString().toLatin1()), true);
                            }),
                            m_guard.wrap([this](const QJsonValue& v) { onUploadFailed(v.toString()); }));
                }));
        // Without this return the gallery would open behind the chooser.
        return;
    }
    if (IDeviceInfo* device = preloader ? preloader->deviceInfo() : nullptr)
        device->openMyGallery(done, failed, AVATAR_LIMIT, false);
}

// The overlay goes up before the check, because decoding and sending both take time; the failure
// handler or the reply in send() hides it again.
void PopupProfile::onPicked(const QVariantMap& data)
{
    if (popupManager)
        popupManager->showWaiting();
    // The file name alone decides the expected kind: "cat.gif" is treated as GIF, a name without
    // ".gif" as PNG. upload() then compares this with the actual bytes.
    upload(data.value("byteArray").toByteArray(), data.value("fileName").toString().contains(QLatin1String(".gif")));
}

// onPicked has not run at this point, so there is no overlay to hide and a toast is enough.
// Without a language manager it shows the raw message.
void PopupProfile::onPickFailed(const QVariantMap& data)
{
    const QString key = data.value("message").toString();
    ToastManager* toasts = preloader ? preloader->toastManager() : nullptr;
    if (toasts)
        toasts->show(languageManager ? languageManager->textGeneral(key) : key, 3, QPointF(640, 720), QPointF(640, 360));
}

void PopupProfile::upload(const QByteArray& bytes, bool isGIF)
{
    // Empty input is refused before the decoder is started.
    if (bytes.isEmpty()) {
        onUploadFailed("key_invalid_file");
        return;
    }
    // Checked before it is sent, off the application thread: it is the kind
    // of picture its data URL names, within the picture limits, and decodes.
    const QByteArray format = platform::readPictureHeader(bytes).format;
    // Only the success of the decoding matters, not the image, hence the 1 x 1 size. The bytes are
    // captured by value to keep them alive until the worker is done, and the guard drops the
    // result if the card has gone.
    platform::decodePictureOffThread(bytes, QSize(1, 1), m_guard.wrap([this, bytes, isGIF, format](const platform::Result<QImage>& picture) {
        // Both tests must pass. GIF bytes with isGIF false decode well, but "gif" is not "png", so
        // they are refused as NotAPicture and the player reads key_avatar_not_picture.
        if (!picture || format != (isGIF ? "gif" : "png"))
            return onUploadFailed(uploadRefusalKey(picture ? platform::picture::NotAPicture : picture.code()));
        send(bytes, isGIF);
    }));
}

// A code other than the two size limits falls through to the general "not a picture" key.
QString PopupProfile::uploadRefusalKey(const QString& code)
{
    if (code == platform::picture::TooLarge)
        return QStringLiteral("key_file_exceed_1mb");
    if (code == platform::picture::TooManyPixels)
        return QStringLiteral("key_avatar_too_many_pixels");
    return QStringLiteral("key_avatar_not_picture");
}

void PopupProfile::send(const QByteArray& bytes, bool isGIF)
{
    IDeviceInfo* device = preloader ? preloader->deviceInfo() : nullptr;
    // A missing device and a failed conversion both give an empty string, so the one test below
    // covers them.
    const QString base64 = device ? device->getBase64FromByteArray(bytes) : QString();
    if (base64.isEmpty()) {
        onUploadFailed("key_invalid_file");
        return;
    }
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws) {
        onUploadFailed("key_invalid_file");
        return;
    }
    const QString dataUrl = (isGIF ? QStringLiteral("data:image/gif;base64,") : QStringLiteral("data:image/png;base64,")) + base64;
    IPreloader* hub = preloader;
    IWebService::CallOptions upload;
    // The picture travels in the upload body, while the action stays in the ordinary parameters.
    upload.uploadBody = IWebService::Params{QJsonObject{{"atd", dataUrl}}};
    ws->call(
        {QJsonObject{{"an", "uam"}}},
        [this, guard = m_guard.ticket(), hub](const WebReply& reply) {
            const QString picture = reply.data().text("imp").value_or(QString());
            // Success needs the right code, a handled reply and a picture address. A reply that
            // lacks the address counts as a failure, so the record never receives an empty one
            // here.
            const bool ok = reply.codeIs(K::SUCCESS) && reply.handled() && !picture.isEmpty();
            if (ok) {
                // Also after the card is gone: the record and the header take the new picture.
                if (UserInfo* me = hub ? hub->userInfo() : nullptr)
                    me->setAvatar(picture);
                if (Lobby* lobby = Lobby::getInstance())
                    lobby->initDataUser();
            }
            // The shared state above is updated first, on purpose without this test; from here on
            // the card's own members are used.
            if (!guard.valid())
                return;
            if (popupManager)
                popupManager->hideWaiting();
            if (ok) {
                if (UserInfo* me = preloader ? preloader->userInfo() : nullptr)
                    avatar->load(me->rawAvatar(), false);
                return;
            }
            // The transport's own words are not for the player.
            onUploadFailed("key_invalid_file");
        },
        std::move(upload));
}

// Hides the overlay before it shows the message, so the player can reach the notice. An empty
// argument selects key_invalid_file.
void PopupProfile::onUploadFailed(const QString& keyOrText)
{
    if (popupManager)
        popupManager->hideWaiting();
    IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr;
    const QString text = languageManager ? languageManager->textGeneral(keyOrText.isEmpty() ? "key_invalid_file" : keyOrText)
                                         : keyOrText;
    if (notify)
        notify->showNotifyAccept(text, {});
}

void PopupProfile::onTouchCopy()
{
    if (QClipboard* board = QGuiApplication::clipboard())
        board->setText(QString::number(_userId));
    // The id is copied on each tap, but only one notice floats at a time; the flag is cleared when
    // its animation ends.
    if (_isTouchedCopy)
        return;
    _isTouchedCopy = true;
    copyNotice = std::make_shared<platform::Sprite>();
    auto back = kit::image(assetManager, "popup-profile/bg-black");
    back->setWidth(160);
    back->setHeight(44);
    copyNotice->addChild(back);
    auto label = kit::fitText(150, 40, QStringLiteral("Copied: ") + QString::number(_userId));
    label->setFormat(*kit::format(kit::LATIN, 22));
    label->setPosition(5, 2);
    copyNotice->addChild(label);
    // Starts centred at (830 - 160) / 2 = 335 and y 416 - 60 = 356. In one second the tween raises
    // it by 100 to 256 while it fades in.
    copyNotice->setPosition((CARD_W - 160) / 2, CARD_H - 60);
    copyNotice->setAlpha(0);
    m_root->addChild(copyNotice);
    auto tween = platform::Juggler::main().tween(copyNotice, 1.0, {{"alpha", 1}, {"y", copyNotice->y() - 100}},
                                                 platform::Transitions::EASE_OUT);
    // Removes the notice and opens the way for the next one. The guard matters because the tween
    // runs on the shared juggler.
    tween->onComplete = m_guard.wrap([this] {
        if (copyNotice)
            copyNotice->removeFromParent(true);
        copyNotice.reset();
        _isTouchedCopy = false;
    });
}

void PopupProfile::onTouchEdit()
{
    if (PopupManager* sub = subPopupManager()) {
        // The flag was set by updateData, which also makes this button visible, so it is known by
        // the time of a tap.
        if (_isShowFullEditProfile)
            sub->showPopupEditProfileFull();
        else
            sub->showPopupEditProfile();
    }
}

void PopupProfile::onTouchChangePassword()
{
    if (PopupManager* sub = subPopupManager())
        sub->showPopupChangePassword();
}

void PopupProfile::onTouchVip()
{
    if (PopupManager* sub = subPopupManager())
        sub->showPopupVipClub();
}

// Step 3 starts only when the card has left the screen completely.
void PopupProfile::cbHideComplete()
{
    if (Lobby* lobby = Lobby::getInstance())
        lobby->playTutorialStep3();
}

// Takes the card's animations off the main juggler, which would otherwise go on driving objects of
// a closed card.
void PopupProfile::teardown()
{
    if (m_coin)
        platform::Juggler::main().remove(m_coin->asAnimatable().get());
    if (copyNotice)
        platform::Juggler::main().removeTweens(copyNotice.get());
    if (avatar)
        avatar->dispose();
    // Frees the other player's record; pointers to it from applyReply must not be kept beyond
    // this.
    m_other.reset();
}

} // namespace mirvo::lobby
