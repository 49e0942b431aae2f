// Stashes: strict references, messages, listing, apply with the staged state, pop and drop.
#include "git/working_tree/stashes.h"
#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// The whole text has to be "stash@{", one or more digits and "}". Nothing is trimmed or completed,
// so a stray space or sign is enough to refuse it.
TEST(StashRules, ReferencesAreValidatedStrictly) {
  // Leading zeros pass, so one entry can be named in several ways: "stash@{007}" is entry 7. The
  // drop test at the end relies on this with "stash@{01}".
  for (const char* good : {"stash@{0}", "stash@{12}", "stash@{007}"})
    EXPECT_TRUE(validate_stash_reference(good)) << good;
  // Several of these mean something to Git itself: "stash", "refs/stash" and "stash@{0}^" can name
  // revisions, and "--index" is an option. They are refused because only the numbered form is
  // accepted.
  for (const char* bad : {"stash@{}", "stash@{-1}", "stash@{0} ", " stash@{0}", "stash@{1x}", "refs/stash", "stash",
                          "stash@{0}^", "stash@{+1}", "stash@{1}}", "--index", "stash@{0", "Stash@{0}"})
    EXPECT_EQ(validate_stash_reference(bad).error(), "La referencia del stash no es válida.") << bad;
}

TEST(StashRules, EntriesAreParsedFromGitsListing) {
  // One entry per line, with \x1f between reference and message. The literal is split after the
  // last \x1f on its second line because a hex escape takes in every hex digit that follows:
  // joined to "empty", it would be read as \x1fe.
  auto entries = parse_stash_entries(
      "stash@{0}\x1fOn main: uno\nstash@{1}\x1f\r\nno separator\n\x1f"
      "empty ref\n"
      " stash@{2} \x1f  WIP on main: abc \n");
  // Five lines go in and three come out: the line with no separator and the one whose reference is
  // empty are skipped, without making the others fail.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].reference, "stash@{0}");
  EXPECT_EQ(entries[0].message, "On main: uno");
  // The message is only the "\r" of a CRLF line ending, which is trimmed away. The entry still
  // counts, since an empty message is allowed where an empty reference is not.
  EXPECT_EQ(entries[1].message, "");
  EXPECT_EQ(entries[2].reference, "stash@{2}");
  EXPECT_EQ(entries[2].message, "WIP on main: abc");
}

// Each test starts with one commit holding f.txt and g.txt and with no stashes. Commands under
// test go through call(), while git_out prepares and inspects the repository directly.
class Stashes : public WorkingTreeTest {
 protected:
  // The base SetUp has to run first: it points HOME and Git's configuration variables at the
  // throwaway home before any Git run. The identity is needed because a stash is stored as
  // commits.
  void SetUp() override {
    WorkingTreeTest::SetUp();
    init_with_identity(repo);
    commit_files(repo, {{"f.txt", "1\n"}, {"g.txt", "g\n"}}, "base");
  }
  // The arguments apply, pop and drop have in common; a test adds "restoreIndex" to them when it
  // needs it.
  Json ref(const std::string& reference) { return {{"repoPath", repo}, {"reference", reference}}; }
  std::string list() { return call("list_stashes", {{"repoPath", repo}}); }
};

