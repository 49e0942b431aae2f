#include "git/hook_trace.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>

#include "command/app_paths.h"
#include "core/strict_json.h"
#include "core/text.h"
#include "platform/local_files.h"
#include "platform/lock_holders.h"

namespace tw::git {
namespace {

constexpr std::array<std::string_view, 3> kCommitHooks = {"pre-commit", "prepare-commit-msg", "commit-msg"};

bool is_commit_hook(std::string_view name) {
  for (std::string_view hook : kCommitHooks)
    if (hook == name) return true;
  return false;
}

std::optional<std::string> text_of(const Json& event, const char* key) {
  auto it = event.find(key);
  if (it == event.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The first hook of the traced Git that `counts` and that ended with a non-zero exit code.
template <class Counts>
std::optional<FailedHook> first_failed_hook(std::string_view trace, Counts counts) {
  // The traced Git's session is the one its first event names; the Git commands a hook runs
  // write under sessions of their own ("<parent>/<child>").
  std::optional<std::string> session;
  std::map<std::int64_t, std::string> hooks;  // child_id -> hook name
  for (std::string_view line : split_lines(trace)) {
    if (trim_view(line).empty()) continue;
    auto parsed = parse_outside_json(line);
    if (!parsed || !parsed.value().is_object()) continue;
    const Json& event = parsed.value();
    auto sid = text_of(event, "sid");
    auto kind = text_of(event, "event");
    if (!sid || !kind) continue;
    if (!session) session = sid;
    if (*sid != *session) continue;
    auto child = event.find("child_id");
    if (child == event.end() || !child->is_number_integer()) continue;
    const std::int64_t id = child->get<std::int64_t>();
    if (*kind == "child_start") {
      if (text_of(event, "child_class") != "hook") continue;
      if (auto name = text_of(event, "hook_name"); name && counts(*name)) hooks[id] = *name;
    } else if (*kind == "child_exit") {
      auto hook = hooks.find(id);
      auto code = event.find("code");
      if (hook == hooks.end() || code == event.end() || !code->is_number_integer()) continue;
      if (code->get<std::int64_t>() != 0) return FailedHook{hook->second, code->get<std::int64_t>()};
    }
  }
  return std::nullopt;
}

// "<pid>-<start ticks>-": the prefix of the trace files of the process `who`.
std::string owner_prefix(const platform::ProcessIdentity& who) {
  return std::to_string(who.pid) + "-" + std::to_string(who.start_ticks) + "-";
}

// The process a trace file's name says made it; none for a name that is no trace file's.
std::optional<platform::ProcessIdentity> owner_of(std::string_view name) {
  const auto parts = split(name, '-');
  if (parts.size() != 3 || parts[2].size() != 6) return std::nullopt;
  for (char c : parts[2])
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return std::nullopt;
  auto pid = parse_u64(parts[0]);
  auto ticks = parse_u64(parts[1]);
  if (!pid || !ticks || *pid == 0 || *pid > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
  return platform::ProcessIdentity{static_cast<std::int64_t>(*pid), *ticks};
}

}  // namespace

std::string hook_trace_folder(std::string_view data_dir) { return std::string(data_dir) + "/hook-traces"; }

HookTrace::HookTrace() {
  auto data_dir = app_data_dir();
  if (!data_dir) return;
  const std::string folder = hook_trace_folder(data_dir.value());
  if (!platform::ensure_private_folder(folder)) return;
  std::string pattern = folder + "/" + owner_prefix(platform::current_process()) + "XXXXXX";
  // Created with mode 0600; Git appends to it.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return;
  ::close(fd);
  path_ = std::move(pattern);
}

HookTrace::~HookTrace() {
  if (!path_.empty()) (void)::unlink(path_.c_str());
}

EnvPairs HookTrace::environment() const {
  if (path_.empty()) return {};
  return {{"GIT_TRACE2_EVENT", path_}};
}

std::optional<std::string> HookTrace::refusing_hook() const {
  if (path_.empty()) return std::nullopt;
  auto text = platform::read_whole_file(path_, platform::kAnyRegularFile);
  if (!text) return std::nullopt;
  return refusing_commit_hook(text.value());
}

std::optional<FailedHook> HookTrace::failed_hook(std::string_view name) const {
  if (path_.empty()) return std::nullopt;
  auto text = platform::read_whole_file(path_, platform::kAnyRegularFile);
  if (!text) return std::nullopt;
  return failed_hook_in(text.value(), name);
}

std::optional<std::string> refusing_commit_hook(std::string_view trace) {
  auto failed = first_failed_hook(trace, is_commit_hook);
  if (!failed) return std::nullopt;
  return std::move(failed->name);
}

std::optional<FailedHook> failed_hook_in(std::string_view trace, std::string_view name) {
  return first_failed_hook(trace, [name](std::string_view hook) { return hook == name; });
}

void remove_leftover_hook_traces(std::string_view data_dir) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(hook_trace_folder(data_dir), error)) {
    auto owner = owner_of(entry.path().filename().string());
    if (!owner || platform::process_alive(*owner)) continue;
    std::error_code ignored;
    if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored)) std::filesystem::remove(entry.path(), ignored);
  }
}

}  // namespace tw::git
