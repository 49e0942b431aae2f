// The hand-over from the start-up window to the main window, on an application without a display.
#include "startup/handover.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/headless_app.h"
#include "startup/startup_state.h"

namespace tw {
namespace {

class Handover : public ::testing::Test {
 protected:
  void SetUp() override {
    app.add_window("main", false);
    app.add_window("startup", true);
  }
  StartupFlags flags() { return **app.states().find<StartupState>()->lock(); }
  HeadlessApp app;
};

TEST_F(Handover, OnePageReadyChangesNothingElse) {
  EXPECT_TRUE(app.call("startup_ready", Json::object(), "startup").ok());
  EXPECT_TRUE(flags().startup_window_ready);
  EXPECT_FALSE(flags().startup_completed);
  EXPECT_FALSE(app.window("main")->visible);
  EXPECT_TRUE(app.window("startup").has_value());
  EXPECT_TRUE(app.window_log().empty());
}

TEST_F(Handover, BothPagesReadyShowThenCloseThenFocus) {
  ASSERT_TRUE(app.call("startup_ready", Json::object(), "main").ok());
  auto answer = app.call("startup_ready", Json::object(), "startup");
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(answer.value().is_null());
  EXPECT_EQ(app.window_log(), (std::vector<std::string>{"show main", "close startup", "focus main"}));
  EXPECT_TRUE(app.window("main")->visible);
  EXPECT_FALSE(app.window("startup").has_value());
  // The close that the hand-over itself caused does not end the process.
  startup::handle_startup_window_close(app, "startup");
  EXPECT_FALSE(app.exit_code().has_value());
  // A reload of the main page afterwards is answered null and changes nothing.
  EXPECT_TRUE(app.call("startup_ready", Json::object(), "main").ok());
  EXPECT_EQ(app.window_log().size(), 3u);
}

TEST_F(Handover, UnknownWindowIsRefusedWithoutChangingFlags) {
  auto answer = app.call("startup_ready", Json::object(), "settings");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "Ventana de inicio desconocida");
  EXPECT_FALSE(flags().main_window_ready);
  EXPECT_FALSE(flags().startup_window_ready);
}

TEST_F(Handover, FailedShowIsUndoneSoALaterCallRetries) {
  app.fail_show_with("la ventana no se puede mostrar");
  ASSERT_TRUE(app.call("startup_ready", Json::object(), "main").ok());
  auto failed = app.call("startup_ready", Json::object(), "startup");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "la ventana no se puede mostrar");
  EXPECT_FALSE(flags().startup_completed);
  EXPECT_TRUE(app.window("startup").has_value());

  app.fail_show_with(std::nullopt);
  ASSERT_TRUE(app.call("startup_ready", Json::object(), "main").ok());
  EXPECT_TRUE(app.window("main")->visible);
  EXPECT_TRUE(flags().startup_completed);
}

TEST_F(Handover, ForcedHandOverWithoutMainWindowReportsAndKeepsStartup) {
  HeadlessApp bare;
  bare.add_window("startup", true);
  Status forced = startup::finish_startup(bare, true);
  ASSERT_FALSE(forced.ok());
  EXPECT_EQ(forced.error(), "No se encontró la ventana principal");
  EXPECT_TRUE(bare.window("startup").has_value());
  auto flags = **bare.states().find<StartupState>()->lock();
  EXPECT_TRUE(flags.main_window_ready && flags.startup_window_ready);
  EXPECT_FALSE(flags.startup_completed);
}

TEST_F(Handover, FallbackForcesTheHandOver) {
  startup::setup_app(app, std::chrono::milliseconds(20));
  app.run_until([&] { return app.window_log().size() == 3; });
  EXPECT_EQ(app.window_log(), (std::vector<std::string>{"show main", "close startup", "focus main"}));
}

TEST_F(Handover, ClosingStartupEarlyExitsWithZeroEvenWhenMainReported) {
  ASSERT_TRUE(app.call("startup_ready", Json::object(), "main").ok());
  startup::handle_startup_window_close(app, "main");
  EXPECT_FALSE(app.exit_code().has_value());
  startup::handle_startup_window_close(app, "startup");
  EXPECT_EQ(app.exit_code(), 0);
}

TEST_F(Handover, PoisonedLockIsReported) {
  auto& state = *app.states().find<StartupState>();
  try {
    auto held = state.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  auto answer = app.call("startup_ready", Json::object(), "main");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "poisoned lock: another task failed inside");
  // The window-event hook treats a poisoned lock as "not handed over": quit.
  startup::handle_startup_window_close(app, "startup");
  EXPECT_EQ(app.exit_code(), 0);
}

}  // namespace
}  // namespace tw
