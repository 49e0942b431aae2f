// An environment variable set for a scope of this process only.
#pragma once

#include <glib.h>

#include <optional>
#include <string>

namespace tw {

// Sets `name` to `value` until the object ends, then puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = g_getenv(name)) old_ = old;
    g_setenv(name, value, TRUE);
  }
  ~ScopedVariable() {
    if (old_)
      g_setenv(name_, old_->c_str(), TRUE);
    else
      g_unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace tw