TEST_F(Stashes, CreateListApplyPopAndDrop) {
  EXPECT_EQ(list(), "ok:[]");
  // Three kinds of change, one per file: f.txt staged, g.txt changed but not staged, new.txt
  // untracked. The status after applying must tell the three apart again.
  write_file(repo + "/f.txt", "staged\n");
  git_out(repo, {"add", "f.txt"});
  write_file(repo + "/g.txt", "unstaged\n");
  write_file(repo + "/new.txt", "untracked\n");
  std::string created = call("create_stash", {{"repoPath", repo}, {"message", "  Trabajo a medias  "}});
  EXPECT_EQ(created, "ok:\"Saved working directory and index state On main: Trabajo a medias\"");
  EXPECT_EQ(porcelain(repo), "");
  EXPECT_EQ(list(), R"(ok:[{"reference":"stash@{0}","message":"On main: Trabajo a medias"}])");

  // Apply keeps the stash and brings the staged change back staged.
  EXPECT_EQ(call("apply_stash", ref("stash@{0}")).substr(0, 4), "ok:\"");
  // The first column is the index and the second the work tree: "M " is staged and " M" is not.
  // Without restoring the index, f.txt would come back as " M".
  EXPECT_EQ(porcelain(repo), "M  f.txt\n M g.txt\n?? new.txt\n");
  EXPECT_EQ(list(), R"(ok:[{"reference":"stash@{0}","message":"On main: Trabajo a medias"}])");

  // The reset leaves the untracked new.txt behind, so clean has to remove it too: Git will not
  // restore an untracked file over one that already exists.
  git_out(repo, {"reset", "-q", "--hard"});
  git_out(repo, {"clean", "-fdq"});
  std::string popped = call("pop_stash", ref("stash@{0}"));
  EXPECT_EQ(popped.substr(0, 4), "ok:\"");
  EXPECT_NE(popped.find("Dropped stash@{0}"), std::string::npos);
  // The answer is a JSON string, so its last character is the closing quote. The two before it
  // would be a backslash and an "n" if the final newline of Git's output had been kept.
  EXPECT_NE(popped.substr(popped.size() - 3, 2), "\\n");
  EXPECT_EQ(porcelain(repo), "M  f.txt\n M g.txt\n?? new.txt\n");
  EXPECT_EQ(list(), "ok:[]");

  EXPECT_EQ(call("create_stash", {{"repoPath", repo}, {"message", "otro"}}).substr(0, 4), "ok:\"");
  // Only the first 23 characters are compared, up to the opening parenthesis, because the commit
  // hash that follows differs in each run.
  EXPECT_EQ(call("drop_stash", ref("stash@{0}")).substr(0, 23), "ok:\"Dropped stash@{0} (");
  EXPECT_EQ(list(), "ok:[]");
}

// Stashing a folder and applying a stash with its staged part go through Git's patch
// applier: the user's apply.whitespace never rewrites or refuses the lines they carry.
TEST_F(Stashes, WhitespaceSettingsNeverChangeStashedLines) {
  // With "fix" Git strips trailing whitespace from the lines a patch adds, and with "error" it
  // refuses the patch. Either would spoil the stash if the setting reached the command.
  for (const char* setting : {"fix", "error"}) {
    SCOPED_TRACE(setting);
    // This rewrites the file GIT_CONFIG_GLOBAL already points to, so the environment needs no
    // change. The [apply] section comes after the include because Git keeps the last value it
    // reads.
    write_file(home + "/hostile.gitconfig", "[include]\n\tpath = " + gittest::hostile_git_settings_path() +
                                                "\n[apply]\n\twhitespace = " + setting + "\n");
    commit_files(repo, {{"d/w.txt", "a  \n"}}, std::string("espacios ") + setting);
    // Three versions of the file are built up: the commit has line a, the index adds b and the
    // work tree adds c. Every line ends in whitespace, so any rewriting would show in the
    // comparisons below.
    write_file(repo + "/d/w.txt", "a  \nb \t\n");
    git_out(repo, {"add", "d/w.txt"});
    write_file(repo + "/d/w.txt", "a  \nb \t\nc\t\n");
    EXPECT_EQ(call("change_repository_folder", {{"repoPath", repo}, {"folderPath", "d"}, {"action", "stash"}}),
              "ok:null");
    EXPECT_EQ(read_file(repo + "/d/w.txt"), "a  \n");
    EXPECT_EQ(porcelain(repo), "");
    EXPECT_EQ(call("apply_stash", ref("stash@{0}")).substr(0, 4), "ok:\"");
    // The index must stop at line b while the work tree also has c: the staged and unstaged parts
    // come back separately, byte for byte.
    EXPECT_EQ(index_of(repo, "d/w.txt"), "a  \nb \t\n");
    EXPECT_EQ(read_file(repo + "/d/w.txt"), "a  \nb \t\nc\t\n");
    // Applying keeps the stash, so the list is cleared for the next setting to start without
    // leftovers.
    git_out(repo, {"reset", "-q", "--hard"});
    git_out(repo, {"stash", "clear"});
  }
}

TEST_F(Stashes, BadReferencesRunNoGit) {
  // Having nothing to stash counts as a success, and Git's own sentence is passed on as the
  // answer.
  EXPECT_EQ(call("create_stash", {{"repoPath", repo}, {"message", "guardado"}}), "ok:\"No local changes to save\"");
  write_file(repo + "/f.txt", "changed\n");
  EXPECT_EQ(call("create_stash", {{"repoPath", repo}, {"message", "guardado"}}).substr(0, 4), "ok:\"");
  // A real stash@{0} exists by now, so a reference that was trimmed or read loosely, such as
  // "stash@{0} ", would find an entry to act on and change the result.
  for (const char* command : {"apply_stash", "pop_stash", "drop_stash"})
    for (const char* bad : {"stash@{}", "stash@{0} ", "refs/stash", "stash@{1x}"})
      EXPECT_EQ(call(command, ref(bad)), "error:La referencia del stash no es válida.") << command << bad;
  EXPECT_EQ(list(), R"(ok:[{"reference":"stash@{0}","message":"On main: guardado"}])");
  // A well-formed number with no entry passes the validation, so here the error is Git's own text,
  // unlike the Spanish answer drop_stash gives.
  EXPECT_EQ(call("apply_stash", ref("stash@{5}")), "error:fatal: log for 'stash' only has 1 entries");
}

