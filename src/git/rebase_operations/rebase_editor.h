// The editors an interactive rebase hands to Git. Git asks a sequence editor for its list of
// steps and a message editor for every commit message it needs (a reword, the end of a squash
// chain, a commit made while continuing); the system never opens a human editor. Before each
// Git run of an interactive rebase, the operation's editor folder is made to hold the plan
// chosen in the interface, the reword messages and two POSIX sh scripts, and Git is pointed
// at them through five environment variables.
//
// Files of the folder "{data}/rebase-editors/{operationId}":
//   sequence.todo       one "<action> <hash>\n" line per plan step, in plan order
//   message-<n>.txt     the message of the reword step at plan position n (0-based), with its
//                       trailing line feeds replaced by exactly one
//   message-queue.tsv   one line per reword ("<n>\t<message file>\n") or squash ("<n>\n") step
//   message-pointer     how many times the message editor has run ("0\n" at first)
//   sequence-editor.sh, message-editor.sh   the scripts, mode 0700
//
// The message editor chooses the queue entry by the step Git is at: the last line of Git's own
// done list is the step being committed, and its commit is found in the plan file, so a
// conflict, an "edit" stop, a continued step or a step Git put back after a refusal (Git then
// writes the step before it into the done list a second time) never shifts a message onto
// another commit. A last step the plan does not hold gets Git's own message. The pointer keeps
// counting the editor's runs and stands in only when the done list cannot be read.
//
// A queued message is committed exactly as written: Git's runs get commit.cleanup=verbatim,
// so a line such as "#42: fix login" is not taken for a comment, whatever the user's
// commit.cleanup or core.commentChar say. Git still writes comment lines of its own into the
// messages it composes (a squash chain's, one made while continuing); they start with the
// control character kGitCommentChar, which no message line starts with, and the message
// editor removes them with `git stripspace --strip-comments` (Git's own cleanup of an edited
// message), so the lines of the commits' messages stay.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/rebase_operations/rebase_records.h"
#include "git/runner.h"

namespace tw::git::rebases {

inline constexpr std::string_view kSequenceTodoFile = "sequence.todo";
inline constexpr std::string_view kMessageQueueFile = "message-queue.tsv";
inline constexpr std::string_view kMessagePointerFile = "message-pointer";
inline constexpr std::string_view kSequenceEditorScript = "sequence-editor.sh";
inline constexpr std::string_view kMessageEditorScript = "message-editor.sh";

// The comment character Git's runs get (core.commentChar): U+0001, never typed in a message.
inline constexpr std::string_view kGitCommentChar = "\x01";

// The scripts' exact texts.
const std::string& sequence_editor_script();
const std::string& message_editor_script();

// `path` as one word for sh: between single quotes, each quote inside written as '\''.
std::string sh_quoted(std::string_view path);

// Makes sure the operation's editor folder holds the plan files, the pointer and the scripts
// (a plan file or pointer that exists is kept, so a continued operation keeps its counter and
// messages; a script is rewritten unless it holds today's text), and returns
// GIT_SEQUENCE_EDITOR, GIT_EDITOR, MOSSLANTERN_SEQUENCE_TODO, MOSSLANTERN_EDITOR_QUEUE and
// MOSSLANTERN_EDITOR_POINTER, in that order, then the two settings above as GIT_CONFIG_COUNT,
// GIT_CONFIG_KEY_n and GIT_CONFIG_VALUE_n. Callers hold the rebase coordinator's lock.
Result<EnvPairs> prepare_rebase_editor(std::string_view data_dir, const RebaseOperation& operation);

}  // namespace tw::git::rebases
