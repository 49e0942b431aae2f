/*
 * Probes Git and, when it is not compatible, runs the planned installer as a child process and
 * probes again, so the result rests on what can be run afterwards and not on the installer's exit
 * code alone. A failed launch, a timeout or a non-zero exit is an error. Having no installer is an
 * ordinary answer with advice, and so is a Git that is still not compatible after a clean exit. An
 * atomic flag covers the whole sequence, both probes included.
 */
#include "desktop/git_installation.h"

#include <atomic>
#include <cstdint>

#include "platform/process.h"

namespace tw::desktop {
namespace {

std::atomic<bool> git_install_running{false};

// Lowers the flag on every way out of an installation.
struct RunningInstallation {
  ~RunningInstallation() { git_install_running.store(false, std::memory_order_release); }
};

GitInstallResult answer(GitEnvironment environment, bool pending, std::string message) {
  return GitInstallResult{std::move(environment), pending, std::move(message)};
}

}  // namespace

Result<GitInstallResult> install_git_engine(git::GitRunner& git) {
  bool expected = false;
  if (!git_install_running.compare_exchange_strong(expected, true))
    return Err(ErrKind::Locked, "Ya hay una instalación de Git en curso.");
  // Declared only after the exchange succeeded: a refused call must not own this guard, or its
  // destructor would lower the flag of the installation still running.
  RunningInstallation running;

  GitEnvironment before = probe_git_environment(git);
  if (before.compatible) return answer(std::move(before), false, "Git ya está instalado y es compatible.");

  GitInstallationPlan plan = git_installation_plan();
  if (!plan.installer) {
    const std::string how = plan.option.manual_command
                                ? "Instala Git desde una terminal con «" + *plan.option.manual_command + "»"
                                : std::string("Instala Git con el gestor de paquetes de tu sistema");
    return answer(std::move(before), false,
                  "PackageKit no está disponible en este equipo. " + how + " y vuelve a comprobar Git.");
  }

  // A Git that is there but too old is updated; a missing one is installed.
  platform::ChildSpec spec;
  spec.program = *plan.installer;
  spec.args = {"--noninteractive", "--plain", before.installed ? "update" : "install", "git"};
  spec.cwd = ".";
  platform::ChildOutcome run = platform::run_child(spec);
  if (run.failure != platform::ChildFailure::None)
    return Err(run.failure == platform::ChildFailure::Timeout ? ErrKind::Timeout : ErrKind::Other,
               "No se pudo iniciar la instalación de Git: " + run.failure_text);
  if (run.exit_code != 0) {
    // The error stream is preferred; standard output stands in only when that stream is empty.
    const std::string detail = program_output_text(run.err.empty() ? run.out : run.err);
    // Keeps the low 32 bits and reads them as signed, so 0xFFFFFFFF is shown as -1.
    const auto code = static_cast<std::int32_t>(static_cast<std::uint32_t>(run.exit_code));
    return Err(ErrKind::Other, "La instalación no se completó (código " + std::to_string(code) + ")." +
                                   (detail.empty() ? std::string() : " " + detail));
  }
  GitEnvironment after = probe_git_environment(git);
  if (after.compatible) return answer(std::move(after), false, "Git se instaló y está listo para Tarnwick.");
  return answer(std::move(after), true,
                "El instalador terminó. Vuelve a comprobar Git; si no aparece, reinicia Tarnwick para actualizar el "
                "entorno.");
}

Json to_json(const GitInstallResult& result) {
  Json out = Json::object();
  out["environment"] = to_json(result.environment);
  out["pending"] = result.pending;
  out["message"] = result.message;
  return out;
}

}  // namespace tw::desktop
