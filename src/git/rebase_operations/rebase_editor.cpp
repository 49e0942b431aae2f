/*
 * Prepares what Git needs to run an interactive rebase without a person at an editor: files on
 * disk holding the chosen plan, and two sh scripts that feed it to Git. prepare_rebase_editor
 * fills the operation's folder and returns the environment that points Git at it. The C++ code and
 * the scripts meet only through those files, so the line formats written here must stay in step
 * with the patterns the message script matches. Plan files already present are reused on later
 * runs, while the scripts are compared with the current text and replaced when they differ.
 */
#include "git/rebase_operations/rebase_editor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "git/rebase_operations/rebase_store.h"
#include "platform/local_files.h"

namespace tw::git::rebases {
namespace {

constexpr const char* kEditorFolderFailed = "No se pudo preparar el editor temporal: ";

// Follows links, and any stat failure, a denied permission included, counts as missing.
bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// A script written by an earlier build (for a rebase recorded then) is replaced, so the
// running rebase gets the scripts that match the settings handed to Git now.
bool holds(const std::string& path, std::string_view text) {
  // A file that cannot be read counts as different, so the caller writes it again.
  auto read = platform::read_whole_file(path);
  return read && read.value() == text;
}

// Writes the whole file (created or replaced in place, never through a link) with `mode`;
// the error is the system's text.
Status write_bytes(const std::string& path, std::string_view bytes, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return Err(ErrKind::Io, std::strerror(errno));
  // open applies `mode` only to a file it creates, and less the umask; fchmod sets the exact bits
  // on a file that was already there too.
  int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
  std::size_t written = 0;
  while (error == 0 && written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    // An interrupted write is repeated from the same offset; a short one continues after the bytes
    // already written.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n > 0) written += static_cast<std::size_t>(n);
  }
  // close can report a write error that came late; an earlier error is kept, since it is nearer
  // the cause.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return Err(ErrKind::Io, std::strerror(error));
  return ok_status();
}

// Puts `message` before the system's text, so the user reads which step failed. Files are private
// to the owner unless the caller passes another mode.
Status write_file(const std::string& path, std::string_view bytes, const char* message, mode_t mode = 0600) {
  auto written = write_bytes(path, bytes, mode);
  if (!written) return Err(ErrKind::Io, message + written.error());
  return ok_status();
}

// "Fix\n\n" becomes "Fix\n", and an empty message becomes a single line feed.
std::string message_file_text(std::string_view message) {
  while (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  return std::string(message) + "\n";
}

Status write_plan_files(const std::string& folder, const RebaseOperation& operation) {
  // Reached only when a plan file is missing: an operation whose files are both on disk goes on
  // without its stored plan.
  if (!operation.interactive_todo)
    return Err(ErrKind::Validation, "El rebase interactivo no conserva su plan original.");
  if (auto made = platform::ensure_private_folder(folder); !made)
    return Err(ErrKind::Io, kEditorFolderFailed + made.error());
  const std::vector<RebaseTodoItem>& plan = *operation.interactive_todo;

  std::string todo;
  // The message script counts these lines from 0 to get a step's position, so each item must give
  // exactly one line, in plan order.
  for (const RebaseTodoItem& item : plan) {
    todo += action_word(item.action);
    todo += ' ';
    todo += item.hash;
    todo += '\n';
  }
  if (auto written = write_file(folder + "/" + std::string(kSequenceTodoFile), todo,
                                "No se pudo guardar el plan del rebase interactivo: ");
      !written)
    return written;

  // With a reword at position 1 and a squash at 2, the queue is "1\t<folder>/message-1.txt\n2\n".
  std::string queue;
  for (std::size_t position = 0; position < plan.size(); ++position) {
    const RebaseTodoItem& item = plan[position];
    const std::string number = std::to_string(position);
    if (item.action == RebaseTodoAction::Reword) {
      const std::string path = folder + "/message-" + number + ".txt";
      if (auto written = write_file(path, message_file_text(item.message), "No se pudo guardar el mensaje de reword: ");
          !written)
        return written;
      queue += number + "\t" + path + "\n";
    } else if (item.action == RebaseTodoAction::Squash) {
      // Without a tab the line never matches the script's "$step$tab" pattern, so this step keeps
      // the message Git composed. The tab also stops step 1 from matching the entry of step 10.
      queue += number + "\n";
    }
  }
  // Written last: in a new folder, a message file that fails leaves no queue behind, and the next
  // call writes the whole plan again.
  return write_file(folder + "/" + std::string(kMessageQueueFile), queue, "No se pudo guardar la cola del editor: ");
}

}  // namespace

// Because of exec, the exit status of cp is the editor's own, so Git sees a failed copy as a
// failed editor.
const std::string& sequence_editor_script() {
  static const std::string script =
      "#!/bin/sh\n"
      "# Puts the prepared plan in place of the list of steps Git proposes.\n"
      "exec cp -- \"$MOSSLANTERN_SEQUENCE_TODO\" \"$1\"\n";
  return script;
}

// For a last done line "reword 1a2b3c4 Fix login", the action is shifted off and 1a2b3c4 is
// compared as a prefix with the hash of each plan line. A match on the second line gives step 1,
// whose queue entry names message-1.txt, and that file is copied over Git's. Prefixes under 7
// digits are not looked up. A done list that is found but gives no match leaves `step` empty, so
// the counter is not used as a guess. `set -f` keeps a subject containing * from expanding to file
// names.
const std::string& message_editor_script() {
  // The done list is found beside the file Git asks to edit (Git keeps both in the git
  // directory of the worktree that rebases), else where Git says it is.
  static const std::string script =
      "#!/bin/sh\n"
      "# Puts the message queued for the plan step Git is at in place of the one Git proposes.\n"
      "target=$1\n"
      "tab='\t'\n"
      "index=0\n"
      "if [ -f \"$MOSSLANTERN_EDITOR_POINTER\" ]; then\n"
      "  IFS= read -r index < \"$MOSSLANTERN_EDITOR_POINTER\" || :\n"
      "fi\n"
      "case \"$index\" in ''|*[!0-9]*) index=0 ;; esac\n"
      "step=$index\n"
      "case \"$target\" in */*) git_dir=${target%/*} ;; *) git_dir=. ;; esac\n"
      "done_list=$git_dir/rebase-merge/done\n"
      "if [ ! -f \"$done_list\" ]; then\n"
      "  done_list=$(git rev-parse --git-path rebase-merge/done 2>/dev/null) || done_list=\n"
      "fi\n"
      "if [ -n \"$done_list\" ] && [ -f \"$done_list\" ]; then\n"
      "  # The step is found in the plan by the commit of the done list's last line, never by\n"
      "  # counting lines: Git writes a line there twice when it puts a refused step back.\n"
      "  step=\n"
      "  last=$(grep -v -e '^[[:space:]]*$' -e '^[[:space:]]*#' \"$done_list\" | tail -n 1) || :\n"
      "  set -f\n"
      "  set -- $last\n"
      "  set +f\n"
      "  [ \"$#\" -gt 1 ] && shift\n"
      "  case \"$1\" in -C|-c) shift ;; esac\n"
      "  commit=${1-}\n"
      "  case \"$commit\" in\n"
      "    ''|*[!0-9a-f]*) ;;\n"
      "    *)\n"
      "      if [ \"${#commit}\" -ge 7 ]; then\n"
      "        position=0\n"
      "        while IFS= read -r line || [ -n \"$line\" ]; do\n"
      "          case \"${line#* }\" in \"$commit\"*) step=$position; break ;; esac\n"
      "          position=$((position + 1))\n"
      "        done < \"$MOSSLANTERN_SEQUENCE_TODO\"\n"
      "      fi\n"
      "      ;;\n"
      "  esac\n"
      "fi\n"
      "message=\n"
      "if [ -n \"$step\" ]; then\n"
      "  while IFS= read -r entry || [ -n \"$entry\" ]; do\n"
      "    case \"$entry\" in \"$step$tab\"*) message=${entry#*\"$tab\"} ;; esac\n"
      "  done < \"$MOSSLANTERN_EDITOR_QUEUE\"\n"
      "fi\n"
      "printf '%s\\n' \"$((index + 1))\" > \"$MOSSLANTERN_EDITOR_POINTER\"\n"
      "if [ -n \"$message\" ]; then\n"
      "  cp -- \"$message\" \"$target\" || exit 1\n"
      "  exit 0\n"
      "fi\n"
      "# Git's own message (a squash chain's, a commit made while continuing): Git's comment\n"
      "# lines go, as Git's cleanup of an edited message does; the messages' own lines stay.\n"
      "cleaned=$(git stripspace --strip-comments < \"$target\") || exit 1\n"
      "if [ -n \"$cleaned\" ]; then\n"
      "  printf '%s\\n' \"$cleaned\" > \"$target\" || exit 1\n"
      "else\n"
      "  : > \"$target\" || exit 1\n"
      "fi\n"
      "exit 0\n";
  return script;
}

// Git hands the editor settings to a shell, so a space or quote in the data folder would otherwise
// split the command. For example, it's becomes 'it'\''s'.
std::string sh_quoted(std::string_view path) {
  std::string out = "'";
  for (char c : path) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

Result<EnvPairs> prepare_rebase_editor(std::string_view data_dir, const RebaseOperation& operation) {
  auto folder = rebase_editor_dir(data_dir, operation.operation_id);
  if (!folder) return folder.err();
  const std::string& dir = folder.value();
  const std::string todo = dir + "/" + std::string(kSequenceTodoFile);
  const std::string queue = dir + "/" + std::string(kMessageQueueFile);
  const std::string pointer = dir + "/" + std::string(kMessagePointerFile);
  const std::string sequence_editor = dir + "/" + std::string(kSequenceEditorScript);
  const std::string message_editor = dir + "/" + std::string(kMessageEditorScript);

  if (!exists(todo) || !exists(queue)) {
    if (auto written = write_plan_files(dir, operation); !written) return written.err();
  }
  // The folder exists by now: the plan files were found in it or have just been written there.
  if (!exists(pointer)) {
    if (auto written = write_file(pointer, "0\n", "No se pudo inicializar el editor de mensajes: "); !written)
      return written.err();
  }
  // One stale script replaces both, so the pair always comes from the same build.
  if (!holds(sequence_editor, sequence_editor_script()) || !holds(message_editor, message_editor_script())) {
    if (auto made = platform::ensure_private_folder(dir); !made)
      return Err(ErrKind::Io, kEditorFolderFailed + made.error());
    if (auto written = write_file(sequence_editor, sequence_editor_script(), kEditorFolderFailed, 0700); !written)
      return written.err();
    if (auto written = write_file(message_editor, message_editor_script(), kEditorFolderFailed, 0700); !written)
      return written.err();
  }
  // Only the two editor values are quoted, since a shell parses them as commands; the three paths
  // after them are expanded inside double quotes by the scripts. GIT_CONFIG_COUNT must equal the
  // number of key and value pairs: Git ignores pairs numbered beyond it and fails when one below
  // it is missing.
  return EnvPairs{{"GIT_SEQUENCE_EDITOR", sh_quoted(sequence_editor)},
                  {"GIT_EDITOR", sh_quoted(message_editor)},
                  {"MOSSLANTERN_SEQUENCE_TODO", todo},
                  {"MOSSLANTERN_EDITOR_QUEUE", queue},
                  {"MOSSLANTERN_EDITOR_POINTER", pointer},
                  // commit.verbose would put the diff below a scissors line in the message
                  // Git proposes; the script drops Git's comment lines, that one included,
                  // and Git would then keep the diff.
                  {"GIT_CONFIG_COUNT", "3"},
                  {"GIT_CONFIG_KEY_0", "commit.cleanup"},
                  {"GIT_CONFIG_VALUE_0", "verbatim"},
                  {"GIT_CONFIG_KEY_1", "core.commentChar"},
                  {"GIT_CONFIG_VALUE_1", std::string(kGitCommentChar)},
                  {"GIT_CONFIG_KEY_2", "commit.verbose"},
                  {"GIT_CONFIG_VALUE_2", "false"}};
}

}  // namespace tw::git::rebases
