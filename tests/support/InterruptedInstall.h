#pragma once

// Installs `patch` over `module` (version `from` to `to`) in a child process
// that is killed between the installer's two renames: the installed folder is
// moved aside and the new one not yet in, as a power cut would leave them.
#include "general/delivery/PackageInstaller.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace testsupport {

inline void installKilledBetweenRenames(const QByteArray& patch, const QString& root, const QString& module, int from,
                                        int to)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        [&] {
            mirvo::PackageInstaller::stepHook() = [](const char* step, const QString&, int) {
                if (QLatin1String(step) == QLatin1String(mirvo::PackageInstaller::BETWEEN_RENAMES))
                    ::raise(SIGKILL);
            };
            mirvo::PackageInstaller::Options o;
            o.threads = 1;
            o.patchesVersion = from;
            o.version = to;
            (void)mirvo::PackageInstaller::install(patch, root, module, o);
            std::_Exit(0);
        }(),
        ::testing::KilledBySignal(SIGKILL), "");
}

} // namespace testsupport
