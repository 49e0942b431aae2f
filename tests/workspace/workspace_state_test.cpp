// The workspace record's JSON form: what is accepted, what is refused and how it is written.
#include "workspace/workspace_state.h"

#include <gtest/gtest.h>

namespace tw::workspace {
namespace {

const std::string kRequired =
    R"("repositoryTabs":[],"workspaceTab":"changes","isTerminalOpen":true,"isLeftSidebarCollapsed":false,)"
    R"("leftSidebarWidth":250,"isRightSidebarCollapsed":true,"rightSidebarWidth":420,"expandedTools":{"tags":true})";

std::string with_required(const std::string& extra) { return "{" + kRequired + extra + "}"; }

TEST(WorkspaceState, AFullTextReadsBackAndIsWrittenIdentically) {
  const std::string text =
      R"({"repositoryTabs":[{"root":"/r/a","name":"a","branch":"main"},{"root":"/r/ñ","name":"ñ","branch":"dev"}],)"
      R"("activeRepositoryPath":"/r/a","workspaceTab":"changes","preferredRepositoryView":"changes",)"
      R"("isTerminalOpen":true,"isLeftSidebarCollapsed":true,"leftSidebarWidth":65535,"isRightSidebarCollapsed":false,)"
      R"("rightSidebarWidth":0,"expandedTools":{"branches":false},"themeId":"nord","uiZoom":110,)"
      R"("interfaceFontId":"inter","monoFontId":"jetbrains-mono","mergeStrategy":"no-ff","autoFetchIntervalMinutes":15,)"
      R"("commitAndPushByDefault":true,"terminalShellId":"/bin/zsh","showCommitReferences":false,"compactFileTreePaths":true})";
  auto state = parse_workspace_state(text);
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(state.value().repository_tabs[1], (WorkspaceRepositoryTab{"/r/ñ", "ñ", "dev"}));
  EXPECT_EQ(state.value().left_sidebar_width, 65535);
  auto written = serialize_workspace_state(state.value());
  ASSERT_TRUE(written);
  EXPECT_EQ(written.value(), text);
}

TEST(WorkspaceState, OnlyTheRequiredKeysGiveTheDefaults) {
  auto state = parse_workspace_state(with_required(""));
  ASSERT_TRUE(state) << state.error();
  const WorkspaceState& s = state.value();
  EXPECT_EQ(s.preferred_repository_view, "commits");
  EXPECT_EQ(s.merge_strategy, "automatic");
  EXPECT_EQ(s.auto_fetch_interval_minutes, 0);
  EXPECT_FALSE(s.commit_and_push_by_default);
  EXPECT_TRUE(s.show_commit_references);
  EXPECT_FALSE(s.compact_file_tree_paths);
  EXPECT_FALSE(s.active_repository_path || s.theme_id || s.ui_zoom || s.interface_font_id || s.mono_font_id ||
               s.terminal_shell_id);
  EXPECT_EQ(s.expanded_tools, (std::map<std::string, bool>{{"tags", true}}));  // nothing added
}

TEST(WorkspaceState, AcceptedVariants) {
  const std::string cases[] = {
      with_required(R"(,"themeId":null,"uiZoom":null)"),
      with_required(R"(,"unknown":{"a":[1,{"b":null}]},"other":[true,"x"],"n":-1.5e3)"),
      "{" + std::string(R"("repositoryTabs":[{"root":"/r","name":"r","branch":"b","extra":{"x":1}}],)") +
          kRequired.substr(kRequired.find("\"workspaceTab\"")) + "}",
      with_required(R"(,"expandedTools2":1)"),
      " \t\n" + with_required("") + " \r\n\t ",
      "{" + kRequired.substr(0, kRequired.find("\"expandedTools\"")) + R"("expandedTools":{})" + "}",
  };
  for (const std::string& text : cases) EXPECT_TRUE(parse_workspace_state(text)) << text;
}

TEST(WorkspaceState, RefusedTextsNameTheirFirstFault) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string no_tab =
      std::string("{") + R"("repositoryTabs":[],"isTerminalOpen":true,"isLeftSidebarCollapsed":false,)" +
      R"("leftSidebarWidth":1,"isRightSidebarCollapsed":true,"rightSidebarWidth":1,"expandedTools":{}})";
  const Case cases[] = {
      {no_tab, "missing field `workspaceTab` at line 1 column"},
      {R"({"workspaceTab":"commits"})", "missing field `repositoryTabs`"},
      {with_required(R"(,"uiZoom":65536)"), "invalid value: integer `65536`, expected u16"},
      {with_required(R"(,"uiZoom":-1)"), "invalid value: integer `-1`, expected u16"},
      {with_required(R"(,"uiZoom":208.5)"), "invalid type: floating point `208.5`, expected u16"},
      {with_required(R"(,"uiZoom":"208")"), "invalid type: string \"208\", expected u16"},
      {with_required(R"(,"autoFetchIntervalMinutes":1e1)"), "invalid type: floating point `1e1`, expected u16"},
      {with_required(R"(,"mergeStrategy":null)"), "invalid type: null, expected a string"},
      {with_required(R"(,"showCommitReferences":null)"), "invalid type: null, expected a boolean"},
      {with_required(R"(,"workspaceTab":"x")"), "duplicate field `workspaceTab`"},
      {"{" + std::string(R"("expandedTools":{"a":1},)") + kRequired + "}",
       "invalid type: integer `1`, expected a boolean"},
      {"{" + std::string(R"("repositoryTabs":[{"root":"/r","name":"r"}],)") +
           kRequired.substr(kRequired.find("\"workspaceTab\"")) + "}",
       "missing field `branch`"},
      {"{" + std::string(R"("repositoryTabs":[{"root":"/r","name":"r","branch":"b","name":"x"}],)") +
           kRequired.substr(kRequired.find("\"workspaceTab\"")) + "}",
       "duplicate field `name`"},
      {"{" + std::string(R"("repositoryTabs":[1],)") + kRequired.substr(kRequired.find("\"workspaceTab\"")) + "}",
       "invalid type: integer `1`, expected struct WorkspaceRepositoryTab"},
      {with_required("") + "x", "trailing characters at line 1 column"},
      {"[]", "invalid type: sequence, expected struct WorkspaceState"},
      {"\"state\"", "invalid type: string \"state\", expected struct WorkspaceState"},
      {"{\n\"repositoryTabs\": [],\n\"workspaceTab\": 7",
       "invalid type: integer `7`, expected a string at line 3 column 17"},
      {"", "EOF while parsing a value"},
      {with_required(R"(,"themeId":"\ud800")"), "unexpected end of hex escape"},
  };
  for (const Case& c : cases) {
    auto state = parse_workspace_state(c.text);
    ASSERT_FALSE(state) << c.text;
    EXPECT_NE(state.error().find(c.error), std::string::npos) << c.text << "\n  got: " << state.error();
  }
}

TEST(WorkspaceState, ArgumentRefusalsCarryNoPosition) {
  auto state = decode_workspace_state_argument(R"({"workspaceTab":"commits"})");
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error(), "missing field `repositoryTabs`");
}

