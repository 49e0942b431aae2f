// Kills the application at random moments of merges, rebases, continues, commits and stashes,
// then takes the way out the window offers, and counts the commits lost and the dead ends.
//
//   node tests/crash/kill_campaign.mjs [--rounds N] [--seed S] [--hostile] [--only NAME[,NAME...]] [--keep] [--reopen]
//                                      [--kill-git | --kill-git-share F] [--locks] [--verbose]
//                                      [--kill-at-deletion | --kill-at-deletion-share F]
//                                      [--edit-staged | --edit-staged-share F]
//                                      [--work-at-stop | --work-at-stop-share F]
//                                      [--calibration FILE] [--minutes M]
//
// A campaign runs 100 rounds, or --rounds N, or with --minutes M as many as start within M minutes
// (at most N of them when --rounds is given too).
//
// Each round builds a small repository, runs one command through the test command runner
// (build/tarnwick-invoke) in a process group of its own and kills that group with SIGKILL after
// a random pause, within the time the same command took once unharmed. Git, in a session of its
// own, goes on; the campaign waits until no process works in the repository any more. Then it
// does what the window would: it reads the pending merge and rebase and continues a stop that is
// ready (or, in a third of the rounds, aborts it), aborts one with conflicts, cleans up a failed
// one, and takes the offer to remove a stale lock when a refusal is of kind "locked" and carries
// it.
// When nothing is pending but a lock file stands, the user's next operation is refused by it;
// the campaign then takes that refusal's offer the same way.
//
// A round counts a commit lost when a branch is neither where it was before the command nor
// where the unharmed run left it (same messages, same trees, same number of commits), or when
// staged or stashed work is neither in the index, the work tree, a commit nor a stash. It counts
// a dead end when the way out fails, or leaves Git's operation state, a lock file or a temporary
// worktree behind. Git's hooks sleep a little and write to standard error, as a user's may.
//
// With --reopen the campaign does not wait for the killed run's Git: it reopens at once, as a
// user restarting the application would, while that Git still rewrites (its hooks sleep longer,
// so it usually does). The pending checks must then answer "waiting" and every way out must
// refuse with kind "locked" until that Git has ended; the campaign asks again (a bounded loop on
// that condition), then takes the way out, and once the repository is quiet reads the pending
// operations once more, as the window does when the watcher sees Git's last changes. Besides the
// commits lost and the dead ends it counts:
// - a changed message: the branch keeps its commits but a message differs from both the branch
//   before the command and the unharmed run's (a planned reword or squash lost);
// - a second Git started: while a process of the killed run still works in the repository or a
//   worktree of the application, a call of the way out starts a Git that writes (seen by scanning
//   the processes during the call), or answers without refusing while that process lives from
//   the call's start to its end, or Git answers that it rescheduled a step or could not lock a
//   reference.
// It also shows how many killed runs still had a process at work when reopened, and in how many
// rounds the way out had to wait (a "waiting" answer or a "locked" refusal saying Git works).
//
// With --kill-git Git dies with the application, as when a whole session ends: once the run's
// process group is killed, every process still working in the repository or a worktree of the
// application (Git, in its own session, and its hooks) is killed too, until none is left.
//
// With --locks, before each call of a way out (continue, skip, abort, clean-up) the campaign
// plants a stale lock file of every kind Git takes where none stands: index.lock, HEAD.lock,
// ORIG_HEAD.lock, MERGE_HEAD.lock, CHERRY_PICK_HEAD.lock, REBASE_HEAD.lock, AUTO_MERGE.lock and
// rebase-merge/git-rebase-todo.lock (where a rebase is kept) in the git folder of each work tree,
// packed-refs.lock and each branch's lock in the folder they share. The way out must refuse with
// kind "locked" naming one of them and change nothing in the repository or its work trees; the
// campaign removes the lock named as the user would (by hand, or with remove_stale_lock when
// list_lock_files says it is removable, as the window offers) and calls again, until the way out
// runs. It counts:
// - a refusal that changed something (files, index, references or Git's operation state);
// - a lock passed when the way out runs while a lock of its own work tree or a shared one stands,
//   or refuses without naming a lock that stands. An abort of an isolated operation (its
//   temporary worktree goes whole) and a clean-up (a record of ours, a temporary worktree) write
//   nothing of a work tree and may run beside any lock.
// Locks planted in another work tree's git folder are left to the way out and removed after it.
// With --reopen too, while the killed run's Git still works the way out refuses for that first
// (kind "locked", saying Git works): the locks go, and the way out is asked again once it waits
// no more; a refusal is held to changing nothing only when no process of the killed run works
// before or after it.
// In every mode a pending rebase Git left "interrupted" offers only the abort, which is taken;
// Git state left behind is counted apart as well as a dead end.
//
// With --kill-at-deletion-share F (a quarter unless told; every round with --kill-at-deletion),
// a round of a scenario whose command ends a rebase by removing Git's state folder (the rebase
// started in place or in a temporary worktree, plain or interactive, its continue, its skip and
// its abort) kills neither in a hook nor after a pause: build/libkill-at-deletion.so is loaded
// into the run (LD_PRELOAD) and kills Git, and the application with it, just before the N-th
// deletion of its removal of the `rebase-merge` folder, N chosen at random from 1 to 17 (the
// folder holds about 15 to 17 entries), as a crash of the machine would stop it there. Git
// writes a mark first; a run that ends without it (N past the folder's last entry, or a rebase
// that stopped on a conflict and removed nothing) is an unharmed completion, not a kill, and is
// counted apart. The way out is then taken and judged as in every other round.
//
// With --edit-staged-share F (a half unless told; every round where it applies with
// --edit-staged), once Git has ended after the kill, where Git keeps no operation of its own and
// no index.lock stands but a stranded result is staged (the index differs from HEAD at paths
// where it also differs from the index before the command: a merge killed before its commit, a
// pick or revert killed before its own), the user edits one of those files without staging it,
// writing bytes of their own (a file the result deletes is written again). The abort of such a
// stop refuses, before Git runs, with kind "would-overwrite" and a sentence naming the files; the
// window offers beside it the way out that keeps the index and the files as they are, and the
// campaign takes it: the clean-up of the merge's record (cleanup_merge_operation), or the pick
// ended where it stands (abort_cherry_pick with keepChanges). The edited file must then be found
// byte for byte like any other of the user's; a dead end is counted when no offered way out ends
// the operation. That user stages no work of their own in the round (below): it would change the
// index the stop is known by.
//
// Every run of build/tarnwick-invoke (the killed run, the ways out, the checks, the scenarios'
// set-up) is held to the row of the command it serves; a Git run beyond what the row declares is
// refused and named on standard error ("tarnwick-invoke: the command `…` ran `git …`, which
// writes … beyond what its row declares"). Each such line is counted as a breach of a row.
//
// In every mode the user works beside the operation, and a way out must never take a byte of it:
// - at the first stop the window shows (any pending operation but one Git still works on), the
//   user writes files of their own into their work tree: at paths the operation's steps create
//   that are not there yet (the first with that step's exact content, the second with notes of
//   their own) and one no step touches. Where Git then refuses because a file of the user's
//   stands in its way ("untracked working tree files would be overwritten"), the user moves the
//   files it names out of the repository, as its message asks, and the way out is asked again;
// - in half the rounds, once Git has ended after the kill, where Git keeps no operation of its
//   own (no rebase, no MERGE_HEAD, CHERRY_PICK_HEAD or REVERT_HEAD) and no index.lock stands, the
//   user stages work of their own (a new file and a change to base.txt), as after a merge stopped
//   with its result staged. Where Git keeps one, the user who works at a stop (below) stages there;
// - in a share of the rounds (--work-at-stop-share F, a half unless told; every round with
//   --work-at-stop), at a stop Git keeps (a rebase, a merge, a cherry-pick or a revert stopped, in
//   place or in the temporary worktree of an isolated operation, which the pending checks answer
//   as temporaryWorktreePath), with no Git at work and no index.lock there, the user works in the
//   folder the operation stopped in: stages a new file of their own (trabajo.txt), stages a change
//   to a tracked file that is as HEAD has it (at a rebase's stop or in a temporary worktree, in half
//   of those rounds, editing it again afterwards, so that only the index holds the staged version:
//   Git's abort and skip of a rebase reset every tracked file and an isolated operation's abort
//   removes its worktree, while a merge's or a pick's abort in the repository refuses, as Git's
//   `reset --merge` does, to reset a staged change edited again), and edits another such file
//   without staging it. The way out is then one that resets: the abort, or, in half the rounds at
//   a rebase's stop that offers it (not "interrupted"), the skip of its step. A skip leaves the
//   branch without that step, which the counts must not take for a commit lost: before it, the
//   repositories and the application's data are kept aside, a stand-in with the same files and
//   choices but no work of its own skips the same stop and goes on to the end, what it leaves is
//   one more accepted end of the round (branches, commits, HEAD), and everything is put back as it
//   was; where the stand-in finds no end, the user aborts instead;
// - once Git has ended after the kill (in the reopen mode, at the first look with no Git at work),
//   in every temporary worktree of the application's that stands, the user leaves an untracked
//   file, an ignored one (every scenario's repository ignores "*.ignorado") and a file in a folder
//   of their own, as a user who opened it from the worktree manager may; whatever way the worktree
//   then goes (a continue or a skip to the end, an abort, the pending check that finds the
//   operation finished, the clean-up), they must be found.
// A round counts user bytes lost when one of those files, written, staged or edited, is nowhere
// to be found afterwards: not in the work tree it was written in (the repository or a temporary
// worktree), its index, a branch, HEAD or a stash, not where the user moved it, and not in any
// folder, at any depth, of "tarnwick-apartados" in the Git folder (where a way out copies what the
// user did during a stop, and where the removal of a temporary worktree moves what Git did not
// write there, in the folder named after the operation's id), at its own path or, for a staged
// version the work tree no longer held, at that path with ".preparado" at its end.
// It counts HEAD left off its branch when, with no operation left in Git, HEAD is not on the
// branch that was checked out before the command (nor on the one the unharmed run leaves).
//
// The commands come from the command table (`tarnwick-invoke --table`): every row that says it
// writes is killed, each with a repository state and arguments that make it write (the
// scenarios below, by name, and `commandScenarios`, one per command). A writing row with no
// scenario stops the campaign before its first round, naming it, so a command added later is
// not forgotten. Git's hooks note each run in a file of the campaign's; the unharmed run of a
// scenario shows which hooks its command has Git run, and in three rounds of four the campaign
// holds Git in one of them (a hook and its n-th run, chosen at random) and kills the application
// there; otherwise, or when the command runs no hook, after a random pause. In a share of the
// rounds (--kill-git-share, a quarter unless told; all with --kill-git, none with --reopen) Git
// and its hooks are killed with it. Besides the counts above, every mode counts:
// - a false "ready" or "completed": a pending check answering "ready-to-continue" or
//   "completed" while the killed run's Git works throughout the call, or a way out answering
//   that it aborted or continued while Git's state of that operation stays once all is quiet;
// - a refusal that changed something: a call answering an error, with no process of the killed
//   run at work, that changed files, the index, references or Git's state files;
// - a commit lost also when a commit (by message and tree) that a branch, a tag or a stash held
//   before the command is held by none afterwards, unless the unharmed run drops it too (a
//   branch deleted, a stash dropped);
// - a duplicate commit, apart from the commits lost: a branch that holds every message it holds
//   before the command or where an unharmed run leaves it, and one of them on more commits than
//   either (a step applied twice).
// At the end it prints the figures of each scenario and their sums in a table, then the sums in
// words: the kills (inside hooks, at random, between deletions), Git killed too, the reopenings
// while Git still worked, the rounds with locks planted, what the user did (the rounds where they
// worked at a stop, and skipped it, and left files in a temporary worktree among it), the items
// checked (the user's files looked for byte for byte) and each count.
// A branch, HEAD, a worktree and the user's work may each end as before the command, as the
// unharmed run leaves them, or, where that run stops in an operation of Git's, as its way out
// leaves them; where the repository already starts stopped in one (a cherry-pick the user
// resolved and staged), also as that stop's abort leaves it, since the window offers the abort
// there too and a pick's abort drops what was never committed, as its confirmation says. The
// verbose log names the status and the way out taken ("ready-to-continue → abort_cherry_pick →
// …"): a third of the users abort a stop they could continue.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, readlinkSync, renameSync, rmSync, writeFileSync, existsSync, chmodSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const invokeProgram = join(root, 'build', 'tarnwick-invoke');
// Loaded into a run's Git, it kills Git and the application at a deletion of a folder's removal.
const killAtDeletionLibrary = join(root, 'build', 'libkill-at-deletion.so');

const options = {
  rounds: null,
  seed: Date.now() % 100000,
  hostile: false,
  only: null,
  keep: false,
  reopen: false,
  killGit: false,
  killGitShare: 0.25,
  locks: false,
  killAtDeletion: false,
  killAtDeletionShare: 0.25,
  editStaged: false,
  editStagedShare: 0.5,
  workAtStop: false,
  workAtStopShare: 0.5,
  verbose: false,
  calibration: null,
  minutes: null,
};
for (let i = 2; i < process.argv.length; i++) {
  const arg = process.argv[i];
  if (arg === '--rounds') options.rounds = Number(process.argv[++i]);
  else if (arg === '--seed') options.seed = Number(process.argv[++i]);
  else if (arg === '--hostile') options.hostile = true;
  else if (arg === '--only') options.only = process.argv[++i];
  else if (arg === '--keep') options.keep = true;
  else if (arg === '--reopen') options.reopen = true;
  else if (arg === '--kill-git') options.killGit = true;
  else if (arg === '--kill-git-share') options.killGitShare = Number(process.argv[++i]);
  else if (arg === '--locks') options.locks = true;
  else if (arg === '--kill-at-deletion') options.killAtDeletion = true;
  else if (arg === '--kill-at-deletion-share') options.killAtDeletionShare = Number(process.argv[++i]);
  else if (arg === '--edit-staged') options.editStaged = true;
  else if (arg === '--edit-staged-share') options.editStagedShare = Number(process.argv[++i]);
  else if (arg === '--work-at-stop') options.workAtStop = true;
  else if (arg === '--work-at-stop-share') options.workAtStopShare = Number(process.argv[++i]);
  else if (arg === '--verbose') options.verbose = true;
  else if (arg === '--calibration') options.calibration = process.argv[++i];
  else if (arg === '--minutes') options.minutes = Number(process.argv[++i]);
  else {
    console.error(`unknown argument ${arg}`);
    process.exit(2);
  }
}

// A small deterministic generator, so a seed replays a campaign's pauses and choices.
let state = options.seed >>> 0 || 1;
function random() {
  state ^= state << 13;
  state >>>= 0;
  state ^= state >>> 17;
  state ^= state << 5;
  state >>>= 0;
  return state / 4294967296;
}

