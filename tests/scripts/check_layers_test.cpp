// scripts/check-layers.mjs, the build step that fails on an include breaking the layers: run on
// small source trees of its own, and on this repository.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../git/git_test_support.h"

namespace tw {
namespace {

using gittest::TempDir;
namespace fs = std::filesystem;

// Each line is one level, lowest first. Names separated by a space are peers on that level and may
// not include each other, while folders joined by "+" form a single layer and may include each
// other freely.
const char* const kLayers =
    "# lowest first\n"
    "base\n"
    "left right\n"
    "pair_a+pair_b\n"
    "top\n"
    "main\n";

// Runs the script under Node on the tree at `root`, which is also the working folder. `extra` goes
// after the fixed arguments, as "--graph" does below.
platform::ChildOutcome check(const std::string& root, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {std::string(TARNWICK_SOURCE_DIR) + "/scripts/check-layers.mjs", "--root", root};
  args.insert(args.end(), extra.begin(), extra.end());
  return gittest::run_program(root, TARNWICK_NODE, args);
}

// A source tree: each file's path under src/ and its text.
std::string make_tree(const TempDir& dir, const std::map<std::string, std::string>& files) {
  // The layer list goes into the tree itself, beside src/, so the script judges these files by
  // kLayers and not by the repository's own list.
  gittest::write_file(dir / "scripts/layers.txt", kLayers);
  for (const auto& [path, text] : files) gittest::write_file(dir / ("src/" + path), text);
  return dir.path();
}

// An `exit_code` of 0 also demands an empty standard error. Messages are matched as substrings, so
// a case may give only the start of a line.
struct Case {
  const char* name;
  std::map<std::string, std::string> files;
  int exit_code;
  std::vector<std::string> messages;  // each must appear in the standard error
};

TEST(CheckLayers, FailsNamingTheFileAndTheIncludeThatBreakTheOrder) {
  // Holds the forms that must pass: both folders of the pair including each other, a nested folder
  // counting as its top one, a relative include that leads downwards, and "generated/x.h", which
  // no file of the tree provides. As every failing case is built on this tree, only the files it
  // adds can be to blame.
  const std::map<std::string, std::string> lawful = {
      {"base/a.h", "#pragma once\n#include <string>\n"},
      {"left/l.cpp", "#include \"left/l.h\"\n#include \"base/a.h\"\n"},
      {"left/l.h", "#pragma once\n"},
      {"right/deep/r.cpp", "#include \"base/a.h\"\n#include \"right/deep/r.h\"\n#include \"generated/x.h\"\n"},
      {"right/deep/r.h", "#pragma once\n"},
      {"pair_a/a.cpp", "#include \"pair_b/b.h\"\n"},
      {"pair_b/b.h", "#include \"pair_a/a.h\"\n"},
      {"pair_a/a.h", "#pragma once\n#include \"left/l.h\"\n"},
      {"top/t.cpp", "#include \"pair_a/a.h\"\n#include \"right/deep/r.h\"\n#include \"../base/a.h\"\n"},
      {"main.cpp", "#include \"top/t.h\"\n"},
      {"top/t.h", "#pragma once\n"},
  };
  // Works on a copy, so no case sees another's files; a change to a path already in the tree
  // replaces its text.
  auto with = [&](std::map<std::string, std::string> changes) {
    auto files = lawful;
    for (auto& [path, text] : changes) files[path] = text;
    return files;
  };
  // The expected messages fix the line number too: in base/low.cpp the blank second line counts,
  // so the include is reported at 3. The relative include in left/up.cpp is judged by where it
  // leads, src/top, though the message quotes it as written. The last case breaks two files at
  // once, which shows that the script goes on after the first broken include and totals them.
  const std::vector<Case> cases = {
      {"every include downwards or within its layer", lawful, 0, {}},
      {"an include of a higher layer",
       with({{"base/low.cpp", "#include <vector>\n\n#include \"left/l.h\"\n"}}),
       1,
       {"src/base/low.cpp:3: #include \"left/l.h\": base may not include left, a higher layer"}},
      {"an include of the top from below",
       with({{"pair_b/b.cpp", "#include \"top/t.h\"\n"}}),
       1,
       {"src/pair_b/b.cpp:1: #include \"top/t.h\": pair_a+pair_b may not include top, a higher layer"}},
      {"an include of a peer",
       with({{"left/peer.h", "#pragma once\n#include \"right/deep/r.h\"\n"}}),
       1,
       {"src/left/peer.h:2: #include \"right/deep/r.h\": left and right are peers and do not include each other"}},
      {"a relative include that climbs into a higher layer",
       with({{"left/up.cpp", "#include \"../top/t.h\"\n"}}),
       1,
       {"src/left/up.cpp:1: #include \"../top/t.h\": left may not include top, a higher layer"}},
      {"an include of the process entry's own folder from a layer",
       with({{"top/main_user.cpp", "#include \"main.h\"\n"}, {"main.h", "#pragma once\n"}}),
       1,
       {"src/top/main_user.cpp:1: #include \"main.h\": top may not include main, a higher layer"}},
      {"a folder in no layer",
       with({{"stray/s.cpp", "#include \"base/a.h\"\n"}}),
       1,
       {"src/stray/s.cpp: the folder \"stray\" is in no layer of scripts/layers.txt"}},
      {"every broken include at once",
       with({{"base/b1.cpp", "#include \"top/t.h\"\n"}, {"left/b2.cpp", "#include \"right/deep/r.h\"\n"}}),
       1,
       {"src/base/b1.cpp:1:", "src/left/b2.cpp:1:", "2 include(s) break the layers"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop so that a file added by one case cannot fail the next.
    TempDir dir;
    auto outcome = check(make_tree(dir, c.files));
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
    for (const std::string& message : c.messages) {
      EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
    }
    if (c.exit_code == 0) {
      EXPECT_EQ(outcome.err, "");
    }
  }
}

TEST(CheckLayers, PrintsTheGraphBetweenLayers) {
  TempDir dir;
  make_tree(dir, {{"base/a.h", "#pragma once\n"},
                  {"left/l.cpp", "#include \"base/a.h\"\n#include \"left/l.h\"\n"},
                  {"left/l.h", "#include \"base/a.h\"\n"},
                  {"top/t.cpp", "#include \"left/l.h\"\n"}});
  auto outcome = check(dir.path(), {"--graph"});
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  // The whole text is compared, so order and spacing count. Levels run from the highest down,
  // peers share a number, and layers without files are still listed. The number in brackets counts
  // includes: left reaches base twice, from l.cpp and from l.h, while l.cpp including its own
  // layer's l.h adds nothing.
  EXPECT_EQ(outcome.out,
            " 4 main                     -> (nothing)\n"
            " 3 top                      -> left (1)\n"
            " 2 pair_a+pair_b            -> (nothing)\n"
            " 1 right                    -> (nothing)\n"
            " 1 left                     -> base (2)\n"
            " 0 base                     -> (nothing)\n");
}

// Uses the repository's real layer list, so a forbidden include or a source folder missing from
// that list fails here, with the script's own message shown.
TEST(CheckLayers, ThisRepositoryKeepsItsLayers) {
  auto outcome = check(TARNWICK_SOURCE_DIR);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
}

}  // namespace
}  // namespace tw
