#pragma once

#include "lobby/popup/ContentGeneral.h"
#include "lobby/popup/ContentKey.h"

#include <QJsonValue>

#include <functional>

namespace mirvo::lobby {

// What a show operation hands the content it creates.
struct ContentArgs {
    double newCoin = 0;
    int typeBroadcast = 0;
    int newSpin = 0;
    bool flag = false; // roulette award; own profile; the payment centre's tutorial
    QJsonValue data;
    std::function<void(const QJsonValue&)> doneCallback;
    std::function<void(const QJsonValue&)> errorCallback;
    std::function<void()> onTouchGIF;
};

// The content of a field, new, of the class its key names (ContentTable.cpp).
ContentPtr makeContent(ContentField field, IPreloader* preloader, PopupManager* manager, const ContentArgs& args);

} // namespace mirvo::lobby
