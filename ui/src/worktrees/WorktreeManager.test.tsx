import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ConfirmProvider } from "../shared/confirm";
import type { GitBranch, RepositoryTab } from "../shared/repository";
import { fakeShellForEachTest } from "../shared/testing/fakeShell";
import { repositoryStatus, worktreeRecord } from "../shared/testing/fixtures";
import type { WorktreeSession } from "./useWorktreeFlows";
import { WorktreeManager } from "./WorktreeManager";
import type { PreferredCommit } from "./worktreeForm";

const shell = fakeShellForEachTest();

const record = worktreeRecord;
const branch = (name: string, current = false): GitBranch => ({ name, current, upstream: null, ahead: 0, behind: 0 });
const LIST = [
  record("/r", { branch: "main", isMain: true }),
  record("/w/feature", { branch: "feature" }),
  record("/w/old", { detached: true, locked: true, lockReason: "usb" }),
];

interface SetupOptions {
  list?: unknown[];
  preferredCommit?: PreferredCommit;
  fail?: Record<string, string>;
  /** The answers of `inspect_worktree_removal`, one a call; the last one repeats. Nothing to lose when left out. */
  removalChecks?: unknown[];
}

function setup(options: SetupOptions = {}) {
  let tabs: RepositoryTab[] = [
    { kind: "repository", root: "/r", name: "r", branch: "main" },
    { kind: "repository", root: "/w/feature", name: "feature", branch: "feature" },
  ];
  const session: WorktreeSession & { tabs: () => RepositoryTab[] } = {
    getState: () => ({ tabs }),
    openInTab: vi.fn(() => Promise.resolve()),
    closeTab: vi.fn((tab: RepositoryTab) => {
      tabs = tabs.filter((item) => item.root !== tab.root);
    }),
    setTabs: (update) => {
      tabs = update(tabs);
    },
    reload: vi.fn(() => Promise.resolve()),
    tabs: () => tabs,
  };
  shell.respondWith((cmd) => {
    if (options.fail?.[cmd]) return Promise.reject(new Error(options.fail[cmd]));
    if (cmd === "list_worktrees") return Promise.resolve(options.list ?? LIST);
    if (cmd === "inspect_repository") return Promise.resolve(repositoryStatus({ root: "/w/feature", name: "feature", branch: "fix" }));
    if (cmd === "inspect_worktree_removal") {
      const checks = options.removalChecks ?? [{ head: "0123456789abcdef", lostCommits: 0, lostCommitsMessage: null, ignoredFiles: [] }];
      return Promise.resolve(checks[Math.min(calls(cmd).length - 1, checks.length - 1)]);
    }
    return Promise.resolve("");
  });
  const progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
  const host = { showMessage: vi.fn(), showProgress: vi.fn(() => progress), onClose: vi.fn() };
  render(
    <ConfirmProvider>
      <WorktreeManager
        repoPath="/r"
        repoName="r"
        branches={[branch("main", true), branch("feature"), branch("fix")]}
        session={session}
        preferredCommit={options.preferredCommit ?? null}
        onClose={host.onClose}
        showMessage={host.showMessage}
        showProgress={host.showProgress}
      />
    </ConfirmProvider>,
  );
  return { session, host, progress };
}

const row = (path: string) => document.querySelector<HTMLElement>(`.worktree-row[data-path="${path}"]`)!;
const calls = (cmd: string) => shell.calls.filter((call) => call.cmd === cmd).map((call) => call.args);

beforeEach(() => localStorage.clear());

