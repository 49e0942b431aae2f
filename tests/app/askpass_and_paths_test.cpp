// Git's password-prompt mode and the application data paths.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "app/askpass.h"
#include "command/app_paths.h"

namespace tw {
namespace {

TEST(Askpass, ModeIsSelectedOnlyByExactlyOne) {
  using P = AskpassProvider;
  struct Case {
    const char* bitbucket;
    const char* gitlab;
    std::optional<P> mode;
  };
  const Case cases[] = {
      {"1", nullptr, P::Bitbucket},    {nullptr, "1", P::GitLab},
      {"1", "1", P::Bitbucket},        {"0", "1", P::GitLab},
      {nullptr, "1 ", std::nullopt},   {nullptr, " 1", std::nullopt},
      {"true", nullptr, std::nullopt}, {"01", nullptr, std::nullopt},
      {"", "", std::nullopt},          {nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(askpass_mode(c.bitbucket, c.gitlab), c.mode)
        << (c.bitbucket ? c.bitbucket : "-") << "/" << (c.gitlab ? c.gitlab : "-");
}

TEST(Askpass, AnswersByProviderAndQuestion) {
  using P = AskpassProvider;
  const AskpassCredential oauth{"oauth", "tok-oauth"};
  const AskpassCredential api{"apiToken", "tok-api"};
  const AskpassCredential oauth_caps{"OAuth", "tok"};
  struct Case {
    P provider;
    const char* prompt;
    const AskpassCredential* cred;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {P::Bitbucket, "Username for 'https://bitbucket.org': ", &oauth, "x-token-auth"},
      {P::Bitbucket, "Username for 'https://bitbucket.org': ", &api, "x-bitbucket-api-token-auth"},
      {P::Bitbucket, "Username for 'https://bitbucket.org': ", &oauth_caps, "x-bitbucket-api-token-auth"},
      {P::Bitbucket, "Password for 'https://x-token-auth@bitbucket.org': ", &oauth, "tok-oauth"},
      {P::Bitbucket, "Password for 'https://x-bitbucket-api-token-auth@bitbucket.org': ", &api, "tok-api"},
      {P::GitLab, "USER NAME for 'HTTPS://GITLAB.COM': ", &oauth, "oauth2"},
      {P::GitLab, "Password for 'https://oauth2@gitlab.com': ", &api, "tok-api"},
      {P::GitLab, "Password for 'https://oauth2@gitlab.com:443/grupo/repo.git': ", &api, "tok-api"},
      {P::GitLab, "user name and password for 'https://gitlab.com': ", &api, "oauth2"},
      {P::GitLab, "Enter passphrase for key 'https://gitlab.com': ", &api, std::nullopt},
      {P::GitLab, "", &api, std::nullopt},
      // Only an https URL on the sign-in's own host gets an answer.
      {P::GitLab, "Password:", &api, std::nullopt},
      {P::GitLab, "Password for 'http://oauth2@gitlab.com': ", &api, std::nullopt},
      {P::GitLab, "Username for 'http://gitlab.com': ", &api, std::nullopt},
      {P::GitLab, "Password for 'https://oauth2@gitlab.com.example.net': ", &api, std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com@evil.example': ", &api, std::nullopt},
      {P::GitLab, "Password for 'https://oauth2@evil.example/gitlab.com': ", &api, std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com:8443': ", &api, std::nullopt},
      {P::GitLab, "Password for 'https://bitbucket.org': ", &api, std::nullopt},
      {P::GitLab, "Password for 'https://oauth2@gitlab.com", &api, std::nullopt},
      {P::Bitbucket, "Password for 'https://x-token-auth@gitlab.com': ", &oauth, std::nullopt},
      {P::Bitbucket, "Username for 'ssh://bitbucket.org': ", &oauth, std::nullopt},
      // The question is read before the URL: a user name inside the URL asks nothing.
      {P::GitLab, "Token for 'https://username@gitlab.com': ", &api, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(askpass_answer(c.provider, c.prompt, *c.cred), c.answer) << c.prompt;
}

// The URL is all the text Git quotes: a quote inside it (from a user name or a path) never
// makes a part of it pass for the whole.
TEST(Askpass, ReadsTheWholeQuotedUrl) {
  using P = AskpassProvider;
  const AskpassCredential api{"apiToken", "tok-api"};
  struct Case {
    P provider;
    const char* prompt;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {P::GitLab, "Password for 'https://evil.example/'x'https://gitlab.com': ", std::nullopt},
      {P::GitLab, "Password for 'https://x@gitlab.com'@evil.example': ", std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com'x'@evil.example/': ", std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com' for 'https://evil.example': ", std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com/'x'https://evil.example': ", "tok-api"},
      {P::GitLab, "Password for 'https://gitlab.com:443@evil.example': ", std::nullopt},
      {P::GitLab, "Password for 'https://oauth2:pw@gitlab.com': ", "tok-api"},
      {P::GitLab, "Password for 'https://GitLab.COM/Grupo/Repo.git': ", "tok-api"},
      {P::GitLab, "Password for 'https://gitlab.com.': ", std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com.evil.com': ", std::nullopt},
      {P::GitLab, "Password for 'https://[::1]': ", std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com:444': ", std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com:0443': ", "tok-api"},
      {P::GitLab, "Password for 'https://gitlab.com': x", std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com' ", std::nullopt},
      {P::GitLab, "Password for '': ", std::nullopt},
      {P::GitLab, "Password for ': ", std::nullopt},
      {P::GitLab, "Password 'https://gitlab.com': ", std::nullopt},
      {P::Bitbucket, "Username for 'https://evil.example/'x'https://bitbucket.org': ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(askpass_answer(c.provider, c.prompt, api), c.answer) << c.prompt;
}

// Git writes the user name of its prompt's URL decoded, so the host is what follows the one
// "@" before the first "/", whatever a URL parser would make of the characters before it.
TEST(Askpass, ReadsThePromptUrlAsGitWritesIt) {
  using P = AskpassProvider;
  const AskpassCredential api{"apiToken", "tok-api"};
  struct Case {
    P provider;
    const char* prompt;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      // User names that end where a URL parser would see a fragment, a query, a path or a port.
      {P::GitLab, "Password for 'https://gitlab.com#@evil.example/': ", std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com#@evil.example': ", std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com?@evil.example/': ", std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com\\@evil.example/': ", std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com:443#@evil.example': ", std::nullopt},
      {P::Bitbucket, "Password for 'https://bitbucket.org#@evil.example/': ", std::nullopt},
      {P::Bitbucket, "Username for 'https://bitbucket.org?x#@evil.example': ", std::nullopt},
      // A decoded "/" or "@" in the user name leaves the host in doubt.
      {P::GitLab, "Password for 'https://gitlab.com/@evil.example': ", std::nullopt},
      {P::GitLab, "Password for 'https://a@b@gitlab.com': ", std::nullopt},
      {P::GitLab, "Password for 'https://oauth2@gitlab.com/grupo/@repo.git': ", std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com:': ", std::nullopt},
      {P::GitLab, "Password for 'https://gitlab.com:4x3': ", std::nullopt},
      // The user name may hold anything else.
      {P::GitLab, "Password for 'https://evil.example#?:x@gitlab.com': ", "tok-api"},
      {P::GitLab, "Password for 'https://oauth2@gitlab.com/grupo/repo.git': ", "tok-api"},
      {P::Bitbucket, "Password for 'https://x-token-auth@bitbucket.org:443': ", "tok-api"},
  };
  for (const Case& c : cases) EXPECT_EQ(askpass_answer(c.provider, c.prompt, api), c.answer) << c.prompt;
}

TEST(Askpass, HelperWritesTheAnswerAndALineFeedOrNothing) {
  auto run = [](const char* prompt, AskpassLoader load) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    int status = run_askpass_helper(AskpassProvider::GitLab, prompt, load, out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return std::make_pair(status, text);
  };
  auto stored = [](AskpassProvider) {
    return Result<std::optional<AskpassCredential>>(AskpassCredential{"oauth", "glpat-1"});
  };
  auto nothing = [](AskpassProvider) { return Result<std::optional<AskpassCredential>>(std::nullopt); };
  auto broken = [](AskpassProvider) { return Result<std::optional<AskpassCredential>>(Err("almacén no disponible")); };
  EXPECT_EQ(run("Password for 'https://oauth2@gitlab.com': ", stored), std::make_pair(0, std::string("glpat-1\n")));
  EXPECT_EQ(run("Username for 'https://gitlab.com': ", stored), std::make_pair(0, std::string("oauth2\n")));
  EXPECT_EQ(run(nullptr, stored), std::make_pair(1, std::string()));
  EXPECT_EQ(run("\xff\xfe password", stored), std::make_pair(1, std::string()));
  EXPECT_EQ(run("Password for 'https://oauth2@gitlab.com': ", nothing), std::make_pair(1, std::string()));
  EXPECT_EQ(run("Password for 'https://oauth2@gitlab.com': ", broken), std::make_pair(1, std::string()));

  // A prompt that gets no answer never opens the store.
  int loads = 0;
  auto counted = [&loads](AskpassProvider provider) {
    ++loads;
    EXPECT_EQ(provider, AskpassProvider::GitLab);
    return Result<std::optional<AskpassCredential>>(AskpassCredential{"", "glpat-1"});
  };
  EXPECT_EQ(run("Password for 'http://oauth2@gitlab.com': ", counted), std::make_pair(1, std::string()));
  EXPECT_EQ(run("Password for 'https://oauth2@example.com': ", counted), std::make_pair(1, std::string()));
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(run("Password for 'https://oauth2@gitlab.com': ", counted), std::make_pair(0, std::string("glpat-1\n")));
  EXPECT_EQ(loads, 1);
}

class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvGuard() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(AppPaths, ResolveFromTheDataHomeWithoutTouchingTheDisk) {
  {
    EnvGuard xdg("XDG_DATA_HOME", "/tmp/tw-paths-test/data");
    EXPECT_EQ(app_data_dir().value(), "/tmp/tw-paths-test/data/com.mosslantern.app");
    EXPECT_EQ(database_path().value(), "/tmp/tw-paths-test/data/com.mosslantern.app/mosslantern.sqlite3");
    EXPECT_EQ(saved_repositories_path().value(), "/tmp/tw-paths-test/data/com.mosslantern.app/repositories.json");
    struct stat st;
    EXPECT_NE(stat("/tmp/tw-paths-test", &st), 0);
  }
  {
    EnvGuard xdg("XDG_DATA_HOME", "relative/data");
    EnvGuard home("HOME", "/home/u");
    EXPECT_EQ(app_data_dir().value(), "/home/u/.local/share/com.mosslantern.app");
  }
  {
    EnvGuard xdg("XDG_DATA_HOME", nullptr);
    EnvGuard home("HOME", nullptr);
    auto dir = app_data_dir();
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error().rfind("No se pudo localizar la configuración local: ", 0), 0u);
  }
}

}  // namespace
}  // namespace tw
