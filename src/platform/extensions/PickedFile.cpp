/*
 * Builds the answers of a file picker and brings them to its listener. Permission results, picks
 * and cancels all pass through deliver(), which queues them on the event loop; the file dialog
 * feeds the same path when it finishes.
 */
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
    // The size as of now; read() checks the bytes again, since the file may grow in between.
    file.size = info.size();
    return file;
}

void FilePicker::requestPermission() { deliverPermission(true); }

void FilePicker::deliver(Answer answer)
{
    post(m_guard.wrap([this, answer = std::move(answer)] {
        // The copy keeps the function alive if the listener calls setListener() while it runs. It
        // is looked up at delivery, so an answer goes to whoever listens then, not when it was
        // queued.
        auto listener = m_listener;
        if (listener)
            listener(answer);
    }));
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
    // The dialog has no parent to free it, so it deletes itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // One answer when the dialog closes (it closes once): the file it
    // accepted, or a cancel.
    QObject::connect(dialog, &QFileDialog::finished, dialog, m_guard.wrap([this, dialog](int result) {
        // value(0) gives an empty path for an empty selection, which then counts as a cancel.
        const QString path = result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
        if (path.isEmpty())
            deliver(Answer{});
        else
            deliverPick(PickedFile::fromPath(path));
    }));
    // Returns at once; the result comes through finished.
    dialog->open();
}

} // namespace platform
