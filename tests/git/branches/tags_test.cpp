#include "git/branches/tags.h"

#include <gtest/gtest.h>

#include "../hostile_git_config.h"
#include "app/headless_app.h"
#include "branch_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

// Points Git's global configuration at `file` for the test's life.
struct GlobalConfigSwap {
  explicit GlobalConfigSwap(std::string path) : file(std::move(path)) {
    if (const char* old = ::getenv("GIT_CONFIG_GLOBAL")) saved = old;
    ::setenv("GIT_CONFIG_GLOBAL", file.c_str(), 1);
  }
  ~GlobalConfigSwap() {
    if (saved)
      ::setenv("GIT_CONFIG_GLOBAL", saved->c_str(), 1);
    else
      ::unsetenv("GIT_CONFIG_GLOBAL");
  }
  std::string file;
  std::optional<std::string> saved;
};

std::string error_of(const Result<std::string>& r) { return r ? "" : r.error(); }

bool ref_exists(const std::string& root, const std::string& ref) {
  return git_status(root, {"show-ref", "--verify", "--quiet", ref}) == 0;
}

TEST(ValidateTagName, OwnChecksThenGitsRules) {
  TempDir dir;
  init_repo(dir.path());
  struct Case {
    std::string name, error;
  };
  const Case cases[] = {
      {"v1.0", ""},
      {"release/2024", ""},
      {"versión", ""},
      {"", "Escribe un nombre para la etiqueta."},
      {"  ", "Escribe un nombre para la etiqueta."},
      {" v1", "El nombre de la etiqueta no es válido."},
      {"v1\t", "El nombre de la etiqueta no es válido."},
      {"-d", "El nombre de la etiqueta no es válido."},
      {"--list", "El nombre de la etiqueta no es válido."},
      {"a..b", "«a..b» no es un nombre de etiqueta válido."},
      {"a b", "«a b» no es un nombre de etiqueta válido."},
      {"x.lock", "«x.lock» no es un nombre de etiqueta válido."},
      {"a:b", "«a:b» no es un nombre de etiqueta válido."},
  };
  for (const auto& c : cases) {
    auto result = validate_tag_name(dir.path(), c.name, system_git());
    EXPECT_EQ(result ? "" : result.error(), c.error) << c.name;
  }
}

TEST(ParseTags, FieldsPeelingAndMalformedLines) {
  auto tags = parse_tags(
      "v2\tcccccccccc\tdddddddddd\t2024-05-06T07:08:09+02:00\tpeeled subject\ttag message\n"
      "v1\t\tabc\t\t\tsubject\twith\ttabs\r\n"
      "\tabc\tabc\t\t\t\n"
      "empty\t\t\t\t\t\n"
      "short\n"
      "  spaced  \t  aaaaaaaaa  \n");
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(to_json(tags[0]).dump(),
            R"({"name":"v2","commitHash":"cccccccccc","shortHash":"ccccccc","commitSubject":"peeled subject",)"
            R"("createdAt":"2024-05-06T07:08:09+02:00"})");
  EXPECT_EQ(tags[1].commit_hash, "abc");
  EXPECT_EQ(tags[1].short_hash, "abc");
  EXPECT_EQ(tags[1].commit_subject, "subject\twith\ttabs");
  EXPECT_EQ(tags[2].name, "spaced");
  EXPECT_EQ(tags[2].commit_hash, "aaaaaaaaa");
}

