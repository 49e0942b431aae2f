// This process as the one that inherits what its descendants leave: made a child subreaper, it
// is handed every process whose parent ends below it, instead of the system's first process, so
// that such a process is still found by descent from where it was started (the terminal's stop
// follows a command's programs that way, whatever process group they moved to).
//
// What it inherits, it reaps: an adopted process that ends would otherwise stay a zombie for as
// long as this process runs. It must never reap a child of its own, whose exit status the code
// that started it waits for by its id (a Git run, a terminal's shell, GLib's launch helper,
// WebKit's web process): a wait for any child would take that status. The kernel keeps no trace
// of which children were adopted, so what is left to reap is found by what every own child has:
// - a child started through this layer (process.h, shell_processes.h) leads a process group or a
//   session of its own, and is noted from before it starts (OwnChildStart) until it has been
//   waited for (own_child_waited);
// - every other child this process starts (a library's: WebKit's processes, GLib's launch
//   helper) stays in this process's own process group: none of those libraries starts one
//   elsewhere, nor do their programs leave it.
// So a child is reaped here when it has ended, is outside this process's process group and is
// not noted. An adopted process that ends in this process's own group (a program of one of those
// libraries' children, whose parent ended first) is never reaped: a zombie left, never a status
// taken. A program this process has the desktop launch is therefore given a session of its own.
#pragma once

#include <sys/types.h>

#include <shared_mutex>

namespace tw::platform {

// Makes this process a child subreaper, once, and starts the thread that reaps what it adopts
// (reap_adopted_orphans, about once a second while a child of it has ended); whether it is one.
bool adopt_orphans();

// Reaps every adopted process that has ended, as told above; how many. Never waits.
int reap_adopted_orphans();

// Held by the code that starts a child it will wait for by its id, from before the child starts
// until its id is noted: no reaping looks at the children meanwhile, so the child is never taken
// for an adopted one, however soon it ends.
class OwnChildStart {
 public:
  OwnChildStart();
  OwnChildStart(const OwnChildStart&) = delete;
  OwnChildStart& operator=(const OwnChildStart&) = delete;
  // The child started as `pid`: noted until own_child_waited(pid).
  void started(pid_t pid);

 private:
  std::shared_lock<std::shared_mutex> starting_;
};

// The child `pid`, noted at its start, has been waited for.
void own_child_waited(pid_t pid);

}  // namespace tw::platform
