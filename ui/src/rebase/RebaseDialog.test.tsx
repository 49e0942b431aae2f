import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useEffect } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RebaseClient } from "../shared/backend/clients";
import { repositoryStatus } from "../shared/testing/fixtures";
import { CONFIRMATION_KEY, ConfirmProvider, useConfirmAction } from "../shared/confirm";
import { RebaseBranchSelect } from "./RebaseBranchSelect";
import { RebaseDialog } from "./RebaseDialog";
import { RebaseResolvePanel } from "./RebaseResolvePanel";
import { conflictEntry, fakeClient, flowInput, operation } from "./testDoubles";
import { useRebaseFlow, type RebaseFlow } from "./useRebaseFlow";

afterEach(cleanup);

interface HarnessProps {
  client: RebaseClient;
  status?: Parameters<typeof flowInput>[1];
  start?: (flow: RebaseFlow) => void;
  onReturn?: () => void;
}

function Harness({ client, status, start, onReturn = () => undefined }: HarnessProps) {
  const { input } = flowInput(client, status);
  return <FlowDialog input={input} start={start} onReturn={onReturn} />;
}

/** The flow with the page's own confirmations. */
function ConfirmingHarness({ client, status }: HarnessProps) {
  const { input } = flowInput(client, status);
  const confirm = useConfirmAction();
  return <FlowDialog input={{ ...input, confirm }} onReturn={() => undefined} />;
}

