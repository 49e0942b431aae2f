// The .gitignore and licence texts of a new repository.
#include "workspace/file_templates.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "workspace/license_texts.h"

namespace tw::workspace {
namespace {

TEST(FileTemplates, EachIgnoreKeyGivesItsFixedTextOthersAreRefused) {
  struct Case {
    const char* key;
    std::size_t bytes;
    const char* first_line;
  };
  const Case cases[] = {{"node", 176, "node_modules/"}, {"python", 173, "__pycache__/"}, {"rust", 51, "/target/"},
                        {"java", 79, "*.class"},        {"dotnet", 75, "bin/"},          {"go", 46, "*.exe"},
                        {"android", 110, ".gradle/"},   {"macos", 116, ".DS_Store"},     {"windows", 76, "Thumbs.db"}};
  for (const Case& c : cases) {
    auto text = gitignore_template(c.key);
    ASSERT_TRUE(text) << c.key;
    EXPECT_EQ(text.value().size(), c.bytes) << c.key;
    EXPECT_EQ(text.value().substr(0, text.value().find('\n')), c.first_line);
    EXPECT_EQ(text.value().back(), '\n');
    // Three line feeds in a row would be two empty lines; a single empty line between groups is
    // allowed.
    EXPECT_EQ(text.value().find("\n\n\n"), std::string_view::npos);
  }
  EXPECT_TRUE(gitignore_template("node").value().ends_with("pnpm-debug.log*\n.DS_Store\n"));
  // Keys are matched exactly: neither case nor blanks at the ends are forgiven, and the empty key
  // is refused like an unknown one.
  for (const char* key : {"", "Node", "node ", " node", "NODE", "c++"}) {
    auto text = gitignore_template(key);
    ASSERT_FALSE(text) << key;
    EXPECT_EQ(text.error(), "La plantilla de .gitignore seleccionada no es compatible.");
  }
}

// "gpl" with year 0 is wrong twice and gets the year's message, which fixes the order. The rows
// also mark the range: 1970 and 9999 are accepted, 1969 and 10000 are refused.
TEST(FileTemplates, TheYearIsCheckedBeforeTheKey) {
  struct Case {
    const char* key;
    std::uint64_t year;
    const char* error;
  };
  const Case cases[] = {
      {"mit", 1969, "El año de la licencia no es válido."},
      {"mit", 10000, "El año de la licencia no es válido."},
      {"gpl", 0, "El año de la licencia no es válido."},
      {"gpl", 2024, "La licencia seleccionada no es compatible."},
      {"", 2024, "La licencia seleccionada no es compatible."},
      {"MIT", 2024, "La licencia seleccionada no es compatible."},
      {"mit", 1970, nullptr},
      {"apache-2.0", 9999, nullptr},
      {"bsd-3-clause", 2024, nullptr},
  };
  for (const Case& c : cases) {
    auto text = license_template(c.key, c.year, std::nullopt);
    // A null error marks a row that must succeed.
    if (c.error == nullptr) {
      EXPECT_TRUE(text) << c.key << " " << c.year;
    } else {
      ASSERT_FALSE(text) << c.key << " " << c.year;
      EXPECT_EQ(text.error(), c.error);
    }
  }
}

// Control characters inside a name turn into a blank and the ends are trimmed; if nothing is left,
// the placeholder is used as if no holder had been given. U+0090 takes two bytes in UTF-8, so
// cleaning has to go by characters, while accents and emoji pass unchanged.
TEST(FileTemplates, TheHolderIsCleanedOrReplacedByThePlaceholder) {
  struct Case {
    std::optional<std::string> given;
    std::string holder;
  };
  const Case cases[] = {
      {std::nullopt, "[nombre del titular]"},
      {"", "[nombre del titular]"},
      {" \t\x01\x7f\u00a0\u0085 ", "[nombre del titular]"},
      {"Ana\tPérez", "Ana Pérez"},
      {"  Ana \n", "Ana"},
      {"Ana\u0090Bo", "Ana Bo"},
      {"Zoë 🌿", "Zoë 🌿"},
  };
  for (const Case& c : cases) EXPECT_EQ(license_holder(c.given), c.holder) << c.holder;
}

// The views point into `text`, so the string must outlive them: keep it in a variable, never pass
// a temporary. A text that ends in a line feed gives an empty last element.
std::vector<std::string_view> lines_of(const std::string& text) { return tw::split(text, '\n'); }

TEST(FileTemplates, MitHasItsHeadingCopyrightLineAndWrappedParagraphs) {
  auto text = license_template("mit", 2024, std::string("Ana Pérez")).value();
  auto lines = lines_of(text);
  ASSERT_GT(lines.size(), 6u);
  EXPECT_EQ(lines[0], "MIT License");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Copyright (c) 2024 Ana Pérez");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4].substr(0, 38), "Permission is hereby granted, free of ");
  EXPECT_TRUE(text.ends_with("OTHER DEALINGS IN THE SOFTWARE.\n"));
  std::size_t empty_lines = 0;
  // Stops before the last element, the empty one after the final line feed, so it is not counted
  // as an empty line and lines[i + 1] stays in range.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 107u) << lines[i];
    if (lines[i].empty()) {
      ++empty_lines;
    } else {
      EXPECT_NE(lines[i].back(), ' ') << lines[i];
    }
    // Greedy: the next line's first word would not have fitted.
    if (i >= 4 && !lines[i].empty() && !lines[i + 1].empty()) {
      // With a one-word line find gives npos, and substr then takes the whole line.
      auto word = lines[i + 1].substr(0, lines[i + 1].find(' '));
      // The 1 is the blank that would join the word: after a line of 100 bytes, an 8-byte word
      // would make 109, so it rightly starts the next line.
      EXPECT_GT(lines[i].size() + 1 + word.size(), 107u) << lines[i];
    }
  }
  EXPECT_EQ(empty_lines, 4u);  // after the heading, the copyright line and between three paragraphs
}

TEST(FileTemplates, ApacheFillsItsTwoFieldsYearFirst) {
  const std::string_view raw = licenses::apache_2_0();
  EXPECT_TRUE(
      raw.starts_with("Apache License\nVersion 2.0, January 2004\nhttp://www.apache.org/licenses/\n\n"
                      "TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION\n"));
  EXPECT_EQ(raw.size(), 10279u);  // the published wording with single blanks between sentences
  // The holder contains both field marks itself: text that was filled in must not be filled again.
  auto text = license_template("apache-2.0", 2031, std::string("Lab [yyyy] & [name of copyright owner]")).value();
  EXPECT_NE(text.find("\nCopyright 2031 Lab [yyyy] & [name of copyright owner]\n"), std::string::npos);
  // "Lab " is 4 bytes long, so the first mark left in the text is the holder's own; the licence's
  // year field before it is gone.
  EXPECT_EQ(text.find("[yyyy]"), text.find("Lab [yyyy]") + 4);
  EXPECT_NE(text.find("\n     (d) If the Work includes a \"NOTICE\" text file"), std::string::npos);
  EXPECT_NE(text.find("\n\nEND OF TERMS AND CONDITIONS\n\n"), std::string::npos);
  EXPECT_EQ(text.find("  The text"), std::string::npos);
  EXPECT_TRUE(text.ends_with("limitations under the License.\n"));
  auto plain = license_template("apache-2.0", 2031, std::nullopt).value();
  EXPECT_EQ(plain.find("[yyyy]"), std::string::npos);
  EXPECT_NE(plain.find("Copyright 2031 [nombre del titular]\n"), std::string::npos);
  for (auto line : lines_of(plain)) {
    if (!line.empty()) {
      EXPECT_NE(line.back(), ' ') << line;
    }
  }
}

TEST(FileTemplates, BsdStartsWithItsCopyrightSentenceAndHasFiveParagraphs) {
  auto text = license_template("bsd-3-clause", 1999, std::string("Ana")).value();
  auto lines = lines_of(text);
  EXPECT_EQ(lines[0], "Copyright (c) 1999 Ana.");
  EXPECT_EQ(lines.size(), 12u);  // copyright, five paragraphs, an empty line before each, the final line feed
  EXPECT_TRUE(lines[4].starts_with("1. Redistributions of source code"));
  EXPECT_TRUE(lines[8].starts_with("3. Neither the name of the copyright holder"));
  EXPECT_TRUE(text.ends_with("EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.\n"));
  EXPECT_EQ(text.find("All rights reserved"), std::string::npos);
}

}  // namespace
}  // namespace tw::workspace
