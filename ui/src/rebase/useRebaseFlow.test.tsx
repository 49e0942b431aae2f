import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { RebaseClient } from "../shared/backend/clients";
import { BackendError } from "../shared/backend/errors";
import { deferred } from "../shared/testing/fakeShell";
import { repositoryStatus } from "../shared/testing/fixtures";
import { gitRefusal } from "../shared/testing/refusals";
import { COMMITS, conflictEntry, fakeClient, flowInput, interactivePreview, operation, readyPreview, result } from "./testDoubles";
import { useRebaseFlow, type RebaseFlowInput } from "./useRebaseFlow";

function setup(client: ReturnType<typeof fakeClient> = fakeClient(), status: Parameters<typeof flowInput>[1] = {}, change: Partial<RebaseFlowInput> = {}) {
  const made = flowInput(client, status, change);
  const hook = renderHook((props: RebaseFlowInput) => useRebaseFlow(props), { initialProps: made.input });
  return { ...made, hook, client };
}

/** Opens the dialog on feature → main and waits for the preview. */
async function openReady(hook: ReturnType<typeof setup>["hook"]) {
  act(() => hook.result.current.openWithBranches("feature", "main"));
  await vi.waitFor(() => expect(hook.result.current.preview).not.toBeNull());
}

describe("useRebaseFlow: choosing and previewing", () => {
  it("opens on the current branch in standard mode with no base, and previews once both names are set", async () => {
    const { hook, client } = setup();
    act(() => hook.result.current.open());
    expect(hook.result.current).toMatchObject({ isOpen: true, sourceBranch: "feature", targetBranch: "", interactiveMode: false, preview: null });
    expect(client.preview).not.toHaveBeenCalled();
    act(() => hook.result.current.setTargetBranch("main"));
    await vi.waitFor(() => expect(hook.result.current.preview?.status).toBe("ready"));
    expect(client.preview).toHaveBeenLastCalledWith("/repo", "feature", "main");
  });

  it.each([
    ["the status's branch over a branch list that has not caught up", "feature", [["main", true], ["feature", false]], "feature"],
    ["the list's current branch when the status names none of its branches", "HEAD", [["main", true], ["feature", false]], "main"],
    ["the status's branch without a list", "feature", [], "feature"],
  ] as const)("opens on %s", (_name, statusBranch, list, expected) => {
    const branches = list.map(([name, current]) => ({ name, current, upstream: null, ahead: 0, behind: 0 }));
    const { hook } = setup(fakeClient(), { branch: statusBranch }, { branches });
    act(() => hook.result.current.open());
    expect(hook.result.current.sourceBranch).toBe(expected);
  });

  it("follows a checkout read after the opening until the user picks the branch to rewrite", () => {
    const { hook, input } = setup(fakeClient(), { branch: "main" });
    act(() => hook.result.current.open());
    act(() => hook.result.current.setTargetBranch("feature"));
    expect(hook.result.current.sourceBranch).toBe("main");
    // The status catches up with a checkout of feature: the dialog follows and drops the base it
    // can no longer use.
    hook.rerender({ ...input, repository: repositoryStatus({ root: "/repo", branch: "feature" }) });
    expect(hook.result.current).toMatchObject({ sourceBranch: "feature", targetBranch: "" });
    act(() => hook.result.current.setSourceBranch("topic"));
    hook.rerender({ ...input, repository: repositoryStatus({ root: "/repo", branch: "main" }) });
    expect(hook.result.current.sourceBranch).toBe("topic");
  });

  it("drops an answer that a newer request overtook, and one for other names", async () => {
    const slow = deferred<ReturnType<typeof readyPreview>>();
    let calls = 0;
    const client = fakeClient({
      preview: async (_root, source, base) => (++calls === 1 ? slow.promise : readyPreview(source, base, { commitsToReapply: 5 })),
    });
    const { hook } = setup(client);
    act(() => hook.result.current.openWithBranches("feature", "main"));
    act(() => hook.result.current.setTargetBranch("topic"));
    act(() => hook.result.current.setTargetBranch("main"));
    await vi.waitFor(() => expect(hook.result.current.preview?.commitsToReapply).toBe(5));
    // The first request for the very same names answers last: it is stale all the same.
    await act(async () => slow.resolve(readyPreview("feature", "main", { commitsToReapply: 9 })));
    expect(hook.result.current.preview).toMatchObject({ baseBranch: "main", commitsToReapply: 5 });
    expect(hook.result.current.previewLoading).toBe(false);

    // An answer naming other branches than the ones chosen is not shown.
    client.preview.mockImplementation(async () => readyPreview("other", "main"));
    act(() => hook.result.current.setSourceBranch("topic"));
    await vi.waitFor(() => expect(hook.result.current.previewLoading).toBe(false));
    expect(hook.result.current.preview).toBeNull();
  });

  it("shows a preview failure in the panel only", async () => {
    const client = fakeClient({ preview: async () => Promise.reject(new Error("La rama local «main» no existe.")) });
    const { hook, shown } = setup(client);
    act(() => hook.result.current.openWithBranches("feature", "main"));
    await vi.waitFor(() => expect(hook.result.current.previewError?.message).toBe("La rama local «main» no existe."));
    expect(shown).toEqual([]);
  });

  it.each([
    ["a merge in progress", { mergeInProgress: true }],
    ["a rebase in progress", { rebaseInProgress: true }],
  ])("asks for no preview during %s", async (_name, status) => {
    const { hook, client } = setup(fakeClient(), status);
    act(() => hook.result.current.openWithBranches("feature", "main"));
    await act(async () => undefined);
    expect(client.preview).not.toHaveBeenCalled();
    expect(hook.result.current.previewLoading).toBe(false);
  });

  it("closing keeps the names and the mode, and clears the preview", async () => {
    const { hook } = setup();
    await openReady(hook);
    act(() => hook.result.current.setInteractiveMode(true));
    await vi.waitFor(() => expect(hook.result.current.interactivePlan).toHaveLength(3));
    act(() => hook.result.current.close());
    expect(hook.result.current).toMatchObject({ isOpen: false, sourceBranch: "feature", targetBranch: "main", interactiveMode: true, preview: null, interactivePlan: [] });
  });
});

