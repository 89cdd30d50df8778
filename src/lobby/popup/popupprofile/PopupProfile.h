#pragma once

#include "general/state/UserInfo.h"
#include "lobby/popup/ContentGeneral.h"
#include "lobby/popup/kit/PopupArt.h"
#include "platform/display/MovieClip.h"
#include "platform/runtime/Async.h"

#include <QVariantMap>

namespace mirvo {
class AvatarGIF;
}

namespace mirvo::lobby {

class PopupManager;

// The profile card of the own or another player: avatar, id with copy,
// last sign-in, name, coins and VIP badge, loaded with "gu". The own card
// also changes the avatar ("uam") and opens the edit forms and the VIP club
// on a popup layer of its own above it.
class PopupProfile : public ContentGeneral {
public:
    static constexpr qint64 AVATAR_LIMIT = 500000;

    PopupProfile(IPreloader* preloader, PopupManager* popupManager);

    void callAPi(int userId);
    // Fills the card from a record (the signed-in user's when none).
    void updateData(UserInfo* data = nullptr, bool editable = true);
    void onTouchCamera();
    void onTouchCopy();
    void onTouchEdit();
    void onTouchChangePassword();
    void onTouchVip();
    // The picture of a pick: uploaded as GIF when the name says so.
    void onPicked(const QVariantMap& data);
    void onPickFailed(const QVariantMap& data);
    // The upload of a picture's bytes, checked first; the failure handler takes a key or a text.
    void upload(const QByteArray& bytes, bool isGIF);
    // The text key that says why a picture is not sent, by the picture's error code.
    static QString uploadRefusalKey(const QString& code);
    void onUploadFailed(const QString& keyOrText);

    void cbShowStart() override;
    void cbShowComplete() override;
    void cbHideStart() override;
    void cbHideComplete() override;
    // Takes back the upload and edit buttons from the tutorial's overlay.
    void resetPlayTutorialStep2();

    PopupManager* subPopupManager();
    int userId() const { return _userId; }
    bool isOwnCard() const { return m_own; }

    int _userId = 0;
    bool _isShowFullEditProfile = false;
    bool _isTouchedCopy = false;
    using ContentGeneral::_subPopupManager;

    std::shared_ptr<AvatarGIF> avatar;
    std::shared_ptr<platform::Image> btnUpload;
    kit::LabelButton btnEdit, btnChangePass;
    std::shared_ptr<platform::Image> btnCopy, iconVip;
    std::shared_ptr<platform::TextField> txtIdLabel, txtId, txtLastLoginLabel, txtLastLogin, txtName, txtCoin;
    std::shared_ptr<platform::Sprite> copyNotice;

protected:
    void onUpdateLanguage(platform::Event*) override;
    void teardown() override;

private:
    void build();
    void layOutIdLine();
    void applyReply(const QJsonObject& d);
    // What a "gu" reply of the own card changes in the signed-in record.
    static void applyToSignedIn(UserInfo& me, const QJsonObject& d);
    // The "uam" call with a checked picture.
    void send(const QByteArray& bytes, bool isGIF);

    std::shared_ptr<platform::Sprite> m_root;
    platform::MovieClipPtr m_coin;
    std::unique_ptr<UserInfo> m_other; // another player's record
    bool m_own = true;
    bool m_placed = false;
};

} // namespace mirvo::lobby
