// Kills the application at random moments of merges, rebases, continues, commits and stashes,
// then takes the way out the window offers, and counts the commits lost and the dead ends.
//
//   node tests/crash/kill_campaign.mjs [--rounds N] [--seed S] [--hostile] [--only NAME] [--keep] [--reopen]
//                                      [--kill-git] [--locks] [--verbose]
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
// In every mode a pending rebase Git left "interrupted" offers only the abort, which is taken;
// Git state left behind is counted apart as well as a dead end.
//
// In every mode the user works beside the operation, and a way out must never take a byte of it:
// - at the first stop the window shows (any pending operation but one Git still works on), the
//   user writes files of their own into their work tree: at paths the operation's steps create
//   that are not there yet (the first with that step's exact content, the second with notes of
//   their own) and one no step touches. Where Git then refuses because a file of the user's
//   stands in its way ("untracked working tree files would be overwritten"), the user moves the
//   files it names out of the repository, as its message asks, and the way out is asked again;
// - in half the rounds, once Git has ended after the kill, where Git keeps no operation of its
//   own (no rebase, no MERGE_HEAD) and no index.lock stands, the user stages work of their own (a
//   new file and a change to base.txt), as after a merge stopped with its result staged.
// A round counts user bytes lost when one of those files, written or staged, is nowhere to be
// found afterwards: not in the work tree, the index, a branch, HEAD or a stash, not where the
// user moved it, and not in the folder a way out named ("tarnwick-apartados" in the Git folder).
// It counts HEAD left off its branch when, with no operation left in Git, HEAD is not on the
// branch that was checked out before the command.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, readlinkSync, renameSync, rmSync, writeFileSync, existsSync, chmodSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const invokeProgram = join(root, 'build', 'tarnwick-invoke');

const options = {
  rounds: 100,
  seed: Date.now() % 100000,
  hostile: false,
  only: null,
  keep: false,
  reopen: false,
  killGit: false,
  locks: false,
  verbose: false,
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
  else if (arg === '--locks') options.locks = true;
  else if (arg === '--verbose') options.verbose = true;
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

function git(cwd, args, input) {
  const run = spawnSync('git', args, { cwd, env: baseEnv, input, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`git ${args.join(' ')} in ${cwd}: ${run.stderr}`);
  return run.stdout;
}
const gitOk = (cwd, args) => spawnSync('git', args, { cwd, env: baseEnv, encoding: 'utf8' }).status === 0;

function write(path, text) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, text);
}

// Hooks that keep Git busy a little and write to standard error after each step.
function hooks(repo) {
  const dir = join(scratch, 'hooks', repo.split('/').pop());
  for (const name of ['pre-commit', 'commit-msg', 'post-commit', 'post-merge', 'post-rewrite', 'post-checkout']) {
    const pause = options.reopen ? '0.$(( $$ % 3 + 1 ))' : '0.0$(( $$ % 5 + 1 ))';
    write(join(dir, name), `#!/bin/sh\necho "hook $0 $*" >&2\nsleep ${pause}\nexit 0\n`);
    chmodSync(join(dir, name), 0o755);
  }
  git(repo, ['config', 'core.hooksPath', dir]);
}

function commitFile(repo, file, text, message) {
  write(join(repo, file), text);
  git(repo, ['add', '--', file]);
  git(repo, ['commit', '-q', '--no-verify', '-m', message]);
}

