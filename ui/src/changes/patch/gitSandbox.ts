// For tests: a throw-away repository under the system's temporary folder,
// whose global configuration holds settings users really have and that
// change Git's output (no a/ b/ prefixes, copy detection, colour, quoted
// paths). Diffs and patches are run the way the application's backend runs
// them, with the settings it pins on the command line.

import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const HOSTILE_CONFIG = `[user]
\tname = Tarnwick Test
\temail = test@example.com
[init]
\tdefaultBranch = main
[diff]
\tnoprefix = true
\tmnemonicPrefix = true
\trenames = copies
[status]
\trenames = copies
[color]
\tui = always
[core]
\tquotePath = true
`;

/** What the backend pins on every Git run whose output it reads or feeds back to Git. */
export const BACKEND_PINS = [
  "-c", "diff.noprefix=false",
  "-c", "diff.mnemonicPrefix=false",
  "-c", "diff.suppressBlankEmpty=false",
  "-c", "color.ui=false",
  "-c", "diff.renames=true",
  "-c", "status.renames=true",
];

export interface Sandbox {
  readonly root: string;
  /** Runs Git in the repository (literal pathspecs) and answers its standard output. */
  git(args: string[], input?: string): string;
  write(path: string, content: string): void;
  read(path: string): string | null;
  remove(path: string): void;
  /** The index's content of `path`, or null when the index has no entry for it. */
  indexed(path: string): string | null;
  /** The staged or unstaged diff of the given paths, as the backend reads it. */
  fileDiff(paths: string[], side: "staged" | "unstaged", quotePath?: "pinned" | "user"): string;
  /** `git apply` as the backend runs it for staging, unstaging and discarding. */
  apply(patch: string, mode: { cached: boolean; reverse: boolean }): void;
  dispose(): void;
}

export function createSandbox(): Sandbox {
  const base = mkdtempSync(join(tmpdir(), "tarnwick-patch-"));
  const root = join(base, "repo");
  const home = join(base, "home");
  mkdirSync(root);
  mkdirSync(home);
  const globalConfig = join(home, ".gitconfig");
  writeFileSync(globalConfig, HOSTILE_CONFIG);
  const env: NodeJS.ProcessEnv = { ...process.env, HOME: home, GIT_CONFIG_GLOBAL: globalConfig, GIT_CONFIG_NOSYSTEM: "1", LC_ALL: "C.UTF-8" };
  for (const name of ["GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY", "GIT_COMMON_DIR", "LANGUAGE"]) delete env[name];

  const git = (args: string[], input?: string) =>
    execFileSync("git", ["--literal-pathspecs", ...args], { cwd: root, env, input, encoding: "utf8", stdio: ["pipe", "pipe", "pipe"] });
  git(["init", "-q"]);

  return {
    root,
    git,
    write: (path, content) => writeFileSync(join(root, path), content),
    read: (path) => (existsSync(join(root, path)) ? readFileSync(join(root, path), "utf8") : null),
    remove: (path) => rmSync(join(root, path)),
    indexed: (path) => {
      const listed = git(["ls-files", "-z", "--", path]).split("\0");
      return listed.includes(path) ? git(["show", `:${path}`]) : null;
    },
    fileDiff: (paths, side, quotePath = "pinned") =>
      git([
        ...(quotePath === "pinned" ? ["-c", "core.quotePath=false"] : []),
        ...BACKEND_PINS,
        "diff",
        "--no-ext-diff",
        "--no-color",
        "--unified=3",
        ...(side === "staged" ? ["--cached"] : []),
        "--",
        ...paths,
      ]),
    apply: (patch, { cached, reverse }) => {
      git([...BACKEND_PINS, "apply", "--recount", ...(cached ? ["--cached"] : []), ...(reverse ? ["--reverse"] : []), "-"], patch);
    },
    dispose: () => rmSync(base, { recursive: true, force: true }),
  };
}
