/*
 * Finds the commit hook that made a Git run fail, by having Git log its events to a temporary file
 * and reading them back. The object must outlive that run: its environment goes to Git first, the
 * answer is read after Git ends, and destruction deletes the file. An empty path means no file
 * could be made, and every step then yields nothing.
 */
#include "git/working_tree/hook_trace.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/strict_json.h"
#include "core/text.h"
#include "platform/local_files.h"

namespace tw::git {
namespace {

constexpr std::array<std::string_view, 3> kCommitHooks = {"pre-commit", "prepare-commit-msg", "commit-msg"};

bool is_commit_hook(std::string_view name) {
  for (std::string_view hook : kCommitHooks)
    if (hook == name) return true;
  return false;
}

// A missing key or a value of another type gives nothing, so odd events are skipped rather than
// throwing.
std::optional<std::string> text_of(const Json& event, const char* key) {
  auto it = event.find(key);
  if (it == event.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

HookTrace::HookTrace() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error || !folder.is_absolute()) return;
  std::string pattern = (folder / "tarnwick-trace-XXXXXX").string();
  // Created with mode 0600; Git appends to it.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return;
  ::close(fd);
  // Stored only once mkstemp has filled in the name, so the destructor never unlinks a bare
  // pattern.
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
  auto text = platform::read_whole_file(path_);
  if (!text) return std::nullopt;
  return refusing_commit_hook(text.value());
}

std::optional<std::string> refusing_commit_hook(std::string_view trace) {
  // The traced Git's session is the one its first event names; the Git commands a hook runs
  // write under sessions of their own ("<parent>/<child>").
  std::optional<std::string> session;
  std::map<std::int64_t, std::string> hooks;  // child_id -> hook name
  for (std::string_view line : split_lines(trace)) {
    if (trim_view(line).empty()) continue;
    auto parsed = parse_outside_json(line);
    // A line that is not a JSON object, such as one cut short, is passed over and the rest still
    // count.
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
      // Other hooks, such as post-commit, are not stored, so their exits find no entry below.
      if (auto name = text_of(event, "hook_name"); name && is_commit_hook(*name)) hooks[id] = *name;
    } else if (*kind == "child_exit") {
      auto hook = hooks.find(id);
      auto code = event.find("code");
      if (hook == hooks.end() || code == event.end() || !code->is_number_integer()) continue;
      // With pre-commit started as child 0, an exit of child 0 with code 1 returns "pre-commit";
      // code 0 reads on.
      if (code->get<std::int64_t>() != 0) return hook->second;
    }
  }
  return std::nullopt;
}

}  // namespace tw::git
