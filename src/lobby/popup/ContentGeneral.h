#pragma once

#include "general/contract/ComponentGeneral.h"

#include <QJsonObject>
#include <QString>

#include <memory>

namespace mirvo::lobby {

class PopupMain;
class PopupManager;

// Base of every Lobby popup content: its id, title, the frame size it wants,
// the frame it sits in, show and hide hooks, soft-keyboard hooks and the
// teardown in two steps (dispose marks, destroy frees once the hide ends).
class ContentGeneral : public ComponentGeneral {
public:
    ContentGeneral(IPreloader* preloader, PopupManager* popupManager, const QString& pathJson = {},
                   const QJsonObject* dataJson = nullptr);
    ~ContentGeneral() override;

    unsigned id = 0;
    QString title;
    bool isShowTitle = true;

    double backgroundWidth() const { return _backgroundWidth; }
    double backgroundHeight() const { return _backgroundHeight; }
    void setBackgroundSize(double width, double height);
    void addPopupMain(PopupMain* popupMain) { this->popupMain = popupMain; }

    virtual void cbShowComplete() {}
    virtual void cbShowStart();
    virtual void cbHideComplete();
    virtual void cbHideStart() {}
    virtual void tweenPositionPopupInput() {}
    virtual void resetPositionPopupInput() {}
    // Frees the content: stops its tweens, removes its children, leaves the
    // frame and empties its field in the layer. Safe to call twice.
    virtual void destroy();
    // Marks the content; freeing is destroy's work.
    virtual void dispose() { isDispose = true; }

    bool isMarked() const { return isDispose; }
    bool isDestroyed() const { return m_destroyed; }
    PopupManager* manager() const { return popupManager; }
    // The layer's field this content lives in (set by the layer that made it).
    QString field;

protected:
    virtual void init(const QJsonObject* data = nullptr);

    PopupManager* popupManager = nullptr;
    PopupMain* popupMain = nullptr;
    bool doneInit = false;
    bool isDispose = false;

private:
    double _backgroundWidth = 0;
    double _backgroundHeight = 0;
    bool m_destroyed = false;
};

using ContentPtr = std::shared_ptr<ContentGeneral>;

} // namespace mirvo::lobby
