#pragma once

#include "platform/extensions/SocialSignIn.h"

#include <vector>

namespace platform {

// Sign-in services for tests: available unless the test says otherwise,
// they record what they were asked and answer only when the test says so,
// through the event loop like a device.
class ScriptedFacebookSignIn : public FacebookSignIn {
public:
    bool isAvailable() const override { return available; }
    void logInWithReadPermissions(const QStringList& permissions) override { logIns.push_back(permissions); }
    std::optional<AccessToken> currentAccessToken() const override { return token; }
    std::optional<Profile> currentProfile() const override { return profile; }

    // Test side.
    void succeed(const QString& tokenText, const QString& userId, const QString& name)
    {
        token = AccessToken{tokenText, userId};
        profile = Profile{name};
        postOutcome(Outcome::Success);
    }
    void succeedWithoutToken()
    {
        token.reset();
        profile.reset();
        postOutcome(Outcome::Success);
    }
    void cancel() { postOutcome(Outcome::Cancel); }
    void fail() { postOutcome(Outcome::Error); }

    bool available = true;
    std::optional<AccessToken> token;
    std::optional<Profile> profile;
    std::vector<QStringList> logIns;
};

class ScriptedGoogleSignIn : public GoogleSignIn {
public:
    bool isAvailable() const override { return available; }
    void setup(const Options& options) override { setups.push_back(options); }
    void signIn() override { ++signIns; }

    void signedIn(const QString& idToken) { postOutcome(Outcome::SignedIn, idToken); }
    void fail() { postOutcome(Outcome::Error, QString()); }

    bool available = true;
    std::vector<Options> setups;
    int signIns = 0;
};

} // namespace platform
