/*
 * Stands in for popup contents with a dark panel and a name label, built once per content. The two
 * full-screen covers are laid out in the constructor from the screen size; a Box waits for
 * cbShowStart, when the frame's background size can be read, and m_laidOut stops a second layout.
 */
#include "lobby/popup/LeastContent.h"

#include "general/state/AppInfo.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"

namespace mirvo::lobby {

LeastContent::LeastContent(IPreloader* preloader, PopupManager* manager, unsigned contentId, const QString& contentTitle,
                           const QString& contentName, Cover cover)
    : ContentGeneral(preloader, manager), name(contentName), m_cover(cover)
{
    id = contentId;
    title = contentTitle;
    isShowTitle = !contentTitle.isEmpty();
    const QPointF screen = AppInfo::getInstance().getPointPositionToScreen(1280, 720);
    // The origin stays at the content's centre, so the panel reaches half a screen each way from
    // it. The -10 works against the 10 units PopupMain::show adds to the frame's rest.
    if (cover == Cover::AroundCentre) {
        setPosition(-screen.x() / 2, -screen.y() / 2 - 10);
        layOut(screen.x(), screen.y());
    } else if (cover == Cover::WholeScreen) {
        setY(-10);
        layOut(screen.x(), screen.y());
    }
    doneInit = true;
}

void LeastContent::cbShowStart()
{
    ContentGeneral::cbShowStart();
    // A framed content learns its box from the layer only before its first show.
    if (m_cover == Cover::Box && !m_laidOut && backgroundWidth() > 0 && backgroundHeight() > 0)
        layOut(backgroundWidth(), backgroundHeight());
}

void LeastContent::layOut(double width, double height)
{
    m_laidOut = true;
    if (m_cover != Cover::Box) {
        auto panel = std::make_shared<platform::Quad>(width, height, QColor(12, 24, 40));
        panel->setAlpha(0.92);
        addChild(panel);
    }
    platform::TextFormat f;
    f.font = QStringLiteral("UTM Neo Sans Intel");
    f.size = 30;
    f.color = Qt::white;
    auto label = std::make_shared<platform::TextField>(width, 60, name, platform::makeTextFormat(f));
    // Half of the label's 60 height above the middle: a height of 400 puts it at 170 to 230.
    label->setY(height / 2 - 30);
    label->setTouchable(false);
    addChild(label);
}

LeastBanner::LeastBanner(IPreloader* preloader, PopupManager* manager)
    : LeastContent(preloader, manager, 3, QString(), QStringLiteral("PopupBanner"))
{
}

void LeastBanner::addDataBanner(const QJsonArray& banners)
{
    // Stored even when empty, so an empty list also replaces the previous one.
    list = banners;
    if (banners.isEmpty())
        return;
    // The callback is looked up when the posted step runs, so it may still be set after this call
    // in the same turn. The guard is there because the step captures this.
    platform::post(m_guard.wrap([this] {
        if (cbBannerAfterLoad)
            cbBannerAfterLoad();
    }));
}

void LeastParserData::parserData(const QJsonValue& data, const QJsonValue& dataRecieve)
{
    lastData = data;
    lastReply = dataRecieve;
}

} // namespace mirvo::lobby
