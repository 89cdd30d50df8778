#include "platform/extensions/PickedFile.h"

#include <QFileDialog>
#include <QFileInfo>

namespace platform {

PickedFile PickedFile::fromPath(const QString& filePath)
{
    const QFileInfo info(filePath);
    PickedFile file;
    file.name = info.fileName();
    file.path = info.absoluteFilePath();
    file.size = info.size();
    return file;
}

void openFileDialog(const QString& title, const QString& folder, const QString& filter,
                    std::function<void(const QString& path)> onDone)
{
    auto* dialog = new QFileDialog(nullptr, title, folder, filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    auto done = std::make_shared<std::function<void(const QString&)>>(std::move(onDone));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done](const QString& path) {
        if (auto cb = std::exchange(*done, nullptr))
            cb(path);
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [done](int) {
        if (auto cb = std::exchange(*done, nullptr))
            cb(QString());
    });
    dialog->open();
}

} // namespace platform