const scratch = mkdtempSync(join(tmpdir(), 'tarnwick-kills.'));
const gitConfig = join(scratch, 'gitconfig');
writeFileSync(
  gitConfig,
  [
    '[user]',
    '\tname = Campaña',
    '\temail = campana@example.invalid',
    '[init]',
    '\tdefaultBranch = main',
    ...(options.hostile
      ? [
          '[commit]',
          '\tverbose = true',
          '\tcleanup = strip',
          '[diff]',
          '\tnoprefix = true',
          '\trenames = copies',
          '[color]',
          '\tui = always',
          '[core]',
          '\tquotePath = true',
          '[rerere]',
          '\tenabled = true',
          '\tautoUpdate = true',
          '[apply]',
          '\twhitespace = fix',
          '[branch]',
          '\tautoSetupMerge = always',
        ]
      : []),
    '',
  ].join('\n'),
);
const baseEnv = {
  ...process.env,
  GIT_CONFIG_GLOBAL: gitConfig,
  GIT_CONFIG_NOSYSTEM: '1',
  HOME: join(scratch, 'home'),
  XDG_DATA_HOME: join(scratch, 'data'),
  LC_ALL: 'C.UTF-8',
};
mkdirSync(baseEnv.HOME, { recursive: true });
// The campaign's own Git (building repositories, reading them, the user's): its hooks neither
// sleep nor note their runs, and the commits it makes have fixed dates, so a scenario's
// repository holds the same commits in every round.
const ownEnv = { ...baseEnv, KILLS_OWN_GIT: '1', GIT_AUTHOR_DATE: '1700000000 +0000', GIT_COMMITTER_DATE: '1700000000 +0000' };

function git(cwd, args, input) {
  const run = spawnSync('git', args, { cwd, env: ownEnv, input, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`git ${args.join(' ')} in ${cwd}: ${run.stderr}`);
  return run.stdout;
}
const gitOk = (cwd, args) => spawnSync('git', args, { cwd, env: ownEnv, encoding: 'utf8' }).status === 0;

// The files of the user's own that a work tree ignores (in the repository's exclude file).
const ignoredPattern = '*.ignorado';

function write(path, text) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, text);
}

// Hooks that keep Git busy a little and write to standard error after each step (those Git runs
// for every reference or index it writes only when held, so that a rebase does not crawl). Each
// run of a hook is noted in `runs` of the hook folder; when `hold` names it and the number of its run
// ("post-commit 2"), it writes `held` and waits there until `let-go` appears (the application
// killed), then goes on as the others do.
const hookNames = [
  'pre-commit',
  'prepare-commit-msg',
  'commit-msg',
  'post-commit',
  'pre-merge-commit',
  'post-merge',
  'pre-rebase',
  'post-rewrite',
  'post-checkout',
  'reference-transaction',
  'post-index-change',
  'pre-push',
];
const hookFolder = (repo) => join(scratch, 'hooks', repo.split('/').pop());
function hooks(repo) {
  const dir = hookFolder(repo);
  for (const file of ['runs', 'hold', 'held', 'let-go']) rmSync(join(dir, file), { force: true });
  const sleepers = ['pre-commit', 'commit-msg', 'post-commit', 'post-merge', 'post-rewrite', 'post-checkout'];
  for (const name of hookNames) {
    const pause = !sleepers.includes(name) ? '0' : options.reopen ? '0.$(( $$ % 3 + 1 ))' : '0.0$(( $$ % 5 + 1 ))';
    // Git writes what the reference-transaction and pre-push hooks read on their input.
    const input = ['reference-transaction', 'pre-push'].includes(name) ? 'cat >/dev/null\n' : '';
    write(
      join(dir, name),
      `#!/bin/sh\n${input}[ -n "$KILLS_OWN_GIT" ] && exit 0\necho "hook $0 $*" >&2\n` +
        `echo ${name} >> '${dir}/runs'\nrun=$(grep -cx ${name} '${dir}/runs')\n` +
        `if [ "$(cat '${dir}/hold' 2>/dev/null)" = "${name} $run" ]; then\n  : > '${dir}/held'\n` +
        `  while [ ! -e '${dir}/let-go' ]; do sleep 0.01; done\nfi\nsleep ${pause}\nexit 0\n`,
    );
    chmodSync(join(dir, name), 0o755);
  }
  git(repo, ['config', 'core.hooksPath', dir]);
}

// The hooks Git ran since the last call, each with the number of its run: "post-commit 1", ...
function hookRuns(repo) {
  const path = join(hookFolder(repo), 'runs');
  const names = existsSync(path) ? readFileSync(path, 'utf8').split('\n').filter(Boolean) : [];
  const seen = {};
  return names.map((name) => `${name} ${(seen[name] = (seen[name] ?? 0) + 1)}`);
}
function resetHookRuns(repo, hold = null) {
  const dir = hookFolder(repo);
  for (const file of ['runs', 'held', 'let-go']) rmSync(join(dir, file), { force: true });
  if (hold) writeFileSync(join(dir, 'hold'), hold);
  else rmSync(join(dir, 'hold'), { force: true });
}

function commitFile(repo, file, text, message) {
  write(join(repo, file), text);
  git(repo, ['add', '--', file]);
  git(repo, ['commit', '-q', '--no-verify', '-m', message]);
}

// main with two commits of its own after the fork; topic with `count` commits on other files
// (or, with `clash`, its second commit changing main's file; with `rewrite`, its last commit
// changing the file its first one added, so a step's content differs from the tip's). The
// repository ignores "*.ignorado" files in every work tree (its own exclude file), as a user's
// may ignore their logs.
function forked(name, { count = 5, clash = false, rewrite = false } = {}) {
  const repo = join(scratch, 'repos', name);
  mkdirSync(repo, { recursive: true });
  git(repo, ['init', '-q', '-b', 'main']);
  write(join(repo, '.git', 'info', 'exclude'), `${ignoredPattern}\n`);
  commitFile(repo, 'base.txt', 'base\n', 'Base');
  git(repo, ['branch', 'topic']);
  commitFile(repo, 'main-1.txt', 'uno\n', 'Main uno');
  commitFile(repo, 'shared.txt', 'main\n', 'Main compartido');
  git(repo, ['checkout', '-q', 'topic']);
  for (let i = 1; i <= count; i++) {
    if (clash && i === 2) commitFile(repo, 'shared.txt', 'topic\n', `Topic ${i}`);
    else if (rewrite && i === count) commitFile(repo, 'topic-1.txt', 'topic 1, reescrito\n', `Topic ${i}`);
    else commitFile(repo, `topic-${i}.txt`, `topic ${i}\n`, `Topic ${i}`);
  }
  git(repo, ['checkout', '-q', 'main']);
  hooks(repo);
  return repo;
}

// The breaches of a row the runs of tarnwick-invoke name on their standard error since the last
// look: a Git run refused because it writes beyond what the row of its command declares.
let breaches = [];
const breachLine = /^tarnwick-invoke: (the command `.*beyond what its row declares.*)$/;
function noteBreaches(text) {
  for (const line of String(text ?? '').split('\n')) {
    const found = breachLine.exec(line);
    if (found) breaches.push(found[1]);
  }
}
function takeBreaches() {
  const found = breaches;
  breaches = [];
  return found;
}

function invoke(name, args, { group = false, env = {} } = {}) {
  const child = spawn(invokeProgram, ['--journal', name, JSON.stringify(args)], {
    env: { ...baseEnv, ...env },
    detached: group,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let err = '';
  child.stderr.on('data', (d) => (err += d));
  // Closed once every holder of its output has ended: its breaches are noted then.
  child.closed = new Promise((resolve) => child.on('close', () => resolve(noteBreaches(err))));
  return child;
}

function invokeNow(name, args) {
  const run = spawnSync(invokeProgram, ['--journal', name, JSON.stringify(args)], { env: baseEnv, encoding: 'utf8' });
  noteBreaches(run.stderr);
  try {
    return JSON.parse(run.stdout.trim().split('\n').pop());
  } catch {
    return { error: `no answer: ${run.stdout} ${run.stderr}`, kind: 'none' };
  }
}

function finished(child) {
  return new Promise((resolve) => child.on('exit', () => resolve()));
}

// Processes (other than ourselves) whose working folder is in one of `folders`.
function workersIn(folders) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      const cwd = readlinkSync(`/proc/${entry}/cwd`);
      if (folders.some((folder) => cwd === folder || cwd.startsWith(folder + '/'))) found.push(Number(entry));
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// A live process's parent, start, program name and arguments (after the program); null once
// it is gone or a zombie.
function processInfo(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const close = stat.lastIndexOf(')');
    const fields = stat.slice(close + 2).split(' ');
    if (fields[0] === 'Z' || fields[0] === 'X') return null;
    const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
    if (args.at(-1) === '') args.pop();
    return { pid, ppid: Number(fields[1]), start: fields[19], comm: stat.slice(stat.indexOf('(') + 1, close), args: args.slice(1) };
  } catch {
    return null;
  }
}

// The live processes (other than ourselves) working in one of `folders`.
function processesIn(folders) {
  return workersIn(folders).map(processInfo).filter(Boolean);
}

function descendsFrom(info, ancestor) {
  let pid = info.ppid;
  for (let depth = 0; depth < 32 && pid > 1; depth++) {
    if (pid === ancestor) return true;
    const parent = processInfo(pid);
    if (!parent) return false;
    pid = parent.ppid;
  }
  return false;
}

// Git's pure readers, as the backend counts them: they change nothing a merge or a rebase keeps.
const readers = new Set(
  ('--version blame cat-file check-attr check-ignore check-ref-format cherry count-objects describe diff diff-files ' +
    'diff-index diff-tree for-each-ref grep log ls-files ls-tree merge-base merge-tree name-rev range-diff rev-list ' +
    'rev-parse shortlog show show-ref status var version').split(' '),
);
function writingGit(info) {
  if (info.comm !== 'git' && !info.comm.startsWith('git-')) return false;
  const args = info.args;
  let at = 0;
  while (at < args.length && args[at].startsWith('-')) at += args[at] === '-c' || args[at] === '-C' ? 2 : 1;
  const command = args[at];
  const form = args[at + 1];
  if (command === undefined || readers.has(command)) return false;
  if (command === 'worktree') return form !== 'list';
  if (command === 'stash') return form !== 'list' && form !== 'show';
  if (command === 'branch') return form !== '--show-current';
  if (command === 'config') return !args.slice(at + 1).some((arg) => ['--get', '--get-all', '--get-regexp', '--list', '-l'].includes(arg));
  return true;
}
// A process in a line, Git's own "-c" settings left out.
const describe = (info) =>
  `${info.pid} ${info.comm} ${info.args.filter((arg, i, all) => arg !== '-c' && all[i - 1] !== '-c').join(' ')}`.slice(0, 160);

// The calls that change the repository: none may run while the killed run's Git still works.
const wayOutCalls = /^(continue_|skip_|abort_|cleanup_|remove_stale_lock)/;
// Git's refusal over untracked files in its way, each named on a line of its own after it.
const inTheWay = /untracked working tree files would be overwritten/;
// Whether an answer is that refusal: its sentence is the application's own, with Git's words
// as its detail.
const refusedOverFiles = (answer) => [answer?.error, answer?.detail].some((text) => typeof text === 'string' && inTheWay.test(text));
const stillWorking = /todavía está trabajando/;

// Runs one command through the dispatcher as the reopened window would, watching the processes
// in the repository while it runs. A process there that was there when the call began, or descends
// from one that was, is the killed run's (nothing else of ours runs meanwhile). Notes a second Git
// in `watch.second`.
async function call(name, args, watch) {
  const atStart = processesIn(watch.folders);
  // With no process of the killed run left, a refusal must change nothing.
  const before = atStart.length === 0 ? fingerprint(watch.repo) : null;
  const child = spawn(invokeProgram, ['--journal', name, JSON.stringify(args)], { env: baseEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (d) => (out += d));
  child.stderr.on('data', (d) => (err += d));
  let done = false;
  const closed = new Promise((resolve) => child.on('close', () => resolve((done = true))));
  // The killed run's: a process there at the start, or one it started since. A process whose line
  // of parents cannot be read to its end (one of them exiting meanwhile) is neither the call's nor
  // proven theirs, and is left out.
  const killedRun = (info) => atStart.some((old) => old.pid === info.pid || descendsFrom(info, old.pid));
  while (!done) {
    const now = processesIn(watch.folders);
    const theirs = now.filter((info) => !descendsFrom(info, child.pid) && killedRun(info));
    const writer = now.find((info) => descendsFrom(info, child.pid) && writingGit(info));
    if (writer && theirs.length > 0)
      watch.second.push(`${name} started ${describe(writer)} while the killed run's ${theirs.map(describe).join('; ')} worked`);
    await pause(4);
  }
  await closed;
  noteBreaches(err);
  const atEnd = processesIn(watch.folders).filter((info) => atStart.some((old) => old.pid === info.pid && old.start === info.start));
  let answer;
  try {
    answer = JSON.parse(out.trim().split('\n').pop());
  } catch {
    answer = { error: `no answer: ${out} ${err}`, kind: 'none' };
  }
  const text = JSON.stringify(answer);
  // Git's own stop over a file of the user's in its way moves its step back, as Git does.
  if (before && answer.error && !refusedOverFiles(answer) && processesIn(watch.folders).length === 0) {
    const after = fingerprint(watch.repo);
    const changed = after.filter((entry) => !before.includes(entry)).concat(before.filter((entry) => !after.includes(entry)));
    if (changed.length > 0)
      watch.touched.push(`${name} refused (${answer.kind}: ${answer.error.slice(0, 120)}) and changed ${changed.map((e) => e.split('\n')[0]).join(', ').slice(0, 400)}`);
  }
  const status = answer.ok?.status ?? answer.ok?.operation?.status;
  if (/^get_pending_/.test(name) && atEnd.length > 0 && ['ready-to-continue', 'completed'].includes(status))
    watch.falseDone.push(`${name} answered ${status} while the killed run's ${atEnd.map(describe).join('; ')} worked throughout`);
  // A step Git put back because a file of the user's stood in its way is Git's own refusal.
  if (/cannot lock ref/.test(text) || (/It has been rescheduled/.test(text) && !inTheWay.test(text)))
    watch.second.push(`${name} answered ${text.slice(0, 300)}`);
  if (wayOutCalls.test(name) && atStart.length > 0) {
    const working = atEnd.length > 0 ? `while the killed run's ${atEnd.map(describe).join('; ')} worked throughout` : `as the killed run's ${atStart.map(describe).join('; ')} ended`;
    if (!answer.error && atEnd.length > 0) watch.second.push(`${name} ran, not refused, ${working}`);
    else if (!answer.error) watch.notes.push(`${name} ran ${working}`);
    else if (answer.kind !== 'locked') watch.notes.push(`${name} refused with kind ${answer.kind}, not locked, ${working}`);
  }
  return answer;
}

// Kills every process working in one of `folders` (Git in its own session, its hooks) until
// none is left. The number of processes found at first.
async function killAllIn(folders) {
  const first = workersIn(folders).length;
  for (let i = 0; i < 2000; i++) {
    const pids = workersIn(folders);
    if (pids.length === 0) return first;
    for (const pid of pids) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // gone meanwhile
      }
    }
    await pause(5);
  }
  throw new Error('a process in the repository outlives SIGKILL');
}

async function quiet(folders) {
  for (let i = 0; i < 6000; i++) {
    if (workersIn(folders).length === 0) return;
    await new Promise((r) => setTimeout(r, 10));
  }
  throw new Error('Git still works after a minute');
}

// What a branch looks like, without its commits' dates: message and tree of each commit from
// `base` (exclusive) to the tip, and the number of parents of the tip.
// Sorted, since the order of commits made within one second depends on the clock.
function shape(repo, rev, base) {
  const raw = git(repo, ['log', '--format=%B%x01%T%x01%P%x02', `${base}..${rev}`]);
  // Each parent by its tree, read in one run of Git.
  const parents = [...new Set(raw.split('\x02').flatMap((entry) => (entry.split('\x01')[2] ?? '').split(/\s+/).filter(Boolean)))];
  const trees = new Map(
    parents.length === 0
      ? []
      : git(repo, ['log', '--no-walk=unsorted', '--format=%H %T', ...parents])
          .split('\n')
          .filter(Boolean)
          .map((line) => line.split(' ')),
  );
  const log = raw.replace(/[0-9a-f]{40}/g, (hash) => trees.get(hash) ?? hash);
  return log
    .split('\x02')
    .map((entry) => entry.trim())
    .filter(Boolean)
    .sort()
    .join('\n--\n');
}

