import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { GitBranch } from "../shared/backend/clients/branches";
import type { ConfirmRequest } from "../shared/confirm";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { branchActionState } from "./actionState";
import { canRename, createBranchActions, type BranchActionsHost } from "./branchActions";

let shell: FakeShell;
const branch = (name: string, extra: Partial<GitBranch> = {}): GitBranch => ({ name, current: false, upstream: null, ahead: 0, behind: 0, ...extra });

beforeEach(() => {
  branchActionState.reset();
  shell = installFakeShell({ respond: () => Promise.resolve(null) });
});
afterEach(() => removeFakeShell());

function setUp(change: Partial<BranchActionsHost> = {}) {
  const progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
  const host = {
    repoPath: "/r",
    currentBranch: "main",
    branches: [branch("main", { current: true }), branch("feature/a")],
    remoteBranches: ["origin/main", "origin/feature/a", "origin/solo"],
    reload: vi.fn(() => Promise.resolve()),
    showMessage: vi.fn(),
    showProgress: vi.fn(() => progress),
    clearMessages: vi.fn(),
    confirm: vi.fn((request: ConfirmRequest) => Promise.resolve(request.title !== "")),
    closePanels: vi.fn(),
    writeClipboard: vi.fn(() => Promise.resolve()),
    ...change,
  };
  return { host, progress, actions: createBranchActions(host) };
}

const commands = () => shell.calls.map((call) => [call.cmd, call.args]);