function FlowDialog({ input, start, onReturn }: { input: ReturnType<typeof flowInput>["input"]; start?: (flow: RebaseFlow) => void; onReturn: () => void }) {
  const flow = useRebaseFlow(input);
  const conflicts = (flow.operationRepository ?? input.repository)?.files.filter((file) => file.kind === "conflict") ?? [];
  useEffect(() => {
    start?.(flow);
    // Only once, as the toolbar would.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  if (!flow.isOpen) return null;
  return (
    <RebaseDialog
      flow={flow}
      repository={input.repository}
      branches={input.branches}
      conflicts={conflicts}
      preparingPath={null}
      onReturnToWorkingTree={onReturn}
      onInspectConflict={() => undefined}
      onResolveConflict={() => undefined}
      onPrepareConflict={() => undefined}
    />
  );
}

const button = (name: string | RegExp) => screen.getByRole("button", { name });

describe("RebaseDialog in choose mode", () => {
  it("previews the chosen branches and enables the start", async () => {
    render(<Harness client={fakeClient()} start={(flow) => flow.openWithBranches("feature", "main")} />);
    expect(screen.getByRole("heading", { name: "Rebase de rama" })).toBeTruthy();
    expect(await screen.findByText("Lista para reescribir")).toBeTruthy();
    expect(screen.getByText("2 commits serán reaplicados.")).toBeTruthy();
    expect(screen.getByText("feature sobre main")).toBeTruthy();
    expect(screen.getByText("Esta rama se reescribirá")).toBeTruthy();
    expect((button("Iniciar rebase") as HTMLButtonElement).disabled).toBe(false);
  });

  it("says how many changes the workspace holds while another branch is rewritten", async () => {
    const files = ["a.txt", "b.txt", "c.txt", "d.txt"].map((path) => ({ path, oldPath: null, status: " M", indexStatus: " ", worktreeStatus: "M", kind: "modified" }));
    render(<Harness client={fakeClient()} status={{ clean: false, files }} start={(flow) => flow.openWithBranches("topic", "main")} />);
    expect(await screen.findByText("Lista para reescribir")).toBeTruthy();
    const line = document.querySelector(".rebase-workspace") as HTMLElement;
    expect(line.textContent).toBe("Workspace feature Workspace actual con 4 cambios");
    expect(line.title).toBe("Permanecerás en feature. Tus cambios actuales permanecerán sin modificar.");
    expect(screen.queryByText("Workspace actual sin cambios")).toBeNull();
  });

  it("picking the base closes its list and previews the pair", async () => {
    const client = fakeClient();
    render(<Harness client={client} start={(flow) => flow.open()} />);
    expect(screen.getByText("Elige ramas para previsualizar")).toBeTruthy();
    fireEvent.click(button("Sobre la base"));
    const current = within(screen.getByRole("listbox", { name: "Sobre la base" })).getByRole("option", { name: /feature/ });
    expect(current.getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(current);
    expect(screen.getByRole("listbox", { name: "Sobre la base" })).toBeTruthy();
    fireEvent.click(screen.getByRole("option", { name: "main" }));
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(await screen.findByText("Lista para reescribir")).toBeTruthy();
    expect(client.preview).toHaveBeenLastCalledWith("/repo", "feature", "main");
  });

  it("edits the interactive plan and refuses an early squash or a plan of drops", async () => {
    render(<Harness client={fakeClient()} start={(flow) => flow.openWithBranches("feature", "main")} />);
    await screen.findByText("Lista para reescribir");
    fireEvent.click(button("Editar plan interactivo"));
    expect(await screen.findByRole("heading", { name: "Plan de commits" })).toBeTruthy();
    expect(screen.getByText("3 pasos")).toBeTruthy();
    expect((button("Mover aaaaaaa arriba") as HTMLButtonElement).disabled).toBe(true);
    expect((button("Mover ccccccc abajo") as HTMLButtonElement).disabled).toBe(true);
    const run = () => button("Ejecutar plan interactivo") as HTMLButtonElement;
    expect(run().disabled).toBe(false);

    fireEvent.click(button("Mover bbbbbbb arriba"));
    const rows = () => screen.getAllByRole("listitem").map((row) => row.getAttribute("data-hash")?.[0]);
    expect(rows()).toEqual(["b", "a", "c"]);

    fireEvent.change(screen.getByLabelText("Acción para bbbbbbb"), { target: { value: "squash" } });
    expect(screen.getByRole("alert").textContent).toBe("squash y fixup necesitan un commit anterior que conservar.");
    expect(run().disabled).toBe(true);

    for (const hash of ["aaaaaaa", "bbbbbbb", "ccccccc"]) fireEvent.change(screen.getByLabelText(`Acción para ${hash}`), { target: { value: "drop" } });
    expect(screen.getByRole("alert").textContent).toBe("Conserva al menos un commit en el plan.");
    expect(run().disabled).toBe(true);

    fireEvent.change(screen.getByLabelText("Acción para ccccccc"), { target: { value: "reword" } });
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("El mensaje se guardará con el contenido que escribas abajo.")).toBeTruthy();
    const message = screen.getByLabelText("Nuevo mensaje para ccccccc") as HTMLTextAreaElement;
    expect(message.value).toBe("Tercero\n\nCuerpo de Tercero");
    fireEvent.change(message, { target: { value: "Otro mensaje" } });
    expect((screen.getByLabelText("Nuevo mensaje para ccccccc") as HTMLTextAreaElement).value).toBe("Otro mensaje");
    expect(run().disabled).toBe(false);
  });

  it("names each row's whole action on its select, however narrow the column", async () => {
    render(<Harness client={fakeClient()} start={(flow) => flow.openWithBranches("feature", "main")} />);
    await screen.findByText("Lista para reescribir");
    fireEvent.click(button("Editar plan interactivo"));
    const select = (await screen.findByLabelText("Acción para bbbbbbb")) as HTMLSelectElement;
    expect(select.title).toBe("pick · aplicar");
    fireEvent.change(select, { target: { value: "squash" } });
    expect((screen.getByLabelText("Acción para bbbbbbb") as HTMLSelectElement).title).toBe("squash · unir y conservar mensajes");
  });

  it("shows the warning for published commits and the dirty note", async () => {
    const client = fakeClient({
      preview: async (_root, source, base) => ({ ...(await fakeClient().preview("/repo", source, base)), status: "dirty", canRebase: false, publishedCommits: 1 }),
    });
    render(<Harness client={client} start={(flow) => flow.openWithBranches("feature", "main")} />);
    expect(await screen.findByText("No se puede iniciar el rebase")).toBeTruthy();
    expect(screen.getByText("⚠ 1 commit publicado será reescrito.")).toBeTruthy();
    expect(screen.getByText("Esta rama ya tiene commits publicados.")).toBeTruthy();
    expect(screen.getByText("Working tree con cambios")).toBeTruthy();
    expect((button("Iniciar rebase") as HTMLButtonElement).disabled).toBe(true);
  });

  it("Escape closes in choose mode", async () => {
    render(<Harness client={fakeClient()} start={(flow) => flow.open()} />);
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("RebaseDialog in resolve mode", () => {
  it("shows the commit being applied with the progress, and waits on the conflicted files", async () => {
    const record = operation({ currentCommit: "0123456789abcdef", appliedCommits: 2, totalCommits: 5 });
    render(<Harness client={fakeClient({ pending: async () => record })} status={{ rebaseInProgress: true, files: [conflictEntry("a.txt")] }} />);
    expect(await screen.findByText("Commit actual · 0123456 · 2 de 5")).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Rebase en curso" })).toBeTruthy();
    expect(screen.getByText("1 pendiente")).toBeTruthy();
    expect(screen.getByText("Sobre la base · main")).toBeTruthy();
    expect(within(screen.getByRole("list", { name: "Archivos en conflicto" })).getByText("a.txt")).toBeTruthy();
    expect((button("Continuar rebase") as HTMLButtonElement).disabled).toBe(true);
    expect((button("Omitir commit") as HTMLButtonElement).disabled).toBe(false);
    expect((button("Abortar rebase") as HTMLButtonElement).disabled).toBe(false);
    // Escape does nothing while resolving.
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("a failed record offers the cleanup and only the abort", async () => {
    const onReturn = vi.fn();
    const record = operation({ status: "failed", failureDetail: "fatal: no se pudo crear el worktree" });
    render(<Harness client={fakeClient({ pending: async () => record })} onReturn={onReturn} />);
    expect(await screen.findByText("Revisión necesaria")).toBeTruthy();
    expect(screen.getAllByText("No se pudo recuperar el rebase")).toHaveLength(1);
    expect(screen.getByText("fatal: no se pudo crear el worktree")).toBeTruthy();
    expect(button("Limpiar estado")).toBeTruthy();
    fireEvent.click(button("Volver al Working Tree"));
    expect(onReturn).toHaveBeenCalled();
    expect((button("Omitir commit") as HTMLButtonElement).disabled).toBe(true);
    expect((button("Continuar rebase") as HTMLButtonElement).disabled).toBe(true);
    expect((button("Abortar rebase") as HTMLButtonElement).disabled).toBe(false);
  });

  it("a failed cleanup says so over the failed operation's card", async () => {
    const record = operation({ status: "failed", failureDetail: "fatal: worktree perdido" });
    render(<Harness client={fakeClient({ pending: async () => record, cleanup: async () => Promise.reject(new Error("disco lleno")) })} />);
    fireEvent.click(await screen.findByRole("button", { name: "Limpiar estado" }));
    expect(await screen.findByText("No se pudo limpiar la operación")).toBeTruthy();
    expect(screen.getByText("disco lleno")).toBeTruthy();
    expect(screen.getByText("fatal: worktree perdido")).toBeTruthy();
  });

  it("an isolated stop without conflicts is ready to continue", async () => {
    const record = operation({ status: "ready-to-continue", isolated: true, temporaryWorktreePath: "/data/wt", originalWorkspaceBranch: "develop" });
    render(<Harness client={fakeClient({ pending: async () => record, inspect: async (path) => repositoryStatus({ root: path }) })} />);
    expect(await screen.findByText("Listo para continuar")).toBeTruthy();
    expect(screen.getByText("El rebase está detenido sin conflictos visibles. Continúa para que Git avance con el siguiente commit.")).toBeTruthy();
    expect(screen.getByText("develop")).toBeTruthy();
    expect(screen.getByText("Temporal y aislado")).toBeTruthy();
    await act(async () => undefined);
    expect((button("Continuar rebase") as HTMLButtonElement).disabled).toBe(false);
  });

  it("says what the recovery after an interrupted Git did with the step", async () => {
    const said = "Git había marcado el paso «pick 1234567 B» como hecho sin llegar a aplicarlo; se devolvió a la lista del rebase y se aplicará al continuar.";
    render(<Harness client={fakeClient({ pending: async () => operation({ status: "ready-to-continue", failureDetail: said }) })} />);
    expect(await screen.findByText("Listo para continuar")).toBeTruthy();
    expect(screen.getByRole("status").textContent).toBe(said);
    expect(screen.queryByText(/sin conflictos visibles/)).toBeNull();
  });
});

describe("RebaseDialog when Git lost a step or left one half applied", () => {
  it.each([
    ["without conflicts", []],
    ["with the conflicts of a step Git never stopped on", [conflictEntry("a.txt")]],
  ])("offers only the abort, %s, and invites no resolution", async (_case, files) => {
    const said = "Git empezó a aplicar el paso «pick 1234567 C» y se detuvo sin terminarlo; aborta el rebase para volver al estado anterior.";
    render(<Harness client={fakeClient({ pending: async () => operation({ status: "interrupted", failureDetail: said }) })} status={{ rebaseInProgress: true, files }} />);
    expect(await screen.findByText("Revisión necesaria")).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe(said);
    expect(screen.queryByRole("list", { name: "Archivos en conflicto" })).toBeNull();
    for (const name of ["Continuar rebase", "Omitir commit", "Resolver", "Preparar resuelto"]) expect(screen.queryByRole("button", { name })).toBeNull();
    expect((button("Abortar rebase") as HTMLButtonElement).disabled).toBe(false);
  });
});

describe("RebaseDialog while a Git left running still rewrites the branch", () => {
  it("says so, offers nothing that starts Git, and checks again until Git has ended", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const said = "Git todavía está trabajando en este rebase. Espera a que termine; después podrás continuarlo o abortarlo.";
      const answers = [operation({ status: "waiting", failureDetail: said }), operation({ status: "waiting", failureDetail: said }), operation({ status: "ready-to-continue" })];
      const pending = vi.fn(async () => answers.shift() ?? operation({ status: "ready-to-continue" }));
      render(<Harness client={fakeClient({ pending })} status={{ rebaseInProgress: true }} />);
      expect(await screen.findByText("Git trabajando")).toBeTruthy();
      expect(screen.getByRole("status").textContent).toBe(said);
      for (const name of ["Continuar rebase", "Omitir commit", "Abortar rebase", "Limpiar estado"]) expect(screen.queryByRole("button", { name })).toBeNull();
      await act(async () => {
        await vi.advanceTimersByTimeAsync(2000);
      });
      expect(screen.getByText("Git trabajando")).toBeTruthy();
      await act(async () => {
        await vi.advanceTimersByTimeAsync(2000);
      });
      expect(await screen.findByText("Listo para continuar")).toBeTruthy();
      expect((button("Continuar rebase") as HTMLButtonElement).disabled).toBe(false);
      expect(pending).toHaveBeenCalledTimes(3);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("RebaseDialog after Git refused a step", () => {
  const REFUSAL = "error: gpg failed to sign the data\nerror: failed to write commit object";

  it.each([
    ["a start", { rebase: async () => Promise.reject(new Error(REFUSAL)) }, "No se pudo iniciar el rebase", "Iniciar rebase"],
    [
      "a continue",
      { pending: async () => operation({ status: "ready-to-continue" }), continue: async () => Promise.reject(new Error(REFUSAL)) },
      "No se pudo continuar el rebase",
      "Continuar rebase",
    ],
  ] as const)("shows Git's own text after %s and offers no Continuar", async (_case, answers, title, run) => {
    const client = fakeClient(answers);
    render(<Harness client={client} start={(flow) => (run === "Iniciar rebase" ? flow.openWithBranches("feature", "main") : flow.open())} />);
    const action = await screen.findByRole("button", { name: run });
    await waitFor(() => expect((action as HTMLButtonElement).disabled).toBe(false));
    await act(async () => fireEvent.click(action));
    const card = await screen.findByRole("alert");
    expect(within(card).getByText(title)).toBeTruthy();
    // Git's words are on the screen, not behind a button.
    expect(within(card).getByText((_, node) => node?.tagName === "PRE" && node.textContent === REFUSAL)).toBeTruthy();
    expect(screen.queryByText("Conflictos durante el rebase")).toBeNull();
    expect(screen.queryByRole("button", { name: "Continuar rebase" })).toBeNull();
  });
});

describe("RebaseDialog confirmations", () => {
  afterEach(() => localStorage.removeItem(CONFIRMATION_KEY));

  it.each([
    ["Omitir commit", "skip"],
    ["Abortar rebase", "abort"],
  ] as const)("%s asks first, then runs at once with history confirmations off", async (label, command) => {
    const client = fakeClient({ pending: async () => operation({ status: "ready-to-continue" }) });
    const view = render(
      <ConfirmProvider>
        <ConfirmingHarness client={client} status={{ rebaseInProgress: true }} />
      </ConfirmProvider>,
    );
    await screen.findByText("Listo para continuar");
    fireEvent.click(button(label));
    const asked = await screen.findByRole("alertdialog", { name: label });
    fireEvent.click(within(asked).getAllByRole("button", { name: "Cancelar" })[0]);
    await act(async () => undefined);
    expect(client[command]).not.toHaveBeenCalled();
    view.unmount();

    localStorage.setItem(CONFIRMATION_KEY, JSON.stringify({ history: false }));
    render(
      <ConfirmProvider>
        <ConfirmingHarness client={client} status={{ rebaseInProgress: true }} />
      </ConfirmProvider>,
    );
    await screen.findByText("Listo para continuar");
    fireEvent.click(button(label));
    await vi.waitFor(() => expect(client[command]).toHaveBeenCalledWith("/repo", "op-1"));
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});

describe("RebaseBranchSelect", () => {
  function renderSelect(excluded?: string) {
    const onChange = vi.fn();
    render(<RebaseBranchSelect label="Sobre la base" value="" names={["main", "feature", "Release/1"]} placeholder="Selecciona la base…" excluded={excluded} onChange={onChange} />);
    return onChange;
  }

  it("filters by the trimmed query ignoring case, and says when nothing matches", () => {
    renderSelect();
    fireEvent.keyDown(button("Sobre la base"), { key: "ArrowDown" });
    const search = screen.getByLabelText("Buscar rama");
    fireEvent.change(search, { target: { value: "  release " } });
    expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual(["Release/1"]);
    fireEvent.change(search, { target: { value: "nada" } });
    expect(screen.getByText("No hay ramas que coincidan.")).toBeTruthy();
  });

  it("moves the highlight without wrapping, picks with Enter and skips the excluded name", () => {
    const onChange = renderSelect("feature");
    fireEvent.keyDown(button("Sobre la base"), { key: "Enter" });
    const search = screen.getByLabelText("Buscar rama");
    fireEvent.keyDown(search, { key: "ArrowUp" });
    fireEvent.keyDown(search, { key: "Enter" });
    expect(onChange).toHaveBeenLastCalledWith("main");
    fireEvent.keyDown(button("Sobre la base"), { key: "ArrowDown" });
    const again = screen.getByLabelText("Buscar rama");
    fireEvent.keyDown(again, { key: "ArrowDown" });
    expect(screen.getByText("seleccionada arriba")).toBeTruthy();
    fireEvent.keyDown(again, { key: "Enter" });
    expect(onChange).toHaveBeenCalledTimes(1);
    for (let step = 0; step < 5; step += 1) fireEvent.keyDown(again, { key: "ArrowDown" });
    fireEvent.keyDown(again, { key: "Enter" });
    expect(onChange).toHaveBeenLastCalledWith("Release/1");
  });

  it("Escape closes the list and gives the focus back to the button", () => {
    renderSelect();
    fireEvent.keyDown(button("Sobre la base"), { key: "ArrowDown" });
    fireEvent.keyDown(screen.getByLabelText("Buscar rama"), { key: "Escape" });
    expect(screen.queryByLabelText("Buscar rama")).toBeNull();
    expect(document.activeElement).toBe(button("Sobre la base"));
  });
});

describe("RebaseResolvePanel once every conflict is prepared", () => {
  const STOP_TEXT =
    'Auto-merging a.txt\nCONFLICT (content): Merge conflict in a.txt\nhint: Resolve all conflicts manually, mark them as resolved with\nhint: "git add/rm <conflicted_files>", then run "git rebase --continue".';

  it.each([
    ["the record of the stop", "conflicted", STOP_TEXT, "El rebase está detenido sin conflictos visibles. Continúa para que Git avance con el siguiente commit."],
    ["a record read again after an interrupted Git", "ready-to-continue", "El paso se repuso: continúa el rebase.", "El paso se repuso: continúa el rebase."],
  ])("with %s says what the rebase waits for", (_, status, failureDetail, shown) => {
    render(
      <RebaseResolvePanel
        operation={operation({ status, failureDetail })}
        sourceBranch="feature"
        targetBranch="main"
        workspaceBranch="feature"
        conflicts={[]}
        action={null}
        fileBusy={false}
        onCleanup={vi.fn()}
        onReturnToWorkingTree={vi.fn()}
        onInspect={vi.fn()}
        onResolve={vi.fn()}
        onPrepare={vi.fn()}
      />,
    );
    expect(screen.getByText(shown)).toBeTruthy();
    expect(screen.queryByText(/Auto-merging|git rebase --continue/)).toBeNull();
  });
});
