// The comments of a pull request: review comments on lines of the changed files and the
// conversation comments of its discussion, both read from GitHub's objects and answered as
// one common record so the interface can show them in one conversation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tw::github {

enum class CommentKind { Review, Conversation };

struct Comment {
  std::uint64_t id = 0;
  std::string author;  // the user's login, or "usuario eliminado" when GitHub names none
  std::string body;    // empty when GitHub gives none
  std::string created_at;
  std::string html_url;
  CommentKind kind = CommentKind::Conversation;
  std::optional<std::string> path;  // review comments only
  std::optional<std::uint64_t> line;
  bool operator==(const Comment&) const = default;
};

// The keys the decoders read, at any depth (the client builds only these).
inline constexpr std::array<std::string_view, 8> kCommentKeys = {"id",       "user", "body", "created_at",
                                                                 "html_url", "path", "line", "login"};

// One review comment ({id, user?, body?, created_at, html_url, path?, line?}) or one
// conversation comment (the same without path and line); none when it breaks the rules.
std::optional<Comment> decode_review_comment(const Json& value);
std::optional<Comment> decode_issue_comment(const Json& value);
// An array of them; none when the value is no array or one element does not decode.
std::optional<std::vector<Comment>> decode_review_comment_list(const Json& value);
std::optional<std::vector<Comment>> decode_issue_comment_list(const Json& value);

// {id, author, body, createdAt, htmlUrl, kind ("review" or "conversation"), path, line}.
Json comment_answer(const Comment& comment);
Json comment_list_answer(const std::vector<Comment>& comments);

}  // namespace tw::github