// A squash and a reword among the picks of topic's four commits.
function interactivePlan(repo) {
  const hashes = git(repo, ['rev-list', '--reverse', 'main~2..topic']).trim().split('\n');
  const plan = [
    { hash: hashes[0], action: 'pick' },
    { hash: hashes[1], action: 'squash' },
    { hash: hashes[2], action: 'reword', message: 'Topic tres, reescrito' },
    { hash: hashes[3], action: 'pick' },
  ];
  return ['interactive_rebase', { repoPath: repo, sourceBranch: 'topic', baseBranch: 'main', plan }];
}

// An isolated rebase or merge of the application's that stopped on its conflict in shared.txt in
// its temporary worktree: the conflict resolved and staged there, the operation's id kept in
// `scenario` for its command (the same in every round: each copies the same template).
function resolveInWorktree(scenario, repo, what) {
  const pending = invokeNow(`get_pending_${what}`, { repoPath: repo });
  const operation = pending.ok?.operation ?? pending.ok;
  const folder = operation?.temporaryWorktreePath;
  if (!operation?.operationId || !folder || operation.status !== 'conflicted')
    throw new Error(`no ${what} stopped in a temporary worktree: ${JSON.stringify(pending)}`);
  write(join(folder, 'shared.txt'), 'resuelto\n');
  git(folder, ['add', '--', 'shared.txt']);
  scenario.operationId = operation.operationId;
}

const scenarios = {
  'merge-in-place': {
    setup: () => forked('m', { count: 3 }),
    command: (repo) => ['merge_branches', { repoPath: repo, sourceBranch: 'topic', targetBranch: 'main' }],
    watch: ['main'],
  },
  'merge-isolated': {
    setup: () => {
      const repo = forked('mi', { count: 3 });
      git(repo, ['checkout', '-q', '-b', 'other', 'main~1']);
      return repo;
    },
    command: (repo) => ['merge_branches', { repoPath: repo, sourceBranch: 'topic', targetBranch: 'main' }],
    watch: ['main'],
  },
  'merge-continue': {
    setup: () => {
      const repo = forked('mc', { count: 3, clash: true });
      const started = invokeNow('merge_branches', { repoPath: repo, sourceBranch: 'topic', targetBranch: 'main' });
      if (!existsSync(join(repo, '.git', 'MERGE_HEAD'))) throw new Error(`no conflict: ${JSON.stringify(started)}`);
      write(join(repo, 'shared.txt'), 'resuelto\n');
      git(repo, ['add', '--', 'shared.txt']);
      return repo;
    },
    command: (repo) => ['continue_merge', { repoPath: repo }],
    watch: ['main'],
  },
  'rebase-in-place': {
    setup: () => {
      const repo = forked('r', { count: 5, rewrite: true });
      git(repo, ['checkout', '-q', 'topic']);
      return repo;
    },
    command: (repo) => ['rebase_branches', { repoPath: repo, sourceBranch: 'topic', baseBranch: 'main' }],
    watch: ['topic'],
  },
  'rebase-isolated': {
    setup: () => forked('ri', { count: 5, rewrite: true }),
    command: (repo) => ['rebase_branches', { repoPath: repo, sourceBranch: 'topic', baseBranch: 'main' }],
    watch: ['topic'],
  },
  'rebase-interactive': {
    setup: () => {
      const repo = forked('rx', { count: 4, rewrite: true });
      git(repo, ['checkout', '-q', 'topic']);
      return repo;
    },
    command: interactivePlan,
    watch: ['topic'],
  },
  'rebase-interactive-isolated': {
    setup: () => forked('rxi', { count: 4, rewrite: true }),
    command: interactivePlan,
    watch: ['topic'],
  },
  'rebase-continue': {
    setup: () => {
      const repo = forked('rc', { count: 4, clash: true, rewrite: true });
      git(repo, ['checkout', '-q', 'topic']);
      const started = invokeNow('rebase_branches', { repoPath: repo, sourceBranch: 'topic', baseBranch: 'main' });
      if (!existsSync(join(repo, '.git', 'rebase-merge'))) throw new Error(`no conflict: ${JSON.stringify(started)}`);
      write(join(repo, 'shared.txt'), 'resuelto\n');
      git(repo, ['add', '--', 'shared.txt']);
      return repo;
    },
    command: (repo) => ['continue_rebase', { repoPath: repo }],
    watch: ['topic'],
    // The branch before the command is the original topic, which the rebase's abort restores.
    before: (repo) => git(repo, ['rev-parse', 'ORIG_HEAD']).trim(),
  },
  // The same stops in a temporary worktree: main is not checked out, so the application runs
  // the operation there; the conflict is resolved and staged in that worktree.
  'rebase-continue-isolated': {
    setup: () => {
      const repo = forked('rci', { count: 4, clash: true, rewrite: true });
      invokeNow('rebase_branches', { repoPath: repo, sourceBranch: 'topic', baseBranch: 'main' });
      resolveInWorktree(scenarios['rebase-continue-isolated'], repo, 'rebase');
      return repo;
    },
    command: (repo) => ['continue_rebase', { repoPath: repo, operationId: scenarios['rebase-continue-isolated'].operationId }],
    watch: ['topic'],
  },
  'merge-continue-isolated': {
    setup: () => {
      const repo = forked('mci', { count: 3, clash: true });
      git(repo, ['checkout', '-q', '-b', 'other', 'main~1']);
      invokeNow('merge_branches', { repoPath: repo, sourceBranch: 'topic', targetBranch: 'main' });
      resolveInWorktree(scenarios['merge-continue-isolated'], repo, 'merge');
      return repo;
    },
    command: (repo) => ['continue_merge', { repoPath: repo, operationId: scenarios['merge-continue-isolated'].operationId }],
    watch: ['main'],
  },
  commit: {
    setup: () => {
      const repo = forked('c', { count: 1 });
      for (const file of ['a.txt', 'b.txt', 'c.txt']) write(join(repo, file), `${file}\n`);
      git(repo, ['add', '--', 'a.txt', 'b.txt', 'c.txt']);
      return repo;
    },
    command: (repo) => [
      'commit_changes',
      { repoPath: repo, message: '#42: arreglo\n\nDetalle', identityName: 'Campaña', identityEmail: 'campana@example.invalid' },
    ],
    watch: ['main'],
    work: true,
  },
  stash: {
    setup: () => {
      const repo = forked('s', { count: 1 });
      write(join(repo, 'base.txt'), 'cambiado\n');
      write(join(repo, 'nuevo.txt'), 'nuevo\n');
      git(repo, ['add', '--', 'nuevo.txt']);
      return repo;
    },
    command: (repo) => ['create_stash', { repoPath: repo, message: 'guardado' }],
    watch: [],
    work: true,
  },
};

// The commands the scenarios above run, by scenario.
const namedCommands = {
  'merge-in-place': 'merge_branches',
  'merge-isolated': 'merge_branches',
  'merge-continue': 'continue_merge',
  'rebase-in-place': 'rebase_branches',
  'rebase-isolated': 'rebase_branches',
  'rebase-interactive': 'interactive_rebase',
  'rebase-interactive-isolated': 'interactive_rebase',
  'rebase-continue': 'continue_rebase',
  'rebase-continue-isolated': 'continue_rebase',
  'merge-continue-isolated': 'continue_merge',
  commit: 'commit_changes',
  stash: 'create_stash',
};

// The repository of a command's scenario: `forked`'s main and topic, main with a folder of its
// own ("dir"), "atras" one commit behind main, "otra" one behind topic, "choca" adding shared.txt
// as main does with other content (a conflict with main), the tag v1 on main~1; if asked, a
// remote ("origin", holding main and otra as solo-remota, main's upstream), a linked worktree on
// "enlazada", a stash. `f` gives the hashes and paths the arguments need.
function commandRepo(name, { remote = false, linked = false, stashed = false } = {}) {
  const repo = forked(name, { count: 3 });
  commitFile(repo, 'dir/d.txt', 'd\n', 'Main carpeta');
  git(repo, ['branch', 'atras', 'main~1']);
  git(repo, ['branch', 'otra', 'topic~1']);
  git(repo, ['tag', 'v1', 'main~1']);
  git(repo, ['checkout', '-q', '-b', 'choca', 'main~3']);
  commitFile(repo, 'shared.txt', 'choca\n', 'Choca compartido');
  git(repo, ['checkout', '-q', 'main']);
  const f = { repo, remote: `${repo}-remote.git`, linked: `${repo}-enlazada`, fresh: `${repo}-nuevo` };
  if (remote) {
    git(repo, ['init', '-q', '--bare', f.remote]);
    git(repo, ['remote', 'add', 'origin', f.remote]);
    git(repo, ['push', '-q', 'origin', 'main', 'otra:solo-remota']);
    git(repo, ['fetch', '-q', 'origin']);
    git(repo, ['branch', '-q', '--set-upstream-to', 'origin/main', 'main']);
  }
  if (linked) git(repo, ['worktree', 'add', '-q', '-b', 'enlazada', f.linked, 'main~1']);
  if (stashed) {
    write(join(repo, 'base.txt'), 'base, guardada\n');
    write(join(repo, 'guardado.txt'), 'guardado\n');
    git(repo, ['add', '--', 'guardado.txt']);
    git(repo, ['stash', 'push', '-q', '-m', 'guardado']);
  }
  f.head = git(repo, ['rev-parse', 'main']).trim();
  f.parent = git(repo, ['rev-parse', 'main~1']).trim();
  f.topic = git(repo, ['rev-parse', 'topic']).trim();
  return f;
}

const hunk = 'diff --git a/base.txt b/base.txt\n--- a/base.txt\n+++ b/base.txt\n@@ -1 +1 @@\n-base\n+base, editada\n';
const editBase = (f) => write(join(f.repo, 'base.txt'), 'base, editada\n');
// Git stopped on a conflict in shared.txt: a merge of choca, or a cherry-pick of it.
const gitStops = (f, args) => {
  if (gitOk(f.repo, args)) throw new Error(`git ${args.join(' ')} did not stop`);
  return f;
};
// An operation of the application's, stopped on its conflict.
const appStops = (f, name, args, folder) => {
  const answer = invokeNow(name, { repoPath: f.repo, ...args });
  if (!existsSync(join(f.repo, '.git', folder))) throw new Error(`${name} did not stop: ${JSON.stringify(answer)}`);
  return f;
};

// One scenario for every command of the table that writes and that no scenario above runs:
// `repo` builds its repository (commandRepo's, with what the command needs), `args` its
// arguments. Ours: the records of isolated operations a killed run left ("failed").
const commandScenarios = {
  stage_file: { repo: (f) => editBase(f), args: () => ({ filePath: 'base.txt', oldPath: null, markersConfirmed: false }) },
  unstage_file: {
    repo: (f) => {
      write(join(f.repo, 'nuevo.txt'), 'nuevo\n');
      git(f.repo, ['add', '--', 'nuevo.txt']);
    },
    args: () => ({ filePath: 'nuevo.txt', oldPath: null }),
  },
  unstage_all_files: {
    repo: (f) => {
      editBase(f);
      write(join(f.repo, 'nuevo.txt'), 'nuevo\n');
      git(f.repo, ['add', '--', 'nuevo.txt', 'base.txt']);
    },
    args: () => ({}),
  },
  discard_file: { repo: editBase, args: () => ({ filePath: 'base.txt', oldPath: null, kind: 'modified' }) },
  apply_file_hunk: { repo: editBase, args: () => ({ filePath: 'base.txt', oldPath: null, patch: hunk, reverse: false }) },
  discard_file_hunk: { repo: editBase, args: () => ({ filePath: 'base.txt', oldPath: null, patch: hunk }) },
  change_repository_folder: {
    repo: (f) => write(join(f.repo, 'dir', 'd.txt'), 'd, editado\n'),
    args: () => ({ folderPath: 'dir', action: 'stash' }),
  },
  resolve_conflict: {
    repo: (f) => gitStops(f, ['merge', '-q', 'choca']),
    args: () => ({ filePath: 'shared.txt', side: 'ours' }),
  },
  write_conflict_result: {
    repo: (f) => gitStops(f, ['merge', '-q', 'choca']),
    args: () => ({ filePath: 'shared.txt', content: 'resuelto\n' }),
  },
  edit_commit_message: { args: (f) => ({ commitHash: f.head, message: 'Main carpeta, editado' }) },
  apply_stash: { stashed: true, args: () => ({ reference: 'stash@{0}', restoreIndex: false }) },
  pop_stash: { stashed: true, args: () => ({ reference: 'stash@{0}', restoreIndex: true }) },
  drop_stash: { stashed: true, args: () => ({ reference: 'stash@{0}' }) },
  revert_commit: { args: (f) => ({ commitHash: f.head, mainline: null }) },
  cherry_pick_commit: { args: (f) => ({ commitHash: f.topic }) },
  continue_cherry_pick: {
    repo: (f) => {
      gitStops(f, ['cherry-pick', 'choca']);
      write(join(f.repo, 'shared.txt'), 'resuelto\n');
      git(f.repo, ['add', '--', 'shared.txt']);
    },
    args: () => ({}),
  },
  abort_cherry_pick: { repo: (f) => gitStops(f, ['cherry-pick', 'choca']), args: () => ({}) },
  reset_to_commit: { repo: editBase, args: (f) => ({ commitHash: f.parent, mode: 'mixed' }) },
  create_branch: { args: () => ({ name: 'nueva', startPoint: null }) },
  rename_branch: { args: () => ({ currentName: 'otra', newName: 'renombrada' }) },
  checkout_branch: { args: () => ({ name: 'otra' }) },
  checkout_remote_branch: { remote: true, args: () => ({ remoteBranch: 'origin/solo-remota' }) },
  delete_branch: { args: () => ({ name: 'atras' }) },
  set_branch_upstream: { remote: true, args: () => ({ branchName: 'otra', upstream: 'origin/main' }) },
  delete_remote_branch: { remote: true, args: () => ({ remoteName: 'origin', branchName: 'solo-remota' }) },
  create_tag: { args: (f) => ({ name: 'v2', message: 'Versión dos', targetCommitHash: f.head, annotated: true }) },
  delete_tag: { args: () => ({ name: 'v1' }) },
  add_remote: { remote: true, args: (f) => ({ name: 'otro', url: f.remote, pushUrl: null }) },
  update_remote: { remote: true, args: () => ({ oldName: 'origin', newName: 'origen', fetchUrl: null, pushUrl: null }) },
  delete_remote: { remote: true, args: () => ({ name: 'origin' }) },
  fetch_repository: {
    remote: true,
    repo: (f) => {
      git(f.repo, ['push', '-q', 'origin', 'topic:nueva-remota', 'main~1:refs/heads/main', '--force']);
    },
    args: () => ({}),
  },
  pull_repository: {
    remote: true,
    repo: (f) => {
      // origin's main one commit ahead of ours.
      const tree = git(f.repo, ['rev-parse', 'topic^{tree}']).trim();
      const ahead = git(f.repo, ['commit-tree', tree, '-p', 'main', '-m', 'Remota adelante']).trim();
      git(f.repo, ['push', '-q', 'origin', `${ahead}:refs/heads/main`]);
    },
    args: () => ({}),
  },
  push_repository: {
    remote: true,
    repo: (f) => commitFile(f.repo, 'local.txt', 'local\n', 'Local adelante'),
    args: () => ({}),
  },
  publish_branch: { remote: true, args: () => ({ remoteName: 'origin', branchName: 'otra', upstream: null }) },
  create_worktree: { args: (f) => ({ path: f.fresh, branch: 'rama-nueva', startPoint: null, createBranch: true }) },
  create_detached_worktree: { args: (f) => ({ path: f.fresh, commitHash: f.head }) },
  switch_worktree_branch: { linked: true, args: (f) => ({ path: f.linked, branch: 'otra' }) },
  remove_worktree: { linked: true, args: (f) => ({ path: f.linked }) },
  fast_forward_branch: { args: () => ({ sourceBranch: 'main', targetBranch: 'atras' }) },
  merge_branch: { args: () => ({ sourceBranch: 'topic' }) },
  abort_merge: {
    repo: (f) => appStops(f, 'merge_branches', { sourceBranch: 'choca', targetBranch: 'main' }, 'MERGE_HEAD'),
    args: () => ({ operationId: null }),
  },
  skip_rebase: {
    repo: (f) => {
      git(f.repo, ['checkout', '-q', '-b', 'choca-larga', 'choca']);
      commitFile(f.repo, 'choca-2.txt', 'choca 2\n', 'Choca dos');
      appStops(f, 'rebase_branches', { sourceBranch: 'choca-larga', baseBranch: 'main' }, 'rebase-merge');
    },
    args: () => ({ operationId: null }),
  },
  abort_rebase: {
    repo: (f) => {
      git(f.repo, ['checkout', '-q', 'choca']);
      appStops(f, 'rebase_branches', { sourceBranch: 'choca', baseBranch: 'main' }, 'rebase-merge');
    },
    args: () => ({ operationId: null }),
  },
  cleanup_merge_operation: { repo: (f) => failedOperation(f, 'merge'), args: (f) => ({ operationId: f.operationId }) },
  cleanup_rebase_operation: { repo: (f) => failedOperation(f, 'rebase'), args: (f) => ({ operationId: f.operationId }) },
  force_push_rebase: {
    remote: true,
    repo: (f) => {
      git(f.repo, ['push', '-q', '--set-upstream', 'origin', 'topic']);
      git(f.repo, ['checkout', '-q', 'topic']);
      const rebased = invokeNow('rebase_branches', { repoPath: f.repo, sourceBranch: 'topic', baseBranch: 'main' });
      if (rebased.error) throw new Error(`rebase before the push: ${JSON.stringify(rebased)}`);
    },
    args: () => ({}),
  },
};

