// One pull request as GitHub's REST API lists it (GET repos/{owner}/{repository}/pulls): the
// whole object with its author, labels, reviewers, team, links and the head's and base's full
// repositories, about 17 KB compact. NUMBER stands for the pull request's number. A page of
// such objects is what the pull-request decoding benchmark reads.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"

namespace tw::bench {

// Builds the text of a pull-request listing page out of one JSON template, so a benchmark can read
// a page of any length without network access. The template is parsed and written back compact
// once, then copied for each pull request; text substitution puts the number into the copy, and
// the copies are joined into a JSON array. Substitution works on plain text and not on parsed
// values, so it relies on the exact spelling of the placeholder and on the quoted form being
// replaced before the bare one. The template itself is constant and is never changed.
inline constexpr std::string_view kRecordedPullRequest = R"json(
{
  "url": "https://api.github.com/repos/ana/demo/pulls/NUMBER",
  "id": 1,
  "node_id": "MDExOlB1bGxSZXF1ZXN0MQ==",
  "html_url": "https://github.com/ana/demo/pull/NUMBER",
  "diff_url": "https://github.com/ana/demo/pull/NUMBER.diff",
  "patch_url": "https://github.com/ana/demo/pull/NUMBER.patch",
  "issue_url": "https://api.github.com/repos/ana/demo/issues/NUMBER",
  "commits_url": "https://api.github.com/repos/ana/demo/pulls/NUMBER/commits",
  "review_comments_url": "https://api.github.com/repos/ana/demo/pulls/NUMBER/comments",
  "review_comment_url": "https://api.github.com/repos/ana/demo/pulls/comments{/number}",
  "comments_url": "https://api.github.com/repos/ana/demo/issues/NUMBER/comments",
  "statuses_url": "https://api.github.com/repos/ana/demo/statuses/6dcb09b5b57875f334f61aebed695e2e4193db5e",
  "number": "NUMBER",
  "state": "open",
  "locked": false,
  "title": "Mejora la lectura de la historia en repositorios grandes",
  "user": {
    "login": "rosa",
    "id": 2,
    "node_id": "MDQ6VXNlcjE=",
    "avatar_url": "https://avatars.githubusercontent.com/u/2?v=4",
    "gravatar_id": "",
    "url": "https://api.github.com/users/rosa",
    "html_url": "https://github.com/rosa",
    "followers_url": "https://api.github.com/users/rosa/followers",
    "following_url": "https://api.github.com/users/rosa/following{/other_user}",
    "gists_url": "https://api.github.com/users/rosa/gists{/gist_id}",
    "starred_url": "https://api.github.com/users/rosa/starred{/owner}{/repo}",
    "subscriptions_url": "https://api.github.com/users/rosa/subscriptions",
    "organizations_url": "https://api.github.com/users/rosa/orgs",
    "repos_url": "https://api.github.com/users/rosa/repos",
    "events_url": "https://api.github.com/users/rosa/events{/privacy}",
    "received_events_url": "https://api.github.com/users/rosa/received_events",
    "type": "User",
    "user_view_type": "public",
    "site_admin": false
  },
  "body": "Este cambio acelera la lectura de la historia.\r\n\r\n- Lee los commits por lotes\r\n- Evita copias innecesarias\r\n\r\nCloses #12",
  "labels": [
    {
      "id": 208045946,
      "node_id": "MDU6TGFiZWwyMDgwNDU5NDY=",
      "url": "https://api.github.com/repos/ana/demo/labels/bug",
      "name": "bug",
      "description": "Something isn't working",
      "color": "f29513",
      "default": true
    }
  ],
  "milestone": null,
  "active_lock_reason": null,
  "created_at": "2026-01-26T19:01:12Z",
  "updated_at": "2026-01-26T19:01:12Z",
  "closed_at": null,
  "merged_at": null,
  "merge_commit_sha": "e5bd3914e2e596debea16f433f57875b5b90bcd6",
  "assignee": {
    "login": "ana",
    "id": 1,
    "node_id": "MDQ6VXNlcjE=",
    "avatar_url": "https://avatars.githubusercontent.com/u/1?v=4",
    "gravatar_id": "",
    "url": "https://api.github.com/users/ana",
    "html_url": "https://github.com/ana",
    "followers_url": "https://api.github.com/users/ana/followers",
    "following_url": "https://api.github.com/users/ana/following{/other_user}",
    "gists_url": "https://api.github.com/users/ana/gists{/gist_id}",
    "starred_url": "https://api.github.com/users/ana/starred{/owner}{/repo}",
    "subscriptions_url": "https://api.github.com/users/ana/subscriptions",
    "organizations_url": "https://api.github.com/users/ana/orgs",
    "repos_url": "https://api.github.com/users/ana/repos",
    "events_url": "https://api.github.com/users/ana/events{/privacy}",
    "received_events_url": "https://api.github.com/users/ana/received_events",
    "type": "User",
    "user_view_type": "public",
    "site_admin": false
  },
  "assignees": [
    {
      "login": "ana",
      "id": 1,
      "node_id": "MDQ6VXNlcjE=",
      "avatar_url": "https://avatars.githubusercontent.com/u/1?v=4",
      "gravatar_id": "",
      "url": "https://api.github.com/users/ana",
      "html_url": "https://github.com/ana",
      "followers_url": "https://api.github.com/users/ana/followers",
      "following_url": "https://api.github.com/users/ana/following{/other_user}",
      "gists_url": "https://api.github.com/users/ana/gists{/gist_id}",
      "starred_url": "https://api.github.com/users/ana/starred{/owner}{/repo}",
      "subscriptions_url": "https://api.github.com/users/ana/subscriptions",
      "organizations_url": "https://api.github.com/users/ana/orgs",
      "repos_url": "https://api.github.com/users/ana/repos",
      "events_url": "https://api.github.com/users/ana/events{/privacy}",
      "received_events_url": "https://api.github.com/users/ana/received_events",
      "type": "User",
      "user_view_type": "public",
      "site_admin": false
    }
  ],
  "requested_reviewers": [
    {
      "login": "luis",
      "id": 3,
      "node_id": "MDQ6VXNlcjE=",
      "avatar_url": "https://avatars.githubusercontent.com/u/3?v=4",
      "gravatar_id": "",
      "url": "https://api.github.com/users/luis",
      "html_url": "https://github.com/luis",
      "followers_url": "https://api.github.com/users/luis/followers",
      "following_url": "https://api.github.com/users/luis/following{/other_user}",
      "gists_url": "https://api.github.com/users/luis/gists{/gist_id}",
      "starred_url": "https://api.github.com/users/luis/starred{/owner}{/repo}",
      "subscriptions_url": "https://api.github.com/users/luis/subscriptions",
      "organizations_url": "https://api.github.com/users/luis/orgs",
      "repos_url": "https://api.github.com/users/luis/repos",
      "events_url": "https://api.github.com/users/luis/events{/privacy}",
      "received_events_url": "https://api.github.com/users/luis/received_events",
      "type": "User",
      "user_view_type": "public",
      "site_admin": false
    }
  ],
  "requested_teams": [
    {
      "id": 1,
      "node_id": "MDQ6VGVhbTE=",
      "url": "https://api.github.com/teams/1",
      "html_url": "https://github.com/orgs/ana/teams/core",
      "name": "Core",
      "slug": "core",
      "description": "Equipo principal",
      "privacy": "closed",
      "notification_setting": "notifications_enabled",
      "permission": "admin",
      "members_url": "https://api.github.com/teams/1/members{/member}",
      "repositories_url": "https://api.github.com/teams/1/repos",
      "parent": null
    }
  ],
  "head": {
    "label": "rosa:feature/historia",
    "ref": "feature/historia",
    "sha": "6dcb09b5b57875f334f61aebed695e2e4193db5e",
    "user": {
      "login": "rosa",
      "id": 2,
      "node_id": "MDQ6VXNlcjE=",
      "avatar_url": "https://avatars.githubusercontent.com/u/2?v=4",
      "gravatar_id": "",
      "url": "https://api.github.com/users/rosa",
      "html_url": "https://github.com/rosa",
      "followers_url": "https://api.github.com/users/rosa/followers",
      "following_url": "https://api.github.com/users/rosa/following{/other_user}",
      "gists_url": "https://api.github.com/users/rosa/gists{/gist_id}",
      "starred_url": "https://api.github.com/users/rosa/starred{/owner}{/repo}",
      "subscriptions_url": "https://api.github.com/users/rosa/subscriptions",
      "organizations_url": "https://api.github.com/users/rosa/orgs",
      "repos_url": "https://api.github.com/users/rosa/repos",
      "events_url": "https://api.github.com/users/rosa/events{/privacy}",
      "received_events_url": "https://api.github.com/users/rosa/received_events",
      "type": "User",
      "user_view_type": "public",
      "site_admin": false
    },
    "repo": {
      "id": 1296269,
      "node_id": "MDEwOlJlcG9zaXRvcnkxMjk2MjY5",
      "name": "demo",
      "full_name": "rosa/demo",
      "private": false,
      "owner": {
        "login": "rosa",
        "id": 1,
        "node_id": "MDQ6VXNlcjE=",
        "avatar_url": "https://avatars.githubusercontent.com/u/1?v=4",
        "gravatar_id": "",
        "url": "https://api.github.com/users/rosa",
        "html_url": "https://github.com/rosa",
        "followers_url": "https://api.github.com/users/rosa/followers",
        "following_url": "https://api.github.com/users/rosa/following{/other_user}",
        "gists_url": "https://api.github.com/users/rosa/gists{/gist_id}",
        "starred_url": "https://api.github.com/users/rosa/starred{/owner}{/repo}",
        "subscriptions_url": "https://api.github.com/users/rosa/subscriptions",
        "organizations_url": "https://api.github.com/users/rosa/orgs",
        "repos_url": "https://api.github.com/users/rosa/repos",
        "events_url": "https://api.github.com/users/rosa/events{/privacy}",
        "received_events_url": "https://api.github.com/users/rosa/received_events",
        "type": "User",
        "user_view_type": "public",
        "site_admin": false
      },
      "html_url": "https://github.com/rosa/demo",
      "description": "Un repositorio de ejemplo con una descripción algo más larga.",
      "fork": false,
      "url": "https://api.github.com/repos/rosa/demo",
      "archive_url": "https://api.github.com/repos/rosa/demo/{archive_format}{/ref}",
      "assignees_url": "https://api.github.com/repos/rosa/demo/assignees{/user}",
      "blobs_url": "https://api.github.com/repos/rosa/demo/git/blobs{/sha}",
      "branches_url": "https://api.github.com/repos/rosa/demo/branches{/branch}",
      "collaborators_url": "https://api.github.com/repos/rosa/demo/collaborators{/collaborator}",
      "comments_url": "https://api.github.com/repos/rosa/demo/comments{/number}",
      "commits_url": "https://api.github.com/repos/rosa/demo/commits{/sha}",
      "compare_url": "https://api.github.com/repos/rosa/demo/compare/{base}...{head}",
      "contents_url": "https://api.github.com/repos/rosa/demo/contents/{+path}",
      "contributors_url": "https://api.github.com/repos/rosa/demo/contributors",
      "deployments_url": "https://api.github.com/repos/rosa/demo/deployments",
      "downloads_url": "https://api.github.com/repos/rosa/demo/downloads",
      "events_url": "https://api.github.com/repos/rosa/demo/events",
      "forks_url": "https://api.github.com/repos/rosa/demo/forks",
      "git_commits_url": "https://api.github.com/repos/rosa/demo/git/commits{/sha}",
      "git_refs_url": "https://api.github.com/repos/rosa/demo/git/refs{/sha}",
      "git_tags_url": "https://api.github.com/repos/rosa/demo/git/tags{/sha}",
      "issue_comment_url": "https://api.github.com/repos/rosa/demo/issues/comments{/number}",
      "issue_events_url": "https://api.github.com/repos/rosa/demo/issues/events{/number}",
      "issues_url": "https://api.github.com/repos/rosa/demo/issues{/number}",
      "keys_url": "https://api.github.com/repos/rosa/demo/keys{/key_id}",
      "labels_url": "https://api.github.com/repos/rosa/demo/labels{/name}",
      "languages_url": "https://api.github.com/repos/rosa/demo/languages",
      "merges_url": "https://api.github.com/repos/rosa/demo/merges",
      "milestones_url": "https://api.github.com/repos/rosa/demo/milestones{/number}",
      "notifications_url": "https://api.github.com/repos/rosa/demo/notifications{?since,all,participating}",
      "pulls_url": "https://api.github.com/repos/rosa/demo/pulls{/number}",
      "releases_url": "https://api.github.com/repos/rosa/demo/releases{/id}",
      "stargazers_url": "https://api.github.com/repos/rosa/demo/stargazers",
      "statuses_url": "https://api.github.com/repos/rosa/demo/statuses/{sha}",
      "subscribers_url": "https://api.github.com/repos/rosa/demo/subscribers",
      "subscription_url": "https://api.github.com/repos/rosa/demo/subscription",
      "tags_url": "https://api.github.com/repos/rosa/demo/tags",
      "teams_url": "https://api.github.com/repos/rosa/demo/teams",
      "trees_url": "https://api.github.com/repos/rosa/demo/git/trees{/sha}",
      "hooks_url": "https://api.github.com/repos/rosa/demo/hooks",
      "created_at": "2011-01-26T19:01:12Z",
      "updated_at": "2026-01-26T19:14:43Z",
      "pushed_at": "2026-01-26T19:06:43Z",
      "git_url": "git://github.com/rosa/demo.git",
      "ssh_url": "git@github.com:rosa/demo.git",
      "clone_url": "https://github.com/rosa/demo.git",
      "svn_url": "https://github.com/rosa/demo",
      "homepage": "https://github.com",
      "size": 108,
      "stargazers_count": 80,
      "watchers_count": 80,
      "language": "C++",
      "has_issues": true,
      "has_projects": true,
      "has_downloads": true,
      "has_wiki": true,
      "has_pages": false,
      "has_discussions": false,
      "forks_count": 9,
      "mirror_url": null,
      "archived": false,
      "disabled": false,
      "open_issues_count": 4,
      "license": {
        "key": "mit",
        "name": "MIT License",
        "spdx_id": "MIT",
        "url": "https://api.github.com/licenses/mit",
        "node_id": "MDc6TGljZW5zZW1pdA=="
      },
      "allow_forking": true,
      "is_template": false,
      "web_commit_signoff_required": false,
      "topics": [
        "git",
        "desktop"
      ],
      "visibility": "public",
      "forks": 9,
      "open_issues": 4,
      "watchers": 80,
      "default_branch": "main"
    }
  },
  "base": {
    "label": "ana:main",
    "ref": "main",
    "sha": "6dcb09b5b57875f334f61aebed695e2e4193db5f",
    "user": {
      "login": "ana",
      "id": 1,
      "node_id": "MDQ6VXNlcjE=",
      "avatar_url": "https://avatars.githubusercontent.com/u/1?v=4",
      "gravatar_id": "",
      "url": "https://api.github.com/users/ana",
      "html_url": "https://github.com/ana",
      "followers_url": "https://api.github.com/users/ana/followers",
      "following_url": "https://api.github.com/users/ana/following{/other_user}",
      "gists_url": "https://api.github.com/users/ana/gists{/gist_id}",
      "starred_url": "https://api.github.com/users/ana/starred{/owner}{/repo}",
      "subscriptions_url": "https://api.github.com/users/ana/subscriptions",
      "organizations_url": "https://api.github.com/users/ana/orgs",
      "repos_url": "https://api.github.com/users/ana/repos",
      "events_url": "https://api.github.com/users/ana/events{/privacy}",
      "received_events_url": "https://api.github.com/users/ana/received_events",
      "type": "User",
      "user_view_type": "public",
      "site_admin": false
    },
    "repo": {
      "id": 1296270,
      "node_id": "MDEwOlJlcG9zaXRvcnkxMjk2MjY5",
      "name": "demo",
      "full_name": "ana/demo",
      "private": false,
      "owner": {
        "login": "ana",
        "id": 1,
        "node_id": "MDQ6VXNlcjE=",
        "avatar_url": "https://avatars.githubusercontent.com/u/1?v=4",
        "gravatar_id": "",
        "url": "https://api.github.com/users/ana",
        "html_url": "https://github.com/ana",
        "followers_url": "https://api.github.com/users/ana/followers",
        "following_url": "https://api.github.com/users/ana/following{/other_user}",
        "gists_url": "https://api.github.com/users/ana/gists{/gist_id}",
        "starred_url": "https://api.github.com/users/ana/starred{/owner}{/repo}",
        "subscriptions_url": "https://api.github.com/users/ana/subscriptions",
        "organizations_url": "https://api.github.com/users/ana/orgs",
        "repos_url": "https://api.github.com/users/ana/repos",
        "events_url": "https://api.github.com/users/ana/events{/privacy}",
        "received_events_url": "https://api.github.com/users/ana/received_events",
        "type": "User",
        "user_view_type": "public",
        "site_admin": false
      },
      "html_url": "https://github.com/ana/demo",
      "description": "Un repositorio de ejemplo con una descripción algo más larga.",
      "fork": false,
      "url": "https://api.github.com/repos/ana/demo",
      "archive_url": "https://api.github.com/repos/ana/demo/{archive_format}{/ref}",
      "assignees_url": "https://api.github.com/repos/ana/demo/assignees{/user}",
      "blobs_url": "https://api.github.com/repos/ana/demo/git/blobs{/sha}",
      "branches_url": "https://api.github.com/repos/ana/demo/branches{/branch}",
      "collaborators_url": "https://api.github.com/repos/ana/demo/collaborators{/collaborator}",
      "comments_url": "https://api.github.com/repos/ana/demo/comments{/number}",
      "commits_url": "https://api.github.com/repos/ana/demo/commits{/sha}",
      "compare_url": "https://api.github.com/repos/ana/demo/compare/{base}...{head}",
      "contents_url": "https://api.github.com/repos/ana/demo/contents/{+path}",
      "contributors_url": "https://api.github.com/repos/ana/demo/contributors",
      "deployments_url": "https://api.github.com/repos/ana/demo/deployments",
      "downloads_url": "https://api.github.com/repos/ana/demo/downloads",
      "events_url": "https://api.github.com/repos/ana/demo/events",
      "forks_url": "https://api.github.com/repos/ana/demo/forks",
      "git_commits_url": "https://api.github.com/repos/ana/demo/git/commits{/sha}",
      "git_refs_url": "https://api.github.com/repos/ana/demo/git/refs{/sha}",
      "git_tags_url": "https://api.github.com/repos/ana/demo/git/tags{/sha}",
      "issue_comment_url": "https://api.github.com/repos/ana/demo/issues/comments{/number}",
      "issue_events_url": "https://api.github.com/repos/ana/demo/issues/events{/number}",
      "issues_url": "https://api.github.com/repos/ana/demo/issues{/number}",
      "keys_url": "https://api.github.com/repos/ana/demo/keys{/key_id}",
      "labels_url": "https://api.github.com/repos/ana/demo/labels{/name}",
      "languages_url": "https://api.github.com/repos/ana/demo/languages",
      "merges_url": "https://api.github.com/repos/ana/demo/merges",
      "milestones_url": "https://api.github.com/repos/ana/demo/milestones{/number}",
      "notifications_url": "https://api.github.com/repos/ana/demo/notifications{?since,all,participating}",
      "pulls_url": "https://api.github.com/repos/ana/demo/pulls{/number}",
      "releases_url": "https://api.github.com/repos/ana/demo/releases{/id}",
      "stargazers_url": "https://api.github.com/repos/ana/demo/stargazers",
      "statuses_url": "https://api.github.com/repos/ana/demo/statuses/{sha}",
      "subscribers_url": "https://api.github.com/repos/ana/demo/subscribers",
      "subscription_url": "https://api.github.com/repos/ana/demo/subscription",
      "tags_url": "https://api.github.com/repos/ana/demo/tags",
      "teams_url": "https://api.github.com/repos/ana/demo/teams",
      "trees_url": "https://api.github.com/repos/ana/demo/git/trees{/sha}",
      "hooks_url": "https://api.github.com/repos/ana/demo/hooks",
      "created_at": "2011-01-26T19:01:12Z",
      "updated_at": "2026-01-26T19:14:43Z",
      "pushed_at": "2026-01-26T19:06:43Z",
      "git_url": "git://github.com/ana/demo.git",
      "ssh_url": "git@github.com:ana/demo.git",
      "clone_url": "https://github.com/ana/demo.git",
      "svn_url": "https://github.com/ana/demo",
      "homepage": "https://github.com",
      "size": 108,
      "stargazers_count": 80,
      "watchers_count": 80,
      "language": "C++",
      "has_issues": true,
      "has_projects": true,
      "has_downloads": true,
      "has_wiki": true,
      "has_pages": false,
      "has_discussions": false,
      "forks_count": 9,
      "mirror_url": null,
      "archived": false,
      "disabled": false,
      "open_issues_count": 4,
      "license": {
        "key": "mit",
        "name": "MIT License",
        "spdx_id": "MIT",
        "url": "https://api.github.com/licenses/mit",
        "node_id": "MDc6TGljZW5zZW1pdA=="
      },
      "allow_forking": true,
      "is_template": false,
      "web_commit_signoff_required": false,
      "topics": [
        "git",
        "desktop"
      ],
      "visibility": "public",
      "forks": 9,
      "open_issues": 4,
      "watchers": 80,
      "default_branch": "main"
    }
  },
  "_links": {
    "self": {
      "href": "https://api.github.com/repos/ana/demo/pulls/NUMBER"
    },
    "html": {
      "href": "https://github.com/ana/demo/pull/NUMBER"
    },
    "issue": {
      "href": "https://api.github.com/repos/ana/demo/issues/NUMBER"
    },
    "comments": {
      "href": "https://api.github.com/repos/ana/demo/issues/NUMBER/comments"
    },
    "review_comments": {
      "href": "https://api.github.com/repos/ana/demo/pulls/NUMBER/comments"
    },
    "review_comment": {
      "href": "https://api.github.com/repos/ana/demo/pulls/comments{/number}"
    },
    "commits": {
      "href": "https://api.github.com/repos/ana/demo/pulls/NUMBER/commits"
    },
    "statuses": {
      "href": "https://api.github.com/repos/ana/demo/statuses/6dcb09b5b57875f334f61aebed695e2e4193db5e"
    }
  },
  "author_association": "CONTRIBUTOR",
  "auto_merge": null,
  "draft": false
})json";

