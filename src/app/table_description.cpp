#include "app/table_description.h"

#include <limits>
#include <type_traits>

#include "app/dispatcher.h"

namespace tw {
namespace {

std::string_view mode_name(Mode mode) {
  switch (mode) {
    case Mode::Sync:
      return "sync";
    case Mode::AsyncPool:
      return "async pool";
    case Mode::AsyncTask:
      return "async task";
  }
  return "";
}

std::string_view runs_name(Runs runs) {
  switch (runs) {
    case Runs::Worker:
      return "worker";
    case Runs::WorkerWrite:
      return "worker write";
    case Runs::InPlace:
      return "in place";
  }
  return "";
}

// As the published command table words it: the field the body reads the state as, and its type.
std::string_view state_name(StateNeed need) {
  switch (need) {
    case StateNeed::None:
      return "none";
    case StateNeed::Window:
      return "calling window";
    case StateNeed::StartupState:
      return "state: StartupState";
    case StateNeed::GitHubAuthState:
      return "auth: GitHubAuthState";
    case StateNeed::GitLabAuthState:
      return "auth: GitLabAuthState";
    case StateNeed::BitbucketAuthState:
      return "auth: BitbucketAuthState";
    case StateNeed::WatcherManager:
      return "state: RepositoryWatcherManager";
    case StateNeed::MergeCoordinator:
      return "coordinator: MergeCoordinator";
    case StateNeed::RebaseCoordinator:
      return "coordinator: RebaseCoordinator";
  }
  return "";
}

}  // namespace

std::string_view arg_type_name(ArgType type) {
  switch (type) {
    case ArgType::String:
      return "string";
    case ArgType::Repo:
      return "repo";
    case ArgType::GoneRepo:
      return "gone-repo";
    case ArgType::OptString:
      return "string?";
    case ArgType::Bool:
      return "bool";
    case ArgType::OptBool:
      return "bool?";
    case ArgType::OptU8:
      return "u8?";
    case ArgType::U16:
      return "u16";
    case ArgType::U64:
      return "u64";
    case ArgType::OptU64:
      return "u64?";
    case ArgType::PlanList:
      return "plan";
    case ArgType::Record:
      return "record";
  }
  return "";
}

Json describe_command_table() {
  Json rows = Json::array();
  for (const CommandDef& def : command_table()) {
    Json args = Json::array();
    for (const ArgSpec& spec : def.args) args.push_back({{"key", spec.key}, {"type", arg_type_name(spec.type)}});
    Json states = Json::array();
    for (StateNeed need : def.states) states.push_back(state_name(need));
    rows.push_back({{"name", def.name},
                    {"mode", mode_name(def.mode)},
                    {"runs", runs_name(def.runs)},
                    {"args", std::move(args)},
                    {"state", std::move(states)},
                    {"writes", writes_name(def.gate.writes)},
                    {"settles", def.gate.opens == GateOpens::OnSettling},
                    {"textWriter", def.text != nullptr},
                    {"quickPart", def.quick != nullptr}});
  }
  return rows;
}

Json describe_error_kinds() {
  // kind_name names every member (the build refuses a switch that misses one) and answers
  // "other" for any value that is none, so the members are Other and the values it names.
  Json names = Json::array();
  for (unsigned value = 0; value <= std::numeric_limits<std::underlying_type_t<ErrKind>>::max(); ++value) {
    auto kind = static_cast<ErrKind>(value);
    if (kind == ErrKind::Other || kind_name(kind) != kind_name(ErrKind::Other)) names.push_back(kind_name(kind));
  }
  return names;
}

}  // namespace tw
