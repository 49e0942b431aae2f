import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RepositoryStatus, StatusEntry } from "../shared/repository";
import { installFakeShell, removeFakeShell, type FakeShell, type Responder } from "../shared/testing/fakeShell";
import { repositoryStatus } from "../shared/testing/fixtures";
import { CommitBox } from "./CommitBox";
import { descriptionLimit, getCommitMessage, joinMessage, setCommitMessage, splitMessage, summaryLimit } from "./message";
import { isCommitInProgress, useCommitPushRunning } from "./progress";

describe("commit message parts", () => {
  it.each([
    ["title", { summary: "title", description: "" }],
    ["title\n\nbody\n\nmore", { summary: "title", description: "body\n\nmore" }],
    ["title\nsecond", { summary: "title\nsecond", description: "" }],
    ["\n\nbody", { summary: "", description: "body" }],
  ])("%j", (message, parts) => {
    expect(splitMessage(message)).toEqual(parts);
    expect(joinMessage(parts)).toBe(message);
  });

  it.each([
    ["", "", 500, 498],
    ["x".repeat(10), "y".repeat(20), 478, 488],
    ["x".repeat(499), "y".repeat(600), 0, 0],
  ])("limits with summary %# ", (summary, description, forSummary, forDescription) => {
    expect(summaryLimit(description)).toBe(forSummary);
    expect(descriptionLimit(summary)).toBe(forDescription);
  });
});

function entry(path: string, indexStatus: string, worktreeStatus: string, kind = "modified"): StatusEntry {
  return { path, oldPath: null, status: indexStatus + worktreeStatus, indexStatus, worktreeStatus, kind };
}

function status(files: StatusEntry[]): RepositoryStatus {
  return repositoryStatus({ name: "r", root: "/r", clean: false, files });
}

let shell: FakeShell;
const identity = { name: "Ana", email: "ana@example.com", source: "global" };

function respond(overrides: Record<string, Responder> = {}): Responder {
  return (cmd, args) => {
    if (overrides[cmd]) return overrides[cmd](cmd, args);
    if (cmd === "get_global_commit_identity") return Promise.resolve(identity);
    return Promise.resolve("");
  };
}

beforeEach(() => {
  shell = installFakeShell({ respond: respond() });
});

afterEach(() => {
  cleanup();
  setCommitMessage("/r", "");
  removeFakeShell();
});

function setup(files: StatusEntry[], pushAfterCommit = false) {
  const progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
  const props = {
    status: status(files),
    branches: [],
    remotes: [],
    pushAfterCommit,
    showMessage: vi.fn(),
    showProgress: vi.fn(() => progress),
    reloadRepository: vi.fn(() => Promise.resolve()),
    onOpenProfiles: vi.fn(),
  };
  render(<CommitBox {...props} />);
  return { props, progress };
}

const button = () => screen.getByRole("button", { name: /Crear commit|Commit y push|Guardando…|Verificando identidad…/ }) as HTMLButtonElement;
const calls = (name: string) => shell.calls.filter((call) => call.cmd === name).map((call) => call.args);

