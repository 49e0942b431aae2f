// The terminal commands: their rows of the command table and the bodies they name.
#include "app/app_handle.h"
#include "app/command_areas.h"
#include "terminal/one_shot.h"
#include "terminal/sessions.h"
#include "terminal/shells.h"

namespace tw::terminal {
namespace {

using enum ArgType;
using enum Mode;

Result<TerminalSessionStore*> session_store(const CommandContext& ctx) {
  auto* store = ctx.app.states().find<TerminalSessionStore>();
  if (store == nullptr) return Err("No se pudo acceder al administrador de terminales.");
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
  auto result = execute_terminal_command(*store.value(), ctx.args.str("sessionId"), ctx.args.str("command"));
  if (!result) return result.err();
  return to_json(result.value());
}

Result<Json> cmd_close_terminal_session(const CommandContext& ctx) {
  auto store = session_store(ctx);
  if (!store) return store.err();
  auto closed = close_terminal_session(*store.value(), ctx.args.str("sessionId"));
  if (!closed) return closed.err();
  return Json(nullptr);
}

Result<Json> cmd_run_terminal_command(const CommandContext& ctx) {
  auto result = run_terminal_command(ctx.args.str("repoPath"), ctx.args.str("command"));
  if (!result) return result.err();
  return to_json(result.value());
}

constexpr CommandDef kRows[] = {
    {"list_terminal_shells", AsyncPool, {}, {}, &cmd_list_terminal_shells},
    {"start_terminal_session",
     AsyncPool,
     {},
     {{"repoPath", String}, {"shellId", OptString}},
     &cmd_start_terminal_session},
    {"execute_terminal_command",
     AsyncPool,
     {},
     {{"sessionId", String}, {"command", String}},
     &cmd_execute_terminal_command},
    {"close_terminal_session", AsyncPool, {}, {{"sessionId", String}}, &cmd_close_terminal_session},
    {"run_terminal_command", AsyncPool, {}, {{"repoPath", String}, {"command", String}}, &cmd_run_terminal_command},
};

}  // namespace

std::span<const CommandDef> command_rows() { return kRows; }

}  // namespace tw::terminal
