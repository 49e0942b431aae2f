// The GitHub commands through the real dispatcher: argument decoding in the shell's wording,
// the sign-in flow state they share, and the checks that answer before the stored sign-in
// is read or anything is sent (these runs never reach the keyring or the network).
#include <gtest/gtest.h>

#include "app/headless_app.h"
#include "github/auth_state.h"

namespace tw {
namespace {

const std::string kBadPath = "El remoto no contiene un owner o repositorio de GitHub válido.";

TEST(GitHubCommands, ChecksAnswerBeforeTheSignInIsRead) {
  HeadlessApp app;
  const std::string bad_name =
      "El nombre debe tener de 1 a 100 caracteres y usar solo letras, números, puntos, guiones o guiones bajos; no "
      "puede empezar con punto o guion.";
  const std::tuple<std::string, Json, std::string> cases[] = {
      {"github_list_branches", Json{{"owner", ".."}, {"repository", "demo"}}, kBadPath},
      {"github_get_repository", Json{{"owner", "ana"}, {"repository", "de/mo"}}, kBadPath},
      {"github_fork_repository", Json{{"owner", "ana"}, {"repository", "demo"}, {"organization", "a b"}}, kBadPath},
      {"github_fork_repository", Json{{"owner", ""}, {"repository", "demo"}}, kBadPath},
      {"github_create_repository",
       Json{{"name", "-demo"},
            {"description", ""},
            {"isPrivate", true},
            {"initializeReadme", false},
            {"gitignoreTemplate", nullptr}},
       bad_name},
      {"github_create_repository",
       Json{{"name", "demo"}, {"description", "a\tb"}, {"isPrivate", true}, {"initializeReadme", false}},
       "La descripción debe tener como máximo 350 caracteres y no incluir controles."},
      {"github_auth_begin", Json{{"flowId", ""}}, "El identificador de inicio de sesión no es válido."},
      {"github_auth_begin", Json{{"flowId", std::string(129, 'a')}},
       "El identificador de inicio de sesión no es válido."},
      {"github_auth_poll", Json{{"flowId", "never-begun"}}, "Se canceló la autorización de GitHub."},
  };
  for (const auto& [name, args, expected] : cases) {
    auto answer = app.call(name, args);
    ASSERT_FALSE(answer.ok()) << name << " " << args.dump();
    EXPECT_EQ(answer.error(), expected) << name << " " << args.dump();
  }
}

TEST(GitHubCommands, ArgumentsAreDecodedInTheShellsWording) {
  HeadlessApp app;
  const std::tuple<std::string, Json, std::string> cases[] = {
      {"github_list_branches", Json{{"owner", "ana"}},
       "invalid args `repository` for command `github_list_branches`: command github_list_branches missing required "
       "key repository"},
      {"github_fork_repository", Json{{"owner", "ana"}, {"repository", "demo"}, {"organization", 5}},
       "invalid args `organization` for command `github_fork_repository`: invalid type: integer `5`, expected a "
       "string"},
      {"github_auth_cancel", Json::object(),
       "invalid args `flowId` for command `github_auth_cancel`: command github_auth_cancel missing required key "
       "flowId"},
      {"github_create_repository",
       Json{{"name", "demo"}, {"description", ""}, {"isPrivate", "yes"}, {"initializeReadme", false}},
       "invalid args `isPrivate` for command `github_create_repository`: invalid type: string \"yes\", expected a "
       "boolean"},
  };
  for (const auto& [name, args, expected] : cases) {
    auto answer = app.call(name, args);
    ASSERT_FALSE(answer.ok()) << name;
    EXPECT_EQ(answer.error(), expected);
  }
}

TEST(GitHubCommands, CancelAnswersNullAndClearsOnlyTheActiveFlow) {
  HeadlessApp app;
  auto& state = *app.states().find<GitHubAuthState>();
  (*state.lock())->flow_id = "flow-a";
  auto other = app.call("github_auth_cancel", Json{{"flowId", "flow-b"}});
  ASSERT_TRUE(other.ok()) << other.error();
  EXPECT_TRUE(other.value().is_null());
  EXPECT_EQ((*state.lock())->flow_id, "flow-a");
  auto active = app.call("github_auth_cancel", Json{{"flowId", "flow-a"}});
  ASSERT_TRUE(active.ok()) << active.error();
  EXPECT_FALSE((*state.lock())->flow_id);
}

}  // namespace
}  // namespace tw