describe("CommitBox", () => {
  it.each([
    ["a conflict first", [entry("a", "M", "."), entry("c", "U", "U", "conflict")], "x", "Resuelve los conflictos pendientes"],
    ["no staged file", [entry("a", ".", "M")], "x", "Prepara al menos un archivo"],
    ["a blank summary", [entry("a", "M", ".")], "   ", "Escribe un resumen del commit"],
  ])("is disabled by %s", (_name, files, summary, title) => {
    setup(files);
    fireEvent.change(screen.getByPlaceholderText("Resumen (obligatorio)"), { target: { value: summary } });
    expect(button().disabled).toBe(true);
    expect(button().title).toBe(title);
  });

  it.each([
    [[entry("a", "M", ".")], "1 preparado", "1 guardado"],
    [[entry("a", "M", "."), entry("b", "A", ".")], "2 preparados", "2 guardados"],
  ])("counts the staged files in the heading (%#)", async (files, staged, saved) => {
    setup(files);
    expect(screen.getByText(staged)).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("Resumen (obligatorio)"), { target: { value: "Fix" } });
    await act(async () => fireEvent.click(button()));
    expect(screen.getByText(saved)).toBeTruthy();
  });

  it("builds the message from summary and description and commits it trimmed with the global identity", async () => {
    const { props, progress } = setup([entry("a", "M", ".")]);
    fireEvent.change(screen.getByPlaceholderText("Resumen (obligatorio)"), { target: { value: " Fix " } });
    fireEvent.change(screen.getByPlaceholderText("Descripción (opcional)"), { target: { value: "why " } });
    await act(async () => fireEvent.click(button()));
    expect(calls("commit_changes")).toEqual([
      { repoPath: "/r", message: "Fix \n\nwhy", identityName: "Ana", identityEmail: "ana@example.com" },
    ]);
    expect(props.reloadRepository).toHaveBeenCalledWith({ selectHead: true });
    expect(progress.success).toHaveBeenCalledWith("Commit creado correctamente.", undefined, { record: true });
    expect(screen.getByText("Listo en tu historial local.")).toBeTruthy();
  });

  it("refuses to commit without a complete identity", async () => {
    shell.respondWith(respond({ get_global_commit_identity: () => Promise.resolve({ name: "Ana", email: null, source: "mixed" }) }));
    const { props } = setup([entry("a", "M", ".")]);
    fireEvent.change(screen.getByPlaceholderText("Resumen (obligatorio)"), { target: { value: "Fix" } });
    await act(async () => fireEvent.click(button()));
    expect(calls("commit_changes")).toEqual([]);
    expect(props.showMessage).toHaveBeenCalledWith(
      "No hay una identidad completa para este commit. Configura el respaldo local en Ajustes > Identidad o conecta la cuenta del proveedor.",
      "error",
    );
  });

  it("keeps the message when the commit fails", async () => {
    shell.respondWith(respond({ commit_changes: () => Promise.reject(new Error("nothing to commit")) }));
    const { progress } = setup([entry("a", "M", ".")]);
    fireEvent.change(screen.getByPlaceholderText("Resumen (obligatorio)"), { target: { value: "Fix" } });
    await act(async () => fireEvent.click(button()));
    expect(progress.error).toHaveBeenCalledWith("nothing to commit", undefined, { repositoryPath: "/r", errorKind: "other" });
    expect((screen.getByPlaceholderText("Resumen (obligatorio)") as HTMLInputElement).value).toBe("Fix");
  });

  it.each([
    [
      "a hook's refusal: the backend's sentence, the hook's output behind its details",
      { message: "El hook pre-commit rechazó el commit.", detail: "lint: 2 problemas\nerror: espacio al final", kind: "git", fromGit: true },
      ["El hook pre-commit rechazó el commit.", "lint: 2 problemas\nerror: espacio al final"],
    ],
    [
      "Git's own text with a blank line in it: whole, never cut into a sentence and a detail",
      { message: "Aborting commit due to empty commit message.\n\nPlease enter the commit message.", kind: "git", fromGit: true },
      ["Aborting commit due to empty commit message.\n\nPlease enter the commit message.", undefined],
    ],
  ])("titles a refused commit as the backend tells it: %s", async (_, refusal, [title, detail]) => {
    shell.respondWith(respond({ commit_changes: () => Promise.reject(refusal) }));
    const { progress } = setup([entry("a", "M", ".")]);
    fireEvent.change(screen.getByPlaceholderText("Resumen (obligatorio)"), { target: { value: "Fix" } });
    await act(async () => fireEvent.click(button()));
    expect(progress.error).toHaveBeenCalledWith(title, undefined, { repositoryPath: "/r", errorKind: "git", ...(detail === undefined ? {} : { details: detail }) });
  });

  it("reports a failed push after a created commit", async () => {
    shell.respondWith(respond({ push_repository: () => Promise.reject(new Error("rejected")) }));
    const { progress } = setup([entry("a", "M", ".")], true);
    fireEvent.change(screen.getByPlaceholderText("Resumen (obligatorio)"), { target: { value: "Fix" } });
    expect(button().textContent).toBe("Commit y push");
    await act(async () => fireEvent.click(button()));
    expect(calls("push_repository")).toEqual([{ repoPath: "/r" }]);
    expect(progress.error).toHaveBeenCalledWith("Commit creado, pero no se pudo hacer push.", "rejected", { repositoryPath: "/r", operation: "Push", errorKind: "other" });
  });
});

