// The shared loopback HTTP server answering the updater tests by path: one answer per path,
// set by the test, and a count of the requests each path received.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "../support/loopback_http_server.h"

namespace tw::testsupport {

struct LoopbackAnswer {
  int status = 200;
  std::string body;
  std::optional<std::size_t> cut_after;  // send only this many body bytes, then close
  bool announce_length = true;
};

class LoopbackServer {
 public:
  std::string url(const std::string& path) const { return server_.origin() + path; }

  void set(const std::string& path, const LoopbackAnswer& answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = HttpReply{answer.status, answer.body, {}, answer.cut_after, answer.announce_length};
  }

  int requests(const std::string& path) const {
    int count = 0;
    for (const auto& request : server_.requests()) count += request.target == path ? 1 : 0;
    return count;
  }

 private:
  HttpReply reply_for(const HttpRequest& request) {
    std::lock_guard lock(mutex_);
    auto it = answers_.find(request.target);
    return it == answers_.end() ? HttpReply{404, "not found"} : it->second;
  }

  std::mutex mutex_;
  std::map<std::string, HttpReply> answers_;
  LoopbackHttpServer server_{[this](const HttpRequest& request) { return reply_for(request); }};
};

}  // namespace tw::testsupport
