/*
 * Checks the length of form texts and links a form's inputs through their Enter events.
 */
#include "lobby/popup/kit/FormKit.h"

#include "platform/ui/TextInput.h"

namespace mirvo::lobby::kit {

// With a maxLength of 12, 2 characters give shortKey, 3 to 12 pass and 13 give longKey. Without an
// emptyKey an empty text counts as too short.
QString lengthRule(const QString& text, int maxLength, const char* emptyKey, const char* shortKey, const char* longKey)
{
    if (emptyKey && text.isEmpty())
        return QString::fromLatin1(emptyKey);
    if (text.size() < MIN_FIELD_LENGTH)
        return QString::fromLatin1(shortKey);
    if (text.size() > maxLength)
        return QString::fromLatin1(longKey);
    return {};
}

// The inputs must not be null, and each next one must outlive the listener, which keeps bare
// pointers.
void chainOnEnter(const std::vector<platform::TextInput*>& inputs, std::function<void()> submit)
{
    for (size_t i = 0; i < inputs.size(); ++i) {
        platform::TextInput* input = inputs[i];
        platform::TextInput* next = i + 1 < inputs.size() ? inputs[i + 1] : nullptr;
        input->addEventListener(platform::TextInput::ENTER, [input, next, submit](platform::Event&) {
            input->clearFocus();
            if (next)
                next->setFocus();
            else
                submit();
        });
    }
}

} // namespace mirvo::lobby::kit
