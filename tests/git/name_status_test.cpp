#include "git/name_status.h"

#include <gtest/gtest.h>

namespace tw::git {
namespace {

TEST(ParseNameStatusLine, StatusLetterAndPaths) {
  struct Case {
    std::string line;
    bool usable;
    std::string path;
    std::optional<std::string> old_path;
    std::string status;
  };
  const Case cases[] = {
      {"M\tsrc/a.c", true, "src/a.c", std::nullopt, "M"},
      {"R087\told.txt\tnew.txt", true, "new.txt", "old.txt", "R"},
      {"C100\tsrc.txt\tcopy.txt", true, "copy.txt", "src.txt", "C"},
      {"R100\tonly.txt", true, "only.txt", "only.txt", "R"},
      {"A\twith space.txt", true, "with space.txt", std::nullopt, "A"},
      {"M\t\"tab\\there\"", true, "tab\there", std::nullopt, "M"},
      {"D\tcanción.txt", true, "canción.txt", std::nullopt, "D"},
      {"T\t\tlink", true, "link", std::nullopt, "T"},
      {"", false, "", std::nullopt, ""},
      {"M", false, "", std::nullopt, ""},
      {"\tpath", false, "", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    auto file = parse_name_status_line(c.line);
    ASSERT_EQ(file.has_value(), c.usable) << c.line;
    if (!file) continue;
    EXPECT_EQ(file->path, c.path) << c.line;
    EXPECT_EQ(file->old_path, c.old_path) << c.line;
    EXPECT_EQ(file->status, c.status) << c.line;
  }
}

TEST(ParseNameStatus, SkipsUnusableLinesAndCarriageReturns) {
  auto files = parse_name_status("M\ta.txt\r\n\nR100\tb\tc\nX\n");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(to_json(files).dump(),
            R"([{"path":"a.txt","oldPath":null,"status":"M"},{"path":"c","oldPath":"b","status":"R"}])");
}

}  // namespace
}  // namespace tw::git
