import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useEffect } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { BackendError, type ErrorKind } from "../shared/backend";
import type { MergeClient, MergePreview } from "../shared/backend/clients";
import type { ShowMessage } from "../shared/notify";
import type { GitBranch } from "../shared/repository";
import { repositoryStatus } from "../shared/testing/fixtures";
import { BranchIntegrationChooser } from "./BranchIntegrationChooser";
import { MergeBranchSelect } from "./MergeBranchSelect";
import { MergeDialog } from "./MergeDialog";
import { errorCardText, previewSummaryText } from "./mergeText";
import { useMergeFlow, type MergeFlow } from "./useMergeFlow";

afterEach(cleanup);

const branches: GitBranch[] = ["main", "feature", "topic"].map((name) => ({ name, current: name === "main", upstream: null, ahead: 0, behind: 0 }));

function preview(extra: Partial<MergePreview> = {}): MergePreview {
  return {
    sourceBranch: "feature",
    targetBranch: "topic",
    workspaceBranch: "main",
    commitsToIntegrate: 2,
    targetOnlyCommits: 0,
    status: "fast-forward",
    willCreateMergeCommit: false,
    workspaceDirty: false,
    requiresIsolatedWorktree: true,
    targetWorktreePath: null,
    canMerge: true,
    unavailableReason: null,
    ...extra,
  };
}

function flow(change: Partial<MergeFlow> = {}): MergeFlow {
  return {
    isOpen: true,
    openedOnItsOwn: false,
    preview: preview(),
    previewLoading: false,
    previewError: null,
    mergeError: null,
    sourceBranch: "feature",
    targetBranch: "topic",
    mergeStrategy: "automatic",
    operation: null,
    operationRepository: null,
    action: null,
    conflictRepoPath: "/repo",
    open: vi.fn(),
    openWithBranches: vi.fn(),
    close: vi.fn(),
    pressBackdrop: vi.fn(),
    setSourceBranch: vi.fn(),
    setTargetBranch: vi.fn(),
    swapBranches: vi.fn(),
    submit: vi.fn(async () => undefined),
    continueMerge: vi.fn(async () => undefined),
    abortMerge: vi.fn(async () => undefined),
    cleanup: vi.fn(async () => undefined),
    refreshOperation: vi.fn(async () => undefined),
    ...change,
  };
}

function show(state: MergeFlow, status = repositoryStatus()) {
  return render(
    <MergeDialog
      flow={state}
      repository={status}
      branches={branches}
      conflicts={[]}
      preparingPath={null}
      onReturnToWorkingTree={vi.fn()}
      onInspectConflict={vi.fn()}
      onResolveConflict={vi.fn()}
      onPrepareConflict={vi.fn()}
    />,
  );
}

const operation = {
  operationId: "m1",
  repositoryId: "r",
  repositoryPath: "/repo",
  sourceBranch: "feature",
  targetBranch: "topic",
  originalWorkspaceBranch: "main",
  temporaryWorktreePath: "/data/wt",
  startedAt: 1,
  status: "conflicted",
  targetHeadBefore: "abc",
  isolated: true,
  failureDetail: null,
};

