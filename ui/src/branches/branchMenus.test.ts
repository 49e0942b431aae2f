import { describe, expect, it, vi } from "vitest";
import type { GitBranch } from "../shared/backend/clients/branches";
import { idleState, type BranchActionState } from "./actionState";
import type { BranchActions } from "./branchActions";
import { localBranchMenu, menuItems, remoteBranchMenu, type BranchMenuContext, type BranchMenuEntry } from "./branchMenus";

const branch = (name: string, extra: Partial<GitBranch> = {}): GitBranch => ({ name, current: false, upstream: null, ahead: 0, behind: 0, ...extra });
const main = branch("main", { current: true, upstream: "origin/main" });

function context(change: Partial<BranchMenuContext> = {}, state: Partial<BranchActionState> = {}): BranchMenuContext {
  const actions = { checkout: vi.fn(), checkoutRemote: vi.fn(), link: vi.fn(), fastForward: vi.fn(), remove: vi.fn(), removeRemote: vi.fn(), copyName: vi.fn() };
  return {
    state: { ...idleState, ...state },
    actions: actions as unknown as BranchActions,
    flows: { compare: vi.fn(), merge: vi.fn(), rebase: vi.fn(), publish: vi.fn(), createTag: vi.fn(), createWorktree: vi.fn(), openExternalLink: vi.fn() },
    branches: [main, branch("feature/a")],
    remoteBranches: ["origin/main", "origin/feature/a", "mirror/feature/a"],
    remotes: [
      { name: "origin", fetchUrl: "https://github.com/ana/proyecto.git", pushUrl: "" },
      { name: "mirror", fetchUrl: "file:///tmp/mirror.git", pushUrl: "" },
    ],
    currentBranch: "main",
    syncRunning: false,
    comparisonLoading: false,
    mergeBusy: false,
    rebaseBusy: false,
    worktreeBranches: new Set(),
    createFrom: vi.fn(),
    openRename: vi.fn(),
    unavailable: vi.fn(),
    ...change,
  };
}

// Each entry as its label, "(off)" when disabled, "#" for a heading.
const labels = (entries: BranchMenuEntry[]) => entries.map((entry) => `${entry.heading ? "# " : ""}${entry.label}${entry.disabled && !entry.heading ? " (off)" : ""}`);
const entry = (entries: BranchMenuEntry[], label: string) => entries.find((item) => item.label === label) as BranchMenuEntry;