describe("useRebaseFlow: the interactive plan", () => {
  it("fills the plan with pick for every commit, oldest first, and edits it row by row", async () => {
    const { hook, client } = setup();
    await openReady(hook);
    act(() => hook.result.current.setInteractiveMode(true));
    await vi.waitFor(() => expect(hook.result.current.interactivePlan).toHaveLength(3));
    expect(client.previewInteractive).toHaveBeenCalledWith("/repo", "feature", "main");
    expect(hook.result.current.interactivePlan).toEqual(COMMITS.map((commit) => ({ hash: commit.hash, action: "pick", message: commit.message })));

    const order = () => hook.result.current.interactivePlan.map((item) => item.hash[0]).join("");
    act(() => hook.result.current.moveInteractiveCommit(0, -1));
    expect(order()).toBe("abc");
    act(() => hook.result.current.moveInteractiveCommit(2, 1));
    expect(order()).toBe("abc");
    act(() => hook.result.current.moveInteractiveCommit(2, -1));
    expect(order()).toBe("acb");
    act(() => hook.result.current.setInteractiveAction(1, "reword"));
    act(() => hook.result.current.setInteractiveMessage(1, "Nuevo mensaje"));
    act(() => hook.result.current.setInteractiveAction(2, "fixup"));
    expect(hook.result.current.interactivePlan.map((item) => [item.hash[0], item.action])).toEqual([
      ["a", "pick"],
      ["c", "reword"],
      ["b", "fixup"],
    ]);
    expect(hook.result.current.interactivePlan[1].message).toBe("Nuevo mensaje");
  });

  it("runs the edited plan and stops in resolve mode at an edit step", async () => {
    const stopped = operation({ status: "ready-to-continue", interactive: true, currentCommit: "ccccccc3333" });
    const client = fakeClient({ interactiveRebase: async () => result("ready-to-continue", stopped) });
    const { hook, shown, progress } = setup(client);
    await openReady(hook);
    act(() => hook.result.current.setInteractiveMode(true));
    await vi.waitFor(() => expect(hook.result.current.interactivePlan).toHaveLength(3));
    act(() => hook.result.current.setInteractiveAction(2, "edit"));
    await act(() => hook.result.current.submit());
    expect(progress).toEqual(["Aplicando plan interactivo…"]);
    expect(client.interactiveRebase).toHaveBeenCalledWith("/repo", "feature", "main", [
      { hash: COMMITS[0].hash, action: "pick", message: COMMITS[0].message },
      { hash: COMMITS[1].hash, action: "pick", message: COMMITS[1].message },
      { hash: COMMITS[2].hash, action: "edit", message: COMMITS[2].message },
    ]);
    expect(hook.result.current).toMatchObject({ isOpen: true, action: null, operation: stopped });
    expect(shown).toMatchObject([
      {
        title: "Rebase detenido",
        type: "info",
        message: "El plan llegó a un paso edit que requiere una revisión explícita. Continúa cuando el working tree esté listo.",
        options: { record: true, command: "git rebase -i main feature", action: { kind: "resolve-rebase", label: "Continuar rebase" }, active: true, problemKey: "rebase:/repo" },
      },
    ]);
  });

  it.each([
    [["pick", "drop", "squash"], "1 commit fue reaplicado de feature sobre main."],
    [["pick", "fixup", "reword"], "2 commits fueron reaplicados de feature sobre main."],
    [["pick", "pick", "pick"], "3 commits fueron reaplicados de feature sobre main."],
  ] as const)("counts the commits a completed plan %j wrote, not the commits it read", async (actions, sentence) => {
    const { hook, shown } = setup();
    await openReady(hook);
    act(() => hook.result.current.setInteractiveMode(true));
    await vi.waitFor(() => expect(hook.result.current.interactivePlan).toHaveLength(3));
    actions.forEach((action, index) => act(() => hook.result.current.setInteractiveAction(index, action)));
    await act(() => hook.result.current.submit());
    expect(shown).toHaveLength(1);
    expect(shown[0]).toMatchObject({ title: "Rebase completado" });
    expect(shown[0].message?.startsWith(sentence)).toBe(true);
  });

  it("ignores the mode switch while an operation is held", async () => {
    const client = fakeClient({ pending: async () => operation() });
    const { hook } = setup(client);
    await vi.waitFor(() => expect(hook.result.current.operation).not.toBeNull());
    act(() => hook.result.current.setInteractiveMode(true));
    expect(hook.result.current.interactiveMode).toBe(false);
  });
});

