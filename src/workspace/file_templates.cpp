#include "workspace/file_templates.h"

#include <array>
#include <utility>

#include "core/text.h"
#include "workspace/license_texts.h"

namespace tw::workspace {
namespace {

// Counts bytes in a line, without its newline.
constexpr std::size_t kMitLineWidth = 107;
constexpr std::string_view kHolderPlaceholder = "[nombre del titular]";

// The size must match the number of entries: a larger one would leave a pair with an empty key,
// which a lookup for an empty key would then find.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kGitignores = {{
    {"node",
     "node_modules/\n.npm/\n.parcel-cache/\n.next/\n.nuxt/\n.output/\ndist/\nbuild/\ncoverage/"
     "\n\n.env*\n!.env.example\n\n"
     "npm-debug.log*\nyarn-debug.log*\nyarn-error.log*\npnpm-debug.log*\n.DS_Store\n"},
    {"python",
     "__pycache__/\n*.py[cod]\n*$py.class\n\n.venv/\nvenv/\nenv/\nENV/\n\n.pytest_cache/\n.mypy_cache/\n.ruff_cache/\n"
     ".tox/\n.nox/\n\ndist/\nbuild/\n*.egg-info/\nhtmlcov/\n.coverage\n\n.env\n.DS_Store\n"},
    {"rust", "/target/\n/debug/\n/release/\n*.rs.bk\n\n.env\n.DS_Store\n"},
    {"java", "*.class\n*.jar\n*.war\n*.ear\n\ntarget/\nbuild/\nout/\n.gradle/\n.idea/\n\n.env\n.DS_Store\n"},
    {"dotnet", "bin/\nobj/\n[Bb]uild/\n.vs/\nTestResults/\n*.user\n*.suo\n*.cache\n\n.env\n.DS_Store\n"},
    {"go", "*.exe\n*.test\n*.out\ncoverage.*\n\n.env\n.DS_Store\n"},
    {"android",
     ".gradle/\n/local.properties\n/.idea/\n/build/\n/captures/\n.externalNativeBuild/\n.cxx/\n*.apk\n*.aab\n\n.env\n"
     ".DS_Store\n"},
    {"macos",
     ".DS_Store\n.AppleDouble\n.LSOverride\n._*\n.Spotlight-V100\n.Trashes\n.VolumeIcon.icns\n.fseventsd\n"
     ".DocumentRevisions-V100\n"},
    {"windows", "Thumbs.db\nThumbs.db:encryptable\nehthumbs.db\nDesktop.ini\n$RECYCLE.BIN/\n*.lnk\n"},
}};

// Greedy wrapping at blanks into lines of at most `width` characters.
void append_wrapped(std::string& out, std::string_view paragraph, std::size_t width) {
  std::string line;
  for (std::string_view word : tw::split(paragraph, ' ')) {
    // The 1 is the joining blank. With a width of 10, "aaaa bbbb cccc" breaks after "bbbb": 4+1+4
    // is 9 and fits, 9+1+4 is 14 and does not. A word longer than the width is not split but gets
    // a line of its own, and the empty test avoids a blank line before it.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + '\n';
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  out += line + '\n';
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that itself contains `from` can't
  // make this loop forever.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

Result<std::string_view> gitignore_template(std::string_view key) {
  // The returned view points into a string literal, so it outlives the call.
  for (const auto& [name, text] : kGitignores)
    if (name == key) return text;
  return Err(ErrKind::Validation, "La plantilla de .gitignore seleccionada no es compatible.");
}

std::string license_holder(const std::optional<std::string>& holder) {
  if (!holder) return std::string(kHolderPlaceholder);
  std::string cleaned;
  // Control characters U+0000-U+001F and U+007F-U+009F become blanks (C1 takes two bytes).
  for (std::size_t i = 0; i < holder->size(); ++i) {
    // Plain char may be signed, which would make 0xC2 negative and the comparisons below fail.
    unsigned char c = static_cast<unsigned char>((*holder)[i]);
    if (c < 0x20 || c == 0x7F) {
      cleaned += ' ';
    } else if (c == 0xC2 && i + 1 < holder->size() && static_cast<unsigned char>((*holder)[i + 1]) >= 0x80 &&
               static_cast<unsigned char>((*holder)[i + 1]) <= 0x9F) {
      cleaned += ' ';
      ++i;
    } else {
      cleaned += static_cast<char>(c);
    }
  }
  // Trimming follows the blanking, so a holder made only of tabs and newlines also ends up as the
  // placeholder.
  std::string trimmed = tw::trim(cleaned);
  return trimmed.empty() ? std::string(kHolderPlaceholder) : trimmed;
}

Result<std::string> license_template(std::string_view key, std::uint64_t year,
                                     const std::optional<std::string>& holder) {
  // Both bounds are accepted, which keeps the printed year at four digits.
  if (year < 1970 || year > 9999) return Err(ErrKind::Validation, "El año de la licencia no es válido.");
  const std::string who = license_holder(holder);
  const std::string when = std::to_string(year);
  if (key == "mit") {
    std::string out = "MIT License\n\nCopyright (c) " + when + " " + who + "\n";
    for (std::string_view paragraph : licenses::mit_paragraphs()) {
      // The text so far ends in a newline, so this one makes the blank line between paragraphs.
      out += '\n';
      append_wrapped(out, paragraph, kMitLineWidth);
    }
    return out;
  }
  if (key == "apache-2.0") {
    std::string out(licenses::apache_2_0());
    // The year goes in before the holder, so a holder whose name contains "[yyyy]" keeps it
    // unchanged.
    replace_all(out, "[yyyy]", when);
    replace_all(out, "[name of copyright owner]", who);
    return out;
  }
  if (key == "bsd-3-clause") {
    std::string out = "Copyright (c) " + when + " " + who + ".\n";
    // Paragraphs are added without wrapping, so they keep whatever line breaks they already have.
    for (std::string_view paragraph : licenses::bsd_3_clause_paragraphs()) out += "\n" + std::string(paragraph) + "\n";
    return out;
  }
  return Err(ErrKind::Validation, "La licencia seleccionada no es compatible.");
}

}  // namespace tw::workspace