describe("checkouts", () => {
  it("checks out a local branch, reloads what HEAD touches and reports it", async () => {
    const { host, progress, actions } = setUp();
    await actions.checkout("feature/a");
    expect(commands()).toEqual([["checkout_branch", { repoPath: "/r", name: "feature/a" }]]);
    expect(host.closePanels).toHaveBeenCalled();
    expect(host.showProgress).toHaveBeenCalledWith("Cambiando de rama…", "Checkout de «feature/a».");
    expect(host.reload).toHaveBeenCalledWith("head");
    expect(progress.success).toHaveBeenCalledWith("Ahora estás en «feature/a».", undefined, undefined);
    expect(branchActionState.get("/r")).toMatchObject({ branchKey: null, overlay: null });
  });

  it("shows the overlay and the key while it runs and ignores a second checkout meanwhile", async () => {
    let finish: (value: unknown) => void = () => undefined;
    shell.respondWith(() => new Promise((resolve) => (finish = resolve)));
    const { actions } = setUp();
    const first = actions.checkout("feature/a");
    expect(branchActionState.get("/r")).toMatchObject({ branchKey: "switch:feature/a", overlay: { from: "main", to: "feature/a", stage: "checkout" } });
    await actions.checkout("other");
    await actions.checkoutRemote("origin/solo");
    finish(null);
    await first;
    expect(commands().map(([cmd]) => cmd)).toEqual(["checkout_branch"]);
  });

  it("reports a failed checkout and reloads nothing", async () => {
    shell.respondWith(() => Promise.reject(new Error("error: Your local changes would be overwritten by checkout")));
    const { host, progress, actions } = setUp();
    await actions.checkout("feature/a");
    expect(progress.error).toHaveBeenCalledWith("error: Your local changes would be overwritten by checkout", undefined, { repositoryPath: "/r", errorKind: "other" });
    expect(host.reload).not.toHaveBeenCalled();
    expect(branchActionState.get("/r")).toMatchObject({ branchKey: null, overlay: null });
  });

  // git 2.39.5, `git switch` and `git switch -c` over a changed file, under the backend's sentence.
  it.each([
    ["a checkout", (actions: ReturnType<typeof setUp>["actions"]) => actions.checkout("feature/a")],
    ["a new branch", (actions: ReturnType<typeof setUp>["actions"]) => actions.create("nueva", "feature/a")],
  ])("says in Spanish which local changes keep %s from switching, Git's text as the details", async (_, start) => {
    const text =
      "error: Your local changes to the following files would be overwritten by checkout:\n\tnúmeros.txt\nPlease commit your changes or stash them before you switch branches.\nAborting";
    const sentence = "Git se detuvo para no perder tus cambios sin commit en «números.txt». Haz un commit con esos cambios o guárdalos en un stash, y vuelve a intentarlo.";
    shell.respondWith(() => Promise.reject({ message: sentence, kind: "would-overwrite", fromGit: true, detail: text }));
    const { host, progress, actions } = setUp();
    await start(actions);
    expect(progress.error).toHaveBeenCalledWith(sentence, undefined, { repositoryPath: "/r", details: text, errorKind: "would-overwrite" });
    expect(host.reload).not.toHaveBeenCalled();
  });

  it("reports a switch whose post-checkout hook failed as a warning with the hook's text as its details and reloads", async () => {
    const notice = { branch: "feature/a", message: "Switched to branch 'feature/a'\nhook: la verificación falló" };
    shell.respondWith((cmd, args) => {
      shell.emit("branch-switch-hook-notice", { repoPath: "/r", branch: "other", message: "otra rama" });
      if (cmd === "checkout_branch") shell.emit("branch-switch-hook-notice", { repoPath: args?.repoPath, ...notice });
      return Promise.resolve(null);
    });
    const { host, progress, actions } = setUp();
    await actions.checkout("feature/a");
    expect(host.reload).toHaveBeenCalledWith("head");
    expect(progress.success).not.toHaveBeenCalled();
    expect(host.showMessage).toHaveBeenCalledWith(
      "Ahora estás en «feature/a».",
      "warning",
      "Git cambió de rama, pero un hook falló después.",
      undefined,
      { details: "Switched to branch 'feature/a'\nhook: la verificación falló" },
    );
    // A later switch without a notice is a plain success again.
    shell.respondWith(() => Promise.resolve(null));
    const created = await actions.create("topic", null);
    expect(created).toBe(true);
    expect(progress.success).toHaveBeenCalledWith("Rama «topic» creada y activa.", undefined, { record: true });
  });

  it("ignores the current branch", async () => {
    const { actions } = setUp();
    await actions.checkout("main");
    await actions.checkoutRemote("origin/main");
    expect(shell.calls).toEqual([]);
  });

  it("checks out the local branch of a remote-tracking name when one exists, else creates it", async () => {
    const { host, progress, actions } = setUp();
    await actions.checkoutRemote("origin/feature/a");
    await actions.checkoutRemote("origin/solo");
    expect(commands()).toEqual([
      ["checkout_branch", { repoPath: "/r", name: "feature/a" }],
      ["checkout_remote_branch", { repoPath: "/r", remoteBranch: "origin/solo" }],
    ]);
    expect(host.showProgress).toHaveBeenLastCalledWith("Creando rama local…", "Preparando «solo» desde «origin/solo».");
    expect(progress.success).toHaveBeenLastCalledWith("Rama local «solo» creada y vinculada a «origin/solo».", undefined, { record: true });
  });

  it.each(["solo", "/x", "origin/"])("refuses the remote-tracking name %j before any command", async (name) => {
    const { host, actions } = setUp();
    await actions.checkoutRemote(name);
    expect(host.showMessage).toHaveBeenCalledWith(`La referencia remota «${name}» no tiene un nombre utilizable.`, "error");
    expect(shell.calls).toEqual([]);
  });
});

