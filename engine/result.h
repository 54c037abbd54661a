/*
 * Carries success or an error message as a return value: Result adds a value, Status has only the
 * outcome. Both convert implicitly from Error, so a function can return Error{...} directly.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace engine {

struct Error {
  std::string message;
};

// A value or the reason there is none. Used wherever outside input may be malformed, so that no
// exception crosses a module.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : error_(std::move(error.message)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Requires ok(): reading the value of a failed Result is undefined behaviour, not an exception.
  // The same holds for the accessors below, except value_or().
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  const std::string& error() const { return error_; }
  T value_or(T fallback) const { return value_ ? *value_ : std::move(fallback); }

 private:
  std::optional<T> value_;
  std::string error_;
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : failed_(true), error_(std::move(error.message)) {}
  static Status Ok() { return {}; }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  // A flag of its own, so an Error with an empty message still counts as a failure.
  bool failed_ = false;
  std::string error_;
};

}  // namespace engine
