// What one backend command is: its name, how its calls are ordered, the arguments it reads
// in order, the managed state it takes, its body, the thread that runs it and, for some pool
// commands, a text writer or a quick part. Each area's commands.cpp builds on this layer only;
// the table of all served commands (app/command_table.cpp) and the dispatcher that runs them
// (app/dispatcher.cpp) sit above.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tw {

class AppHandle;

// How a command's calls are ordered (which thread runs the body is the row's `runs`).
enum class Mode : std::uint8_t {
  Sync,       // one at a time per repository, in the order the calls arrive, never beside
              // another write to that repository; answered when the body is done
  AsyncPool,  // decoded where the call arrives; the body runs on the blocking pool
  AsyncTask,  // decoded and run entirely in a runtime task
};

// Which thread runs a command's body. No body that runs Git, reaches the network or walks a
// folder tree runs on the main thread.
enum class Runs : std::uint8_t {
  // Never where the call arrives: a sync command on its repository's queue (calls without a
  // repository share one queue) holding the repository's write turn; a pool command on the
  // blocking pool; a task on a runtime worker.
  Worker,
  // A pool command that changes its repository: on the blocking pool, holding the
  // repository's write turn, so it never runs beside a sync command of that repository.
  // (The in-place rebase takes no turn: index writers refuse at once while it rewrites the
  // branch, see git/index_writes.h, instead of waiting for it.)
  WorkerWrite,
  // Where the call arrives, the main thread for a window, at once: for sync bodies that only
  // read or change the application's memory (no Git, network, disk tree or repository
  // argument). The dispatcher runs them in a MemoryOnlyScope, which refuses any Git run.
  InPlace,
};

// The JSON shapes an argument may take.
enum class ArgType : std::uint8_t {
  String,     // required string
  Repo,       // required absolute folder; the dispatcher resolves it to its repository's root
  OptString,  // string, null or missing
  Bool,       // required boolean
  OptBool,    // boolean, null or missing; `flag` reads null and missing as false, `opt_flag` as no value
  OptU8,      // 0..255, null or missing
  U16,        // required 0..65535
  U64,        // required unsigned 64-bit
  OptU64,     // unsigned 64-bit, null or missing
  PlanList,   // JSON array; the interactive rebase command reads its items
  Record,     // any JSON object; the body decodes it (the workspace state)
  // Required absolute folder of a repository that may be gone (a pending operation's, whose
  // record and hidden worktree must still be answered and cleaned up): resolved only when the
  // body asks, to its repository's root when it resolves, else the folder itself without "."
  // or ".." steps or trailing slashes, keeping why it did not resolve.
  GoneRepo,
};

struct ArgSpec {
  std::string_view key;
  ArgType type;
};

// Managed state and request context a command takes, read before the JSON arguments.
enum class StateNeed : std::uint8_t {
  None,
  Window,              // the calling window's label
  StartupState,        // as `state`
  GitHubAuthState,     // as `auth`
  GitLabAuthState,     // as `auth`
  BitbucketAuthState,  // as `auth`
  WatcherManager,      // as `state`
  MergeCoordinator,    // as `coordinator`
  RebaseCoordinator,   // as `coordinator`
};

// Fixed-capacity list so the whole table is constant data with no start-up work.
template <class T, std::size_t N>
struct FixedList {
  T items[N]{};
  std::uint8_t count = 0;
  constexpr FixedList() = default;
  constexpr FixedList(std::initializer_list<T> list) {
    for (const T& item : list) items[count++] = item;
  }
  constexpr const T* begin() const { return items; }
  constexpr const T* end() const { return items + count; }
  constexpr std::size_t size() const { return count; }
};

// A decoded argument value.
using ArgValue = std::variant<std::monostate, std::string, bool, std::uint64_t, Json>;

// A body read a key its row does not declare, or read a declared key through the accessor of
// another type. Thrown by Args; the dispatcher ends the body there and refuses the call with a
// failure of kind validation, naming the command and the key.
class ArgumentMisread : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The command's arguments after decoding against its declared list. Accessors take the
// declared key; decoding has already checked presence and type, so a declared key read through
// the accessor of its type cannot fail (anything else throws ArgumentMisread).
class Args {
 public:
  void set(std::string_view key, ArgValue value);

  const std::string& str(std::string_view key) const;
  std::optional<std::string> opt_str(std::string_view key) const;
  bool flag(std::string_view key) const;
  std::optional<bool> opt_flag(std::string_view key) const;
  std::uint64_t uint(std::string_view key) const;
  std::optional<std::uint64_t> opt_uint(std::string_view key) const;
  const Json& json(std::string_view key) const;
  // The top-level folder of the repository a Repo argument names, as the dispatcher
  // resolved it before the body runs.
  // For a GoneRepo argument: the root when it resolved, else the folder as normalised.
  const std::string& repo(std::string_view key) const;
  // For a GoneRepo argument: the root, or why the folder is no repository (now). Resolved at
  // the first call for the key, which runs Git: a body that reads only the text runs none.
  Result<std::string> resolved_repo(std::string_view key) const;
  void set_root(std::string_view key, std::string root);
  // How a GoneRepo argument is resolved when the body first asks, and the folder it stands for
  // when it does not resolve.
  using RepositoryResolver = std::function<Result<std::string>()>;
  void set_gone_repository(std::string_view key, RepositoryResolver resolve, std::string folder);

