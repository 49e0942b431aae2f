// Strict reading of GitHub's pull-request, comment and check-run objects and the answers
// made of them.
#include <gtest/gtest.h>

#include <string>

#include "github/pull_requests/check_run_record.h"
#include "github/pull_requests/comment_record.h"
#include "github/pull_requests/pull_request_record.h"
#include "sample_answers.h"

namespace tw::github {
namespace {

using samples::with;
using samples::without;

// Feeds GitHub JSON to the decoders and compares the records, or the JSON answers built from them,
// with what the interface expects. Inputs start as valid samples, and with() and without() make
// copies with chosen keys changed or removed, so a rejection points at that change. A decoder's
// result is tested before it is dereferenced, because an unreadable object gives an empty result.
// The list decoders read every element or give nothing.
TEST(PullRequestRecord, AFullObjectIsAnsweredUnderTheInterfaceKeysInOrder) {
  auto pull = decode_pull_request(samples::pull_request(42));
  ASSERT_TRUE(pull);
  // Comparing the dumped text, not the Json values, also fixes the key order. It shows the
  // renaming too: merged_at becomes mergedAt and review_comments becomes reviewComments.
  EXPECT_EQ(pull_request_answer(*pull).dump(),
            R"({"number":42,"title":"Arreglo 42","body":"Cuerpo\nde 42","state":"open","draft":true,)"
            R"("mergedAt":null,"htmlUrl":"https://github.com/ana/demo/pull/42","createdAt":"2026-01-02T03:04:05Z",)"
            R"("updatedAt":"2026-01-03T03:04:05Z","comments":3,"reviewComments":4,"user":{"login":"ana"},)"
            R"("head":{"ref":"feature/42","sha":"aaaa42"},"base":{"ref":"main","sha":"bbbb42"}})");
}

// Absent and null are different cases here. An absent draft reads as false and an absent count as
// 0, but null in either is refused by the broken-object test below. Only body and merged_at accept
// both forms, and both are answered as null.
TEST(PullRequestRecord, OptionalKeysTakeTheirDefaultsOnlyWhenAbsent) {
  const Json base = samples::pull_request(7);
  auto pull = decode_pull_request(without(base, {"draft", "comments", "review_comments", "body", "merged_at"}));
  ASSERT_TRUE(pull);
  EXPECT_FALSE(pull->draft);
  EXPECT_EQ(pull->comments, 0u);
  EXPECT_EQ(pull->review_comments, 0u);
  EXPECT_EQ(pull->body, std::nullopt);
  EXPECT_EQ(pull_request_answer(*pull)["mergedAt"], nullptr);
  auto nulls = decode_pull_request(with(base, {{"body", nullptr}, {"merged_at", nullptr}}));
  ASSERT_TRUE(nulls);
  EXPECT_EQ(pull_request_answer(*nulls)["body"], nullptr);
  // The unknown "extra" key is ignored, so new fields from GitHub do not make an object
  // unreadable.
  auto merged = decode_pull_request(with(base, {{"merged_at", "2026-02-01T00:00:00Z"}, {"extra", {1, 2}}}));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->merged_at, "2026-02-01T00:00:00Z");
  // The biggest number there is passes unchanged.
  auto big = decode_pull_request(with(base, {{"number", 18446744073709551615ull}}));
  ASSERT_TRUE(big);
  // Position 1 is just after the opening brace, so this checks that number is the first key as
  // well as its digits. The value is the largest 64-bit unsigned integer, which a signed integer
  // or a double could not hold exactly.
  EXPECT_EQ(pull_request_answer(*big).dump().find(R"("number":18446744073709551615)"), 1u);
}

TEST(PullRequestRecord, BrokenObjectsAreUnreadable) {
  const Json base = samples::pull_request(7);
  // Nothing is converted to fit: "7" is not a number, and neither 0 nor "false" is a boolean.
  // Numbers must be whole and not negative. A user needs a text login, and head and base each need
  // both ref and sha as text. The last three entries are not objects at all.
  const Json bad[] = {
      without(base, {"number"}),
      without(base, {"title"}),
      without(base, {"state"}),
      without(base, {"html_url"}),
      without(base, {"created_at"}),
      without(base, {"updated_at"}),
      without(base, {"user"}),
      without(base, {"head"}),
      without(base, {"base"}),
      with(base, {{"draft", nullptr}}),
      with(base, {{"comments", nullptr}}),
      with(base, {{"review_comments", nullptr}}),
      with(base, {{"number", nullptr}}),
      with(base, {{"title", nullptr}}),
      with(base, {{"user", nullptr}}),
      with(base, {{"head", nullptr}}),
      with(base, {{"number", -1}}),
      with(base, {{"number", 1.5}}),
      with(base, {{"number", "7"}}),
      with(base, {{"comments", -2}}),
      with(base, {{"draft", "false"}}),
      with(base, {{"draft", 0}}),
      with(base, {{"title", 5}}),
      with(base, {{"body", false}}),
      with(base, {{"merged_at", 0}}),
      with(base, {{"user", Json::object()}}),
      with(base, {{"user", {{"login", nullptr}}}}),
      with(base, {{"user", "ana"}}),
      with(base, {{"head", {{"ref", "x"}}}}),
      with(base, {{"base", {{"sha", "x"}}}}),
      with(base, {{"base", {{"ref", "main"}, {"sha", nullptr}}}}),
      with(base, {{"head", {{"ref", 1}, {"sha", "x"}}}}),
      Json::array({base}),
      Json("text"),
      Json(nullptr),
  };
  for (const Json& value : bad) EXPECT_FALSE(decode_pull_request(value)) << value.dump();
}

TEST(PullRequestRecord, ListsDecodeWholeOrNotAtAll) {
  auto empty = decode_pull_request_list(Json::array());
  ASSERT_TRUE(empty);
  EXPECT_EQ(pull_request_list_answer(*empty).dump(), "[]");
  // The numbers go in as 2, 1 and must come out as 2, 1: the decoder keeps GitHub's order and does
  // not sort.
  auto two = decode_pull_request_list(Json::array({samples::pull_request(2), samples::pull_request(1)}));
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0].number, 2u);
  EXPECT_EQ((*two)[1].number, 1u);
  // A lone object is not taken as a list of one.
  EXPECT_FALSE(decode_pull_request_list(samples::pull_request(1)));
  // The first element is valid, yet the missing title in the second loses the whole list. A caller
  // therefore never shows a shortened list as if it were complete.
  EXPECT_FALSE(
      decode_pull_request_list(Json::array({samples::pull_request(1), without(samples::pull_request(2), {"title"})})));
  EXPECT_FALSE(decode_pull_request_list(Json::array({samples::pull_request(1), nullptr})));
}

