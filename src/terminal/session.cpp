#include "terminal/session.h"

#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/shells.h"

namespace tw::terminal {
namespace {

std::string random_token() {
  unsigned char bytes[8] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < sizeof bytes) {
    std::random_device device;
    for (auto& byte : bytes) byte = static_cast<unsigned char>(device());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 0xF];
  }
  return token;
}

}  // namespace

Result<std::shared_ptr<TerminalSession>> TerminalSession::start(const DiscoveredShell& shell, const std::string& cwd) {
  std::string failure;
  auto process = platform::start_shell_process(shell.path, shell.args, cwd, failure);
  if (!process) return Err(ErrKind::Other, "No se pudo iniciar " + shell.label + ": " + failure);

  std::shared_ptr<TerminalSession> session(new TerminalSession());
  session->input_ = process->input;
  session->pid_ = process->pid;
  session->output_ = std::make_unique<ShellOutput>(process->output);
  session->token_ = random_token();
  return session;
}

TerminalSession::~TerminalSession() {
  end_shell();
  if (input_ >= 0) ::close(input_);
}

int TerminalSession::write(std::string_view bytes, std::string_view once) {
  std::lock_guard<std::mutex> lock(input_mutex_);
  std::string joined;
  if (!written_ && !once.empty()) {
    joined.append(once).append(bytes);
    bytes = joined;
  }
  written_ = true;
  if (!once.empty()) definitions_sent_.store(true);
  int failure = input_ < 0 ? EPIPE : platform::write_to_pipe(input_, bytes);
  if (failure != 0) end_shell();
  return failure;
}

void TerminalSession::end_shell() {
  std::lock_guard<std::mutex> lock(process_mutex_);
  platform::end_process_group(pid_);
  pid_ = -1;
}

bool TerminalSession::interrupt() {
  // The shell is reaped under this lock: while it is held the group's id may be about to be
  // freed, and a signal could reach another process.
  std::unique_lock<std::mutex> lock(process_mutex_, std::try_to_lock);
  if (!lock.owns_lock() || pid_ <= 0) return false;
  // Until the shell has its trap (the definitions come with its first command), the signal
  // would end it, and no command of it runs yet. bash shows the trap as a handler; dash has
  // one from its start.
  if (!definitions_sent_.load() || !platform::catches_signal(pid_, SIGINT)) return false;
  return ::kill(-pid_, SIGINT) == 0;
}

}  // namespace tw::terminal