TEST_F(Stashes, MessagesAreTrimmedAndLimited) {
  write_file(repo + "/f.txt", "changed\n");
  std::string long_message;
  // Each "é" takes two bytes in UTF-8, so this message has 200 characters but 400 bytes. It is
  // accepted below, which shows that the limit counts characters.
  for (int i = 0; i < 200; ++i) long_message += "é";
  EXPECT_EQ(call("create_stash", {{"repoPath", repo}, {"message", " \t "}}),
            "error:Escribe un mensaje para guardar el stash.");
  EXPECT_EQ(call("create_stash", {{"repoPath", repo}, {"message", long_message + "é"}}),
            "error:El mensaje del stash no puede superar 200 caracteres.");
  // f.txt was changed all along, so an empty list means both messages were refused before anything
  // was stashed.
  EXPECT_EQ(list(), "ok:[]");
  EXPECT_EQ(call("create_stash", {{"repoPath", repo}, {"message", long_message}}).substr(0, 4), "ok:\"");
  EXPECT_EQ(list(), R"(ok:[{"reference":"stash@{0}","message":"On main: )" + long_message + "\"}]");
}

TEST_F(Stashes, OnlyUntrackedFilesAreStashed) {
  write_file(repo + "/solo.txt", "nuevo\n");
  EXPECT_EQ(call("create_stash", {{"repoPath", repo}, {"message", "nuevos"}}).substr(0, 4), "ok:\"");
  EXPECT_FALSE(fs::exists(repo + "/solo.txt"));
  // Git keeps untracked files in a third parent of the stash commit, so "^3" exists only when the
  // stash was made with them.
  EXPECT_EQ(git_out(repo, {"show", "stash@{0}^3:solo.txt"}), "nuevo\n");
}

TEST_F(Stashes, AStashWithAnEmptySubjectListsAnEmptyMessage) {
  write_file(repo + "/f.txt", "changed\n");
  // "stash create" only builds the commit and prints its hash; "stash store" then puts it in the
  // list with a message of our choosing. create_stash cannot make this entry because it refuses
  // empty messages.
  std::string commit = trimmed(git_out(repo, {"stash", "create"}));
  git_out(repo, {"stash", "store", "-m", "", commit});
  EXPECT_EQ(list(), R"(ok:[{"reference":"stash@{0}","message":""}])");
}

// An apply or a pop that conflicts keeps the stash, and its answer says so and what to do.
TEST_F(Stashes, ApplyOrPopThatConflictsKeepsTheStashAndSaysSo) {
  write_file(repo + "/f.txt", "stashed\n");
  EXPECT_EQ(call("create_stash", {{"repoPath", repo}, {"message", "choque"}}).substr(0, 4), "ok:\"");
  // The same single line is changed in the stash and in the new commit, so the three-way merge
  // cannot settle it.
  commit_files(repo, {{"f.txt", "committed meanwhile\n"}}, "otro");
  const std::pair<const char*, const char*> cases[] = {
      {"apply_stash",
       "error:Git aplicó el stash con conflictos: resuelve los archivos en conflicto en «Cambios». El stash sigue en "
       "la lista. | detail:Index was not unstashed."},
      {"pop_stash",
       "error:Git aplicó el stash con conflictos y lo dejó en la lista: resuelve los archivos en conflicto en "
       "«Cambios» y elimina el stash cuando ya no lo necesites. | detail:Index was not unstashed."},
  };
  for (const auto& [command, said] : cases) {
    SCOPED_TRACE(command);
    // The first command leaves f.txt unmerged, and the second has to start from a clean index to
    // reach the same conflict.
    git_out(repo, {"reset", "-q", "--hard"});
    EXPECT_EQ(call(command, ref("stash@{0}")), said);
    EXPECT_EQ(list(), R"(ok:[{"reference":"stash@{0}","message":"On main: choque"}])");
    EXPECT_EQ(porcelain(repo), "UU f.txt\n");
  }
}