// An isolated merge or rebase of topic the application started and a kill left "failed": the
// run killed (Git with it) in a hook before its first commit, its temporary worktree then taken away.
function failedOperation(f, what) {
  const name = what === 'merge' ? 'merge_branches' : 'rebase_branches';
  const args = what === 'merge' ? { sourceBranch: 'topic', targetBranch: 'atras' } : { sourceBranch: 'topic', baseBranch: 'main' };
  resetHookRuns(f.repo, what === 'merge' ? 'pre-merge-commit 1' : 'pre-rebase 1');
  const killed = spawnSync('sh', ['-c', `"$0" --journal ${name} '${JSON.stringify({ repoPath: f.repo, ...args })}' & pid=$!; ` +
    `while [ ! -e '${hookFolder(f.repo)}/held' ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done; kill -9 $pid`, invokeProgram], { env: baseEnv });
  if (killed.error) throw killed.error;
  noteBreaches(killed.stderr);
  for (const pid of workersIn([f.repo, join(scratch, 'data')])) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // gone meanwhile
    }
  }
  resetHookRuns(f.repo);
  const pending = invokeNow(`get_pending_${what}`, { repoPath: f.repo });
  const operation = pending.ok?.operation ?? pending.ok;
  f.operationId = operation?.operationId;
  if (!f.operationId) throw new Error(`no ${what} left: ${JSON.stringify(pending)}`);
  if (operation.status !== 'failed') {
    // Its worktree gone by hand: the record alone is left, and it turns "failed".
    for (const tree of linkedTrees(f.repo)) if (tree.top) rmSync(tree.top, { recursive: true, force: true });
    const again = invokeNow(`get_pending_${what}`, { repoPath: f.repo });
    const status = (again.ok?.operation ?? again.ok)?.status;
    if (status !== 'failed') throw new Error(`the ${what} left is not failed: ${JSON.stringify(again)}`);
  }
  return f;
}

for (const [command, scenario] of Object.entries(commandScenarios)) {
  scenarios[command] = {
    setup: () => {
      const f = commandRepo(command.replaceAll('_', '-'), scenario);
      scenario.repo?.(f);
      scenarios[command].f = f;
      return f.repo;
    },
    command: (repo) => [command, { repoPath: repo, ...scenario.args(scenarios[command].f) }],
    // Every branch, and the stash.
    watch: null,
    base: (repo) => git(repo, ['rev-list', '--max-parents=0', 'main']).trim(),
    work: true,
    table: true,
  };
  namedCommands[command] = command;
}

// The served command table. Every command it says writes must have a scenario here, but for the
// checks that settle what they find (the pending checks, the status), which every scenario runs
// after its kill.
const tableRows = JSON.parse(spawnSync(invokeProgram, ['--table'], { encoding: 'utf8' }).stdout);
{
  const rows = tableRows;
  const covered = new Set(Object.values(namedCommands));
  const writing = rows
    .filter((row) => (row.writes === undefined || row.writes !== 'nothing') && !row.settles)
    .map((row) => row.name);
  const missing = writing.filter((name) => !covered.has(name));
  if (rows.some((row) => row.writes === undefined)) {
    console.error('the command table does not say what its rows write (tarnwick-invoke --table gives no "writes")');
    process.exit(2);
  }
  if (missing.length > 0) {
    console.error(`writing commands with no scenario in the kill campaign: ${missing.join(', ')}`);
    process.exit(2);
  }
}

// The work in flight, as a content fingerprint: the index and work tree blobs of every path,
// plus the stashes' trees (work is kept if it is in any of them, or in HEAD).
function workPlaces(repo) {
  const places = new Set();
  const add = (text) => places.add(text);
  for (const file of ['a.txt', 'b.txt', 'c.txt', 'base.txt', 'nuevo.txt', 'guardado.txt', 'shared.txt', 'dir/d.txt']) {
    const path = join(repo, file);
    if (existsSync(path)) add(`${file}:${blobOf(readFileSync(path))}`);
  }
  const indexed = spawnSync('git', ['ls-files', '-s'], { cwd: repo, env: ownEnv, encoding: 'utf8' }).stdout;
  for (const line of indexed.split('\n').filter(Boolean)) {
    const [meta, file] = line.split('\t');
    add(`${file}:${meta.split(' ')[1]}`);
  }
  for (const rev of ['HEAD', ...git(repo, ['stash', 'list', '--format=%H']).split('\n').filter(Boolean)]) {
    for (const tree of [rev, `${rev}^2`, `${rev}^3`]) {
      const listing = spawnSync('git', ['ls-tree', '-r', tree], { cwd: repo, env: ownEnv, encoding: 'utf8' });
      if (listing.status !== 0) continue;
      for (const line of listing.stdout.split('\n').filter(Boolean)) {
        const [meta, file] = line.split('\t');
        add(`${file}:${meta.split(' ')[2]}`);
      }
    }
  }
  return places;
}

// Git's state left in the repository: an operation's files, lock files, and more worktrees than
// `trees` (the main one and those the scenario keeps).
function leftovers(repo, trees = 1) {
  const found = [];
  const gitDir = join(repo, '.git');
  const states = ['rebase-merge', 'rebase-apply', 'MERGE_HEAD', 'CHERRY_PICK_HEAD', 'REVERT_HEAD', 'sequencer', 'MERGE_MSG', 'REBASE_HEAD'];
  for (const name of states)
    if (existsSync(join(gitDir, name))) found.push(name);
  const locks = spawnSync('find', [gitDir, '-name', '*.lock'], { encoding: 'utf8' }).stdout.split('\n').filter(Boolean);
  found.push(...locks.map((path) => path.slice(repo.length + 1)));
  const worktrees = git(repo, ['worktree', 'list', '--porcelain']).split('\n').filter((l) => l.startsWith('worktree '));
  if (worktrees.length > trees) found.push(`${worktrees.length - trees} worktree(s)`);
  return found;
}

// The git folders of the repository's linked work trees, with each one's top.
function linkedTrees(repo) {
  const folder = join(repo, '.git', 'worktrees');
  if (!existsSync(folder)) return [];
  return readdirSync(folder).map((id) => {
    const gitDir = join(folder, id);
    let top = null;
    try {
      top = dirname(readFileSync(join(gitDir, 'gitdir'), 'utf8').trim());
    } catch {
      // a worktree record without its pointer
    }
    return { gitDir, top };
  });
}

// Plants a stale lock of every kind where none stands: each work tree's own in its git folder,
// packed-refs' and each branch's in the shared one. A lock "concerns" the way out when it is
// shared or stands in the git folder of the work tree where the operation runs (a linked one for
// an isolated operation, the repository's own otherwise).
const ownLocks = ['index', 'HEAD', 'ORIG_HEAD', 'MERGE_HEAD', 'CHERRY_PICK_HEAD', 'REBASE_HEAD', 'AUTO_MERGE'].map((file) => `${file}.lock`);
function plantLocks(repo, isolated, writes) {
  const common = join(repo, '.git');
  const planted = [];
  const plant = (path, concerned) => {
    if (existsSync(path) || !existsSync(dirname(path))) return;
    writeFileSync(path, '');
    planted.push({ path, concerned: concerned && writes });
  };
  for (const [gitDir, concerned] of [[common, !isolated], ...linkedTrees(repo).map((tree) => [tree.gitDir, isolated])]) {
    for (const name of ownLocks) plant(join(gitDir, name), concerned);
    if (existsSync(join(gitDir, 'rebase-merge', 'git-rebase-todo')))
      plant(join(gitDir, 'rebase-merge', 'git-rebase-todo.lock'), concerned);
  }
  plant(join(common, 'packed-refs.lock'), true);
  for (const ref of git(repo, ['for-each-ref', '--format=%(refname)', 'refs/heads']).split('\n').filter(Boolean))
    plant(join(common, `${ref}.lock`), true);
  return planted;
}

// What a refused call must leave as it was: every file of the repository and of its linked work
// trees (Git's objects, logs and lock files left out) and each work tree's index entries.
function fingerprint(repo) {
  const entries = [];
  const walk = (folder, label) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      const name = `${label}/${entry.name}`;
      if (entry.isDirectory()) {
        if (!['objects', 'logs'].includes(entry.name) || !label.endsWith('.git')) walk(path, name);
      } else if (!entry.name.endsWith('.lock') && entry.name !== 'index') {
        let text = '';
        try {
          text = readFileSync(path);
        } catch {
          // gone meanwhile
        }
        entries.push(`${name} ${createHash('sha1').update(text).digest('hex')}`);
      }
    }
  };
  const tops = [repo, ...linkedTrees(repo).map((tree) => tree.top).filter((top) => top && existsSync(top))];
  tops.forEach((top, i) => {
    walk(top, `tree${i}`);
    const staged = spawnSync('git', ['ls-files', '-s'], { cwd: top, env: { ...ownEnv, GIT_OPTIONAL_LOCKS: '0' }, encoding: 'utf8' });
    entries.push(`tree${i} index:\n${staged.stdout}`);
  });
  return entries;
}

const lockNamed = (sentence) => /«([^»]+)»/.exec(sentence)?.[1] ?? null;
// The path of a lock as a refusal names it (from ".git/" on, or whole).
const lockPath = (repo, name) => (name.startsWith('/') ? name : join(repo, name));

// Takes away the lock a refusal named as the user would: through the window's offer where
// list_lock_files says it may be removed, by hand otherwise. `how`: "planted" or "left".
async function removeNamedLock(repo, named, how, ask, log) {
  const offer = await ask('list_lock_files', { repoPath: repo });
  const listed = (offer.ok ?? []).find((one) => one.name === named);
  if (listed?.removable && !listed.held) {
    const removed = await ask('remove_stale_lock', { repoPath: repo, lockName: named });
    log.push(`${how} ${named}: remove_stale_lock → ${JSON.stringify(removed)}`);
  }
  rmSync(lockPath(repo, named), { force: true });
}

// A way out called with stale locks planted: each refusal must be of kind "locked", name a lock
// that stands and change nothing; the lock is removed as the user would and the call made again.
// Faults go to `watch.touched` (a refusal changed something) and `watch.gate` (the way out ran,
// or refused otherwise, while a lock that concerns it stood).
async function throughLocks(repo, isolated, name, args, ask, log, watch) {
  const writes = !name.startsWith('cleanup_') && !(isolated && name.startsWith('abort_'));
  const planted = plantLocks(repo, isolated, writes);
  if (planted.length > 0 && watch) watch.planted = true;
  const clear = () => planted.forEach((lock) => rmSync(lock.path, { force: true }));
  for (let tries = 0; tries <= planted.length + 2; tries++) {
    const standing = planted.filter((lock) => existsSync(lock.path));
    const concerned = standing.filter((lock) => lock.concerned).map((lock) => lock.path.slice(repo.length + 1));
    // In the reopen mode the killed run's Git may still change the repository meanwhile: a
    // refusal is held to changing nothing only when no process of it works before or after.
    const busy = () => (watch?.folders ? processesIn(watch.folders).length > 0 : false);
    const busyBefore = busy();
    const before = fingerprint(repo);
    const answer = await ask(name, args);
    if (!answer.error) {
      if (concerned.length > 0) watch?.gate.push(`${name} ran while ${concerned.join(', ')} stood`);
      clear();
      return answer;
    }
    const named = answer.kind === 'locked' ? lockNamed(answer.error) : null;
    if (answer.kind === 'locked' && stillWorking.test(answer.error) && !standing.some((one) => one.path === lockPath(repo, named ?? ''))) {
      // The killed run's Git still at work (reopened at once): the way out refuses for it, as it
      // must, before any lock counts; the caller waits for that Git and asks again.
      clear();
      return answer;
    }
    const after = fingerprint(repo);
    const changed = after.filter((entry) => !before.includes(entry)).concat(before.filter((entry) => !after.includes(entry)));
    // As in every other call: Git's own stop over a file of the user's in its way (a continue that
    // went on and met it at a later step) moves that step back, as Git does, and is no refusal.
    if (changed.length > 0 && !refusedOverFiles(answer) && !busyBefore && !busy()) {
      const what = changed.map((entry) => entry.split('\n')[0]).join(', ');
      watch.touched.push(`${name} refused (${answer.kind}: ${answer.error.slice(0, 120)}) and changed ${what.slice(0, 400)}`);
    }
    const lock = named && standing.find((one) => one.path === lockPath(repo, named));
    if (lock) {
      if (stillWorking.test(answer.error)) log.push(`note: planted ${named} read as held by a Git at work`);
      await removeNamedLock(repo, named, 'planted', ask, log);
      continue;
    }
    if (named && existsSync(lockPath(repo, named))) {
      // A lock the killed Git left itself (none was planted where one stood): the refusal names
      // it rightly; it goes as the user would take it away, and the way out is asked again.
      await removeNamedLock(repo, named, 'left', ask, log);
      continue;
    }
    if (concerned.length > 0) {
      // Not refused by a lock that stands: what the way out answers without the locks decides.
      watch.gate.push(`${name} answered ${answer.kind}: ${answer.error.slice(0, 160)} while ${concerned.join(', ')} stood`);
      clear();
      return ask(name, args);
    }
    clear();
    return answer;
  }
  clear();
  watch.gate.push(`${name} refused more often than locks were planted`);
  return ask(name, args);
}