describe("useRebaseFlow: starting", () => {
  it("a completed rebase reloads, closes and reports the commits, the branch ahead and the published ones", async () => {
    const client = fakeClient({
      preview: async (_root, source, base) => readyPreview(source, base, { publishedCommits: 2 }),
      branches: async () => [{ name: "feature", current: true, upstream: "origin/feature", ahead: 3, behind: 2 }],
    });
    const { hook, shown, input } = setup(client);
    await openReady(hook);
    await act(() => hook.result.current.submit());
    expect(client.rebase).toHaveBeenCalledWith("/repo", "feature", "main");
    expect(input.reloadRepository).toHaveBeenCalledWith("/repo", { moved: true, selectHead: true });
    expect(hook.result.current).toMatchObject({ isOpen: false, action: null, operation: null });
    expect(shown).toMatchObject([
      {
        title: "Rebase completado",
        type: "success",
        message:
          "2 commits fueron reaplicados de feature sobre main. La rama queda con 3 commits pendientes de publicar. 2 commits publicados cambiaron de hash; el remoto todavía conserva la versión anterior y Push ofrecerá actualizarlo con force-with-lease.",
        options: { operation: "Rebase", command: "git rebase main feature", active: false, problemKey: "rebase:/repo" },
      },
    ]);
  });

  it("an isolated rebase says the workspace stays and selects no head", async () => {
    const client = fakeClient({ preview: async (_root, source, base) => readyPreview(source, base, { commitsToReapply: 1 }) });
    const { hook, shown, progress, input } = setup(client);
    act(() => hook.result.current.openWithBranches("topic", "main"));
    await vi.waitFor(() => expect(hook.result.current.preview).not.toBeNull());
    const seen: string[] = [];
    input.showProgress = (title, message) => {
      seen.push(`${title} ${message}`);
      return { success: () => undefined, warning: () => undefined, error: () => undefined, dismiss: () => undefined };
    };
    hook.rerender({ ...input });
    await act(() => hook.result.current.submit());
    expect(progress).toEqual([]);
    expect(seen).toEqual(["Reorganizando historial… Reaplicando topic sobre main. Tu workspace actual no cambiará."]);
    expect(input.reloadRepository).toHaveBeenCalledWith("/repo", { moved: true, selectHead: false });
    expect(shown[0].message).toBe("1 commit fue reaplicado de topic sobre main. No se hizo push.");
  });

  it.each([
    ["same names", "main", "main", {}],
    ["nothing to replay", "feature", "main", { commitsToReapply: 0, status: "up-to-date", canRebase: false }],
    ["a preview that cannot rebase", "feature", "main", { status: "dirty", canRebase: false }],
  ])("does not start with %s", async (_name, source, base, change) => {
    const client = fakeClient({ preview: async (_root, s, b) => readyPreview(s, b, change) });
    const { hook } = setup(client);
    act(() => hook.result.current.openWithBranches(source, base));
    await vi.waitFor(() => expect(hook.result.current.previewLoading).toBe(false));
    await act(() => hook.result.current.submit());
    expect(client.rebase).not.toHaveBeenCalled();
  });

  it("a conflict in a temporary worktree reads its status and offers the first conflicted file there", async () => {
    const isolated = operation({ temporaryWorktreePath: "/data/rebase-worktrees/op-1", isolated: true, branchToRewrite: "topic", originalWorkspaceBranch: "feature" });
    const client = fakeClient({
      rebase: async () => result("conflicted", isolated, "CONFLICT (content)"),
      inspect: async (path) => repositoryStatus({ root: path, files: [conflictEntry("a.txt"), conflictEntry("b.txt")] }),
    });
    const { hook, shown, input } = setup(client);
    act(() => hook.result.current.openWithBranches("topic", "main"));
    await vi.waitFor(() => expect(hook.result.current.preview).not.toBeNull());
    await act(() => hook.result.current.submit());
    expect(hook.result.current.isOpen).toBe(true);
    expect(hook.result.current.conflictRepoPath).toBe("/data/rebase-worktrees/op-1");
    expect(hook.result.current.operationRepository?.files).toHaveLength(2);
    expect(shown).toMatchObject([
      {
        title: "Conflictos durante el rebase",
        type: "error",
        message: "2 archivos requieren resolución.",
        action: { label: "Resolver conflictos", ariaLabel: "Resolver conflictos del rebase", opensConflictEditor: true },
        options: { record: true, operation: "Rebase", command: "git rebase main topic", action: { kind: "resolve-rebase", label: "Resolver rebase" }, active: true },
      },
    ]);
    shown[0].action?.run();
    expect(input.onResolveConflicts).toHaveBeenCalledWith("a.txt", "/data/rebase-worktrees/op-1");
    expect(input.reloadRepository).not.toHaveBeenCalled();
  });

  it.each([
    ["local changes", "error: Your local changes to the following files would be overwritten by checkout", "would-overwrite", "No se puede iniciar el rebase", "Tus cambios locales serían sobrescritos por esta operación en feature."],
    ["our own dirty message", "Tienes cambios locales sin commit en feature. Guárdalos, prepáralos o crea un commit antes de reescribir esta rama.", "would-overwrite", "No se puede iniciar el rebase", "Tus cambios locales serían sobrescritos por esta operación en feature."],
    ["anything else", "fatal: invalid upstream 'main'", "git", "No se pudo iniciar el rebase", "Git no pudo completar la reescritura. Revisa los detalles para conocer el motivo."],
    [
      "a refusal the backend undid, Git's text its detail",
      "Git detuvo el rebase sin conflictos que resolver y se deshizo: la rama quedó como estaba.",
      "git",
      "No se pudo iniciar el rebase",
      "Git detuvo el rebase sin conflictos que resolver y se deshizo: la rama quedó como estaba.",
      "error: could not apply 1234567... Uno\nhook says no",
    ],
  ] as const)("a rejected start without a record shows the error card for %s", async (_name, text, kind, title, detail, told?: string) => {
    const client = fakeClient({ rebase: async () => Promise.reject(new BackendError(text, kind, false, { detail: told })) });
    const { hook, shown } = setup(client);
    await openReady(hook);
    await act(() => hook.result.current.submit());
    expect(client.pending).toHaveBeenCalledTimes(2);
    expect(hook.result.current.rebaseError).toEqual({ title, detail, technicalDetail: told ?? text, sourceBranch: "feature", baseBranch: "main", command: "git rebase main feature" });
    expect(shown).toMatchObject([
      { title, type: "error", message: detail, action: { label: "Ver detalles", ariaLabel: "Ver detalles del rebase" }, options: { operation: "Rebase", errorKind: kind } },
    ]);
    expect(hook.result.current).toMatchObject({ isOpen: true, action: null });
  });

  it("a rejected start that left a failed record shows the record's failure", async () => {
    let stored: ReturnType<typeof operation> | null = null;
    const client = fakeClient({
      pending: async () => stored,
      rebase: async () => {
        stored = operation({ status: "failed", failureDetail: "fatal: worktree add failed", isolated: true, branchToRewrite: "topic" });
        throw new Error("fatal: worktree add failed");
      },
    });
    const { hook, shown } = setup(client);
    act(() => hook.result.current.openWithBranches("topic", "main"));
    await vi.waitFor(() => expect(hook.result.current.preview).not.toBeNull());
    await act(() => hook.result.current.submit());
    expect(hook.result.current.rebaseError).toMatchObject({
      title: "No se pudo recuperar el rebase",
      detail: "La operación quedó en un estado que requiere revisión antes de continuar.",
      technicalDetail: "fatal: worktree add failed",
    });
    expect(hook.result.current.operation?.status).toBe("failed");
    expect(shown).toMatchObject([{ title: "No se pudo recuperar el rebase", action: { label: "Revisar rebase" }, options: { action: { kind: "resolve-rebase", label: "Revisar rebase" } } }]);
  });
});

