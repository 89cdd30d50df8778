#pragma once

#include <QString>

#include <optional>

namespace mirvo {
class ILanguageManager;
}

namespace mirvo::lobby {

// The table that turns a web-service result code into a Lobby text with
// the code in square brackets, and says which codes void the sign-in.
class ResultCodes {
public:
    struct Entry {
        int code;
        const char* key;
        bool signsOut;
    };
    static std::optional<Entry> find(int code);

    struct Notice {
        QString text;
        bool networkCase = false; // 6666 without network: closes the layer first
        bool signsOut = false;
    };
    // An unlisted code shows the no-reply text with its own code.
    static Notice notice(int code, ILanguageManager* languages, bool networkUp);
    static QString noReplyText(ILanguageManager* languages, int code = 6666);
};

} // namespace mirvo::lobby