// The stale-lock offer the refusal carries, when the backend has one.
const tableNames = new Set(tableRows.map((row) => row.name));

// Git's id of a file's content.
const blobOf = (bytes) => createHash('sha1').update(Buffer.concat([Buffer.from(`blob ${bytes.length}\0`), bytes])).digest('hex');

// Git's own operation in the work tree at `repo`: a rebase, or a merge.
const gitOperationIn = (repo) => ['rebase-merge', 'rebase-apply', 'MERGE_HEAD'].some((name) => existsSync(join(repo, '.git', name)));

// The files the steps of the operation add to `branch` after `base`, in the order of the steps,
// each with the content the step that adds it gives (a later step may change it).
function stepFiles(repo, base, branch) {
  const files = [];
  for (const commit of git(repo, ['rev-list', '--reverse', `${base}..refs/heads/${branch}`]).split('\n').filter(Boolean)) {
    const added = git(repo, ['diff-tree', '-r', '-z', '--no-commit-id', '--name-only', '--no-renames', '--diff-filter=A', commit]);
    for (const path of added.split('\0').filter(Boolean))
      files.push({ path, bytes: spawnSync('git', ['show', `${commit}:${path}`], { cwd: repo, env: ownEnv }).stdout });
  }
  return files;
}

// The user of one round, working beside the operation in their own work tree: the files they
// write at the first stop and the work they stage after the kill, and where they move files of
// theirs that Git refuses to overwrite; the work they stage and edit during a stop before a way
// out that resets, and the files they leave in a temporary worktree.
class User {
  constructor(repo, round, steps) {
    this.repo = repo;
    this.round = round;
    this.steps = steps;
    // Each file of the user's: its path in `root` (the repository, or a temporary worktree), its
    // bytes, and how the user came to write it.
    this.files = [];
    this.wroteAtStop = false;
    this.staged = false;
    this.movedAny = false;
    this.abortsReady = false;
    // Whether this user works during a stop Git keeps (the round's draw), whether the way out then
    // is a rebase's skip rather than the abort, and whether the change they stage is edited again
    // afterwards; the folder they worked in, the way out still to take ("skip" or "abort"), the one
    // taken, and what the same stop skipped without the user's work leaves (read by `readEnd`).
    this.worksAtStop = false;
    this.skipsAtStop = false;
    this.editsAgainAtStop = false;
    this.workedAtStop = null;
    this.resetting = null;
    this.tookAtStop = null;
    this.skipEnd = null;
    this.readEnd = null;
    // The temporary worktrees the user left files of their own in.
    this.leftIn = null;
    // Whether this user edits a file of a stranded result (the round's draw), whether they have
    // looked for one since Git ended, the file edited, and whether a way out that keeps changes
    // was taken for it.
    this.editsStaged = false;
    this.lookedForStaged = false;
    this.edited = null;
    this.keptChanges = false;
    // The index before the command, path → "mode blob".
    this.indexBefore = new Map();
    this.away = join(scratch, 'moved-by-user', String(round));
  }

  keep(path, text, how, root = this.repo) {
    const bytes = Buffer.from(text);
    write(join(root, path), bytes);
    this.files.push({ path, bytes, how, root });
  }

  // During a stop Git keeps in `folder` (the repository, or the temporary worktree of an isolated
  // operation), with no Git at work and no index.lock there: a new file of the user's staged, a
  // change to a tracked file staged, and another tracked file edited without staging. At a
  // rebase's stop or in a temporary worktree, in some rounds, the staged change is edited again
  // afterwards, so that only the index holds the staged version: Git's abort and skip of a rebase
  // reset every tracked file, an isolated operation's abort removes its worktree whole, and the way
  // out keeps both. (A merge's or a pick's abort in the repository, Git's `reset --merge`, refuses
  // to reset a file whose staged change has unstaged changes on top, and the way out says so before
  // Git runs: no user of the campaign's does that there.) The tracked files are ones that are clean
  // there (as HEAD has them, no conflict), so that no work of the scenario's or the operation's is
  // written over.
  workAtStop(folder, what, log) {
    this.workedAtStop = folder;
    const run = (args) => spawnSync('git', ['-c', 'color.ui=false', ...args], { cwd: folder, env: ownEnv, encoding: 'utf8' });
    const clean = ['base.txt', 'main-1.txt', 'dir/d.txt'].filter(
      (path) =>
        existsSync(join(folder, path)) &&
        run(['ls-tree', 'HEAD', '--', path]).stdout.trim() !== '' &&
        run(['status', '--porcelain', '-z', '--untracked-files=no', '--', path]).stdout === '',
    );
    const first = this.files.length;
    const where = folder === this.repo ? 'the repository' : `the temporary worktree ${folder.slice(scratch.length + 1)}`;
    this.keep('trabajo.txt', `trabajo nuevo del usuario durante la parada, ronda ${this.round}\n`, 'a new file staged at a stop', folder);
    const toStage = ['trabajo.txt'];
    if (clean[0]) {
      this.keep(clean[0], `${clean[0]} cambiado y preparado durante la parada, ronda ${this.round}\n`, 'a change staged at a stop', folder);
      toStage.push(clean[0]);
    }
    const added = run(['add', '--', ...toStage]);
    if (added.status !== 0) log.push(`user could not stage at the stop: ${added.stderr.trim()}`);
    if (clean[0] && this.editsAgainAtStop && (what === 'rebase' || folder !== this.repo))
      this.keep(clean[0], `${clean[0]} editado otra vez tras prepararlo, ronda ${this.round}\n`, 'edited again after staging at a stop', folder);
    if (clean[1]) this.keep(clean[1], `${clean[1]} editado sin preparar durante la parada, ronda ${this.round}\n`, 'an unstaged edit at a stop', folder);
    log.push(
      `user worked at the stop in ${where}: ${this.files.slice(first).map((file) => `${file.path} (${file.how})`).join(', ')}; ` +
        `the way out: ${this.resetting}`,
    );
  }

  // Once, at the first look with no Git at work: in every temporary worktree of the application's
  // that stands, an untracked file, an ignored one and a file in a folder of the user's own, as a
  // user who opened the worktree from the worktree manager may leave them.
  leaveInWorktrees(log) {
    if (this.leftIn) return;
    const data = join(scratch, 'data');
    const tops = linkedTrees(this.repo)
      .map((tree) => tree.top)
      .filter((top) => top && top.startsWith(`${data}/`) && existsSync(join(top, '.git')));
    this.leftIn = tops;
    for (const top of tops) {
      this.keep('notas-del-usuario.txt', `notas del usuario en el worktree temporal, ronda ${this.round}\n`, 'untracked in a temporary worktree', top);
      this.keep('registro-usuario.ignorado', `registro del usuario, ignorado, ronda ${this.round}\n`, 'ignored in a temporary worktree', top);
      this.keep('borrador-usuario/idea.md', `# Idea del usuario\n\nronda ${this.round}\n`, "in a folder of the user's in a temporary worktree", top);
      log.push(`user left notas-del-usuario.txt, registro-usuario.ignorado (ignored), borrador-usuario/idea.md in ${top.slice(scratch.length + 1)}`);
    }
  }

  // At the first stop: at paths the steps create that are not there yet, the first with that
  // step's exact content, the second with notes of the user's; and a file no step touches.
  writeAtStop(log) {
    this.wroteAtStop = true;
    const first = this.files.length;
    const missing = this.steps.filter((step) => !existsSync(join(this.repo, step.path)));
    if (missing[0]) this.keep(missing[0].path, missing[0].bytes, "a step's exact content");
    if (missing[1]) this.keep(missing[1].path, `notas del usuario sobre ${missing[1].path}\n`, 'notes at a step path');
    this.keep('notas-usuario.txt', `notas propias del usuario, ronda ${this.round}\n`, 'notes');
    log.push(`user wrote ${this.files.slice(first).map((file) => `${file.path} (${file.how})`).join(', ')} during the stop`);
  }

  // After the kill, where Git keeps no operation (a pick's state included) and no index.lock
  // stands: work of the user's, staged (a new file, and a change to base.txt unless the
  // scenario's own work holds it).
  stageWork(log, scenarioWork) {
    if (this.staged || gitStateIn(this.repo) || existsSync(join(this.repo, '.git', 'index.lock'))) return;
    this.staged = true;
    // Never over a file the user edited and left unstaged.
    const changeBase = !scenarioWork && this.edited !== 'base.txt';
    const paths = ['preparado.txt', ...(changeBase ? ['base.txt'] : [])];
    this.keep('preparado.txt', `trabajo preparado por el usuario, ronda ${this.round}\n`, 'staged');
    if (changeBase) this.keep('base.txt', `base cambiada por el usuario, ronda ${this.round}\n`, 'staged');
    const added = spawnSync('git', ['add', '--', ...paths], { cwd: this.repo, env: ownEnv, encoding: 'utf8' });
    log.push(added.status === 0 ? `user staged ${paths.join(', ')}` : `user could not stage: ${added.stderr.trim()}`);
  }

  // Once, the first time it is asked after Git has ended, where Git keeps no operation (a pick's
  // state included) and no index.lock stands: when a stranded result is staged (the index
  // differs from HEAD at paths where it also differs from the index before the command), the user
  // edits one of those files without staging it (one the result deletes is written again).
  editStagedResult(log) {
    if (!this.editsStaged || this.lookedForStaged) return;
    if (gitStateIn(this.repo) || existsSync(join(this.repo, '.git', 'index.lock'))) return;
    this.lookedForStaged = true;
    const listed = spawnSync('git', ['diff', '--cached', '-z', '--name-status', '--no-renames', 'HEAD', '--'], {
      cwd: this.repo,
      env: { ...ownEnv, GIT_OPTIONAL_LOCKS: '0' },
      encoding: 'utf8',
    });
    if (listed.status !== 0) return;
    const fields = listed.stdout.split('\0');
    const staged = [];
    for (let i = 0; i + 1 < fields.length; i += 2) staged.push(fields[i + 1]);
    const indexNow = indexEntries(this.repo);
    const mine = new Set(this.files.map((file) => file.path));
    const candidates = staged.filter((path) => !mine.has(path) && indexNow.get(path) !== this.indexBefore.get(path));
    if (candidates.length === 0) return;
    const path = candidates[Math.floor(random() * candidates.length)];
    this.edited = path;
    this.keep(path, `cambio del usuario sobre el resultado preparado en ${path}, ronda ${this.round}\n`, 'edited over a staged result');
    log.push(`user edited ${path}, which the stranded result staged (of ${candidates.join(', ')}), without staging it`);
  }

  // Git refused because files stand in its way: those of the user's it names go out of the
  // repository, as its message asks. Whether any was moved.
  moveNamed(text, log) {
    const named = [];
    let listing = false;
    for (const line of text.split('\n')) {
      if (inTheWay.test(line)) listing = true;
      else if (listing && /^\s/.test(line) && line.trim() !== '') named.push(line.trim());
      else listing = false;
    }
    const mine = this.files.filter((file) => file.root === this.repo && named.includes(file.path) && existsSync(join(this.repo, file.path)));
    for (const file of mine) {
      mkdirSync(dirname(join(this.away, file.path)), { recursive: true });
      renameSync(join(this.repo, file.path), join(this.away, file.path));
    }
    if (mine.length > 0) log.push(`user moved ${mine.map((file) => file.path).join(', ')} out of Git's way`);
    if (mine.length > 0) this.movedAny = true;
    return mine.length > 0;
  }

  // Whether a way out set files aside in the folder it names.
  setAside() {
    return existsSync(join(this.repo, '.git', 'tarnwick-apartados'));
  }

  // The user's files found nowhere: not in the work tree they were written in, its index, HEAD, a
  // branch or a stash, not where the user moved them, not in a folder a way out set files aside
  // in: any folder, at any depth, of "tarnwick-apartados", at the file's own path there or, for a
  // staged version the work tree no longer held, at that path with ".preparado" at its end.
  lost() {
    const repo = this.repo;
    const same = (path, bytes) => {
      try {
        return readFileSync(path).equals(bytes);
      } catch {
        return false;
      }
    };
    const aside = join(repo, '.git', 'tarnwick-apartados');
    const asideFolders = [];
    const walk = (folder) => {
      for (const entry of readdirSync(folder, { withFileTypes: true }))
        if (entry.isDirectory()) {
          asideFolders.push(join(folder, entry.name));
          walk(join(folder, entry.name));
        }
    };
    if (existsSync(aside)) walk(aside);
    const revs = ['HEAD', ...git(repo, ['for-each-ref', '--format=%(refname)', 'refs/heads']).split('\n').filter(Boolean)];
    for (const stash of git(repo, ['stash', 'list', '--format=%H']).split('\n').filter(Boolean)) revs.push(stash, `${stash}^2`, `${stash}^3`);
    // Every path and blob the index and those commits hold, read once when first asked.
    let held = null;
    const note = (text, blobAt) => {
      for (const line of text.split('\n').filter(Boolean)) {
        const [meta, path] = line.split('\t');
        held.add(`${path}:${meta.split(' ')[blobAt]}`);
      }
    };
    const inGit = (path, blob) => {
      if (!held) {
        held = new Set();
        // The index of the repository, and of each temporary worktree the user wrote in that stands.
        for (const root of new Set([repo, ...this.files.map((file) => file.root)]))
          if (existsSync(join(root, '.git'))) note(spawnSync('git', ['ls-files', '-s'], { cwd: root, env: ownEnv, encoding: 'utf8' }).stdout, 1);
        for (const rev of revs) {
          const listed = spawnSync('git', ['ls-tree', '-r', rev], { cwd: repo, env: ownEnv, encoding: 'utf8' });
          if (listed.status === 0) note(listed.stdout, 2);
        }
      }
      return held.has(`${path}:${blob}`);
    };
    return this.files.filter(
      (file) =>
        !same(join(file.root, file.path), file.bytes) &&
        !(file.root === repo && same(join(this.away, file.path), file.bytes)) &&
        !asideFolders.some((folder) => same(join(folder, file.path), file.bytes) || same(join(folder, `${file.path}.preparado`), file.bytes)) &&
        !inGit(file.path, blobOf(file.bytes)),
    );
  }
}

// The index's entries, path → "mode blob" (stage 0 and conflict stages alike, the last seen).
function indexEntries(repo) {
  const entries = new Map();
  const listed = spawnSync('git', ['ls-files', '-s', '-z'], { cwd: repo, env: { ...ownEnv, GIT_OPTIONAL_LOCKS: '0' }, encoding: 'utf8' });
  for (const line of listed.stdout.split('\0').filter(Boolean)) {
    const [meta, path] = line.split('\t');
    const [mode, blob] = meta.split(' ');
    entries.set(path, `${mode} ${blob}`);
  }
  return entries;
}

// The branch HEAD is on, or for a rebase Git keeps, the branch it rewrites; null when detached.
function headBranch(repo) {
  const attached = spawnSync('git', ['symbolic-ref', '-q', 'HEAD'], { cwd: repo, env: ownEnv, encoding: 'utf8' });
  if (attached.status === 0) return attached.stdout.trim();
  const rewritten = join(repo, '.git', 'rebase-merge', 'head-name');
  return existsSync(rewritten) ? readFileSync(rewritten, 'utf8').trim() : null;
}