TEST(CommentRecord, ReviewAndConversationCommentsShareOneAnswer) {
  auto review = decode_review_comment(samples::review_comment(11));
  ASSERT_TRUE(review);
  // Both kinds of comment give the same eight keys, and "kind" tells them apart. The sample's
  // number 11 runs through the id, the seconds, the link and the line.
  EXPECT_EQ(comment_answer(*review).dump(),
            R"({"id":11,"author":"rosa","body":"Revisa 11","createdAt":"2026-03-01T10:00:11Z",)"
            R"("htmlUrl":"https://github.com/ana/demo/pull/1#discussion_r11","kind":"review",)"
            R"("path":"src/main.cpp","line":11})");
  // A conversation comment never has a path or line, even when GitHub sent some.
  auto conversation = decode_issue_comment(with(samples::issue_comment(12), {{"path", "x"}, {"line", 3}}));
  ASSERT_TRUE(conversation);
  EXPECT_EQ(comment_answer(*conversation).dump(),
            R"({"id":12,"author":"rosa","body":"Opino 12","createdAt":"2026-03-01T10:00:12Z",)"
            R"("htmlUrl":"https://github.com/ana/demo/pull/1#issuecomment-12","kind":"conversation",)"
            R"("path":null,"line":null})");
}

TEST(CommentRecord, MissingOrNullOptionalsTakeTheirStandIns) {
  struct Case {
    Json value;
    std::string author, body;
    // These two are Json so that a row can expect either a value or null.
    Json path, line;
  };
  const Json review = samples::review_comment(5);
  const Case cases[] = {
      {with(review, {{"user", nullptr}}), "usuario eliminado", "Revisa 5", "src/main.cpp", 5},
      {without(review, {"user"}), "usuario eliminado", "Revisa 5", "src/main.cpp", 5},
      {with(review, {{"body", nullptr}}), "rosa", "", "src/main.cpp", 5},
      {without(review, {"body"}), "rosa", "", "src/main.cpp", 5},
      {with(review, {{"line", nullptr}}), "rosa", "Revisa 5", "src/main.cpp", nullptr},
      {without(review, {"line", "path"}), "rosa", "Revisa 5", nullptr, nullptr},
      {with(review, {{"path", nullptr}}), "rosa", "Revisa 5", nullptr, 5},
  };
  for (const Case& c : cases) {
    auto comment = decode_review_comment(c.value);
    ASSERT_TRUE(comment) << c.value.dump();
    const Json answer = comment_answer(*comment);
    EXPECT_EQ(answer["author"], c.author);
    EXPECT_EQ(answer["body"], c.body);
    EXPECT_EQ(answer["path"], c.path);
    EXPECT_EQ(answer["line"], c.line);
    EXPECT_EQ(answer["id"], 5);
  }
}

