import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { MessageOptions, ToastAction } from "../shared/notify";
import type { GitBranch, GitRemote, RepositoryStatus } from "../shared/repository";
import { deferred, fakeShellForEachTest } from "../shared/testing/fakeShell";
import { repositoryStatus } from "../shared/testing/fixtures";
import { useSync, type SyncInput } from "./useSync";

const shell = fakeShellForEachTest();

const remote = (name: string): GitRemote => ({ name, fetchUrl: `file:///${name}.git`, pushUrl: `file:///${name}.git` });
const main = (change: Partial<GitBranch> = {}): GitBranch => ({ name: "main", current: true, upstream: "origin/main", ahead: 0, behind: 0, ...change });

interface Shown {
  title: string;
  type?: string;
  message?: string;
  action?: ToastAction;
  options?: MessageOptions;
}

function setup(change: Partial<SyncInput> = {}, status: Partial<RepositoryStatus> = {}) {
  const shown: Shown[] = [];
  const progress: string[] = [];
  const after = { current: repositoryStatus({ root: "/r", name: "r", ...status }) };
  const input: SyncInput = {
    active: repositoryStatus({ root: "/r", name: "r", ...status }),
    branches: [main()],
    remotes: [remote("origin")],
    reload: vi.fn(async () => after.current),
    selectCommit: vi.fn(),
    showMessage: (title, type, message, action, options) => shown.push({ title, type, message, action, options }),
    showProgress: (title) => {
      progress.push(title);
      return { success: () => undefined, warning: () => undefined, error: () => undefined, dismiss: () => undefined };
    },
    clearMessages: vi.fn(),
    confirmAction: vi.fn(async () => true),
    isCommitting: () => false,
    commitPushRunning: false,
    commitAnimating: false,
    flowBusy: false,
    resolveConflicts: vi.fn(),
    showChanges: vi.fn(),
    ...change,
  };
  const hook = renderHook((props: SyncInput) => useSync(props), { initialProps: input });
  return { hook, input, shown, progress, after };
}

/** Answers commands by name; a missing one answers null, the rebase push state an unknown command. */
function answer(table: Record<string, (args: unknown) => Promise<unknown>>) {
  shell.respondWith((cmd, args) => (table[cmd] ? table[cmd](args) : cmd === "get_rebase_push_state" ? Promise.reject("Unknown command") : Promise.resolve(null)));
}

const transfers = () => shell.calls.filter((call) => !["get_rebase_push_state", "current_head"].includes(call.cmd)).map((call) => call.cmd);

