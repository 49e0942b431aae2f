// GitHub answers shaped as GitHub writes them (every URL key of a repository object, the
// owner's keys, licence and permissions), for the decoding tests and the decoding benchmark.
#pragma once

#include <cstdint>
#include <string>

#include "core/json.h"

namespace tw::githubtest {

// The id and the avatar address are fixed whatever the login is, and the expected texts of the
// record tests repeat that avatar. The login changes just the login itself and the addresses built
// from it.
inline Json sample_owner(const std::string& login) {
  // Parts in braces, such as {/other_user}, are literal text in the answer and are not filled in
  // here.
  const std::string api = "https://api.github.com/users/" + login;
  return Json{{"login", login},
              {"id", 583231},
              {"node_id", "MDQ6VXNlcjU4MzIzMQ=="},
              {"avatar_url", "https://avatars.githubusercontent.com/u/583231?v=4"},
              {"gravatar_id", ""},
              {"url", api},
              {"html_url", "https://github.com/" + login},
              {"followers_url", api + "/followers"},
              {"following_url", api + "/following{/other_user}"},
              {"gists_url", api + "/gists{/gist_id}"},
              {"starred_url", api + "/starred{/owner}{/repo}"},
              {"subscriptions_url", api + "/subscriptions"},
              {"organizations_url", api + "/orgs"},
              {"repos_url", api + "/repos"},
              {"events_url", api + "/events{/privacy}"},
              {"received_events_url", api + "/received_events"},
              {"type", "User"},
              {"user_view_type", "public"},
              {"site_admin", false}};
}

// One element of user/repos as GitHub sends it.
inline Json sample_repository(std::uint64_t id, const std::string& owner = "octo-cat",
                              const std::string& name = "hello-world") {
  // The full name feeds full_name and the web, API, SSH and clone addresses, so they agree with
  // each other. With owner "ana" and name "demo" it is "ana/demo".
  const std::string full = owner + "/" + name;
  const std::string api = "https://api.github.com/repos/" + full;
  Json repo = Json::object();
  repo["id"] = id;
  repo["node_id"] = "R_kgDOAbCdEf";
  repo["name"] = name;
  repo["full_name"] = full;
  repo["private"] = false;
  repo["owner"] = sample_owner(owner);
  repo["html_url"] = "https://github.com/" + full;
  // The accented letter takes two bytes in UTF-8, so tests that read and dump this text also cover
  // characters outside ASCII.
  repo["description"] = "Mi primer repositorio en GitHub, con acentos: canción";
  // No parent key is set anywhere in this object. A test that wants a fork with a parent adds both
  // itself.
  repo["fork"] = false;
  repo["url"] = api;
  for (const char* key : {"forks",       "keys",         "collaborators", "teams",       "hooks",      "issue_events",
                          "events",      "assignees",    "branches",      "tags",        "blobs",      "git_tags",
                          "git_refs",    "trees",        "statuses",      "languages",   "stargazers", "contributors",
                          "subscribers", "subscription", "commits",       "git_commits", "comments",   "issue_comment",
                          "contents",    "compare",      "merges",        "archive",     "downloads",  "issues",
                          "pulls",       "milestones",   "notifications", "labels",      "releases",   "deployments"})
    repo[std::string(key) + "_url"] = api + "/" + key + "{/sha}";
  repo["created_at"] = "2011-01-26T19:01:12Z";
  // This value is repeated in the expected answer of the repository test, so change both together.
  repo["updated_at"] = "2026-03-01T10:20:30Z";
  repo["pushed_at"] = "2026-03-01T10:20:30Z";
  repo["git_url"] = "git://github.com/" + full + ".git";
  repo["ssh_url"] = "git@github.com:" + full + ".git";
  repo["clone_url"] = "https://github.com/" + full + ".git";
  repo["svn_url"] = "https://github.com/" + full;
  // A null in a member the record does not use must not make the repository unreadable.
  repo["homepage"] = nullptr;
  repo["size"] = 108;
  repo["stargazers_count"] = 80;
  repo["watchers_count"] = 80;
  repo["language"] = "C++";
  repo["has_issues"] = true;
  repo["has_projects"] = true;
  repo["has_downloads"] = true;
  repo["has_wiki"] = true;
  repo["has_pages"] = false;
  repo["has_discussions"] = false;
  repo["forks_count"] = 9;
  repo["mirror_url"] = nullptr;
  repo["archived"] = false;
  repo["disabled"] = false;
  repo["open_issues_count"] = 0;
  // A nested object with a "name" of its own, which must not be taken for the repository's name.
  repo["license"] = Json{{"key", "mit"},
                         {"name", "MIT License"},
                         {"spdx_id", "MIT"},
                         {"url", "https://api.github.com/licenses/mit"},
                         {"node_id", "MDc6TGljZW5zZW1pdA=="}};
  repo["allow_forking"] = true;
  repo["is_template"] = false;
  repo["web_commit_signoff_required"] = false;
  repo["topics"] = Json::array({"git", "desktop"});
  repo["visibility"] = "public";
  // A count that stands beside "forks_url" from the loop above. The two keys are separate members.
  repo["forks"] = 9;
  repo["open_issues"] = 0;
  repo["watchers"] = 80;
  repo["default_branch"] = "main";
  repo["permissions"] = Json{{"admin", true}, {"maintain", true}, {"push", true}, {"triage", true}, {"pull", true}};
  return repo;
}

// A page of `count` repositories as GitHub's answer text.
inline std::string sample_repository_page(int count, std::uint64_t first_id = 1) {
  // Starting from an empty array makes a count of 0 dump as "[]".
  Json page = Json::array();
  // Ids and names run on together from first_id: a count of 3 with the default gives ids 1, 2 and
  // 3, named "repo-1" to "repo-3". Consecutive pages stay distinct if first_id moves on by the
  // count.
  for (int i = 0; i < count; ++i)
    page.push_back(sample_repository(first_id + static_cast<std::uint64_t>(i), "octo-cat",
                                     "repo-" + std::to_string(first_id + static_cast<std::uint64_t>(i))));
  // Returned as text, not as a Json value, so that the caller's parser has the whole page to read.
  return page.dump();
}

}  // namespace tw::githubtest
