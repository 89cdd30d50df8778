#pragma once

#include "lobby/popup/ContentGeneral.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <map>

namespace mirvo::lobby {

// What a show operation hands the content it creates.
struct ContentArgs {
    double newCoin = 0;
    int typeBroadcast = 0;
    int newSpin = 0;
    bool flag = false; // roulette award; own profile
    QJsonValue data;
    std::function<void(const QJsonValue&)> doneCallback;
    std::function<void(const QJsonValue&)> errorCallback;
    std::function<void()> onTouchGIF;
};

using ContentFactory = std::function<ContentPtr(IPreloader*, PopupManager*, const ContentArgs&)>;

// The factories of the popup contents, by the layer's field name
// ("contentLogin", "contentMail", ...). Every field starts with its least
// form (ContentTable.cpp); a content of its own replaces it with set().
class ContentRegistry {
public:
    static void set(const QString& field, ContentFactory factory);
    static ContentPtr make(const QString& field, IPreloader* preloader, PopupManager* manager, const ContentArgs& args);
    static bool has(const QString& field);
    // Every field back to its built-in content (tests).
    static void restoreDefaults();

private:
    static std::map<QString, ContentFactory>& table();
};

// Operations a few contents offer the layer beyond the content contract.
class IBannerContent {
public:
    virtual ~IBannerContent() = default;
    virtual void addDataBanner(const QJsonArray& list) = 0;
    std::function<void()> cbBannerAfterLoad;
};
class IParserDataContent {
public:
    virtual ~IParserDataContent() = default;
    virtual void parserData(const QJsonValue& data, const QJsonValue& dataRecieve) = 0;
};
class IProfileContent {
public:
    virtual ~IProfileContent() = default;
    virtual void callAPi(int userId) = 0;
};
class IBuyIAPContent {
public:
    virtual ~IBuyIAPContent() = default;
    bool isPlayTutorial = false;
    virtual void playTutorialStep4() {}
    virtual void resetPlayTutorialStep4() {}
};

} // namespace mirvo::lobby
