// The shell's own facilities that pages call directly: dialogs, the opener, process
// restart, events, paths and window queries.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace tw {

class DesktopApp;

bool is_facility_call(std::string_view name);

// Runs an allowed facility operation on the main thread and answers through done.
void run_facility(DesktopApp& app, const std::string& label, const std::string& name, const Json& args,
                  std::function<void(Result<Json>)> done);

}  // namespace tw
