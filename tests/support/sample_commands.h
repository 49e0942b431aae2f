// A command shaped like repository creation, with eight arguments of every scalar kind,
// for decoding tests and benchmarks that must not depend on which commands are served.
#pragma once

#include "command/command.h"

namespace tw::sample {

inline Result<Json> nothing(const CommandContext&) { return Json(nullptr); }

inline constexpr CommandDef kInitRepository{"init_repository",
                                            Mode::Sync,
                                            {},
                                            {{"destination", ArgType::String},
                                             {"repositoryName", ArgType::String},
                                             {"initialBranchName", ArgType::String},
                                             {"includeReadme", ArgType::Bool},
                                             {"gitignoreTemplate", ArgType::OptString},
                                             {"licenseTemplate", ArgType::OptString},
                                             {"licenseYear", ArgType::U16},
                                             {"copyrightHolder", ArgType::OptString}},
                                            &nothing,
                                            Writes::Nothing};

}  // namespace tw::sample
