// The executable in Git's password-prompt mode, started as Git starts it: answers from the
// stored sign-ins, and refusals (status 1, nothing on either stream) for every other host and
// for plain http, also when a real `git fetch` asks it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "../credentials/keyring_fixture.h"
#include "../credentials/secret_service_calls.h"
#include "credentials/bitbucket_store.h"
#include "credentials/stored_sign_ins.h"
#include "git/runner.h"

namespace tw::credtest {
namespace {

std::string program_path() { return std::string(TARNWICK_BINARY_DIR) + "/mosslantern"; }

platform::ChildOutcome ask(const char* bitbucket, const char* gitlab, std::optional<std::string> prompt) {
  platform::ChildSpec spec;
  spec.program = program_path();
  if (prompt) spec.args = {*prompt};
  spec.cwd = "/";
  spec.env_remove = {"TARNWICK_BITBUCKET_ASKPASS", "TARNWICK_GITLAB_ASKPASS", "DISPLAY", "WAYLAND_DISPLAY"};
  if (bitbucket) spec.env_set.emplace_back("TARNWICK_BITBUCKET_ASKPASS", bitbucket);
  if (gitlab) spec.env_set.emplace_back("TARNWICK_GITLAB_ASKPASS", gitlab);
  spec.time_limit = std::chrono::minutes(2);
  return platform::run_child(spec);
}

// An HTTP server on 127.0.0.1 that answers every request with 401 and a Basic challenge,
// and keeps the credentials requests carried (decoded).
class ChallengingServer {
 public:
  ChallengingServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 8) != 0) return;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~ChallengingServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  int requests() const { return requests_; }
  std::string credentials_seen() const {
    std::lock_guard guard(lock_);
    return credentials_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, 10000) <= 0) break;
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        head.append(buffer, static_cast<std::size_t>(got));
      }
      ++requests_;
      remember_credentials(head);
      const std::string answer =
          "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"tarnwick\"\r\n"
          "Content-Length: 0\r\nConnection: close\r\n\r\n";
      (void)::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }

  void remember_credentials(const std::string& head) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t at = lower.find("\r\nauthorization: basic ");
    if (at == std::string::npos) return;
    const std::size_t start = at + std::string_view("\r\nauthorization: basic ").size();
    const std::string encoded = head.substr(start, head.find("\r\n", start) - start);
    gsize length = 0;
    guchar* decoded = g_base64_decode(encoded.c_str(), &length);
    std::lock_guard guard(lock_);
    credentials_.append(reinterpret_cast<const char*>(decoded), length).append("\n");
    g_free(decoded);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  mutable std::mutex lock_;
  std::string credentials_;
};

// A Bitbucket sign-in in the layout of one entry per token, as an older version stored it.
const std::string kLegacyBitbucket =
    R"({"formatVersion":1,"authType":"oauth","hasRefreshToken":true,"accessTokenExpiresAt":77,"email":null})";
constexpr std::string_view kBitbucketPassword = "Password for 'https://x-token-auth@bitbucket.org': ";

class AskpassEndToEnd : public KeyringTest {
 protected:
  void SetUp() override {
    KeyringTest::SetUp();
    if (IsSkipped()) return;
    if (!std::filesystem::exists(program_path())) GTEST_SKIP() << "build the mosslantern target first";
  }
  // kLegacyBitbucket with its two tokens.
  void put_legacy_bitbucket() const {
    put(credentials::kBitbucketService, "bitbucket.org", kLegacyBitbucket);
    put(credentials::kBitbucketService, "bitbucket.org:access-token", "acc-1");
    put(credentials::kBitbucketService, "bitbucket.org:refresh-token", "ref-1");
  }
};

