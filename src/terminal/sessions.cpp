#include "terminal/sessions.h"

#include "core/text.h"
#include "git/folder_check.h"
#include "platform/shell_processes.h"
#include "terminal/protocol.h"
#include "terminal/session.h"

namespace tw::terminal {
namespace {

constexpr std::size_t kCollectLimit = 2'000'000;
// How long the first wait for a command's output looks without sleeping: a quick command's
// markers come back within it.
constexpr std::chrono::microseconds kFirstWaitSpin{100};
// The longest command (with the session's definitions) sent without ever blocking the sender.
constexpr std::size_t kQuickScriptLimit = 2048;
constexpr const char* kStoreUnavailable = "No se pudo acceder al administrador de terminales.";

Result<std::shared_ptr<TerminalSession>> find_session(TerminalSessionStore& store, const std::string& id) {
  auto sessions = store.lock();
  if (!sessions) return Err(ErrKind::Other, kStoreUnavailable);
  auto found = (*sessions)->sessions.find(id);
  if (found == (*sessions)->sessions.end())
    return Err(ErrKind::NotFound, "La sesión del terminal ya no está disponible. Ábrela de nuevo.");
  return found->second;
}

// Keeps the collected text within its bound, starting it on a character boundary.
void bound_collected(std::string& collected) {
  if (collected.size() <= kCollectLimit) return;
  collected.erase(0, next_char_boundary(collected, collected.size() - kCollectLimit));
}

}  // namespace

Result<Json> start_terminal_session(TerminalSessionStore& store, const std::string& repo_path,
                                    const std::optional<std::string>& shell_id,
                                    const std::vector<DiscoveredShell>& shells) {
  if (!git::is_folder(repo_path))
    return Err(ErrKind::RepositoryUnavailable, "El repositorio seleccionado ya no está disponible.");
  const DiscoveredShell* chosen = nullptr;
  std::string wanted = shell_id ? trim(*shell_id) : std::string();
  if (!wanted.empty()) {
    for (const auto& shell : shells)
      if (shell.id == wanted) {
        chosen = &shell;
        break;
      }
    if (chosen == nullptr)
      return Err(ErrKind::Validation, "El shell seleccionado (" + wanted + ") no está disponible en este equipo.");
  } else if (!shells.empty()) {
    chosen = &shells.front();
  } else {
    return Err(ErrKind::NotFound, "No se encontró un shell compatible para iniciar el terminal integrado.");
  }

  auto started = TerminalSession::start(*chosen, repo_path);
  if (!started) return started.err();
  std::string id;
  {
    auto sessions = store.lock();
    // The new session is let go on return, which ends its shell.
    if (!sessions) return Err(ErrKind::Other, kStoreUnavailable);
    id = "terminal-" + std::to_string((*sessions)->counter++);
    (*sessions)->sessions.emplace(id, std::move(started).value());
  }
  return Json{{"sessionId", id},
              {"prompt", terminal_prompt(repo_path)},
              {"cwd", path_text(repo_path)},
              {"shellId", chosen->id},
              {"shellLabel", chosen->label}};
}

struct RunningCommand {
  std::shared_ptr<TerminalSession> session;
  CommandTurn turn;  // given back before the session is let go
  CommandMarkers markers;
  std::uint64_t sequence = 0;
  TerminalCommandResult result;
  std::string collected;
  std::optional<std::int32_t> status;
  // The first wait looks without sleeping: a quick command's markers come back within it.
  std::chrono::microseconds spin = kFirstWaitSpin;

  bool complete() {
    if (!status) status = status_in(collected, markers);
    return status && markers_complete(collected, markers);
  }

