#pragma once

#include <QString>

#include <functional>

namespace platform {

// The system clipboard for plain text. Tests replace the writer to record
// what would be copied.
class Clipboard {
public:
    static void setText(const QString& text);
    static void setWriter(std::function<void(const QString&)> writer);
};

} // namespace platform
