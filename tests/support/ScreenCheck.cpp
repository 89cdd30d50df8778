/*
 * Saves a screen's picture and then audits its display tree, turning an unsaved file or a layout
 * finding into a test failure. Both checks are EXPECTs, so a picture that cannot be saved does not
 * keep the audit from running.
 */
#include "support/ScreenCheck.h"

#include "platform/display/DisplayObject.h"
#include "platform/display/Screenshot.h"

#include <gtest/gtest.h>

namespace testsupport {

const QStringList& screenLanguages()
{
    static const QStringList codes{"vi", "en", "ph", "km", "my"};
    return codes;
}

void checkScreen(const QString& module, const QString& screen, const QString& language, const QImage& shot,
                 const platform::DisplayObject& root, LayoutAudit audit)
{
    const QString name = screen + QLatin1Char('_') + language;
    const QString saved = platform::Screenshot::save(shot, name, platform::Screenshot::folder() + QLatin1Char('/') + module);
    EXPECT_FALSE(saved.isEmpty()) << "cannot save " << name.toStdString();
    const auto findings = audit.run(root);
    EXPECT_TRUE(findings.empty()) << LayoutAudit::report(module + QLatin1Char('/') + screen, language, findings).toStdString();
}

} // namespace testsupport
