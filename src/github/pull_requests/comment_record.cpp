/*
 * Reads GitHub's two kinds of pull request comment into one record type and writes that record as
 * JSON. A single decoder does the work for both kinds; the public functions only fix the kind or
 * apply it to an array. The kind also travels into the answer, so a reader can tell them apart
 * after the lists are merged.
 */
#include "github/pull_requests/comment_record.h"

#include "core/strict_json.h"
#include "github/decoding.h"

namespace tw::github {
namespace {

constexpr const char* kDeletedUser = "usuario eliminado";

std::optional<Comment> decode_comment(const Json& value, CommentKind kind) {
  JsonFields fields(value);
  Comment comment;
  comment.kind = kind;
  comment.id = fields.u64("id", true).value_or(0);
  comment.body = fields.text("body", false).value_or("");
  comment.created_at = fields.text("created_at", true).value_or("");
  comment.html_url = fields.text("html_url", true).value_or("");
  const Json* user = fields.object("user", false);
  // For a conversation comment these keys are not even looked at, so path and line stay empty
  // whatever the object holds.
  if (kind == CommentKind::Review) {
    comment.path = fields.text("path", false);
    comment.line = fields.u64("line", false);
  }
  if (!fields.ok()) return std::nullopt;
  // Stands when GitHub gives no user object, as with a deleted account.
  comment.author = kDeletedUser;
  if (user != nullptr) {
    // The nested object needs its own JsonFields and its own ok() test. A user without a login
    // therefore rejects the comment instead of falling back to kDeletedUser.
    JsonFields author(*user);
    comment.author = author.text("login", true).value_or("");
    if (!author.ok()) return std::nullopt;
  }
  return comment;
}

}  // namespace

std::optional<Comment> decode_review_comment(const Json& value) { return decode_comment(value, CommentKind::Review); }

std::optional<Comment> decode_issue_comment(const Json& value) {
  return decode_comment(value, CommentKind::Conversation);
}

std::optional<std::vector<Comment>> decode_review_comment_list(const Json& value) {
  return decode_array<Comment>(value, decode_review_comment);
}

std::optional<std::vector<Comment>> decode_issue_comment_list(const Json& value) {
  return decode_array<Comment>(value, decode_issue_comment);
}

Json comment_answer(const Comment& comment) {
  return Json{{"id", comment.id},
              {"author", comment.author},
              {"body", comment.body},
              {"createdAt", comment.created_at},
              {"htmlUrl", comment.html_url},
              {"kind", comment.kind == CommentKind::Review ? "review" : "conversation"},
              {"path", optional_json(comment.path)},
              {"line", optional_json(comment.line)}};
}

Json comment_list_answer(const std::vector<Comment>& comments) {
  Json list = Json::array();
  for (const Comment& comment : comments) list.push_back(comment_answer(comment));
  return list;
}

}  // namespace tw::github
