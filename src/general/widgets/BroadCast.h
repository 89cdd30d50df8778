#pragma once

#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/Tween.h"

#include <deque>
#include <functional>

namespace mirvo {

// One scrolling announcement strip on top of the stage. Messages run right
// to left through a clipped window; messages given while one runs wait in
// a queue; when the queue runs out the strip takes itself away and is
// disposed. Callers keep it only through the shared handle: after the strip
// has gone, their handle points at a disposed, empty strip (isDisposed())
// and getInstance() makes a new one.
class BroadCast : public platform::Sprite {
public:
    BroadCast(platform::TexturePtr bgTexture = nullptr, platform::TextFormatPtr fontStyles = nullptr);
    ~BroadCast() override;

    static std::shared_ptr<BroadCast> getInstance(platform::TexturePtr bgTexture = nullptr,
                                                  platform::TextFormatPtr fontStyles = nullptr);
    static void stop();
    static bool hasInstance();

    void showBroadCast(const QString& notify, int repeatTime = 1, int speedTween = 180);

    const std::shared_ptr<platform::Sprite>& ctnMask() const { return _ctnMask; }
    int repeat() const { return _repeat; }
    const std::shared_ptr<platform::Image>& image() const { return _bgImage; }
    int speed() const { return _speed; }
    bool isDisposed() const { return m_disposed; }
    int queued() const { return static_cast<int>(_stackMessage.size()); }

    std::shared_ptr<platform::TextField> txtBroadcast;
    platform::TweenPtr tweenText;
    std::function<void()> onComplete;

    void dispose() override;

private:
    struct Message {
        QString msg;
        int repeat;
    };
    void runBroadcast(int speed);
    void onRunComplete();
    void setBackground(platform::TexturePtr texture);

    std::shared_ptr<platform::Image> _bgImage;
    std::shared_ptr<platform::Sprite> _ctnMask;
    int _repeat = 1;
    int _speed = 180;
    double _startX = 800;
    std::deque<Message> _stackMessage;
    bool m_disposed = false;
};

using BroadCastPtr = std::shared_ptr<BroadCast>;

} // namespace mirvo
