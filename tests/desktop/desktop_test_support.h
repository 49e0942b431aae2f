// Helpers of the desktop-integration tests: executable scripts and an environment variable
// set for one test's length.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "../git/git_test_support.h"

namespace tw::desktoptest {

// Writes an executable shell script.
inline void write_script(const std::string& path, const std::string& body) {
  gittest::write_file(path, "#!/bin/sh\n" + body);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Sets (or, with none, removes) one environment variable; puts the old value back at the end.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    if (value)
      ::setenv(name_.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace tw::desktoptest
