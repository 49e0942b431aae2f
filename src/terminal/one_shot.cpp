#include "terminal/one_shot.h"

#include <sys/stat.h>

#include "core/text.h"
#include "platform/process.h"
#include "terminal/protocol.h"
#include "terminal/shells.h"

namespace tw::terminal {

std::string join_streams(const std::string& out, const std::string& err) {
  if (trim_view(err).empty()) return out;
  if (trim_view(out).empty()) return err;
  return out + "\n" + err;
}

Result<TerminalCommandResult> run_terminal_command(const std::string& repo_path, const std::string& command) {
  struct stat info {};
  if (::stat(repo_path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return Err(ErrKind::RepositoryUnavailable, "El repositorio seleccionado ya no está disponible.");
  TerminalCommandResult result;
  result.command = trim(command);
  if (result.command.empty()) return Err(ErrKind::Validation, "Escribe un comando para ejecutarlo en el repositorio.");

  platform::ChildSpec spec;
  spec.program = "/bin/sh";
  // "--" ends the interpreter's options, so a command such as "-rf" or "+x" is run as a
  // command instead of being read as options of the shell.
  spec.args = {"-c", "--", result.command};
  spec.cwd = repo_path;
  // Nothing it runs can wait on an editor: the same failing editor as a session's commands.
  for (std::string_view name : kNoEditorVariables) spec.env_set.emplace_back(name, kNoEditorProgram);
  auto outcome = platform::run_child(spec);
  if (outcome.failure != platform::ChildFailure::None)
    return Err(outcome.failure == platform::ChildFailure::Timeout ? ErrKind::Timeout : ErrKind::Other,
               "No se pudo iniciar el terminal: " + outcome.failure_text);

  result.exit_code = outcome.exit_code;
  result.output = cut_terminal_output(
      with_editor_hint(join_streams(decode_utf8_lossy(outcome.out), decode_utf8_lossy(outcome.err)), result.exit_code));
  result.cwd = path_text(repo_path);
  return result;
}

}  // namespace tw::terminal
