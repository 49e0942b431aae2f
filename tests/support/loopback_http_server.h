// A tiny HTTP/1.1 server on 127.0.0.1 for tests of HTTP clients: it listens on a free port,
// answers each request from a handler on its own thread (one connection at a time, closed
// after the answer) and records every request it saw. A reply can announce its full length
// and then stop early, or leave the length out and end with the connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tw::testsupport {

struct HttpRequest {
  std::string method;
  std::string target;                          // path and query as sent
  std::map<std::string, std::string> headers;  // names lower-cased
  std::vector<std::string> header_names;       // as sent, in order
  std::string body;
};

struct HttpReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::size_t> cut_after;  // send only this many body bytes, then close
  bool announce_length = true;           // false: no Content-Length, the body ends with the connection
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;

  explicit LoopbackHttpServer(Handler handler = {}) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 16) != 0)
      std::abort();
    socklen_t length = sizeof(address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~LoopbackHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void set_handler(Handler handler) {
    std::lock_guard guard(lock_);
    handler_ = std::move(handler);
  }
  // Answers every request with the same reply.
  void reply_with(HttpReply reply) {
    set_handler([reply](const HttpRequest&) { return reply; });
  }

  std::vector<HttpRequest> requests() const {
    std::lock_guard guard(lock_);
    return requests_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd ready{listener_, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      answer(client);
      ::close(client);
    }
  }

  static bool read_more(int client, std::string& data) {
    pollfd ready{client, POLLIN, 0};
    if (::poll(&ready, 1, 30000) <= 0) return false;
    char buffer[8192];
    const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
    if (got <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  void answer(int client) {
    std::string data;
    std::size_t end = std::string::npos;
    while ((end = data.find("\r\n\r\n")) == std::string::npos)
      if (!read_more(client, data)) return;
    HttpRequest request;
    const std::string head = data.substr(0, end);
    std::size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    request.method = first.substr(0, first.find(' '));
    const std::size_t target_start = first.find(' ') + 1;
    request.target = first.substr(target_start, first.find(' ', target_start) - target_start);
    while (line_end != std::string::npos) {
      const std::size_t next = head.find("\r\n", line_end + 2);
      const std::string line =
          head.substr(line_end + 2, next == std::string::npos ? std::string::npos : next - line_end - 2);
      line_end = next;
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      request.header_names.push_back(name);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      request.headers[name] = value;
    }
    std::size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end())
      length = static_cast<std::size_t>(std::stoul(it->second));
    std::string body = data.substr(end + 4);
    while (body.size() < length)
      if (!read_more(client, body)) return;
    request.body = body.substr(0, length);

    HttpReply reply;
    {
      std::lock_guard guard(lock_);
      requests_.push_back(request);
      reply = handler_ ? handler_(request) : HttpReply{404, "", {}};
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Answer\r\n";
    bool typed = false;
    for (const auto& [name, value] : reply.headers) {
      out += name + ": " + value + "\r\n";
      if (name == "Content-Type") typed = true;
    }
    if (!typed) out += "Content-Type: application/json\r\n";
    if (reply.announce_length) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.cut_after ? reply.body.substr(0, *reply.cut_after) : reply.body;
    std::size_t sent = 0;
    while (sent < out.size()) {
      const ssize_t wrote = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) return;
      sent += static_cast<std::size_t>(wrote);
    }
  }

  Handler handler_;
  mutable std::mutex lock_;
  std::vector<HttpRequest> requests_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tw::testsupport
