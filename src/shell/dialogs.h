// Native dialogs: folder and file choosers, message and confirmation boxes.
#pragma once

#include <functional>
#include <string>

#include "core/json.h"
#include "core/result.h"

namespace tw {
class DesktopApp;
void run_dialog(DesktopApp& app, const std::string& label, const std::string& op, const Json& args,
                std::function<void(Result<Json>)> done);
}  // namespace tw
