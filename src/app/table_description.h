// The command table and the failure kinds as data, for `tarnwick-invoke --table` and
// `--kinds` and what is generated from them (the interface's command list, its test fixture and
// its kinds).
#pragma once

#include <string_view>

#include "command/command.h"
#include "core/json.h"

namespace tw {

// An argument's type as the description names it: "string", "repo" (a string on the wire,
// resolved to its repository's root), "string?", "bool", "bool?", "u8?", "u16", "u64", "u64?",
// "plan" (the interactive rebase's list of steps) or "record" (the workspace state).
std::string_view arg_type_name(ArgType type);

// One object per served command, in the table's order: {"name", "mode" ("sync", "async
// pool", "async task"), "runs" ("worker", "worker write", "in place"), "args" [{"key",
// "type"}], "state" (the calling window and managed states it takes, e.g. "calling window",
// "auth: GitHubAuthState"), "writes" (what the row says its body writes, which the gate is passed
// for: "nothing", "index", "stash", "refs", "work tree" or "removal"), "textWriter", "quickPart"}.
Json describe_command_table();

// The name of every failure kind, as answers carry it (kind_name), in the enumeration's order.
Json describe_error_kinds();

}  // namespace tw
