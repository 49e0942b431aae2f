// The updater commands: their rows of the command table and the bodies they name. One
// updater serves the whole process; only the main window (or a caller without a window, the
// test command runner) may use it.
#include <chrono>

#include "command/app_handle.h"
#include "command/command.h"
#include "updater/updater.h"

namespace tw::updater {
namespace {

using enum ArgType;
using enum Mode;

constexpr std::string_view kProgressEvent = "tarnwick://update-progress";
constexpr std::uint64_t kDefaultCheckLimitMs = 15000;
constexpr std::uint64_t kLongestCheckLimitMs = 120000;

Updater& shared_updater() {
  static Updater updater(configured_settings());
  return updater;
}

Status main_window_only(const CommandContext& ctx) {
  if (!ctx.window_label.empty() && ctx.window_label != "main")
    return Err(ErrKind::Validation, "Las actualizaciones solo se gestionan desde la ventana principal.");
  return Unit{};
}

Result<Json> cmd_check_for_update(const CommandContext& ctx) {
  if (auto allowed = main_window_only(ctx); !allowed) return allowed.err();
  std::uint64_t limit = ctx.args.opt_uint("timeoutMs").value_or(kDefaultCheckLimitMs);
  if (limit == 0 || limit > kLongestCheckLimitMs) limit = kDefaultCheckLimitMs;
  auto offer = shared_updater().check(std::chrono::milliseconds(limit));
  if (!offer) return offer.err();
  if (!offer.value()) return Json(nullptr);
  return to_json(*offer.value());
}

Result<Json> cmd_download_and_install_update(const CommandContext& ctx) {
  if (auto allowed = main_window_only(ctx); !allowed) return allowed.err();
  const std::uint64_t rid = ctx.args.uint("rid");
  AppHandle& app = ctx.app;
  auto installed = shared_updater().download_and_install(rid, [&app, rid](const ProgressEvent& event) {
    Json payload = to_json(event);
    payload["rid"] = rid;
    app.emit(kProgressEvent, payload);
  });
  if (!installed) return installed.err();
  return Json(nullptr);
}

Result<Json> cmd_close_update(const CommandContext& ctx) {
  // Closing an offer that is already gone is not worth a message.
  (void)shared_updater().close(ctx.args.uint("rid"));
  return Json(nullptr);
}

Result<Json> cmd_restart_after_update(const CommandContext& ctx) {
  if (auto allowed = main_window_only(ctx); !allowed) return allowed.err();
  auto restarted = shared_updater().restart(own_arguments(), &exec_program);
  if (!restarted) return restarted.err();
  return Json(nullptr);
}

constexpr CommandDef kRows[] = {
    {"check_for_update", AsyncPool, {}, {{"timeoutMs", OptU64}}, &cmd_check_for_update, Writes::Nothing},
    {"download_and_install_update", AsyncPool, {}, {{"rid", U64}}, &cmd_download_and_install_update, Writes::Nothing},
    {"close_update", Sync, {}, {{"rid", U64}}, &cmd_close_update, Writes::Nothing, Runs::InPlace},
    {"restart_after_update", Sync, {}, {}, &cmd_restart_after_update, Writes::Nothing},
};

}  // namespace

std::span<const CommandDef> command_rows() { return kRows; }

}  // namespace tw::updater