// The statuses of a stop whose abort the window offers (a rebase's skip too, but where Git lost
// or half applied a step: "interrupted" offers only the abort).
const resettable = ['conflicted', 'ready-to-continue', 'rebasing', 'merging', 'interrupted'];

// The folder a pending operation stopped in: its temporary worktree when it has one (none when
// that is gone), the repository otherwise.
function stopFolder(repo, operation) {
  const temporary = operation.temporaryWorktreePath ?? operation.operation?.temporaryWorktreePath ?? null;
  if (temporary) return existsSync(join(temporary, '.git')) ? temporary : null;
  return repo;
}

// The git folder of the work tree at `folder` (a linked worktree's from its ".git" file).
function gitDirOf(folder) {
  const dotGit = join(folder, '.git');
  try {
    const pointer = /^gitdir: (.*)$/m.exec(readFileSync(dotGit, 'utf8'));
    return pointer ? pointer[1].trim() : dotGit;
  } catch {
    return dotGit;
  }
}

// Whether Git keeps an operation of its own in the work tree at `folder` (a rebase, a merge, a
// cherry-pick or a revert) with no index.lock standing there.
function gitKeepsOperationIn(folder) {
  const gitDir = gitDirOf(folder);
  const kept = ['rebase-merge', 'rebase-apply', 'MERGE_HEAD', 'CHERRY_PICK_HEAD', 'REVERT_HEAD'].some((name) => existsSync(join(gitDir, name)));
  return kept && !existsSync(join(gitDir, 'index.lock'));
}

// What the same stop skipped without the user's work leaves, so that a branch the skip leaves
// without the step it passed over is judged against it: the repositories and the application's
// data as they stand are kept aside, a stand-in user (the same files at the same paths, the same
// choices, no work at the stop) skips and goes on to the end as the round's user would, the end
// is read, and everything is put back as it was. None when the stand-in found no end.
async function skipReference(repo, isolated, user, log) {
  const kept = join(scratch, 'before-skip');
  const folders = ['repos', 'data'];
  rmSync(kept, { recursive: true, force: true });
  mkdirSync(kept, { recursive: true });
  for (const folder of folders)
    if (existsSync(join(scratch, folder))) spawnSync('cp', ['-a', join(scratch, folder), join(kept, folder)]);
  const standIn = new User(repo, user.round, user.steps);
  standIn.files = user.files.filter((file) => file.root === repo);
  standIn.wroteAtStop = true;
  standIn.lookedForStaged = true;
  standIn.leftIn = [];
  standIn.abortsReady = user.abortsReady;
  standIn.resetting = 'skip';
  standIn.away = join(scratch, 'moved-by-stand-in');
  const ran = [];
  let end = null;
  try {
    const ended = await wayOut(repo, ran, null, isolated, standIn, true);
    await quiet([repo, join(scratch, 'data')]);
    if (ended && standIn.tookAtStop === 'skip_rebase') end = user.readEnd();
  } catch (error) {
    ran.push(`failed: ${error.message}`);
  }
  for (const folder of folders) {
    rmSync(join(scratch, folder), { recursive: true, force: true });
    if (existsSync(join(kept, folder))) spawnSync('cp', ['-a', join(kept, folder), join(scratch, folder)]);
  }
  for (const folder of [kept, standIn.away]) rmSync(folder, { recursive: true, force: true });
  log.push(`the same stop skipped without the user's work (then put back as it was): ${end ? 'ended' : 'no end, or no skip taken'}`);
  log.push(...ran.map((line) => `  stand-in: ${line}`));
  return end;
}

// `watch`, in the reopen mode: the folders to watch and the second Gits and notes found. A
// pending operation Git still works on, or a refusal saying so, is asked again, up to two minutes.
// `user` writes files of their own at the first stop and moves those Git refuses to overwrite,
// leaves files in a temporary worktree, and may work during a stop Git keeps and then abort or
// skip. `plain`: no locks planted (the stand-in of a skip's reference).
async function wayOut(repo, log, watch = null, isolated = false, user = null, plain = false) {
  const ask = (name, args) => (watch ? call(name, args, watch) : Promise.resolve(invokeNow(name, args)));
  // The way out last taken, named in the log beside the status that offered it.
  let taken = null;
  const take = (name, args) => {
    taken = name;
    return options.locks && !plain ? throughLocks(repo, isolated, name, args, ask, log, watch) : ask(name, args);
  };
  let waits = 0;
  let said = '';
  const wait = async (why) => {
    if (waits === 0) log.push(`waiting: ${why}`);
    if (watch) watch.waited = true;
    waits++;
    await pause(50);
    return waits <= 2400;
  };
  // An abort the user's edit of a stranded result stops (kind "would-overwrite", the files named):
  // the window offers beside it the way out that keeps the index and the files as they are, the
  // clean-up of a merge's record or the pick ended where it stands, and the user takes it.
  const abortOrKeep = async (what, args, id) => {
    const answer = await take(`abort_${what}`, args);
    if (!answer.error || answer.kind !== 'would-overwrite' || !/«[^»]+»/.test(answer.error)) return answer;
    const keeping =
      what === 'merge' && id
        ? ['cleanup_merge_operation', { repoPath: repo, operationId: id }]
        : what === 'cherry_pick'
          ? ['abort_cherry_pick', { repoPath: repo, keepChanges: true }]
          : null;
    if (!keeping) return answer;
    log.push(`abort_${what} → ${JSON.stringify(answer).slice(0, 240)}; keeping the changes with ${keeping[0]}${what === 'cherry_pick' ? ' (keepChanges)' : ''}`);
    if (user) user.keptChanges = true;
    return take(...keeping);
  };
  for (let step = 0; step < 8; step++) {
    // Whether what is read now may be overtaken by the killed run's Git before the way out runs.
    const racing = watch !== null && processesIn(watch.folders).length > 0;
    // Once Git has ended, the user may edit a file of a result it left staged, and leaves files
    // in the temporary worktrees that stand.
    if (!racing) user?.editStagedResult?.(log);
    if (!racing) user?.leaveInWorktrees?.(log);
    const rebase = await ask('get_pending_rebase', { repoPath: repo });
    const merge = await ask('get_pending_merge', { repoPath: repo });
    const saying = `pending rebase ${JSON.stringify(rebase).slice(0, 160)} merge ${JSON.stringify(merge).slice(0, 160)}`;
    if (saying !== said) log.push((said = saying));
    const failure = [rebase, merge].find((answer) => answer.error);
    let answer = null;
    let pending = null;
    if (failure) {
      answer = failure;
    } else {
      pending = rebase.ok ? ['rebase', rebase.ok] : merge.ok ? ['merge', merge.ok] : null;
      if (!pending) {
        // An operation in the workspace without a record of ours: the window reads it from the
        // repository's status and offers to continue it, or to abort it while files conflict.
        const status = await ask('inspect_repository', { path: repo });
        if (status.error) {
          answer = status;
        } else {
          // A cherry-pick or a revert stopped: both continued and aborted as a cherry-pick, and
          // one interrupted before its commit only aborted.
          const picking = status.ok.cherryPickInProgress || status.ok.revertInProgress;
          const what = status.ok.rebaseInProgress ? 'rebase' : status.ok.mergeInProgress ? 'merge' : picking ? 'cherry_pick' : null;
          if (!what) return nextOperationThroughLocks(repo, ask, log);
          const conflicted = status.ok.files.some((file) => file.kind === 'conflict') || (picking && status.ok.pickInterrupted === true);
          pending = [what, { status: conflicted ? 'conflicted' : 'ready-to-continue' }];
        }
      }
    }
    if (!answer) {
      const [what, operation] = pending;
      const id = operation.operationId ?? operation.operation?.operationId;
      const status = operation.status;
      const args = { repoPath: repo, ...(id ? { operationId: id } : {}) };
      if (status === 'waiting') {
        // The window shows the sentence and offers nothing until Git has ended.
        if (!(await wait(`${what} ${operation.failureDetail ?? ''}`))) break;
        step--;
        continue;
      }
      // The stop the window shows: the user works beside it (not while the killed run's Git
      // still writes).
      if (user && !user.wroteAtStop && !racing) user.writeAtStop(log);
      // At a stop Git keeps, the user of a share of the rounds stages and edits work of their own
      // where the operation stopped, then takes a way out that resets: the abort, or a rebase's skip.
      if (user?.worksAtStop && !user.workedAtStop && !racing && resettable.includes(status)) {
        const folder = stopFolder(repo, operation);
        if (folder && gitKeepsOperationIn(folder)) {
          let skips = what === 'rebase' && status !== 'interrupted' && user.skipsAtStop;
          if (skips) {
            user.skipEnd = await skipReference(repo, isolated, user, log);
            skips = user.skipEnd !== null;
          }
          user.resetting = skips ? 'skip' : 'abort';
          user.workAtStop(folder, what, log);
        }
      }
      // "interrupted": Git lost a step or left one half applied; only the abort is offered.
      const aborting = ['conflicted', 'rebasing', 'merging', 'interrupted'];
      if (user?.resetting && resettable.includes(status)) {
        if (user.resetting === 'skip' && what === 'rebase' && status !== 'interrupted') {
          answer = await take('skip_rebase', args);
          // A skip refused for what Git left: the window offers the abort beside it.
          if (answer.error && answer.kind !== 'locked' && !refusedOverFiles(answer)) {
            log.push(`${status} → skip_rebase → ${JSON.stringify(answer).slice(0, 200)}; aborting instead`);
            answer = await abortOrKeep(what, args, id);
          }
        } else answer = await abortOrKeep(what, args, id);
        if (!answer.error) {
          user.tookAtStop = taken;
          user.resetting = null;
        }
      } else if (status === 'ready-to-continue' && !(user?.abortsReady ?? false)) {
        answer = await take(`continue_${what}`, args);
        // A continue refused for what Git left (not a lock, not a file of the user's in the way):
        // the window offers the abort beside it, and the user takes it.
        const refusal = answer.error && answer.kind !== 'locked' && !refusedOverFiles(answer);
        if (refusal) {
          log.push(`ready-to-continue → ${JSON.stringify(answer).slice(0, 200)}; aborting instead`);
          answer = await abortOrKeep(what, args, id);
        }
      }
      else if (status === 'ready-to-continue') answer = await abortOrKeep(what, args, id);
      else if (aborting.includes(status)) answer = await abortOrKeep(what, args, id);
      // A merge in the workspace that stopped before Git kept its state has its result staged:
      // the window offers its abort, and beside it the clean-up that keeps the index and the
      // files, taken when the abort refuses over an edit of the user's.
      else if (status === 'failed' && what === 'merge' && (operation.isolated ?? operation.operation?.isolated) === false)
        answer = await abortOrKeep('merge', args, id);
      else if (status === 'failed' && id) answer = await take(`cleanup_${what}_operation`, { repoPath: repo, operationId: id });
      else return true;
      log.push(`${status} → ${taken} → ${JSON.stringify(answer).slice(0, 200)}`);
      // An abort, or a cherry-pick's continue, that answers done must leave none of Git's state of
      // its operation (read once no process of the killed run is left to change it).
      // A skip goes on to the next step: Git's state stays until the rebase ends.
      const ended =
        taken !== 'skip_rebase' &&
        (aborting.includes(status) || (status === 'ready-to-continue' && user?.abortsReady) || what === 'cherry_pick' || taken.startsWith('abort_'));
      if (watch && !answer.error && ended && !isolated && processesIn(watch.folders).length === 0) {
        const kept = { merge: ['MERGE_HEAD'], rebase: ['rebase-merge', 'rebase-apply'], cherry_pick: ['CHERRY_PICK_HEAD', 'REVERT_HEAD'] }[what].filter(
          (file) => existsSync(join(repo, '.git', file)),
        );
        if (kept.length > 0) watch.falseDone.push(`${status} ${what} answered ${JSON.stringify(answer).slice(0, 160)} and ${kept.join(', ')} stays`);
      }
    }
    // Git refused over files of the user's in its way (as an error, or as a stop it answered):
    // the user moves them and the way out is asked again.
    const texts = [answer?.error, answer?.detail, answer?.ok?.output, answer?.ok?.operation?.failureDetail].filter((text) => typeof text === 'string');
    const refusedOver = texts.find((text) => inTheWay.test(text));
    if (user && refusedOver && user.moveNamed(refusedOver, log)) continue;
    if (answer?.error) {
      if (answer.kind === 'locked' && stillWorking.test(answer.error)) {
        if (!(await wait(answer.error))) break;
        step--;
        continue;
      }
      if (answer.kind === 'locked' && tableNames.has('remove_stale_lock')) {
        // The window's offer: the locks a killed Git of ours left and nobody holds.
        const locks = await ask('list_lock_files', { repoPath: repo });
        const stale = (locks.ok ?? []).filter((lock) => lock.removable && !lock.held);
        log.push(`locked: ${answer.error}; offered ${JSON.stringify(stale)}`);
        if (stale.length > 0) {
          for (const lock of stale) {
            const removed = await ask('remove_stale_lock', { repoPath: repo, lockName: lock.name });
            log.push(`remove_stale_lock ${lock.name} → ${JSON.stringify(removed)}`);
            if (removed.error) return false;
          }
          continue;
        }
        // Not left by a Git of ours, and nobody holds it: the sentence asks the user to remove it.
        const named = lockNamed(answer.error);
        if (named && existsSync(lockPath(repo, named))) {
          log.push(`note: ${named} removed by hand, as the refusal asks`);
          rmSync(lockPath(repo, named), { force: true });
          continue;
        }
      }
      if (racing) {
        // Read while the killed run's Git still worked, and overtaken by it: the window shows
        // the refusal and reads again when the watcher sees Git's changes.
        log.push(`overtaken: ${answer.kind}: ${answer.error}; reading again`);
        continue;
      }
      log.push(`dead end: ${answer.kind}: ${answer.error}`);
      return false;
    }
  }
  log.push(waits > 2400 ? 'dead end: still waiting after two minutes' : 'dead end: no end after 8 steps');
  return false;
}

// Nothing is pending, but a Git killed with the application may have left lock files. The
// user's next operation that meets one is refused with kind "locked", and the notice offers to
// remove those a Git of ours left and nobody holds; one that is not ours the sentence asks the
// user to remove by hand. Either way the offer must leave no lock behind. The window then reads
// the repository again: a read made while a lock stood settles nothing a killed Git left (its
// message file, say), and the read after the removal must.
async function nextOperationThroughLocks(repo, ask, log) {
  const standing = spawnSync('find', [join(repo, '.git'), '-name', '*.lock'], { encoding: 'utf8' }).stdout.split('\n').filter(Boolean);
  if (standing.length === 0) return true;
  const locks = await ask('list_lock_files', { repoPath: repo });
  if (locks.error) {
    log.push(`dead end: list_lock_files ${locks.kind}: ${locks.error}`);
    return false;
  }
  for (const lock of locks.ok) {
    if (lock.held) continue;
    if (lock.removable) {
      const removed = await ask('remove_stale_lock', { repoPath: repo, lockName: lock.name });
      log.push(`next operation refused by ${lock.name}: offered and removed → ${JSON.stringify(removed)}`);
      if (removed.error) return false;
    } else {
      log.push(`note: ${lock.name} removed by hand, as the refusal asks`);
      rmSync(lockPath(repo, lock.name), { force: true });
    }
  }
  const read = await ask('inspect_repository', { path: repo });
  if (read.error) {
    log.push(`dead end: inspect_repository after the locks went ${read.kind}: ${read.error}`);
    return false;
  }
  return true;
}

