#pragma once
// Value-or-failure-text, the one error type of the shell. A failure carries
// the plain text that ends up in front of the page (commands reject with a
// plain string), so the text must be ready to show: what failed, with which
// value.

#include <string>
#include <utility>
#include <variant>

namespace norvale {

struct failure {
    std::string message;
};

inline failure fail(std::string message) {
    return failure{std::move(message)};
}

template <typename T>
class [[nodiscard]] result {
public:
    result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
    result(failure f) : state_(std::in_place_index<1>, std::move(f)) {}    // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    [[nodiscard]] const std::string& error() const { return std::get<1>(state_).message; }

private:
    std::variant<T, failure> state_;
};

template <>
class [[nodiscard]] result<void> {
public:
    result() = default;
    result(failure f) : error_(std::move(f.message)), ok_(false) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    std::string error_;
    bool ok_ = true;
};

inline result<void> success() {
    return {};
}

}  // namespace norvale
