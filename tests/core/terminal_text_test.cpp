#include "core/terminal_text.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(TerminalText, LeavesWhatATerminalWouldShow) {
  struct Case {
    std::string written, shown;
  };
  const Case cases[] = {
      {"", ""},
      {"plain text\n\tindented\n", "plain text\n\tindented\n"},
      {"canci\xC3\xB3n \xF0\x9F\x98\x80", "canci\xC3\xB3n \xF0\x9F\x98\x80"},
      // Git clears the line of its progress before a hook writes (term_clear_line).
      {"Rebasing (1/2)\r\x1b[Kpost-checkout: falla\n", "post-checkout: falla\n"},
      {"hook\n\x1b[KSuccessfully rebased and updated refs/heads/topic.",
       "hook\nSuccessfully rebased and updated refs/heads/topic."},
      // A dumb terminal's clearing: spaces over the line, then the new text.
      {"Rebasing (1/2)\r" + std::string(80, ' ') + "\rerror: could not apply", "error: could not apply"},
      {"Receiving objects:  50% (1/2)\rReceiving objects: 100% (2/2), done.\n",
       "Receiving objects: 100% (2/2), done.\n"},
      // A line ending in a carriage return keeps its text; so does one ended by CR LF.
      {"progress 100%\r\nnext", "progress 100%\nnext"},
      // Colours and other CSI sequences, with parameters and intermediates.
      {"\x1b[1;31merror:\x1b[m \x1b[?25lgone\x1b[?25h", "error: gone"},
      {"remote: \x1b[33mwarning\x1b[0m\x1b[K\n", "remote: warning\n"},
      // An OSC title or link, ended by BEL or by ESC backslash.
      {"\x1b]0;title\x07"
       "after",
       "after"},
      {"\x1b]8;;https://example.com\x1b\\link\x1b]8;;\x1b\\", "link"},
      // A character set's choice, a two-byte sequence, a bell, a backspace, a DEL.
      {"\x1b(Bplain\x1b"
       "7saved\x07\b\x7f",
       "plainsaved"},
      // Cut off at the end.
      {"text\x1b[", "text"},
      {"text\x1b", "text"},
  };
  for (const Case& c : cases) EXPECT_EQ(terminal_text(c.written), c.shown) << c.written;
}

}  // namespace
}  // namespace tw
