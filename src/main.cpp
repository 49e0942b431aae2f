// Process entry: Git's password-prompt mode, or the desktop application.
#include <cstdio>
#include <cstdlib>

#include "app/askpass.h"
#include "shell/run_desktop_app.h"

int main(int argc, char** argv) {
  if (auto provider =
          tw::askpass_mode(std::getenv("TARNWICK_BITBUCKET_ASKPASS"), std::getenv("TARNWICK_GITLAB_ASKPASS"))) {
    const int status =
        tw::run_askpass_helper(*provider, argc > 1 ? argv[1] : nullptr, tw::load_stored_askpass_credential, stdout);
    std::_Exit(status);
  }
  tw::run_desktop_app(argc, argv);
}
