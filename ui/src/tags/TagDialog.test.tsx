import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConfirmProvider } from "../shared/confirm";
import type { JsonArgs } from "../shared/bridge";
import type { ShowMessage } from "../shared/notify";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { TagDialog, type TagDialogProps } from "./TagDialog";

let shell: FakeShell;
const progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
const HEAD = { reference: "HEAD", commitHash: "aaaaaaa1111111", shortHash: "aaaaaaa", subject: "Cabeza" };
const TIP = { reference: "feature", commitHash: "bbbbbbb2222222", shortHash: "bbbbbbb", subject: "Punta" };
const COMMIT = { reference: "Commit ccccccc", commitHash: "ccccccc3333333", shortHash: "ccccccc", subject: "Elegido" };
const remote = (name: string) => ({ name, fetchUrl: `file:///${name}`, pushUrl: `file:///${name}` });
const TAGS = [{ name: "v1", commitHash: "aaaaaaa1111111", shortHash: "aaaaaaa", commitSubject: "Cabeza", createdAt: "2024-05-01T00:00:00Z" }];

function respond(cmd: string, args: JsonArgs | undefined): Promise<unknown> {
  if (cmd === "resolve_tag_target") return Promise.resolve(args?.branchName ? TIP : HEAD);
  if (cmd === "resolve_commit_tag_target") return Promise.resolve(COMMIT);
  return Promise.resolve("");
}

beforeEach(() => {
  shell = installFakeShell({ respond });
  vi.clearAllMocks();
});

afterEach(() => {
  cleanup();
  removeFakeShell();
});

function renderDialog(props: Partial<TagDialogProps> = {}) {
  const all: TagDialogProps = {
    repoPath: "/r",
    branchText: "main",
    tags: TAGS,
    remotes: [remote("upstream"), remote("origin")],
    firstLoad: false,
    loading: false,
    syncRunning: false,
    selection: null,
    mode: "annotated",
    onClose: vi.fn(),
    onClearSelection: vi.fn(),
    showMessage: vi.fn(),
    showProgress: vi.fn(() => progress),
    reloadTags: vi.fn(() => Promise.resolve()),
    ...props,
  };
  render(
    <ConfirmProvider>
      <TagDialog {...all} />
    </ConfirmProvider>,
  );
  return all;
}

const type = (element: HTMLElement, value: string) => fireEvent.change(element, { target: { value } });
const commands = () => shell.calls.map((call) => call.cmd);

