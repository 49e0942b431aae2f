/* Loaded into a Git run (LD_PRELOAD), kills that Git, and first the process that started it,
 * part way through its removal of one of its own folders: at the Nth file or folder it deletes
 * there, before that deletion, as a crash of the machine or a kill from outside would stop it.
 *
 *   TARNWICK_KILL_FOLDER  the folder's name ("rebase-merge"); the count starts when Git opens
 *                         that folder to read what it holds (it does so to remove it whole)
 *   TARNWICK_KILL_AT      N, counted from 1
 *   TARNWICK_KILL_MARK    a file written just before the kill, so a test knows it happened
 *
 * Only processes named "git" are touched; anything else the library is loaded into runs as
 * usual. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int counting = 0;
static long deleted = 0;

static int is_git(void) { return strcmp(program_invocation_short_name, "git") == 0; }

/* Whether `path` is the folder or lies in it. */
static int in_folder(const char *path) {
  const char *name = getenv("TARNWICK_KILL_FOLDER");
  if (name == NULL || *name == '\0' || path == NULL) return 0;
  size_t length = strlen(name);
  for (const char *at = strstr(path, name); at != NULL; at = strstr(at + 1, name))
    if ((at == path || at[-1] == '/') && (at[length] == '\0' || at[length] == '/')) return 1;
  return 0;
}

static void before_deletion(const char *path) {
  if (!counting || !is_git() || !in_folder(path)) return;
  const char *at = getenv("TARNWICK_KILL_AT");
  if (at == NULL || ++deleted != atol(at)) return;
  const char *mark = getenv("TARNWICK_KILL_MARK");
  if (mark != NULL) {
    int fd = open(mark, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) close(fd);
  }
  kill(getppid(), SIGKILL);
  kill(getpid(), SIGKILL);
}

DIR *opendir(const char *path) {
  static DIR *(*real)(const char *) = NULL;
  if (real == NULL) real = (DIR * (*)(const char *)) dlsym(RTLD_NEXT, "opendir");
  if (is_git() && in_folder(path)) {
    const char *name = getenv("TARNWICK_KILL_FOLDER");
    size_t length = strlen(path), name_length = strlen(name);
    /* The folder itself, not one below it. */
    if (length >= name_length && strcmp(path + length - name_length, name) == 0) counting = 1;
  }
  return real(path);
}

int unlink(const char *path) {
  static int (*real)(const char *) = NULL;
  if (real == NULL) real = (int (*)(const char *))dlsym(RTLD_NEXT, "unlink");
  before_deletion(path);
  return real(path);
}

int rmdir(const char *path) {
  static int (*real)(const char *) = NULL;
  if (real == NULL) real = (int (*)(const char *))dlsym(RTLD_NEXT, "rmdir");
  before_deletion(path);
  return real(path);
}
