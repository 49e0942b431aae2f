#include "git/lock_retry.h"

#include <algorithm>
#include <array>

#include "git/lock_files.h"
#include "platform/lock_holders.h"

namespace tw::git {
namespace {

// The subcommand: the first argument after Git's own options ("-c name=value", "-C dir",
// "--literal-pathspecs", ...).
std::string_view subcommand(const std::vector<std::string>& args) {
  const std::size_t at = platform::git_subcommand_index(args);
  return at < args.size() ? std::string_view(args[at]) : std::string_view();
}

}  // namespace

bool is_index_lock_refusal(std::string_view standard_error) {
  return standard_error.find("Unable to create '") != std::string_view::npos &&
         standard_error.find("index.lock': File exists") != std::string_view::npos;
}

bool killed_by_signal(int exit_code) { return exit_code > 129 && exit_code < 128 + 65; }

bool lock_left_behind(std::string_view standard_error, std::string_view folder) {
  std::optional<std::string> path = refused_lock_file(standard_error);
  return path && lock_left_behind_near(*path, folder);
}

bool index_lock_retry_is_safe(const std::vector<std::string>& args) {
  // Each of these takes index.lock before its first change and keeps it until it is done,
  // so a refusal to take it means nothing was changed.
  static constexpr std::array<std::string_view, 11> single_lock_commands = {
      "add", "apply", "checkout", "commit", "mv", "read-tree", "reset", "restore", "rm", "switch", "update-index"};
  std::string_view name = subcommand(args);
  return std::find(single_lock_commands.begin(), single_lock_commands.end(), name) != single_lock_commands.end();
}

bool config_lock_refused(const std::vector<std::string>& args, std::string_view standard_error) {
  return subcommand(args) == "config" && standard_error.find("could not lock config file") != std::string_view::npos;
}

const std::vector<std::chrono::milliseconds>& index_lock_pauses() {
  using std::chrono::milliseconds;
  static const std::vector<milliseconds> pauses = {milliseconds(50),  milliseconds(100), milliseconds(200),
                                                   milliseconds(400), milliseconds(700), milliseconds(700),
                                                   milliseconds(700)};
  return pauses;
}

}  // namespace tw::git
