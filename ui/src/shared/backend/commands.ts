// The gateway's table methods: one per backend command, named after it in camel case, whose
// positional parameters map straight onto the command's argument keys in order. The keys and
// their types come from the backend's rows (commandList.generated.ts); this file adds only
// what the interface decides: the commands it reaches otherwise, a method named apart, and
// the values of trailing parameters a caller may leave out.

import { commandKeys, type CommandParameters } from "./commandList.generated";

type Answer = Promise<unknown>;

export type GatewayMethod = (...args: never[]) => Answer;

export interface CommandEntry<F extends GatewayMethod> {
  readonly command: string;
  readonly keys: readonly string[];
  readonly defaults: Readonly<Record<string, unknown>>;
  /** Carries the method's signature for the type checker only. */
  readonly signature?: F;
}

type CommandName = keyof CommandParameters;

/** Commands that pages call themselves, or that gateway.ts composes from other parameters. */
const notTableMethods = [
  "startup_ready",
  "merge_branch",
  "commit_changes",
  "get_file_preview",
  "gitlab_create_project",
  "init_repository",
  "clone_repository",
  "gitlab_clone_repository",
  "bitbucket_clone_repository",
] as const satisfies readonly CommandName[];

type TableCommand = Exclude<CommandName, (typeof notTableMethods)[number]>;

/** Methods not named after their command. */
const renamed = { get_git_environment: "gitEnvironment" } as const satisfies {
  [N in TableCommand]?: string;
};

type KeyOf<N extends CommandName> = (typeof commandKeys)[N][number];

/** Values sent for trailing parameters the caller leaves out. */
const defaults = {
  get_commit_file_diff: { parentHash: null, oldPath: null },
  get_file_diff: { oldPath: null },
  apply_file_hunk: { reverse: false },
  apply_stash: { restoreIndex: true },
  pop_stash: { restoreIndex: true },
  discard_file: { oldPath: null, kind: "modified" },
  revert_commit: { mainline: null },
  stage_file: { oldPath: null, markersConfirmed: false },
  unstage_file: { oldPath: null },
  add_remote: { pushUrl: null },
  create_branch: { startPoint: null },
  create_tag: { annotated: true },
  create_worktree: { startPoint: null, createBranch: false },
  publish_branch: { upstream: null },
  resolve_tag_target: { branchName: null },
  abort_merge: { operationId: null },
  abort_cherry_pick: { keepChanges: false },
  abort_rebase: { operationId: null },
  continue_merge: { operationId: null },
  continue_rebase: { operationId: null },
  merge_branches: { strategy: "automatic" },
  preview_merge: { strategy: "automatic" },
  skip_rebase: { operationId: null },
  open_repository_file: { showInFolder: false },
  start_terminal_session: { shellId: null },
  github_fork_repository: { organization: null },
} as const satisfies { [N in TableCommand]?: Partial<Record<KeyOf<N>, unknown>> };

type CamelCase<S extends string> = S extends `${infer Head}_${infer Tail}`
  ? `${Head}${Capitalize<CamelCase<Tail>>}`
  : S;
type MethodName<N extends TableCommand> = N extends keyof typeof renamed
  ? (typeof renamed)[N]
  : CamelCase<N>;

// The parameters of a command with its defaulted trailing ones made optional, their names kept.
type DefaultedCount<K extends readonly string[], D, Count extends unknown[] = []> =
  K extends readonly [...infer Head extends readonly string[], infer Last]
    ? Last extends keyof D
      ? DefaultedCount<Head, D, [...Count, unknown]>
      : Count
    : Count;
type DropLast<P extends readonly unknown[], Count extends unknown[]> = Count extends [unknown, ...infer Rest]
  ? P extends readonly [...infer Head, unknown]
    ? DropLast<Head, Rest>
    : P
  : P;
type KeepLast<P extends readonly unknown[], Count extends unknown[]> = P["length"] extends Count["length"]
  ? P
  : P extends readonly [unknown, ...infer Rest]
    ? KeepLast<Rest, Count>
    : P;
type Tuple<T> = T extends readonly unknown[] ? T : never;
type DefaultsOf<N extends TableCommand> = N extends keyof typeof defaults ? (typeof defaults)[N] : object;
type ParametersOf<N extends TableCommand> = [
  ...DropLast<CommandParameters[N], DefaultedCount<(typeof commandKeys)[N], DefaultsOf<N>>>,
  ...Tuple<Partial<KeepLast<CommandParameters[N], DefaultedCount<(typeof commandKeys)[N], DefaultsOf<N>>>>>,
];

export type TableMethods = {
  [N in TableCommand as MethodName<N>]: (...args: ParametersOf<N>) => Answer;
};

export type CommandTable = {
  [M in keyof TableMethods]: CommandEntry<TableMethods[M]>;
};

function methodName(command: string): string {
  const other: Readonly<Record<string, string>> = renamed;
  return other[command] ?? command.replace(/_([a-z])/g, (_match, letter: string) => letter.toUpperCase());
}

function buildTable(): CommandTable {
  const skipped: readonly string[] = notTableMethods;
  const given: Readonly<Record<string, Readonly<Record<string, unknown>>>> = defaults;
  const table: Record<string, CommandEntry<GatewayMethod>> = {};
  for (const [command, keys] of Object.entries(commandKeys)) {
    if (!skipped.includes(command)) {
      table[methodName(command)] = { command, keys, defaults: given[command] ?? {} };
    }
  }
  return table as unknown as CommandTable;
}

export const commandTable: CommandTable = buildTable();
