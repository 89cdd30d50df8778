#include "platform/extensions/PickedFile.h"

#include <QCoreApplication>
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

void FilePicker::requestPermission() { deliverPermission(true); }

void FilePicker::deliver(Answer answer)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = std::weak_ptr<int>(m_alive), answer = std::move(answer)] {
            if (alive.expired())
                return;
            auto listener = m_listener;
            if (listener)
                listener(answer);
        },
        Qt::QueuedConnection);
}

void FilePicker::deliverPermission(bool granted)
{
    Answer a;
    a.type = Answer::Type::Permission;
    a.granted = granted;
    deliver(a);
}

void FilePicker::deliverPick(PickedFile file)
{
    Answer a;
    a.type = Answer::Type::Selected;
    a.file = std::move(file);
    deliver(a);
}

void FilePicker::openFileDialog(const QString& title, const QString& folder, const QString& filter)
{
    auto* dialog = new QFileDialog(nullptr, title, folder, filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // One answer: the file, or a cancel when the dialog closes without one.
    auto answered = std::make_shared<bool>(false);
    auto alive = std::weak_ptr<int>(m_alive);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [this, alive, answered](const QString& path) {
        if (alive.expired() || std::exchange(*answered, true))
            return;
        if (path.isEmpty())
            deliver(Answer{});
        else
            deliverPick(PickedFile::fromPath(path));
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [this, alive, answered](int) {
        if (alive.expired() || std::exchange(*answered, true))
            return;
        deliver(Answer{});
    });
    dialog->open();
}

} // namespace platform
