// A value or one user-facing message. Every backend operation returns one of these;
// failures never travel as exceptions across module boundaries.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace tw {

// What kind of failure an Err is, for callers that act on it; the message alone is what
// the user sees.
enum class ErrKind : std::uint8_t {
  Other,       // no more specific kind
  Validation,  // an argument or input was refused before anything ran
  NotFound,    // the folder, repository or entry named is not there
  Git,         // Git ran and exited with a failure (exit code and standard error kept)
  Timeout,     // a child process reached its time limit and was stopped
  Io,          // reading or writing a file of our own failed
};

// The failure side of a Result: one complete message, with what produced it.
struct Err {
  ErrKind kind = ErrKind::Other;
  std::string message;
  int exit_code = -1;      // Git's exit code, for ErrKind::Git
  std::string git_stderr;  // Git's standard error as it wrote it, for ErrKind::Git

  explicit Err(std::string text) : message(std::move(text)) {}
  Err(ErrKind what, std::string text) : kind(what), message(std::move(text)) {}
  // A failed Git run: the message shown, Git's exit code and its standard error.
  static Err git(std::string text, int code, std::string err) {
    Err e(ErrKind::Git, std::move(text));
    e.exit_code = code;
    e.git_stderr = std::move(err);
    return e;
  }
  // The same failure under another message (the kind and Git's output are kept).
  Err with_message(std::string text) const {
    Err e = *this;
    e.message = std::move(text);
    return e;
  }
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}    // NOLINT(google-explicit-constructor)
  Result(Err error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const std::string& error() const { return std::get<1>(v_).message; }
  // The whole failure, to pass on unchanged.
  const Err& err() const { return std::get<1>(v_); }
  ErrKind error_kind() const { return std::get<1>(v_).kind; }

 private:
  std::variant<T, Err> v_;
};

// Success without a value.
struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() { return Status(Unit{}); }

}  // namespace tw