describe("useRebaseFlow: a pending rebase", () => {
  it("opens the dialog once per repository on a recorded rebase", async () => {
    const client = fakeClient({ pending: async () => operation({ interactive: true, interactiveTodo: [{ hash: "a", action: "pick", message: "" }] }) });
    const { hook, shown, input } = setup(client);
    await vi.waitFor(() => expect(hook.result.current.isOpen).toBe(true));
    expect(hook.result.current).toMatchObject({ sourceBranch: "feature", targetBranch: "main", interactiveMode: true, rebaseError: null });
    expect(shown).toMatchObject([
      {
        title: "Rebase pendiente",
        type: "info",
        message: "feature se está reaplicando sobre main.",
        options: { record: true, operation: "Rebase", action: { kind: "resolve-rebase", label: "Continuar resolución" }, active: true, problemKey: "rebase:/repo" },
      },
    ]);
    hook.rerender({ ...input, repository: { ...input.repository!, clean: false } });
    await act(async () => undefined);
    expect(client.pending).toHaveBeenCalledTimes(1);
  });

  it("another repository starts without the first one's operation, and the first one's comes back with it", async () => {
    const client = fakeClient({ pending: async (root) => (root === "/repo" ? operation() : null) });
    const { hook, input } = setup(client);
    await vi.waitFor(() => expect(hook.result.current.operation).not.toBeNull());
    hook.rerender({ ...input, repository: repositoryStatus({ root: "/otro", branch: "main" }) });
    await vi.waitFor(() => expect(client.pending).toHaveBeenLastCalledWith("/otro"));
    expect(hook.result.current).toMatchObject({ operation: null, isOpen: false, sourceBranch: "", targetBranch: "" });
    await act(() => hook.result.current.continueRebase());
    expect(client.continue).not.toHaveBeenCalled();
    hook.rerender({ ...input });
    await vi.waitFor(() => expect(hook.result.current.operation?.operationId).toBe("op-1"));
    expect(client.pending).toHaveBeenCalledTimes(3);
  });

  it("a failed record opens with the error card and an error notification", async () => {
    const client = fakeClient({ pending: async () => operation({ status: "failed", failureDetail: null }) });
    const { hook, shown } = setup(client);
    await vi.waitFor(() => expect(hook.result.current.isOpen).toBe(true));
    expect(hook.result.current.rebaseError).toMatchObject({
      title: "Rebase pendiente inválido",
      detail: "La operación necesita revisión antes de continuar.",
      technicalDetail: "Estado persistido inválido.",
    });
    expect(shown).toMatchObject([{ title: "Rebase pendiente inválido", type: "error", message: "La operación necesita revisión." }]);
  });

  it("open with a rebase in progress re-reads the record instead of choosing branches", async () => {
    const { hook, client } = setup(fakeClient(), { rebaseInProgress: true });
    await act(async () => undefined);
    client.pending.mockImplementation(async () => operation({ branchToRewrite: "topic" }));
    act(() => hook.result.current.open());
    await vi.waitFor(() => expect(hook.result.current.sourceBranch).toBe("topic"));
    expect(hook.result.current.isOpen).toBe(true);
  });
});