TEST(WorkspaceState, RepeatedToolKeysKeepTheLaterValue) {
  auto state = parse_workspace_state("{" + kRequired.substr(0, kRequired.find("\"expandedTools\"")) +
                                     R"("expandedTools":{"tags":true,"tags":false}})");
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(state.value().expanded_tools, (std::map<std::string, bool>{{"tags", false}}));
}

TEST(WorkspaceState, TheBuiltInStateIsWrittenCompactWithItsFourSections) {
  auto text = serialize_workspace_state(default_workspace_state());
  ASSERT_TRUE(text);
  EXPECT_EQ(
      text.value(),
      R"({"repositoryTabs":[],"activeRepositoryPath":null,"workspaceTab":"commits","preferredRepositoryView":"commits",)"
      R"("isTerminalOpen":false,"isLeftSidebarCollapsed":false,"leftSidebarWidth":208,"isRightSidebarCollapsed":false,)"
      R"("rightSidebarWidth":360,"expandedTools":{"branches":true,"remotes":true,"stashes":false,"tags":false},)"
      R"("themeId":null,"uiZoom":null,"interfaceFontId":null,"monoFontId":null,"mergeStrategy":"automatic",)"
      R"("autoFetchIntervalMinutes":0,"commitAndPushByDefault":false,"terminalShellId":null,)"
      R"("showCommitReferences":true,"compactFileTreePaths":false})");
}

TEST(WorkspaceState, TextsAreEscapedOnlyWhereJsonRequires) {
  WorkspaceState state = default_workspace_state();
  state.theme_id = std::string("q\"b\\\b\f\n\r\t\x01\x1f\x7f ñ 🌿");
  auto text = serialize_workspace_state(state);
  ASSERT_TRUE(text);
  EXPECT_NE(text.value().find(R"("themeId":"q\"b\\\b\f\n\r\t\u0001\u001f)"
                              "\x7f"
                              R"( ñ 🌿")"),
            std::string::npos)
      << text.value();
  auto back = parse_workspace_state(text.value());
  ASSERT_TRUE(back);
  EXPECT_EQ(back.value().theme_id, state.theme_id);
}

}  // namespace
}  // namespace tw::workspace
