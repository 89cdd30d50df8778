#pragma once

#include <QString>

namespace mirvo::core {

// What the build fixed for the shell: the embedded configuration record and
// the two addresses of the remote configuration.
struct ShellBuildConfig {
    static QString embedConfig();
    static QString configUrl();
    static QString backupConfigUrl();
    // Development builds accept loopback http for the portal's addresses.
    static bool isDevelopment();
    static QString appVersionNumber();
};

} // namespace mirvo::core
