import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { BackendError, type ErrorKind } from "../shared/backend/errors";
import type { MergeClient, MergeOperation, MergePreview } from "../shared/backend/clients";
import type { ShowMessage } from "../shared/notify";
import type { GitBranch, RepositoryStatus } from "../shared/repository";
import { repositoryStatus } from "../shared/testing/fixtures";
import { useMergeFlow, type MergeFlowInput } from "./useMergeFlow";

const branch = (name: string, extra: Partial<GitBranch> = {}): GitBranch => ({ name, current: false, upstream: null, ahead: 0, behind: 0, ...extra });
const BRANCHES = [branch("main", { current: true }), branch("feature"), branch("topic")];

function preview(source: string, target: string, extra: Partial<MergePreview> = {}): MergePreview {
  return {
    sourceBranch: source,
    targetBranch: target,
    workspaceBranch: "main",
    commitsToIntegrate: 2,
    targetOnlyCommits: 1,
    status: "merge",
    willCreateMergeCommit: true,
    workspaceDirty: false,
    requiresIsolatedWorktree: target !== "main",
    targetWorktreePath: null,
    canMerge: true,
    unavailableReason: null,
    ...extra,
  };
}

function operation(extra: Partial<MergeOperation> = {}): MergeOperation {
  return {
    operationId: "merge-1",
    repositoryId: "repo-1",
    repositoryPath: "/repo",
    sourceBranch: "feature",
    targetBranch: "topic",
    originalWorkspaceBranch: "main",
    temporaryWorktreePath: "/data/merge-worktrees/merge-1",
    startedAt: 1,
    status: "conflicted",
    targetHeadBefore: "abc",
    isolated: true,
    failureDetail: null,
    ...extra,
  };
}

