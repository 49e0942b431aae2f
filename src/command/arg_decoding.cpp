// Decoding of a command's JSON arguments against its declared list, with the shell's
// English argument errors; a folder argument that is not absolute, and a text holding a NUL
// byte, are refused here, in Spanish.
#include "command/arg_decoding.h"

#include <fmt/format.h>

#include <array>
#include <limits>

#include "command/path_arguments.h"

namespace tw {
namespace {

// How a JSON value is named in a type mismatch.
std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return fmt::format("boolean `{}`", v.get<bool>());
    case Json::value_t::string:
      return "string " + v.dump();
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_integer:
      return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_float: {
      std::string text = fmt::format("{}", v.get<double>());
      if (text.find_first_of(".eEni") == std::string::npos) text += ".0";
      return fmt::format("floating point `{}`", text);
    }
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

// A NUL byte would cut a text short where it becomes a process's argument, an environment
// value or a path, so Git or the system would act on its first part alone. Only the arguments
// whose command checks the bytes itself, with its own sentence, may carry one past here: a
// file's text to write and a patch for Git's standard input (contents, not names), and the
// folder of a repository to remember (refused with the other control characters).
struct OwnNulCheck {
  std::string_view command;  // empty: every command with this key
  std::string_view key;
};
constexpr std::array<OwnNulCheck, 3> kOwnNulChecks = {{
    {"", "content"},
    {"", "patch"},
    {"remember_repository", "path"},
}};
// Keys that name a file of the repository: their refusal is the one the file checks give.
constexpr std::array<std::string_view, 2> kFileKeys = {"filePath", "oldPath"};

std::optional<std::string> nul_refusal(std::string_view command, std::string_view key, std::string_view value) {
  if (value.find('\0') == std::string_view::npos) return std::nullopt;
  for (const OwnNulCheck& own : kOwnNulChecks)
    if (own.key == key && (own.command.empty() || own.command == command)) return std::nullopt;
  for (std::string_view file : kFileKeys)
    if (key == file) return std::string("El archivo seleccionado no tiene una ruta válida.");
  return std::string("El texto indicado contiene un byte NUL no válido.");
}

std::string invalid_type(const Json& v, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(v), expected);
}

Err arg_error(const CommandDef& def, std::string_view key, const std::string& detail) {
  return Err(ErrKind::Validation, fmt::format("invalid args `{}` for command `{}`: {}", key, def.name, detail));
}

// Reads an unsigned integer no larger than max; null result with detail on failure.
std::optional<std::uint64_t> read_uint(const Json& v, std::uint64_t max, std::string_view type, std::string& detail) {
  if (v.is_number_integer()) {
    // Parsed text keeps non-negative integers unsigned; values built in code may be signed.
    if (!v.is_number_unsigned() && v.get<std::int64_t>() < 0) {
      detail = fmt::format("invalid value: integer `{}`, expected {}", v.get<std::int64_t>(), type);
      return std::nullopt;
    }
    std::uint64_t n = v.get<std::uint64_t>();
    if (n <= max) return n;
    detail = fmt::format("invalid value: integer `{}`, expected {}", n, type);
  } else {
    detail = invalid_type(v, type);
  }
  return std::nullopt;
}

}  // namespace

Result<Args> decode_arguments(const CommandDef& def, const Json& args) {
  Args out;
  for (const ArgSpec& spec : def.args) {
    const Json* value = nullptr;
    if (args.is_object()) {
      auto it = args.find(spec.key);
      if (it != args.end()) value = &*it;
    }
    const bool optional = spec.type == ArgType::OptString || spec.type == ArgType::OptU8 ||
                          spec.type == ArgType::OptU64 || spec.type == ArgType::OptBool;
    if (value == nullptr || (optional && value->is_null())) {
      if (optional) {
        out.set(spec.key, std::monostate{});
        continue;
      }
      if (value == nullptr)
        return arg_error(def, spec.key, fmt::format("command {} missing required key {}", def.name, spec.key));
    }
    std::string detail;
    switch (spec.type) {
      case ArgType::String:
      case ArgType::Repo:
      case ArgType::GoneRepo:
      case ArgType::OptString:
        if (!value->is_string()) return arg_error(def, spec.key, invalid_type(*value, "a string"));
        if (auto refusal = nul_refusal(def.name, spec.key, value->get_ref<const std::string&>()))
          return Err(ErrKind::Validation, std::move(*refusal));
        if (auto refusal = path_argument_error(def.name, spec.key, value->get_ref<const std::string&>()))
          return Err(ErrKind::Validation, std::move(*refusal));
        if (spec.type == ArgType::GoneRepo && !is_absolute_path(value->get_ref<const std::string&>()))
          return Err(ErrKind::Validation, std::string(kRepositoryPathRefusal));
        out.set(spec.key, value->get<std::string>());
        break;
      case ArgType::Bool:
      case ArgType::OptBool:
        if (!value->is_boolean()) return arg_error(def, spec.key, invalid_type(*value, "a boolean"));
        out.set(spec.key, value->get<bool>());
        break;
      case ArgType::OptU8:
      case ArgType::U16:
      case ArgType::U64:
      case ArgType::OptU64: {
        std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
        std::string_view type = "u64";
        if (spec.type == ArgType::OptU8) max = 255, type = "u8";
        if (spec.type == ArgType::U16) max = 65535, type = "u16";
        auto n = read_uint(*value, max, type, detail);
        if (!n) return arg_error(def, spec.key, detail);
        out.set(spec.key, *n);
        break;
      }
      case ArgType::PlanList:
        // The items' form (objects or arrays, text fields) is read by the command itself, in
        // one place, before anything runs.
        if (!value->is_array()) return arg_error(def, spec.key, invalid_type(*value, "a sequence"));
        out.set(spec.key, Json(*value));
        break;
      case ArgType::Record:
        if (!value->is_object()) return arg_error(def, spec.key, invalid_type(*value, "a map"));
        out.set(spec.key, Json(*value));
        break;
    }
  }
  return out;
}

}  // namespace tw