// `count` pull requests numbered count down to 1 (newest update first), compact, as one
// JSON array.
inline std::string recorded_pull_request_page(int count) {
  // Parsing and dumping drops the indentation and line breaks of the template, so the page has the
  // compact form of a real answer and a byte count that isn't inflated by whitespace. It also
  // leaves no space between a key and its value. This is done once, before the loop, since the
  // result is the same for each item; the placeholders are ordinary string content and come
  // through unchanged.
  const std::string compact = Json::parse(kRecordedPullRequest).dump();
  // The array is assembled as text, not as a Json value: each finished item is already a complete
  // JSON object, so brackets and commas are all that has to be added. With a count of 100 and
  // items of about 17 KB, the string grows to roughly 1.7 MB.
  std::string page = "[";
  // Counts down, so a count of 3 gives items 3, 2, 1. The items differ only in their number and
  // the URLs that carry it: ids, commit hashes and dates, updated_at included, are the same in
  // each one, so the order can be seen from the numbers alone. A count of zero or below skips the
  // loop.
  for (int n = count; n >= 1; --n) {
    // A fresh copy is needed for each item because the replacements below use up the placeholders.
    // Working on the shared text directly would give the first item its number and leave nothing
    // to replace in the later ones, which would then all repeat that first number.
    std::string item = compact;
    // Since n is at least 1 here, this is plain decimal digits with no sign and no leading zero,
    // which is valid both as a JSON number and as a URL path segment. Both replacements below use
    // the same text.
    const std::string number = std::to_string(n);
    // Replaces the placeholder together with its quotes, 8 characters for the six letters and two
    // quotes, so for n = 7 the field "number":"NUMBER" becomes "number":7, an integer and not a
    // string. This has to run before the bare replacement: that one would also match inside the
    // quotes, leaving "number":"7" and nothing for this loop to find. URLs don't match here, since
    // a slash and not a quote comes before their placeholder. The variable at has no initial
    // value, but the condition assigns it before each use.
    for (std::size_t at; (at = item.find("\"NUMBER\"")) != std::string::npos;) item.replace(at, 8, number);
    // Handles the placeholders left inside URLs, such as pulls/NUMBER/commits, which becomes
    // pulls/7/commits for n = 7; the 6 is the length of the bare word, so the text on both sides
    // is kept. Each search starts again from the beginning, and the loop still ends because digits
    // can't form a new placeholder, so every pass leaves one fewer. The lengths 8 and 6 must
    // change along with the search strings if the placeholder is ever renamed.
    for (std::size_t at; (at = item.find("NUMBER")) != std::string::npos;) item.replace(at, 6, number);
    // The first item is the one where n equals count, so the comma goes before each item except
    // that one. This leaves no comma after the last item, which JSON doesn't allow, and a page of
    // one item gets no comma at all. If the loop's direction or starting value changes, this test
    // has to change with it.
    if (n != count) page += ',';
    // By this point the item holds no placeholder and is a complete object, so it is appended as
    // it is, without being parsed again.
    page += item;
  }
  // Closes the array on every path, so a count of zero or below returns "[]", an empty but valid
  // listing, and a count of 2 returns the objects for 2 and 1 between the brackets. The caller
  // gets its own string, and each call builds the whole page again, so a benchmark should keep the
  // result and not call this inside its timed loop.
  return page + "]";
}

}  // namespace tw::bench
