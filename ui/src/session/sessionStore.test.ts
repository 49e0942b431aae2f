import { afterEach, describe, expect, it, vi } from "vitest";
import type { JsonArgs } from "../shared/bridge";
import { deferred, installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { branchRecord, historyEntry, repositoryStatus, worktreeRecord } from "../shared/testing/fixtures";
import { readSavedRepositories } from "../shared/repository";
import { ALL_LISTS, HEAD_LISTS, type ListScope } from "./lists";
import { createSessionStore } from "./sessionStore";
import type { SessionHost } from "./sessionState";

const LIST_COMMANDS: Record<ListScope, string> = {
  branches: "list_branches",
  remoteBranches: "list_remote_branches",
  history: "list_history",
  stashes: "list_stashes",
  tags: "list_tags",
  remotes: "list_remotes",
  worktrees: "list_worktrees",
};

type Answer = (args: JsonArgs | undefined) => unknown;

const tag = (name: string) => ({ name, commitHash: "bbbbbbb2", shortHash: "bbbbbbb", commitSubject: "s", createdAt: "" });

const answers = (): Record<string, Answer> => ({
  inspect_repository: (args) => repositoryStatus({ root: String(args?.path), name: "r" }),
  current_head: () => "bbbbbbb2",
  list_branches: () => [branchRecord("main", { current: true })],
  list_remote_branches: () => ["origin/main"],
  list_history: () => [historyEntry("bbbbbbb2", ["aaaaaaa1"]), historyEntry("aaaaaaa1", [])],
  list_stashes: () => [{ reference: "stash@{0}", message: "wip" }],
  list_tags: () => [tag("v1")],
  list_remotes: () => [{ name: "origin", fetchUrl: "https://example.com/r.git", pushUrl: "" }],
  list_worktrees: () => [worktreeRecord("/w/other", { head: "bbbbbbb2", shortHead: "bbbbbbb", branch: "other" })],
  remember_repository: () => [],
});

function shellWith(handlers: Record<string, Answer>): FakeShell {
  return installFakeShell({
    respond: async (cmd, args) => {
      const handler = handlers[cmd];
      if (!handler) throw `Command ${cmd} not found`;
      return handler(args);
    },
  });
}

function hostSpy(): SessionHost & { messages: string[] } {
  const messages: string[] = [];
  return {
    messages,
    showMessage: (title) => void messages.push(title),
    showProgress: () => ({ success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() }),
    clearMessages: vi.fn(),
    updateProblemNotifications: vi.fn(),
    closeTerminal: vi.fn(),
    showPreferredView: vi.fn(),
    closeChooser: vi.fn(),
    openChooser: vi.fn(),
  };
}

const listCalls = (shell: FakeShell) => shell.calls.map((call) => call.cmd).filter((cmd) => cmd.startsWith("list_")).sort();

async function opened(handlers: Record<string, Answer> = answers()) {
  const shell = shellWith(handlers);
  const store = createSessionStore();
  const host = hostSpy();
  store.attach(host);
  await store.load("/w/r");
  shell.calls.length = 0;
  return { shell, store, host };
}

afterEach(() => removeFakeShell());

describe("repository session", () => {
  it("opens a repository with its status, all seven lists and HEAD selected", async () => {
    const { store } = await opened();
    const state = store.getState();
    expect(state.active?.root).toBe("/w/r");
    expect(state.tabs).toEqual([{ kind: "repository", root: "/w/r", name: "r", branch: "main" }]);
    expect(state.data).toMatchObject({
      branches: [{ name: "main", current: true }],
      remoteBranches: ["origin/main"],
      stashes: [{ reference: "stash@{0}", message: "wip" }],
      tags: [tag("v1")],
      worktrees: [{ path: "/w/other" }],
      firstLoad: false,
      loading: false,
    });
    expect(state.data.history).toHaveLength(2);
    expect(state.selection).toEqual({ kind: "commit", hash: "bbbbbbb2" });
  });

  it.each<[string, boolean, string[]]>([
    ["one line of newest commits is the history at once, without the full reading", true, ["list_newest_history"]],
    ["newest commits around a merge are shown until the full reading orders them", false, ["list_history", "list_newest_history"]],
  ])("%s", async (_, complete, historyCalls) => {
    const handlers = answers();
    const newest = [historyEntry("merge0001", ["aaaaaaa1", "side0001"]), historyEntry("side0001", ["aaaaaaa1"]), historyEntry("aaaaaaa1", [])];
    const ordered = [newest[0], newest[2], newest[1]];
    const full = deferred();
    handlers.list_newest_history = () => ({ complete, entries: newest });
    handlers.list_history = () => full.promise;
    const shell = shellWith(handlers);
    const store = createSessionStore();
    store.attach(hostSpy());
    const load = store.load("/w/r");
    await vi.waitFor(() => expect(store.getState().data.history).toEqual(newest));
    expect(store.getState()).toMatchObject({ loading: null, data: { loading: !complete, branches: [{ name: "main" }] } });
    full.resolve(ordered);
    await load;
    expect(store.getState().data.history).toEqual(complete ? newest : ordered);
    expect(store.getState().data.loading).toBe(false);
    expect(shell.calls.map((call) => call.cmd).filter((cmd) => cmd.includes("history")).sort()).toEqual(historyCalls);
  });

  it.each<[string, readonly ListScope[] | undefined, readonly ListScope[]]>([
    ["a work-tree action reads the status alone", [], []],
    ["a stash action reads the stashes", ["stashes"], ["stashes"]],
    ["an action that moves HEAD reads the commits and branches", HEAD_LISTS, HEAD_LISTS],
    ["a reload that names nothing reads every list", undefined, ALL_LISTS],
  ])("%s", async (_, lists, expected) => {
    const { shell, store } = await opened();
    await store.reload("/w/r", lists === undefined ? {} : { lists });
    expect(shell.calls.filter((call) => call.cmd === "inspect_repository")).toHaveLength(1);
    expect(listCalls(shell)).toEqual(expected.map((scope) => LIST_COMMANDS[scope]).sort());
  });

  it("keeps the lists a scoped reload did not read", async () => {
    const handlers = answers();
    const { store } = await opened(handlers);
    handlers.list_stashes = () => [];
    handlers.list_tags = () => [tag("v2")];
    await store.reload("/w/r", { lists: ["stashes"] });
    expect(store.getState().data.stashes).toEqual([]);
    expect(store.getState().data.tags).toEqual([tag("v1")]);
  });

  it("marks a list that cannot be read and clears the mark when it is read again", async () => {
    const handlers = answers();
    const { store } = await opened(handlers);
    handlers.list_tags = () => {
      throw "fatal: tags";
    };
    await store.reload("/w/r", { lists: ["tags"] });
    expect(store.getState().data.tags).toEqual([]);
    expect([...store.getState().data.failed]).toEqual(["tags"]);
    await store.reload("/w/r", { lists: ["stashes"] });
    expect([...store.getState().data.failed]).toEqual(["tags"]);
    handlers.list_tags = () => [tag("v3")];
    await store.reload("/w/r", { lists: ["tags"] });
    expect(store.getState().data.tags).toEqual([tag("v3")]);
    expect(store.getState().data.failed.size).toBe(0);
  });

  it("keeps the shown history when it cannot be read again, and says why", async () => {
    const handlers = answers();
    const { store, host } = await opened(handlers);
    handlers.list_history = () => {
      throw "fatal: no se pudo leer el historial";
    };
    await store.reload("/w/r", { lists: HEAD_LISTS });
    expect(store.getState().data.history).toHaveLength(2);
    expect(host.messages).toEqual(["fatal: no se pudo leer el historial"]);
  });

  it("drops the answers of a reload that another opening overtook", async () => {
    const handlers = answers();
    const { store } = await opened(handlers);
    const slow = deferred();
    handlers.inspect_repository = (args) => (args?.path === "/w/r" ? slow.promise : repositoryStatus({ root: "/w/s", name: "s" }));
    const reload = store.reload("/w/r");
    await store.load("/w/s");
    slow.resolve(repositoryStatus({ root: "/w/r", name: "r", branch: "other" }));
    await reload;
    expect(store.getState().active?.root).toBe("/w/s");
  });

  // The watcher of the repository being left runs until the new one is shown: its refresh may
  // start after the opening did, and answer before or after it.
  it.each([
    ["the opening's status first", ["/w/s", "/w/r"]],
    ["the refresh's status first", ["/w/r", "/w/s"]],
  ])("keeps the repository being opened when a refresh of the one left starts after it (%s)", async (_, order) => {
    const handlers = answers();
    const { store } = await opened(handlers);
    const pending = new Map<string, ReturnType<typeof deferred>>();
    handlers.inspect_repository = (args) => {
      const path = String(args?.path);
      const answer = deferred();
      pending.set(path, answer);
      return answer.promise;
    };
    handlers.list_history = (args) => (args?.repoPath === "/w/s" ? [historyEntry("ccccccc3", [])] : [historyEntry("bbbbbbb2", ["aaaaaaa1"]), historyEntry("aaaaaaa1", [])]);
    const opening = store.load("/w/s");
    const refresh = store.reload("/w/r");
    await vi.waitFor(() => expect([...pending.keys()].sort()).toEqual(["/w/r", "/w/s"]));
    for (const path of order) {
      pending.get(path)?.resolve(repositoryStatus({ root: path, name: path.slice(3), branch: path === "/w/s" ? "feature" : "main" }));
      await Promise.resolve();
    }
    await Promise.all([opening, refresh]);
    const state = store.getState();
    expect(state.active?.root).toBe("/w/s");
    expect(state.tabs.map((tab) => [tab.root, tab.branch])).toEqual([
      ["/w/r", "main"],
      ["/w/s", "feature"],
    ]);
    expect(state.data.history.map((entry) => entry.hash)).toEqual(["ccccccc3"]);
  });

  it("shows the preferred view as a switch starts, so a view chosen while the repository is read stays", async () => {
    const handlers = answers();
    const { store, host } = await opened(handlers);
    await store.load("/w/s");
    const status = deferred();
    handlers.inspect_repository = () => status.promise;
    const showPreferredView = vi.mocked(host.showPreferredView);
    showPreferredView.mockClear();
    const switching = store.switchTo({ kind: "repository", root: "/w/r", name: "r", branch: "main" });
    await vi.waitFor(() => expect(store.getState().switching).toBe(true));
    expect(showPreferredView).toHaveBeenCalledTimes(1);
    status.resolve(repositoryStatus({ root: "/w/r", name: "r" }));
    await switching;
    expect(store.getState().active?.root).toBe("/w/r");
    expect(showPreferredView).toHaveBeenCalledTimes(1);
  });

  it("reads the repository shown again after an opening that failed", async () => {
    const handlers = answers();
    const { store } = await opened(handlers);
    handlers.inspect_repository = (args) => {
      if (args?.path === "/w/gone") throw "La carpeta «/w/gone» no existe.";
      return repositoryStatus({ root: "/w/r", name: "r", branch: "other" });
    };
    await expect(store.load("/w/gone")).rejects.toMatchObject({ message: "La carpeta «/w/gone» no existe." });
    await store.reload("/w/r");
    expect(store.getState().active?.branch).toBe("other");
    expect(store.getState().data.history).toHaveLength(2);
  });

  it("selects the working tree after a reload that finds a merge in progress", async () => {
    const handlers = answers();
    const { store } = await opened(handlers);
    handlers.inspect_repository = () => repositoryStatus({ root: "/w/r", name: "r", mergeInProgress: true, clean: false });
    await store.reload("/w/r", { lists: [] });
    expect(store.getState().selection).toEqual({ kind: "working-tree" });
  });
});

describe("the recent list", () => {
  it("marks a saved repository whose folder is gone, offers to take it off, and forgets the mark with it", async () => {
    const gone = "El repositorio seleccionado ya no está disponible.";
    shellWith({
      ...answers(),
      inspect_repository: () => Promise.reject({ message: gone, kind: "repository-unavailable" }),
      forget_repository: () => [],
    });
    const store = createSessionStore();
    const shown: unknown[][] = [];
    store.attach({ ...hostSpy(), showMessage: (...args: unknown[]) => void shown.push(args) });
    await store.openRecent("/w/borrado");
    expect(store.getState().recent.unavailable).toEqual(["/w/borrado"]);
    const [title, type, detail, action, options] = shown.at(-1) as [string, string, string, { label: string; run: () => Promise<void> }, object];
    expect([title, type, detail, action.label, options]).toEqual([gone, "error", "/w/borrado", "Quitar de recientes", { repositoryPath: "/w/borrado" }]);
    await action.run();
    expect(store.getState().recent.unavailable).toEqual([]);
    expect(shown.at(-1)?.[0]).toBe("Repositorio quitado de recientes.");
  });

  it("marks a folder the list's answer calls missing before any opening, and keeps the mark through later answers", async () => {
    const listed = [
      { path: "/w/r", name: "r", lastOpenedAt: 2 },
      { path: "/w/borrado", name: "borrado", lastOpenedAt: 1, missing: true },
    ];
    shellWith({ ...answers(), remember_repository: () => listed, forget_repository: () => [listed[1]] });
    const store = createSessionStore();
    store.attach(hostSpy());
    store.setRecentList(readSavedRepositories(listed));
    expect(store.getState().recent.unavailable).toEqual(["/w/borrado"]);
    await store.openRecent("/w/r");
    expect(store.getState().recent.unavailable).toEqual(["/w/borrado"]);
    await store.forgetRecent("/w/r");
    expect(store.getState().recent).toMatchObject({ list: [listed[1]], unavailable: ["/w/borrado"] });
  });

  it("marks nothing when an opening fails for another reason", async () => {
    shellWith({ ...answers(), inspect_repository: () => Promise.reject({ message: "fatal: boom", kind: "git" }) });
    const store = createSessionStore();
    const host = hostSpy();
    store.attach(host);
    await store.openRecent("/w/r");
    expect(store.getState().recent.unavailable).toEqual([]);
    expect(host.messages).toEqual(["fatal: boom"]);
  });
});
