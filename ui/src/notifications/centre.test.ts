import { describe, expect, it } from "vitest";
import type { RepositoryStatus } from "../shared/repository";
import { repositoryStatus } from "../shared/testing/fixtures";
import {
  addMessageEntry,
  centreSections,
  entryAge,
  parseStoredEntries,
  shouldRecord,
  updateProblemEntries,
  type NotificationEntry,
} from "./centre";

const status = (change: Partial<RepositoryStatus> = {}): RepositoryStatus => repositoryStatus({ name: "app", root: "/r/app", ...change });

const conflict = (path: string) => ({ path, oldPath: null, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" });

// What a notice is about travels as data (its operation and its failure's kind); its words
// are only shown, so the same words decide nothing.
describe("shouldRecord", () => {
  it.each([
    ["a success about an operation", "success", { operation: "Push" }, true],
    ["a success without one, whatever its words", "success", {}, false],
    ["a success its caller records", "success", { record: true }, true],
    ["a failure", "error", {}, true],
    ["a failure its caller keeps out", "error", { record: false }, false],
    ["a warning", "warning", {}, true],
    ["an information", "info", {}, false],
  ] as const)("%s (%s)", (_, type, options, expected) => {
    expect(shouldRecord(type, false, options)).toBe(expected);
  });

  it("lets the options and a toast action decide", () => {
    expect(shouldRecord("success", false, { operation: "Fetch", record: false })).toBe(false);
    expect(shouldRecord("info", true)).toBe(true);
    expect(shouldRecord("info", false, { operation: "Pull" })).toBe(true);
  });
});

describe("addMessageEntry", () => {
  const repository = { root: "/r/app", name: "app", branch: "main" };

  it("fills context from the active repository and keeps the operation and kind it was given", () => {
    const [entry] = addMessageEntry(
      [],
      { title: "No se pudo hacer push", type: "error", message: "rejected", options: { operation: "Push", errorKind: "non-fast-forward" } },
      repository,
      5,
    );
    expect(entry).toMatchObject({
      type: "error",
      message: "rejected",
      details: "rejected",
      repositoryPath: "/r/app",
      repositoryName: "app",
      branch: "main",
      operation: "Push",
      errorKind: "non-fast-forward",
      action: { kind: "details", label: "Ver detalles" },
      status: "unread",
      occurredAt: 5,
      active: false,
    });
  });

  const RESOLVE = { kind: "resolve-conflicts", label: "Resolver conflictos" } as const;
  const DETAILS = { kind: "details", label: "Ver detalles" } as const;

  it.each([
    ["a conflict failure, whatever its words", "No se pudo aplicar el stash", "error", { errorKind: "conflict" }, undefined, RESOLVE],
    ["a conflict warning", "El cherry-pick se detuvo", "warning", { errorKind: "conflict" }, undefined, RESOLVE],
    ["a failure that merely names conflicts", "Conflictos al integrar", "error", { errorKind: "git" }, undefined, DETAILS],
    ["a warning that merely names conflicts", "Conflictos al integrar", "warning", {}, undefined, undefined],
    ["a failure without a kind", "Hay un conflicto en el merge", "error", {}, undefined, DETAILS],
    ["a success after conflicts", "Conflictos resueltos", "success", { errorKind: "conflict" }, undefined, undefined],
    ["a transfer failure with a toast button", "Algo falló", "error", { operation: "Pull" }, "Reintentar", DETAILS],
    ["another failure with a toast button", "Algo falló", "error", { operation: "Merge" }, "Revisar", { kind: "details", label: "Revisar" }],
    ["a notice naming its own action", "Esta rama aún no está publicada", "warning", { action: { kind: "publish-branch", label: "Publicar rama" } }, undefined, { kind: "publish-branch", label: "Publicar rama" }],
  ] as const)("offers the follow-up of %s", (_, title, type, options, toastActionLabel, action) => {
    const [entry] = addMessageEntry([], { title, type, toastActionLabel, options }, null, 1);
    expect(entry.action).toEqual(action);
  });

  it.each([
    ["a failure that names a merge", "No se pudo completar el merge", {}, undefined],
    ["a failure that names a rebase or a fusion", "Fusión y rebase imposibles", {}, undefined],
    ["a failure about a merge", "error: The branch 'side' is not fully merged.", { operation: "Merge" }, "Merge"],
  ] as const)("files %s under the operation it was given", (_, title, options, operation) => {
    const [entry] = addMessageEntry([], { title, type: "error", options }, null, 1);
    expect(entry.operation).toBe(operation);
  });

  it("lets a success settle only the failures of the operation it names", () => {
    let list: NotificationEntry[] = [];
    list = addMessageEntry(list, { title: "No se pudo hacer Push", type: "error", options: { operation: "Push" } }, repository, 1);
    // Words of a push without the operation settle nothing.
    list = addMessageEntry(list, { title: "Push completado y publicado", type: "success", options: { record: true } }, repository, 2);
    expect(centreSections(list).attention.map((item) => item.title)).toEqual(["No se pudo hacer Push"]);
    list = addMessageEntry(list, { title: "Todo listo", type: "success", options: { operation: "Push" } }, repository, 3);
    expect(centreSections(list).attention).toEqual([]);
  });

  it("moves the earlier failures of an operation out of attention once it succeeds in that repository", () => {
    let list: NotificationEntry[] = [];
    list = addMessageEntry(list, { title: "No se pudo hacer Pull", type: "error", options: { operation: "Pull" } }, repository, 1);
    list = addMessageEntry(list, { title: "No se pudo hacer Push", type: "error", options: { operation: "Push" } }, repository, 2);
    const elsewhere = { root: "/r/otra", name: "otra", branch: "main" };
    list = addMessageEntry(list, { title: "No se pudo hacer Pull", type: "error", options: { operation: "Pull" } }, elsewhere, 3);
    expect(centreSections(list).attention).toHaveLength(3);
    list = addMessageEntry(list, { title: "Rama actualizada", type: "success", options: { operation: "Pull" } }, repository, 4);
    const sections = centreSections(list);
    expect(sections.attention.map((item) => [item.title, item.repositoryName])).toEqual([
      ["No se pudo hacer Pull", "otra"],
      ["No se pudo hacer Push", "app"],
    ]);
    expect(sections.recent.map((item) => [item.title, item.repositoryName])).toEqual([
      ["Rama actualizada", "app"],
      ["No se pudo hacer Pull", "app"],
    ]);
  });

  it("drops the oldest entry beyond 100", () => {
    let list: NotificationEntry[] = [];
    for (let index = 0; index < 101; index += 1) {
      list = addMessageEntry(list, { title: `Fallo ${index}`, type: "error", options: {} }, null, index);
    }
    expect(list).toHaveLength(100);
    expect(list[0].title).toBe("Fallo 100");
    expect(list.at(-1)?.title).toBe("Fallo 1");
  });
});

describe("stored list", () => {
  it("keeps valid entries, drops blank texts and unknown action and error kinds, sorts newest first", () => {
    const text = JSON.stringify([
      { id: "a", title: "Uno", type: "info", status: "read", occurredAt: 1, message: "  ", action: { kind: "explode", label: "x" }, errorKind: "boom" },
      { id: "b", title: "Dos", type: "error", status: "unread", occurredAt: 2, action: { kind: "pull", label: "Pull" }, active: 1, errorKind: "conflict" },
      { id: "", title: "sin id", type: "info", status: "read", occurredAt: 3 },
      { id: "c", title: "tipo malo", type: "fatal", status: "read", occurredAt: 3 },
      { id: "d", title: "fecha mala", type: "info", status: "read", occurredAt: "ayer" },
    ]);
    const entries = parseStoredEntries(text);
    expect(entries.map((entry) => entry.id)).toEqual(["b", "a"]);
    expect(entries[1]).toEqual({ id: "a", title: "Uno", type: "info", status: "read", occurredAt: 1, active: false });
    expect(entries[0].action).toEqual({ kind: "pull", label: "Pull" });
    expect(entries[0].errorKind).toBe("conflict");
    expect(entries[0].active).toBe(false);
  });

  it.each(["not json", "{}", "null"])("reads %s as an empty centre", (text) => {
    expect(parseStoredEntries(text)).toEqual([]);
  });
});

describe("updateProblemEntries", () => {
  it("adds a conflict problem, then resolves it on a clean reload", () => {
    const first = updateProblemEntries([], status({ files: [conflict("a"), conflict("b")], clean: false }), "Pull", 10);
    expect(first).toHaveLength(1);
    expect(first[0]).toMatchObject({
      type: "error",
      title: "Conflictos detectados",
      message: "2 archivos requieren resolución.",
      problemKey: "conflicts:/r/app",
      active: true,
      operation: "Pull",
      command: "git status",
    });
    const resolved = updateProblemEntries(first, status(), "Pull", 20);
    expect(resolved[0]).toMatchObject({ type: "success", title: "Conflictos resueltos", status: "resolved", active: false, occurredAt: 20 });
    expect(resolved[0].action).toBeUndefined();
  });

  it("updates an active problem in place instead of adding another", () => {
    const first = updateProblemEntries([], status({ files: [conflict("a")], clean: false }), "Merge", 1);
    expect(first[0].message).toBe("1 archivo requiere resolución.");
    const second = updateProblemEntries(first, status({ files: [conflict("a"), conflict("b")], clean: false }), "Merge", 2);
    expect(second).toHaveLength(1);
    expect(second[0].message).toBe("2 archivos requieren resolución.");
    expect(updateProblemEntries(second, status({ files: [conflict("a"), conflict("b")], clean: false }), "Merge", 3)).toBe(second);
  });

  it("reports merge and rebase in progress only without conflicts, and leaves other repositories alone", () => {
    const other = updateProblemEntries([], status({ root: "/r/other", mergeInProgress: true }), "Pull", 1);
    const list = updateProblemEntries(other, status({ mergeInProgress: true, rebaseInProgress: true }), "Pull", 2);
    expect(list.map((entry) => entry.problemKey)).toEqual(["rebase:/r/app", "merge:/r/app", "merge:/r/other"]);
    const cleared = updateProblemEntries(list, status(), "Pull", 3);
    expect(cleared.map((entry) => entry.title)).toEqual(["Rebase resuelto", "Merge resuelto", "Merge interrumpido"]);
  });

  it.each([
    ["a root that ends with ':' and the other root", "/r/x:/r/app"],
    ["a root that ends with the other root", "/r/x/r/app"],
    ["a root that is a parent of the other", "/r"],
  ])("leaves the problem of %s alone", (_case, otherRoot) => {
    const other = updateProblemEntries([], status({ root: otherRoot, mergeInProgress: true }), "Pull", 1);
    const mine = updateProblemEntries(other, status({ files: [conflict("a")], clean: false }), "Pull", 2);
    const cleared = updateProblemEntries(mine, status(), "Pull", 3);
    const entry = cleared.find((candidate) => candidate.problemKey === `merge:${otherRoot}`);
    expect(entry).toMatchObject({ title: "Merge interrumpido", active: true, status: "unread" });
    expect(cleared.find((candidate) => candidate.problemKey === "conflicts:/r/app")).toMatchObject({ title: "Conflictos resueltos", active: false });
  });
});

describe("centre display", () => {
  const entry = (change: Partial<NotificationEntry>): NotificationEntry => ({
    id: Math.random().toString(),
    type: "info",
    title: "t",
    occurredAt: 0,
    status: "read",
    active: false,
    ...change,
  });

  it("splits attention from recent, hides dismissed inactive entries and counts the badge", () => {
    const list = [
      entry({ title: "activo", active: true, status: "dismissed" }),
      entry({ title: "error sin leer", type: "error", status: "unread" }),
      entry({ title: "info sin leer", status: "unread" }),
      entry({ title: "descartado", status: "dismissed" }),
      entry({ title: "leído" }),
      entry({ title: "éxito con acción", type: "success", status: "unread", action: { kind: "resolve-conflicts", label: "Resolver conflictos" } }),
    ];
    const sections = centreSections(list);
    expect(sections.attention.map((item) => item.title)).toEqual(["activo", "error sin leer"]);
    expect(sections.recent.map((item) => item.title)).toEqual(["info sin leer", "leído", "éxito con acción"]);
    expect(sections.badge).toBe(4);
  });

  it.each([
    [30_000, "Ahora"],
    [5 * 60_000, "Hace 5 min"],
    [3 * 3_600_000, "Hace 3 h"],
  ])("shows an age of %i ms as %s", (elapsed, expected) => {
    expect(entryAge(1_000_000_000_000, 1_000_000_000_000 + elapsed)).toBe(expected);
  });
});
