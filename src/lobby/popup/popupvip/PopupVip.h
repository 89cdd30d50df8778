#pragma once

#include "general/contract/WebReply.h"
#include "lobby/popup/ContentGeneral.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace mirvo::lobby {

class PopupVip;

// The band under the header: current level, progress bar, next level.
class PanelSumary : public platform::Sprite {
public:
    PanelSumary(IPreloader* hub, PopupVip* popup);
    void updateVip(int level, double points);
    void updateProgressBar(double points, double threshold);

    std::shared_ptr<platform::Image> badgeNow, nameNow, badgeNext, nameNext, bar;
    std::shared_ptr<platform::Quad> barMask;
    std::shared_ptr<platform::TextField> value;
    double fraction = 0;
    int shownLevel = 0;

private:
    void setPair(const std::shared_ptr<platform::Image>& badge, const std::shared_ptr<platform::Image>& name, int level);
    IPreloader* m_hub;
    PopupVip* m_popup;
    double m_barWidth = 362;
};

// One cell of the benefits table.
class VipCell : public platform::LayoutGroup {
public:
    static constexpr int TypeVip = 1, TypeBonusTitle = 2, TypeBonusInfo = 3;
    // The borders the table draws: lines on the cell's own left and top edges.
    enum Border { BorderNone = 0, BorderLeft = 1, BorderTop = 3, BorderTopLeft = 5 };

    VipCell(IPreloader* hub, PopupVip* popup, double w, double h, int kind, const QString& value, int column = -1,
            int row = -1);
    void active();
    static Border borderFor(int column, int row);

    int kind, column, row;
    QString value;
    bool isActive = false;
    std::shared_ptr<platform::Quad> background;
    std::shared_ptr<platform::TextField> text; // value cells: lives in the table's text layer
    std::shared_ptr<platform::Image> help;
    std::shared_ptr<platform::DisplayObject> titleImage;
};

// A text bubble with a benefit's explanation over a transparent overlay.
class VipTooltip : public platform::Sprite {
public:
    explicit VipTooltip(IPreloader* hub);
    void show(double x, double y, const QString& key);
    void hide();
    void hideNow();
    bool busy = false;
    std::shared_ptr<platform::Quad> overlay;
    std::shared_ptr<platform::Image> bubble;
    std::shared_ptr<platform::TextField> label;

private:
    IPreloader* m_hub;
};

// The benefits table: a frozen header row of levels, a frozen title column
// of benefits and the value grid, which scroll together.
class PanelTable : public platform::Sprite {
public:
    static constexpr double CELL_HEIGHT = 74, CELL_TITLE_HEIGHT = 114, CELL_TITLE_WIDTH = 314;
    static constexpr unsigned LINE_COLOR = 0x842E2A;
    static constexpr double CORNER_RADIUS = 10;

    PanelTable(IPreloader* hub, PopupVip* popup);
    void updateData();
    void scrollToCurrentVip(int level);
    void destroy();

    double CELL_WIDTH = 124;
    double W = 1218;
    std::shared_ptr<platform::ScrollContainer> header, titles, grid;
    std::shared_ptr<platform::Sprite> panelText;
    std::shared_ptr<platform::Quad> thumbV, thumbH;
    std::vector<std::shared_ptr<VipCell>> headerCells, titleCells, valueCells;

private:
    void sync(platform::ScrollContainer* from);
    void placeThumbs();
    IPreloader* m_hub;
    PopupVip* m_popup;
    std::vector<std::shared_ptr<platform::DisplayObject>> m_parts;
    bool m_syncing = false;
};

// The VIP club: the player's level and progress, and the benefits of every
// level; a built-in table of nine levels stands in when the server fails.
class PopupVip : public ContentGeneral {
public:
    static double WIDTH();
    static double HEIGHT();
    static QJsonArray DataVipDefault();

    PopupVip(IPreloader* hub, PopupManager* manager);
    void cbShowStart() override;
    void cbHideComplete() override;
    QJsonObject getVipInfoById(int level) const;
    // The level of a level record (-1 without a whole "Vip"); the player's
    // level of the reply, else the player record's.
    static int levelOf(const QJsonObject& level);
    int userLevel() const;
    void showTooltip(double x, double y, const QString& key);
    PopupMain* getPopupMain() const { return popupMain; }

    QJsonArray dataVipInfo;
    QJsonObject userVipInfo;
    std::shared_ptr<PanelSumary> panelSumary;
    std::shared_ptr<PanelTable> panelTable;
    std::shared_ptr<VipTooltip> tooltip;
    std::shared_ptr<platform::Image> btnBack;

protected:
    void teardown() override;

private:
    void onReply(const WebReply& reply);
    void onFailed();
    void fill();
    QJsonObject defaultUser() const;
};

} // namespace mirvo::lobby