describe("creation and rename", () => {
  it("sends a trimmed name and the start point, clears the start point and says where it started", async () => {
    const { host, progress, actions } = setUp();
    actions.setStartPoint("origin/main");
    expect(await actions.create("  nueva  ", "origin/main")).toBe(true);
    expect(commands()).toEqual([["create_branch", { repoPath: "/r", name: "nueva", startPoint: "origin/main" }]]);
    expect(host.reload).toHaveBeenCalledWith("head");
    expect(progress.success).toHaveBeenCalledWith("Rama «nueva» creada y activa desde «origin/main».", undefined, { record: true });
    expect(branchActionState.get("/r").startPoint).toBeNull();
    await actions.create("otra", null);
    expect(shell.calls[1].args).toEqual({ repoPath: "/r", name: "otra", startPoint: null });
    expect(progress.success).toHaveBeenLastCalledWith("Rama «otra» creada y activa.", undefined, { record: true });
  });

  it("names a commit start point by its short hash and sends it whole", async () => {
    const hash = "89abcdef0123456789abcdef0123456789abcdef";
    const { host, progress, actions } = setUp();
    actions.setStartPoint(hash);
    expect(await actions.create("desde-commit", hash)).toBe(true);
    expect(commands()).toEqual([["create_branch", { repoPath: "/r", name: "desde-commit", startPoint: hash }]]);
    expect(host.showProgress).toHaveBeenCalledWith("Creando rama…", "Partiendo de «89abcde».");
    expect(progress.success).toHaveBeenCalledWith("Rama «desde-commit» creada y activa desde «89abcde».", undefined, { record: true });
  });

  it("keeps the start point when creation fails and sends nothing for a blank name", async () => {
    shell.respondWith(() => Promise.reject(new Error("Ya existe una rama llamada «nueva».")));
    const { host, progress, actions } = setUp();
    actions.setStartPoint("feature/a");
    expect(await actions.create("   ", "feature/a")).toBe(false);
    expect(shell.calls).toEqual([]);
    expect(await actions.create("nueva", "feature/a")).toBe(false);
    expect(progress.error).toHaveBeenCalledWith("Ya existe una rama llamada «nueva».", undefined, { repositoryPath: "/r", errorKind: "other" });
    expect(branchActionState.get("/r").startPoint).toBe("feature/a");
    expect(host.reload).not.toHaveBeenCalled();
  });

  it("sends the new name as typed and reloads the branches and the history", async () => {
    const { host, progress, actions } = setUp();
    expect(await actions.rename("feature/a", "Feature/A ")).toBe(true);
    expect(commands()).toEqual([["rename_branch", { repoPath: "/r", currentName: "feature/a", newName: "Feature/A " }]]);
    expect(host.reload).toHaveBeenCalledWith("branch");
    expect(progress.success).toHaveBeenCalledWith("La rama ahora se llama «Feature/A ».", "El nombre de la rama remota no se modificó.");
  });

  it.each([
    ["feature/a", "feature/a", false],
    ["feature/a", "   ", false],
    ["feature/a", "Feature/a", true],
    ["feature/a", "feature/a ", true],
  ])("allows renaming %s to %j: %s", (oldName, input, allowed) => {
    expect(canRename(oldName, input)).toBe(allowed);
  });
});

describe("deletions and linking", () => {
  it("deletes a local branch only after the destructive confirmation", async () => {
    const confirm = vi.fn(() => Promise.resolve(false));
    const { host, actions } = setUp({ confirm });
    await actions.remove("feature/a");
    expect(shell.calls).toEqual([]);
    expect(confirm).toHaveBeenCalledWith(expect.objectContaining({ title: "Eliminar rama local", description: "Se eliminará la rama local «feature/a».", preference: "destructive", confirmLabel: "Eliminar rama" }));
    confirm.mockResolvedValue(true);
    await actions.remove("feature/a");
    expect(commands()).toEqual([["delete_branch", { repoPath: "/r", name: "feature/a" }]]);
    expect(host.reload).toHaveBeenCalledWith("branch");
    await actions.remove("main");
    expect(shell.calls).toHaveLength(1);
  });

  it("says in Spanish why Git kept an unmerged branch, with Git's text as the details, not the message", async () => {
    // git 2.39.5, `git branch -d feature/a` on a branch with commits of its own, under the backend's sentence.
    const text = "error: The branch 'feature/a' is not fully merged.\nIf you are sure you want to delete it, run 'git branch -D feature/a'.";
    const sentence = "La rama «feature/a» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos.";
    shell.respondWith(() => Promise.reject({ message: sentence, kind: "branch-not-merged", fromGit: true, detail: text }));
    const { progress, actions } = setUp();
    await actions.remove("feature/a");
    expect(progress.error).toHaveBeenCalledWith(
      "La rama «feature/a» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos.",
      undefined,
      { repositoryPath: "/r", details: text, errorKind: "branch-not-merged" },
    );
  });

  it("deletes a branch on its remote under the remote confirmation, split at the first slash", async () => {
    const { host, progress, actions } = setUp();
    await actions.removeRemote("origin/feature/a");
    expect(host.confirm).toHaveBeenCalledWith(expect.objectContaining({ description: "Se eliminará «feature/a» del remoto «origin».", preference: "remote" }));
    expect(commands()).toEqual([["delete_remote_branch", { repoPath: "/r", remoteName: "origin", branchName: "feature/a" }]]);
    expect(host.reload).toHaveBeenCalledWith("remote-branch");
    expect(progress.success).toHaveBeenCalledWith("Rama remota «origin/feature/a» eliminada.");
  });

  it("links to the chosen remote-tracking branch, or the first named like the branch, or says there is none", async () => {
    const { host, progress, actions } = setUp();
    await actions.link("feature/a");
    await actions.link("feature/a", "upstream/feature/a");
    await actions.link("sin-remota");
    expect(commands()).toEqual([
      ["set_branch_upstream", { repoPath: "/r", branchName: "feature/a", upstream: "origin/feature/a" }],
      ["set_branch_upstream", { repoPath: "/r", branchName: "feature/a", upstream: "upstream/feature/a" }],
    ]);
    expect(progress.success).toHaveBeenCalledWith("«feature/a» ahora rastrea «origin/feature/a».");
    expect(host.reload).toHaveBeenCalledWith("upstream");
    expect(host.showMessage).toHaveBeenCalledWith("Haz Fetch o publica la rama para tener una rama remota disponible para vincular.", "error");
  });
});

