#pragma once

#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonObject>

#include <functional>
#include <memory>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

class PopupMail;

// The card of one mail over the mail list: its title and its HTML content,
// where the support-messenger placeholder becomes the messenger link. Opens
// and closes in 0.1 s; a second open or close meanwhile is the body's to drop.
class PanelMailDetail : public platform::LayoutGroup {
public:
    static inline const QString LINK_PLACEHOLDER = QStringLiteral("||linktele||");

    PanelMailDetail(IPreloader* hub, PopupMail* popup);
    void show(const QJsonObject& detail);
    void hide();
    void destroy();

    std::shared_ptr<platform::Quad> overlayDetail;
    std::shared_ptr<platform::LayoutGroup> btnBack;
    std::shared_ptr<platform::Label> content;
    std::shared_ptr<platform::TextField> titleLabel;
    std::shared_ptr<platform::ScrollContainer> scroll;
    bool _isBusy = false;
    bool contentOpensMessenger = false;

    std::function<void()> onTouchBtnBack;
    std::function<void()> onShowComplete;
    std::function<void()> onHideStart;
    std::function<void()> onHideComplete;

private:
    IPreloader* m_hub;
    std::shared_ptr<platform::Sprite> m_card;
};

} // namespace mirvo::lobby
