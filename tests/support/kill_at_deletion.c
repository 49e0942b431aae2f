/* Loaded into a Git run (LD_PRELOAD), kills that Git, and first the process that started it,
 * part way through its removal of one of its own folders: at the Nth file or folder it deletes
 * there, before that deletion, as a crash of the machine or a kill from outside would stop it.
 *
 *   TARNWICK_KILL_FOLDER  the folder's name ("rebase-merge"); the count starts when Git opens
 *                         that folder to read what it holds (it does so to remove it whole)
 *   TARNWICK_KILL_AT      N, counted from 1
 *   TARNWICK_KILL_MARK    a file written just before the kill, so a test knows it happened
 *   TARNWICK_KILL_COUNTER a file that keeps the count for every Git of the run (optional): the
 *                         count then starts at once, with the run's first deletion in the folder
 *                         (".git" takes every state file, lock and temporary object Git deletes),
 *                         and goes on in the Gits that Git starts (the `git commit` a rebase runs
 *                         for a step); the kill then takes the Gits above the one killed and the
 *                         process that started the first of them
 *
 * Only processes named "git" are touched; anything else the library is loaded into runs as
 * usual. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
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

/* The run's count with this deletion, kept in the counter file; 0 when it cannot be kept. */
static long shared_count(const char *counter) {
  int fd = open(counter, O_RDWR | O_CREAT, 0600);
  if (fd < 0) return 0;
  long count = 0;
  if (flock(fd, LOCK_EX) == 0) {
    char text[32] = {0};
    ssize_t got = pread(fd, text, sizeof text - 1, 0);
    if (got > 0) count = atol(text);
    ++count;
    int length = snprintf(text, sizeof text, "%ld\n", count);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text, (size_t)length, 0) != length) count = 0;
  }
  close(fd);
  return count;
}

/* The parent of `pid` and its name, read from /proc; 0 when it cannot be read. */
static pid_t parent_of(pid_t pid, char *name, size_t size) {
  char path[64], text[512];
  snprintf(path, sizeof path, "/proc/%ld/stat", (long)pid);
  int fd = open(path, O_RDONLY);
  if (fd < 0) return 0;
  ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  char *open_paren = strchr(text, '('), *close_paren = strrchr(text, ')');
  if (open_paren == NULL || close_paren == NULL || close_paren < open_paren) return 0;
  size_t length = (size_t)(close_paren - open_paren - 1);
  if (length >= size) length = size - 1;
  memcpy(name, open_paren + 1, length);
  name[length] = '\0';
  long parent = 0;
  char state = 0;
  if (sscanf(close_paren + 1, " %c %ld", &state, &parent) != 2) return 0;
  return (pid_t)parent;
}

/* Kills the Gits above this one and the process that started the first of them. */
static void kill_run_above(void) {
  char name[64];
  pid_t above = getppid();
  for (int depth = 0; above > 1 && depth < 16; ++depth) {
    pid_t next = parent_of(above, name, sizeof name);
    kill(above, SIGKILL);
    if (strcmp(name, "git") != 0) return;
    above = next;
  }
}

static void before_deletion(const char *path) {
  if (!counting || !is_git() || !in_folder(path)) return;
  const char *at = getenv("TARNWICK_KILL_AT");
  const char *counter = getenv("TARNWICK_KILL_COUNTER");
  if (at == NULL) return;
  const long count = counter != NULL && *counter != '\0' ? shared_count(counter) : ++deleted;
  if (count != atol(at)) return;
  const char *mark = getenv("TARNWICK_KILL_MARK");
  if (mark != NULL) {
    int fd = open(mark, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) close(fd);
  }
  if (counter != NULL && *counter != '\0')
    kill_run_above();
  else
    kill(getppid(), SIGKILL);
  kill(getpid(), SIGKILL);
}

/* With a counter file every deletion in the folder counts, from the run's start. */
__attribute__((constructor)) static void count_from_start(void) {
  const char *counter = getenv("TARNWICK_KILL_COUNTER");
  if (counter != NULL && *counter != '\0') counting = 1;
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
