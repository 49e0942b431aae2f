/*
 * Runs commands through the dispatcher with no real windows, turning each answer into a job on a
 * main queue. The job runs on whichever thread is serving run_until: call and call_text serve the
 * queue themselves until their own answer arrives, while start returns at once and relies on a
 * later run_until. One mutex guards the queue, the window table and the records kept for tests,
 * and it is released while jobs and predicates run.
 */
#include "app/headless_app.h"

#include "app/managed_states.h"

namespace tw {

// The constructing thread becomes the one on_main_thread recognises, so build the object on the
// thread that will serve run_until.
HeadlessApp::HeadlessApp() : main_thread_(std::this_thread::get_id()) { register_managed_states(states_); }

void HeadlessApp::emit(std::string_view event, const Json& payload) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.emplace_back(std::string(event), payload);
}

void HeadlessApp::post_to_main(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(fn));
  cv_.notify_all();
}

// Drains the queue in posting order before each look at pred, so jobs already waiting run even
// when pred holds from the start.
void HeadlessApp::run_until(const std::function<bool()>& pred) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (!queue_.empty()) {
      auto job = std::move(queue_.front());
      queue_.pop_front();
      // The mutex is not recursive: a job that posts, emits or touches a window would deadlock if
      // it were still held. What a job posts runs in this same drain.
      lock.unlock();
      job();
      lock.lock();
    }
    lock.unlock();
    bool finished = pred();
    lock.lock();
    if (finished) return;
    // The time limit lets pred be asked again when it depends on something that changes without a
    // job being posted.
    cv_.wait_for(lock, std::chrono::milliseconds(5), [this] { return !queue_.empty(); });
  }
}

namespace {

// Sends `name` to the dispatcher with its answer, taken by `slot` of the request, handed to
// `answer` through the main queue; a name no command has is answered there too.
template <class T>
void send(HeadlessApp& app, const std::string& name, Json args, std::optional<std::string> window,
          std::function<void(Result<T>)> CommandRequest::*slot, std::function<void(Result<T>)> answer) {
  CommandRequest request;
  request.name = name;
  request.args = std::move(args);
  request.has_window = window.has_value();
  request.window_label = window.value_or("");
  auto deliver = std::make_shared<std::function<void(Result<T>)>>(std::move(answer));
  // The responder may run on a pool thread and keeps a reference to app, so the application must
  // outlive every command still unanswered.
  request.*slot = [&app, deliver](Result<T> result) {
    // A std::function target must be copyable; sharing the result lets it be moved into the answer
    // instead of copied.
    auto shared = std::make_shared<Result<T>>(std::move(result));
    app.post_to_main([deliver, shared] { (*deliver)(std::move(*shared)); });
  };
  if (!invoke_handler(app, request)) {
    auto text = not_found_text(name);
    app.post_to_main([deliver, text] { (*deliver)(Err(ErrKind::NotFound, text)); });
  }
}

// The same, waiting for the answer while serving the main queue.
template <class T>
Result<T> send_and_wait(HeadlessApp& app, const std::string& name, Json args, std::optional<std::string> window,
                        std::function<void(Result<T>)> CommandRequest::*slot) {
  std::optional<Result<T>> outcome;
  // Capturing outcome by reference holds because run_until returns only once it is filled; a
  // command that never answers therefore blocks here forever.
  send<T>(app, name, std::move(args), std::move(window), slot, [&](Result<T> r) { outcome.emplace(std::move(r)); });
  app.run_until([&] { return outcome.has_value(); });
  return std::move(*outcome);
}

}  // namespace

void HeadlessApp::start(const std::string& name, Json args, std::optional<std::string> window,
                        std::function<void(Result<Json>)> answer) {
  send<Json>(*this, name, std::move(args), std::move(window), &CommandRequest::respond, std::move(answer));
}

Result<Json> HeadlessApp::call(const std::string& name, Json args, std::optional<std::string> window) {
  return send_and_wait<Json>(*this, name, std::move(args), std::move(window), &CommandRequest::respond);
}

Result<std::string> HeadlessApp::call_text(const std::string& name, Json args, std::optional<std::string> window) {
  return send_and_wait<std::string>(*this, name, std::move(args), std::move(window), &CommandRequest::respond_text);
}

bool HeadlessApp::has_window(std::string_view label) {
  std::lock_guard<std::mutex> lock(mutex_);
  return windows_.find(label) != windows_.end();
}

Status HeadlessApp::show_window(std::string_view label) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Logged before the outcome is known, so refused attempts show in the log too. A forced failure
  // wins over a missing window.
  window_log_.push_back("show " + std::string(label));
  if (show_failure_) return Err(ErrKind::Other, *show_failure_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return Err(ErrKind::NotFound, "la ventana no existe");
  it->second.visible = true;
  return ok_status();
}

// Closing a label that does not exist still succeeds, unlike showing one.
Status HeadlessApp::close_window(std::string_view label) {
  std::lock_guard<std::mutex> lock(mutex_);
  window_log_.push_back("close " + std::string(label));
  auto it = windows_.find(label);
  if (it != windows_.end()) windows_.erase(it);
  return ok_status();
}

Status HeadlessApp::focus_window(std::string_view label) {
  std::lock_guard<std::mutex> lock(mutex_);
  window_log_.push_back("focus " + std::string(label));
  auto it = windows_.find(label);
  // Other windows keep their own focused flag, so several can be focused at once.
  if (it != windows_.end()) it->second.focused = true;
  return ok_status();
}

bool HeadlessApp::request_exit(int code) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only records the code, and a later request replaces it; nothing stops running.
  exit_code_ = code;
  return true;
}

void HeadlessApp::add_window(const std::string& label, bool visible) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Adding a label that exists replaces its entry, which also clears its focus.
  windows_[label] = Window{visible, false};
}

void HeadlessApp::fail_show_with(std::optional<std::string> message) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The message stays in force for every later show until nullopt is passed.
  show_failure_ = std::move(message);
}

std::optional<HeadlessApp::Window> HeadlessApp::window(const std::string& label) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::optional<int> HeadlessApp::exit_code() {
  std::lock_guard<std::mutex> lock(mutex_);
  return exit_code_;
}

std::vector<std::pair<std::string, Json>> HeadlessApp::events() {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::vector<std::string> HeadlessApp::window_log() {
  std::lock_guard<std::mutex> lock(mutex_);
  return window_log_;
}

}  // namespace tw
