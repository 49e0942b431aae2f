// The two large repositories of bench/large_opening.mjs, written by awk into `git fast-import`:
// a long history (COMMITS commits, each changing one of 2,000 files) and a wide tree (50,000
// files in 100 × 50 folders, a short history) with some thousand files edited in the work tree.
// With a cache folder each is made once and kept there by name and size.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const done = (dir) => join(dir, '.git', 'tarnwick-bench-complete');

// A repository of `commits` commits over `files` files in 100 × 50 folders, checked out.
export function fastImport(dir, commits, files) {
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  execFileSync('git', ['init', '-q', '-b', 'main', dir]);
  // The first commit adds every file, each later one edits one (a different one each time).
  const program = String.raw`BEGIN {
    printf "commit refs/heads/main\nmark :1\ncommitter Bench <bench@example.com> 1600000000 +0000\ndata 7\ninitial\n";
    for (f = 0; f < ${files}; f++) printf "M 100644 inline d%d/e%d/f%d.txt\ndata 12\nfile %6d\n\n", f % 100, int(f / 100) % 50, f, f;
    for (i = 2; i <= ${commits}; i++) {
      msg = "Cambio " i; f = (i * 7919) % ${files};
      printf "commit refs/heads/main\ncommitter Bench <bench@example.com> %d +0000\ndata %d\n%s\n", 1600000000 + i * 60, length(msg), msg;
      printf "M 100644 inline d%d/e%d/f%d.txt\ndata 12\nedit %6d\n\n", f % 100, int(f / 100) % 50, f, i % 1000000;
    }
  }`;
  execFileSync('sh', ['-c', 'awk "$1" | git -C "$2" fast-import --quiet', 'sh', program, dir], { stdio: ['ignore', 'ignore', 'inherit'] });
  execFileSync('git', ['-C', dir, 'checkout', '-q', '-f', 'main']);
}

function made(dir, what, make) {
  if (existsSync(done(dir))) return dir;
  const started = Date.now();
  make();
  writeFileSync(done(dir), '');
  console.error(`made ${dir} (${what}) in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  return dir;
}

// A history of `commits` commits on one branch over 2,000 files; with `merges`, that many
// merges of a side commit each (forked a few commits down, dated between) on top of it, so the
// newest 500 commits are no longer one line.
export function historyFixture(base, commits, merges = 0) {
  const dir = join(base, merges > 0 ? `history-${commits}-merges-${merges}` : `history-${commits}`);
  return made(dir, `${commits} commits, ${merges} merges`, () => {
    fastImport(dir, commits, 2000);
    const git = (args, at) =>
      execFileSync('git', ['-C', dir, ...args], {
        encoding: 'utf8',
        env: { ...process.env, GIT_AUTHOR_DATE: `@${at} +0000`, GIT_COMMITTER_DATE: `@${at} +0000`, GIT_AUTHOR_NAME: 'Bench', GIT_AUTHOR_EMAIL: 'bench@example.com', GIT_COMMITTER_NAME: 'Bench', GIT_COMMITTER_EMAIL: 'bench@example.com' },
      }).trim();
    const last = 1600000000 + commits * 60;
    for (let m = 1; m <= merges; m++) {
      const fork = git(['rev-parse', 'HEAD~3'], 0);
      const side = git(['commit-tree', `${fork}^{tree}`, '-p', fork, '-m', `Lado ${m}`], last + m * 60 - 30);
      const merge = git(['commit-tree', 'HEAD^{tree}', '-p', 'HEAD', '-p', side, '-m', `Fusión ${m}`], last + m * 60);
      git(['update-ref', 'refs/heads/main', merge], 0);
    }
  });
}

// A tree of `files` files, 100 commits, with `edits` of them edited (every tenth file of the
// index gets a line more), then the index refreshed once, as after any `git status`.
export function changesFixture(base, files, edits) {
  const dir = join(base, `changes-${files}-${edits}`);
  return made(dir, `${files} files, ${edits} edited`, () => {
    fastImport(dir, 100, files);
    const paths = execFileSync('git', ['-C', dir, 'ls-files', '-z'], { maxBuffer: 1 << 28 }).toString().split('\0').filter(Boolean);
    const step = Math.max(1, Math.floor(paths.length / edits));
    for (let i = 0, n = 0; i < paths.length && n < edits; i += step, n++) {
      const file = join(dir, paths[i]);
      writeFileSync(file, `${readFileSync(file, 'utf8')}cambio\n`);
    }
    execFileSync('git', ['-C', dir, 'status', '--porcelain'], { stdio: 'ignore', maxBuffer: 1 << 28 });
  });
}
