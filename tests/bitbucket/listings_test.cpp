#include "bitbucket/listings.h"

#include <gtest/gtest.h>

#include "bitbucket/paging.h"
#include "fake_bitbucket.h"

namespace tw::bitbucket {
namespace {

using bbtest::FakeApi;

std::string repository_json(const std::string& workspace, const std::string& slug) {
  Json repo = {
      {"uuid", "{" + slug + "}"},
      {"name", slug},
      {"full_name", workspace + "/" + slug},
      {"is_private", true},
      {"links",
       {{"clone",
         Json::array({{{"name", "https"}, {"href", "https://bitbucket.org/" + workspace + "/" + slug + ".git"}}})},
        {"html", {{"href", "https://bitbucket.org/" + workspace + "/" + slug}}}}}};
  return repo.dump();
}

// A page of `count` workspace-permission or repository entries made by `entry`, with `next`.
std::string page(std::size_t count, const std::function<std::string(std::size_t)>& entry,
                 const std::optional<std::string>& next) {
  std::string out = R"({"values":[)";
  for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + entry(i);
  out += "]";
  if (next) out += R"(,"next":)" + Json(*next).dump();
  return out + "}";
}

std::string workspace_entry(const std::string& slug) {
  return Json{{"workspace", {{"slug", slug}, {"name", slug + " name"}, {"uuid", "{" + slug + "}"}}},
              {"administrator", true}}
      .dump();
}

// Entries {"n": "<page>-<i>"} read back as their text.
std::optional<std::string> read_n(const Json& value) {
  if (!value.is_object() || !value.contains("n") || !value["n"].is_string()) return std::nullopt;
  return value["n"].get<std::string>();
}

TEST(BitbucketPaging, TwentyPagesAreReadAndTheTwentiethNextIsCheckedButNotFollowed) {
  FakeApi api;
  for (int p = 1; p <= 20; ++p) {
    const std::string next = p < 20 ? api.url("items?page=" + std::to_string(p + 1)) : api.url("items?page=21");
    api.on_json("GET items?page=" + std::to_string(p),
                page(
                    10,
                    [p](std::size_t i) {
                      return Json{{"n", std::to_string(p) + "-" + std::to_string(i)}}.dump();
                    },
                    next));
  }
  auto entries = get_bitbucket_paged(api.service(), bbtest::oauth_sign_in(), api.url("items?page=1"), read_n);
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(entries.value().size(), 200u);
  EXPECT_EQ(entries.value().front(), "1-0");
  EXPECT_EQ(entries.value().back(), "20-9");
  EXPECT_EQ(api.request_count(), 20u);

  api.on_json("GET items?page=20", page(
                                       1, [](std::size_t) { return R"({"n":"x"})"; }, "https://evil.example/2.0/x"));
  auto refused = get_bitbucket_paged(api.service(), bbtest::oauth_sign_in(), api.url("items?page=1"), read_n);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kForeignNextPage);
}

TEST(BitbucketPaging, AThousandEntriesEndTheListingWithoutCheckingNext) {
  FakeApi api;
  for (int p = 1; p <= 11; ++p)
    api.on_json("GET items?page=" + std::to_string(p),
                page(
                    p == 10 ? 150 : 100,
                    [p](std::size_t i) {
                      return Json{{"n", std::to_string(p) + "-" + std::to_string(i)}}.dump();
                    },
                    p == 10 ? std::string("not a url") : api.url("items?page=" + std::to_string(p + 1))));
  auto entries = get_bitbucket_paged(api.service(), bbtest::oauth_sign_in(), api.url("items?page=1"), read_n);
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(entries.value().size(), 1000u);
  EXPECT_EQ(entries.value().back(), "10-99");
  EXPECT_EQ(api.request_count(), 10u);
}

TEST(BitbucketPaging, NextLinksAreCheckedForFormAndHost) {
  FakeApi api;
  struct Case {
    std::string next;
    std::string expected;
  };
  const std::string other_port = "http://127.0.0.1:1/2.0/items?page=2";
  const Case cases[] = {
      {"/2.0/items?page=2", std::string(kBadNextPage)},
      {"", std::string(kBadNextPage)},
      {"https://evil.example/2.0/items?page=2", std::string(kForeignNextPage)},
      {other_port, std::string(kForeignNextPage)},
      {"https://" + api.root().substr(7) + "items", std::string(kForeignNextPage)},
      {api.url("items?page=2").insert(7, "ana@"), std::string(kForeignNextPage)},
      {api.root().substr(0, api.root().size() - 4) + "1.0/items", std::string(kForeignNextPage)},
  };
  for (const Case& c : cases) {
    api.on_json("GET items?page=1", page(
                                        0, [](std::size_t) { return std::string(); }, c.next));
    auto entries = get_bitbucket_paged(api.service(), bbtest::oauth_sign_in(), api.url("items?page=1"), read_n);
    ASSERT_FALSE(entries) << c.next;
    EXPECT_EQ(entries.error(), c.expected) << c.next;
  }
  // An empty page with a good next goes on.
  api.on_json("GET items?page=1", page(
                                      0, [](std::size_t) { return std::string(); }, api.url("items?page=2")));
  api.on_json("GET items?page=2", page(
                                      1, [](std::size_t) { return R"({"n":"last"})"; }, std::nullopt));
  auto entries = get_bitbucket_paged(api.service(), bbtest::oauth_sign_in(), api.url("items?page=1"), read_n);
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(entries.value(), std::vector<std::string>{"last"});
}

TEST(BitbucketListings, WorkspacesAreValidatedInOrder) {
  FakeApi api;
  api.on_json("GET user/workspaces?pagelen=100",
              R"({"values":[
                {"workspace":{"slug":"9a.b_c-d","name":"  Team  ","uuid":"{w1}"},"administrator":true},
                {"workspace":{"slug":"solo","name":"   ","uuid":null},"administrator":null},
                {"workspace":{"slug":"other"}}]})");
  auto workspaces = list_workspaces(api.service(), bbtest::oauth_sign_in());
  ASSERT_TRUE(workspaces) << workspaces.error();
  ASSERT_EQ(workspaces.value().size(), 3u);
  EXPECT_EQ(to_json(workspaces.value()[0]).dump(),
            R"({"slug":"9a.b_c-d","name":"  Team  ","uuid":"{w1}","administrator":true})");
  EXPECT_EQ(to_json(workspaces.value()[1]).dump(), R"({"slug":"solo","name":"solo","uuid":"","administrator":false})");

  for (const std::string& bad : std::vector<std::string>{"-x", "a/b", "équipe", "", std::string(129, 'a')}) {
    api.on_json("GET user/workspaces?pagelen=100",
                page(
                    1, [&](std::size_t) { return workspace_entry(bad); }, std::nullopt));
    auto refused = list_workspaces(api.service(), bbtest::oauth_sign_in());
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error(), kBadWorkspace);
  }
}