describe("useRebaseFlow: resolving", () => {
  async function held(change: Parameters<typeof operation>[0] = {}, client: Partial<RebaseClient> = {}) {
    let record: ReturnType<typeof operation> | null = operation(change);
    const made = setup(fakeClient({ pending: async () => record, ...client }));
    await vi.waitFor(() => expect(made.hook.result.current.operation).not.toBeNull());
    made.shown.length = 0;
    return { ...made, drop: () => (record = null) };
  }

  it("continue finishes, closes and reports the published commits of the answer", async () => {
    const { hook, shown, client, input, drop } = await held({}, { continue: async () => result("completed", operation({ status: "completed", publishedCommits: 2 })) });
    drop();
    await act(() => hook.result.current.continueRebase());
    expect(client.continue).toHaveBeenCalledWith("/repo", "op-1");
    expect(input.reloadRepository).toHaveBeenCalledWith("/repo", { moved: true, selectHead: true });
    expect(hook.result.current).toMatchObject({ isOpen: false, operation: null, action: null });
    expect(shown).toMatchObject([
      {
        title: "Rebase completado",
        type: "success",
        message:
          "feature terminó de reaplicarse sobre main. 2 commits publicados cambiaron de hash; el remoto todavía conserva la versión anterior y Push ofrecerá actualizarlo con force-with-lease.",
        options: { command: "git rebase --continue", active: false, problemKey: "rebase:/repo" },
      },
    ]);
  });

  it.each([
    ["continue", "continueRebase", "git rebase --continue"],
    ["skip", "skipRebase", "git rebase --skip"],
  ] as const)("a %s that finds the rebase already aborted by Git says so, not that it completed", async (kind, call, command) => {
    const said = "El abort del rebase de «feature» ya se había hecho: la rama ya estaba en su punto de partida y solo faltaba quitar el estado que Git dejó pendiente, que se quitó.";
    const { hook, shown, input, drop } = await held({}, { [kind]: async () => ({ status: "aborted", output: said, operation: operation({ status: "aborted" }) }) });
    drop();
    await act(() => hook.result.current[call]());
    expect(input.reloadRepository).toHaveBeenCalledWith("/repo", { moved: true });
    expect(hook.result.current).toMatchObject({ isOpen: false, operation: null, action: null });
    expect(shown).toMatchObject([{ title: "Rebase abortado", type: "info", message: said, options: { command, active: false, problemKey: "rebase:/repo" } }]);
  });

  it("continue that stops again keeps the dialog in resolve mode with the new progress", async () => {
    const again = operation({ currentCommit: "d".repeat(40), appliedCommits: 2, totalCommits: 5 });
    const { hook, shown, input } = await held({}, { continue: async () => result("conflicted", again) });
    input.reloadRepository = vi.fn(async () => repositoryStatus({ root: "/repo", files: [conflictEntry("a.txt")], rebaseInProgress: true }));
    hook.rerender({ ...input });
    await act(() => hook.result.current.continueRebase());
    expect(hook.result.current).toMatchObject({ isOpen: true, operation: again });
    expect(shown).toMatchObject([{ title: "Conflictos durante el rebase", message: "1 archivo requiere resolución.", options: { command: "git rebase --continue" } }]);
  });

  it("skip asks first; declined nothing runs, accepted it reports the skipped commit", async () => {
    const { hook, shown, client, input } = await held();
    (input.confirm as ReturnType<typeof vi.fn>).mockResolvedValueOnce(false);
    await act(() => hook.result.current.skipRebase());
    expect(client.skip).not.toHaveBeenCalled();
    expect(input.confirm).toHaveBeenCalledWith({
      title: "Omitir commit",
      description: "Se omitirá el commit actual y el rebase continuará con el siguiente.",
      consequence: "Sus cambios no se incluirán en la rama reescrita.",
      confirmLabel: "Omitir commit",
      intent: "warning",
      preference: "history",
    });
    await act(() => hook.result.current.skipRebase());
    expect(client.skip).toHaveBeenCalledWith("/repo", "op-1");
    expect(shown).toMatchObject([{ title: "Commit omitido", message: "El rebase terminó sin aplicar el commit omitido. No se hizo push." }]);
  });

  it("abort asks with the branch, restores and reports", async () => {
    const { hook, shown, client, input } = await held();
    await act(() => hook.result.current.abortRebase());
    expect(input.confirm).toHaveBeenCalledWith(expect.objectContaining({ title: "Abortar rebase", description: "Se cancelará el rebase de «feature».", intent: "danger", preference: "history" }));
    expect(client.abort).toHaveBeenCalledWith("/repo", "op-1");
    expect(hook.result.current).toMatchObject({ isOpen: false, operation: null });
    expect(shown).toMatchObject([{ title: "Rebase abortado", type: "success", message: "La rama feature volvió a su estado anterior.", options: { command: "git rebase --abort" } }]);
  });

  const moved = "Git había dejado a medio aplicar el paso «pick 1234567 Two», y los archivos que ya había escrito impedían abortar: se movieron, sin borrarlos, a «/repo/.git/tarnwick-apartados/rebase-1» (b.txt).";
  it.each([
    // [what the answer says, the notice's type, whether it stays whole until it is closed]
    ["files moved aside", { ...result("aborted", null, moved), setAside: { folder: "/repo/.git/tarnwick-apartados/rebase-1", files: ["b.txt"], notice: moved } }, "warning", true],
    // The answer's field decides, never its words.
    ["Git's output alone", result("aborted", null, moved), "success", undefined],
  ])("abort tells where the files it moved out of Git's way are kept: %s", async (_what, answer, type, advice) => {
    const { hook, shown } = await held({}, { abort: async () => answer });
    await act(() => hook.result.current.abortRebase());
    expect(shown).toMatchObject([{ title: "Rebase abortado", type, message: `La rama feature volvió a su estado anterior. ${moved}`, options: { command: "git rebase --abort" } }]);
    expect(shown[0].options?.advice).toBe(advice);
  });

  it("an abort Git refuses for a file of the user's in its way names the file, though the stop's conflicts remain", async () => {
    // git 2.39.5, `git rebase --abort` over an untracked x.txt, under the backend's sentence.
    const told =
      "error: The following untracked working tree files would be overwritten by reset:\n\tx.txt\nPlease move or remove them before you reset.\nAborting\nfatal: could not move back to 879d623b794992e954a78d055659257f7a5cea59";
    const sentence = "Git se detuvo para no sobrescribir tu archivo sin seguimiento «x.txt». Mueve ese archivo a otra carpeta o elimínalo, y vuelve a intentarlo.";
    const conflicted = async () => repositoryStatus({ root: "/repo", files: [conflictEntry("a.txt")], rebaseInProgress: true });
    const { hook, shown, input } = await held({}, { abort: async () => Promise.reject(gitRefusal(sentence, "would-overwrite", told)), inspect: conflicted });
    input.reloadRepository = vi.fn(conflicted);
    hook.rerender({ ...input });
    await act(() => hook.result.current.abortRebase());
    expect(hook.result.current.rebaseError).toEqual({
      title: "No se pudo abortar el rebase",
      detail: sentence,
      technicalDetail: told,
      sourceBranch: "feature",
      baseBranch: "main",
      command: "git rebase --abort",
    });
    expect(shown).toMatchObject([
      {
        title: "No se pudo abortar el rebase",
        type: "error",
        message: sentence,
        action: { label: "Ver detalles", ariaLabel: "Ver detalles del rebase" },
        options: { operation: "Rebase", details: told, errorKind: "would-overwrite" },
      },
    ]);
  });

  it.each([
    ["an in-place record", operation({ originalWorkspaceBranch: "feature" }), true],
    ["an isolated record", operation({ isolated: true, temporaryWorktreePath: "/data/wt", branchToRewrite: "topic" }), false],
    ["no record", null, true],
  ])("continue with %s selects the new head only when the workspace's branch moved", async (_name, record, selectHead) => {
    const { hook, client, input } = setup(fakeClient({ pending: async () => record }), { rebaseInProgress: true, branch: "" });
    await act(async () => undefined);
    client.pending.mockImplementation(async () => null);
    await act(() => hook.result.current.continueRebase());
    expect(client.continue).toHaveBeenCalledWith("/repo", record ? record.operationId : null);
    expect(input.reloadRepository).toHaveBeenCalledWith("/repo", { moved: true, selectHead });
  });

  it("a second action while one runs is ignored", async () => {
    const slow = deferred<ReturnType<typeof result>>();
    const { hook, client } = await held({}, { continue: () => slow.promise });
    let first!: Promise<void>;
    act(() => {
      first = hook.result.current.continueRebase();
    });
    await act(() => hook.result.current.continueRebase());
    await act(() => hook.result.current.abortRebase());
    expect(client.continue).toHaveBeenCalledTimes(1);
    expect(client.abort).not.toHaveBeenCalled();
    act(() => hook.result.current.close());
    expect(hook.result.current.isOpen).toBe(true);
    slow.resolve(result("completed"));
    await act(() => first);
  });

  it("cleans up a failed operation, and keeps the card when cleaning fails", async () => {
    const { hook, shown, client } = await held({ status: "failed" }, { cleanup: vi.fn().mockRejectedValueOnce(new Error("disco lleno")).mockResolvedValue(undefined) });
    await act(() => hook.result.current.cleanup());
    expect(hook.result.current.rebaseError).toMatchObject({ title: "No se pudo limpiar la operación", detail: "Revisa los detalles técnicos.", technicalDetail: "disco lleno" });
    expect(hook.result.current.operation).not.toBeNull();
    await act(() => hook.result.current.cleanup());
    expect(client.cleanup).toHaveBeenLastCalledWith("/repo", "op-1");
    expect(hook.result.current).toMatchObject({ operation: null, isOpen: false });
    expect(shown).toMatchObject([{ title: "Operación limpiada", type: "success", message: "Se eliminó el estado inválido del rebase aislado." }]);
  });

  const keptInWorktree =
    "Antes de eliminar el worktree temporal del rebase, los archivos que Git no había escrito en él se movieron, sin borrarlos, a «/repo/.git/tarnwick-apartados/op-1» (notas.txt).";

  it("a cleanup that kept the user's files aside says where, as a warning read whole", async () => {
    const { hook, shown } = await held({ status: "failed" }, { cleanup: vi.fn(async () => keptInWorktree) });
    await act(() => hook.result.current.cleanup());
    expect(shown).toMatchObject([
      { title: "Operación limpiada", type: "warning", message: `Se eliminó el estado inválido del rebase aislado. ${keptInWorktree}`, options: { advice: true } },
    ]);
  });

  it.each([
    ["skip", "skipRebase", "completed", "Commit omitido"],
    ["skip", "skipRebase", "conflicted", null],
    ["continue", "continueRebase", "completed", "Rebase completado"],
  ] as const)("a %s whose answer kept files aside says where, whatever the rebase does next (%s, %s)", async (_kind, call, status, after) => {
    const setAside = { folder: "/repo/.git/tarnwick-apartados/op-1", files: ["notas.txt"], notice: keptInWorktree };
    const { hook, shown } = await held({}, { [_kind]: async () => ({ ...result(status, status === "conflicted" ? operation({ status }) : null), setAside }) });
    await act(() => hook.result.current[call]());
    expect(shown[0]).toMatchObject({ title: "Archivos apartados", type: "warning", message: keptInWorktree, options: { advice: true } });
    if (after) expect(shown[1]).toMatchObject({ title: after, type: "success" });
  });

  it("a pending check that found the rebase finished, and kept what the user left aside, says where and opens nothing", async () => {
    const client = fakeClient({ pending: async () => operation({ status: "completed", failureDetail: keptInWorktree }) });
    const { hook, shown } = setup(client);
    await vi.waitFor(() => expect(shown.length).toBe(1));
    expect(shown[0]).toMatchObject({ title: "Archivos apartados", type: "warning", message: keptInWorktree, options: { operation: "Rebase", advice: true } });
    expect(hook.result.current).toMatchObject({ isOpen: false, operation: null });
  });

  it("does not clean up an operation that did not fail", async () => {
    const { hook, client } = await held({ status: "conflicted" });
    await act(() => hook.result.current.cleanup());
    expect(client.cleanup).not.toHaveBeenCalled();
  });
});

describe("useRebaseFlow: interactive preview reading", () => {
  it("keeps an interactive answer's plan only for the names chosen", async () => {
    const client = fakeClient({ previewInteractive: async () => interactivePreview("x", "y") });
    const { hook } = setup(client);
    await openReady(hook);
    act(() => hook.result.current.setInteractiveMode(true));
    await vi.waitFor(() => expect(hook.result.current.previewLoading).toBe(false));
    expect(hook.result.current.interactivePreview).toBeNull();
    expect(hook.result.current.interactivePlan).toEqual([]);
  });
});