describe("fast-forward and copying", () => {
  const preview = (answer: unknown) => (cmd: string) => Promise.resolve(cmd === "preview_fast_forward_branch" ? answer : "");

  it.each([
    [{ status: "up-to-date", canMerge: true }, "«feature/a» ya está actualizada.", "info", "No hay commits nuevos en «main»."],
    [{ status: "diverged", canMerge: false, unavailableReason: "Las ramas tienen commits propios." }, "No se puede avanzar la rama base.", "warning", "Las ramas tienen commits propios."],
    [{ status: "fast-forward", canMerge: false }, "No se puede avanzar la rama base.", "warning", "Las ramas divergieron. Usa merge o rebase para integrarlas."],
  ])("stops after the preview %j", async (answer, title, kind, detail) => {
    shell.respondWith(preview(answer));
    const { host, actions } = setUp();
    await actions.fastForward("feature/a");
    expect(host.showMessage).toHaveBeenCalledWith(title, kind, detail);
    expect(host.confirm).not.toHaveBeenCalled();
    expect(commands().map(([cmd]) => cmd)).toEqual(["preview_fast_forward_branch"]);
  });

  it("moves the branch only after the history confirmation", async () => {
    shell.respondWith(preview({ status: "fast-forward", canMerge: true }));
    const confirm = vi.fn(() => Promise.resolve(false));
    const { host, progress, actions } = setUp({ confirm });
    await actions.fastForward("feature/a");
    expect(confirm).toHaveBeenCalledWith(expect.objectContaining({ title: "Avanzar rama base", preference: "history", confirmLabel: "Avanzar base" }));
    expect(commands().map(([cmd]) => cmd)).toEqual(["preview_fast_forward_branch"]);
    confirm.mockResolvedValue(true);
    await actions.fastForward("feature/a");
    expect(shell.calls[2]).toEqual({ cmd: "fast_forward_branch", args: { repoPath: "/r", sourceBranch: "main", targetBranch: "feature/a" } });
    expect(host.reload).toHaveBeenCalledWith("branch");
    expect(progress.success).toHaveBeenCalledWith("«feature/a» avanzó hasta «main».");
  });

  it("copies a name, or says the clipboard refused", async () => {
    const { host, actions } = setUp();
    await actions.copyName("feature/a");
    expect(host.writeClipboard).toHaveBeenCalledWith("feature/a");
    expect(host.showMessage).toHaveBeenCalledWith("Nombre de rama copiado.", "success", "feature/a");
    const refused = setUp({ writeClipboard: () => Promise.reject(new Error("denied")) });
    await refused.actions.copyName("x");
    expect(refused.host.showMessage).toHaveBeenCalledWith("No se pudo copiar el nombre de la rama.", "error", undefined, undefined, { record: false });
  });
});
