#include "terminal/session.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>
#include <thread>

#include "core/text.h"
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

// The body of a reader thread: moves one pipe's text into the channel until the pipe ends
// or nobody receives any more. A character cut by the read size waits for its last bytes.
void pump_terminal_output(int fd, std::shared_ptr<OutputChannel> channel) {
  std::string pending;
  char buffer[kReadSize];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    std::size_t keep = incomplete_utf8_tail(pending);
    std::string text = decode_utf8_lossy(std::string_view(pending).substr(0, pending.size() - keep));
    pending.erase(0, pending.size() - keep);
    if (!channel->send(std::move(text))) break;
  }
  if (!pending.empty()) channel->send(decode_utf8_lossy(pending));
  ::close(fd);
  channel->sender_done();
}

}  // namespace

std::size_t incomplete_utf8_tail(std::string_view bytes) {
  // A sequence is at most four bytes: look back at most three for its lead byte.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: keep looking
    std::size_t length = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

Result<std::shared_ptr<TerminalSession>> TerminalSession::start(const DiscoveredShell& shell, const std::string& cwd) {
  std::string failure;
  auto process = platform::start_shell_process(shell.path, shell.args, cwd, failure);
  if (!process) return Err("No se pudo iniciar " + shell.label + ": " + failure);

  std::shared_ptr<TerminalSession> session(new TerminalSession());
  session->input_ = process->input;
  session->pid_ = process->pid;
  session->channel_ = std::make_shared<OutputChannel>(2);
  session->token_ = random_token();
  int readers[2] = {process->output, process->error};
  for (int i = 0; i < 2; ++i) {
    try {
      std::thread(pump_terminal_output, readers[i], session->channel_).detach();
    } catch (const std::system_error& error) {
      // The readers already running end when the shell's group is killed by the session's end.
      for (int j = i; j < 2; ++j) {
        ::close(readers[j]);
        session->channel_->sender_done();
      }
      return Err("No se pudo iniciar " + shell.label + ": " + error.what());
    }
  }
  return session;
}

TerminalSession::~TerminalSession() {
  end_shell();
  if (input_ >= 0) ::close(input_);
  if (channel_) channel_->close_receiver();
}

int TerminalSession::write(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(input_mutex_);
  int failure = input_ < 0 ? EPIPE : platform::write_to_pipe(input_, bytes);
  if (failure != 0) end_shell();
  return failure;
}

void TerminalSession::end_shell() {
  std::lock_guard<std::mutex> lock(process_mutex_);
  platform::end_process_group(pid_);
  pid_ = -1;
}

}  // namespace tw::terminal