  TerminalCommandResult finish(bool unless_busy = false) {
    session->command_answered(sequence);
    session->output().drain(collected, unless_busy);
    extract_output(std::move(collected), markers, result);
    // A command whose programs had to be stopped by force says so after its output.
    result.exit_code = *status;
    result.output =
        cut_terminal_output(with_editor_hint(std::move(result.output), result.exit_code) + session->take_stop_note());
    turn.give_back();
    return std::move(result);
  }
};

Result<std::shared_ptr<RunningCommand>> send_terminal_command(TerminalSessionStore& store,
                                                              const std::string& session_id, const std::string& command,
                                                              bool small_only) {
  auto running = std::make_shared<RunningCommand>();
  running->result.command = trim(command);
  if (running->result.command.empty())
    return Err(ErrKind::Validation, "Escribe un comando para ejecutarlo en el repositorio.");
  auto found = find_session(store, session_id);
  if (!found) return found.err();
  running->session = std::move(found).value();
  TerminalSession& session = *running->session;

  const std::string definitions = posix_definitions(session_id, session.token());
  // A script this short, even with every quote of the command escaped, is written whole into
  // the pipe's free space at once: the shell reads each command before it is answered.
  if (small_only && running->result.command.size() + definitions.size() > kQuickScriptLimit)
    return std::shared_ptr<RunningCommand>();
  // A caller that must not wait leaves a session another command runs in.
  running->turn = session.take_turn(!small_only);
  if (!running->turn) return std::shared_ptr<RunningCommand>();
  // Whatever the shell printed since the previous command was answered is not this one's.
  if (!session.output().discard(small_only)) return std::shared_ptr<RunningCommand>();
  // A forced stop's line that came after its command was answered belongs to no later one.
  (void)session.take_stop_note();
  running->sequence = session.take_sequence();
  running->markers = command_markers(session_id, session.token(), running->sequence);
  if (int failure = session.write(posix_wrapper(running->result.command, running->sequence), definitions); failure != 0)
    return Err(ErrKind::Io, "No se pudo enviar el comando al terminal: " + platform::system_error_text(failure));
  return running;
}

std::optional<TerminalCommandResult> quick_terminal_answer(RunningCommand& running) {
  const auto end = std::chrono::steady_clock::now() + running.spin;
  running.spin = std::chrono::microseconds::zero();
  for (auto left = end - std::chrono::steady_clock::now(); left > left.zero();
       left = end - std::chrono::steady_clock::now()) {
    if (running.session->output().look(
            running.collected, std::chrono::duration_cast<std::chrono::microseconds>(left)) != ShellOutput::Wait::Chunk)
      break;
    bound_collected(running.collected);
    if (running.complete()) return running.finish(true);
  }
  return std::nullopt;
}

Result<TerminalCommandResult> collect_terminal_answer(RunningCommand& running, std::chrono::milliseconds wait) {
  TerminalSession& session = *running.session;
  while (!running.complete()) {
    const auto received = session.output().receive(running.collected, wait, running.spin);
    running.spin = std::chrono::microseconds::zero();
    if (received == ShellOutput::Wait::Chunk) {
      bound_collected(running.collected);
      continue;
    }
    // A status that came without the rest of its markers is answered with what arrived; the
    // shell is alive.
    if (running.status) break;
    // What the command left running outside the session runs on after the end of the session:
    // the answer names it.
    const std::string left =
        received == ShellOutput::Wait::Timeout ? left_outside_sentence(session.programs_left_outside()) : "";
    session.end_shell();
    running.turn.give_back();
    if (received == ShellOutput::Wait::Timeout) {
      std::string message = "El comando no terminó en 120 segundos; la sesión del terminal fue cerrada.";
      if (!left.empty()) message.append(" ").append(left);
      return Err(ErrKind::Timeout, std::move(message));
    }
    return Err(ErrKind::NotFound, "La sesión del terminal terminó inesperadamente. Ábrela de nuevo.");
  }
  return running.finish();
}

Result<TerminalCommandResult> execute_terminal_command(TerminalSessionStore& store, const std::string& session_id,
                                                       const std::string& command, std::chrono::milliseconds wait) {
  auto running = send_terminal_command(store, session_id, command);
  if (!running) return running.err();
  return collect_terminal_answer(*running.value(), wait);
}

Status interrupt_terminal_command(TerminalSessionStore& store, const std::string& session_id) {
  std::shared_ptr<TerminalSession> session;
  {
    auto sessions = store.lock();
    if (!sessions) return Err(ErrKind::Other, kStoreUnavailable);
    auto found = (*sessions)->sessions.find(session_id);
    if (found == (*sessions)->sessions.end()) return ok_status();
    session = found->second;
  }
  session->interrupt();
  return ok_status();
}

Status close_terminal_session(TerminalSessionStore& store, const std::string& session_id) {
  std::shared_ptr<TerminalSession> removed;
  {
    auto sessions = store.lock();
    if (!sessions) return Err(ErrKind::Other, kStoreUnavailable);
    auto found = (*sessions)->sessions.find(session_id);
    if (found == (*sessions)->sessions.end()) return ok_status();
    removed = std::move(found->second);
    (*sessions)->sessions.erase(found);
  }
  removed->end_shell();
  return ok_status();
}

}  // namespace tw::terminal
