#include "git/rebase_operations/squash_chain.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "git/commit_object.h"
#include "git/rebase_operations/rebase_state_files.h"
#include "git/rebase_operations/rebase_step_lists.h"
#include "platform/local_files.h"

namespace tw::git::rebases {
namespace {

constexpr const char* kUncountFailed = "No se pudo corregir el mensaje de la cadena de squash del rebase: ";

// A plain squash or fixup: "fixup -C" and "fixup -c" also rewrite the chain's earlier messages,
// which taking the last one out would not restore.
bool is_plain_chain_step(const ListedStep& step) {
  if (step.command != "squash" && step.command != "s" && step.command != "fixup" && step.command != "f") return false;
  std::vector<std::string_view> words = split_whitespace(step.line);
  return words.size() >= 2 && !words[1].starts_with('-');
}

bool same_step(const ListedStep& a, const ListedStep& b, const std::string& full) {
  return a.command.front() == b.command.front() && names_commit(a.commit, full) && names_commit(b.commit, full);
}

// The commit's message as Git reads it to add it to a chain: everything after its headers and
// the blank lines that follow them. None for a commit that names an encoding, whose message Git
// would convert first.
std::optional<std::string> raw_message(std::string_view folder, const std::string& commit, GitRunner& git) {
  std::optional<CommitObject> stored = read_commit_object(folder, commit, git);
  if (!stored || stored->names_encoding) return std::nullopt;
  const std::size_t start = stored->message.find_first_not_of('\n');
  return start == std::string::npos ? std::string() : stored->message.substr(start);
}

std::string_view without_final_breaks(std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

// The lines of `text` with the comment character `comment` (and the space after it) taken off
// those that start with it, as Git comments a fixup's message out.
std::string uncommented(std::string_view text, char comment) {
  std::string out;
  bool first = true;
  for (std::string_view line : split(text, '\n')) {
    if (!line.empty() && line.front() == comment) {
      line.remove_prefix(1);
      if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
    if (!first) out.push_back('\n');
    first = false;
    out.append(line);
  }
  return out;
}

// Where the last section of the chain's message starts (the blank line before its comment
// line), when that section holds `message` whole, commented out or not.
std::optional<std::size_t> last_section_of(const std::string& chain, const std::string& message) {
  const char comment = chain.front();
  std::vector<std::size_t> starts = {0};
  for (std::size_t at = chain.find('\n'); at != std::string::npos && at + 1 < chain.size();
       at = chain.find('\n', at + 1))
    starts.push_back(at + 1);
  auto line = [&](std::size_t i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : chain.size();
    return std::string_view(chain).substr(starts[i], end - starts[i]);
  };
  // Each section is a blank line, Git's comment line, a blank line, then the message; a blank
  // line never stands inside a commented message, and no line of a message kept as it is starts
  // with Git's comment character, unless its subject was commented out as Git does for a
  // "squash!" message: the first comment line from the end whose section holds the message.
  for (std::size_t i = starts.size(); i-- > 2;) {
    if (i + 2 >= starts.size() || line(i).empty() || line(i).front() != comment) continue;
    if (!line(i - 1).empty() || !line(i + 1).empty()) continue;
    const std::string_view section = std::string_view(chain).substr(starts[i + 2]);
    if (without_final_breaks(uncommented(section, comment)) == without_final_breaks(message)) return starts[i - 1];
  }
  return std::nullopt;
}

// The number of messages the header line of the chain counts, and where it stands in it.
struct HeaderCount {
  std::size_t at = 0;
  std::size_t length = 0;
  std::uint64_t value = 0;
};

std::optional<HeaderCount> header_count(const std::string& chain) {
  const std::size_t end = std::min(chain.find('\n'), chain.size());
  std::size_t at = 0;
  while (at < end && (chain[at] < '0' || chain[at] > '9')) ++at;
  std::size_t stop = at;
  while (stop < end && chain[stop] >= '0' && chain[stop] <= '9') ++stop;
  if (stop == at) return std::nullopt;
  auto value = parse_u64(std::string_view(chain).substr(at, stop - at));
  if (!value) return std::nullopt;
  return HeaderCount{at, stop - at, *value};
}

}  // namespace

Result<bool> uncount_unapplied_chain_step(std::string_view folder, GitRunner& git) {
  auto state = rebase_merge_folder(folder, git);
  if (!state) return false;
  const std::string todo = read_state_file(*state, "git-rebase-todo").value_or("");
  const std::vector<std::string_view> todo_steps = step_lines(todo);
  if (todo_steps.empty()) return false;
  auto step = parse_step(todo_steps.front());
  if (!step || !is_plain_chain_step(*step)) return false;
  auto commit = commit_named(folder, step->commit, git);
  if (!commit) return false;
  // A step Git ran last is no step put back, even one the todo list names again next.
  const std::string done = read_state_file(*state, "done").value_or("");
  const std::vector<std::string_view> done_steps = step_lines(done);
  if (!done_steps.empty())
    if (auto last = parse_step(done_steps.back()); last && same_step(*last, *step, *commit)) return false;

  auto chain = read_state_file(*state, "message-squash");
  if (!chain || chain->empty()) return false;
  auto count = header_count(*chain);
  if (!count) return false;
  const std::string fixups = read_state_file(*state, "current-fixups").value_or("");
  std::vector<std::string_view> counted = step_lines(fixups);
  bool listed = false;
  if (!counted.empty())
    if (auto last = parse_step(counted.back()); last && same_step(*last, *step, *commit)) listed = true;
  // The header counts the chain's first message and one per counted step. Git writes the
  // message before the list of counted steps: one more message than listed steps is the step's
  // message written by a Git that died before it listed the step.
  const std::uint64_t steps_before = counted.size() - (listed ? 1 : 0);
  if (count->value != steps_before + 2 || (!listed && steps_before == 0)) return false;
  auto message = raw_message(folder, *commit, git);
  if (!message) return false;

  if (steps_before == 0) {
    // Git builds the chain anew from HEAD when it counts no step: its files go as when a chain
    // ends, the list first, so that a removal cut short leaves no listed step without its message.
    for (const char* name : {"current-fixups", "message-squash", "message-fixup"})
      if (::unlink((*state + "/" + name).c_str()) != 0 && errno != ENOENT)
        return Err(ErrKind::Io, kUncountFailed + std::string(name));
    return true;
  }
  auto section = last_section_of(*chain, *message);
  if (!section) return false;
  if (listed) {
    counted.pop_back();
    std::string kept = joined_lines(counted);
    kept.pop_back();  // Git ends the list without a line break
    if (auto written = platform::replace_file_atomically(*state + "/current-fixups", kept); !written)
      return Err(ErrKind::Io, kUncountFailed + written.error());
  }
  std::string before = chain->substr(0, *section);
  before.replace(count->at, count->length, std::to_string(count->value - 1));
  if (auto written = platform::replace_file_atomically(*state + "/message-squash", before); !written)
    return Err(ErrKind::Io, kUncountFailed + written.error());
  return true;
}

}  // namespace tw::git::rebases
