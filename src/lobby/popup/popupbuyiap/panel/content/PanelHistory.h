#pragma once

#include "general/contract/IPreloader.h"
#include "general/contract/WebReply.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonObject>

namespace mirvo::lobby {

class PopupBuyIAP;
class PopupManager;

// The payment centre's coin history tab: all entries of its first good
// "glhc" reply, kept for the panel's life.
class PanelHistory : public platform::Sprite {
public:
    PanelHistory(IPreloader* preloader, PopupBuyIAP* popupBuyIAP);
    void getApiData();
    void getApiSuccess(const WebReply& reply);
    void dispose() override;

    int rowCount() const;
    bool noDataShown() const { return _noDataText && _noDataText->visible(); }
    std::shared_ptr<platform::ScrollContainer> _scrollContainer;

private:
    void getApiFail();
    IPreloader* preloader;
    PopupBuyIAP* popupBuyIAP;
    PopupManager* popupManager;
    double m_width, m_height;
    std::vector<double> m_columns;
    std::shared_ptr<platform::Image> _bgHeader;
    std::shared_ptr<platform::TextField> _noDataText;
    // The first good reply, shown again for the centre's life.
    std::optional<WebReply> _apiData;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::lobby
