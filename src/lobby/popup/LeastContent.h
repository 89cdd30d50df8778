#pragma once

#include "lobby/popup/ContentRegistry.h"
#include "platform/runtime/Async.h"

#include <QJsonArray>

namespace mirvo::lobby {

// The least form of a popup content whose own subsystem is not built yet:
// its id and title, the placement its contract asks for (the whole screen
// for the contents shown with 0 × 0 or the whole-screen size) and a label
// naming it.
class LeastContent : public ContentGeneral {
public:
    enum class Cover { Box, WholeScreen, AroundCentre };
    LeastContent(IPreloader* preloader, PopupManager* manager, unsigned id, const QString& title,
                 const QString& name, Cover cover = Cover::Box);

    const QString name;

    void cbShowStart() override;

protected:
    void layOut(double width, double height);
    Cover m_cover;
    bool m_laidOut = false;
};

class LeastBanner : public LeastContent, public IBannerContent {
public:
    LeastBanner(IPreloader* preloader, PopupManager* manager);
    // Without pictures to load the banner is ready on the next turn; an empty
    // list never shows.
    void addDataBanner(const QJsonArray& list) override;
    QJsonArray list;

private:
    platform::LifetimeGuard m_guard;
};

class LeastParserData : public LeastContent, public IParserDataContent {
public:
    using LeastContent::LeastContent;
    void parserData(const QJsonValue& data, const QJsonValue& dataRecieve) override;
    QJsonValue lastData, lastReply;
};

class LeastProfile : public LeastContent, public IProfileContent {
public:
    using LeastContent::LeastContent;
    void callAPi(int userId) override { requestedUserId = userId; }
    int requestedUserId = 0;
};

class LeastBuyIAP : public LeastContent, public IBuyIAPContent {
public:
    using LeastContent::LeastContent;
};

} // namespace mirvo::lobby
