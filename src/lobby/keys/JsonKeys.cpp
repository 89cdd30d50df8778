#include "lobby/keys/JsonKeys.h"

#include <QJsonObject>
#include <QJsonValue>

namespace mirvo::lobby {

const QString JsonKeys::REGEX_SPECIAL_SYMBOL = QString::fromUtf8(
    "[àảãáạăằẳẵắặâầẩẫấậđèẻẽéẹêềểễếệìỉĩíịòỏõóọôồổỗốộơờởỡớợùủũúụưừửữứựỳỷỹýỵ!@#$%^&*(),.?\"':;{}`_= \\-\\[\\]/|<>]");

bool JsonKeys::hasSpecialSymbol(const QString& text)
{
    // A fresh expression for every test: nothing carries over between calls.
    const QRegularExpression re(REGEX_SPECIAL_SYMBOL);
    return re.match(text).hasMatch();
}

} // namespace mirvo::lobby