TEST(Tags, CreateListAndDeleteOnRealCommits) {
  TempDir dir;
  init_repo(dir.path());
  const std::string root = dir.path();
  // Annotated tags need an identity; the machine's own configuration may have none.
  git_out(root, {"config", "user.name", "Ana Tester"});
  git_out(root, {"config", "user.email", "ana@example.com"});
  std::string first = commit_files(root, {{"a", "a"}}, "first subject");
  std::string second = commit_files(root, {{"b", "b"}}, "second subject");
  git_out(root, {"branch", "v-light"});  // a branch named like a tag

  std::string exact(500, 'x');
  std::string accents(500, 'a');
  accents.replace(0, 1, "ñ");  // 500 characters, 501 bytes
  struct Case {
    std::string name, message, target;
    bool annotated;
    std::string error;
  };
  const Case cases[] = {
      {"v-light", "", first.substr(0, 7), false, ""},
      {"v-annotated", "  Release notes  ", second, true, ""},
      {"v-exact", "  " + exact + "\n", second, true, ""},
      {"v-accents", accents, second, true, ""},
      {"v-long", exact + "y", second, true, "El mensaje de la etiqueta no puede superar 500 caracteres."},
      {"v-blank", "   \n", second, true, "Escribe un mensaje para la etiqueta."},
      {"v-six", "m", first.substr(0, 6), false, "La referencia del commit no es válida."},
      {"v-nonhex", "m", "zzzzzzz", false, "La referencia del commit no es válida."},
      {"v-option", "m", "--help", false, "La referencia del commit no es válida."},
      {"-f", "m", second, false, "El nombre de la etiqueta no es válido."},
      {"v-light", "", second, false, "fatal: tag 'v-light' already exists"},
  };
  for (const auto& c : cases) {
    auto created = create_tag(root, c.name, c.message, c.target, c.annotated, system_git());
    EXPECT_EQ(error_of(created), c.error) << c.name;
    if (c.error.empty()) {
      EXPECT_TRUE(ref_exists(root, "refs/tags/" + c.name)) << c.name;
    }
  }
  EXPECT_FALSE(ref_exists(root, "refs/tags/v-long"));
  // A branch spelled like the hash does not become the target; a missing commit is said so.
  git_out(root, {"branch", second.substr(0, 8), first});
  EXPECT_EQ(error_of(create_tag(root, "v-shadow", "", second.substr(0, 8), false, system_git())),
            "«" + second.substr(0, 8) + "» nombra otra referencia además de un commit.");
  EXPECT_EQ(error_of(create_tag(root, "v-none", "", "0000000000", false, system_git())),
            "Git no encontró ese commit: la rama todavía no tiene commits, o la rama, etiqueta o commit ya no existe.");
  git_out(root, {"branch", "-D", second.substr(0, 8)});
  EXPECT_EQ(trimmed(git_out(root, {"cat-file", "-t", "v-annotated"})), "tag");
  EXPECT_EQ(trimmed(git_out(root, {"cat-file", "-t", "v-light"})), "commit");
  EXPECT_EQ(trimmed(git_out(root, {"tag", "-l", "--format=%(contents:subject)", "v-annotated"})), "Release notes");

  auto tags = list_tags(root, system_git());
  ASSERT_TRUE(tags) << tags.error();
  ASSERT_EQ(tags.value().size(), 4u);
  for (const GitTag& tag : tags.value()) {
    bool light = tag.name == "v-light";
    EXPECT_EQ(tag.commit_hash, light ? first : second) << tag.name;
    EXPECT_EQ(tag.short_hash, tag.commit_hash.substr(0, 7));
    EXPECT_EQ(tag.commit_subject, light ? "first subject" : "second subject") << tag.name;
    EXPECT_FALSE(tag.created_at.empty());
  }
  // The lightweight tag carries its commit's fixed date, older than the annotated tags' own.
  EXPECT_EQ(tags.value().back().name, "v-light");
  EXPECT_EQ(tags.value().back().created_at, "2024-05-06T07:08:09+02:00");

  // Names and subjects outside ASCII come back as themselves.
  std::string third = commit_files(root, {{"c", "c"}}, "añadir canción");
  ASSERT_EQ(error_of(create_tag(root, "versión-ñ", "", third, false, system_git())), "");
  auto with_accents = list_tags(root, system_git());
  ASSERT_TRUE(with_accents) << with_accents.error();
  bool found = false;
  for (const GitTag& tag : with_accents.value())
    if (tag.name == "versión-ñ") found = tag.commit_subject == "añadir canción" && tag.commit_hash == third;
  EXPECT_TRUE(found);

  EXPECT_EQ(error_of(delete_tag(root, "--list", system_git())), "El nombre de la etiqueta no es válido.");
  auto deleted = delete_tag(root, "v-light", system_git());
  ASSERT_TRUE(deleted) << deleted.error();
  EXPECT_EQ(deleted.value().rfind("Deleted tag 'v-light'", 0), 0u) << deleted.value();
  EXPECT_FALSE(ref_exists(root, "refs/tags/v-light"));
  EXPECT_TRUE(ref_exists(root, "refs/heads/v-light"));
  EXPECT_EQ(error_of(delete_tag(root, "v-light", system_git())), "La etiqueta «v-light» no existe.");
}

