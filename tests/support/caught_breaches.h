// While it lives, a Git run that writes more than the served command's row declares is caught
// here instead of failing the test: for the tests that provoke one on purpose.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "git/served_command.h"

namespace tw::testsupport {

class CaughtBreaches {
 public:
  CaughtBreaches() {
    git::hold_git_writes([this](const std::string& breach) {
      std::lock_guard guard(mutex_);
      caught_.push_back(breach);
    });
  }
  ~CaughtBreaches() {
    git::hold_git_writes([](const std::string& breach) { ADD_FAILURE() << breach; });
  }
  CaughtBreaches(const CaughtBreaches&) = delete;
  CaughtBreaches& operator=(const CaughtBreaches&) = delete;

  std::vector<std::string> caught() {
    std::lock_guard guard(mutex_);
    return caught_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> caught_;
};

}  // namespace tw::testsupport
