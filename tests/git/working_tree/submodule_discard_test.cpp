// Discarding the change of a submodule, against a real superproject and its submodule.
#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// The library has two commits and the superproject records the second, so checking out the first
// inside "modulo" makes the submodule differ from its record.
class SubmoduleDiscard : public WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    init_with_identity(library);
    first = commit_files(library, {{"a.txt", "uno\n"}}, "uno");
    recorded = commit_files(library, {{"a.txt", "dos\n"}}, "dos");
    init_with_identity(repo);
    commit_files(repo, {{"readme.txt", "r\n"}}, "base");
    // Git by default refuses to clone a submodule from a local path, so the file protocol is
    // allowed for this one run.
    git_out(repo, {"-c", "protocol.file.allow=always", "submodule", "add", "-q", library, "modulo"});
    git_out(repo, {"commit", "-q", "-m", "modulo"});
    // An update mode of the configuration's own must never run on a discard.
    git_out(repo, {"config", "submodule.modulo.update", "!touch ../ejecutado"});
  }
  std::string discard() {
    return call("discard_file",
                {{"repoPath", repo}, {"filePath", "modulo"}, {"oldPath", nullptr}, {"kind", "modified"}});
  }
  std::string module_head() { return head(repo + "/modulo"); }
  // The initializer can use dir because members of the base class are constructed before those of
  // this one.
  std::string library = dir / "library";
  std::string first, recorded;
};

TEST_F(SubmoduleDiscard, ASubmoduleAtAnotherCommitGoesBackToTheRecordedOne) {
  git_out(repo + "/modulo", {"checkout", "-q", first});
  ASSERT_EQ(porcelain(repo), " M modulo\n");
  EXPECT_EQ(discard(), "ok:null");
  EXPECT_EQ(module_head(), recorded);
  EXPECT_EQ(porcelain(repo), "");
  // "../ejecutado" lands in repo if the command runs inside the submodule, and one level higher if
  // it runs from the superproject, so both places are checked.
  EXPECT_FALSE(fs::exists(dir / "ejecutado"));
  EXPECT_FALSE(fs::exists(repo + "/ejecutado"));
}

TEST_F(SubmoduleDiscard, WhatCannotBePutBackIsSaidAndLeftAsItWas) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* message_start;
    // True when the submodule never left the recorded commit; false when it must stay at the first
    // one after the refusal.
    bool at_recorded;
  };
  const Case cases[] = {
      {"a changed file inside", [this] { write_file(repo + "/modulo/a.txt", "mío\n"); },
       "error:El submódulo «modulo» tiene cambios o archivos nuevos dentro de su carpeta", true},
      {"a new file inside", [this] { write_file(repo + "/modulo/nuevo.txt", "n\n"); },
       "error:El submódulo «modulo» tiene cambios o archivos nuevos dentro de su carpeta", true},
      {"another commit, with a change the checkout would overwrite",
       [this] {
         // a.txt differs between the two commits, so returning to the recorded one would have to
         // overwrite the edit made next.
         git_out(repo + "/modulo", {"checkout", "-q", first});
         write_file(repo + "/modulo/a.txt", "mío\n");
       },
       "error:No se pudo devolver el submódulo «modulo» a su commit registrado", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    // Taken after the change and before the discard, so the comparison below shows that the
    // refusal kept the user's edits and new files.
    std::string before = porcelain(repo + "/modulo");
    std::string answer = discard();
    EXPECT_EQ(answer.rfind(c.message_start, 0), 0u) << answer;
    EXPECT_EQ(module_head(), c.at_recorded ? recorded : first);
    EXPECT_EQ(porcelain(repo + "/modulo"), before);
    // The forced checkout drops the edit and returns to the recorded commit, and clean removes
    // nuevo.txt, so the next case starts afresh.
    git_out(repo + "/modulo", {"checkout", "-q", "-f", recorded});
    git_out(repo + "/modulo", {"clean", "-q", "-f"});
  }
}

}  // namespace
}  // namespace tw::git
