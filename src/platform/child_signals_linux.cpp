#include <signal.h>

#include "platform/child_signals.h"

namespace tw::platform {

void give_default_signals(posix_spawnattr_t& attr) {
  sigset_t none, all;
  sigemptyset(&none);
  // The C library leaves out the signals it keeps for itself; SIGKILL and SIGSTOP always act
  // by default.
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setsigdefault(&attr, &all);
  short flags = 0;
  ::posix_spawnattr_getflags(&attr, &flags);
  ::posix_spawnattr_setflags(&attr, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

void reset_signals_in_child() {
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  // Signals that cannot be changed (SIGKILL, SIGSTOP, the C library's own) refuse, and keep
  // their action.
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &by_default, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace tw::platform
