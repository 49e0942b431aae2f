// The shell's side of one call through the page bridge: its reply, and the runs of a long list
// in its answer, which the page takes ahead of the answer by asking for them itself.
//
// Runs never go into the page as a script: the shell only tells the page's runtime that runs
// of a call are waiting (a notice that carries no data), and the runtime asks for them with a
// keyed message, whose reply, like every answer, reaches only the runtime's own closure. Page
// code can neither hand items to a call nor read them before the runtime does.
#pragma once

#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/json_text.h"
#include "core/result.h"

namespace tw {

// One reply of a script message and the JavaScript context its value is made in.
class ScriptReply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~ScriptReply();
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;
  // The page parses the text itself: one string crosses over instead of a value built one
  // JSON value at a time in the page's context.
  void text(std::string_view text);
  // A refused call: the page's runtime reads {"message":…,"kind":…} from the error's text and
  // rejects the call with that object (the message as the user sees it, the kind by name).
  void error(const Err& failure);

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

class PendingCall;

// The calls of one window whose answers have runs, by call number (main thread only). Call
// numbers start with the page load's own token: the calls of an earlier load of the page,
// which will never ask for their runs, are dropped when a call of a new load arrives.
struct RunRegistry {
  std::string load;
  std::unordered_map<std::string, std::shared_ptr<PendingCall>> calls;
  void note_load(std::string_view call);
};

// The text of a reply to the page's request for runs: {"end":B,"runs":[[FIELD,ITEMS],...]},
// each ITEMS a JSON array text as the command wrote it. The page reads it with JSON.parse, so
// an item's key "__proto__" stays one of its fields.
std::string runs_reply_text(const std::vector<std::pair<std::string, std::string>>& runs, bool end);

// The text of a refused call: {"message":TEXT,"kind":NAME}.
std::string failure_text(const Err& failure);

// One call waiting for its answer; the answer and the runs are handed over on the main thread.
class PendingCall : public std::enable_shared_from_this<PendingCall> {
 public:
  PendingCall(WebKitScriptMessageReply* reply, JSCContext* context) : reply_(reply, context) {}
  ~PendingCall();

  // Where runs go: the page in view, by its call number.
  void take_runs_for(WebKitWebView* view, std::string call, const std::shared_ptr<RunRegistry>& registry);

  void answer(const Result<Json>& result) { reply_with(answer_text(result)); }
  // The answer; while the page still has runs of it to take, it waits for the last of them.
  void reply_with(const Result<std::string>& text);
  // A run of the answer's items, ahead of the answer, while the command is still running.
  void send_run(std::string_view field, std::string items);
  // The page asks for the runs sent so far (or for the next one, when none is waiting).
  void take_pull(std::unique_ptr<ScriptReply> pull);

 private:
  void deliver(const Result<std::string>& text);
  void flush(bool end);

  ScriptReply reply_;
  GWeakRef view_{};
  bool has_view_ = false;
  std::string call_;
  std::weak_ptr<RunRegistry> registry_;
  std::vector<std::pair<std::string, std::string>> queued_;
  std::unique_ptr<ScriptReply> pull_;
  bool page_pulling_ = false;
  std::optional<Result<std::string>> deferred_;
};

}  // namespace tw