TEST_F(AskpassEndToEnd, AnswersGitsPromptsFromTheStoredSignInsAndRefusesEveryOtherHost) {
  // Expired long ago: this mode hands the token out as stored, without a refresh.
  ASSERT_TRUE(credentials::save_gitlab_credential({"glpat-secreto", "glrt", 1, {"api"}}, store()));
  ASSERT_TRUE(credentials::save_bitbucket_credential(
      {"oauth", std::nullopt, "bb-access-secreto", "bb-refresh", std::nullopt, {}}, store()));
  struct Case {
    const char* bitbucket;
    const char* gitlab;
    std::optional<std::string> prompt;
    std::string out;  // empty: refused
  };
  const Case cases[] = {
      {nullptr, "1", "Username for 'https://gitlab.com': ", "oauth2\n"},
      {nullptr, "1", "Password for 'https://oauth2@gitlab.com': ", "glpat-secreto\n"},
      {"0", "1", "Password for 'https://oauth2@gitlab.com': ", "glpat-secreto\n"},
      {"1", nullptr, "Username for 'https://bitbucket.org': ", "x-token-auth\n"},
      {"1", nullptr, "Password for 'https://x-token-auth@bitbucket.org': ", "bb-access-secreto\n"},
      {"1", "1", "Password for 'https://x-token-auth@bitbucket.org': ", "bb-access-secreto\n"},
      {nullptr, "1", "Password for 'https://oauth2@example.com': ", ""},
      {nullptr, "1", "Password for 'http://oauth2@gitlab.com': ", ""},
      {nullptr, "1", "Username for 'http://127.0.0.1:8080': ", ""},
      {"1", nullptr, "Password for 'https://x-token-auth@gitlab.com': ", ""},
      {"1", nullptr, "Password for 'http://x-token-auth@bitbucket.org': ", ""},
      {nullptr, "1", "Enter passphrase for 'https://gitlab.com': ", ""},
      {nullptr, "1", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const std::string label = c.prompt.value_or("(no prompt)");
    auto run = ask(c.bitbucket, c.gitlab, c.prompt);
    ASSERT_EQ(run.failure, platform::ChildFailure::None) << run.failure_text;
    EXPECT_EQ(run.exit_code, c.out.empty() ? 1 : 0) << label;
    EXPECT_EQ(run.out, c.out) << label;
    EXPECT_EQ(run.err, "") << label;
  }

  // No sign-in stored for the provider asked for: a refusal, silently.
  ASSERT_TRUE(credentials::delete_stored_gitlab_credential(store()));
  auto none = ask(nullptr, "1", "Password for 'https://oauth2@gitlab.com': ");
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "");
}

