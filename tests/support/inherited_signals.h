// This process as a script's background job starts: some signals ignored, some blocked on the
// calling thread (the one that starts the children), for as long as the object lives.
#pragma once

#include <signal.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace tw::testsupport {

class InheritedSignals {
 public:
  InheritedSignals(const std::vector<int>& ignored, const std::vector<int>& blocked) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int signal : ignored) ::sigaction(signal, &ignore, &previous_[signal]);
    sigset_t block;
    sigemptyset(&block);
    for (int signal : blocked) sigaddset(&block, signal);
    ::pthread_sigmask(SIG_BLOCK, &block, &mask_);
  }
  InheritedSignals(const InheritedSignals&) = delete;
  InheritedSignals& operator=(const InheritedSignals&) = delete;
  ~InheritedSignals() {
    ::pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
    for (auto& [signal, action] : previous_) ::sigaction(signal, &action, nullptr);
  }

 private:
  std::map<int, struct sigaction> previous_;
  sigset_t mask_{};
};

// The lines of /proc/PID/status a process prints of its signals ("SigBlk:\t..."), those that
// say something is ignored or blocked; empty when nothing is. The C library's own signals
// (below SIGRTMIN), which its posix_spawn sets as it needs in every child, are left out.
inline std::string signals_not_at_default(const std::string& status) {
  unsigned long long own = 0;
  for (int signal = 32; signal < SIGRTMIN; ++signal) own |= 1ULL << (signal - 1);
  std::string found;
  std::size_t at = 0;
  while (at < status.size()) {
    std::size_t end = status.find('\n', at);
    if (end == std::string::npos) end = status.size();
    const std::string line = status.substr(at, end - at);
    const bool signals = line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0;
    if (signals && (std::strtoull(line.c_str() + 7, nullptr, 16) & ~own) != 0) found += line + "\n";
    at = end + 1;
  }
  return found;
}

}  // namespace tw::testsupport
