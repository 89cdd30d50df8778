#include "lobby/popup/popuplogin/RememberPass.h"

#include "general/state/AppInfo.h"

namespace mirvo::lobby {

namespace {
constexpr auto RECORD = "remember_pass";
}

bool RememberPass::getIsRememberPass() { return AppInfo::getInstance().getIsRememberPass(); }

void RememberPass::saveIsRememberPass(bool value)
{
    AppInfo& app = AppInfo::getInstance();
    app.setIsRememberPass(value);
    (void)app.saveValueSetting(); // a write that cannot happen now is noted by the store
}

std::optional<QJsonObject> RememberPass::getData()
{
    AppInfo& app = AppInfo::getInstance();
    const QJsonValue stored = app.settingStorage().get(RECORD);
    if (!stored.isObject())
        return std::nullopt;
    const QJsonObject record = stored.toObject();
    if (record.contains("pass")) {
        // Left by an earlier version in the clear: into the protected store.
        app.setRememberPass(QJsonObject{{"username", record.value("username").toString()},
                                        {"pass", record.value("pass").toString()}});
        (void)app.saveValueSetting(); // the store notes a write that cannot happen now
    }
    return app.getRememberPass();
}

void RememberPass::save(const QString& username, const QString& pass)
{
    AppInfo& app = AppInfo::getInstance();
    app.setRememberPass(QJsonObject{{"username", username}, {"pass", getIsRememberPass() ? pass : QString()}});
    (void)app.saveValueSetting(); // a write that cannot happen now is noted by the store
}

void RememberPass::forgetPassword()
{
    const auto record = getData();
    if (!record)
        return;
    AppInfo& app = AppInfo::getInstance();
    app.setRememberPass(QJsonObject{{"username", record->value("username").toString()}, {"pass", QString()}});
    (void)app.saveValueSetting(); // a write that cannot happen now is noted by the store
}

} // namespace mirvo::lobby
