// The command wrapper's markers and the reading of what a shell sends back, as pure text.
#include "terminal/protocol.h"

#include <gtest/gtest.h>

#include "terminal/command_result.h"
#include "terminal/session.h"

namespace tw::terminal {
namespace {

const std::string kEuro = "\xE2\x82\xAC";  // three bytes

TEST(TerminalProtocol, MarkersNameTheSessionItsTokenAndTheSequence) {
  auto markers = command_markers("terminal-0", "0a1b", 1);
  EXPECT_EQ(markers.cwd, "__MOSSLANTERN_terminal-0_0a1b_1_CWD__");
  EXPECT_EQ(markers.status, "__MOSSLANTERN_terminal-0_0a1b_1_STATUS__");
  EXPECT_EQ(markers.end, "__MOSSLANTERN_terminal-0_0a1b_1_END__");
}

TEST(TerminalProtocol, TheCommandTravelsAsOneQuotedWordOnAShortLine) {
  EXPECT_EQ(shell_quote("it's $HOME"), "'it'\\''s $HOME'");
  EXPECT_EQ(
      posix_definitions("terminal-2", "ff"),
      "exec 3<&-\n"
      "GIT_EDITOR=false GIT_SEQUENCE_EDITOR=false EDITOR=false VISUAL=false; "
      "export GIT_EDITOR GIT_SEQUENCE_EDITOR EDITOR VISUAL\n"
      "__mosslantern_idle=\n"
      "__mosslantern_end() { set -- \"$1\" \"${__mosslantern_stopped:-$2}\"; __mosslantern_stopped=; "
      "set -- '__MOSSLANTERN_terminal-2_ff_'\"$1\" \"$2\"; "
      "printf '%s_STATUS__%s__%s_END____%s_CWD__%s__\\n' \"$1\" \"$2\" \"$1\" \"$1\" \"$PWD\"; }\n"
      "__mosslantern_run() { trap \"$__mosslantern_stop_now\" USR1; trap \"$__mosslantern_stop_after\" USR2; "
      "unset __mosslantern_idle; eval \"$__mosslantern_command\"; "
      "__mosslantern_stopped=${__mosslantern_idle-$?}${__mosslantern_idle+$__mosslantern_stopped} "
      "__mosslantern_idle=; return \"$__mosslantern_stopped\"; }\n"
      "__mosslantern_stop='"
      "__mosslantern_stopped=${__mosslantern_idle-130}${__mosslantern_idle+$__mosslantern_stopped} "
      "__mosslantern_leave=${__mosslantern_idle-1}${__mosslantern_idle+$__mosslantern_leave} __mosslantern_idle=; "
      "trap \"$__mosslantern_stop\" INT; "
      "case $__mosslantern_leave in 1) __mosslantern_leave=; return \"$__mosslantern_stopped\";; esac'\n"
      "__mosslantern_stop_now='"
      "__mosslantern_stopped=${__mosslantern_idle-130}${__mosslantern_idle+$__mosslantern_stopped} "
      "__mosslantern_leave=${__mosslantern_idle-1}${__mosslantern_idle+$__mosslantern_leave} __mosslantern_idle=; "
      "trap \"$__mosslantern_stop_now\" USR1; "
      "case $__mosslantern_leave in 1) __mosslantern_leave=; return \"$__mosslantern_stopped\";; esac'\n"
      "__mosslantern_stop_after='"
      "__mosslantern_stopped=${__mosslantern_idle-$(($?==140?130:$?))}${__mosslantern_idle+$__mosslantern_stopped} "
      "__mosslantern_leave=${__mosslantern_idle-1}${__mosslantern_idle+$__mosslantern_leave} __mosslantern_idle=; "
      "trap \"$__mosslantern_stop_after\" USR2; "
      "case $__mosslantern_leave in 1) __mosslantern_leave=; return \"$__mosslantern_stopped\";; esac'\n"
      "trap \"$__mosslantern_stop\" INT\n");
  EXPECT_EQ(posix_wrapper("echo 'a'", 7),
            "__mosslantern_command='echo '\\''a'\\'''; __mosslantern_run; __mosslantern_end 7 $?\n");
}

struct StatusCase {
  std::string collected;
  std::optional<std::int32_t> status;
};

TEST(TerminalProtocol, TheStatusIsReadFromTheFirstStatusMarkerOnly) {
  auto m = command_markers("terminal-0", "t", 1);
  const std::vector<StatusCase> cases = {
      {"out\n", std::nullopt},
      {"out\n" + m.status + "0", std::nullopt},
      {"out\n" + m.status + "0__\n", 0},
      {m.status + " 127 __", 127},
      {m.status + "-3__", -3},
      {m.status + "+4__", 4},
      {m.status + "2147483648__", std::nullopt},
      {m.status + "x__\n" + m.status + "0__\n", std::nullopt},
      {m.status + "__", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(status_in(c.collected, m), c.status) << c.collected;
}

TEST(TerminalProtocol, TheMarkersAreCompleteOnceTheEndAndTheFolderLineHaveCome) {
  auto m = command_markers("terminal-0", "t", 2);
  const std::string line = m.status + "0__" + m.end + "__" + m.cwd + "/work/repo__\n";
  const std::vector<std::pair<std::string, bool>> cases = {
      {"out\n" + line, true},
      {"out\n" + m.status + "0__" + m.end + "__" + m.cwd + "/work/re", false},
      {"out\n" + m.status + "0__" + m.end + "__", false},
      {"out\n" + m.status + "0__" + m.end, false},
      {"out\n" + m.status + "0__" + m.cwd + "/work/repo__\n", false},
  };
  for (const auto& [collected, complete] : cases) EXPECT_EQ(markers_complete(collected, m), complete) << collected;

  // The line as the shell prints it leaves the output with the folder line's end.
  TerminalCommandResult result;
  extract_output("hello\n" + line, m, result);
  EXPECT_EQ(result.output, "hello\n\n");
  EXPECT_EQ(result.cwd, "/work/repo");
}

TEST(TerminalProtocol, OutputLosesTheMarkerLinesAndKeepsLateErrors) {
  auto m = command_markers("terminal-0", "t", 3);
  TerminalCommandResult result;
  extract_output("hello\n" + m.cwd + "/work/repo__\n" + m.end + "__\n" + m.status + "0__\nlate\n", m, result);
  EXPECT_EQ(result.output, "hello\n\nlate\n");
  EXPECT_EQ(result.cwd, "/work/repo");

  extract_output("no newline" + m.cwd + "/work/a__b__\n" + m.status + "1__\n" + m.end + "__\n", m, result);
  EXPECT_EQ(result.output, "no newlineb__\n");
  EXPECT_EQ(result.cwd, "/work/a");

  extract_output("plain\n" + m.status + "1__\n", m, result);
  EXPECT_EQ(result.output, "plain\n");
  EXPECT_FALSE(result.cwd.has_value());
}

TEST(TerminalProtocol, LongOutputIsCutOnACharacterBoundaryWithTheNote) {
  const std::string note = "\n\n[Salida recortada por seguridad visual.]\n";
  EXPECT_EQ(cut_terminal_output(std::string(1'000'000, 'a')), std::string(1'000'000, 'a'));
  EXPECT_EQ(cut_terminal_output(std::string(1'000'001, 'a')), std::string(1'000'000, 'a') + note);
  // The euro sign occupies bytes 999,999 to 1,000,001: it is left out whole.
  std::string text = std::string(999'999, 'a') + kEuro + "tail";
  EXPECT_EQ(cut_terminal_output(text), std::string(999'999, 'a') + note);
  text = std::string(999'997, 'a') + kEuro + "tail";
  EXPECT_EQ(cut_terminal_output(text), std::string(999'997, 'a') + kEuro + note);
}

TEST(TerminalProtocol, AnIncompleteCharacterAtTheEndOfAReadWaitsForTheNext) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"abc", 0},    {"ab\xE2", 1}, {"ab\xE2\x82", 2}, {"ab" + kEuro, 0}, {"\xF0\x9F\x98", 3}, {"\xF0\x9F\x98\x80", 0},
      {"ab\x82", 0}, {"ab\xFF", 0}, {"", 0},           {"\xC3", 1},
  };
  for (const auto& [bytes, tail] : cases) EXPECT_EQ(incomplete_utf8_tail(bytes), tail) << bytes;
}

}  // namespace
}  // namespace tw::terminal