describe("MergeDialog", () => {
  it("merges a preview that belongs to the chosen branches and says where the target lies", () => {
    const state = flow();
    show(state);
    expect(screen.getByRole("heading", { name: "Fusionar ramas" })).toBeTruthy();
    expect(screen.getByText("Fast-forward disponible.")).toBeTruthy();
    expect(screen.getByText("2 commits por integrar")).toBeTruthy();
    expect(screen.getByText("Destino aislado")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Fusionar" }));
    expect(state.submit).toHaveBeenCalled();
  });

  it.each([
    ["an up-to-date preview", { preview: preview({ status: "up-to-date", commitsToIntegrate: 0 }) }, "Esta rama ya está integrada."],
    ["a preview of other branches", { preview: preview({ sourceBranch: "main" }) }, "Fast-forward disponible."],
    ["equal names", { targetBranch: "feature", preview: null }, "Selecciona dos ramas distintas."],
    ["a failed preview", { preview: null, previewError: new BackendError("Ya hay un rebase pendiente.", "operation-in-progress", false, { pendingOperation: "rebase" }) }, "Hay un rebase en curso. Resuélvelo o abórtalo antes de iniciar un merge."],
    ["a running preview", { preview: null, previewLoading: true }, "Analizando la relación entre las ramas…"],
    ["a refused merge", { preview: preview({ canMerge: false, unavailableReason: "topic ya está abierta en otro worktree (/w)." }) }, "topic ya está abierta en otro worktree (/w)."],
  ])("keeps Fusionar disabled with %s", (_case, change, text) => {
    show(flow(change));
    expect(screen.getByText(text)).toBeTruthy();
    expect((screen.getByRole("button", { name: "Fusionar" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("offers only the cleanup for a failed isolated merge", () => {
    const state = flow({ operation: { ...operation, status: "failed", failureDetail: "El worktree temporal ya no existe." } });
    show(state);
    expect(screen.getByRole("heading", { name: "Resolver merge" })).toBeTruthy();
    expect(screen.getByText("Requiere limpieza")).toBeTruthy();
    expect(screen.getByText("El worktree temporal ya no existe.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Continuar merge" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Abortar merge" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Limpiar operación" }));
    expect(state.cleanup).toHaveBeenCalled();
  });

  it("offers the abort and the clean-up that keeps the changes for a workspace merge whose result Git staged without keeping its state", () => {
    const detail =
      "El merge se detuvo antes de crear su commit y dejó su resultado preparado en el índice. Aborta el merge para volver al punto de partida; tus cambios sin preparar y tus archivos sin seguimiento se conservan. O limpia la operación para terminarla dejando el índice y tus archivos tal como están.";
    const state = flow({ operation: { ...operation, isolated: false, temporaryWorktreePath: null, status: "failed", failureDetail: detail } });
    show(state);
    expect(screen.getByText(detail)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Continuar merge" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Abortar merge" }));
    expect(state.abortMerge).toHaveBeenCalled();
    expect(state.cleanup).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Limpiar operación" }));
    expect(state.cleanup).toHaveBeenCalled();
  });

  it("offers nothing that starts Git while a Git left running still works on the merge", () => {
    const said = "Git todavía está trabajando en este merge. Espera a que termine; después podrás continuarlo o abortarlo.";
    show(flow({ operation: { ...operation, status: "waiting", failureDetail: said } }));
    expect(screen.getByText("Git trabajando")).toBeTruthy();
    expect(screen.getByRole("status").textContent).toBe(said);
    for (const name of ["Continuar merge", "Abortar merge", "Limpiar operación"]) expect(screen.queryByRole("button", { name })).toBeNull();
  });

  it("lists the worktree's conflicts of an isolated merge and holds Continuar until they are prepared", () => {
    const worktree = repositoryStatus({
      root: "/data/wt",
      files: [{ path: "a.txt", oldPath: null, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" }],
    });
    const { rerender } = show(flow({ operation, operationRepository: worktree }));
    expect(screen.getByText("1 pendiente")).toBeTruthy();
    expect(screen.getByText("Estás resolviendo un merge aislado. Tu workspace actual no se modificará.")).toBeTruthy();
    expect(within(screen.getByRole("list", { name: "Archivos en conflicto" })).getByText("a.txt")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Continuar merge" }) as HTMLButtonElement).disabled).toBe(true);
    const ready = flow({ operation, operationRepository: repositoryStatus({ root: "/data/wt" }) });
    rerender(
      <MergeDialog
        flow={ready}
        repository={repositoryStatus()}
        branches={branches}
        conflicts={[]}
        preparingPath={null}
        onReturnToWorkingTree={vi.fn()}
        onInspectConflict={vi.fn()}
        onResolveConflict={vi.fn()}
        onPrepareConflict={vi.fn()}
      />,
    );
    expect(screen.getByText("Listo para continuar")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Continuar merge" }));
    expect(ready.continueMerge).toHaveBeenCalled();
  });

  it("closes on Escape unless an action runs", () => {
    const idle = flow();
    const { unmount } = show(idle);
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(idle.close).toHaveBeenCalled();
    unmount();
    const busy = flow({ action: "merge" });
    show(busy);
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(busy.close).not.toHaveBeenCalled();
    expect((screen.getByRole("button", { name: "Cerrar merge" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole("button", { name: "Fusionando…" })).toBeTruthy();
  });

  it("reveals the error card's details and copies them", async () => {
    const writeText = vi.fn(async () => undefined);
    Object.assign(navigator, { clipboard: { writeText } });
    const card = { title: "No se pudo iniciar el merge", detail: "Git no pudo completar la integración.", technicalDetail: "fatal: x", sourceBranch: "feature" };
    show(flow({ mergeError: card }));
    fireEvent.click(screen.getByRole("button", { name: "Ver detalles" }));
    expect(screen.getByText("No disponible")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Copiar detalles" }));
    expect(await screen.findByRole("button", { name: "Detalles copiados" })).toBeTruthy();
    expect(writeText).toHaveBeenCalledWith(errorCardText(card));
    expect(errorCardText(card)).toBe(
      "Operación: Merge\nRama origen: feature\nRama destino: No disponible\nComando: git merge\n\nGit no pudo completar la integración.\n\nfatal: x",
    );
  });
});

/** The dialog over the real flow, with a service a test answers for. */
function FlowDialog({ service, showMessage, start }: { service: MergeClient; showMessage: ShowMessage; start: (state: MergeFlow) => void }) {
  const state = useMergeFlow({
    repository: repositoryStatus(),
    branches,
    mergeStrategy: "automatic",
    reloadRepository: async () => repositoryStatus(),
    showMessage,
    showProgress: () => ({ success: () => undefined, warning: () => undefined, error: () => undefined, dismiss: () => undefined }),
    onResolveConflicts: () => undefined,
    confirm: async () => true,
    client: service,
  });
  useEffect(() => {
    start(state);
    // Only once, as the toolbar would.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  if (!state.isOpen) return null;
  const conflicts = state.operationRepository?.files.filter((file) => file.kind === "conflict") ?? [];
  return (
    <MergeDialog
      flow={state}
      repository={repositoryStatus()}
      branches={branches}
      conflicts={conflicts}
      preparingPath={null}
      onReturnToWorkingTree={vi.fn()}
      onInspectConflict={vi.fn()}
      onResolveConflict={vi.fn()}
      onPrepareConflict={vi.fn()}
    />
  );
}

function mergeService(change: Partial<MergeClient>): MergeClient {
  return {
    merge: async () => ({ status: "completed", output: "", operation: null }),
    preview: async (_root, source, target) => preview({ sourceBranch: source, targetBranch: target, status: "merge", willCreateMergeCommit: true }),
    pending: async () => null,
    continue: async () => ({ status: "completed", output: "", operation: null }),
    abort: async () => ({ status: "aborted", output: "", operation: null }),
    cleanup: async () => null,
    inspect: async (path) => repositoryStatus({ root: path }),
    branches: async () => branches,
    ...change,
  };
}

describe("MergeDialog's resolve card", () => {
  it.each([
    ["an isolated merge", flow({ operation, conflictRepoPath: "/data/wt" }), repositoryStatus(), "feature → topic"],
    ["a merge in the workspace", flow({ sourceBranch: "feature", targetBranch: "main" }), repositoryStatus({ mergeInProgress: true }), "feature → main"],
    ["a merge in the workspace whose source is unknown", flow({ sourceBranch: "", targetBranch: "" }), repositoryStatus({ mergeInProgress: true }), "main"],
  ])("names both sides of %s when it knows them", (_case, state, status, route) => {
    const { container } = show(state, status);
    expect(container.querySelector(".merge-route code")?.textContent).toBe(route);
  });
});

describe("MergeDialog after Git refused a step", () => {
  const REFUSAL = "refused by the team hook\nNot committing merge; use 'git commit' to complete the merge.";
  const ready = { ...operation, status: "ready-to-continue" };

  it.each([
    // Refused before any record of the isolated merge existed: its preparation failed.
    ["a refused merge", mergeService({ merge: async () => Promise.reject(new Error(REFUSAL)) }), "Fusionar", "No se pudo preparar el merge aislado"],
    [
      "a merge answered as conflicted without conflicted files",
      mergeService({ merge: async () => ({ status: "conflicted", output: REFUSAL, operation }) }),
      "Fusionar",
      "No se pudo iniciar el merge",
    ],
    [
      "a refused continue",
      mergeService({ pending: async () => ready, continue: async () => Promise.reject(new Error(REFUSAL)) }),
      "Continuar merge",
      "No se pudo continuar el merge",
    ],
  ])("shows Git's own text after %s and offers no Continuar merge", async (_case, service, run, title) => {
    const showMessage = vi.fn<ShowMessage>();
    render(<FlowDialog service={service} showMessage={showMessage} start={(state) => (run === "Fusionar" ? state.openWithBranches("feature", "topic") : undefined)} />);
    const action = await screen.findByRole("button", { name: run });
    await waitFor(() => expect((action as HTMLButtonElement).disabled).toBe(false));
    await act(async () => fireEvent.click(action));
    const card = await screen.findByRole("alert");
    expect(within(card).getByText(title)).toBeTruthy();
    // Git's words are on the screen, not behind "Ver detalles".
    expect(within(card).getByText((_, node) => node?.tagName === "PRE" && node.textContent === REFUSAL)).toBeTruthy();
    expect(showMessage.mock.calls.map((call) => call[0])).not.toContain("Conflictos detectados");
    expect(screen.queryByRole("button", { name: "Continuar merge" })).toBeNull();
  });
});

describe("MergeBranchSelect", () => {
  it("filters, skips the excluded name with the arrows, wraps and picks with Enter", () => {
    const onChange = vi.fn();
    render(<MergeBranchSelect label="Origen" value="" branches={["main", "feature", "fix"]} excluded="feature" disabled={false} onChange={onChange} />);
    fireEvent.click(screen.getByRole("button", { name: "Origen: Seleccionar rama…" }));
    const search = screen.getByRole("searchbox", { name: "Buscar rama…" });
    expect(document.activeElement).toBe(search);
    fireEvent.keyDown(search, { key: "ArrowDown" });
    fireEvent.keyDown(search, { key: "ArrowDown" });
    fireEvent.keyDown(search, { key: "Enter" });
    expect(onChange).toHaveBeenCalledWith("main");
    fireEvent.click(screen.getByRole("button", { name: "Origen: Seleccionar rama…" }));
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "  ZZZ " } });
    expect(screen.getByText("No hay ramas que coincidan.")).toBeTruthy();
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "F" } });
    fireEvent.click(screen.getByRole("option", { name: "feature" }));
    expect(onChange).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(screen.getByRole("searchbox"), { key: "Escape" });
    expect(screen.queryByRole("searchbox")).toBeNull();
  });
});

describe("BranchIntegrationChooser", () => {
  it("offers merge and rebase, and while busy neither they nor the backdrop react", () => {
    const choose = { onChooseMerge: vi.fn(), onChooseRebase: vi.fn(), onClose: vi.fn() };
    const { rerender, container } = render(<BranchIntegrationChooser sourceBranch="feature" targetBranch="main" isBusy={false} {...choose} />);
    expect(screen.getByText("Integra los commits de feature en main y conserva la historia de integración.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /Hacer Rebase/ }));
    expect(choose.onChooseRebase).toHaveBeenCalled();
    rerender(<BranchIntegrationChooser sourceBranch="feature" targetBranch="main" isBusy {...choose} />);
    for (const button of screen.getAllByRole("button")) expect((button as HTMLButtonElement).disabled).toBe(true);
    fireEvent.mouseDown(container.firstChild as Element);
    expect(choose.onClose).not.toHaveBeenCalled();
  });
});

describe("previewSummaryText", () => {
  it.each([
    [preview({ status: "merge", targetOnlyCommits: 2, commitsToIntegrate: 1 }), "Las ramas han avanzado por separado.", ["1 commit se integrará en topic.", "Git creará un commit de merge si la integración se completa."]],
    [preview({ status: "merge", targetOnlyCommits: 0, commitsToIntegrate: 3 }), "Se realizará un merge.", ["3 commits se integrarán en topic."]],
    [preview({ willCreateMergeCommit: true, commitsToIntegrate: 1 }), "Se creará un commit de merge.", ["La estrategia seleccionada conserva explícitamente la integración en el historial.", "1 commit por integrar"]],
  ])("reads a preview into its heading and lines", (value, title, lines) => {
    expect(previewSummaryText("feature", "topic", value, false, null)).toEqual({ title, lines });
  });

  // The kind chooses the sentence: a branch named like an operation is still a missing branch.
  it.each<[string, ErrorKind, string | undefined, string]>([
    ["Ya hay un cherry-pick pendiente.", "operation-in-progress", "cherry-pick", "Hay un cherry-pick en curso. Finalízalo o abórtalo antes de iniciar un merge."],
    ["Ya hay un revert pendiente.", "operation-in-progress", "revert", "Hay un revert en curso. Finalízalo o abórtalo antes de iniciar un merge."],
    ["Ya hay un merge pendiente.", "operation-in-progress", "merge", "Hay un merge en curso. Resuélvelo o abórtalo antes de iniciar otro."],
    ["Ya hay un rebase pendiente.", "operation-in-progress", "rebase", "Hay un rebase en curso. Resuélvelo o abórtalo antes de iniciar un merge."],
    ["La rama local «rebase-ui» no existe.", "not-found", undefined, "La rama seleccionada ya no está disponible para fusionar."],
    ["La rama local «revert-merge» no existe.", "not-found", undefined, "La rama seleccionada ya no está disponible para fusionar."],
    ["fatal: bad object", "git", undefined, "Git no pudo analizar la relación entre las ramas."],
  ])("explains the preview failure %j", (message, kind, pendingOperation, sentence) => {
    const failure = new BackendError(message, kind, false, { pendingOperation });
    expect(previewSummaryText("a", "b", null, false, failure).lines).toEqual([sentence]);
  });
});
