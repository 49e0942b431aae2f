import { act, fireEvent, render, renderHook, screen, waitFor, within } from "@testing-library/react";
import { useLayoutEffect } from "react";
import { describe, expect, it, vi } from "vitest";
import type { CommitSelection } from "../shared/commits";
import { fakeShellForEachTest } from "../shared/testing/fakeShell";
import { blankHistoryEntry } from "../shared/testing/fixtures";
import { CommitDetailPanel, type CommitDetailPanelProps } from "./CommitDetailPanel";
import { CommitDiffModal } from "./CommitDiffModal";
import { ComparisonView, useComparison } from "./ComparisonView";
import { useCommitDetailState } from "./useCommitDetailState";

const shell = fakeShellForEachTest();

const detail = (hash: string, parents: string[], extra: Record<string, unknown> = {}) => ({
  hash,
  shortHash: hash.slice(0, 7),
  parents,
  subject: `Asunto ${hash.slice(0, 7)}`,
  body: "",
  authorName: "Ana",
  authorEmail: "ana@example.com",
  authoredAt: "2026-03-03T10:00:00+00:00",
  files: [{ path: "src/new.ts", oldPath: "src/old.ts", status: "R" }],
  ...extra,
});

const entry = (hash: string, parents: string[] = []) => blankHistoryEntry(hash, parents);

type PanelProps = Omit<CommitDetailPanelProps, "state">;

/** The panel as its host shows it: the state kept above it, the commit diff beside it, the panel only while `shown`. */
function Panel({ shown = true, ...props }: PanelProps & { shown?: boolean }) {
  const state = useCommitDetailState({
    repoPath: props.repoPath,
    selection: props.selection,
    showMessage: props.showMessage,
    clearMessages: props.clearMessages,
  });
  return (
    <>
      {shown && <CommitDetailPanel {...props} state={state} />}
      <CommitDiffModal state={state} openExternalLink={props.openExternalLink} />
    </>
  );
}

function panel(selection: CommitSelection, overrides: Partial<PanelProps> = {}): PanelProps {
  return {
    repoPath: "/r",
    selection,
    history: [entry("a".repeat(40)), entry("b".repeat(40))],
    status: null,
    branches: [],
    remotes: [],
    dataLoading: false,
    commitAction: null,
    onCommitActionChange: vi.fn(),
    onRevert: vi.fn(),
    reloadRepository: vi.fn(async () => undefined),
    showMessage: vi.fn(),
    showProgress: vi.fn(() => ({ success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() })),
    clearMessages: vi.fn(),
    openExternalLink: vi.fn(async () => undefined),
    ...overrides,
  };
}