// A stash whose staged part no longer applies to the index is refused by Git before it
// changes anything; the refusal is said in Spanish and the stash stays in the list.
TEST_F(Stashes, AStagedPartThatConflictsIsRefusedInSpanishAndTheStashKept) {
  commit_files(repo, {{"comun.txt", "1\n"}}, "comun");
  write_file(repo + "/comun.txt", "preparado\n");
  git_out(repo, {"add", "comun.txt"});
  EXPECT_EQ(call("create_stash", {{"repoPath", repo}, {"message", "preparado"}}).substr(0, 4), "ok:\"");
  commit_files(repo, {{"comun.txt", "otro cambio\n"}}, "otro");
  // No reset is needed between the two commands: the refusal changes nothing, so pop meets the
  // same state as apply.
  for (const char* command : {"apply_stash", "pop_stash"}) {
    SCOPED_TRACE(command);
    std::string answer = call(command, ref("stash@{0}"));
    // rfind with position 0 only matches at the start, so this checks the beginning of the answer
    // and leaves the rest of the detail to Git.
    EXPECT_EQ(answer.rfind("error:La parte preparada de stash@{0} choca con el estado actual del índice y Git no "
                           "aplicó nada. El stash se conserva. | detail:",
                           0),
              0u)
        << answer;
    EXPECT_NE(answer.find("conflicts in index"), std::string::npos) << answer;
    EXPECT_EQ(porcelain(repo), "");
    EXPECT_EQ(list(), R"(ok:[{"reference":"stash@{0}","message":"On main: preparado"}])");
  }
}

// After that refusal the stash can still be applied without restoring its staged part
// ("restoreIndex": false): its changes land unstaged (a new file stays added, as Git keeps it
// tracked); a pop drops the stash only once it applied without conflicts. Left out, null or
// true, the staged part is restored (and refused).
TEST_F(Stashes, AStashWhoseStagedPartConflictsAppliesWithoutIt) {
  commit_files(repo, {{"comun.txt", "1\n2\n3\n4\n5\n6\n7\n8\n"}}, "comun");
  const std::string base = trimmed(git_out(repo, {"rev-parse", "HEAD"}));
  const std::string refused =
      "error:La parte preparada de stash@{0} choca con el estado actual del índice y Git no aplicó nada. El stash se "
      "conserva. | detail:";
  const std::string kept = R"(ok:[{"reference":"stash@{0}","message":"On main: preparado"}])";
  struct Case {
    const char* command;
    // None leaves the key out of the request, while Json(nullptr) sends an explicit null; both
    // must act like true.
    std::optional<Json> restore_index;  // left out when none
    bool conflicting;                   // the commit made meanwhile changes the stashed line itself
    std::string answer;                 // its beginning
    std::string kind;                   // empty when it succeeded
    std::string status;
    std::string list;
  };
  const Case cases[] = {
      {"apply_stash", std::nullopt, false, refused, "stash-index-conflict", "", kept},
      {"pop_stash", std::nullopt, false, refused, "stash-index-conflict", "", kept},
      {"apply_stash", Json(nullptr), false, refused, "stash-index-conflict", "", kept},
      {"pop_stash", Json(true), false, refused, "stash-index-conflict", "", kept},
      {"apply_stash", Json(false), false, "ok:\"", "", " M comun.txt\nA  nuevo.txt\n", kept},
      {"pop_stash", Json(false), false, "ok:\"", "", " M comun.txt\nA  nuevo.txt\n", "ok:[]"},
      {"apply_stash", Json(false), true,
       "error:Git aplicó el stash con conflictos: resuelve los archivos en conflicto en «Cambios». El stash sigue en "
       "la lista.",
       "conflict", "UU comun.txt\nA  nuevo.txt\n", kept},
      {"pop_stash", Json(false), true,
       "error:Git aplicó el stash con conflictos y lo dejó en la lista: resuelve los archivos en conflicto en "
       "«Cambios» y elimina el stash cuando ya no lo necesites.",
       "conflict", "UU comun.txt\nA  nuevo.txt\n", kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " restoreIndex=" + (c.restore_index ? c.restore_index->dump() : "none") +
                 (c.conflicting ? " over the same line" : ""));
    // Going back to base drops the commit of the previous case. It also deletes nuevo.txt when
    // that case left it added, since a hard reset removes files that only the index knows.
    git_out(repo, {"reset", "-q", "--hard", base});
    git_out(repo, {"stash", "clear"});
    write_file(repo + "/comun.txt", "preparado\n2\n3\n4\n5\n6\n7\n8\n");
    write_file(repo + "/nuevo.txt", "nuevo\n");
    git_out(repo, {"add", "comun.txt", "nuevo.txt"});
    ASSERT_EQ(call("create_stash", {{"repoPath", repo}, {"message", "preparado"}}).substr(0, 4), "ok:\"");
    // Three lines below the stashed one: within the context of its staged patch, apart from it
    // for a merge of the changes.
    commit_files(repo, {{"comun.txt", c.conflicting ? "otro\n2\n3\n4\n5\n6\n7\n8\n" : "1\n2\n3\notro\n5\n6\n7\n8\n"}},
                 "otro");
    Json args = ref("stash@{0}");
    if (c.restore_index) args["restoreIndex"] = *c.restore_index;
    // The dispatcher is called directly because call() flattens the answer to text and loses the
    // kind of the error.
    auto answer = app.call(c.command, args);
    if (answer) {
      EXPECT_EQ(c.kind, "");
      EXPECT_EQ(("ok:" + answer.value().dump()).rfind(c.answer, 0), 0u) << answer.value().dump();
    } else {
      EXPECT_EQ(kind_name(answer.err().kind), c.kind);
      std::string said = "error:" + answer.error() + " | detail:" + answer.err().detail;
      EXPECT_EQ(said.rfind(c.answer, 0), 0u) << said;
    }
    EXPECT_EQ(porcelain(repo), c.status);
    EXPECT_EQ(list(), c.list);
    if (c.kind.empty()) {
      EXPECT_EQ(read_file(repo + "/comun.txt"), "preparado\n2\n3\notro\n5\n6\n7\n8\n");
      EXPECT_EQ(index_of(repo, "comun.txt"), "1\n2\n3\notro\n5\n6\n7\n8\n");
    }
  }
}

