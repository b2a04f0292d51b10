// How the cores report a failure: what was attempted, on which file or device, and the
// system's reason (an errno value) or a reason in words. The edge (the collector's
// dialogs, the tool's stderr) turns it into the texts the user reads.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace wabrin {

struct Failure {
    std::string action;  // what was attempted: "open", "read", "write", "decode", ...
    std::string subject; // the file or device, may be empty
    int sysErr = 0;      // errno value; 0 when the reason is in words
    std::string reason;  // the reason in words when it is not the system's
    int code = 0;        // a format's own number for the fault, where it has one

    // "Cannot open 'plan.qpf': No such file or directory."; with no action, the reason
    // is the whole message and is given as it is.
    std::string Text() const;
};

inline Failure SystemFailure(std::string action, std::string subject, int sysErr) {
    return Failure{std::move(action), std::move(subject), sysErr, {}};
}
inline Failure Refusal(std::string action, std::string subject, std::string reason) {
    return Failure{std::move(action), std::move(subject), 0, std::move(reason)};
}
// A refusal in a format's own sentence ("This is not a valid data file."), with the
// format's number for it.
inline Failure Verdict(std::string subject, std::string sentence, int code) {
    return Failure{{}, std::move(subject), 0, std::move(sentence), code};
}

// A value or the Failure that prevented it.
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : m_v(std::move(value)) {}
    Result(Failure failure) : m_v(std::move(failure)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(m_v); }
    const T& value() const { return std::get<0>(m_v); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Failure& error() const { return std::get<1>(m_v); }

private:
    std::variant<T, Failure> m_v;
};

// Success or a Failure, for operations that yield nothing.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_bOk(false), m_failure(std::move(failure)) {}

    bool ok() const { return m_bOk; }
    explicit operator bool() const { return m_bOk; }
    const Failure& error() const { return m_failure; }

private:
    bool m_bOk = true;
    Failure m_failure;
};

using Status = Result<void>;

} // namespace wabrin
