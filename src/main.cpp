// Process entry: Git's password-prompt mode, or the desktop application.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/askpass.h"
#include "shell/run_desktop_app.h"

int main(int argc, char** argv) {
  if (auto provider =
          tw::askpass_mode(std::getenv("TARNWICK_BITBUCKET_ASKPASS"), std::getenv("TARNWICK_GITLAB_ASKPASS"))) {
    // Git shows whatever this mode writes to standard error; the store's libraries may warn there.
    if (const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC); null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    const int status =
        tw::run_askpass_helper(*provider, argc > 1 ? argv[1] : nullptr, tw::load_stored_askpass_credential, stdout);
    std::_Exit(status);
  }
  tw::run_desktop_app(argc, argv);
}