// Git refuses to apply over a file with staged and unstaged changes only after rewriting
// the index; what was staged must survive the refusal.
TEST_F(Stashes, ARefusedApplyKeepsWhatWasStaged) {
  // The stash touches only g.txt, so the refusal below is due to the state of f.txt and not to a
  // conflict with the stashed change.
  write_file(repo + "/g.txt", "stashed staged\n");
  git_out(repo, {"add", "g.txt"});
  EXPECT_EQ(call("create_stash", {{"repoPath", repo}, {"message", "guardado"}}).substr(0, 4), "ok:\"");
  write_file(repo + "/f.txt", "staged version\n");
  git_out(repo, {"add", "f.txt"});
  write_file(repo + "/f.txt", "staged version\nplus later work\n");
  for (const char* command : {"apply_stash", "pop_stash"}) {
    SCOPED_TRACE(command);
    std::string answer = call(command, ref("stash@{0}"));
    EXPECT_NE(answer.find("Your local changes to the following files would be overwritten by merge"), std::string::npos)
        << answer;
    EXPECT_EQ(porcelain(repo), "MM f.txt\n");
    // The index must still hold the one-line version. Staging the file again from the work tree
    // would bring in the "plus later work" line.
    EXPECT_EQ(index_of(repo, "f.txt"), "staged version\n");
    EXPECT_EQ(list(), R"(ok:[{"reference":"stash@{0}","message":"On main: guardado"}])");
  }
}

// Git reads a number past the end of the list as a date and answers "Dropped" for it: a
// missing entry is refused and the list stays as it was.
TEST_F(Stashes, DroppingAnEntryPastTheEndOfTheListIsRefused) {
  // The newest stash is number 0, so after the loop "dos" is stash@{0} and "uno" is stash@{1}.
  for (const char* message : {"uno", "dos"}) {
    write_file(repo + "/f.txt", std::string(message) + "\n");
    EXPECT_EQ(call("create_stash", {{"repoPath", repo}, {"message", message}}).substr(0, 4), "ok:\"");
  }
  std::string before = list();
  // With two entries, 2 is the first number past the end. 4294967296 is 2^32, which would turn
  // into 0 and drop "dos" if it were cut to 32 bits.
  for (const char* missing : {"stash@{2}", "stash@{5}", "stash@{4294967296}", "stash@{99999999999}"}) {
    SCOPED_TRACE(missing);
    EXPECT_EQ(call("drop_stash", ref(missing)), "error:El stash " + std::string(missing) + " ya no existe.");
    EXPECT_EQ(list(), before);
  }
  EXPECT_EQ(call("drop_stash", ref("stash@{01}")).substr(0, 24), "ok:\"Dropped stash@{01} (");
  // "stash@{01}" was read as entry 1, so "uno" is gone and "dos" keeps its place.
  EXPECT_EQ(list(), R"(ok:[{"reference":"stash@{0}","message":"On main: dos"}])");
}

}  // namespace
}  // namespace tw::git
