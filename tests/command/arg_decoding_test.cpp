// Argument decoding against declared lists, with the exact texts pages receive.
#include <gtest/gtest.h>

#include "../support/sample_commands.h"
#include "app/dispatcher.h"

namespace tw {
namespace {

// Fills the handler slot of the definitions below; these tests only decode and never run a
// command.
Result<Json> dummy(const CommandContext&) { return Json(nullptr); }

// Shared with other command tests. The expected texts rely on its order, with destination checked
// first, and on licenseYear being a required u16.
constexpr const CommandDef& kInit = sample::kInitRepository;
// Its mainline is an optional u8: null or missing decodes, 0 fits the type, and 256 is one past
// the largest value.
constexpr CommandDef kRevert{
    "revert_commit",
    Mode::Sync,
    {},
    {{"repoPath", ArgType::String}, {"commitHash", ArgType::String}, {"mainline", ArgType::OptU8}},
    &dummy,
    Writes::Nothing};
// Gives the u64 limit a place to be tested, through pullNumber.
constexpr CommandDef kPull{"github_get_pull_request",
                           Mode::AsyncTask,
                           {},
                           {{"owner", ArgType::String}, {"repository", ArgType::String}, {"pullNumber", ArgType::U64}},
                           &dummy,
                           Writes::Nothing};
// A PlanList only has to be a sequence at this stage, so an array mixing objects and arrays
// decodes while a lone object does not.
constexpr CommandDef kPlan{"interactive_rebase",
                           Mode::Sync,
                           {},
                           {{"repoPath", ArgType::String},
                            {"sourceBranch", ArgType::String},
                            {"baseBranch", ArgType::String},
                            {"plan", ArgType::PlanList}},
                           &dummy,
                           Writes::Nothing};
// Has one optional text and one optional flag, so a path left out and a flag left out can both be
// tried.
constexpr CommandDef kStage{"stage_file",
                            Mode::Sync,
                            {},
                            {{"repoPath", ArgType::String},
                             {"filePath", ArgType::String},
                             {"oldPath", ArgType::OptString},
                             {"markersConfirmed", ArgType::OptBool}},
                            &dummy,
                            Writes::Nothing};
// Its content argument is the one place in these tests where a NUL byte gets through; repoPath and
// filePath are ordinary texts.
constexpr CommandDef kWrite{
    "write_conflict_result",
    Mode::Sync,
    {},
    {{"repoPath", ArgType::String}, {"filePath", ArgType::String}, {"content", ArgType::String}},
    &dummy,
    Writes::Nothing};
// Pairs a Repo argument with a String, to show that both refuse a NUL byte with the same text.
constexpr CommandDef kStash{
    "create_stash", Mode::Sync,     {}, {{"repoPath", ArgType::Repo}, {"message", ArgType::String}},
    &dummy,         Writes::Nothing};
// With nothing declared there is no key to look up, so even a bare string in place of an object
// decodes.
constexpr CommandDef kNone{"list_saved_repositories", Mode::AsyncPool, {}, {}, &dummy, Writes::Nothing};

Json init_args(Json year) {
  Json a = {
      {"destination", "/tmp/x"}, {"repositoryName", "demo"}, {"initialBranchName", "main"}, {"includeReadme", true}};
  // A discarded value stands for "leave the key out", which differs from null: null would be
  // stored as a value of the wrong type.
  if (!year.is_discarded()) a["licenseYear"] = year;
  return a;
}

// One row of a table. The error is compared whole, so a change of wording in the decoder shows up
// here.
struct Case {
  const char* what;
  const CommandDef* def;
  Json args;
  const char* error;  // null: decodes
};

TEST(ArgDecoding, ErrorsCarryTheShellWordingAndTheFirstFailureWins) {
  // This is 2^64, one more than a u64 holds. The JSON library then stores it as a double, which is
  // why the expected error speaks of a floating point number and not of an integer out of range.
  const Json big = Json::parse("18446744073709551616");
  // Two kinds of refusal are told apart: an integer outside the range is an "invalid value" (70000
  // is over 65535, -1 is below 0), while anything that is not an integer is an "invalid type". A
  // whole number written as 2024.0 or 2e3 is still a float and is refused. In the "first failure
  // wins" row repositoryName is missing and includeReadme is mistyped too, but only destination is
  // reported.
  const Case cases[] = {
      {"year missing", &kInit, init_args(Json(Json::value_t::discarded)),
       "invalid args `licenseYear` for command `init_repository`: command init_repository missing required key "
       "licenseYear"},
      {"year too large", &kInit, init_args(70000),
       "invalid args `licenseYear` for command `init_repository`: invalid value: integer `70000`, expected u16"},
      {"year negative", &kInit, init_args(-1),
       "invalid args `licenseYear` for command `init_repository`: invalid value: integer `-1`, expected u16"},
      {"year with fraction", &kInit, init_args(2024.5),
       "invalid args `licenseYear` for command `init_repository`: invalid type: floating point `2024.5`, expected u16"},
      {"year whole but float", &kInit, init_args(Json::parse("2024.0")),
       "invalid args `licenseYear` for command `init_repository`: invalid type: floating point `2024.0`, expected u16"},
      {"year with exponent", &kInit, init_args(Json::parse("2e3")),
       "invalid args `licenseYear` for command `init_repository`: invalid type: floating point `2000.0`, expected u16"},
      {"year as text", &kInit, init_args("2024"),
       "invalid args `licenseYear` for command `init_repository`: invalid type: string \"2024\", expected u16"},
      {"year fine", &kInit, init_args(2024), nullptr},
      {"year at the limit", &kInit, init_args(65535), nullptr},
      {"first failure wins", &kInit, Json{{"destination", 5}, {"includeReadme", "yes"}},
       "invalid args `destination` for command `init_repository`: invalid type: integer `5`, expected a string"},
      {"bool mistyped", &kInit,
       [] {
         Json a = init_args(2024);
         // Null stands for absence only in optional arguments; this flag is required, so null is a
         // type error.
         a["includeReadme"] = nullptr;
         return a;
       }(),
       "invalid args `includeReadme` for command `init_repository`: invalid type: null, expected a boolean"},
      {"optional mistyped", &kInit,
       [] {
         Json a = init_args(2024);
         // Being optional excuses a missing key or null, not a value of another type.
         a["licenseTemplate"] = 5;
         return a;
       }(),
       "invalid args `licenseTemplate` for command `init_repository`: invalid type: integer `5`, expected a string"},
      {"not an object", &kInit, Json::array({1, 2}),
       "invalid args `destination` for command `init_repository`: command init_repository missing required key "
       "destination"},
      {"mainline null", &kRevert, Json{{"repoPath", "/r"}, {"commitHash", "c"}, {"mainline", nullptr}}, nullptr},
      {"mainline missing", &kRevert, Json{{"repoPath", "/r"}, {"commitHash", "c"}}, nullptr},
      {"mainline 0 is the command's business", &kRevert, Json{{"repoPath", "/r"}, {"commitHash", "c"}, {"mainline", 0}},
       nullptr},
      {"mainline 256", &kRevert, Json{{"repoPath", "/r"}, {"commitHash", "c"}, {"mainline", 256}},
       "invalid args `mainline` for command `revert_commit`: invalid value: integer `256`, expected u8"},
      {"u64 max", &kPull, Json{{"owner", "o"}, {"repository", "r"}, {"pullNumber", 18446744073709551615ull}}, nullptr},
      {"u64 overflow", &kPull, Json{{"owner", "o"}, {"repository", "r"}, {"pullNumber", big}},
       "invalid args `pullNumber` for command `github_get_pull_request`: invalid type: floating point "
       "`1.8446744073709552e+19`, expected u64"},
      {"plan items are the command's to read", &kPlan,
       Json{{"repoPath", "/r"},
            {"sourceBranch", "a"},
            {"baseBranch", "b"},
            {"plan", Json::array({Json{{"hash", "h"}, {"action", "pick"}}, Json::array({"h2", "reword"})})}},
       nullptr},
      {"plan not a sequence", &kPlan,
       Json{{"repoPath", "/r"}, {"sourceBranch", "a"}, {"baseBranch", "b"}, {"plan", Json{{"hash", "h"}}}},
       "invalid args `plan` for command `interactive_rebase`: invalid type: map, expected a sequence"},
      {"no arguments, anything goes", &kNone, Json("whatever"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto decoded = decode_arguments(*c.def, c.args);
    if (c.error == nullptr) {
      // The error is read only when there is one, since the message is built from a result that
      // may hold a value.
      EXPECT_TRUE(decoded.ok()) << (decoded.ok() ? "" : decoded.error());
    } else {
      // Leaves the test when a row decodes unexpectedly, because the lines below read an error
      // that would not be there.
      ASSERT_FALSE(decoded.ok());
      EXPECT_EQ(decoded.error(), c.error);
      // Every refused row must carry this kind as well as its text.
      EXPECT_EQ(decoded.error_kind(), ErrKind::Validation);
    }
  }
}

// A text that would reach a process's arguments or a path never carries a NUL byte past the
// decoding: Git or the system would take only its first part. Contents handed over as bytes
// may hold one (their command checks them).
TEST(ArgDecoding, ANulByteIsRefusedExceptInContents) {
  // The length is given because building from the bare literal would stop at the NUL and leave
  // just "a".
  const std::string nul("a\0b", 3);
  // Expected for messages, names and the repository folder; filePath and oldPath get the other
  // text, which speaks of the selected file.
  const char* text = "El texto indicado contiene un byte NUL no válido.";
  const char* file = "El archivo seleccionado no tiene una ruta válida.";
  const Case cases[] = {
      {"in a message", &kStash, Json{{"repoPath", "/r"}, {"message", "wip" + nul}}, text},
      {"in a repository folder", &kStash, Json{{"repoPath", "/r" + nul}, {"message", "wip"}}, text},
      {"in a file path", &kStage, Json{{"repoPath", "/r"}, {"filePath", nul}}, file},
      {"in an old path", &kStage, Json{{"repoPath", "/r"}, {"filePath", "a"}, {"oldPath", nul}}, file},
      {"in a name", &kPull, Json{{"owner", nul}, {"repository", "r"}, {"pullNumber", 1}}, text},
      {"in a file's contents", &kWrite, Json{{"repoPath", "/r"}, {"filePath", "a"}, {"content", nul}}, nullptr},
      {"none at all", &kStash, Json{{"repoPath", "/r"}, {"message", "wip"}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto decoded = decode_arguments(*c.def, c.args);
    if (c.error == nullptr) {
      EXPECT_TRUE(decoded.ok()) << (decoded.ok() ? "" : decoded.error());
    } else {
      ASSERT_FALSE(decoded.ok());
      EXPECT_EQ(decoded.error(), c.error);
      EXPECT_EQ(decoded.error_kind(), ErrKind::Validation);
    }
  }
}

// An optional flag left out, or null, reads as false; a value of another type is refused.
TEST(ArgDecoding, AnOptionalFlagLeftOutReadsFalse) {
  const Json base = {{"repoPath", "/r"}, {"filePath", "a"}, {"oldPath", nullptr}};
  // The second member is the flag expected after decoding; nullopt means the decoding must fail.
  const std::pair<Json, std::optional<bool>> cases[] = {
      {Json::object(), false},
      {Json{{"markersConfirmed", nullptr}}, false},
      {Json{{"markersConfirmed", true}}, true},
      {Json{{"markersConfirmed", false}}, false},
      {Json{{"markersConfirmed", "yes"}}, std::nullopt},
  };
  for (const auto& [extra, flag] : cases) {
    SCOPED_TRACE(extra.dump());
    Json args = base;
    // Adds or replaces top-level keys, so an empty object leaves base as it is and tests the
    // missing flag.
    args.update(extra);
    auto decoded = decode_arguments(kStage, args);
    // Asks whether an answer is expected at all, not whether the flag is false; a row expecting
    // false goes on to the checks below.
    if (!flag) {
      ASSERT_FALSE(decoded.ok());
      EXPECT_EQ(decoded.error(),
                "invalid args `markersConfirmed` for command `stage_file`: invalid type: string \"yes\", expected a "
                "boolean");
      continue;
    }
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded.value().flag("markersConfirmed"), *flag);
  }
}

TEST(ArgDecoding, DecodedValuesAreReadBack) {
  auto decoded = decode_arguments(kInit, [] {
    Json a = init_args(2024);
    a["licenseTemplate"] = "mit";
    a["copyrightHolder"] = nullptr;
    return a;
  }());
  ASSERT_TRUE(decoded.ok());
  const Args& args = decoded.value();
  EXPECT_EQ(args.str("destination"), "/tmp/x");
  EXPECT_TRUE(args.flag("includeReadme"));
  EXPECT_EQ(args.uint("licenseYear"), 2024u);
  EXPECT_EQ(args.opt_str("licenseTemplate"), std::optional<std::string>("mit"));
  EXPECT_EQ(args.opt_str("copyrightHolder"), std::nullopt);
  EXPECT_EQ(args.opt_str("gitignoreTemplate"), std::nullopt);
}

}  // namespace
}  // namespace tw
