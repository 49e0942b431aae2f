#include "git/runner.h"

#include "git/text.h"
#include "platform/git_lookup.h"

namespace tw::git {
namespace {

// What `git rev-parse --local-env-vars` lists (they would point Git at another repository
// than the working folder's), and LANGUAGE, which would translate Git's messages.
const std::vector<std::string>& removed_variables() {
  static const std::vector<std::string> names = {
      "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_CONFIG",     "GIT_CONFIG_PARAMETERS", "GIT_CONFIG_COUNT",
      "GIT_OBJECT_DIRECTORY",             "GIT_DIR",        "GIT_WORK_TREE",         "GIT_IMPLICIT_WORK_TREE",
      "GIT_GRAFT_FILE",                   "GIT_INDEX_FILE", "GIT_NO_REPLACE_OBJECTS", "GIT_REPLACE_REF_BASE",
      "GIT_PREFIX",                       "GIT_INTERNAL_SUPER_PREFIX", "GIT_SHALLOW_FILE", "GIT_COMMON_DIR",
      "LANGUAGE"};
  return names;
}

platform::ChildOutcome start(std::string_view folder, const GitArgs& args, const EnvPairs& extra,
                             std::optional<std::string_view> input) {
  platform::ChildSpec spec;
  spec.program = platform::find_git_executable();
  spec.args = args;
  spec.cwd = std::string(folder);
  spec.env_remove = removed_variables();
  spec.env_set = {
      {"GIT_TERMINAL_PROMPT", "0"}, {"GIT_EDITOR", "true"}, {"LC_ALL", "C.UTF-8"}, {"GIT_LITERAL_PATHSPECS", "1"}};
  spec.env_set.insert(spec.env_set.end(), extra.begin(), extra.end());
  spec.input = input;
  return platform::run_child(spec);
}

// Only a run with input tells a failed wait apart; the others report it like a failed start.
Result<std::string> finish(const platform::ChildOutcome& run, bool with_input) {
  switch (run.failure) {
    case platform::ChildFailure::None:
      return map_git_output(run.exit_code, run.out, run.err);
    case platform::ChildFailure::Write:
      return Err("No se pudo escribir el patch para Git: " + run.failure_text);
    case platform::ChildFailure::Wait:
      if (with_input) return Err("No se pudo esperar a Git: " + run.failure_text);
      break;
    case platform::ChildFailure::Start:
    case platform::ChildFailure::Read:
      break;
  }
  return Err("No se pudo ejecutar Git: " + run.failure_text);
}

}  // namespace

Result<std::string> run_git(std::string_view folder, const GitArgs& args) {
  return finish(start(folder, args, {}, std::nullopt), false);
}

Result<std::string> run_git_with_env(std::string_view folder, const GitArgs& args, const EnvPairs& env) {
  return finish(start(folder, args, env, std::nullopt), false);
}

Result<std::string> run_git_with_stdin(std::string_view folder, const GitArgs& args, std::string_view input) {
  return finish(start(folder, args, {}, input), true);
}

Result<std::string> map_git_output(int exit_code, std::string_view out, std::string_view err) {
  if (exit_code == 0) return decode_utf8_lossy(out);
  std::string message = trim(decode_utf8_lossy(err));
  if (message.empty()) message = trim(decode_utf8_lossy(out));
  if (message.empty()) message = "Git devolvió un error desconocido";
  return Err(std::move(message));
}

std::string trim_git_output(std::string text) { return trim(text); }

Result<std::string> trim_git_output(Result<std::string> run) {
  if (!run) return Err(run.error());
  return trim(run.value());
}

platform::ChildOutcome run_git_raw(std::string_view folder, const GitArgs& args) {
  return start(folder, args, {}, std::nullopt);
}

bool git_succeeds(std::string_view folder, const GitArgs& args) {
  platform::ChildOutcome run = start(folder, args, {}, std::nullopt);
  return run.failure == platform::ChildFailure::None && run.exit_code == 0;
}

}  // namespace tw::git
