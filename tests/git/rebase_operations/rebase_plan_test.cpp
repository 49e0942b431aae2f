// The interactive plan: its decoding and its check against the commits the rebase replays.
#include "git/rebase_operations/rebase_plan.h"

#include <gtest/gtest.h>

namespace tw::git::rebases {
namespace {

std::vector<RebasePlanCommit> listed() {
  return {{"h1", "h1", "one", "A", "a@x", "t", "one\n\nbody one"},
          {"h2", "h2", "two", "A", "a@x", "t", "two"},
          {"h3", "h3", "three", "A", "a@x", "t", "three"}};
}

RebaseTodoItem item(std::string hash, RebaseTodoAction action, std::string message = "") {
  return RebaseTodoItem{std::move(hash), action, std::move(message)};
}

using enum RebaseTodoAction;

TEST(RebasePlanCheck, RefusalsInTheirOrder) {
  const std::string message_with_nul("a\0b", 3);
  const struct {
    const char* name;
    std::vector<RebaseTodoItem> plan;
    const char* error;
  } cases[] = {
      {"one item short",
       {item("h1", Pick), item("h2", Pick)},
       "El plan del rebase cambió desde el preview. Vuelve a cargarlo antes de ejecutar."},
      {"unknown hash",
       {item("h1", Pick), item("h2", Pick), item("h4", Pick)},
       "El plan contiene un commit que ya no pertenece al rango seleccionado."},
      {"abbreviated hash",
       {item("h", Pick), item("h2", Pick), item("h3", Pick)},
       "El plan contiene un commit que ya no pertenece al rango seleccionado."},
      {"repeated",
       {item("h1", Pick), item("h2", Pick), item("h1", Pick)},
       "El plan del rebase contiene un commit repetido."},
      {"NUL in a pick's message",
       {item("h1", Pick, message_with_nul), item("h2", Pick), item("h3", Pick)},
       "El mensaje de commit contiene un carácter no válido."},
      {"fixup first",
       {item("h1", Fixup), item("h2", Pick), item("h3", Pick)},
       "squash y fixup necesitan un commit anterior que conservar."},
      {"drop then squash",
       {item("h1", Drop), item("h2", Squash), item("h3", Pick)},
       "squash y fixup necesitan un commit anterior que conservar."},
      {"only drops",
       {item("h1", Drop), item("h2", Drop), item("h3", Drop)},
       "El plan debe conservar al menos un commit y cubrir todos los commits del preview."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto checked = check_rebase_plan(c.plan, listed());
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), c.error);
  }
}

TEST(RebasePlanCheck, AcceptsAnyOrderAndKeepsTheCommitsOwnMessageForAnEmptyReword) {
  auto checked =
      check_rebase_plan({item("h3", Reword, "   \n"), item("h1", Squash), item("h2", Reword, "new two\n")}, listed());
  ASSERT_TRUE(checked) << checked.error();
  ASSERT_EQ(checked.value().size(), 3u);
  EXPECT_EQ(checked.value()[0].message, "three");
  EXPECT_EQ(checked.value()[1].action, Squash);
  EXPECT_EQ(checked.value()[2].message, "new two\n");

  auto edit_anywhere = check_rebase_plan({item("h1", Pick), item("h2", Edit), item("h3", Fixup)}, listed());
  EXPECT_TRUE(edit_anywhere) << edit_anywhere.error();
  auto drop_and_squash_later = check_rebase_plan({item("h1", Drop), item("h2", Pick), item("h3", Squash)}, listed());
  EXPECT_TRUE(drop_and_squash_later) << drop_and_squash_later.error();
}

TEST(RebasePlanDecoding, ObjectsAndArraysAnEmptyMessageWhenAbsent) {
  auto plan = plan_from_json(Json::parse(
      R"([{"hash":"h1","action":"reword","message":"m","extra":1},["h2","fixup"],["h3","drop","x"],{"hash":"h4","action":"pick"}])"));
  ASSERT_TRUE(plan) << plan.error();
  ASSERT_EQ(plan.value().size(), 4u);
  EXPECT_EQ(plan.value()[0], item("h1", Reword, "m"));
  EXPECT_EQ(plan.value()[1], item("h2", Fixup));
  EXPECT_EQ(plan.value()[2], item("h3", Drop, "x"));
  EXPECT_EQ(plan.value()[3], item("h4", Pick));
}

TEST(RebasePlanDecoding, MalformedItemsAreRefusedInSpanish) {
  const std::string bad_plan = "El plan del rebase interactivo no es válido.";
  const std::string bad_action = "La acción del plan del rebase no es válida.";
  const struct {
    const char* plan;
    std::string error;
  } cases[] = {
      {R"([{"hash":"h1","action":"pick","message":null}])", bad_plan},
      {R"([["h1","pick",null]])", bad_plan},
      {R"([{"hash":"h1","action":"reword","message":5}])", bad_plan},
      {R"([["h1","reword",["m"]]])", bad_plan},
      {R"([{"hash":"h1"}])", bad_plan},
      {R"([{"hash":null,"action":"pick"}])", bad_plan},
      {R"([{"hash":1,"action":"pick"}])", bad_plan},
      {R"([["h1"]])", bad_plan},
      {R"([["h1","pick","m","extra"]])", bad_plan},
      {R"([[1,"pick"]])", bad_plan},
      {R"(["h1"])", bad_plan},
      {R"([null])", bad_plan},
      {R"({"hash":"h1"})", bad_plan},
      {R"([{"hash":"h1","action":"Pick"}])", bad_action},
      {R"([["h1","exec"]])", bad_action},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan);
    auto plan = plan_from_json(Json::parse(c.plan));
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error(), c.error);
  }
}

}  // namespace
}  // namespace tw::git::rebases