// An annotated tag's message is stored as typed (trimmed): lines that start with the comment
// character the user chose, "#" or another, stay in it.
TEST(Tags, AnAnnotatedTagKeepsLinesThatStartWithTheCommentCharacter) {
  TempDir dir;
  init_repo(dir.path());
  const std::string root = dir.path();
  const std::string tip = commit_files(root, {{"a", "a"}}, "first");
  GlobalConfigSwap global(dir / "global.gitconfig");
  const struct {
    const char* name;
    const char* settings;
    const char* typed;
    const char* stored;
  } cases[] = {
      {"v-hash", "", "  Release 1\n\n#42 fixed\nend\n", "Release 1\n\n#42 fixed\nend\n"},
      {"v-semicolon", "[core]\n\tcommentChar = \";\"\n", "Release 2\n\n; nota\n#7 también\nend",
       "Release 2\n\n; nota\n#7 también\nend\n"},
      {"v-auto", "[core]\n\tcommentChar = auto\n", "Release 3\n# uno\n; dos", "Release 3\n# uno\n; dos\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(global.file, "[include]\n\tpath = " + hostile_global_config_path() + "\n" + c.settings);
    auto created = create_tag(root, c.name, c.typed, tip, true, system_git());
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(git_out(root, {"for-each-ref", "--format=%(contents)", std::string("refs/tags/") + c.name}),
              std::string(c.stored) + "\n");
  }
}

TEST(TagTargets, BranchHeadOrCommit) {
  TempDir dir;
  init_repo(dir.path());
  const std::string root = dir.path();
  auto empty = resolve_tag_target(root, std::nullopt, system_git());
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error_kind(), ErrKind::NotFound) << empty.error();
  EXPECT_NE(empty.err().detail.find("fatal"), std::string::npos) << empty.err().detail;

  std::string first = commit_files(root, {{"a", "a"}}, "  first subject  ");
  git_out(root, {"branch", "old"});
  std::string second = commit_files(root, {{"b", "b"}}, "segundo: añadir canción");
  git_out(root, {"tag", "-a", "-m", "tag", "old", second});  // a tag shadowing the branch's name

  auto at_head = resolve_tag_target(root, std::nullopt, system_git());
  ASSERT_TRUE(at_head) << at_head.error();
  EXPECT_EQ(to_json(at_head.value()).dump(), R"({"reference":"HEAD","commitHash":")" + second + R"(","shortHash":")" +
                                                 second.substr(0, 7) + R"(","subject":"segundo: añadir canción"})");
  auto at_branch = resolve_tag_target(root, std::string("old"), system_git());
  ASSERT_TRUE(at_branch) << at_branch.error();
  EXPECT_EQ(at_branch.value().reference, "old");
  EXPECT_EQ(at_branch.value().commit_hash, first);
  EXPECT_EQ(at_branch.value().subject, "first subject");
  EXPECT_FALSE(resolve_tag_target(root, std::string("-x"), system_git()));
  EXPECT_FALSE(resolve_tag_target(root, std::string("missing"), system_git()));

  auto by_hash = resolve_commit_tag_target(root, first.substr(0, 8), system_git());
  ASSERT_TRUE(by_hash) << by_hash.error();
  EXPECT_EQ(by_hash.value().commit_hash, first);
  EXPECT_EQ(by_hash.value().reference, "Commit " + first.substr(0, 7));
  auto bad = resolve_commit_tag_target(root, "--all", system_git());
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "La referencia del commit no es válida.");
  EXPECT_FALSE(resolve_commit_tag_target(root, "0000000000", system_git()));
}

TEST(TagCommands, AnswersThroughTheDispatcher) {
  TempDir dir;
  init_repo(dir.path());
  std::string first = commit_files(dir.path(), {{"a", "a"}}, "first");
  HeadlessApp app;
  auto created = app.call("create_tag", Json{{"repoPath", dir.path()},
                                             {"name", "v1"},
                                             {"message", ""},
                                             {"targetCommitHash", first},
                                             {"annotated", false}});
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(created.value(), "");
  auto listed = app.call("list_tags", Json{{"repoPath", dir.path()}});
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed.value().size(), 1u);
  EXPECT_EQ(listed.value()[0]["name"], "v1");
  auto target = app.call("resolve_tag_target", Json{{"repoPath", dir.path()}, {"branchName", "main"}});
  ASSERT_TRUE(target) << target.error();
  EXPECT_EQ(target.value()["reference"], "main");
  auto by_commit = app.call("resolve_commit_tag_target", Json{{"repoPath", dir.path()}, {"commitHash", first}});
  ASSERT_TRUE(by_commit) << by_commit.error();
  EXPECT_EQ(by_commit.value()["commitHash"], first);
  auto deleted = app.call("delete_tag", Json{{"repoPath", dir.path()}, {"name", "v1"}});
  ASSERT_TRUE(deleted) << deleted.error();
}

}  // namespace
}  // namespace tw::git
