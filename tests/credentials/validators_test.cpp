// The checks of stored tokens, session tokens and account e-mails.
#include "credentials/validators.h"

#include <gtest/gtest.h>

#include <string>

namespace tw::credentials {
namespace {

struct Case {
  std::string text;
  bool expected;
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(CredentialValidators, ControlCharactersAreCountedAsCharactersNotBytes) {
  const Case cases[] = {
      {"plain text", false},        {std::string("a\0b", 3), true}, {"a\x1f", true}, {"\x7f", true}, {"\xc2\x85", true},
      {"\xc2\x9f", true},            // U+0085, U+009F
      {"\xc2\xa0", false},           // U+00A0 is not one
      {"\xc3\xa9t\xc3\xa9", false},  // letters outside ASCII
      {"\xe2\x80\x85", false},       // U+2005 has a 0x85 byte but is a space, not a control
  };
  for (const Case& c : cases) EXPECT_EQ(contains_control_character(c.text), c.expected) << c.text;
}

TEST(CredentialValidators, SessionTokens) {
  const Case cases[] = {
      {repeat('a', 4096), true},
      {repeat('a', 4097), false},
      {"", false},
      {"inner space", true},
      {"tok\nen", false},
      {"tok\xc2\x85", false},
      {repeat('a', 4094) + "\xc3\xa9", true},   // a two-byte letter counts two bytes: 4,096
      {repeat('a', 4095) + "\xc3\xa9", false},  // 4,097 bytes
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_session_token(c.text), c.expected) << c.text.size();
}

TEST(CredentialValidators, StoredTokensAreVisibleAsciiOnly) {
  const Case cases[] = {
      {repeat('x', 4096), true},
      {repeat('x', 4097), false},
      {"", false},
      {"!~", true},
      {"a b", false},
      {"a\tb", false},
      {"ab\n", false},
      {" ab", false},
      {"ab\r", false},
      {"t\xc3\xa9", false},
      {"a\x7f", false},
      {"a\x0b", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_stored_token(c.text), c.expected) << c.text.size() << c.text;
}

TEST(CredentialValidators, AccountEmails) {
  const std::string local(320 - 2, 'a');
  const Case cases[] = {
      {"ana@example.com", true},
      {"ana@localhost", true},  // no dot needed
      {"a@b", true},
      {"@example.com", false},
      {"ana@", false},
      {"ana@@example.com", false},
      {"ana@ex@ample.com", false},
      {local + "@b", true},  // 320 bytes
      {local + "@bc", false},
      {"ana @example.com", false},
      {" ana@example.com", false},
      {"ana@example.com\n", false},
      {"ana@exa\xc2\xa0mple.com", false},  // a no-break space is white space too
      {"ana@exa\x01mple.com", false},
      {"\xc3\xa1na@ejemplo.es", true},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_account_email(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace tw::credentials
