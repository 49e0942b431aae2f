// tarnwick-invoke [--window LABEL] NAME [JSON]
// Runs one backend command through the application's dispatcher and prints one JSON line:
// {"ok":VALUE} or {"error":"TEXT"}. Exit status 0 either way; 2 for usage errors.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "app/headless_app.h"

namespace {
int usage(const char* why) {
  std::fprintf(stderr, "tarnwick-invoke: %s\nusage: tarnwick-invoke [--window LABEL] NAME [JSON-ARGS]\n", why);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> window;
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "--window") == 0) {
    if (i + 1 >= argc) return usage("--window needs a label");
    window = argv[i + 1];
    i += 2;
  }
  if (i >= argc) return usage("missing command name");
  std::string name = argv[i++];
  tw::Json args = tw::Json::object();
  if (i < argc) {
    args = tw::Json::parse(argv[i++], nullptr, false);
    if (args.is_discarded()) return usage("the arguments are not valid JSON");
  }
  if (i < argc) return usage("too many arguments");

  tw::HeadlessApp app;
  tw::Result<tw::Json> result = app.call(name, std::move(args), window);
  tw::Json line = tw::Json::object();
  if (result) {
    line["ok"] = std::move(result).value();
  } else {
    line["error"] = result.error();
  }
  std::cout << line.dump(-1, ' ', false, tw::Json::error_handler_t::replace) << '\n';
  std::cout.flush();
  std::_Exit(0);  // tasks of other threads are dropped with the process
}