describe("push after commit", () => {
  it("shows as a running push from the save until the attempt ends", async () => {
    let release!: () => void;
    shell.respondWith(respond({ push_repository: () => new Promise<unknown>((resolve) => (release = () => resolve(""))) }));
    setup([entry("a", "M", ".")], true);
    const pushing = renderHook(() => useCommitPushRunning("/r"));
    expect(pushing.result.current).toBe(false);
    fireEvent.change(screen.getByPlaceholderText("Resumen (obligatorio)"), { target: { value: "Fix" } });
    await act(async () => fireEvent.click(button()));
    await vi.waitFor(() => expect(calls("push_repository")).toHaveLength(1));
    expect(pushing.result.current).toBe(true);
    await act(async () => release());
    await vi.waitFor(() => expect(pushing.result.current).toBe(false));
  });

  it("is never shown for a commit without push", async () => {
    setup([entry("a", "M", ".")]);
    const pushing = renderHook(() => useCommitPushRunning("/r"));
    fireEvent.change(screen.getByPlaceholderText("Resumen (obligatorio)"), { target: { value: "Fix" } });
    await act(async () => fireEvent.click(button()));
    expect(calls("commit_changes")).toHaveLength(1);
    expect(pushing.result.current).toBe(false);
  });
});

describe("commit in progress", () => {
  it("is known for the repository from the save until the reload ends, and blocks another box meanwhile", async () => {
    let release!: () => void;
    shell.respondWith(respond({ commit_changes: () => new Promise<unknown>((resolve) => (release = () => resolve(""))) }));
    const { props } = setup([entry("a", "M", ".")]);
    fireEvent.change(screen.getByPlaceholderText("Resumen (obligatorio)"), { target: { value: "Fix" } });
    await act(async () => fireEvent.click(button()));
    expect(isCommitInProgress("/r")).toBe(true);
    expect(isCommitInProgress("/otro")).toBe(false);
    cleanup();
    setCommitMessage("/r", "Otro");
    setup([entry("b", "M", ".")]);
    expect(button().disabled).toBe(true);
    await act(async () => fireEvent.click(button()));
    expect(calls("commit_changes")).toHaveLength(1);
    await act(async () => release());
    expect(props.reloadRepository).toHaveBeenCalledWith({ selectHead: true });
    expect(isCommitInProgress("/r")).toBe(false);
  });
});

describe("the message of a box mounted anew", () => {
  // Text put in a field the way input arrives, without React's change handling seeing it
  // (as with a box just mounted): the event stops before it reaches React's root.
  function typeUnseen(field: HTMLInputElement | HTMLTextAreaElement, text: string) {
    const parent = field.parentElement as HTMLElement;
    const stop = (event: Event) => event.stopPropagation();
    parent.addEventListener("input", stop);
    const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value")?.set?.call(field, text);
    field.dispatchEvent(new Event("input", { bubbles: true }));
    parent.removeEventListener("input", stop);
  }

  it("keeps typed text when the box is drawn again", async () => {
    const { props } = setup([entry("a", "M", ".")]);
    typeUnseen(screen.getByPlaceholderText("Resumen (obligatorio)") as HTMLInputElement, "Resumen escrito");
    typeUnseen(screen.getByPlaceholderText("Descripción (opcional)") as HTMLTextAreaElement, "Detalle");
    // Drawn again, as after a status refresh.
    cleanup();
    render(<CommitBox {...props} status={status([entry("a", "M", "."), entry("b", "M", ".")])} />);
    expect((screen.getByPlaceholderText("Resumen (obligatorio)") as HTMLInputElement).value).toBe("Resumen escrito");
    expect((screen.getByPlaceholderText("Descripción (opcional)") as HTMLTextAreaElement).value).toBe("Detalle");
    await act(async () => fireEvent.click(button()));
    expect(calls("commit_changes")[0]?.message).toBe("Resumen escrito\n\nDetalle");
  });
});

