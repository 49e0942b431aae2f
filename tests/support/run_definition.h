// Runs one command definition as a window's call would, on the headless application, and
// waits for its answer on the main queue.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/dispatcher.h"
#include "app/headless_app.h"
#include "core/result.h"

namespace tw::testing {

inline Result<Json> run_definition(HeadlessApp& app, const CommandDef& def, Json args) {
  std::optional<Result<Json>> out;
  CommandRequest request;
  request.name = std::string(def.name);
  request.args = std::move(args);
  request.respond = [&](Result<Json> r) {
    auto shared = std::make_shared<Result<Json>>(std::move(r));
    app.post_to_main([&out, shared] { out.emplace(std::move(*shared)); });
  };
  run_command(def, app, request);
  app.run_until([&] { return out.has_value(); });
  return std::move(*out);
}

}  // namespace tw::testing