// The reopen mode kills merges, rebases and the table's commands, not the commit and the stash.
// --only names a scenario, or a command (every scenario that runs it), or several of either
// separated by commas.
const only = options.only?.split(',').filter(Boolean) ?? null;
const names = Object.keys(scenarios).filter((name) =>
  only
    ? only.includes(name) || only.includes(namedCommands[name])
    : !options.reopen || !scenarios[name].work || scenarios[name].table,
);
if (names.length === 0) {
  console.error(`no scenario or command is named ${options.only}`);
  process.exit(2);
}
const figures = Object.fromEntries(
  names.map((n) => [
    n,
    {
      kills: 0,
      atStop: 0,
      skippedAtStop: 0,
      leftInWorktree: 0,
      inHook: 0,
      atRandom: 0,
      atDeletion: 0,
      unharmed: 0,
      gitKilled: 0,
      locksPlanted: 0,
      edited: 0,
      keptChanges: 0,
      items: 0,
      duplicates: 0,
      breaches: 0,
      alive: 0,
      waited: 0,
      wrote: 0,
      moved: 0,
      staged: 0,
      aside: 0,
      lost: 0,
      changed: 0,
      deadEnds: 0,
      stateLeft: 0,
      second: 0,
      touched: 0,
      gate: 0,
      falseDone: 0,
      userLost: 0,
      detached: 0,
    },
  ]),
);
const calibration = {};

// What a branch holds: its shape, and its tip's tree, commit count and messages, so a branch whose
// commits and contents are kept but whose message changed is told apart from a lost commit.
function branchState(repo, rev, base) {
  return {
    shape: shape(repo, rev, base),
    tree: git(repo, ['rev-parse', `${rev}^{tree}`]).trim(),
    count: git(repo, ['rev-list', '--count', `${base}..${rev}`]).trim(),
    messages: git(repo, ['log', '--format=%B%x02', `${base}..${rev}`]).split('\x02').map((m) => m.trim()).filter(Boolean).sort().join('\n--\n'),
  };
}

// Whether Git keeps an operation of its own in the work tree at `repo` (a pick's state too).
const gitStateIn = (repo) => gitOperationIn(repo) || ['CHERRY_PICK_HEAD', 'REVERT_HEAD'].some((name) => existsSync(join(repo, '.git', name)));

// What a command's scenario may leave, read whole: each branch's shape (and the stash's, as
// "stash"), the commits (by tree and message) the branches, tags and stashes hold, the branch
// HEAD is on, the worktrees, and the work in flight.
function endState(repo, base) {
  // Every commit the branches, tags and stashes reach, read in one run of Git.
  const stashes = git(repo, ['stash', 'list', '--format=%H%x01%T%x01%B%x02']).split('\x02').map((e) => e.trim()).filter(Boolean);
  const stashHashes = stashes.map((entry) => entry.split('\x01')[0]);
  const commits = new Map();
  for (const entry of git(repo, ['log', '--format=%H%x01%T%x01%P%x01%B%x02', '--branches', '--tags', ...stashHashes]).split('\x02')) {
    const [hash, tree, parents, message] = entry.replace(/^\n/, '').split('\x01');
    if (hash) commits.set(hash, { tree, parents: parents.split(' ').filter(Boolean), message: message.trim() });
  }
  const treeOf = (hash) => commits.get(hash)?.tree ?? hash;
  // A branch's shape as `shape` gives it: message, tree and parents' trees of each commit from
  // `base` (exclusive) to the tip, sorted.
  const shapeOf = (tip) => {
    const entries = [];
    const seen = new Set([base]);
    const todo = [tip];
    while (todo.length > 0) {
      const hash = todo.pop();
      if (seen.has(hash) || !commits.has(hash)) continue;
      seen.add(hash);
      const commit = commits.get(hash);
      entries.push(`${commit.message}\x01${commit.tree}\x01${commit.parents.map(treeOf).join(' ')}`.trim());
      todo.push(...commit.parents);
    }
    return entries.sort().join('\n--\n');
  };
  const branches = {};
  for (const line of git(repo, ['for-each-ref', '--format=%(refname:short) %(objectname)', 'refs/heads']).split('\n').filter(Boolean)) {
    const [ref, hash] = line.split(' ');
    branches[ref] = shapeOf(hash);
  }
  branches.stash = stashes.map((entry) => entry.split('\x01').slice(1).reverse().join('\x01')).join('\n');
  const held = new Set([...commits.values()].map((commit) => `${commit.tree}\x01${commit.message}`));
  const worktrees = git(repo, ['worktree', 'list', '--porcelain']).split('\n').filter((l) => l.startsWith('worktree ')).length;
  const work = workPlaces(repo);
  // The work in flight: what the index, the work tree and the stashes hold that HEAD does not.
  const committed = new Set();
  for (const line of git(repo, ['ls-tree', '-r', 'HEAD']).split('\n').filter(Boolean)) {
    const [meta, file] = line.split('\t');
    committed.add(`${file}:${meta.split(' ')[2]}`);
  }
  const uncommitted = new Set([...work].filter((place) => !committed.has(place)));
  return { branches, commits: held, head: gitOperationIn(repo) ? undefined : headBranch(repo), worktrees, work, uncommitted };
}

// The messages of a branch's shape (as `shape` and `endState` give it), each with the number of
// its commits that carry it.
function messageCounts(text) {
  const counts = new Map();
  for (const entry of (text ?? '').split('\n--\n').filter(Boolean)) {
    const message = entry.split('\x01')[0].trim();
    counts.set(message, (counts.get(message) ?? 0) + 1);
  }
  return counts;
}

// A commit applied twice: the messages a branch's shape now holds more often than every accepted
// shape of it (before the command, an unharmed end) while one of them holds every message the
// branch should, by their first lines. Empty when the branch is otherwise changed or lost.
function duplicatedCommits(now, accepted) {
  const held = messageCounts(now);
  const counts = accepted.filter((text) => text !== null && text !== undefined).map(messageCounts);
  const whole = counts.some((count) => [...count.keys()].every((message) => held.has(message)));
  if (!whole) return [];
  return [...held]
    .filter(([message, times]) => counts.some((count) => count.has(message)) && counts.every((count) => (count.get(message) ?? 0) < times))
    .map(([message, times]) => `${message.split('\n')[0]} (${times} times)`);
}

// The faults of a table scenario's end: branches as neither before nor as an unharmed end,
// commits held before that nothing holds now and no unharmed end dropped, and work in flight so.
// A branch that holds every commit it should and one of them twice goes to `duplicates` instead.
function judgeEnd(now, before, ends, duplicates = []) {
  const faults = [];
  const names = new Set([...Object.keys(now.branches), ...Object.keys(before.branches), ...ends.flatMap((end) => Object.keys(end.branches))]);
  for (const name of names) {
    const held = now.branches[name] ?? null;
    if ([before, ...ends].some((state) => (state.branches[name] ?? null) === held)) continue;
    const twice = name === 'stash' ? [] : duplicatedCommits(held, [before, ...ends].map((state) => state.branches[name] ?? null));
    if (twice.length > 0) {
      duplicates.push(`branch ${name} holds ${twice.join(', ')}:\n${held}\n  before:\n${before.branches[name] ?? null}`);
      continue;
    }
    faults.push(`branch ${name} is neither as before nor as an unharmed run leaves it:\n${held}\n  before:\n${before.branches[name] ?? null}`);
  }
  const dropped = [...before.commits].filter((commit) => ends.some((end) => !end.commits.has(commit)));
  const lost = [...before.commits].filter((commit) => !now.commits.has(commit) && !dropped.includes(commit));
  if (lost.length > 0) faults.push(`commits held by nothing now: ${lost.map((c) => (c.split('\x01')[1] ?? '').split('\n')[0]).join(', ')}`);
  const gone = [...before.uncommitted].filter((place) => !now.work.has(place) && ends.every((end) => end.work.has(place)));
  if (gone.length > 0) faults.push(`lost work: ${gone.join(', ')}`);
  return faults;
}

// A scenario's repository (and the application's data folder) as its setup leaves them: built
// once, then copied into place for each round (the same paths, so the worktrees and remotes the
// repository names stay valid).
const templates = {};
function prepare(name) {
  for (const folder of ['repos', 'data']) rmSync(join(scratch, folder), { recursive: true, force: true });
  const kept = join(scratch, 'templates', name);
  if (!templates[name]) {
    templates[name] = scenarios[name].setup();
    mkdirSync(kept, { recursive: true });
    for (const folder of ['repos', 'data'])
      if (existsSync(join(scratch, folder))) spawnSync('cp', ['-a', join(scratch, folder), join(kept, folder)]);
    return templates[name];
  }
  for (const folder of ['repos', 'data'])
    if (existsSync(join(kept, folder))) spawnSync('cp', ['-a', join(kept, folder), join(scratch, folder)]);
  return templates[name];
}