describe("TagDialog", () => {
  it("on HEAD requires a message and creates an annotated tag on the resolved commit, the name as typed", async () => {
    const props = renderDialog();
    expect(await screen.findByText("HEAD de main ·", { exact: false })).toBeTruthy();
    const submit = screen.getByRole("button", { name: "Crear tag" }) as HTMLButtonElement;
    type(screen.getByPlaceholderText("v0.1.0"), "v2");
    expect(submit.disabled).toBe(true);
    type(screen.getByPlaceholderText("Describe esta versión…"), "  Versión dos ");
    expect(submit.disabled).toBe(false);
    await act(async () => fireEvent.click(submit));
    await waitFor(() => expect(props.onClearSelection).toHaveBeenCalled());
    const create = shell.calls.find((call) => call.cmd === "create_tag");
    expect(create?.args).toEqual({ repoPath: "/r", name: "v2", message: "  Versión dos ", targetCommitHash: HEAD.commitHash, annotated: true });
    expect(props.showProgress).toHaveBeenCalledWith("Creando etiqueta…", "Marcando HEAD · aaaaaaa como «v2».");
    expect(progress.success).toHaveBeenCalledWith("Etiqueta «v2» creada en HEAD · aaaaaaa.", undefined, { record: true });
    expect(props.reloadTags).toHaveBeenCalled();
  });

  it("a lightweight tag on a branch hides the message and sends annotated false", async () => {
    renderDialog({ selection: { kind: "branch", branch: "feature" }, mode: "lightweight" });
    expect(await screen.findByText("Punta de feature ·", { exact: false })).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Crear tag" })).toBeTruthy();
    expect(screen.queryByPlaceholderText("Describe esta versión…")).toBeNull();
    expect(shell.calls.find((call) => call.cmd === "resolve_tag_target")?.args).toEqual({ repoPath: "/r", branchName: "feature" });
    type(screen.getByPlaceholderText("v0.1.0"), "ligero");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Crear tag ligero" })));
    await waitFor(() => expect(commands()).toContain("create_tag"));
    expect(shell.calls.find((call) => call.cmd === "create_tag")?.args).toMatchObject({ name: "ligero", message: "", targetCommitHash: TIP.commitHash, annotated: false });
  });

  it("a commit selection resolves with the commit command", async () => {
    renderDialog({ selection: { kind: "commit", hash: "ccccccc", shortHash: "ccccccc", subject: "Elegido" }, mode: "annotated" });
    expect(await screen.findByText("Commit seleccionado ·", { exact: false })).toBeTruthy();
    expect(shell.calls.find((call) => call.cmd === "resolve_commit_tag_target")?.args).toEqual({ repoPath: "/r", commitHash: "ccccccc" });
    expect(screen.getByRole("button", { name: "Crear tag anotado" })).toBeTruthy();
  });

  it("a failed resolution is announced and keeps the creation disabled", async () => {
    shell.respondWith((cmd) => (cmd === "resolve_tag_target" ? Promise.reject(new Error("fatal: Needed a single revision")) : Promise.resolve("")));
    renderDialog();
    expect((await screen.findByRole("alert")).textContent).toContain("fatal: Needed a single revision");
    type(screen.getByPlaceholderText("v0.1.0"), "v1");
    type(screen.getByPlaceholderText("Describe esta versión…"), "m");
    expect((screen.getByRole("button", { name: "Crear tag" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("rows push to origin; their menu offers only the other remote", async () => {
    renderDialog();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Subir el tag v1 a origin" })));
    await waitFor(() => expect(commands()).toContain("push_tag_remote"));
    expect(shell.calls.find((call) => call.cmd === "push_tag_remote")?.args).toEqual({ repoPath: "/r", remoteName: "origin", tagName: "v1" });
    fireEvent.click(screen.getByRole("button", { name: "Más acciones para v1" }));
    const items = screen.getAllByRole("menuitem").map((item) => item.textContent);
    expect(items).toContain("Subir a upstream");
    expect(items).not.toContain("Subir a origin");
  });

  it("without remotes rows have no push button and the menu offers to configure one", () => {
    const onConfigureRemote = vi.fn();
    renderDialog({ remotes: [], onConfigureRemote });
    expect(screen.queryByRole("button", { name: /Subir el tag/ })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Más acciones para v1" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Configurar remoto…" }));
    expect(onConfigureRemote).toHaveBeenCalled();
  });

  it("hands the push to the window's synchronisation when it has one, and follows its marker", async () => {
    // The window's push refuses: its outcome, told through the dialog, is kept inside it.
    const pushTag = vi.fn(async (_tag: { name: string; shortHash: string }, _remote: string, report?: ShowMessage) => {
      report?.("No se pudo subir el tag «v1».", "error", undefined, undefined, { details: "! [rejected] v1 -> v1 (already exists)" });
    });
    renderDialog({ pushTag });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Subir el tag v1 a origin" })));
    expect(pushTag).toHaveBeenCalledWith(expect.objectContaining({ name: "v1", shortHash: "aaaaaaa" }), "origin", expect.any(Function));
    const alert = screen.getByRole("alert");
    expect(alert.closest("[role=dialog]")).not.toBeNull();
    expect(alert.querySelector(".dialog-failure-title")?.textContent).toBe("No se pudo subir el tag «v1».");
    expect(alert.querySelector("pre")?.textContent).toBe("! [rejected] v1 -> v1 (already exists)");
    expect(commands()).not.toContain("push_tag_remote");
    cleanup();
    renderDialog({ pushTag, pushMarker: "push-tag:v1:origin" });
    const button = screen.getByRole("button", { name: "Subir el tag v1 a origin" }) as HTMLButtonElement;
    expect(button.textContent).toContain("Subiendo…");
    expect(button.disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Crear tag" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("a tag Git refuses to create is said inside the dialog, the name kept, Git's words behind «Ver detalles»", async () => {
    const refusal = { message: "Ya existe una etiqueta llamada «v1».", kind: "validation", fromGit: true, detail: "fatal: tag 'v1' already exists" };
    shell.respondWith((cmd, args) => (cmd === "create_tag" ? Promise.reject(refusal) : respond(cmd, args)));
    const props = renderDialog({ mode: "lightweight" });
    const name = screen.getByPlaceholderText("v0.1.0") as HTMLInputElement;
    type(name, "v1");
    await waitFor(() => expect((screen.getByRole("button", { name: "Crear tag ligero" }) as HTMLButtonElement).disabled).toBe(false));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Crear tag ligero" })));
    const alert = await waitFor(() => within(screen.getByRole("dialog")).getByRole("alert"));
    expect(alert.querySelector(".dialog-failure-title")?.textContent).toBe("Ya existe una etiqueta llamada «v1».");
    expect(alert.querySelector("summary")?.textContent).toBe("Ver detalles");
    expect(alert.querySelector("pre")?.textContent).toBe("fatal: tag 'v1' already exists");
    expect(name.value).toBe("v1");
    expect(progress.error).toHaveBeenCalledWith("Ya existe una etiqueta llamada «v1».", undefined, expect.objectContaining({ details: "fatal: tag 'v1' already exists" }));
    expect(props.onClose).not.toHaveBeenCalled();
  });

  it("buttons wait while a synchronisation runs", () => {
    renderDialog({ syncRunning: true });
    expect((screen.getByRole("button", { name: "Subir el tag v1 a origin" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("deleting asks first; declined, nothing runs", async () => {
    const props = renderDialog();
    fireEvent.click(screen.getByRole("button", { name: "Más acciones para v1" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Eliminar tag local" }));
    expect(await screen.findByText("Se eliminará la etiqueta local «v1».")).toBeTruthy();
    fireEvent.click(within(document.querySelector(".confirm-footer") as HTMLElement).getByRole("button", { name: "Cancelar" }));
    await waitFor(() => expect(screen.queryByText("Se eliminará la etiqueta local «v1».")).toBeNull());
    expect(commands()).not.toContain("delete_tag");
    fireEvent.click(screen.getByRole("button", { name: "Más acciones para v1" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Eliminar tag local" }));
    fireEvent.click(await screen.findByRole("button", { name: "Eliminar etiqueta" }));
    await waitFor(() => expect(commands()).toContain("delete_tag"));
    expect(props.showProgress).toHaveBeenCalledWith("Eliminando etiqueta…", "Quitando «v1».");
    await waitFor(() => expect(progress.success).toHaveBeenCalledWith("Etiqueta «v1» eliminada."));
  });

  it("the search says how many tags match, and what when none does", () => {
    renderDialog();
    expect(screen.getByText("1 de 1")).toBeTruthy();
    type(screen.getByLabelText("Buscar tags por nombre, SHA o fecha"), " nada ");
    expect(screen.getByText("No hay tags que coincidan con “nada”.")).toBeTruthy();
    expect(screen.getByText("0 de 1")).toBeTruthy();
  });
});

describe("an open tag menu", () => {
  // What a reading of the repository's lists may show under the menu while it is open: the
  // placeholder rows, or no rows when the tag list could not be read, then the rows again.
  const passes: { name: string; between: Partial<TagDialogProps> }[] = [
    { name: "a tag list read without its rows", between: { tags: [], loading: true } },
    { name: "the placeholder rows", between: { firstLoad: true, loading: true } },
  ];

  it.each(passes)("stays open through $name", ({ between }) => {
    const props = renderDialog();
    const shown = (change: Partial<TagDialogProps>) =>
      render(
        <ConfirmProvider>
          <TagDialog {...props} {...change} />
        </ConfirmProvider>,
        { container: document.body.firstElementChild as HTMLElement },
      );
    const menu = () => screen.queryByRole("menu", { name: "Tag local" });
    fireEvent.click(screen.getByRole("button", { name: "Más acciones para v1" }));
    expect(menu()?.textContent).toContain("v1 · aaaaaaa");
    shown(between);
    expect(menu()?.textContent).toContain("v1 · aaaaaaa");
    shown({});
    expect(menu()?.textContent).toContain("v1 · aaaaaaa");
    // A press elsewhere still closes it.
    fireEvent.mouseDown(document.body);
    expect(menu()).toBeNull();
  });
});
