#pragma once

#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/ui/LayoutGroup.h"

#include <functional>
#include <memory>
#include <vector>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

class PopupMail;

// One page number of the page bar.
class PageItem : public platform::LayoutGroup {
public:
    PageItem(IPreloader* hub, int index, bool active);
    int _index = 0;
    bool isActive = false;
    std::function<void(PageItem&)> onTouch;
    std::shared_ptr<platform::TextField> label;
};

// The mail page bar: at most five page numbers (all pages below five, else a
// window of three, an ellipsis and the last two, or the last five), with a
// previous and a next arrow.
class PanelPagination : public platform::Sprite {
public:
    struct Window {
        std::vector<int> first, second;
        bool ellipsis = false;
    };
    static Window windowFor(int totalPage, int active);

    PanelPagination(IPreloader* hub, PopupMail* popup);
    void updateTotalPage(double totalRows, int maxItem, int indexActive);
    void destroy();

    int _totalPage = 0;
    int _indexActive = 0;
    std::shared_ptr<platform::Image> _btnPre, _btnNext, _txtThreeDot;
    std::shared_ptr<platform::Sprite> _panelDot;
    std::vector<std::shared_ptr<PageItem>> items;

private:
    void changePage(int index);
    void updateArrows();
    IPreloader* m_hub;
    PopupMail* m_popup;
};

} // namespace mirvo::lobby