describe("local branch menu", () => {
  it("lists the entries of another branch without upstream, from top to bottom", () => {
    expect(labels(localBranchMenu(branch("feature/a"), context()))).toEqual([
      "Cambiar a feature/a",
      "# Integrar rama actual en esta base",
      "Comparar con la rama actual",
      "Avanzar feature/a hasta la actual",
      "Fusionar la actual en feature/a",
      "Rebasar la actual sobre feature/a",
      "# Publicar y vincular",
      "Publicar en origin",
      "Publicar en mirror",
      "# Vincular existente",
      "Vincular con origin/feature/a",
      "Vincular con mirror/feature/a",
      "Crear rama desde aquí",
      "Crear worktree desde feature/a",
      "Crear tag ligero aquí",
      "Crear tag anotado aquí",
      "# Administrar rama local",
      "Renombrar rama",
      "Copiar nombre de rama",
      "Eliminar rama",
    ]);
  });

  it("offers the current branch neither checkout, integration nor deletion; a push when it is ahead", () => {
    const entries = localBranchMenu({ ...main, ahead: 2 }, context());
    expect(labels(entries)).toEqual([
      "Enviar cambios a origin/main",
      "Crear rama desde aquí",
      "Crear worktree desde main",
      "Crear tag ligero aquí",
      "Crear tag anotado aquí",
      "# Administrar rama local",
      "Renombrar rama",
      "Copiar nombre de rama",
    ]);
  });

  it("offers a branch whose upstream is gone from the remote for publishing again", () => {
    const ctx = context();
    const entries = localBranchMenu({ ...main, upstreamGone: true }, ctx);
    expect(labels(entries).slice(0, 3)).toEqual(["# Publicar y vincular", "Publicar en origin", "Publicar en mirror"]);
    entry(entries, "Publicar en mirror").action?.();
    expect(ctx.flows.publish).toHaveBeenCalledWith("main", "mirror");
  });

  it.each([
    ["a branch action", { branchKey: "create" }, ["Cambiar a feature/a", "Avanzar feature/a hasta la actual", "Fusionar la actual en feature/a", "Rebasar la actual sobre feature/a", "Renombrar rama", "Eliminar rama"]],
    ["a remote branch action", { remoteKey: "link:x" }, ["Cambiar a feature/a", "Publicar en origin", "Publicar en mirror", "Vincular con origin/feature/a", "Vincular con mirror/feature/a"]],
    ["the overlay", { overlay: { from: "main", to: "x", stage: "checkout" as const } }, ["Cambiar a feature/a", "Avanzar feature/a hasta la actual", "Fusionar la actual en feature/a", "Rebasar la actual sobre feature/a", "Renombrar rama", "Eliminar rama"]],
  ])("disables exactly what waits for %s", (_, state, disabled) => {
    const entries = localBranchMenu(branch("feature/a"), context({}, state));
    expect(entries.filter((item) => item.disabled && !item.heading).map((item) => item.label)).toEqual(disabled);
  });

  it("disables merge or rebase while its flow is busy, publishing while a synchronisation runs, and marks a worktree's branch", () => {
    const entries = localBranchMenu(branch("feature/a"), context({ mergeBusy: true, syncRunning: true, worktreeBranches: new Set(["feature/a"]) }));
    expect(entry(entries, "Fusionar la actual en feature/a").disabled).toBe(true);
    expect(entry(entries, "Rebasar la actual sobre feature/a").disabled).toBe(false);
    expect(entry(entries, "Publicar en origin").disabled).toBe(true);
    expect(entry(entries, "Ya tiene un worktree").disabled).toBe(true);
    const loading = localBranchMenu(branch("feature/a"), context({ worktreeBranches: null, comparisonLoading: true }));
    expect(entry(loading, "Crear worktree desde feature/a").disabled).toBe(true);
    expect(entry(loading, "Comparar con la rama actual").disabled).toBe(true);
  });

  it("hands the flows the current branch and this one, with their tooltips", () => {
    const ctx = context();
    const entries = localBranchMenu(branch("feature/a"), ctx);
    entry(entries, "Comparar con la rama actual").action?.();
    entry(entries, "Fusionar la actual en feature/a").action?.();
    entry(entries, "Rebasar la actual sobre feature/a").action?.();
    entry(entries, "Crear rama desde aquí").action?.();
    entry(entries, "Vincular con mirror/feature/a").action?.();
    expect(ctx.flows.compare).toHaveBeenCalledWith("feature/a", "main");
    expect(ctx.flows.merge).toHaveBeenCalledWith("main", "feature/a");
    expect(ctx.flows.rebase).toHaveBeenCalledWith("main", "feature/a");
    expect(ctx.createFrom).toHaveBeenCalledWith("feature/a");
    expect(ctx.actions.link).toHaveBeenCalledWith("feature/a", "mirror/feature/a");
    expect(entry(entries, "Fusionar la actual en feature/a").hint).toBe("Fusionar main en feature/a");
    expect(entry(entries, "Avanzar feature/a hasta la actual").hint).toBe("Avanzar feature/a hasta main, solo si es posible sin divergencias");
  });

  it("reports a merge or rebase when the page has no such flow", () => {
    const ctx = context();
    ctx.flows = { compare: vi.fn() };
    const entries = localBranchMenu(branch("feature/a"), ctx);
    entry(entries, "Fusionar la actual en feature/a").action?.();
    entry(entries, "Rebasar la actual sobre feature/a").action?.();
    expect(ctx.unavailable).toHaveBeenCalledTimes(2);
  });

  it("draws headings as rows that do nothing", () => {
    const items = menuItems(localBranchMenu(branch("feature/a"), context()));
    const heading = items.find((item) => item.label === "Vincular existente");
    expect(heading).toMatchObject({ disabled: true, action: undefined });
  });
});

describe("remote branch menu", () => {
  it.each([
    ["origin/feature/a", "Cambiar a rama local", false],
    ["origin/main", "Ya estás en la rama local", true],
    ["origin/nueva", "Crear rama local", false],
  ])("names the checkout of %s after its local branch", (name, label, disabled) => {
    const first = remoteBranchMenu(name, context())[0];
    expect(first).toMatchObject({ label, disabled });
  });

  it("lists comparison, creation, the provider page and deletion; linking only while the current branch has no upstream", () => {
    expect(labels(remoteBranchMenu("origin/feature/a", context()))).toEqual([
      "Cambiar a rama local",
      "Comparar con la rama actual",
      "Crear rama desde este punto",
      "Abrir rama en GitHub",
      "Copiar nombre de rama",
      "Eliminar rama remota",
    ]);
    const unlinked = context({ branches: [branch("main", { current: true }), branch("feature/a")] });
    const entries = remoteBranchMenu("mirror/feature/a", unlinked);
    expect(labels(entries)).toEqual([
      "Cambiar a rama local",
      "Comparar con la rama actual",
      "Crear rama desde este punto",
      "Vincular main a esta rama",
      "Copiar nombre de rama",
      "Eliminar rama remota",
    ]);
    entry(entries, "Vincular main a esta rama").action?.();
    expect(unlinked.actions.link).toHaveBeenCalledWith("main", "mirror/feature/a");
  });

  it("opens the provider page with encoded segments and its label", () => {
    const ctx = context();
    entry(remoteBranchMenu("origin/feature/a", ctx), "Abrir rama en GitHub").action?.();
    expect(ctx.flows.openExternalLink).toHaveBeenCalledWith("https://github.com/ana/proyecto/tree/feature/a", "Rama feature/a en GitHub");
    expect(labels(remoteBranchMenu("origin/bad..name", ctx))).not.toContain("Abrir rama en GitHub");
  });

  it("disables every acting entry while anything runs, but not copying", () => {
    const entries = remoteBranchMenu("origin/feature/a", context({ syncRunning: true }));
    expect(entries.filter((item) => !item.disabled).map((item) => item.label)).toEqual(["Abrir rama en GitHub", "Copiar nombre de rama"]);
  });
});