TEST_F(AskpassEndToEnd, GitFetchFromAPlainHttpRemoteStartsTheProgramAndGetsARefusal) {
  ASSERT_TRUE(credentials::save_gitlab_credential({"glpat-secreto", std::nullopt, std::nullopt, {}}, store()));
  std::string folder_pattern = (std::filesystem::temp_directory_path() / "tw-askpass-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder_pattern.data()), nullptr);
  const std::string folder = folder_pattern;
  ASSERT_TRUE(git::run_git(git::system_git(), folder, {"init", "-q"}));
  ChallengingServer server;
  ASSERT_NE(server.port(), 0);
  const std::string origin = "127.0.0.1:" + std::to_string(server.port());
  struct Case {
    std::string url;
    std::string asked;  // the question Git gives up on
  };
  const Case cases[] = {
      {"http://oauth2@" + origin + "/grupo/repo.git", "could not read Password for 'http://oauth2@" + origin + "'"},
      {"http://" + origin + "/grupo/repo.git", "could not read Username for 'http://" + origin + "'"},
  };
  for (const Case& c : cases) {
    git::GitCall call;
    call.folder = folder;
    call.args = {"-c", "credential.helper=", "fetch", "--no-recurse-submodules", "--", c.url};
    call.env = {{"GIT_ASKPASS", program_path()},
                {"TARNWICK_GITLAB_ASKPASS", "1"},
                {"TARNWICK_BITBUCKET_ASKPASS", "0"},
                {"GIT_CONFIG_GLOBAL", "/dev/null"},
                {"GIT_CONFIG_NOSYSTEM", "1"}};
    call.time_limit = std::chrono::minutes(2);
    const platform::ChildOutcome run = git::system_git().run(call);
    ASSERT_EQ(run.failure, platform::ChildFailure::None) << run.failure_text;
    EXPECT_NE(run.exit_code, 0);
    // Git started the program, which exited 1 without an answer, and Git gave up on the prompt.
    EXPECT_NE(run.err.find("unable to read askpass response from '" + program_path() + "'"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(c.asked), std::string::npos) << run.err;
    // Nothing but Git's own lines: the program wrote nothing to standard error.
    for (std::string_view rest = run.err; !rest.empty();) {
      const std::size_t end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      EXPECT_TRUE(line.starts_with("error: ") || line.starts_with("fatal: ")) << line;
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    EXPECT_EQ(run.err.find("glpat-secreto"), std::string::npos);
  }
  EXPECT_GE(server.requests(), 2);
  // At most the user name written in the URL reached the server; never a stored secret.
  const std::string seen = server.credentials_seen();
  EXPECT_EQ(seen.find("glpat"), std::string::npos) << seen;
  EXPECT_TRUE(seen.empty() || seen == "oauth2:\n" || seen == "oauth2:\noauth2:\n") << seen;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// The program in Git's password-prompt mode for Bitbucket, started as Git starts it, with its
// answer read once it has ended.
class RunningAskpass {
 public:
  RunningAskpass() {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      const std::string_view name = text.substr(0, text.find('='));
      if (name != "TARNWICK_BITBUCKET_ASKPASS" && name != "TARNWICK_GITLAB_ASKPASS" && name != "DISPLAY" &&
          name != "WAYLAND_DISPLAY")
        environment.emplace_back(text);
    }
    environment.emplace_back("TARNWICK_BITBUCKET_ASKPASS=1");
    std::vector<char*> env;
    for (std::string& entry : environment) env.push_back(entry.data());
    env.push_back(nullptr);
    std::string program = program_path();
    std::string prompt(kBitbucketPassword);
    char* argv[] = {program.data(), prompt.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, env.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    output_ = out[0];
  }
  RunningAskpass(const RunningAskpass&) = delete;
  RunningAskpass& operator=(const RunningAskpass&) = delete;
  ~RunningAskpass() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      (void)wait();
    }
    if (output_ >= 0) ::close(output_);
  }

  pid_t pid() const { return pid_; }
  // Whether it has ended, without waiting.
  bool ended() {
    if (!ended_ && pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_ || pid_ <= 0;
  }
  // Waits for it to end: its exit status (-1 when it did not exit) and what it wrote.
  std::pair<int, std::string> wait() {
    if (!ended_ && pid_ > 0 && ::waitpid(pid_, &status_, 0) == pid_) ended_ = true;
    std::string written;
    char buffer[256];
    for (ssize_t got; output_ >= 0 && (got = ::read(output_, buffer, sizeof buffer)) > 0;)
      written.append(buffer, static_cast<std::size_t>(got));
    return {ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1, written};
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

// Git's prompt is answered from a sign-in of an older layout as it is stored: the process beside
// the window writes nothing, and the window rewrites the sign-in when it reads it.
TEST_F(AskpassEndToEnd, AnOlderBitbucketSignInIsReadWithoutRewritingIt) {
  put_legacy_bitbucket();
  RunningAskpass asked;
  ASSERT_GT(asked.pid(), 0);
  const auto [status, answer] = asked.wait();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(answer, "acc-1\n");
  EXPECT_EQ(get(credentials::kBitbucketService, "bitbucket.org"), kLegacyBitbucket);
  EXPECT_EQ(get(credentials::kBitbucketService, "bitbucket.org:access-token"), "acc-1");
  EXPECT_EQ(get(credentials::kBitbucketService, "bitbucket.org:refresh-token"), "ref-1");
}

// Git's prompt reading an older sign-in in its own process while the window disconnects the
// account: the disconnect starts once the prompt's process has made its n-th call to the
// keyring, n going over every call it makes, so it meets each of them. Afterwards the account
// reads as not connected and nothing is left under its service, every time.
TEST_F(AskpassEndToEnd, AnOlderBitbucketSignInReadRacingADisconnectInTheWindowIsLeftNotConnected) {
  SecretServiceCalls calls;
  if (auto reason = calls.start()) GTEST_SKIP() << *reason;
  // More calls than a read and a rewrite of the sign-in make together (23 here: 11 to read it).
  constexpr int kCallsAtMost = 24;
  constexpr int kTries = 2 * kCallsAtMost;
  int damaged = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const int at_call = 1 + attempt % kCallsAtMost;
    SCOPED_TRACE("try " + std::to_string(attempt) + ", disconnected at call " + std::to_string(at_call));
    put_legacy_bitbucket();
    const std::size_t from = calls.seen_so_far();
    RunningAskpass asked;
    ASSERT_GT(asked.pid(), 0);
    (void)calls.wait_for_calls(asked.pid(), from, at_call, [&] { return asked.ended(); });
    const Status disconnected = credentials::delete_stored_bitbucket_credential(store());
    const auto [status, answer] = asked.wait();

    EXPECT_TRUE(disconnected) << disconnected.error();
    // Before the disconnect took its entries, the prompt read the sign-in whole.
    if (status == 0) {
      EXPECT_EQ(answer, "acc-1\n");
    }
    auto after = credentials::load_stored_bitbucket_credential(store());
    const bool clean = after && !after.value() &&
                       store().remove_service(credentials::kBitbucketService) == platform::SecretOutcome::NoEntry;
    if (!clean) {
      ++damaged;
      ADD_FAILURE() << "left behind: " << (after ? (after.value() ? "a sign-in" : "entries") : after.error());
      clear_provider_services();
    }
  }
  EXPECT_EQ(damaged, 0) << "of " << kTries << " tries";
}

}  // namespace
}  // namespace tw::credtest