const conflictStatus = (root: string, paths: string[]): RepositoryStatus =>
  repositoryStatus({ root, branch: "topic", clean: false, mergeInProgress: true, files: paths.map((path) => ({ path, oldPath: null, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" })) });

function fakeService(change: Partial<MergeClient> = {}): MergeClient {
  return {
    merge: vi.fn(async () => ({ status: "completed", output: "", operation: null })),
    preview: vi.fn(async (_root: string, source: string, target: string) => preview(source, target)),
    pending: vi.fn(async () => null),
    continue: vi.fn(async () => ({ status: "completed", output: "", operation: null })),
    abort: vi.fn(async () => ({ status: "aborted", output: "", operation: null })),
    cleanup: vi.fn(async (): Promise<string | null> => null),
    inspect: vi.fn(async (path: string) => conflictStatus(path, ["a.txt"])),
    branches: vi.fn(async () => BRANCHES),
    ...change,
  };
}

function setup(service: MergeClient, change: Partial<MergeFlowInput> = {}) {
  const showMessage = vi.fn<ShowMessage>();
  const progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
  const input: MergeFlowInput = {
    repository: repositoryStatus(),
    branches: BRANCHES,
    mergeStrategy: "automatic",
    reloadRepository: vi.fn(async () => repositoryStatus()),
    showMessage,
    showProgress: vi.fn(() => progress),
    onResolveConflicts: vi.fn(),
    confirm: vi.fn(async () => true),
    client: service,
    ...change,
  };
  const hook = renderHook((props: MergeFlowInput) => useMergeFlow(props), { initialProps: input });
  return { ...hook, input, showMessage, progress };
}

/** A promise with its settling functions. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

describe("useMergeFlow", () => {
  it("opens on the current branch without asking for a preview, and with both branches asks for one", async () => {
    const service = fakeService();
    const { result } = setup(service);
    act(() => result.current.open());
    expect(result.current).toMatchObject({ isOpen: true, sourceBranch: "main", targetBranch: "", preview: null });
    expect(service.preview).not.toHaveBeenCalled();

    act(() => result.current.openWithBranches("feature", "topic"));
    await waitFor(() => expect(result.current.preview?.targetBranch).toBe("topic"));
    expect(service.preview).toHaveBeenCalledWith("/repo", "feature", "topic", "automatic");
    expect(result.current.previewLoading).toBe(false);
  });

  it("keeps only the newest preview when the source changes twice quickly", async () => {
    const first = deferred<MergePreview>();
    const second = deferred<MergePreview>();
    const service = fakeService({ preview: vi.fn().mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise) });
    const { result } = setup(service);
    act(() => result.current.open());
    act(() => result.current.setTargetBranch("topic"));
    act(() => result.current.setSourceBranch("feature"));
    second.resolve(preview("feature", "topic", { commitsToIntegrate: 7 }));
    await waitFor(() => expect(result.current.preview?.commitsToIntegrate).toBe(7));
    await act(async () => first.resolve(preview("main", "topic", { commitsToIntegrate: 1 })));
    expect(result.current.preview?.sourceBranch).toBe("feature");
    expect(result.current.previewLoading).toBe(false);
  });

  it.each([
    ["equal names", "topic", "topic", {}],
    ["an empty target", "main", "", {}],
    ["a merge in progress", "main", "topic", { mergeInProgress: true }],
    ["a rebase in progress", "main", "topic", { rebaseInProgress: true }],
  ])("asks for no preview with %s", async (_case, source, target, status) => {
    const service = fakeService();
    const { result } = setup(service, { repository: repositoryStatus(status) });
    act(() => result.current.openWithBranches(source, target));
    expect(service.preview).not.toHaveBeenCalled();
    expect(result.current.previewLoading).toBe(false);
  });

  it("shows a failed preview's text inside the flow, never as a notification", async () => {
    const service = fakeService({ preview: vi.fn(async () => Promise.reject(new Error("Ya hay un cherry-pick pendiente."))) });
    const { result, showMessage } = setup(service);
    act(() => result.current.openWithBranches("feature", "topic"));
    await waitFor(() => expect(result.current.previewError?.message).toBe("Ya hay un cherry-pick pendiente."));
    expect(showMessage).not.toHaveBeenCalled();
  });

  it("merges into the workspace branch, selects the new HEAD and reports the fast-forward with the command text", async () => {
    const service = fakeService({
      preview: vi.fn(async (_r: string, s: string, t: string) => preview(s, t, { status: "fast-forward", targetOnlyCommits: 0, willCreateMergeCommit: false })),
      branches: vi.fn(async () => [branch("main", { current: true, upstream: "origin/main", ahead: 3 }), branch("feature")]),
    });
    const { result, input, showMessage, progress } = setup(service);
    act(() => result.current.openWithBranches("feature", "main"));
    await waitFor(() => expect(result.current.preview).not.toBeNull());
    await act(() => result.current.submit());
    expect(service.merge).toHaveBeenCalledWith("/repo", "feature", "main", "automatic");
    expect(input.showProgress).toHaveBeenCalledWith("Fusionando ramas…", "Integrando feature en main.");
    expect(progress.dismiss).toHaveBeenCalled();
    expect(input.reloadRepository).toHaveBeenCalledWith("/repo", { operation: "Merge", selectHead: true });
    expect(showMessage).toHaveBeenCalledWith(
      "Fast-forward completado",
      "success",
      "feature se integró en main. main tiene 3 commits pendientes de publicar.",
      undefined,
      { operation: "Merge", command: "git merge feature  # destino: main", active: false, problemKey: "/repo:isolated-merge" },
    );
    expect(result.current).toMatchObject({ isOpen: false, action: null });
  });

  it("keeps an isolated merge that stopped on conflicts open in resolve mode, with the worktree's files", async () => {
    const held = operation();
    const service = fakeService({ merge: vi.fn(async () => ({ status: "conflicted", output: "CONFLICT", operation: held })) });
    const { result, input, showMessage } = setup(service, { mergeStrategy: "no-ff" });
    act(() => result.current.openWithBranches("feature", "topic"));
    await waitFor(() => expect(result.current.preview).not.toBeNull());
    await act(() => result.current.submit());
    expect(input.showProgress).toHaveBeenCalledWith("Fusionando ramas…", "Integrando feature en topic. Tu rama actual no cambiará.");
    expect(service.inspect).toHaveBeenCalledWith("/data/merge-worktrees/merge-1");
    expect(result.current).toMatchObject({ isOpen: true, operation: held, conflictRepoPath: "/data/merge-worktrees/merge-1", action: null });
    expect(result.current.operationRepository?.files.map((file) => file.path)).toEqual(["a.txt"]);
    const [title, kind, text, button, options] = showMessage.mock.calls[0];
    expect([title, kind, text]).toEqual(["Conflictos detectados", "error", "1 archivo requiere resolución."]);
    expect(button).toMatchObject({ ariaLabel: "Resolver conflictos del merge aislado", opensConflictEditor: true });
    expect(options).toMatchObject({
      command: "git merge --no-ff feature  # destino: topic",
      action: { kind: "resolve-merge", label: "Resolver merge" },
      active: true,
      problemKey: "/repo:isolated-merge",
    });
    button?.run();
    expect(input.onResolveConflicts).toHaveBeenCalledWith("a.txt", "/data/merge-worktrees/merge-1");
  });

  // The kind and where the merge ran choose the card, never the words (a branch may be named "worktree").
  it.each<[string, string, ErrorKind, string, string, string]>([
    ["local changes", "error: Your local changes to the following files would be overwritten by merge", "would-overwrite", "topic", "No se puede iniciar el merge", "Tus cambios locales serían sobrescritos por esta operación."],
    ["a worktree failure", "No se pudo preparar el merge aislado: fatal: worktree exists", "git", "topic", "No se pudo preparar el merge aislado", "Git no pudo completar la integración. Revisa los detalles para conocer el motivo."],
    ["anything else", "fatal: 'worktree' is not a commit", "git", "main", "No se pudo iniciar el merge", "Git no pudo completar la integración. Revisa los detalles para conocer el motivo."],
    ["Git's text in paragraphs", "error: refused\n\nhint: retry", "git", "main", "No se pudo iniciar el merge", "Git no pudo completar la integración. Revisa los detalles para conocer el motivo."],
  ])("turns a refused merge for %s into the error card when nothing is pending", async (_case, message, kind, target, title, detail) => {
    const service = fakeService({ merge: vi.fn(async () => Promise.reject(new BackendError(message, kind))) });
    const { result, showMessage } = setup(service);
    act(() => result.current.openWithBranches("feature", target));
    await waitFor(() => expect(result.current.preview).not.toBeNull());
    await act(() => result.current.submit());
    expect(result.current.mergeError).toEqual({
      title,
      detail,
      technicalDetail: message,
      sourceBranch: "feature",
      targetBranch: target,
      command: `git merge feature  # destino: ${target}`,
    });
    expect(result.current.isOpen).toBe(true);
    expect(showMessage).toHaveBeenCalledWith(title, "error", detail, expect.objectContaining({ label: "Ver detalles", ariaLabel: "Ver detalles del merge" }), expect.objectContaining({ operation: "Merge", errorKind: kind }));
  });

  it("says in Spanish that a refused merge was undone and keeps Git's text as the technical detail", async () => {
    const sentence = "Git detuvo el merge antes de crear su commit y se deshizo: no queda ningún merge pendiente.";
    const git = "hook says no\nNot committing merge; use 'git commit' to complete the merge.";
    const service = fakeService({ merge: vi.fn(async () => Promise.reject(new BackendError(sentence, "git", true, { detail: git }))) });
    const { result, showMessage } = setup(service);
    act(() => result.current.openWithBranches("feature", "main"));
    await waitFor(() => expect(result.current.preview).not.toBeNull());
    await act(() => result.current.submit());
    expect(result.current.mergeError).toMatchObject({ title: "No se pudo iniciar el merge", detail: sentence, technicalDetail: git });
    expect(showMessage).toHaveBeenCalledWith("No se pudo iniciar el merge", "error", sentence, expect.anything(), expect.objectContaining({ operation: "Merge", errorKind: "git" }));
  });

  it("carries the kind of a refused merge on its notice", async () => {
    const service = fakeService({ merge: vi.fn(async () => Promise.reject(new BackendError("error: Your local changes would be overwritten by merge", "would-overwrite"))) });
    const { result, showMessage } = setup(service);
    act(() => result.current.openWithBranches("feature", "topic"));
    await waitFor(() => expect(result.current.preview).not.toBeNull());
    await act(() => result.current.submit());
    expect(showMessage).toHaveBeenCalledWith("No se puede iniciar el merge", "error", expect.any(String), expect.anything(), expect.objectContaining({ operation: "Merge", errorKind: "would-overwrite" }));
  });

  it("a continue refused without conflicted files shows Git's own text, never Conflictos detectados", async () => {
    const held = operation({ status: "ready-to-continue" });
    const refusal = "refused by the team hook\nerror: gpg failed to sign the data";
    const service = fakeService({
      pending: vi.fn(async () => held),
      continue: vi.fn(async () => Promise.reject(new Error(refusal))),
      inspect: vi.fn(async (path: string) => conflictStatus(path, [])),
    });
    const { result, showMessage } = setup(service);
    await waitFor(() => expect(result.current.operation).toEqual(held));
    await act(() => result.current.continueMerge());
    expect(service.continue).toHaveBeenCalledWith("/repo", "merge-1");
    expect(showMessage.mock.calls.map((call) => call[0])).not.toContain("Conflictos detectados");
    expect(showMessage.mock.calls.at(-1)).toMatchObject(["No se pudo continuar el merge", "error", expect.any(String), expect.anything(), { command: "git merge --continue", details: refusal }]);
    expect(result.current.mergeError).toMatchObject({ title: "No se pudo continuar el merge", technicalDetail: refusal });
    expect(result.current.isOpen).toBe(true);
    // Reopened, the merge may be tried again.
    act(() => result.current.open());
    expect(result.current.mergeError).toBeNull();
  });

  it.each([
    ["in the workspace", "main", null],
    ["isolated", "topic", operation({ status: "ready-to-continue" })],
  ])("keeps a merge whose conflicts rerere resolved open for review %s, never reported as done", async (_case, target, held) => {
    const output = "CONFLICT (content): Merge conflict in a.txt\nStaged 'a.txt' using previous resolution.";
    const service = fakeService({
      merge: vi.fn(async () => ({ status: "ready-to-continue", output, operation: held })),
      inspect: vi.fn(async (path: string) => conflictStatus(path, [])),
    });
    const { result, input, showMessage } = setup(service);
    act(() => result.current.openWithBranches("feature", target));
    await waitFor(() => expect(result.current.preview?.targetBranch).toBe(target));
    await act(() => result.current.submit());
    expect(showMessage.mock.calls.map((call) => call[0])).toEqual(["Merge listo para continuar"]);
    expect(showMessage.mock.calls[0][4]).toMatchObject({ action: { kind: "resolve-merge", label: "Continuar merge" }, details: output });
    expect(result.current).toMatchObject({ isOpen: true, mergeError: null, operation: held });
    if (held === null) expect(input.reloadRepository).toHaveBeenCalledWith("/repo", { operation: "Merge", selectHead: false });
    else expect(service.inspect).toHaveBeenCalledWith("/data/merge-worktrees/merge-1");
  });

  it("a merge answered as conflicted without any conflicted file is Git's refusal, not a conflict", async () => {
    const refusal = "refused by the team hook\nNot committing merge; use 'git commit' to complete the merge.";
    const held = operation({ status: "conflicted" });
    const service = fakeService({
      merge: vi.fn(async () => ({ status: "conflicted", output: refusal, operation: held })),
      inspect: vi.fn(async (path: string) => conflictStatus(path, [])),
    });
    const { result, showMessage } = setup(service);
    act(() => result.current.openWithBranches("feature", "topic"));
    await waitFor(() => expect(result.current.preview?.targetBranch).toBe("topic"));
    await act(() => result.current.submit());
    expect(showMessage.mock.calls.map((call) => call[0])).not.toContain("Conflictos detectados");
    expect(result.current.mergeError).toMatchObject({ title: "No se pudo iniciar el merge", technicalDetail: refusal });
    expect(result.current.isOpen).toBe(true);
  });

  it("takes over a recorded merge when the repository opens, once per distinct root", async () => {
    const failed = operation({ status: "failed", failureDetail: "El worktree temporal ya no existe." });
    const service = fakeService({ pending: vi.fn(async (root: string) => (root === "/repo" ? failed : null)) });
    const { result, rerender, input, showMessage } = setup(service);
    await waitFor(() => expect(result.current.isOpen).toBe(true));
    expect(result.current).toMatchObject({ operation: failed, operationRepository: null, sourceBranch: "feature", targetBranch: "topic" });
    expect(service.inspect).not.toHaveBeenCalled();
    expect(showMessage).toHaveBeenCalledWith("Merge pendiente inválido", "error", "El worktree temporal ya no existe.", undefined, {
      record: true,
      operation: "Merge",
      action: { kind: "resolve-merge", label: "Continuar resolución" },
      active: true,
      problemKey: "/repo:isolated-merge",
    });
    rerender({ ...input, repository: repositoryStatus({ branch: "main" }) });
    expect(service.pending).toHaveBeenCalledTimes(1);
    // Another repository: what was followed belonged to the first one.
    rerender({ ...input, repository: repositoryStatus({ root: "/other" }) });
    await waitFor(() => expect(service.pending).toHaveBeenCalledTimes(2));
    expect(result.current).toMatchObject({ operation: null, isOpen: false });
  });

  it("cleans up a failed operation, and on refusal shows the cleanup card", async () => {
    const failed = operation({ status: "failed" });
    const service = fakeService({ pending: vi.fn(async () => failed), cleanup: vi.fn().mockRejectedValueOnce(new Error("fatal: busy")).mockResolvedValue(undefined) });
    const { result, showMessage } = setup(service);
    await waitFor(() => expect(result.current.operation).not.toBeNull());
    await act(() => result.current.cleanup());
    expect(result.current.mergeError).toMatchObject({ title: "No se pudo limpiar la operación", detail: "Revisa los detalles técnicos.", technicalDetail: "fatal: busy" });
    await act(() => result.current.cleanup());
    expect(service.cleanup).toHaveBeenLastCalledWith("/repo", "merge-1");
    expect(result.current).toMatchObject({ operation: null, isOpen: false, action: null });
    expect(showMessage).toHaveBeenLastCalledWith("Operación limpiada", "success", "Se eliminó el estado inválido del merge aislado.", undefined, { operation: "Merge" });
  });

  it("reports a cleanup refused by a lock file as a notice of its kind as well", async () => {
    const sentence = "Git no pudo crear su archivo de bloqueo porque ya existe «.git/packed-refs.lock», y ningún proceso de Git lo tiene.";
    const service = fakeService({ pending: vi.fn(async () => operation({ status: "failed" })), cleanup: vi.fn().mockRejectedValue(new BackendError(sentence, "locked", true)) });
    const { result, showMessage } = setup(service);
    await waitFor(() => expect(result.current.operation).not.toBeNull());
    await act(() => result.current.cleanup());
    expect(result.current.mergeError).toMatchObject({ technicalDetail: sentence });
    expect(showMessage).toHaveBeenLastCalledWith(sentence, "error", undefined, undefined, { operation: "Merge", repositoryPath: "/repo", errorKind: "locked" });
  });

  it("shows a merge refused by a lock file with the backend's sentence", async () => {
    const sentence = "Git no pudo crear su archivo de bloqueo porque ya existe «.git/index.lock», y ningún proceso de Git lo tiene.";
    const service = fakeService({ merge: vi.fn().mockRejectedValue(new BackendError(sentence, "locked")) });
    const { result, showMessage } = setup(service);
    act(() => result.current.openWithBranches("feature", "topic"));
    await waitFor(() => expect(result.current.preview).not.toBeNull());
    await act(() => result.current.submit());
    expect(result.current.mergeError).toMatchObject({ detail: sentence });
    expect(showMessage).toHaveBeenLastCalledWith(expect.any(String), "error", sentence, expect.anything(), expect.objectContaining({ errorKind: "locked" }));
  });

  it("aborts an isolated merge only after the confirmation, naming its branches", async () => {
    const held = operation();
    const service = fakeService({ pending: vi.fn(async () => held) });
    const confirm = vi.fn().mockResolvedValueOnce(false).mockResolvedValue(true);
    const { result, showMessage } = setup(service, { confirm });
    await waitFor(() => expect(result.current.operation).not.toBeNull());
    await act(() => result.current.abortMerge());
    expect(service.abort).not.toHaveBeenCalled();
    expect(confirm).toHaveBeenCalledWith({
      title: "Abortar merge",
      description: "Se abortará feature → topic.",
      consequence: "La rama destino volverá a su estado anterior y tu workspace seguirá intacto.",
      confirmLabel: "Abortar merge",
      intent: "danger",
      preference: "history",
    });
    await act(() => result.current.abortMerge());
    expect(service.abort).toHaveBeenCalledWith("/repo", "merge-1");
    expect(showMessage).toHaveBeenLastCalledWith("Merge abortado", "success", "No se realizaron cambios en topic.", undefined, expect.objectContaining({ command: "git merge --abort" }));
    expect(result.current.operation).toBeNull();
  });

  it("an abort that found the merge already committed says so, never Merge abortado", async () => {
    const done = "El merge ya estaba confirmado; se limpió el estado de merge que Git había dejado pendiente.";
    const service = fakeService({ abort: vi.fn(async () => ({ status: "completed", output: done, operation: null })) });
    const { result, showMessage } = setup(service, { repository: repositoryStatus({ mergeInProgress: true }) });
    act(() => result.current.open());
    await act(() => result.current.abortMerge());
    expect(service.abort).toHaveBeenCalledWith("/repo", null);
    expect(showMessage.mock.calls.map((call) => call[0])).not.toContain("Merge abortado");
    expect(showMessage).toHaveBeenLastCalledWith("El merge ya estaba confirmado", "info", done, undefined, expect.objectContaining({ command: "git merge --abort" }));
    expect(result.current).toMatchObject({ isOpen: false, action: null });
  });

  it("an abort that kept what the user staged during the stop says where, as a warning read whole", async () => {
    const notice =
      "Antes de abortar el merge, lo que cambiaste mientras el merge estaba detenido se guardó, sin borrarlo, en «/repo/.git/tarnwick-apartados/merge-1» (trabajo.txt).";
    const setAside = { folder: "/repo/.git/tarnwick-apartados/merge-1", files: ["trabajo.txt"], notice };
    const service = fakeService({ abort: vi.fn(async () => ({ status: "aborted", output: notice, operation: null, setAside })) });
    const { result, showMessage } = setup(service, { repository: repositoryStatus({ mergeInProgress: true }) });
    act(() => result.current.open());
    await act(() => result.current.abortMerge());
    expect(showMessage).toHaveBeenCalledWith("Archivos apartados", "warning", notice, undefined, expect.objectContaining({ advice: true, command: "git merge --abort" }));
    expect(showMessage).toHaveBeenLastCalledWith("Merge abortado", "success", "No se realizaron cambios en main.", undefined, expect.objectContaining({ command: "git merge --abort" }));
  });

  it("a pending check that found the merge landed, and kept what the user left in its worktree, says where and opens nothing", async () => {
    const notice = "Antes de eliminar el worktree temporal del merge, los archivos que Git no había escrito en él se movieron, sin borrarlos, a «/repo/.git/tarnwick-apartados/merge-1» (notas.txt).";
    const service = fakeService({ pending: vi.fn(async () => operation({ status: "completed", failureDetail: notice })) });
    const { result, showMessage } = setup(service);
    await waitFor(() => expect(showMessage).toHaveBeenCalledWith("Archivos apartados", "warning", notice, undefined, expect.objectContaining({ operation: "Merge", advice: true })));
    expect(result.current).toMatchObject({ isOpen: false, operation: null });
  });

  it("continues an in-place merge without an operation and reports it on the workspace branch", async () => {
    const service = fakeService();
    const { result, input, showMessage } = setup(service, { repository: repositoryStatus({ mergeInProgress: true }) });
    act(() => result.current.open());
    await act(() => result.current.continueMerge());
    expect(service.continue).toHaveBeenCalledWith("/repo", null);
    expect(input.showProgress).toHaveBeenCalledWith("Continuando merge…", "Aplicando la resolución preparada.");
    expect(showMessage).toHaveBeenLastCalledWith("Merge completado", "success", "La rama origen se integró en main.", undefined, expect.objectContaining({ command: "git merge --continue" }));
  });

  it("reopened on a merge in the workspace, keeps the branches it merges", async () => {
    const service = fakeService({ merge: vi.fn(async () => ({ status: "conflicted", output: "CONFLICT", operation: null })) });
    const stopped = conflictStatus("/repo", ["a.txt"]);
    const { result, rerender, input } = setup(service, { reloadRepository: vi.fn(async () => stopped) });
    act(() => result.current.openWithBranches("feature", "main"));
    await waitFor(() => expect(result.current.preview).not.toBeNull());
    await act(() => result.current.submit());
    rerender({ ...input, repository: { ...stopped, branch: "main" } });
    act(() => result.current.close());
    act(() => result.current.open());
    expect(result.current).toMatchObject({ isOpen: true, sourceBranch: "feature", targetBranch: "main" });
  });

  it("follows the strategy preference only while the dialog is closed", async () => {
    const service = fakeService();
    const { result, rerender, input } = setup(service);
    act(() => result.current.open());
    rerender({ ...input, mergeStrategy: "no-ff" });
    expect(result.current.mergeStrategy).toBe("automatic");
    act(() => result.current.close());
    await waitFor(() => expect(result.current.mergeStrategy).toBe("no-ff"));
  });
});