 private:
  template <class T>
  const T* find(std::string_view key, bool optional) const;
  std::vector<std::pair<std::string_view, ArgValue>> values_;
  std::vector<std::pair<std::string_view, std::string>> roots_;
  struct GoneRepository {
    std::string_view key;
    RepositoryResolver resolve;
    std::string folder;
    mutable std::optional<Result<std::string>> resolved;
  };
  const GoneRepository* gone_repository(std::string_view key) const;
  std::vector<GoneRepository> gone_;
};

// Takes, ahead of the answer, runs of the items of one of its array fields, each run a JSON
// array text; the answer's field then holds only the items after the last run.
using AnswerRuns = std::function<void(std::string_view field, std::string items)>;

// Everything a body may use.
struct CommandContext {
  std::string_view name;
  const Args& args;
  AppHandle& app;
  std::string_view window_label;     // empty when the call has no window
  const AnswerRuns* runs = nullptr;  // set when the caller takes runs (text writers only)
};

using CommandBody = Result<Json> (*)(const CommandContext&);

// What a command has Git write in the repository its first repository argument names. Before
// the body runs, the dispatcher passes the gate for it (git/operations/way_out_gate.h): a Git
// other than this application's own still at work there, or a lock file a dead Git left where
// these writes take one, refuses the call (kind Locked) with nothing written. Checks only one
// operation needs (a step Git lost or left half applied) stay in its body.
enum class Writes : std::uint8_t {
  Nothing,   // reads, or writes only the application's own files or a folder it creates
  Index,     // the index and the work tree's files; HEAD and the references stay as they are
  Stash,     // the stash reference alone (and its log)
  Refs,      // references and the configuration: branches, tags, remote branches, HEAD
  WorkTree,  // everything of a work tree's: its files, the index, HEAD, Git's state files of a
             // merge, rebase, cherry-pick or revert, and references
  Removal,   // a linked worktree taken away whole: nothing of Git's in it is written, so only a
             // Git at work in it (or in its repository, on it) refuses
};

// The declaration's name as the published table spells it.
constexpr std::string_view writes_name(Writes writes) {
  switch (writes) {
    case Writes::Nothing:
      return "nothing";
    case Writes::Index:
      return "index";
    case Writes::Stash:
      return "stash";
    case Writes::Refs:
      return "refs";
    case Writes::WorkTree:
      return "work tree";
    case Writes::Removal:
      return "removal";
  }
  return "";
}

// A folder the gate covers: `folder`, in the repository at `repo` (`repo` may be `folder`).
struct GatePlace {
  std::string repo;
  std::string folder;
  Writes writes = Writes::Nothing;
};

// Where a command writes when that is not only the repository argument's top folder, found
// from its arguments: a temporary worktree its record names, a linked worktree named by path.
// It runs after the repository arguments are resolved and before the body; a place it cannot
// find (a record that is gone, a folder that is no worktree) is left out, for the body to
// answer.
using GatePlaces = std::vector<GatePlace> (*)(const CommandContext&);

// When a row's gate is passed.
enum class GateOpens : std::uint8_t {
  BeforeBody,  // before the body: a refusal answers instead of it
  OnSettling,  // a check of what is pending that settles what it finds (a record to complete, what
               // Git left of an operation that ended): the body runs in any case, and its Git
               // runs may write only once it has opened the gate (git/served_command.h,
               // open_write_gate), which also tells it that a Git is still at work there; a
               // refusal leaves it reading
};

// A row's gate: what the command writes and, when given, where. Every row states it (there is
// no default, `Writes::Nothing` included): a row that does not, does not build.
struct WriteGate {
  Writes writes;
  GatePlaces places = nullptr;
  GateOpens opens = GateOpens::BeforeBody;
  WriteGate() = delete;
  constexpr WriteGate(Writes what, GatePlaces where = nullptr,  // NOLINT(google-explicit-constructor)
                      GateOpens when = GateOpens::BeforeBody)
      : writes(what), places(where), opens(when) {}
};

// The gate of a check that settles what it finds: it writes `what` (where `where` says) only
// once its body has opened the gate.
constexpr WriteGate settling(Writes what, GatePlaces where = nullptr) { return {what, where, GateOpens::OnSettling}; }

// A pool command whose answer can be large may write it as JSON text straight from its
// records, without a Json value: exactly json_text of the value its body gives.
using TextWriter = Result<std::string> (*)(const CommandContext&);

// The work a quick part leaves to the blocking pool; its answer is the command's.
using PoolRest = std::function<Result<Json>()>;

// A pool command that can often answer at once may add a quick part. It runs where the call
// arrives and never waits there for more than a fraction of a millisecond: it answers with
// its value and leaves `rest` empty, or sets `rest` to the remaining work. Commands with a
// quick part take no repository argument (resolving one runs Git).
using QuickPart = Result<Json> (*)(const CommandContext&, PoolRest& rest);

struct CommandDef {
  std::string_view name;
  Mode mode;
  FixedList<StateNeed, 3> states;
  FixedList<ArgSpec, 12> args;
  CommandBody body;
  WriteGate gate;  // what the body writes, stated by every row
  Runs runs = Runs::Worker;
  TextWriter text = nullptr;  // pool commands only: serves callers taking the answer as text
  QuickPart quick = nullptr;  // pool commands only
};

}  // namespace tw