// main with two commits of its own after the fork; topic with `count` commits on other files
// (or, with `clash`, its second commit changing main's file; with `rewrite`, its last commit
// changing the file its first one added, so a step's content differs from the tip's).
function forked(name, { count = 5, clash = false, rewrite = false } = {}) {
  const repo = join(scratch, 'repos', name);
  mkdirSync(repo, { recursive: true });
  git(repo, ['init', '-q', '-b', 'main']);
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

function invoke(name, args, { group = false } = {}) {
  return spawn(invokeProgram, ['--journal', name, JSON.stringify(args)], { env: baseEnv, detached: group, stdio: ['ignore', 'pipe', 'pipe'] });
}

function invokeNow(name, args) {
  const run = spawnSync(invokeProgram, ['--journal', name, JSON.stringify(args)], { env: baseEnv, encoding: 'utf8' });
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
const stillWorking = /todavía está trabajando/;

// Runs one command through the dispatcher as the reopened window would, watching the processes
// in the repository while it runs. A process there that was there when the call began, or descends
// from one that was, is the killed run's (nothing else of ours runs meanwhile). Notes a second Git
// in `watch.second`.
async function call(name, args, watch) {
  const atStart = processesIn(watch.folders);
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
  const atEnd = processesIn(watch.folders).filter((info) => atStart.some((old) => old.pid === info.pid && old.start === info.start));
  let answer;
  try {
    answer = JSON.parse(out.trim().split('\n').pop());
  } catch {
    answer = { error: `no answer: ${out} ${err}`, kind: 'none' };
  }
  const text = JSON.stringify(answer);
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
  const log = git(repo, ['log', '--format=%B%x01%T%x01%P%x02', `${base}..${rev}`]).replace(/[0-9a-f]{40}/g, (hash) =>
    git(repo, ['rev-parse', `${hash}^{tree}`]).trim(),
  );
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

// The work in flight, as a content fingerprint: the index and work tree blobs of every path,
// plus the stashes' trees (work is kept if it is in any of them, or in HEAD).
function workPlaces(repo) {
  const places = new Set();
  const add = (text) => places.add(text);
  for (const file of ['a.txt', 'b.txt', 'c.txt', 'base.txt', 'nuevo.txt']) {
    const path = join(repo, file);
    if (existsSync(path)) add(`${file}:${spawnSync('git', ['hash-object', '--', file], { cwd: repo, env: baseEnv, encoding: 'utf8' }).stdout.trim()}`);
  }
  const indexed = spawnSync('git', ['ls-files', '-s'], { cwd: repo, env: baseEnv, encoding: 'utf8' }).stdout;
  for (const line of indexed.split('\n').filter(Boolean)) {
    const [meta, file] = line.split('\t');
    add(`${file}:${meta.split(' ')[1]}`);
  }
  for (const rev of ['HEAD', ...git(repo, ['stash', 'list', '--format=%H']).split('\n').filter(Boolean)]) {
    for (const tree of [rev, `${rev}^2`, `${rev}^3`]) {
      const listing = spawnSync('git', ['ls-tree', '-r', tree], { cwd: repo, env: baseEnv, encoding: 'utf8' });
      if (listing.status !== 0) continue;
      for (const line of listing.stdout.split('\n').filter(Boolean)) {
        const [meta, file] = line.split('\t');
        add(`${file}:${meta.split(' ')[2]}`);
      }
    }
  }
  return places;
}

function leftovers(repo) {
  const found = [];
  const gitDir = join(repo, '.git');
  for (const name of ['rebase-merge', 'rebase-apply', 'MERGE_HEAD', 'CHERRY_PICK_HEAD', 'REVERT_HEAD'])
    if (existsSync(join(gitDir, name))) found.push(name);
  const locks = spawnSync('find', [gitDir, '-name', '*.lock'], { encoding: 'utf8' }).stdout.split('\n').filter(Boolean);
  found.push(...locks.map((path) => path.slice(repo.length + 1)));
  const worktrees = git(repo, ['worktree', 'list', '--porcelain']).split('\n').filter((l) => l.startsWith('worktree '));
  if (worktrees.length > 1) found.push(`${worktrees.length - 1} worktree(s)`);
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
    const staged = spawnSync('git', ['ls-files', '-s'], { cwd: top, env: { ...baseEnv, GIT_OPTIONAL_LOCKS: '0' }, encoding: 'utf8' });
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
  const clear = () => planted.forEach((lock) => rmSync(lock.path, { force: true }));
  for (let tries = 0; tries <= planted.length + 2; tries++) {
    const standing = planted.filter((lock) => existsSync(lock.path));
    const concerned = standing.filter((lock) => lock.concerned).map((lock) => lock.path.slice(repo.length + 1));
    const before = fingerprint(repo);
    const answer = await ask(name, args);
    if (!answer.error) {
      if (concerned.length > 0) watch.gate.push(`${name} ran while ${concerned.join(', ')} stood`);
      clear();
      return answer;
    }
    const after = fingerprint(repo);
    const changed = after.filter((entry) => !before.includes(entry)).concat(before.filter((entry) => !after.includes(entry)));
    if (changed.length > 0) {
      const what = changed.map((entry) => entry.split('\n')[0]).join(', ');
      watch.touched.push(`${name} refused (${answer.kind}: ${answer.error.slice(0, 120)}) and changed ${what.slice(0, 400)}`);
    }
    const named = answer.kind === 'locked' ? lockNamed(answer.error) : null;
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
const table = JSON.parse(spawnSync(invokeProgram, ['--table'], { encoding: 'utf8' }).stdout);
const tableNames = new Set((table.commands ?? table).map((row) => row.name));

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
      files.push({ path, bytes: spawnSync('git', ['show', `${commit}:${path}`], { cwd: repo, env: baseEnv }).stdout });
  }
  return files;
}

// The user of one round, working beside the operation in their own work tree: the files they
// write at the first stop and the work they stage after the kill, and where they move files of
// theirs that Git refuses to overwrite.
class User {
  constructor(repo, round, steps) {
    this.repo = repo;
    this.round = round;
    this.steps = steps;
    this.files = [];
    this.wroteAtStop = false;
    this.staged = false;
    this.movedAny = false;
    this.abortsReady = false;
    this.away = join(scratch, 'moved-by-user', String(round));
  }

  keep(path, text, how) {
    const bytes = Buffer.from(text);
    write(join(this.repo, path), bytes);
    this.files.push({ path, bytes, how });
  }

  // At the first stop: at paths the steps create that are not there yet, the first with that
  // step's exact content, the second with notes of the user's; and a file no step touches.
  writeAtStop(log) {
    this.wroteAtStop = true;
    const missing = this.steps.filter((step) => !existsSync(join(this.repo, step.path)));
    if (missing[0]) this.keep(missing[0].path, missing[0].bytes, "a step's exact content");
    if (missing[1]) this.keep(missing[1].path, `notas del usuario sobre ${missing[1].path}\n`, 'notes at a step path');
    this.keep('notas-usuario.txt', `notas propias del usuario, ronda ${this.round}\n`, 'notes');
    log.push(`user wrote ${this.files.map((file) => `${file.path} (${file.how})`).join(', ')} during the stop`);
  }

  // After the kill, where Git keeps no operation and no index.lock stands: work of the user's,
  // staged (a new file, and a change to base.txt unless the scenario's own work holds it).
  stageWork(log, scenarioWork) {
    if (this.staged || gitOperationIn(this.repo) || existsSync(join(this.repo, '.git', 'index.lock'))) return;
    this.staged = true;
    const paths = ['preparado.txt', ...(scenarioWork ? [] : ['base.txt'])];
    this.keep('preparado.txt', `trabajo preparado por el usuario, ronda ${this.round}\n`, 'staged');
    if (!scenarioWork) this.keep('base.txt', `base cambiada por el usuario, ronda ${this.round}\n`, 'staged');
    const added = spawnSync('git', ['add', '--', ...paths], { cwd: this.repo, env: baseEnv, encoding: 'utf8' });
    log.push(added.status === 0 ? `user staged ${paths.join(', ')}` : `user could not stage: ${added.stderr.trim()}`);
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
    const mine = this.files.filter((file) => named.includes(file.path) && existsSync(join(this.repo, file.path)));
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

  // The user's files found nowhere: not in the work tree, the index, HEAD, a branch or a stash,
  // not where the user moved them, not in a folder a way out set files aside in.
  lost() {
    const repo = this.repo;
    const same = (path, bytes) => existsSync(path) && readFileSync(path).equals(bytes);
    const aside = join(repo, '.git', 'tarnwick-apartados');
    const asideFolders = existsSync(aside) ? readdirSync(aside).map((name) => join(aside, name)) : [];
    const revs = ['HEAD', ...git(repo, ['for-each-ref', '--format=%(refname)', 'refs/heads']).split('\n').filter(Boolean)];
    for (const stash of git(repo, ['stash', 'list', '--format=%H']).split('\n').filter(Boolean)) revs.push(stash, `${stash}^2`, `${stash}^3`);
    const inGit = (path, blob) => {
      const staged = spawnSync('git', ['ls-files', '-s', '--', path], { cwd: repo, env: baseEnv, encoding: 'utf8' }).stdout;
      if (staged.includes(` ${blob} `)) return true;
      return revs.some((rev) => {
        const listed = spawnSync('git', ['ls-tree', rev, '--', path], { cwd: repo, env: baseEnv, encoding: 'utf8' });
        return listed.status === 0 && listed.stdout.includes(` ${blob}\t`);
      });
    };
    return this.files.filter(
      (file) =>
        !same(join(repo, file.path), file.bytes) &&
        !same(join(this.away, file.path), file.bytes) &&
        !asideFolders.some((folder) => same(join(folder, file.path), file.bytes)) &&
        !inGit(file.path, blobOf(file.bytes)),
    );
  }
}

// The branch HEAD is on, or for a rebase Git keeps, the branch it rewrites; null when detached.
function headBranch(repo) {
  const attached = spawnSync('git', ['symbolic-ref', '-q', 'HEAD'], { cwd: repo, env: baseEnv, encoding: 'utf8' });
  if (attached.status === 0) return attached.stdout.trim();
  const rewritten = join(repo, '.git', 'rebase-merge', 'head-name');
  return existsSync(rewritten) ? readFileSync(rewritten, 'utf8').trim() : null;
}

// `watch`, in the reopen mode: the folders to watch and the second Gits and notes found. A
// pending operation Git still works on, or a refusal saying so, is asked again, up to two minutes.
// `user` writes files of their own at the first stop and moves those Git refuses to overwrite.
async function wayOut(repo, log, watch = null, isolated = false, user = null) {
  const ask = (name, args) => (watch ? call(name, args, watch) : Promise.resolve(invokeNow(name, args)));
  const take = (name, args) => (options.locks ? throughLocks(repo, isolated, name, args, ask, log, watch) : ask(name, args));
  let waits = 0;
  let said = '';
  const wait = async (why) => {
    if (waits === 0) log.push(`waiting: ${why}`);
    if (watch) watch.waited = true;
    waits++;
    await pause(50);
    return waits <= 2400;
  };
  for (let step = 0; step < 8; step++) {
    // Whether what is read now may be overtaken by the killed run's Git before the way out runs.
    const racing = watch !== null && processesIn(watch.folders).length > 0;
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
          const what = status.ok.rebaseInProgress ? 'rebase' : status.ok.mergeInProgress ? 'merge' : null;
          if (!what) return nextOperationThroughLocks(repo, ask, log);
          const conflicted = status.ok.files.some((file) => file.kind === 'conflict');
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
      // "interrupted": Git lost a step or left one half applied; only the abort is offered.
      const aborting = ['conflicted', 'rebasing', 'merging', 'interrupted'];
      if (status === 'ready-to-continue' && !(user?.abortsReady ?? false)) answer = await take(`continue_${what}`, args);
      else if (status === 'ready-to-continue') answer = await take(`abort_${what}`, args);
      else if (aborting.includes(status)) answer = await take(`abort_${what}`, args);
      else if (status === 'failed' && id) answer = await take(`cleanup_${what}_operation`, { repoPath: repo, operationId: id });
      else return true;
      log.push(`${status} → ${JSON.stringify(answer).slice(0, 200)}`);
    }
    // Git refused over files of the user's in its way (as an error, or as a stop it answered):
    // the user moves them and the way out is asked again.
    const texts = [answer?.error, answer?.ok?.output, answer?.ok?.operation?.failureDetail].filter((text) => typeof text === 'string');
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
// user to remove by hand. Either way the offer must leave no lock behind.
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
  return true;
}

// The reopen mode kills merges and rebases only.
const names = Object.keys(scenarios).filter(
  (name) => (options.only ? name === options.only : !options.reopen || !scenarios[name].work),
);
const figures = Object.fromEntries(
  names.map((n) => [
    n,
    {
      kills: 0,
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

// One unharmed run of each scenario: how long it takes and what it leaves.
for (const name of names) {
  const scenario = scenarios[name];
  const repo = scenario.setup();
  const base = git(repo, ['rev-parse', 'main~2']).trim();
  const [command, args] = scenario.command(repo);
  const started = Date.now();
  const child = invoke(command, args);
  let out = '';
  child.stdout.on('data', (d) => (out += d));
  await finished(child);
  await quiet([repo, join(scratch, 'data')]);
  calibration[name] = {
    ms: Date.now() - started,
    states: Object.fromEntries(scenario.watch.map((b) => [b, branchState(repo, `refs/heads/${b}`, base)])),
  };
  console.log(`${name}: unharmed run ${calibration[name].ms} ms ${out.trim().slice(0, 120)}`);
  rmSync(join(scratch, 'repos'), { recursive: true, force: true });
  rmSync(join(scratch, 'data'), { recursive: true, force: true });
}

for (let round = 0; round < options.rounds; round++) {
  const name = names[Math.floor(random() * names.length)];
  const scenario = scenarios[name];
  rmSync(join(scratch, 'repos'), { recursive: true, force: true });
  rmSync(join(scratch, 'data'), { recursive: true, force: true });
  const repo = scenario.setup();
  const base = git(repo, ['rev-parse', 'main~2']).trim();
  const before = Object.fromEntries(
    scenario.watch.map((b) => [b, branchState(repo, scenario.before ? scenario.before(repo) : `refs/heads/${b}`, base)]),
  );
  const workBefore = scenario.work ? workPlaces(repo) : null;
  const headBefore = headBranch(repo);
  const user = new User(repo, round, stepFiles(repo, base, 'topic'));
  // Half the rounds the user stages work after the kill, so that a merge left with its result
  // staged is also met untouched.
  const stages = random() < 0.5;
  // A third of the users abort a stop they could continue, as the window offers both.
  user.abortsReady = random() < 1 / 3;
  const [command, args] = scenario.command(repo);
  const delay = Math.floor(random() * calibration[name].ms * 1.2);
  const child = invoke(command, args, { group: true });
  const exited = finished(child);
  await pause(delay);
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // it had ended already
  }
  await exited;
  const log = [`round ${round} ${name}, killed after ${delay} ms`];
  figures[name].kills++;
  const folders = [repo, join(scratch, 'data')];
  const watched = options.reopen || options.killGit || options.locks;
  const watch = watched ? { folders, second: [], notes: [], touched: [], gate: [] } : null;
  const isolated = name.includes('isolated');
  let ok = true;
  let alive = 0;
  try {
    if (options.reopen) {
      // Reopened at once: the killed run's Git may still be at work.
      alive = processesIn(folders).length;
      if (alive > 0) figures[name].alive++;
      ok = await wayOut(repo, log, watch, isolated, user);
      // The window reads the pending operations again when the watcher sees Git's last changes.
      await quiet(folders);
      if (stages) user.stageWork(log, scenario.work);
      if (ok) ok = await wayOut(repo, log, watch, isolated, user);
    } else {
      if (options.killGit) {
        alive = await killAllIn(folders);
        if (alive > 0) figures[name].alive++;
      }
      await quiet(folders);
      if (stages) user.stageWork(log, scenario.work);
      ok = await wayOut(repo, log, watch, isolated, user);
    }
    await quiet(folders);
    const left = leftovers(repo);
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
  for (const branch of scenario.watch) {
    const now = branchState(repo, `refs/heads/${branch}`, base);
    const unharmed = calibration[name].states[branch];
    if (now.shape === before[branch].shape || now.shape === unharmed.shape) continue;
    const kept = [before[branch], unharmed].find((state) => state.tree === now.tree && state.count === now.count);
    if (kept && kept.messages !== now.messages) {
      changed = true;
      log.push(`changed message: ${branch} holds\n${now.messages}\n  unharmed:\n${unharmed.messages}`);
    } else {
      lost = true;
      log.push(`lost: ${branch} is neither as before nor as the unharmed run left it:\n${now.shape}\n  unharmed:\n${unharmed.shape}`);
    }
  }
  const userLost = user.lost();
  if (userLost.length > 0) log.push(`user bytes lost: ${userLost.map((file) => `${file.path} (${file.how})`).join(', ')}`);
  const headNow = gitOperationIn(repo) ? headBefore : headBranch(repo);
  const detached = headNow !== headBefore;
  if (detached) log.push(`HEAD left off its branch: ${headNow ?? 'detached'}, was ${headBefore}`);
  if (workBefore) {
    const after = workPlaces(repo);
    const missing = [...workBefore].filter((place) => !after.has(place));
    if (missing.length > 0) {
      lost = true;
      log.push(`lost work: ${missing.join(', ')}`);
    }
  }
  const second = watch ? watch.second.length > 0 : false;
  if (second) log.push(...watch.second.map((what) => `second Git: ${what}`));
  if (watch) log.push(...watch.notes.map((what) => `note: ${what}`));
  const touched = watch ? watch.touched.length > 0 : false;
  const gate = watch ? watch.gate.length > 0 : false;
  if (touched) log.push(...watch.touched.map((what) => `changed by a refusal: ${what}`));
  if (gate) log.push(...watch.gate.map((what) => `lock passed: ${what}`));
  if (touched) figures[name].touched++;
  if (gate) figures[name].gate++;
  if (!ok) figures[name].deadEnds++;
  if (userLost.length > 0) figures[name].userLost++;
  if (user.wroteAtStop) figures[name].wrote++;
  if (user.movedAny) figures[name].moved++;
  if (user.staged) figures[name].staged++;
  if (user.setAside()) figures[name].aside++;
  if (detached) figures[name].detached++;
  if (lost) figures[name].lost++;
  if (changed) figures[name].changed++;
  if (second) figures[name].second++;
  if (watch?.waited) figures[name].waited++;
  if (!ok || lost || changed || second || touched || gate || userLost.length > 0 || detached || options.verbose)
    console.log(log.join('\n  '));
  else
    console.log(
      `round ${round} ${name}: killed after ${delay} ms${
        options.reopen ? `, ${alive} process(es) of it still at work at reopening` : options.killGit ? `, ${alive} process(es) of it killed too` : ''
      }, way out ok`,
    );
}

const columns = [
  'kills',
  'alive',
  'waited',
  'wrote',
  'moved',
  'staged',
  'aside',
  'lost',
  'changed',
  'deadEnds',
  'stateLeft',
  'second',
  'touched',
  'gate',
  'userLost',
  'detached',
];
const heads = [
  'kills',
  options.killGit ? 'Git killed too' : 'Git alive at reopening',
  'waited',
  'user wrote at a stop',
  'user moved',
  'user staged',
  'set aside',
  'commits lost',
  'changed messages',
  'dead ends',
  'Git state left',
  'second Git started',
  'changed by a refusal',
  'lock passed',
  'user bytes lost',
  'HEAD detached',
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
const modes = [options.reopen && 'reopen', options.killGit && 'Git killed too', options.locks && 'locks planted', options.hostile && 'hostile'];
console.log(`(seed ${options.seed}${modes.filter(Boolean).map((mode) => `, ${mode}`).join('')})`);
if (!options.keep) rmSync(scratch, { recursive: true, force: true });
const faults = ['lost', 'deadEnds', 'changed', 'stateLeft', 'second', 'touched', 'gate', 'userLost', 'detached'];
process.exit(faults.every((c) => totals[c] === 0) ? 0 : 1);
