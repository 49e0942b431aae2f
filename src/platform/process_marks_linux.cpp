#include <dirent.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "core/text.h"
#include "platform/local_files.h"
#include "platform/lock_holders.h"
#include "platform/process_marks.h"

namespace tw::platform {
namespace {

constexpr const char* kProc = "/proc";

std::string mark_entry() { return own_mark().first + "=" + own_mark().second; }

// Whether the NUL-separated environment holds `entry` whole.
bool environment_holds(std::string_view environment, std::string_view entry) {
  for (std::string_view pair : split(environment, '\0'))
    if (pair == entry) return true;
  return false;
}

bool marked(const std::string& process) {
  auto environment = read_whole_file(process + "/environ");
  return environment && environment_holds(environment.value(), mark_entry());
}

// The arguments after the program of the process at `process`; none for one gone meanwhile,
// or a zombie, which has no command line left.
std::optional<std::vector<std::string>> arguments_of(const std::string& process) {
  auto command = read_whole_file(process + "/cmdline");
  if (!command || command.value().empty()) return std::nullopt;
  std::vector<std::string> args;
  for (std::string_view word : split(command.value(), '\0')) args.emplace_back(word);
  // The command line ends with a NUL, which leaves one empty piece behind it.
  if (!args.empty() && args.back().empty()) args.pop_back();
  if (args.empty()) return std::nullopt;
  args.erase(args.begin());
  return args;
}

}  // namespace

const std::pair<std::string, std::string>& own_mark() {
  static const std::pair<std::string, std::string> mark = [] {
    const ProcessIdentity self = current_process();
    return std::pair<std::string, std::string>("TARNWICK_RUN_OWNER",
                                               std::to_string(self.pid) + "." + std::to_string(self.start_ticks));
  }();
  return mark;
}

bool carries_own_mark(const std::string& proc, std::int64_t pid) { return marked(proc + "/" + std::to_string(pid)); }

bool carries_own_mark(std::int64_t pid) { return carries_own_mark(kProc, pid); }

bool carries_mark(std::int64_t pid, std::string_view entry) {
  auto environment = read_whole_file(std::string(kProc) + "/" + std::to_string(pid) + "/environ");
  return environment && environment_holds(environment.value(), entry);
}

std::vector<std::vector<std::string>> own_marked_arguments(const std::string& proc) {
  std::vector<std::vector<std::string>> found;
  std::set<std::vector<std::string>> others;
  DIR* listing = ::opendir(proc.c_str());
  if (listing == nullptr) return found;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string process = proc + "/" + name;
    auto args = arguments_of(process);
    if (!args) continue;
    // A process whose environment cannot be read (another user's) is no process of ours.
    if (marked(process))
      found.push_back(std::move(*args));
    else
      others.insert(std::move(*args));
  }
  ::closedir(listing);
  found.erase(std::remove_if(found.begin(), found.end(), [&](const auto& args) { return others.count(args) > 0; }),
              found.end());
  return found;
}

std::vector<std::vector<std::string>> own_marked_arguments() { return own_marked_arguments(kProc); }

}  // namespace tw::platform