describe("CommitDetailPanel", () => {
  it("names the sidebar «Detalle del commit» and its loading placeholder", async () => {
    shell.respondWith(() => new Promise(() => undefined));
    render(<Panel {...panel({ kind: "commit", hash: "a".repeat(40) })} />);
    const region = await screen.findByRole("region", { name: "Detalle del commit" });
    expect(within(region).getByRole("status", { name: "Cargando detalle del commit" })).toBeTruthy();
  });

  it.each([
    ["without a selection", null, "Selecciona un commit para ver sus detalles."],
    ["after a failed load", { kind: "commit", hash: "a".repeat(40) } as const, "No se pudo cargar el detalle del commit."],
  ])("names the sidebar «Detalle del commit» %s", async (_, selection, text) => {
    shell.respondWith(() => Promise.reject("fallo"));
    render(<Panel {...panel(selection)} />);
    const region = await screen.findByRole("region", { name: "Detalle del commit" });
    expect(await within(region).findByText(text)).toBeTruthy();
  });

  it.each([
    ["a first selection", null],
    ["another commit", { kind: "commit", hash: "b".repeat(40) } as const],
  ])("never paints the failure text nor the previous commit while %s loads", async (_, before) => {
    shell.respondWith(async (_cmd, args) => (String(args?.commitHash).startsWith("b") ? detail("b".repeat(40), []) : new Promise(() => undefined)));
    const frames: string[] = [];
    // Reads the page as each render is laid out, before any effect of the panel's state has run.
    function Frames() {
      useLayoutEffect(() => {
        frames.push(document.body.textContent ?? "");
      });
      return null;
    }
    const shown = (selection: CommitSelection) => (
      <>
        <Panel {...panel(selection)} />
        <Frames />
      </>
    );
    const { rerender } = render(shown(before));
    if (before) await screen.findByText("COMMIT: bbbbbbb");
    frames.length = 0;
    rerender(shown({ kind: "commit", hash: "a".repeat(40) }));
    expect(await screen.findByRole("status", { name: "Cargando detalle del commit" })).toBeTruthy();
    expect(frames.length).toBeGreaterThan(0);
    expect(frames.filter((frame) => frame.includes("No se pudo cargar el detalle del commit.") || frame.includes("COMMIT: bbbbbbb"))).toEqual([]);
  });

  it("asks the user to select a commit when none is selected", () => {
    render(<Panel {...panel(null)} />);
    expect(screen.getByText("Selecciona un commit para ver sus detalles.")).toBeTruthy();
  });

  it("drops a slow answer for a commit that is no longer selected", async () => {
    const answers = new Map<string, (value: unknown) => void>();
    shell.respondWith((_cmd, args) => new Promise((resolve) => answers.set(String(args?.commitHash), resolve)));
    const { rerender } = render(<Panel {...panel({ kind: "commit", hash: "a".repeat(40) })} />);
    rerender(<Panel {...panel({ kind: "commit", hash: "b".repeat(40) })} />);
    await act(async () => {
      answers.get("b".repeat(40))?.(detail("b".repeat(40), []));
      answers.get("a".repeat(40))?.(detail("a".repeat(40), []));
    });
    expect(await screen.findByText("COMMIT: bbbbbbb")).toBeTruthy();
    expect(screen.queryByText("COMMIT: aaaaaaa")).toBeNull();
  });

  it("loads the same commit again when it is selected again", async () => {
    shell.respondWith(async (_cmd, args) => detail(String(args?.commitHash), []));
    const hash = "a".repeat(40);
    const { rerender } = render(<Panel {...panel({ kind: "commit", hash })} />);
    await screen.findByText("COMMIT: aaaaaaa");
    rerender(<Panel {...panel({ kind: "commit", hash })} />);
    await screen.findByText("COMMIT: aaaaaaa");
    expect(shell.calls.filter((call) => call.cmd === "get_commit_detail")).toHaveLength(2);
  });

  it("shows the failure text after a failed load", async () => {
    shell.respondWith(() => Promise.reject("La referencia del commit no es válida."));
    const props = panel({ kind: "commit", hash: "a".repeat(40) });
    render(<Panel {...props} />);
    expect(await screen.findByText("No se pudo cargar el detalle del commit.")).toBeTruthy();
    expect(props.showMessage).toHaveBeenCalledWith("La referencia del commit no es válida.", "error", undefined, undefined, { record: false });
  });

  it.each([
    ["a root commit", [], "Commit raíz", null],
    ["a commit with one parent", ["c".repeat(40)], "Base ccccccc", "c".repeat(40)],
  ])("opens the diff of a renamed file of %s", async (_name, parents, parentText, parentHash) => {
    shell.respondWith(async (cmd, args) =>
      cmd === "get_commit_detail"
        ? detail(String(args?.commitHash), parents)
        : { path: "src/new.ts", commitHash: args?.commitHash, parentHash: args?.parentHash, diff: "", contents: { before: "x\n", after: "x\n" } },
    );
    render(<Panel {...panel({ kind: "commit", hash: "a".repeat(40) })} />);
    expect(await screen.findByText("desde src/old.ts")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Ver diferencias de src/new.ts" }));
    expect(await screen.findByText(parentText)).toBeTruthy();
    expect(shell.calls.find((call) => call.cmd === "get_commit_file_diff")?.args).toEqual({
      repoPath: "/r",
      commitHash: "a".repeat(40),
      filePath: "src/new.ts",
      parentHash,
      oldPath: "src/old.ts",
    });
  });

  it("offers one option per parent of a merge, starting with the first", async () => {
    const parents = ["c".repeat(40), "d".repeat(40)];
    shell.respondWith(async (cmd, args) =>
      cmd === "get_commit_detail" ? detail(String(args?.commitHash), parents) : { path: "src/new.ts", diff: "", contents: { before: null, after: null } },
    );
    render(<Panel {...panel({ kind: "commit", hash: "a".repeat(40) })} />);
    fireEvent.click(await screen.findByRole("button", { name: "Ver diferencias de src/new.ts" }));
    const choice = (await screen.findByRole("combobox", { name: "Elegir padre del commit merge" })) as HTMLSelectElement;
    expect([...choice.options].map((option) => option.textContent)).toEqual(["Padre 1 · ccccccc", "Padre 2 · ddddddd"]);
    expect(choice.value).toBe("c".repeat(40));
  });
});

describe("message edit", () => {
  const head = "a".repeat(40);
  const branch = (upstream: string | null, ahead: number) => ({ name: "main", current: true, upstream, ahead, behind: 0 });
  it.each([
    ["the unpublished HEAD commit", ["HEAD -> main"], [branch(null, 0)], true],
    ["HEAD ahead of its upstream", ["HEAD -> main"], [branch("origin/main", 1)], true],
    ["HEAD already on the remote", ["HEAD -> main", "origin/main"], [branch("origin/main", 0)], false],
    ["HEAD level with its upstream", ["HEAD -> main"], [branch("origin/main", 0)], false],
    ["a commit below HEAD", [], [branch(null, 0)], false],
  ])("offers the edit only for %s", async (_name, refs, branches, enabled) => {
    shell.respondWith(async (_cmd, args) => detail(String(args?.commitHash), []));
    const history = [{ ...entry(head), refs }, entry("b".repeat(40))];
    render(
      <Panel
        {...panel({ kind: "commit", hash: head }, { history, branches: branches as never, remotes: [{ name: "origin" }] as never })}
      />,
    );
    fireEvent.click(await screen.findByRole("button", { name: "Acciones del commit" }));
    const item = (await screen.findByRole("menuitem", { name: "Editar mensaje" })) as HTMLButtonElement;
    expect(item.disabled).toBe(!enabled);
    expect(item.title).toBe(enabled ? "" : "Solo está disponible para el commit HEAD no publicado");
    if (enabled) {
      fireEvent.click(item);
      expect((screen.getByLabelText("Editar mensaje") as HTMLTextAreaElement).value).toBe("Asunto aaaaaaa");
    }
  });
});

describe("comparison", () => {
  it("closes the view and reports a failed comparison", async () => {
    shell.respondWith(() => Promise.reject("La rama local «x» no existe."));
    const showMessage = vi.fn();
    const { result } = renderHook(() => useComparison("/r", showMessage, vi.fn()));
    await act(async () => result.current.compareBranchesInView("x", "main"));
    expect(result.current.open).toBe(false);
    expect(showMessage).toHaveBeenCalledWith("La rama local «x» no existe.", "error", undefined, undefined, { record: false });
  });

  it("compares the marked commit (left) with the chosen one (right) and clears the mark", async () => {
    shell.respondWith(async () => ({ leftBranch: "a".repeat(40), rightBranch: "b".repeat(40), leftOnlyCommits: 3, rightOnlyCommits: 2, files: [], diff: "" }));
    const showMessage = vi.fn();
    const { result } = renderHook(() => useComparison("/r", showMessage, vi.fn()));
    act(() => result.current.chooseFromHistory(entry("a".repeat(40))));
    expect(showMessage).toHaveBeenCalledWith("Commit aaaaaaa seleccionado. Elige otro commit para compararlo.", "info");
    expect(result.current.baseCommit?.hash).toBe("a".repeat(40));
    await act(async () => result.current.chooseFromHistory(entry("b".repeat(40))));
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(shell.calls[0]).toEqual({ cmd: "compare_commits", args: { repoPath: "/r", leftCommit: "a".repeat(40), rightCommit: "b".repeat(40) } });
    expect(result.current.labels).toEqual({ left: "aaaaaaa", right: "bbbbbbb" });
    expect(result.current.baseCommit).toBeNull();

    render(<ComparisonView labels={result.current.labels!} result={result.current.result} loading={false} onClose={vi.fn()} />);
    expect(screen.getByRole("dialog", { name: "aaaaaaa bbbbbbb" })).toBeTruthy();
    expect(screen.getByText("Solo en aaaaaaa")).toBeTruthy();
    expect(screen.getByText("Las referencias no tienen diferencias de contenido.")).toBeTruthy();
  });
});

describe("state kept above the panel", () => {
  const head = "a".repeat(40);
  const headHistory = [{ ...entry(head), refs: ["HEAD -> main"] }, entry("b".repeat(40))];
  const detailCalls = () => shell.calls.filter((call) => call.cmd === "get_commit_detail");

  async function startEdit(props: PanelProps) {
    const view = render(<Panel {...props} />);
    fireEvent.click(await screen.findByRole("button", { name: "Acciones del commit" }));
    fireEvent.click(await screen.findByRole("menuitem", { name: "Editar mensaje" }));
    fireEvent.change(screen.getByLabelText("Editar mensaje"), { target: { value: "Asunto a medio escribir" } });
    return view;
  }

  it("keeps a half-written message edit and the loaded detail while the panel is away", async () => {
    shell.respondWith(async (_cmd, args) => detail(String(args?.commitHash), []));
    const props = panel({ kind: "commit", hash: head }, { history: headHistory });
    const { rerender } = await startEdit(props);
    rerender(<Panel {...props} shown={false} />);
    expect(screen.queryByRole("region", { name: "Detalle del commit" })).toBeNull();
    rerender(<Panel {...props} />);
    expect((screen.getByLabelText("Editar mensaje") as HTMLTextAreaElement).value).toBe("Asunto a medio escribir");
    expect(screen.getByText("COMMIT: aaaaaaa")).toBeTruthy();
    expect(detailCalls()).toHaveLength(1);
  });

  it("closes the edit and empties its text when another commit is selected", async () => {
    shell.respondWith(async (_cmd, args) => detail(String(args?.commitHash), []));
    const props = panel({ kind: "commit", hash: head }, { history: headHistory });
    const { rerender } = await startEdit(props);
    rerender(<Panel {...props} selection={{ kind: "commit", hash: "b".repeat(40) }} />);
    await screen.findByText("COMMIT: bbbbbbb");
    expect(screen.queryByLabelText("Editar mensaje")).toBeNull();
    rerender(<Panel {...props} selection={{ kind: "commit", hash: head }} />);
    await screen.findByText("COMMIT: aaaaaaa");
    expect(screen.queryByLabelText("Editar mensaje")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Acciones del commit" }));
    fireEvent.click(await screen.findByRole("menuitem", { name: "Editar mensaje" }));
    expect((screen.getByLabelText("Editar mensaje") as HTMLTextAreaElement).value).toBe("Asunto aaaaaaa");
  });

  it("drops a slow answer that arrives while the panel is away and another commit is selected", async () => {
    const answers = new Map<string, (value: unknown) => void>();
    shell.respondWith((_cmd, args) => new Promise((resolve) => answers.set(String(args?.commitHash), resolve)));
    const props = panel({ kind: "commit", hash: head });
    // The same selection object: showing the panel again is no new selection.
    const other: CommitSelection = { kind: "commit", hash: "b".repeat(40) };
    const { rerender } = render(<Panel {...props} />);
    rerender(<Panel {...props} shown={false} />);
    rerender(<Panel {...props} shown={false} selection={other} />);
    await act(async () => {
      answers.get("b".repeat(40))?.(detail("b".repeat(40), []));
      answers.get(head)?.(detail(head, []));
    });
    rerender(<Panel {...props} selection={other} />);
    expect(screen.getByText("COMMIT: bbbbbbb")).toBeTruthy();
    expect(screen.queryByText("COMMIT: aaaaaaa")).toBeNull();
    expect(detailCalls()).toHaveLength(2);
  });

  it("keeps an open commit diff when the panel goes away", async () => {
    shell.respondWith(async (cmd, args) =>
      cmd === "get_commit_detail"
        ? detail(String(args?.commitHash), ["c".repeat(40)])
        : { path: "src/new.ts", commitHash: args?.commitHash, parentHash: args?.parentHash, diff: "", contents: { before: "x\n", after: "x\n" } },
    );
    const props = panel({ kind: "commit", hash: head });
    const { rerender } = render(<Panel {...props} />);
    fireEvent.click(await screen.findByRole("button", { name: "Ver diferencias de src/new.ts" }));
    expect(await screen.findByText("Base ccccccc")).toBeTruthy();
    rerender(<Panel {...props} shown={false} />);
    const dialog = screen.getByRole("dialog", { name: "src/new.ts" });
    expect(within(dialog).getByText("Commit aaaaaaa")).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Cerrar diferencia" }));
    expect(screen.queryByRole("dialog", { name: "src/new.ts" })).toBeNull();
  });
});
