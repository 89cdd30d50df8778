// The mirvo application: the start-up shell's entry.
#include "core/Main.h"
#include "platform/runtime/SharedStore.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mirvo"));
    int rc = 0;
    {
        mirvo::core::Main shell;
        rc = QApplication::exec();
    }
    platform::SharedStore::flushAll();
    return rc;
}
