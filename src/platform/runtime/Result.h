#pragma once

#include <QDebug>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

// Why an operation failed: a stable code callers branch on (each subsystem
// names its codes as constants next to the operation) and a message for a
// person or the diagnostic output.
struct Error {
    QString code;
    QString message;
};

// The outcome of an operation that can fail: a value (none for Result<void>)
// or an Error. Asking a failed result for its value is misuse: it warns and
// answers a default value instead of throwing, since results cross module
// boundaries.
template <class T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error)) {}
    static Result fail(QString code, QString message = {}) { return Result(Error{std::move(code), std::move(message)}); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const&
    {
        if (!m_value) {
            qWarning("Result: value() of a failed result (%s)", qPrintable(m_error.code));
            static const T none{};
            return none;
        }
        return *m_value;
    }
    T&& take() &&
    {
        if (!m_value) {
            qWarning("Result: take() of a failed result (%s)", qPrintable(m_error.code));
            m_value.emplace();
        }
        return std::move(*m_value);
    }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    // Optional-style access, with the same misuse warning as value().
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    // Empty when ok.
    const Error& error() const { return m_error; }
    const QString& code() const { return m_error.code; }
    const QString& message() const { return m_error.message; }

private:
    std::optional<T> m_value;
    Error m_error;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_failed(true), m_error(std::move(error)) {}
    static Result success() { return {}; }
    static Result fail(QString code, QString message = {}) { return Result(Error{std::move(code), std::move(message)}); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return m_error; }
    const QString& code() const { return m_error.code; }
    const QString& message() const { return m_error.message; }

private:
    bool m_failed = false;
    Error m_error;
};

using Status = Result<void>;

} // namespace platform
