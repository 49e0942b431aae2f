// The terminal commands: their rows of the command table and the bodies they name.
#include "command/answers.h"
#include "command/app_handle.h"
#include "command/command.h"
#include "terminal/one_shot.h"
#include "terminal/sessions.h"
#include "terminal/shells.h"

namespace tw::terminal {
namespace {

using enum ArgType;
using enum Mode;

Result<TerminalSessionStore*> session_store(const CommandContext& ctx) {
  auto* store = ctx.app.states().find<TerminalSessionStore>();
  if (store == nullptr) return Err(ErrKind::Other, "No se pudo acceder al administrador de terminales.");
  return store;
}

Result<Json> cmd_list_terminal_shells(const CommandContext&) { return shells_to_json(list_available_shells()); }

Result<Json> cmd_start_terminal_session(const CommandContext& ctx) {
  auto store = session_store(ctx);
  if (!store) return store.err();
  return start_terminal_session(*store.value(), ctx.args.str("repoPath"), ctx.args.opt_str("shellId"),
                                list_available_shells());
}

Result<Json> cmd_execute_terminal_command(const CommandContext& ctx) {
  auto store = session_store(ctx);
  if (!store) return store.err();
  return record_answer(execute_terminal_command(*store.value(), ctx.args.str("sessionId"), ctx.args.str("command")));
}

// The row's quick part, where the call arrives: a short command that the shell answers at
// once is answered there, sparing the two thread hand-overs of the pool, which cost more than
// such a command.
Result<Json> quick_execute_terminal_command(const CommandContext& ctx, PoolRest& rest) {
  auto store = session_store(ctx);
  if (!store) return store.err();
  const std::string& id = ctx.args.str("sessionId");
  const std::string& command = ctx.args.str("command");
  auto sent = send_terminal_command(*store.value(), id, command, true);
  if (!sent) return sent.err();
  if (std::shared_ptr<RunningCommand> running = std::move(sent).value(); running != nullptr) {
    if (auto answer = quick_terminal_answer(*running)) return to_json(*answer);
    rest = [running] { return record_answer(collect_terminal_answer(*running)); };
    return Json(nullptr);
  }
  // Not sent: too long to write without possibly waiting for the shell to read it, or another
  // command of the session waits on its output. All of it then runs on the pool.
  rest = [store = store.value(), id, command] { return record_answer(execute_terminal_command(*store, id, command)); };
  return Json(nullptr);
}

Result<Json> cmd_close_terminal_session(const CommandContext& ctx) {
  auto store = session_store(ctx);
  if (!store) return store.err();
  auto closed = close_terminal_session(*store.value(), ctx.args.str("sessionId"));
  if (!closed) return closed.err();
  return Json(nullptr);
}

// Runs where the call arrives (its row's `runs`), never behind the commands queued on a
// worker: it only looks the session up and hands the stop to a thread of its own.
Result<Json> cmd_interrupt_terminal_command(const CommandContext& ctx) {
  auto store = session_store(ctx);
  if (!store) return store.err();
  auto interrupted = interrupt_terminal_command(*store.value(), ctx.args.str("sessionId"));
  if (!interrupted) return interrupted.err();
  return Json(nullptr);
}

Result<Json> cmd_run_terminal_command(const CommandContext& ctx) {
  return record_answer(run_terminal_command(ctx.args.str("repoPath"), ctx.args.str("command")));
}

constexpr CommandDef kRows[] = {
    {"list_terminal_shells", AsyncPool, {}, {}, &cmd_list_terminal_shells, Writes::Nothing},
    {"start_terminal_session",
     AsyncPool,
     {},
     {{"repoPath", String}, {"shellId", OptString}},
     &cmd_start_terminal_session,
     Writes::Nothing},
    {"execute_terminal_command",
     AsyncPool,
     {},
     {{"sessionId", String}, {"command", String}},
     &cmd_execute_terminal_command,
     Writes::Nothing,
     Runs::Worker,
     nullptr,
     &quick_execute_terminal_command},
    {"close_terminal_session", AsyncPool, {}, {{"sessionId", String}}, &cmd_close_terminal_session, Writes::Nothing},
    {"interrupt_terminal_command",
     Sync,
     {},
     {{"sessionId", String}},
     &cmd_interrupt_terminal_command,
     Writes::Nothing,
     Runs::InPlace},
    {"run_terminal_command",
     AsyncPool,
     {},
     {{"repoPath", String}, {"command", String}},
     &cmd_run_terminal_command,
     Writes::Nothing},
};

}  // namespace

std::span<const CommandDef> command_rows() { return kRows; }

}  // namespace tw::terminal
