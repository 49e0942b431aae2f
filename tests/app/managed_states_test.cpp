// The managed state objects: registered once, in order, each behind its own lock.
#include "app/managed_states.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeindex>

namespace tw {
namespace {

TEST(ManagedStates, RegisteredOnceInOrderWithTheirStartingContent) {
  StateRegistry registry;
  register_managed_states(registry);
  // The whole sequence is compared, so a state added, dropped or moved in register_managed_states
  // fails here until this list follows.
  EXPECT_EQ(registry.order(), (std::vector<std::type_index>{
                                  typeid(GitHubAuthState), typeid(GitLabAuthState), typeid(BitbucketAuthState),
                                  typeid(RepositoryWatcherManager), typeid(MergeCoordinator), typeid(RebaseCoordinator),
                                  typeid(TerminalSessionStore), typeid(StartupState)}));
  auto sessions = registry.find<TerminalSessionStore>()->lock();
  ASSERT_TRUE(sessions.has_value());
  EXPECT_TRUE((*sessions)->sessions.empty());
  EXPECT_EQ((*sessions)->counter, 0u);
  auto flow = registry.find<GitHubAuthState>()->lock();
  EXPECT_FALSE((*flow)->flow_id.has_value());
  EXPECT_FALSE((*flow)->pending.has_value());
  // A death test runs its statement in a child process and matches the text against what that
  // process writes to stderr, so the second registration ends the child and leaves this process
  // running.
  EXPECT_DEATH(registry.manage<StartupState>(), "registered twice");
}

TEST(ManagedStates, AHolderThatFailsPoisonsOnlyItsOwnLock) {
  StateRegistry registry;
  register_managed_states(registry);
  auto& merge = *registry.find<MergeCoordinator>();
  // The exception destroys held while the stack unwinds, and letting go of the lock that way is
  // what poisons it.
  EXPECT_THROW(
      {
        auto held = merge.lock();
        throw std::runtime_error("failed mid-update");
      },
      std::runtime_error);
  EXPECT_FALSE(merge.lock().has_value());
  // Another state of the same registry still locks, so the failure stayed with the merge state
  // alone.
  EXPECT_TRUE(registry.find<RebaseCoordinator>()->lock().has_value());
  // A holder that leaves normally does not poison.
  auto& rebase = *registry.find<RebaseCoordinator>();
  { auto held = rebase.lock(); }
  EXPECT_FALSE(rebase.poisoned());
}

}  // namespace
}  // namespace tw