TEST(CommentRecord, BrokenCommentsAreUnreadable) {
  // Each of the eleven faults is put into both samples and given to both decoders, 44 checks in
  // all. Crossing them works because the review decoder allows path and line to be absent and the
  // conversation decoder ignores them. An empty user object is refused even though a null user is
  // accepted.
  for (const Json& base : {samples::review_comment(5), samples::issue_comment(5)}) {
    const Json bad[] = {
        without(base, {"id"}),
        without(base, {"created_at"}),
        without(base, {"html_url"}),
        with(base, {{"id", -5}}),
        with(base, {{"id", 5.5}}),
        with(base, {{"id", "5"}}),
        with(base, {{"user", Json::object()}}),
        with(base, {{"user", {{"login", 3}}}}),
        with(base, {{"user", "rosa"}}),
        with(base, {{"body", 1}}),
        with(base, {{"created_at", nullptr}}),
    };
    for (const Json& value : bad) {
      EXPECT_FALSE(decode_review_comment(value)) << value.dump();
      EXPECT_FALSE(decode_issue_comment(value)) << value.dump();
    }
  }
  // Review comments also check their path and line.
  for (const Json& value :
       {with(samples::review_comment(5), {{"line", -1}}), with(samples::review_comment(5), {{"line", "5"}}),
        with(samples::review_comment(5), {{"path", 9}})})
    EXPECT_FALSE(decode_review_comment(value)) << value.dump();
  // One element of the wrong type is enough to refuse the list, as with pull requests.
  EXPECT_FALSE(decode_review_comment_list(Json::array({samples::review_comment(1), Json::array()})));
  EXPECT_FALSE(decode_issue_comment_list(Json::object()));
  auto empty = decode_issue_comment_list(Json::array());
  ASSERT_TRUE(empty);
  EXPECT_EQ(comment_list_answer(*empty).dump(), "[]");
}

TEST(CheckRunRecord, RunsAreAnsweredInOrderWithNullsForWhatIsMissing) {
  // Unlike the other lists, check runs come wrapped in an object under "check_runs". The second
  // run lacks the four optional keys, and the answer must still name each of them, with null.
  const Json body = {
      {"total_count", 2},
      {"check_runs",
       Json::array({samples::check_run(1),
                    without(samples::check_run(2), {"conclusion", "html_url", "started_at", "completed_at"})})}};
  auto runs = decode_check_run_list(body);
  ASSERT_TRUE(runs);
  EXPECT_EQ(check_run_list_answer(*runs).dump(),
            R"([{"id":1,"name":"build 1","status":"completed","conclusion":"success",)"
            R"("htmlUrl":"https://github.com/ana/demo/runs/1","startedAt":"2026-04-01T00:00:01Z",)"
            R"("completedAt":"2026-04-01T00:10:01Z"},)"
            R"({"id":2,"name":"build 2","status":"completed","conclusion":null,"htmlUrl":null,)"
            R"("startedAt":null,"completedAt":null}])");
}

TEST(CheckRunRecord, BrokenBodiesAreUnreadable) {
  const Json run = samples::check_run(1);
  // total_count stays 1 whatever runs are passed in, so the entries below differ only in their
  // runs.
  auto body = [](Json runs) { return Json{{"total_count", 1}, {"check_runs", std::move(runs)}}; };
  // The first entry has no check_runs key, and the last is a bare array without the wrapping
  // object. A conclusion or html_url may be absent, but if present with the wrong type it makes
  // the whole body unreadable.
  const Json bad[] = {
      Json{{"total_count", 0}},
      body(nullptr),
      body(Json::object()),
      body(Json::array({without(run, {"id"})})),
      body(Json::array({without(run, {"name"})})),
      body(Json::array({without(run, {"status"})})),
      body(Json::array({with(run, {{"status", nullptr}})})),
      body(Json::array({with(run, {{"id", -1}})})),
      body(Json::array({with(run, {{"conclusion", 1}})})),
      body(Json::array({with(run, {{"html_url", false}})})),
      body(Json::array({run, "x"})),
      Json::array({run}),
  };
  for (const Json& value : bad) EXPECT_FALSE(decode_check_run_list(value)) << value.dump();
  // An empty list decodes although total_count says 1: the total is not compared with the runs
  // received.
  auto none = decode_check_run_list(body(Json::array()));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace tw::github
