#pragma once

#include <QString>

namespace mirvo {

// Keys of the web service's reply envelope.
class JsonKeys {
public:
    static inline const QString RESULT = QStringLiteral("r");
    static inline const QString CODE = QStringLiteral("c");
    static inline const QString MESSAGE = QStringLiteral("m");
    static inline const QString DATA = QStringLiteral("d");
};

} // namespace mirvo
