/*
 * Checks that minisign public keys and signatures are read in their accepted forms and that
 * altered ones are refused. TestSigningKey supplies the key pairs and signs kMessage; the parsed
 * key then goes with the signature file and the message to verify_signature(). The refusals
 * compare exact messages, which tell a malformed signature from one by another key id and from one
 * that does not match.
 */
#include "updater/minisign.h"

#include <gtest/gtest.h>

#include "test_signing_key.h"

namespace tw::updater {
namespace {

using testsupport::base64;
using testsupport::TestSigningKey;

// The literal is split because E is a hex digit and would be read as part of the "\x7f" escape.
// Length 4 covers that byte and "ELF".
const std::string kMessage = std::string(
                                 "\x7f"
                                 "ELF",
                                 4) +
                             "payload of a release";

TEST(MinisignKey, ReadsTheKeyFileInEveryFormTheSettingMayHold) {
  TestSigningKey signer;
  const std::string file = signer.public_key_file();
  // The file has a comment line above the key, so the key line is what follows the first newline.
  const std::string key_line = file.substr(file.find('\n') + 1);
  for (const std::string& form : {signer.public_key_setting(), file, key_line}) {
    auto key = parse_public_key(form);
    ASSERT_TRUE(key) << form << ": " << key.error();
    EXPECT_EQ(key.value().key_id[0], 1);
    EXPECT_EQ(key.value().key_id[7], 8);
  }
}

TEST(MinisignKey, RefusesAnEmptyOrBrokenKey) {
  // A decoded key is 42 bytes: 2 of algorithm, 8 of id and 32 of key. The first base64 case holds
  // only 15; the second has all 42 but the unknown algorithm "Xx".
  const std::pair<std::string, std::string> cases[] = {
      {"", "No hay una clave pública configurada para verificar actualizaciones."},
      {"not base64 at all!", "La clave pública de actualizaciones no es válida."},
      {base64("untrusted comment: x\n" + base64("Ed12345678short") + "\n"),
       "La clave pública de actualizaciones no es válida."},
      {base64("untrusted comment: x\n" + base64("Xx" + std::string(40, 'k')) + "\n"),
       "La clave pública de actualizaciones no es válida."},
  };
  for (const auto& [text, message] : cases) {
    auto key = parse_public_key(text);
    ASSERT_FALSE(key) << text;
    EXPECT_EQ(key.error(), message);
  }
}

// A prehashed signature covers a hash of the message, the legacy form the message itself. Each is
// tried plain and wrapped in base64, four checks in all.
TEST(MinisignSignature, AcceptsBothAlgorithmsAndTheBase64Wrapping) {
  TestSigningKey signer;
  auto key = parse_public_key(signer.public_key_setting());
  ASSERT_TRUE(key);
  for (bool prehashed : {true, false}) {
    const std::string file = signer.sign_file(kMessage, prehashed);
    EXPECT_TRUE(verify_signature(key.value(), file, kMessage)) << prehashed;
    EXPECT_TRUE(verify_signature(key.value(), base64(file), kMessage)) << prehashed;
  }
}

TEST(MinisignSignature, RefusesEveryAlteredPiece) {
  TestSigningKey signer;
  // With the id equal, this signer gets past the id comparison and is refused by the signature
  // itself.
  TestSigningKey other_key;  // same key id, different key pair
  TestSigningKey other_id("\x09\x09\x09\x09\x09\x09\x09\x09");
  auto key = parse_public_key(signer.public_key_setting());
  ASSERT_TRUE(key);

  std::string altered_comment = signer.sign_file(kMessage);
  // Both texts are 16 characters long, so only the content of the trusted comment changes. The
  // signature over the message still matches; the refusal comes from the second signature, which
  // also covers the comment.
  altered_comment.replace(altered_comment.find("file:mosslantern"), 16, "file:otherthingx");
  std::string altered_algorithm = signer.sign_file(kMessage);
  {
    const auto start = altered_algorithm.find('\n') + 1;
    const auto end = altered_algorithm.find('\n', start);
    std::string raw;
    ASSERT_TRUE(decode_base64(altered_algorithm.substr(start, end - start), raw));
    // The first decoded byte belongs to the algorithm tag. Encoding again keeps the line valid
    // base64 of the same size, so the refusal is for the algorithm.
    raw[0] = 'X';
    altered_algorithm.replace(start, end - start, base64(raw));
  }
  const std::string invalid = "La firma de la actualización no es válida: el paquete no se instaló.";
  const std::string malformed = "La firma de la actualización no tiene un formato válido.";
  const struct {
    const char* name;
    std::string signature;
    std::string message;
    std::string expected;
  } cases[] = {
      {"tampered message", signer.sign_file(kMessage), kMessage + "!", invalid},
      {"tampered message, legacy", signer.sign_file(kMessage, false), kMessage + "!", invalid},
      {"another key pair", other_key.sign_file(kMessage), kMessage, invalid},
      {"another key id", other_id.sign_file(kMessage), kMessage,
       "La actualización está firmada con otra clave: el paquete no se instaló."},
      {"altered trusted comment", altered_comment, kMessage, invalid},
      {"unknown algorithm", altered_algorithm, kMessage, malformed},
      {"missing lines", "untrusted comment: x\n", kMessage, malformed},
      {"empty", "", kMessage, malformed},
  };
  for (const auto& c : cases) {
    auto verdict = verify_signature(key.value(), c.signature, c.message);
    ASSERT_FALSE(verdict) << c.name;
    EXPECT_EQ(verdict.error(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tw::updater