describe("the worktree manager", () => {
  it("lists Git's worktrees with their labels, states and allowed actions", async () => {
    setup();
    await waitFor(() => expect(document.querySelectorAll(".worktree-row")).toHaveLength(3));
    expect(within(row("/r")).getByText("Principal")).toBeTruthy();
    expect((within(row("/r")).getByRole("button", { name: "Abierto" }) as HTMLButtonElement).disabled).toBe(true);
    expect((within(row("/r")).getByRole("button", { name: "Eliminar" }) as HTMLButtonElement).disabled).toBe(true);
    expect(within(row("/w/old")).getByText("HEAD separado · 0123456")).toBeTruthy();
    expect(within(row("/w/old")).getByText("Bloqueado: usb")).toBeTruthy();
    expect((within(row("/w/old")).getByRole("button", { name: "Eliminar" }) as HTMLButtonElement).disabled).toBe(true);
    expect((within(row("/w/feature")).getByRole("button", { name: "Eliminar" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("says when Git lists no worktree", async () => {
    setup({ list: [] });
    expect(await screen.findByText("Git no tiene worktrees registrados.")).toBeTruthy();
  });

  it("creates a worktree on a new branch with the trimmed values, and refuses a blank location in the form", async () => {
    const { session, progress } = setup();
    await waitFor(() => expect(document.querySelectorAll(".worktree-row")).toHaveLength(3));
    // main and feature have worktrees: fix is the available branch.
    expect(screen.getByRole("button", { name: "Rama local disponible" }).textContent).toBe("fix");
    fireEvent.click(screen.getByLabelText("Crear rama nueva"));
    fireEvent.change(screen.getByLabelText("Nueva rama"), { target: { value: " topic " } });
    await act(async () => fireEvent.submit(screen.getByRole("form", { name: "Crear worktree" })));
    expect(screen.getByRole("alert").textContent).toBe("Elige una ubicación para el worktree.");
    fireEvent.change(screen.getByLabelText("Ubicación"), { target: { value: " /w/topic " } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Crear worktree" })));
    expect(calls("create_worktree")).toEqual([{ repoPath: "/r", path: "/w/topic", branch: "topic", startPoint: "main", createBranch: true }]);
    expect(progress.success).toHaveBeenCalledWith("Worktree «topic» creado.", undefined, { record: true, repositoryPath: "/r", operation: "Crear worktree" });
    expect(session.reload).toHaveBeenCalledWith("/r", { lists: ["worktrees", "branches"] });
  });

  it("turns to a new branch once the last free branch has a worktree", async () => {
    let list: unknown[] = LIST;
    setup();
    shell.respondWith((cmd) => Promise.resolve(cmd === "list_worktrees" ? list : ""));
    await waitFor(() => expect(document.querySelectorAll(".worktree-row")).toHaveLength(3));
    expect((screen.getByLabelText("Rama existente") as HTMLInputElement).checked).toBe(true);
    list = [...LIST, record("/w/fix", { branch: "fix" })];
    fireEvent.change(screen.getByLabelText("Ubicación"), { target: { value: "/w/fix" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Crear worktree" })));
    expect(calls("create_worktree")).toEqual([{ repoPath: "/r", path: "/w/fix", branch: "fix", startPoint: "main", createBranch: false }]);
    await waitFor(() => expect(document.querySelectorAll(".worktree-row")).toHaveLength(4));
    expect((screen.getByLabelText("Rama existente") as HTMLInputElement).disabled).toBe(true);
    expect((screen.getByLabelText("Crear rama nueva") as HTMLInputElement).checked).toBe(true);
  });

  it("creates a detached worktree at a preferred commit", async () => {
    const { host } = setup({ preferredCommit: { hash: "abcdef0123456789", shortHash: "abcdef0", subject: "" } });
    await waitFor(() => expect(document.querySelectorAll(".worktree-row")).toHaveLength(3));
    expect(screen.getByText("Commit seleccionado")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Ubicación"), { target: { value: "/w/c" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Crear worktree" })));
    expect(calls("create_detached_worktree")).toEqual([{ repoPath: "/r", path: "/w/c", commitHash: "abcdef0123456789" }]);
    expect(host.showProgress).toHaveBeenCalledWith("Creando worktree…", "Preparando el commit abcdef0 en una carpeta independiente.");
  });

  it("shows a refused creation under the form and as a notification", async () => {
    const refusal = "La carpeta elegida para el worktree debe estar vacía o no existir.";
    const { host } = setup({ fail: { create_worktree: refusal } });
    await waitFor(() => expect(document.querySelectorAll(".worktree-row")).toHaveLength(3));
    fireEvent.change(screen.getByLabelText("Ubicación"), { target: { value: "/w/full" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Crear worktree" })));
    expect(host.showMessage).toHaveBeenCalledWith(refusal, "error", undefined, undefined, { repositoryPath: "/r", operation: "Crear worktree", errorKind: "other" });
    expect(screen.getByRole("alert").textContent).toBe(refusal);
  });

  it("keeps what Git wrote about a refused creation behind «Ver detalles» under the form", async () => {
    const refusal = { message: "La rama «fix» ya está en otro worktree.", kind: "git", fromGit: true, detail: "fatal: 'fix' is already checked out at '/w/fix'" };
    setup();
    await waitFor(() => expect(document.querySelectorAll(".worktree-row")).toHaveLength(3));
    shell.respondWith((cmd) => (cmd === "create_worktree" ? Promise.reject(refusal) : cmd === "list_worktrees" ? Promise.resolve(LIST) : Promise.resolve("")));
    fireEvent.change(screen.getByLabelText("Ubicación"), { target: { value: "/w/otra" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Crear worktree" })));
    const alert = screen.getByRole("alert");
    expect(alert.querySelector(".dialog-failure-title")?.textContent).toBe(refusal.message);
    expect(alert.querySelector("summary")?.textContent).toBe("Ver detalles");
    expect(alert.querySelector("pre")?.textContent).toBe(refusal.detail);
  });

  it("asks before removing, then closes the removed worktree's tab", async () => {
    const { session, progress } = setup();
    await waitFor(() => expect(document.querySelectorAll(".worktree-row")).toHaveLength(3));
    await act(async () => fireEvent.click(within(row("/w/feature")).getByRole("button", { name: "Eliminar" })));
    const dialog = document.querySelector(".confirm-dialog") as HTMLElement;
    expect(dialog.textContent).toContain("Se quitará el checkout secundario «/w/feature».");
    expect(dialog.textContent).toContain("Rama asociada: feature");
    expect(calls("remove_worktree")).toEqual([]);
    await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Eliminar worktree" })));
    expect(calls("remove_worktree")).toEqual([{ repoPath: "/r", path: "/w/feature" }]);
    expect(session.tabs().map((tab) => tab.root)).toEqual(["/r"]);
    expect(progress.success).toHaveBeenCalledWith("Worktree eliminado de forma segura.", undefined, { record: false, repositoryPath: "/r", operation: "Eliminar worktree" });
  });

  describe("removing a worktree whose work would be lost", () => {
    const HEAD = "feedfacecafebeef0123456789abcdef01234567";
    const LOST = "El worktree tiene 2 commits que no están en ninguna rama ni etiqueta y se perderían al eliminarlo. Crea una rama en su HEAD (feedfac) antes de eliminarlo.";
    const check = (change: Record<string, unknown> = {}) => ({ head: HEAD, lostCommits: 0, lostCommitsMessage: null, ignoredFiles: [], ...change });
    const DETACHED = [...LIST, record("/w/det", { head: HEAD, shortHead: "feedfac", detached: true })];
    const removeRow = async (path: string) => {
      await waitFor(() => expect(row(path)).toBeTruthy());
      await act(async () => fireEvent.click(within(row(path)).getByRole("button", { name: "Eliminar" })));
    };
    const lastAction = (host: ReturnType<typeof setup>["host"]) => {
      const call = host.showMessage.mock.calls.at(-1) as unknown[];
      return { title: call[0], type: call[1], text: call[2], action: call[3] as { label: string; ariaLabel?: string; run: () => unknown } | undefined };
    };

    it("refuses beside the worktree before asking, and keeps its commits on a branch made there, not in the open work tree", async () => {
      const { host, progress, session } = setup({ list: DETACHED, removalChecks: [check({ lostCommits: 2, lostCommitsMessage: LOST })] });
      await removeRow("/w/det");
      expect(calls("inspect_worktree_removal")).toEqual([{ repoPath: "/r", path: "/w/det" }]);
      expect(document.querySelector(".confirm-dialog")).toBeNull();
      expect(calls("remove_worktree")).toEqual([]);
      const shown = lastAction(host);
      expect(shown.title).toBe("No se eliminó el worktree");
      expect(shown.text).toBe(LOST);
      expect(shown.type).toBe("error");
      expect(shown.action?.label).toBe("Crear rama");
      expect(shown.action?.ariaLabel).toBe("Crear rama en este commit");
      // The refusal stands beside its worktree, not under the creation form.
      expect(within(row("/w/det")).getByRole("alert").textContent).toBe(LOST);
      expect(within(screen.getByRole("form", { name: "Crear worktree" })).queryByRole("alert")).toBeNull();
      const field = within(row("/w/det")).getByLabelText("Nueva rama en feedfac");
      act(() => void shown.action?.run());
      expect(document.activeElement).toBe(field);

      fireEvent.change(field, { target: { value: " rescate " } });
      await act(async () => fireEvent.click(within(row("/w/det")).getByRole("button", { name: "Crear rama" })));
      expect(calls("create_branch")).toEqual([{ repoPath: "/w/det", name: "rescate", startPoint: HEAD }]);
      expect(calls("checkout_branch")).toEqual([]);
      expect(progress.success).toHaveBeenCalledWith(
        "Rama «rescate» creada en feedfac. El worktree «/w/det» queda en esa rama y ya puede eliminarse.",
        undefined,
        { record: true, repositoryPath: "/r", operation: "Crear rama del worktree" },
      );
      expect(session.reload).toHaveBeenCalledWith("/r", { lists: ["worktrees", "branches"] });
      expect(within(row("/w/det")).queryByRole("alert")).toBeNull();
    });

    it("makes the branch at the newest lost commit when the worktree's HEAD moved back from it", async () => {
      const newest = "badc0ffee0ddf00d";
      setup({ list: DETACHED, removalChecks: [check({ lostCommits: 3, lostCommitsMessage: LOST, keepAt: newest })] });
      await removeRow("/w/det");
      const field = within(row("/w/det")).getByLabelText("Nueva rama en badc0ff");
      fireEvent.change(field, { target: { value: "rescate" } });
      await act(async () => fireEvent.click(within(row("/w/det")).getByRole("button", { name: "Crear rama" })));
      expect(calls("create_branch")).toEqual([{ repoPath: "/w/det", name: "rescate", startPoint: newest }]);
    });

    it("offers the same branch when the backend refuses for commits made after the check", async () => {
      const { host } = setup({
        list: DETACHED,
        fail: { remove_worktree: LOST },
        removalChecks: [check(), check({ lostCommits: 2, lostCommitsMessage: LOST })],
      });
      await removeRow("/w/det");
      const dialog = document.querySelector(".confirm-dialog") as HTMLElement;
      await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Eliminar worktree" })));
      await waitFor(() => expect(host.showMessage).toHaveBeenCalled());
      const shown = lastAction(host);
      expect(shown.text).toBe(LOST);
      expect(shown.action?.label).toBe("Crear rama");
      expect(within(row("/w/det")).getByRole("alert").textContent).toBe(LOST);
      expect(within(row("/w/det")).getByLabelText("Nueva rama en feedfac")).toBeTruthy();
    });

    it("reads the check again after any refusal, and adds no action when nothing would be lost", async () => {
      const dirty = "El worktree tiene cambios locales. Guarda, prepara o descarta esos cambios antes de eliminarlo.";
      const { host } = setup({ fail: { remove_worktree: dirty }, removalChecks: [check()] });
      await removeRow("/w/feature");
      const dialog = document.querySelector(".confirm-dialog") as HTMLElement;
      await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Eliminar worktree" })));
      await waitFor(() => expect(host.showMessage).toHaveBeenCalledWith(dirty, "error", undefined, undefined, { repositoryPath: "/r", operation: "Eliminar worktree", errorKind: "other" }));
      expect(calls("inspect_worktree_removal")).toHaveLength(2);
      expect(within(row("/w/feature")).getByRole("alert").textContent).toBe(dirty);
      expect(within(row("/w/feature")).queryByRole("textbox")).toBeNull();
    });

    it.each([
      { files: [".env"], sentence: "También se borrará un archivo que Git ignora: .env." },
      { files: [".env", "build/", "src/m.o"], sentence: "También se borrarán archivos que Git ignora: .env, build/, src/m.o." },
      { files: ["a", "b", "c", "d", "e", "f", "g"], sentence: "También se borrarán archivos que Git ignora: a, b, c, d, e y 2 más." },
    ])("names the ignored files $files in the confirmation, even with destructive confirmations off", async ({ files, sentence }) => {
      localStorage.setItem("tarnwick.confirmation-preferences", JSON.stringify({ destructive: false }));
      setup({ removalChecks: [check({ ignoredFiles: files })] });
      await removeRow("/w/feature");
      const dialog = document.querySelector(".confirm-dialog") as HTMLElement;
      expect(dialog).not.toBeNull();
      expect(dialog.textContent).toContain(sentence);
      expect(dialog.querySelector("pre")?.textContent).toBe(["Rama asociada: feature", "Archivos ignorados que se borrarán:", ...files].join("\n"));
      expect(calls("remove_worktree")).toEqual([]);
      await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Eliminar worktree" })));
      expect(calls("remove_worktree")).toEqual([{ repoPath: "/r", path: "/w/feature" }]);
    });
  });

  it("switches another worktree's branch and renames its tab without reloading the view", async () => {
    const { session } = setup();
    await waitFor(() => expect(document.querySelectorAll(".worktree-row")).toHaveLength(3));
    fireEvent.click(within(row("/w/feature")).getByRole("button", { name: "Cambiar rama de /w/feature" }));
    const options = within(row("/w/feature")).getAllByRole("option").map((option) => option.textContent);
    expect(options).toEqual(["feature", "fix"]);
    await act(async () => fireEvent.click(within(row("/w/feature")).getByRole("button", { name: "fix" })));
    expect(calls("switch_worktree_branch")).toEqual([{ repoPath: "/r", path: "/w/feature", branch: "fix" }]);
    expect(session.tabs().find((tab) => tab.root === "/w/feature")?.branch).toBe("fix");
    expect(session.reload).not.toHaveBeenCalledWith("/r", expect.objectContaining({ selectHead: true }));
  });

  it("opens a worktree in a tab and closes", async () => {
    const { session, host } = setup();
    await waitFor(() => expect(document.querySelectorAll(".worktree-row")).toHaveLength(3));
    await act(async () => fireEvent.click(within(row("/w/feature")).getByRole("button", { name: "Abrir" })));
    expect(host.onClose).toHaveBeenCalled();
    expect(session.openInTab).toHaveBeenCalledWith("/w/feature");
  });
});
