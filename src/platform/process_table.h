// The system's processes as /proc shows them: each one's parent, process group, session, state
// and start, read without ever blocking on the process itself.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw::platform {

struct ProcessEntry {
  pid_t pid = -1;
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
  char state = 0;                // as /proc writes it: 'R', 'S', 'D', 'T', 't', 'Z', 'X', ...
  std::uint64_t start_tick = 0;  // when it started, in clock ticks since boot
  bool exiting = false;          // it has begun to exit (a signal ended it), and is not yet a zombie

  // It has ended: a zombie its parent has not reaped yet, or on its way out.
  bool ended() const { return state == 'Z' || state == 'X'; }
  // It is held still by a stop signal (or a tracer).
  bool held() const { return state == 'T' || state == 't'; }
};

// The process `pid`; none when it is gone (or cannot be read).
std::optional<ProcessEntry> read_process(pid_t pid);

// Every process of the system, in no particular order; one that ends while the list is read may
// be left out.
std::vector<ProcessEntry> list_processes();

// The name the process `pid` runs under, as the system shows it (its program's file name, at
// most 15 bytes); empty when it is gone.
std::string process_name(pid_t pid);

// The signals sent to the process `pid` that it has not taken yet, as a mask (bit `n - 1` for
// signal `n`); 0 when there are none or it is gone.
std::uint64_t pending_signals(pid_t pid);

}  // namespace tw::platform
