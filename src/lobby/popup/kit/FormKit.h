#pragma once

// The popup kit's input rules: the length rule of name and password fields
// and the Enter chain of a form's inputs (the login and profile forms).
#include <QString>

#include <functional>
#include <vector>

namespace platform {
class TextInput;
}

namespace mirvo::lobby::kit {

inline constexpr int MIN_FIELD_LENGTH = 3;

// The language key of the first length rule the text fails, or "": empty
// (only with an emptyKey), shorter than MIN_FIELD_LENGTH, longer than
// maxLength. Texts are taken as typed, lengths in UTF-16 units.
QString lengthRule(const QString& text, int maxLength, const char* emptyKey, const char* shortKey, const char* longKey);

// Enter in an input moves the focus to the next one; in the last it calls
// `submit`.
void chainOnEnter(const std::vector<platform::TextInput*>& inputs, std::function<void()> submit);

} // namespace mirvo::lobby::kit
