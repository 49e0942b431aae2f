// The Secret Service accessor: one secret per (service, account), missing entries and
// oversized secrets told apart from failures, and entries shared with `secret-tool`.
#include "platform/secret_store.h"

#include <gtest/gtest.h>

#include "../credentials/keyring_fixture.h"
#include "platform/git_lookup.h"
#include "platform/process.h"

namespace tw::credtest {
namespace {

using platform::SecretOutcome;
// The service name is the one the application itself stores under, so these tests exercise the
// same entries it would use.
constexpr std::string_view kService = credentials::kGitLabService;

// Runs the command-line client as a second, independent user of the keyring. The program needs a
// full path because run_child does not look up a bare name. Without `input` the child reads the
// null device; the "store" command needs it, since it takes the secret from its standard input.
platform::ChildOutcome secret_tool(std::vector<std::string> args, std::optional<std::string_view> input = {}) {
  platform::ChildSpec spec;
  spec.program = platform::find_executable_on_path("secret-tool").value_or("/usr/bin/secret-tool");
  spec.args = std::move(args);
  spec.cwd = "/";
  spec.input = input;
  spec.new_session = false;
  return platform::run_child(spec);
}

class SecretStoreTest : public KeyringTest {};

// Two accounts under one service go through the test together, so each change to `entry` can be
// checked for leaving `other` as it was.
TEST_F(SecretStoreTest, WritesReplacesReadsAndRemovesOneEntryPerAddress) {
  auto entry = store().open(kService, "gitlab.com");
  auto other = store().open(kService, "gitlab.com:other");
  ASSERT_TRUE(entry && other);

  // Opening an address creates nothing: reading or removing it before the first write reports
  // NoEntry, not a failure.
  EXPECT_EQ(store().read(*entry).outcome, SecretOutcome::NoEntry);
  EXPECT_EQ(store().remove(*entry), SecretOutcome::NoEntry);

  ASSERT_EQ(store().write(*entry, "first"), SecretOutcome::Ok);
  ASSERT_EQ(store().write(*other, "beside"), SecretOutcome::Ok);
  // Writing again to the same address replaces "first". The bytes c3 a9 are one UTF-8 character,
  // which has to come back unchanged.
  ASSERT_EQ(store().write(*entry, "second \xc3\xa9"), SecretOutcome::Ok);
  auto read = store().read(*entry);
  EXPECT_EQ(read.outcome, SecretOutcome::Ok);
  EXPECT_EQ(read.secret, "second \xc3\xa9");
  EXPECT_EQ(store().read(*other).secret, "beside");

  EXPECT_EQ(store().remove(*entry), SecretOutcome::Ok);
  EXPECT_EQ(store().read(*entry).outcome, SecretOutcome::NoEntry);
  EXPECT_EQ(store().read(*other).secret, "beside");

  // By now only `other` is left under the service, so the first call removes it and the second
  // finds nothing to remove, which is NoEntry rather than Ok.
  EXPECT_EQ(store().remove_service(kService), SecretOutcome::Ok);
  EXPECT_EQ(store().read(*other).outcome, SecretOutcome::NoEntry);
  EXPECT_EQ(store().remove_service(kService), SecretOutcome::NoEntry);
}

// The limit is 1280 UTF-16 units, not bytes or characters. 1278 letters plus the key character
// make 1280 units and pass, though they are 1282 bytes; 1279 letters plus it make 1281 units and
// are refused, though they are only 1280 characters.
TEST_F(SecretStoreTest, ASecretOverTheEntryLimitIsRefusedAsTooLong) {
  auto entry = store().open(kService, "gitlab.com");
  ASSERT_TRUE(entry);
  const std::string two_unit_char = "\xf0\x9f\x94\x91";  // one character, two UTF-16 units
  struct Case {
    std::string secret;
    SecretOutcome outcome;
  };
  const Case cases[] = {
      {std::string(1280, 'a'), SecretOutcome::Ok},
      {std::string(1281, 'a'), SecretOutcome::TooLong},
      {std::string(1278, 'a') + two_unit_char, SecretOutcome::Ok},
      {std::string(1279, 'a') + two_unit_char, SecretOutcome::TooLong},
  };
  for (const Case& c : cases) {
    // Each case starts from a known secret, so a refused write can be seen to leave the earlier
    // one in place instead of clearing or truncating it.
    ASSERT_EQ(store().write(*entry, "before"), SecretOutcome::Ok);
    EXPECT_EQ(store().write(*entry, c.secret), c.outcome) << c.secret.size();
    EXPECT_EQ(store().read(*entry).secret, c.outcome == SecretOutcome::Ok ? c.secret : "before");
  }
}

TEST_F(SecretStoreTest, AnUnusableAddressDoesNotOpen) {
  EXPECT_FALSE(store().open(kService, ""));
  EXPECT_FALSE(store().open("", "gitlab.com"));
  // The explicit length keeps the NUL inside the account; built from the bare literal, the view
  // would end at "a" and be a valid address.
  EXPECT_FALSE(store().open(kService, std::string_view("a\0b", 3)));
  // The byte ff occurs nowhere in valid UTF-8.
  EXPECT_FALSE(store().open(kService, "\xff"));
}

TEST_F(SecretStoreTest, EntriesAreSharedWithSecretTool) {
  if (!platform::find_executable_on_path("secret-tool")) GTEST_SKIP() << "secret-tool is not installed";
  put(kService, "gitlab.com", "from-the-app");
  auto looked_up = secret_tool({"lookup", "service", std::string(kService), "account", "gitlab.com"});
  EXPECT_EQ(looked_up.exit_code, 0) << looked_up.err;
  EXPECT_EQ(looked_up.out, "from-the-app");

  // The item carries exactly the two attributes.
  auto search = secret_tool({"search", "--all", "service", std::string(kService)});
  EXPECT_EQ(search.exit_code, 0);
  // Both outputs are joined so that the checks do not depend on which stream the tool prints an
  // attribute to.
  const std::string listing = search.out + search.err;
  EXPECT_NE(listing.find("attribute.service = " + std::string(kService)), std::string::npos) << listing;
  EXPECT_NE(listing.find("attribute.account = gitlab.com"), std::string::npos) << listing;
  std::size_t attributes = 0;
  // The search names only the service, so a third attribute on the item, or a second item under
  // the service, would raise the count above two.
  for (std::size_t at = listing.find("attribute."); at != std::string::npos; at = listing.find("attribute.", at + 1))
    ++attributes;
  EXPECT_EQ(attributes, 2u) << listing;

  auto stored =
      secret_tool({"store", "--label=Escrito a mano", "service", std::string(kService), "account", "gitlab.com:manual"},
                  std::string_view("from-secret-tool"));
  ASSERT_EQ(stored.exit_code, 0) << stored.err;
  EXPECT_EQ(get(kService, "gitlab.com:manual"), "from-secret-tool");
  // Our write replaces the item secret-tool wrote instead of adding a second one.
  put(kService, "gitlab.com:manual", "replaced");
  // Naming the account as well keeps the "gitlab.com" item written earlier out of the count; each
  // item found prints one "secret = " line.
  auto again = secret_tool({"search", "--all", "service", std::string(kService), "account", "gitlab.com:manual"});
  std::size_t items = 0;
  const std::string found = again.out + again.err;
  for (std::size_t at = found.find("secret = "); at != std::string::npos; at = found.find("secret = ", at + 1)) ++items;
  EXPECT_EQ(items, 1u) << found;
  EXPECT_EQ(get(kService, "gitlab.com:manual"), "replaced");
}

}  // namespace
}  // namespace tw::credtest