describe("a box typed into as soon as it is shown", () => {
  // The box drawn by a render of its own, as when the view switches to the changes: not inside
  // React's test scope, so its subscription to the stored message starts only after it has been
  // drawn, as in the window.
  let actEnvironment: unknown;
  let host: HTMLDivElement;
  let root: Root;
  beforeEach(() => {
    actEnvironment = (globalThis as { IS_REACT_ACT_ENVIRONMENT?: unknown }).IS_REACT_ACT_ENVIRONMENT;
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: unknown }).IS_REACT_ACT_ENVIRONMENT = false;
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
  });
  afterEach(() => {
    root.unmount();
    host.remove();
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: unknown }).IS_REACT_ACT_ENVIRONMENT = actEnvironment;
  });

  // Draws `element` in React's test scope, which returns once React has drawn it and run what
  // drawing it started (effects, and the renders they asked for).
  async function drawWhole(element: React.ReactNode) {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: unknown }).IS_REACT_ACT_ENVIRONMENT = true;
    try {
      await act(async () => root.render(element));
    } finally {
      (globalThis as { IS_REACT_ACT_ENVIRONMENT?: unknown }).IS_REACT_ACT_ENVIRONMENT = false;
    }
  }

  // Each key as the field takes it: appended to what the field holds, then the input event.
  function typeKeys(field: HTMLInputElement | HTMLTextAreaElement, text: string) {
    const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    const setValue = Object.getOwnPropertyDescriptor(proto, "value")?.set;
    for (const key of text) {
      setValue?.call(field, field.value + key);
      field.dispatchEvent(new Event("input", { bubbles: true }));
    }
  }

  it.each([
    ["Resumen (obligatorio)", "Primer hunk y una línea", "Primer hunk y una línea"],
    ["Descripción (opcional)", "Detalle", "\n\nDetalle"],
  ])("keeps every key typed into %s, through the refresh and the new box that follow", async (placeholder, text, message) => {
    const props = {
      status: status([entry("a", "M", ".")]),
      branches: [],
      remotes: [],
      pushAfterCommit: false,
      showMessage: vi.fn(),
      showProgress: vi.fn(),
      reloadRepository: vi.fn(() => Promise.resolve()),
      onOpenProfiles: vi.fn(),
    };
    // The keys go in the moment the field is in the page, before anything else runs.
    let shown = "";
    const typed = new Promise<void>((resolve) => {
      const observer = new MutationObserver(() => {
        const field = host.querySelector<HTMLInputElement | HTMLTextAreaElement>(`[placeholder="${placeholder}"]`);
        if (!field) return;
        observer.disconnect();
        typeKeys(field, text);
        shown = field.value;
        resolve();
      });
      observer.observe(host, { childList: true, subtree: true });
    });
    root.render(<CommitBox {...props} />);
    await typed;
    expect(shown).toBe(text);
    // The status refresh draws the box again; switching views mounts a new one.
    await drawWhole(<CommitBox {...props} status={status([entry("a", "M", "."), entry("b", "M", ".")])} />);
    expect(host.querySelector(".commit-box-count")?.textContent).toBe("2 preparados");
    expect(host.querySelector<HTMLInputElement>(`[placeholder="${placeholder}"]`)?.value).toBe(text);
    await drawWhole(<></>);
    expect(host.querySelector(`[placeholder="${placeholder}"]`)).toBeNull();
    await drawWhole(<CommitBox {...props} />);
    expect(host.querySelector<HTMLInputElement>(`[placeholder="${placeholder}"]`)?.value).toBe(text);
    expect(getCommitMessage("/r")).toBe(message);
  });
});
