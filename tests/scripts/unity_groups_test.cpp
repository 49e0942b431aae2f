// scripts/unity-groups.mjs, which chooses the .cpp files the build compiles together: two files
// share a unit only when nothing one defines for itself can change what a name of the other
// means.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../git/git_test_support.h"

namespace tw {
namespace {

using gittest::TempDir;

// The map hands out the files in path order, so the script gets its .cpp arguments in that order
// whatever order a case lists them in. The units of `expected` may stand in any order, because the
// comparison sorts both sides.
struct GroupingCase {
  const char* name;
  std::map<std::string, std::string> files;     // path under the scratch folder, text
  std::vector<std::set<std::string>> expected;  // the units, each a set of paths
};

// The units the script makes of the files (their paths relative to the scratch folder), with
// a batch of `batch` and the headers under include/.
std::vector<std::set<std::string>> units(const TempDir& dir, const std::map<std::string, std::string>& files,
                                         int batch = 8) {
  // The first argument is the script node runs; the .cpp paths are appended after the options, in
  // the loop below.
  std::vector<std::string> args = {std::string(TARNWICK_SOURCE_DIR) + "/scripts/unity-groups.mjs", "--batch",
                                   std::to_string(batch), "--headers", dir / "include"};
  // Puts a file under include/ even when a case brings no header, so the folder named by --headers
  // exists.
  gittest::write_file(dir / "include/.keep", "");
  for (const auto& [path, text] : files) {
    gittest::write_file(dir / path, text);
    // Headers are written but not passed: the script can meet them only through the --headers
    // folder.
    if (path.ends_with(".cpp")) args.push_back(dir / path);
  }
  auto outcome = gittest::run_program(dir.path(), TARNWICK_NODE, args);
  // An ASSERT would not compile here, as it returns without a value. A failed run is therefore
  // recorded with the script's error text, and whatever it printed is still parsed.
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  std::map<std::string, std::set<std::string>> by_group;
  std::vector<std::set<std::string>> result;
  std::size_t at = 0;
  // Each output line is a group name, a tab, a file path and a newline. Files of one unit carry
  // the same group name.
  while (at < outcome.out.size()) {
    const std::size_t end = outcome.out.find('\n', at);
    const std::string line = outcome.out.substr(at, end - at);
    at = end + 1;
    const std::size_t tab = line.find('\t');
    const std::string group = line.substr(0, tab);
    // Turns the absolute path back into the form the cases use; the extra 1 drops the slash. With
    // the folder /tmp/x, of length 6, the path /tmp/x/f/a.cpp is cut at 7 and leaves f/a.cpp.
    const std::string file = line.substr(tab + 1).substr(dir.path().size() + 1);
    // The name "-" marks a file compiled alone and can occur on several lines. Gathering those
    // lines by name would merge unrelated files into one unit, so each becomes a set of its own at
    // once.
    if (group == "-") {
      result.push_back({file});
    } else {
      by_group[group].insert(file);
    }
  }
  for (auto& [group, members] : by_group) {
    // A file without partners has to be reported as "-"; a named group holding one file fails the
    // test even if the resulting sets look right.
    EXPECT_GT(members.size(), 1u) << group << " is a unit of one file";
    result.push_back(members);
  }
  // Single files come first here and the named groups follow in name order, so the list is sorted
  // to make the comparison independent of how the script names or orders its groups.
  std::sort(result.begin(), result.end());
  return result;
}

// Takes the list by value, so a case's const `expected` or a braced list can be passed and only
// the copy is reordered. It must sort as units() does, or equal groupings would compare unequal.
std::vector<std::set<std::string>> sorted(std::vector<std::set<std::string>> groups) {
  std::sort(groups.begin(), groups.end());
  return groups;
}

TEST(UnityGroups, KeepsApartFilesWhereOneCouldChangeWhatANameOfTheOtherMeans) {
  // Two neutral files: they include the same header and define differently named functions with
  // external linkage, so nothing in them is private to the file. When a case built from them still
  // splits, the cause is its folder or its other file.
  const std::string plain_a = "#include \"x.h\"\nnamespace tw {\nint alpha() { return 1; }\n}\n";
  const std::string plain_b = "#include \"x.h\"\nnamespace tw {\nint beta() { return 2; }\n}\n";
  // In the case of static functions and types, the four definers share a unit because none
  // mentions another's name, and so do the four users. In the using-directive case, the header
  // shows that `helpers` holds write_file: f/b.cpp, with its own write_file, is kept apart,
  // f/c.cpp only calls read_file and may join, and f/e.cpp stays alone because no header declares
  // its namespace. In the case of comments and strings, `helper` is defined only inside a comment
  // and a raw string, so the call in f/b.cpp is no clash.
  const std::vector<GroupingCase> cases = {
      {"files that define nothing for themselves go together",
       {{"f/a.cpp", plain_a}, {"f/b.cpp", plain_b}},
       {{"f/a.cpp", "f/b.cpp"}}},
      {"two helpers of one name in anonymous namespaces",
       {{"f/a.cpp", "namespace tw {\nnamespace {\nint helper() { return 1; }\n}\nint a() { return helper(); }\n}\n"},
        {"f/b.cpp", "namespace tw {\nnamespace {\nstd::string helper(int x) { return {}; }\n}\n}\n"}},
       {{"f/a.cpp"}, {"f/b.cpp"}}},
      {"a call that another file's helper would silently take",
       {{"f/a.cpp", "namespace tw::git {\nnamespace {\nstd::string trimmed(std::string_view t) { return {}; }\n}\n}\n"},
        {"f/b.cpp", "#include \"core/text.h\"\nnamespace tw::git {\nvoid f() { auto x = trimmed(\"a \"); }\n}\n"}},
       {{"f/a.cpp"}, {"f/b.cpp"}}},
      {"a member of the same name is no call of the helper",
       {{"f/a.cpp", "namespace tw {\nnamespace {\nint size() { return 1; }\n}\n}\n"},
        {"f/b.cpp",
         "namespace tw {\nint g(const std::string& s) { return s.size() + p->size() + std::size(s); }\n}\n"}},
       {{"f/a.cpp", "f/b.cpp"}}},
      {"static functions, types, constants and aliases are the file's own",
       {{"f/a.cpp", "namespace tw {\nstatic int counter() { return 0; }\n}\n"},
        {"f/b.cpp", "int counter_of() { return counter(); }\n"},
        {"f/c.cpp", "namespace tw {\nstruct Case {\n  int x;\n};\n}\n"},
        {"f/d.cpp", "void g() { Case c{}; }\n"},
        {"f/e.cpp", "namespace tw {\nconstexpr int kLimit = 3;\n}\n"},
        {"f/g.cpp", "int h() { return kLimit; }\n"},
        {"f/h.cpp", "namespace tw {\nusing Rows = std::vector<int>;\n}\n"},
        {"f/i.cpp", "Rows rows();\n"}},
       {{"f/a.cpp", "f/c.cpp", "f/e.cpp", "f/h.cpp"}, {"f/b.cpp", "f/d.cpp", "f/g.cpp", "f/i.cpp"}}},
      {"the same using-declaration in both",
       {{"f/a.cpp", "namespace tw {\nnamespace {\nusing gittest::TempDir;\nvoid a() { TempDir d; }\n}\n}\n"},
        {"f/b.cpp", "namespace tw {\nnamespace {\nusing gittest::TempDir;\nvoid b() { TempDir d; }\n}\n}\n"},
        {"f/c.cpp", "namespace tw {\nnamespace {\nusing other::TempDir;\nvoid c() { TempDir d; }\n}\n}\n"}},
       {{"f/a.cpp", "f/b.cpp"}, {"f/c.cpp"}}},
      {"a using-directive that brings in a name the other file uses",
       {{"include/helpers.h", "#pragma once\nnamespace tw::helpers {\nvoid write_file(const std::string& path);\n}\n"},
        {"f/a.cpp", "namespace tw {\nnamespace {\nusing namespace helpers;\nvoid a() { write_file(\"x\"); }\n}\n}\n"},
        {"f/b.cpp", "namespace tw {\nvoid write_file(int);\nvoid b() { write_file(1); }\n}\n"},
        {"f/c.cpp", "namespace tw {\nvoid c() { read_file(1); }\n}\n"},
        {"f/d.cpp", "namespace tw {\nnamespace {\nusing namespace helpers;\nvoid d() { write_file(\"y\"); }\n}\n}\n"},
        {"f/e.cpp", "using namespace unknown;\n"}},
       {{"f/a.cpp", "f/c.cpp", "f/d.cpp"}, {"f/b.cpp"}, {"f/e.cpp"}}},
      {"a macro of one file meets a name of the other",
       {{"f/a.cpp", "#define CHECK_OK(x) \\\n  do { } while (0)\nvoid a() { CHECK_OK(1); }\n"},
        {"f/b.cpp", "void b() { tw::CHECK_OK(); }\n"},
        {"f/c.cpp", "void c() {}\n"}},
       {{"f/a.cpp", "f/c.cpp"}, {"f/b.cpp"}}},
      {"comments, strings and raw strings hold no code",
       {{"f/a.cpp",
         "// namespace { int helper(); }\nconst char* k = R\"x(namespace { int helper() { )x\";\n"
         "const char* j = \"}\";\nchar q = '{';\nint n = 1'000;\nnamespace {\nint own() { return 1; }\n}\n"},
        {"f/b.cpp", "int b() { return helper(); }\n"}},
       {{"f/a.cpp", "f/b.cpp"}}},
      {"a file with Xlib's macros stays alone",
       {{"f/a.cpp", "#include <gdk/gdkx.h>\nvoid a() {}\n"}, {"f/b.cpp", plain_b}, {"f/c.cpp", plain_a}},
       {{"f/a.cpp"}, {"f/b.cpp", "f/c.cpp"}}},
      {"files of different folders never go together",
       {{"f/a.cpp", plain_a}, {"g/b.cpp", plain_b}},
       {{"f/a.cpp"}, {"g/b.cpp"}}},
      {"tests: the macros that make tests define nothing",
       {{"f/a_test.cpp", "namespace tw {\nnamespace {\nTEST(Alpha, Works) { EXPECT_EQ(1, 1); }\n}\n}\n"},
        {"f/b_test.cpp", "namespace tw {\nnamespace {\nTEST(Beta, Works) { EXPECT_EQ(1, 1); }\n}\n}\n"}},
       {{"f/a_test.cpp", "f/b_test.cpp"}}},
  };
  for (const GroupingCase& c : cases) {
    // Names the case in each failure, including those raised inside units(), which does not know
    // which case it serves.
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps include/helpers.h of one case from being read as a header
    // of the next.
    TempDir dir;
    EXPECT_EQ(units(dir, c.files), sorted(c.expected));
  }
}

// None of the five files clashes with another, so only the batch limit can split them. With a
// batch of 2 they fill up in path order as 2, 2 and 1, and the leftover f/e.cpp must be reported
// as "-", since units() rejects a named group of one.
TEST(UnityGroups, PutsAtMostABatchOfFilesInOneUnit) {
  TempDir dir;
  std::map<std::string, std::string> files;
  for (const char* name : {"a", "b", "c", "d", "e"})
    files[std::string("f/") + name + ".cpp"] = "int " + std::string(name) + "();\n";
  EXPECT_EQ(units(dir, files, 2), sorted({{"f/a.cpp", "f/b.cpp"}, {"f/c.cpp", "f/d.cpp"}, {"f/e.cpp"}}));
}

}  // namespace
}  // namespace tw