// One unharmed run of each scenario: how long it takes, the hooks its Git runs and what it
// leaves. Where it stops in an operation of Git's, what the way out leaves is an end too, both
// continued and aborted.
const scenarioBase = (scenario, repo) => (scenario.base ? scenario.base(repo) : git(repo, ['rev-parse', 'main~2']).trim());
async function unharmed(name, aborts) {
  const scenario = scenarios[name];
  const repo = prepare(name);
  const base = scenarioBase(scenario, repo);
  const [command, args] = scenario.command(repo);
  resetHookRuns(repo);
  const started = Date.now();
  const child = invoke(command, args);
  let out = '';
  child.stdout.on('data', (d) => (out += d));
  await finished(child);
  await quiet([repo, join(scratch, 'data')]);
  const ms = Date.now() - started;
  await child.closed;
  // A scenario whose command is refused unharmed does not make it write.
  if (scenario.table && /^\{"error"/.test(out.trim().split('\n').pop() ?? '')) throw new Error(`${name}: the scenario's command writes nothing: ${out}`);
  const hooksRun = hookRuns(repo);
  const states = scenario.watch ? Object.fromEntries(scenario.watch.map((b) => [b, branchState(repo, `refs/heads/${b}`, base)])) : null;
  const ends = [];
  let stopped = false;
  if (scenario.table) {
    ends.push(endState(repo, base));
    stopped = gitStateIn(repo);
    if (stopped) {
      const log = [];
      const user = { abortsReady: aborts, wroteAtStop: true, moveNamed: () => false };
      if (!(await wayOut(repo, log, null, false, user))) throw new Error(`${name}: the unharmed run's way out fails: ${log.join('\n')}`);
      ends.push(endState(repo, base));
    }
  }
  return { ms, hooksRun, states, ends, stopped, out };
}
// A table scenario whose repository starts stopped in an operation of Git's (a pick the user
// resolved, say): the window offers that stop's abort as well before the command runs, and what
// that abort leaves is an end too (a pick's abort drops the resolution it was never committed
// with, as its confirmation says). Null when the scenario does not start stopped.
async function abortedAtStart(name) {
  const scenario = scenarios[name];
  const repo = prepare(name);
  if (!scenario.table || !gitStateIn(repo)) return null;
  // The copied repository's index holds the template's file times: refreshed, as any status does.
  spawnSync('git', ['update-index', '-q', '--refresh'], { cwd: repo, env: ownEnv });
  const log = [];
  const user = { abortsReady: true, wroteAtStop: true, moveNamed: () => false };
  if (!(await wayOut(repo, log, null, false, user))) throw new Error(`${name}: the abort of its start fails: ${log.join('\n')}`);
  return endState(repo, scenarioBase(scenario, repo));
}

// With --calibration FILE the unharmed runs are read from FILE when it holds them (written by an
// earlier campaign of the same mode), and written there otherwise.
const saved = options.calibration && existsSync(options.calibration) ? JSON.parse(readFileSync(options.calibration, 'utf8')) : {};
const revive = (end) => ({ ...end, commits: new Set(end.commits), work: new Set(end.work), uncommitted: new Set(end.uncommitted) });
for (const name of names) {
  if (saved[name]) {
    calibration[name] = { ...saved[name], ends: saved[name].ends.map(revive) };
    continue;
  }
  const first = await unharmed(name, false);
  calibration[name] = { ms: first.ms, hooks: first.hooksRun, states: first.states, ends: first.ends };
  if (first.stopped) calibration[name].ends.push(...(await unharmed(name, true)).ends.slice(1));
  const aborted = await abortedAtStart(name);
  if (aborted) calibration[name].ends.push(aborted);
  // A breach of a row in an unharmed run (or the scenario's set-up) counts as in any round.
  const breached = takeBreaches();
  figures[name].breaches += breached.length;
  for (const what of breached) console.log(`${name}: breach of a row in an unharmed run: ${what}`);
  console.log(`${name}: unharmed run ${first.ms} ms, hooks ${[...new Set(first.hooksRun.map((h) => h.split(' ')[0]))].join(' ') || 'none'}: ${first.out.trim().slice(0, 100)}`);
}

if (options.calibration) {
  const flat = (end) => ({ ...end, commits: [...end.commits], work: [...end.work], uncommitted: [...end.uncommitted] });
  const all = { ...saved, ...Object.fromEntries(names.map((name) => [name, { ...calibration[name], ends: calibration[name].ends.map(flat) }])) };
  writeFileSync(options.calibration, JSON.stringify(all));
}

const beforeRounds = {};

// The commands whose Git ends a rebase by removing its state folder, which the rounds at a
// deletion kill part way through that removal.
const deletionCommands = new Set(['rebase_branches', 'interactive_rebase', 'continue_rebase', 'skip_rebase', 'abort_rebase']);
if (!existsSync(killAtDeletionLibrary) && (options.killAtDeletion || options.killAtDeletionShare > 0)) {
  console.error(`${killAtDeletionLibrary} is not built (./scripts/build.sh builds it)`);
  process.exit(2);
}

// A hook's run to hold Git in, chosen at random: a hook the command runs, then one of its runs.
function holdPoint(runs) {
  const byHook = {};
  for (const run of runs) (byHook[run.split(' ')[0]] ??= []).push(run);
  const hooksRun = Object.keys(byHook);
  const hook = hooksRun[Math.floor(random() * hooksRun.length)];
  return byHook[hook][Math.floor(random() * byHook[hook].length)];
}

// With --minutes M no round starts once M minutes have passed since the first; the rounds are then
// not counted unless --rounds is given too (100 rounds when neither is).
const stopAt = options.minutes ? Date.now() + options.minutes * 60000 : Infinity;
options.rounds ??= options.minutes ? Infinity : 100;
for (let round = 0; round < options.rounds && Date.now() < stopAt; round++) {
  const name = names[Math.floor(random() * names.length)];
  const scenario = scenarios[name];
  const repo = prepare(name);
  // The repository is the same in every round of the scenario: what it holds is read once.
  if (!beforeRounds[name]) {
    const base = scenarioBase(scenario, repo);
    beforeRounds[name] = {
      base,
      before: scenario.watch
        ? Object.fromEntries(scenario.watch.map((b) => [b, branchState(repo, scenario.before ? scenario.before(repo) : `refs/heads/${b}`, base)]))
        : null,
      stateBefore: scenario.table ? endState(repo, base) : null,
      workBefore: scenario.work && !scenario.table ? workPlaces(repo) : null,
      headBefore: headBranch(repo),
      steps: stepFiles(repo, base, 'topic'),
      indexBefore: indexEntries(repo),
    };
  }
  const { base, before, stateBefore, workBefore, headBefore, steps, indexBefore } = beforeRounds[name];
  const user = new User(repo, round, steps);
  user.indexBefore = indexBefore;
  // Half the rounds the user stages work after the kill, so that a merge left with its result
  // staged is also met untouched.
  const stages = random() < 0.5;
  // A third of the users abort a stop they could continue, as the window offers both.
  user.abortsReady = random() < 1 / 3;
  // A share of the users edit a file of a result left staged, once Git has ended.
  user.editsStaged = options.editStaged || random() < options.editStagedShare;
  // A share of the users stage and edit work of their own during a stop Git keeps, then abort it
  // or, half of them at a rebase's stop, skip its step; half of them, at a rebase's stop or in a
  // temporary worktree, edit again the change they staged.
  user.worksAtStop = options.workAtStop || random() < options.workAtStopShare;
  user.skipsAtStop = random() < 0.5;
  user.editsAgainAtStop = random() < 0.5;
  // What the round's scenario judges at its end: the watched branches, the table's end state and
  // the branch HEAD is on.
  user.readEnd = () => ({
    states: scenario.watch ? Object.fromEntries(scenario.watch.map((b) => [b, branchState(repo, `refs/heads/${b}`, base)])) : null,
    end: scenario.table ? endState(repo, base) : null,
    head: gitOperationIn(repo) ? undefined : headBranch(repo),
  });
  const [command, args] = scenario.command(repo);
  // A share of the rounds of a command that removes a rebase's state folder kill Git and the
  // application part way through that removal, at its N-th deletion.
  const atDeletion =
    deletionCommands.has(namedCommands[name]) && (options.killAtDeletion || random() < options.killAtDeletionShare)
      ? 1 + Math.floor(random() * 17)
      : null;
  const hold = atDeletion === null && calibration[name].hooks.length > 0 && random() < 0.75 ? holdPoint(calibration[name].hooks) : null;
  const killGit = atDeletion === null && !options.reopen && (options.killGit || random() < options.killGitShare);
  const delay = Math.floor(random() * calibration[name].ms * 1.2);
  resetHookRuns(repo, hold);
  const mark = join(scratch, 'killed-at-deletion');
  rmSync(mark, { force: true });
  const deletionEnv =
    atDeletion === null
      ? {}
      : {
          LD_PRELOAD: [killAtDeletionLibrary, process.env.LD_PRELOAD].filter(Boolean).join(':'),
          TARNWICK_KILL_FOLDER: 'rebase-merge',
          TARNWICK_KILL_AT: String(atDeletion),
          TARNWICK_KILL_MARK: mark,
        };
  const child = invoke(command, args, { group: true, env: deletionEnv });
  let ended = false;
  const exited = finished(child).then(() => (ended = true));
  let reached = false;
  if (atDeletion !== null) {
    // The library kills the run itself, or the run ends unharmed.
    await exited;
    reached = existsSync(mark);
  } else if (hold) {
    const held = join(hookFolder(repo), 'held');
    for (let i = 0; i < 12000 && !ended && !(reached = existsSync(held)); i++) await pause(5);
  } else {
    await pause(delay);
  }
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // it had ended already
  }
  await exited;
  const folders = [repo, join(scratch, 'data')];
  const killedHow =
    atDeletion !== null
      ? reached
        ? `killed between deletions, before deletion ${atDeletion} of rebase-merge`
        : `not killed: it completed unharmed (deletion ${atDeletion} of rebase-merge not reached)`
      : hold
        ? reached
          ? `killed in ${hold}`
          : `killed after its end (${hold} not reached)`
        : `killed after ${delay} ms`;
  const log = [`round ${round} ${name}, ${killedHow}`];
  // What the removal left of the state folder, in the repository's git folder or a worktree's.
  if (atDeletion !== null && reached) {
    const gitDirs = [join(repo, '.git'), ...linkedTrees(repo).map((tree) => tree.gitDir)];
    for (const folder of gitDirs.map((dir) => join(dir, 'rebase-merge')).filter((folder) => existsSync(folder)))
      log.push(`left of ${folder.slice(repo.length + 1)}: ${readdirSync(folder).sort().join(' ') || 'nothing'}`);
  }
  if (atDeletion !== null && !reached) figures[name].unharmed++;
  else figures[name].kills++;
  if (hold && reached) figures[name].inHook++;
  if (atDeletion !== null && reached) {
    figures[name].atDeletion++;
    figures[name].gitKilled++;
  }
  if (atDeletion === null && !(hold && reached)) figures[name].atRandom++;
  const watch = { repo, folders, second: [], notes: [], touched: [], gate: [], falseDone: [] };
  const isolated = name.includes('isolated');
  let ok = true;
  let alive = 0;
  try {
    if (killGit) {
      alive = await killAllIn(folders);
      figures[name].gitKilled++;
    }
    writeFileSync(join(hookFolder(repo), 'let-go'), '');
    if (options.reopen) {
      // Reopened at once: the killed run's Git may still be at work.
      alive = processesIn(folders).length;
      if (alive > 0) figures[name].alive++;
      ok = await wayOut(repo, log, watch, isolated, user);
      // The window reads the pending operations again when the watcher sees Git's last changes.
      await quiet(folders);
      user.editStagedResult(log);
      if (stages && !user.edited) user.stageWork(log, scenario.work);
      if (ok) ok = await wayOut(repo, log, watch, isolated, user);
    } else {
      if (killGit && alive > 0) figures[name].alive++;
      await quiet(folders);
      user.editStagedResult(log);
      if (stages && !user.edited) user.stageWork(log, scenario.work);
      ok = await wayOut(repo, log, watch, isolated, user);
    }
    await quiet(folders);
    const left = leftovers(repo, scenario.table ? Math.max(stateBefore.worktrees, ...calibration[name].ends.map((end) => end.worktrees)) : 1);
    if (left.length > 0) {
      log.push(`dead end: left ${left.join(', ')}`);
      figures[name].stateLeft++;
      ok = false;
    }
  } catch (error) {
    log.push(`dead end: ${error.message}`);
    ok = false;
  }
  let lost = false;
  let changed = false;
  const duplicates = [];
  // A branch a skip at the stop left without the step it passed over is judged against what the
  // same stop skipped without the user's work left.
  const skipEnd = user.tookAtStop === 'skip_rebase' ? user.skipEnd : null;
  for (const branch of scenario.watch ?? []) {
    const now = branchState(repo, `refs/heads/${branch}`, base);
    const unharmedState = calibration[name].states[branch];
    const skipped = skipEnd?.states?.[branch] ?? null;
    if (now.shape === before[branch].shape || now.shape === unharmedState.shape || now.shape === skipped?.shape) continue;
    const kept = [before[branch], unharmedState, skipped].find((state) => state && state.tree === now.tree && state.count === now.count);
    const twice = duplicatedCommits(now.shape, [before[branch].shape, unharmedState.shape, skipped?.shape]);
    if (kept && kept.messages !== now.messages) {
      changed = true;
      log.push(`changed message: ${branch} holds\n${now.messages}\n  unharmed:\n${unharmedState.messages}`);
    } else if (twice.length > 0) {
      duplicates.push(`branch ${branch} holds ${twice.join(', ')}:\n${now.shape}\n  unharmed:\n${unharmedState.shape}`);
    } else {
      lost = true;
      log.push(`lost: ${branch} is neither as before nor as the unharmed run left it:\n${now.shape}\n  unharmed:\n${unharmedState.shape}`);
    }
  }
  let stateNow = null;
  if (scenario.table) {
    stateNow = endState(repo, base);
    const faults = judgeEnd(stateNow, stateBefore, [...calibration[name].ends, ...(skipEnd?.end ? [skipEnd.end] : [])], duplicates);
    if (faults.length > 0) {
      lost = true;
      log.push(...faults.map((fault) => `lost: ${fault}`));
    }
  }
  const userLost = user.lost();
  if (userLost.length > 0) log.push(`user bytes lost: ${userLost.map((file) => `${file.path} (${file.how})`).join(', ')}`);
  const headNow = gitOperationIn(repo) ? headBefore : headBranch(repo);
  const heads = [
    headBefore,
    ...[...(calibration[name].ends ?? []), ...(skipEnd ? [skipEnd] : [])].map((end) => end.head).filter((head) => head !== undefined),
  ];
  const detached = !heads.includes(headNow);
  if (detached) log.push(`HEAD left off its branch: ${headNow ?? 'detached'}, was ${headBefore}`);
  if (workBefore) {
    const after = workPlaces(repo);
    const missing = [...workBefore].filter((place) => !after.has(place));
    if (missing.length > 0) {
      lost = true;
      log.push(`lost work: ${missing.join(', ')}`);
    }
  }
  if (duplicates.length > 0) log.push(...duplicates.map((what) => `duplicate commit: ${what}`));
  // The killed run's output is read whole once every holder of it has ended.
  await Promise.race([child.closed, pause(60000)]);
  const breached = takeBreaches();
  if (breached.length > 0) log.push(...breached.map((what) => `breach of a row: ${what}`));
  const second = watch.second.length > 0;
  if (second) log.push(...watch.second.map((what) => `second Git: ${what}`));
  log.push(...watch.notes.map((what) => `note: ${what}`));
  const touched = watch.touched.length > 0;
  const gate = watch.gate.length > 0;
  const falseDone = watch.falseDone.length > 0;
  if (touched) log.push(...watch.touched.map((what) => `changed by a refusal: ${what}`));
  if (gate) log.push(...watch.gate.map((what) => `lock passed: ${what}`));
  if (falseDone) log.push(...watch.falseDone.map((what) => `false ready or completed: ${what}`));
  if (touched) figures[name].touched++;
  if (gate) figures[name].gate++;
  if (falseDone) figures[name].falseDone++;
  if (!ok) figures[name].deadEnds++;
  if (userLost.length > 0) figures[name].userLost++;
  if (user.wroteAtStop) figures[name].wrote++;
  if (user.movedAny) figures[name].moved++;
  if (user.staged) figures[name].staged++;
  if (user.workedAtStop) figures[name].atStop++;
  if (user.tookAtStop === 'skip_rebase') figures[name].skippedAtStop++;
  if (user.leftIn?.length > 0) figures[name].leftInWorktree++;
  if (user.setAside()) figures[name].aside++;
  if (detached) figures[name].detached++;
  if (lost) figures[name].lost++;
  if (changed) figures[name].changed++;
  if (second) figures[name].second++;
  if (watch.waited) figures[name].waited++;
  if (watch.planted) figures[name].locksPlanted++;
  if (user.edited) figures[name].edited++;
  if (user.keptChanges) figures[name].keptChanges++;
  figures[name].items += user.files.length;
  if (duplicates.length > 0) figures[name].duplicates++;
  figures[name].breaches += breached.length;
  const faulty = !ok || lost || changed || second || touched || gate || falseDone || userLost.length > 0 || detached;
  if (faulty || duplicates.length > 0 || breached.length > 0 || options.verbose)
    console.log(log.join('\n  '));
  else
    console.log(
      `round ${round} ${name}: ${atDeletion !== null ? killedHow : hold && reached ? `killed in ${hold}` : `killed after ${delay} ms`}${
        user.edited ? `, user edited ${user.edited}${user.keptChanges ? ' (changes kept)' : ''}` : ''
      }${user.workedAtStop ? `, user worked at the stop then took ${user.tookAtStop ?? 'no way out that resets'}` : ''}${
        user.leftIn?.length > 0 ? ', user left files in a temporary worktree' : ''
      }${
        options.reopen ? `, ${alive} process(es) of it still at work at reopening` : killGit ? `, ${alive} process(es) of it killed too` : ''
      }, way out ok`,
    );
}

const columns = [
  'kills',
  'inHook',
  'atRandom',
  'atDeletion',
  'unharmed',
  'gitKilled',
  'alive',
  'waited',
  'locksPlanted',
  'wrote',
  'moved',
  'staged',
  'edited',
  'keptChanges',
  'atStop',
  'skippedAtStop',
  'leftInWorktree',
  'aside',
  'items',
  'lost',
  'changed',
  'duplicates',
  'deadEnds',
  'stateLeft',
  'second',
  'touched',
  'gate',
  'falseDone',
  'userLost',
  'detached',
  'breaches',
];
const heads = [
  'kills',
  'in a hook',
  'at random',
  'between deletions',
  'completed unharmed',
  'Git killed too',
  options.reopen ? 'Git alive at reopening' : 'Git at work killed',
  'waited',
  'locks planted',
  'user wrote at a stop',
  'user moved',
  'user staged',
  'user edited a staged result',
  'changes kept',
  'user worked at a stop',
  'skipped',
  'left in a temp worktree',
  'set aside',
  'items checked',
  'commits lost',
  'changed messages',
  'duplicate commits',
  'dead ends',
  'Git state left',
  'second Git started',
  'changed by a refusal',
  'lock passed',
  'false ready/completed',
  'user bytes lost',
  'HEAD detached',
  'breaches of a row',
];
console.log(`\n${'scenario'.padEnd(28)} ${heads.join(' | ')}`);
const totals = Object.fromEntries(columns.map((c) => [c, 0]));
const row = (label, f) =>
  console.log(`${label.padEnd(28)} ${columns.map((c, i) => String(f[c]).padStart(heads[i].length)).join(' | ')}`);
for (const [name, f] of Object.entries(figures)) {
  row(name, f);
  for (const c of columns) totals[c] += f[c];
}
row('all', totals);
const modes = [
  options.reopen && 'reopen',
  !options.reopen && (options.killGit ? 'Git killed too' : `Git killed too in a share of ${options.killGitShare}`),
  options.locks && 'locks planted',
  options.hostile && 'hostile',
  options.killAtDeletion ? 'killed between deletions always' : `killed between deletions in a share of ${options.killAtDeletionShare}`,
  options.editStaged ? 'staged results edited always' : `staged results edited in a share of ${options.editStagedShare}`,
  options.workAtStop ? 'work at a stop always' : `work at a stop in a share of ${options.workAtStopShare}`,
];
const t = totals;
console.log(
  `\nkills ${t.kills}: ${t.inHook} inside Git's hooks, ${t.atRandom} at random, ${t.atDeletion} between the deletions of a ` +
    `rebase's state folder (besides, ${t.unharmed} run(s) loaded to be killed there completed unharmed); Git killed too in ` +
    `${t.gitKilled}; ${options.reopen ? `reopenings while the killed run's Git still worked: ${t.alive}` : 'no reopening'}; ` +
    `locks planted before the way out in ${t.locksPlanted}; the user wrote at a stop in ${t.wrote}, staged in ${t.staged}, ` +
    `edited a staged result in ${t.edited} (the way out that keeps changes taken in ${t.keptChanges}), worked at a stop Git ` +
    `kept (staged and edited, then aborted or skipped) in ${t.atStop} (the step skipped in ${t.skippedAtStop}), left files in a ` +
    `temporary worktree in ${t.leftInWorktree}; items checked ${t.items}.`,
);
console.log(
  `user bytes lost ${t.userLost}, commits lost ${t.lost}, messages changed ${t.changed}, duplicate commits ${t.duplicates}, ` +
    `HEAD detached ${t.detached}, second Git ${t.second}, refusals that changed something ${t.touched}, locks passed ${t.gate}, ` +
    `false "ready"/"completed" ${t.falseDone}, dead ends ${t.deadEnds} (Git state left in ${t.stateLeft}), breaches of a row ${t.breaches}.`,
);
console.log(`(seed ${options.seed}${modes.filter(Boolean).map((mode) => `, ${mode}`).join('')})`);
if (!options.keep) rmSync(scratch, { recursive: true, force: true });
const faults = ['lost', 'deadEnds', 'changed', 'duplicates', 'stateLeft', 'second', 'touched', 'gate', 'falseDone', 'userLost', 'detached', 'breaches'];
process.exit(faults.every((c) => totals[c] === 0) ? 0 : 1);
