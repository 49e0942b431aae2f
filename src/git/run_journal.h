// A small journal of the Git runs that may write a repository: each such run leaves a record in
// a folder of ours before Git starts, and the record goes again once Git has exited by itself
// (even with a failure, Git removes its own lock files on the way out). A run that was killed
// (by a signal, or by us at its time limit) keeps its record, marked as killed, and so does
// every run of a process of ours that died while Git was running. Those records are how we know
// that a lock file nobody holds was left by a Git that this application started.
//
// Records are plain files written without a flush to disk: they must survive our own crash,
// not the machine's. The journal stays off until a folder is given (the desktop application
// gives one in its data folder), so tests and tools leave no records behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lock_holders.h"

namespace tw::git {

// Where records go from now on; an empty folder switches the journal off.
void set_run_journal_folder(std::string folder);
std::string run_journal_folder();

// One run's record, written by the constructor and settled by finish().
class JournaledRun {
 public:
  explicit JournaledRun(std::string_view folder);
  JournaledRun(const JournaledRun&) = delete;
  JournaledRun& operator=(const JournaledRun&) = delete;
  ~JournaledRun();
  // Git exited by itself (true): the record goes; it was killed (false): the record stays, marked.
  void finish(bool exited_by_itself);

 private:
  std::string file_;
};

// A record read back.
struct RunRecord {
  std::string file;    // the record's own path
  std::string folder;  // where Git ran
  platform::ProcessIdentity owner;
  std::int64_t started_at = 0;  // seconds since the epoch
  bool killed = false;
  // When a killed run was marked so, Git reaped by then (seconds since the epoch); 0 when the
  // run's end is not known (its process of ours died while Git ran).
  std::int64_t ended_at = 0;
  // Git did not see its end: it was killed, or the process of ours that waited for it is gone.
  bool interrupted() const;
};

// Every readable record of the journal (none when it is off).
std::vector<RunRecord> run_records();

}  // namespace tw::git
