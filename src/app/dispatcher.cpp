#include "app/dispatcher.h"

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/managed_states.h"
#include "app/repository_roots.h"
#include "background/keyed_turn.h"
#include "background/memory_only.h"
#include "background/runtime.h"
#include "command/app_paths.h"
#include "core/json_text.h"
#include "git/git_writes.h"
#include "git/index_writes.h"
#include "git/operations/way_out_gate.h"
#include "git/runner.h"
#include "git/served_command.h"

namespace tw {

const CommandDef* select_command(std::string_view name) {
  const std::span<const CommandDef> table = command_table();
  // Rows are grouped by length: find the group, then compare byte for byte within it.
  auto first = std::lower_bound(table.begin(), table.end(), name.size(),
                                [](const CommandDef& def, std::size_t size) { return def.name.size() < size; });
  for (auto it = first; it != table.end() && it->name.size() == name.size(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

std::string not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

namespace {

const char* state_arg_name(StateNeed need) {
  switch (need) {
    case StateNeed::GitHubAuthState:
    case StateNeed::GitLabAuthState:
    case StateNeed::BitbucketAuthState:
      return "auth";
    case StateNeed::MergeCoordinator:
    case StateNeed::RebaseCoordinator:
      return "coordinator";
    default:
      return "state";
  }
}

bool state_registered(const StateRegistry& states, StateNeed need) {
  switch (need) {
    case StateNeed::StartupState:
      return states.find<StartupState>() != nullptr;
    case StateNeed::GitHubAuthState:
      return states.find<GitHubAuthState>() != nullptr;
    case StateNeed::GitLabAuthState:
      return states.find<GitLabAuthState>() != nullptr;
    case StateNeed::BitbucketAuthState:
      return states.find<BitbucketAuthState>() != nullptr;
    case StateNeed::WatcherManager:
      return states.find<RepositoryWatcherManager>() != nullptr;
    case StateNeed::MergeCoordinator:
      return states.find<MergeCoordinator>() != nullptr;
    case StateNeed::RebaseCoordinator:
      return states.find<RebaseCoordinator>() != nullptr;
    default:
      return true;
  }
}

// Reads the request's state and window, then its arguments; the first failure wins.
Result<Args> read_request(const CommandDef& def, AppHandle& app, const CommandRequest& request) {
  for (StateNeed need : def.states) {
    if (need == StateNeed::Window) {
      if (!request.has_window)
        return Err(ErrKind::Validation,
                   fmt::format("command `{}` needs a calling window, and this call comes from none", def.name));
    } else if (!state_registered(app.states(), need)) {
      return Err(ErrKind::Other,
                 fmt::format("state not managed for field `{}` on command `{}`", state_arg_name(need), def.name));
    }
  }
  return decode_arguments(def, request.args);
}

// A body that read an argument its row does not give it ends there, refused.
Err misread_refusal(const CommandDef& def, const ArgumentMisread& misread) {
  return Err(ErrKind::Validation, fmt::format("command `{}` {}", def.name, misread.what()));
}

// Whether the command holds its repository's write turn while its body runs.
bool takes_write_turn(const CommandDef& def) { return def.mode == Mode::Sync || def.runs == Runs::WorkerWrite; }

// A folder as written, without "." or ".." steps or trailing slashes (read from nothing on disk).
std::string normal_folder(const std::string& text) {
  std::string folder = std::filesystem::path(text).lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// A repository argument whose folder may be gone: its root when it resolves, else the folder
// as written, normalised, with the reason it did not resolve; resolved only if the body asks.
void resolve_gone_repository(Args& args, std::string_view key) {
  const std::string text = args.str(key);
  args.set_gone_repository(
      key, [text] { return resolve_repository_argument(text, git::system_git()); }, normal_folder(text));
}

// The top folder of the command's first repository argument; none when it names a repository
// that is gone (a pending operation's, whose body answers for it) or there is none.
std::optional<std::string> first_root(const CommandDef& def, const Args& args) {
  for (const ArgSpec& spec : def.args) {
    if (spec.type == ArgType::Repo) return args.repo(spec.key);
    if (spec.type != ArgType::GoneRepo) continue;
    auto root = args.resolved_repo(spec.key);
    if (!root) return std::nullopt;
    return std::move(root).value();
  }
  return std::nullopt;
}

// Where the row's command writes: the places its row finds from the arguments, else the
// repository argument's top folder (none when that is gone).
std::vector<GatePlace> gate_places(const CommandDef& def, const CommandContext& ctx) {
  if (def.gate.writes == Writes::Nothing) return {};
  if (def.gate.places != nullptr) return def.gate.places(ctx);
  if (auto root = first_root(def, ctx.args)) return {GatePlace{*root, *root, def.gate.writes}};
  return {};
}

// Whether the command is one of a rebase's own (it holds the rebase coordinator).
bool rebase_command(const CommandDef& def) {
  return std::find(def.states.begin(), def.states.end(), StateNeed::RebaseCoordinator) != def.states.end();
}

// The gate the row declares: a Git at work, or a lock file a dead one left, where the command
// writes keeps it shut (git/operations/way_out_gate.h); so does this application's own rebase
// while it rewrites the branch of a work tree whose index the command writes (anything staged
// then would land in a rewritten commit), unless the command is that rebase's own.
std::optional<git::GateRefusal> gate_refusal(const CommandDef& def, const std::vector<GatePlace>& places) {
  for (const GatePlace& place : places) {
    if (auto refused = git::operations::write_gate_refusal(place.repo, place.folder, place.writes, git::system_git()))
      return refused;
    if ((place.writes != Writes::Index && place.writes != Writes::WorkTree) || rebase_command(def)) continue;
    if (auto data_dir = app_data_dir())
      if (auto free = git::refuse_during_own_rebase(data_dir.value(), place.folder); !free)
        return git::GateRefusal{free.err(), false};
  }
  return std::nullopt;
}

// This thread's hold on the repository's write turn for a settling check about to write, taken
// only when nobody holds it: a check may hold a coordinator's lock, which a writer holding the
// turn may be waiting for, so it never waits for the turn. A busy turn keeps its gate shut until
// the next check.
std::optional<git::GateRefusal> take_turn_to_settle(const CommandDef& def, const CommandContext& ctx,
                                                    std::optional<KeyedTurn>& turn) {
  if (turn || KeyedTurn::held_here() != nullptr) return std::nullopt;
  auto root = first_root(def, ctx.args);
  if (!root) return std::nullopt;
  turn.emplace(*root, std::try_to_lock);
  if (turn->owns()) return std::nullopt;
  turn.reset();
  return git::GateRefusal{
      Err(ErrKind::Locked, "Tarnwick está escribiendo en este repositorio; se revisará de nuevo cuando termine."),
      false};
}

// What the command's Git runs may write once its gate is open: what each place declares, or the
// row's own declaration where no place was found (the body then answers for what is missing).
git::GitWrites allowed_in(const CommandDef& def, const std::vector<GatePlace>& places) {
  if (places.empty()) return git::allowed_by(def.gate.writes);
  git::GitWrites allowed = 0;
  for (const GatePlace& place : places) allowed |= git::allowed_by(place.writes);
  return allowed;
}

// Runs the body as the command its row describes: its Git runs held to what the row declares.
// A writing row's gate is passed first, and its refusal answers instead of the body; a settling
// check runs held to reading until it opens its gate, which takes the repository's write turn
// then if the command does not hold it yet.
template <class Out, class Body>
Result<Out> as_its_row(const CommandDef& def, const CommandContext& ctx, std::optional<KeyedTurn>& turn, Body body) {
  if (def.gate.opens == GateOpens::OnSettling) {
    git::ServingCommand serving(def.name, 0, [&](git::GitWrites& once_open) {
      if (auto busy = take_turn_to_settle(def, ctx, turn)) return busy;
      const std::vector<GatePlace> places = gate_places(def, ctx);
      once_open = allowed_in(def, places);
      return gate_refusal(def, places);
    });
    return body(ctx.args);
  }
  const std::vector<GatePlace> places = gate_places(def, ctx);
  if (auto refused = gate_refusal(def, places)) return refused->refusal;
  git::ServingCommand serving(def.name, allowed_in(def, places));
  return body(ctx.args);
}

// Resolves the repository arguments (after every argument decoded, on the thread the body
// runs on), then runs the body as its row says (as_its_row), holding the first repository's write
// turn when the command takes it; a folder that is no repository, or the gate's refusal,
// answers instead of the body.
template <class Out, class Body>
Result<Out> with_roots(const CommandDef& def, const Args& decoded, AppHandle& app, std::string_view window, Body body) {
  Args args = decoded;
  std::optional<std::string> turn_key;
  for (const ArgSpec& spec : def.args) {
    if (spec.type == ArgType::GoneRepo) {
      resolve_gone_repository(args, spec.key);
      continue;
    }
    if (spec.type != ArgType::Repo) continue;
    auto root = resolve_repository_argument(args.str(spec.key), git::system_git());
    if (!root) return root.err();
    if (!turn_key) turn_key = root.value();
    args.set_root(spec.key, std::move(root).value());
  }
  std::optional<KeyedTurn> turn;
  if (turn_key && takes_write_turn(def)) turn.emplace(*turn_key);
  try {
    return as_its_row<Out>(def, CommandContext{def.name, args, app, window}, turn, body);
  } catch (const ArgumentMisread& misread) {
    return misread_refusal(def, misread);
  }
}

// The queue of a sync call: its first repository argument as sent, without "." or ".." steps
// or trailing slashes (read from nothing on disk: this runs where the call arrives). Calls
// without a repository argument share one queue.
std::string sync_queue_key(const CommandDef& def, const Args& args) {
  for (const ArgSpec& spec : def.args) {
    if (spec.type != ArgType::Repo && spec.type != ArgType::GoneRepo) continue;
    return "repository " + normal_folder(args.str(spec.key));
  }
  return "no repository";
}

Result<Json> run_body(const CommandDef& def, AppHandle& app, const Args& decoded, std::string_view window) {
  return with_roots<Json>(def, decoded, app, window, [&](const Args& args) {
    return def.body(CommandContext{def.name, args, app, window});
  });
}

// A pool command with a quick part: answered where the call arrives when the quick part can,
// else by the rest of its work on the blocking pool.
void run_quick_command(const CommandDef& def, AppHandle& app, const Args& args, std::string_view window,
                       std::function<void(Result<Json>)> respond) {
  PoolRest rest;
  Result<Json> now = run_blocking_part([&] {
    MemoryOnlyScope memory_only;
    try {
      return def.quick(CommandContext{def.name, args, app, window}, rest);
    } catch (const ArgumentMisread& misread) {
      return Result<Json>(misread_refusal(def, misread));
    }
  });
  if (!rest) {
    respond(std::move(now));
    return;
  }
  // The rest serves the command too: its Git runs are held to the row.
  PoolRest served = [&def, rest = std::move(rest)] {
    git::ServingCommand serving(def.name, git::allowed_by(def.gate.writes));
    return rest();
  };
  if (app.runs_pool_work_inline()) {
    respond(run_blocking_part(served));
  } else {
    Runtime::instance().run_blocking(std::move(served), std::move(respond));
  }
}

using TextResponder = std::function<void(Result<std::string>)>;

// A pool command with a text writer, answering text: the body's text goes out from inside
// the blocking part; only a part that ended through an exception answers afterwards.
void run_text_command(const CommandDef& def, AppHandle& app, CommandRequest& request) {
  auto deliver = std::make_shared<TextResponder>(std::move(request.respond_text));
  auto args = read_request(def, app, request);
  if (!args) {
    (*deliver)(args.err());
    return;
  }
  auto decoded = std::make_shared<Args>(std::move(args).value());
  auto part = [&def, &app, decoded, deliver, window = std::move(request.window_label),
               runs = std::move(request.respond_runs)]() -> Result<Json> {
    (*deliver)(with_roots<std::string>(def, *decoded, app, window, [&](const Args& roots) {
      return def.text(CommandContext{def.name, roots, app, window, runs ? &runs : nullptr});
    }));
    return Json(nullptr);
  };
  auto if_failed = [deliver](Result<Json> outcome) {
    if (!outcome) (*deliver)(outcome.err());
  };
  if (app.runs_pool_work_inline()) {
    if_failed(run_blocking_part(part));
    return;
  }
  Runtime::instance().run_blocking(std::move(part), std::move(if_failed));
}

// Any other command answering text: its value, written where it finished.
void answer_as_text(CommandRequest& request) {
  request.respond = [deliver = std::move(request.respond_text)](Result<Json> result) { deliver(answer_text(result)); };
  request.respond_text = nullptr;
}

}  // namespace

bool invoke_handler(AppHandle& app, CommandRequest& request) {
  const CommandDef* def = select_command(request.name);
  if (def == nullptr) return false;
  run_command(*def, app, request);
  return true;
}

void run_command(const CommandDef& command, AppHandle& app, CommandRequest& request) {
  const CommandDef* def = &command;
  if (request.respond_text) {
    if (def->mode == Mode::AsyncPool && def->text != nullptr) {
      run_text_command(*def, app, request);
      return;
    }
    answer_as_text(request);
  }
  if (def->mode == Mode::Sync) {
    auto args = read_request(*def, app, request);
    auto respond = std::move(request.respond);
    if (!args) {
      respond(args.err());
      return;
    }
    if (def->runs == Runs::InPlace) {
      MemoryOnlyScope memory_only;
      respond(run_body(*def, app, args.value(), request.window_label));
      return;
    }
    // A caller that waits for each answer has nothing to keep responsive: it runs the body.
    if (app.runs_pool_work_inline()) {
      respond(run_body(*def, app, args.value(), request.window_label));
      return;
    }
    auto decoded = std::make_shared<Args>(std::move(args).value());
    std::string queue = sync_queue_key(*def, *decoded);
    Runtime::instance().run_blocking_in_order(
        queue,
        [def, &app, decoded, window = std::move(request.window_label)] {
          return run_body(*def, app, *decoded, window);
        },
        std::move(respond));
    return;
  }

  if (def->mode == Mode::AsyncPool) {
    // Decoding is a few microseconds of work: done here, it spares every pool command a hop
    // through a runtime worker before its body reaches the blocking pool.
    auto args = read_request(*def, app, request);
    if (def->quick != nullptr) {
      if (!args)
        request.respond(args.err());
      else
        run_quick_command(*def, app, args.value(), request.window_label, std::move(request.respond));
      return;
    }
    auto respond = std::make_shared<std::function<void(Result<Json>)>>(std::move(request.respond));
    if (!args) {
      (*respond)(args.err());
      return;
    }
    if (app.runs_pool_work_inline()) {
      (*respond)(run_blocking_part([&] { return run_body(*def, app, args.value(), request.window_label); }));
      return;
    }
    auto decoded = std::make_shared<Args>(std::move(args).value());
    Runtime::instance().run_blocking(
        [def, &app, decoded, window = std::move(request.window_label)] {
          return run_body(*def, app, *decoded, window);
        },
        [respond](Result<Json> result) { (*respond)(std::move(result)); });
    return;
  }

  // A command that reads nothing from the request takes only the responder along.
  auto moved = std::make_shared<CommandRequest>();
  if (def->args.size() == 0 && def->states.size() == 0) {
    moved->respond = std::move(request.respond);
  } else {
    *moved = std::move(request);
  }
  Runtime::instance().spawn([def, &app, moved] {
    auto args = read_request(*def, app, *moved);
    if (!args) {
      moved->respond(args.err());
      return;
    }
    moved->respond(run_body(*def, app, args.value(), moved->window_label));
  });
}

}  // namespace tw
