// A clone killed while Git checks the files out: the target folder is never left half made,
// and the next clone of the same name removes the hidden folder the killed one left, but no
// folder that someone else made or that a running clone holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <set>

#include "../held_git.h"
#include "../working_tree/working_tree_support.h"

namespace tw::git {
namespace {

using namespace gittest;

class KilledCloneTest : public wttest::WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    const std::string work = dir / "trabajo";
    init_with_identity(work);
    commit_files(work, {{".gitattributes", "*.held filter=hold\n"}, {"a.held", "uno\n"}, {"b.txt", "dos\n"}},
                 "primero");
    git_out(dir.path(), {"clone", "-q", "--bare", work, origin});
    fs::create_directories(dest);
    // The clone's checkout reads the filter from the global configuration.
    const std::string global = home + "/hostile.gitconfig";
    write_file(global, read_file(global) + filter.config());
  }

  std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  HeldFilter filter{dir / "marks"};
  std::string origin = dir / "origen.git";
  std::string dest = dir / "destino";
};

TEST_F(KilledCloneTest, TheRetrySucceedsAndRemovesOnlyTheKilledClonesFolder) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const Json args = {
      {"url", origin}, {"destination", dest}, {"repositoryName", "copia"}, {"shallow", false}, {"sparse", false}};
  filter.arm();
  const pid_t killed = start_invoke_group("clone_repository", args.dump());
  ASSERT_GT(killed, 0);
  ASSERT_TRUE(filter.kill_when_held(killed));
  EXPECT_FALSE(fs::exists(dest + "/copia"));
  ASSERT_EQ(entries(dest).size(), 1u);

  // Folders named like a clone's that are not a killed clone's: one holding someone's file,
  // one whose clone still runs (it holds the lock).
  const std::string someones = dest + "/.copia.tarnwick-clone-mine00";
  write_file(someones + "/nota.txt", "mía\n");
  const std::string running = dest + "/.copia.tarnwick-clone-run000";
  fs::create_directories(running);
  const int held = ::open(running.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  const Json again = Json::parse(invoke("clone_repository", args.dump()));
  ::close(held);
  ASSERT_TRUE(again.contains("ok")) << again.dump();
  EXPECT_EQ(again["ok"], dest + "/copia");
  EXPECT_EQ(read_file(dest + "/copia/a.held"), "uno\n");
  EXPECT_EQ(read_file(dest + "/copia/b.txt"), "dos\n");
  EXPECT_EQ(entries(dest),
            (std::set<std::string>{"copia", ".copia.tarnwick-clone-mine00", ".copia.tarnwick-clone-run000"}));
  EXPECT_EQ(read_file(someones + "/nota.txt"), "mía\n");
}

}  // namespace
}  // namespace tw::git