TEST(BitbucketListings, RepositoriesStopAtAThousandOverAllWorkspaces) {
  FakeApi api;
  api.on_json(
      "GET user/workspaces?pagelen=100",
      R"({"values":[{"workspace":{"slug":"one"}},{"workspace":{"slug":"two"}},{"workspace":{"slug":"-bad"}}]})");
  for (const std::string ws : {"one", "two"})
    for (int p = 1; p <= 6; ++p) {
      const std::string first = "GET repositories/" + ws + "?pagelen=100";
      const std::string target = p == 1 ? first : "GET repositories/" + ws + "?page=" + std::to_string(p);
      api.on_json(
          target,
          page(
              100,
              [&](std::size_t i) {
                return repository_json(ws, ws + "-" + std::to_string(p) + "-" + std::to_string(i));
              },
              p < 6 ? std::optional<std::string>(api.url("repositories/" + ws + "?page=" + std::to_string(p + 1)))
                    : std::nullopt));
    }
  auto repositories = list_repositories(api.service(), bbtest::oauth_sign_in());
  ASSERT_TRUE(repositories) << repositories.error();
  ASSERT_EQ(repositories.value().size(), 1000u);
  EXPECT_EQ(repositories.value()[599].name, "one-6-99");
  EXPECT_EQ(repositories.value()[600].workspace, "two");
  EXPECT_EQ(repositories.value()[999].name, "two-4-99");
  for (const auto& request : api.requests()) EXPECT_EQ(request.target.find("-bad"), std::string::npos);
}

TEST(BitbucketListings, AnAccountWithoutWorkspacesMakesOneRequestAndABadEntryFailsTheWhole) {
  FakeApi api;
  api.on_json("GET user/workspaces?pagelen=100", R"({"values":[]})");
  auto repositories = list_repositories(api.service(), bbtest::oauth_sign_in());
  ASSERT_TRUE(repositories);
  EXPECT_TRUE(repositories.value().empty());
  EXPECT_EQ(api.request_count(), 1u);

  api.on_json("GET user/workspaces?pagelen=100", R"({"values":[{"workspace":{"slug":"one"}}]})");
  api.on_json("GET repositories/one?pagelen=100", R"({"values":[{"name":"x"}]})");
  auto unreadable = list_repositories(api.service(), bbtest::oauth_sign_in());
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), kUnreadable);
}

}  // namespace
}  // namespace tw::bitbucket