describe("runSyncAction", () => {
  it("a push with nothing ahead says so without calling Git", async () => {
    answer({});
    const { hook, shown } = setup({}, { ahead: 0 });
    await act(() => hook.result.current.runSyncAction("push"));
    expect(transfers()).toEqual([]);
    expect(shown).toMatchObject([{ title: "Todo está publicado", type: "success", message: "No hay commits pendientes de enviar." }]);
  });

  it.each([
    ["a branch without commits", "main", "La rama «main» todavía no tiene commits: haz el primer commit en «Cambios» y después haz Push."],
    ["a detached HEAD", "HEAD separado", "No se pudo determinar la rama actual."],
  ])("a push on %s says why nothing can be sent, without calling Git", async (_, branch, text) => {
    answer({});
    const { hook, shown } = setup({ branches: [] }, { branch, ahead: 0 });
    await act(() => hook.result.current.runSyncAction("push"));
    expect(transfers()).toEqual([]);
    expect(shown).toMatchObject([{ title: text, type: "error" }]);
  });

  it("a push shows the card while it runs, ignores a second request, and reports the commits sent", async () => {
    const push = deferred<unknown>();
    answer({ push_repository: () => push.promise });
    const { hook, shown, progress } = setup({}, { ahead: 2 });
    let first!: Promise<void>;
    act(() => {
      first = hook.result.current.runSyncAction("push");
    });
    await vi.waitFor(() => expect(hook.result.current.card).toMatchObject({ action: "push", phase: "transfer", branch: "main", destination: "origin/main" }));
    expect(hook.result.current.running).toBe("push");
    expect(progress).toEqual(["Enviando cambios…"]);
    await act(() => hook.result.current.runSyncAction("fetch"));
    push.resolve("To file:///origin.git\n   1a2b..3c4d  main -> main");
    await act(() => first);
    expect(transfers()).toEqual(["push_repository"]);
    expect(shown).toMatchObject([{ title: "2 commits enviados", message: "Los cambios ya están publicados en origin/main.", options: { operation: "Push", remote: "origin/main", command: "git push" } }]);
    expect(hook.result.current.card).toBeNull();
    expect(hook.result.current.running).toBeNull();
  });

  it("a push the remote refuses as behind offers to fetch, and the offer fetches", async () => {
    answer({ push_repository: () => Promise.reject({ message: "! [rejected] main -> main (fetch first)\nerror: failed to push some refs", kind: "non-fast-forward" }), fetch_repository: () => Promise.resolve("") });
    const { hook, shown } = setup({}, { ahead: 1 });
    await act(() => hook.result.current.runSyncAction("push"));
    expect(shown[0]).toMatchObject({ title: "No se pudo hacer Push", options: { action: { kind: "fetch", label: "Obtener cambios" } } });
    expect(shown[0].action?.label).toBe("Obtener cambios");
    await act(async () => {
      shown[0].action?.run();
    });
    await vi.waitFor(() => expect(transfers()).toEqual(["push_repository", "fetch_repository"]));
  });

  // The remote's commit was fetched by the offer: the branch and its upstream diverged, so Pull
  // would be refused too; the steps that integrate them are given instead, whole, and kept.
  it.each([
    ["diverged", { ahead: 1, behind: 1 }, "Integra los cambios remotos antes de hacer Push", "warning"],
    ["only behind", { ahead: 0, behind: 1 }, "Cambios remotos disponibles", "success"],
  ] as const)("the fetch the refused push offers, with the branch %s, tells what to do next", async (_case, counts, title, type) => {
    answer({ push_repository: () => Promise.reject({ message: "! [rejected] main -> main (fetch first)\nerror: failed to push some refs", kind: "non-fast-forward" }), fetch_repository: () => Promise.resolve("") });
    const { hook, shown, after } = setup({}, { ahead: 1, upstream: "origin/main" });
    after.current = repositoryStatus({ root: "/r", name: "r", upstream: "origin/main", ...counts });
    await act(() => hook.result.current.runSyncAction("push"));
    await act(async () => {
      shown[0].action?.run();
    });
    await vi.waitFor(() => expect(shown).toHaveLength(2));
    expect(shown[1]).toMatchObject({ title, type });
    if (type === "warning") {
      expect(shown[1].message).toBe(
        "«main» y «origin/main» tienen commits propios, y Pull solo avanza la rama cuando no han divergido. Para integrarlas: en la lista de ramas, abre el menú de «origin/main», elige «Crear rama desde este punto» y crea la rama con «Nueva rama»; después cambia de nuevo a «main» y pulsa «Merge» en la barra de comandos para fusionar en ella la rama nueva. Después vuelve a hacer Push. Estos pasos quedan en Notificaciones (la campana de la barra superior) mientras los sigues.",
      );
      expect(shown[1].options).toMatchObject({ advice: true, operation: "Push", repositoryPath: "/r" });
    }
  });

  it("a fetch of a diverged branch with no refused push before it says what it fetched", async () => {
    answer({ fetch_repository: () => Promise.resolve("") });
    const { hook, shown, after } = setup({}, { ahead: 1, upstream: "origin/main" });
    after.current = repositoryStatus({ root: "/r", name: "r", upstream: "origin/main", ahead: 1, behind: 1 });
    await act(() => hook.result.current.runSyncAction("fetch"));
    expect(shown).toMatchObject([{ title: "Cambios remotos disponibles", type: "success" }]);
  });

  it("a branch without upstream and one remote goes to the publish confirmation, then publishes", async () => {
    answer({ publish_branch: () => Promise.resolve("branch 'feature' set up to track 'origin/feature'.") });
    const { hook, input, shown } = setup({ branches: [main({ name: "feature", upstream: null })] }, { branch: "feature", ahead: 0 });
    await act(() => hook.result.current.runSyncAction("push"));
    expect(input.confirmAction).toHaveBeenCalledWith(expect.objectContaining({ title: "Publicar rama", description: "Se publicará «feature» y sus commits locales en «origin».", preference: "remote" }));
    expect(shell.calls.find((call) => call.cmd === "publish_branch")?.args).toEqual({ repoPath: "/r", remoteName: "origin", branchName: "feature", upstream: null });
    expect(shown.at(-1)).toMatchObject({ title: "Rama «feature» publicada en «origin».", type: "success" });
    expect(hook.result.current.marker).toBeNull();
  });

  // Deleted on the remote and pruned: ahead is 0, yet none of the branch's commits is published.
  it.each([
    ["the branch list", { upstreamGone: true }, {}],
    ["the status", {}, { upstream: "origin/feature", upstreamGone: true }],
  ])("a branch whose upstream is gone, as %s says, is published again", async (_source, listed, status) => {
    answer({ publish_branch: () => Promise.resolve("branch 'feature' set up to track 'origin/feature'.") });
    const gone = main({ name: "feature", upstream: "origin/feature", ...listed });
    const { hook, input, shown } = setup({ branches: [gone] }, { branch: "feature", ahead: 0, ...status });
    await act(() => hook.result.current.runSyncAction("push"));
    expect(input.confirmAction).toHaveBeenCalledWith(expect.objectContaining({ title: "Publicar rama", description: "Se publicará «feature» y sus commits locales en «origin»." }));
    expect(shell.calls.filter((call) => call.cmd !== "get_rebase_push_state")).toEqual([
      { cmd: "publish_branch", args: { repoPath: "/r", remoteName: "origin", branchName: "feature", upstream: null } },
    ]);
    expect(shown.map((item) => item.title)).toEqual(["Rama «feature» publicada en «origin»."]);
  });

  it("a branch whose upstream is gone and two remotes is offered the choice", async () => {
    answer({});
    const gone = main({ name: "feature", upstream: "origin/feature", upstreamGone: true });
    const { hook, shown } = setup({ branches: [gone], remotes: ["backup", "origin"].map(remote) }, { branch: "feature" });
    await act(() => hook.result.current.runSyncAction("push"));
    expect(shown[0]).toMatchObject({ title: "Esta rama aún no está publicada", type: "warning" });
    await act(async () => {
      shown[0].action?.run();
    });
    expect(hook.result.current.publishing?.name).toBe("feature");
    expect(transfers()).toEqual([]);
  });

  it("a declined publish runs nothing and leaves no marker", async () => {
    answer({});
    const { hook } = setup({ branches: [main({ name: "feature", upstream: null })], confirmAction: vi.fn(async () => false) }, { branch: "feature" });
    await act(() => hook.result.current.runSyncAction("push"));
    expect(transfers()).toEqual([]);
    expect(hook.result.current.marker).toBeNull();
    expect(hook.result.current.running).toBeNull();
  });

  it("a branch without upstream and three remotes is offered the choice; the offer opens the dialog", async () => {
    answer({});
    const { hook, shown } = setup({ branches: [main({ name: "feature", upstream: null })], remotes: ["backup", "origin", "mirror"].map(remote) }, { branch: "feature" });
    await act(() => hook.result.current.runSyncAction("push"));
    expect(shown[0]).toMatchObject({ title: "Esta rama aún no está publicada", type: "warning", message: "Elige dónde publicar «feature» y vincularla a su rama remota." });
    expect(shown[0].action).toMatchObject({ label: "Elegir remoto", ariaLabel: "Publicar la rama feature" });
    await act(async () => {
      shown[0].action?.run();
    });
    expect(hook.result.current.publishing?.name).toBe("feature");
    expect(transfers()).toEqual([]);
  });

  it("a pull that leaves conflicts reports them; a refused pull with local changes offers the details", async () => {
    answer({ pull_repository: () => Promise.reject("CONFLICT (content): Merge conflict in a.txt") });
    const conflicted = setup({}, { behind: 1 });
    conflicted.after.current = repositoryStatus({ root: "/r", mergeInProgress: true, files: [{ path: "a.txt", oldPath: null, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" }] });
    await act(() => conflicted.hook.result.current.runSyncAction("pull"));
    // Its button opens the conflict editor: the card waits while the editor is open.
    expect(conflicted.shown[0]).toMatchObject({ title: "Conflictos detectados", message: "1 archivo requiere resolución.", action: { opensConflictEditor: true }, options: { record: false } });
    conflicted.shown[0].action?.run();
    expect(conflicted.input.resolveConflicts).toHaveBeenCalled();
    conflicted.hook.unmount();

    answer({ pull_repository: () => Promise.reject({ message: "error: Your local changes to the following files would be overwritten by merge:", kind: "would-overwrite" }) });
    const dirty = setup({}, { behind: 1, clean: false });
    await act(() => dirty.hook.result.current.runSyncAction("pull"));
    expect(dirty.shown[0]).toMatchObject({ title: "No se pudo hacer Pull", message: "Tus cambios locales impedirían integrar los cambios remotos." });
    dirty.shown[0].action?.run();
    expect(dirty.input.showChanges).toHaveBeenCalled();
    expect(dirty.shown[1]).toMatchObject({ title: "Detalles de Pull", type: "info", message: "error: Your local changes to the following files would be overwritten by merge:" });
  });

  it("a pull that moved HEAD selects the new head and summarises the commits integrated", async () => {
    let head = "aaa";
    answer({
      current_head: () => Promise.resolve(head),
      pull_repository: () => {
        head = "bbb";
        return Promise.resolve({ output: "Updating 1a2b3c4..5d6e7f8\nFast-forward\n a.txt | 1 +", integrated: true });
      },
    });
    const { hook, input, shown } = setup({}, { behind: 2 });
    await act(() => hook.result.current.runSyncAction("pull"));
    expect(input.selectCommit).toHaveBeenCalledWith("bbb");
    expect(shown[0]).toMatchObject({ title: "Rama actualizada", message: "Se integraron 2 commits del remoto." });
  });

  // Git's output lists the files brought in, whose names may read like "up to date".
  it.each([
    ["brought files named like Git's words", { output: "Updating 1a2b3c4..5d6e7f8\nFast-forward\n docs/staying-up-to-date.md | 1 +\n no-changes.txt | 1 +", integrated: true }, "Rama actualizada"],
    ["brought nothing", { output: "Already up to date.", integrated: false }, "Ya estás al día"],
  ])("a pull that %s is announced from the answer's own field", async (_case, pulled, title) => {
    answer({ pull_repository: () => Promise.resolve(pulled) });
    const { hook, shown } = setup({}, { behind: 1 });
    await act(() => hook.result.current.runSyncAction("pull"));
    expect(shown[0]).toMatchObject({ title });
  });

  it("an automatic fetch notifies a failure once per text and a success clears it", async () => {
    let failure: string | null = "fatal: no remote";
    answer({ fetch_repository: () => (failure ? Promise.reject(failure) : Promise.resolve("")) });
    const { hook, shown, progress } = setup();
    await act(() => hook.result.current.runSyncAction("fetch", { quiet: true }));
    await act(() => hook.result.current.runSyncAction("fetch", { quiet: true }));
    expect(shown.map((item) => item.title)).toEqual(["No se pudo completar Fetch automático"]);
    failure = "fatal: other";
    await act(() => hook.result.current.runSyncAction("fetch", { quiet: true }));
    expect(shown).toHaveLength(2);
    expect(hook.result.current.automaticFetch.error).toBe("fatal: other");
    failure = null;
    await act(() => hook.result.current.runSyncAction("fetch", { quiet: true }));
    expect(hook.result.current.automaticFetch.error).toBe("");
    expect(hook.result.current.automaticFetch.lastSuccessAt).not.toBeNull();
    expect(progress).toEqual([]);
    expect(shown).toHaveLength(2);
  });

  it("nothing starts while a commit is created or pushed", async () => {
    answer({});
    const committing = setup({ isCommitting: () => true });
    await act(() => committing.hook.result.current.runSyncAction("fetch"));
    committing.hook.unmount();
    const pushing = setup({ commitPushRunning: true });
    expect(pushing.hook.result.current.running).toBe("push");
    await act(() => pushing.hook.result.current.runSyncAction("fetch"));
    expect(transfers()).toEqual([]);
  });

  it("a tag push reports the tag and its commit and keeps a marker meanwhile", async () => {
    const push = deferred<unknown>();
    answer({ push_tag_remote: () => push.promise });
    const { hook, shown } = setup();
    let run!: Promise<void>;
    act(() => {
      run = hook.result.current.pushTagToRemote({ name: "v1.0", shortHash: "1a2b3c4" }, "origin");
    });
    await vi.waitFor(() => expect(hook.result.current.marker).toBe("push-tag:v1.0:origin"));
    push.resolve("");
    await act(() => run);
    expect(shell.calls.find((call) => call.cmd === "push_tag_remote")?.args).toEqual({ repoPath: "/r", remoteName: "origin", tagName: "v1.0" });
    expect(shown.at(-1)).toMatchObject({ title: "Tag «v1.0» subido a origin · commit 1a2b3c4.", type: "success" });
    expect(hook.result.current.marker).toBeNull();
  });
});
