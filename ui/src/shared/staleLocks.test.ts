import { afterEach, describe, expect, it, vi } from "vitest";
import type { ShowMessage } from "./notify";
import { staleLockOffer, staleLockRequest } from "./staleLocks";
import { installFakeShell, removeFakeShell, type RecordedCall } from "./testing/fakeShell";

afterEach(() => removeFakeShell());

function shellWith(locks: unknown, removal: () => Promise<unknown> = () => Promise.resolve(null)) {
  return installFakeShell({
    respond: (cmd) => (cmd === "list_lock_files" ? Promise.resolve(locks) : cmd === "remove_stale_lock" ? removal() : Promise.resolve(null)),
  });
}

const removals = (calls: readonly RecordedCall[]) => calls.filter((call) => call.cmd === "remove_stale_lock").map((call) => call.args);

describe("the offer after a refusal by a lock file", () => {
  it.each([
    ["no lock file", []],
    ["a lock a process holds", [{ name: ".git/index.lock", held: true, removable: false }]],
    ["a lock left by another program", [{ name: ".git/index.lock", held: false, removable: false }]],
  ])("offers nothing for %s", async (_, locks) => {
    shellWith(locks);
    expect(await staleLockOffer("/r", { confirm: vi.fn(), showMessage: vi.fn(), reload: vi.fn(() => Promise.resolve()) })).toBeUndefined();
  });

  it("removes the locks a killed Git of ours left, only once the user confirms", async () => {
    const shell = shellWith([
      { name: ".git/index.lock", held: false, removable: true },
      { name: ".git/HEAD.lock", held: true, removable: false },
    ]);
    const confirm = vi.fn().mockResolvedValueOnce(false).mockResolvedValueOnce(true);
    const showMessage = vi.fn<ShowMessage>();
    const offer = await staleLockOffer("/r", { confirm, showMessage, reload: vi.fn(() => Promise.resolve()) });
    expect(offer?.label).toBe("Eliminar bloqueo");

    await offer?.run();
    expect(confirm).toHaveBeenLastCalledWith(staleLockRequest([".git/index.lock"]));
    expect(removals(shell.calls)).toEqual([]);

    await offer?.run();
    expect(removals(shell.calls)).toEqual([{ repoPath: "/r", lockName: ".git/index.lock" }]);
    expect(showMessage).toHaveBeenCalledWith("Bloqueo eliminado", "success", "Ya puedes repetir la operación.");
  });

  it("reads the repository again once the locks are gone, and still reports when that read fails", async () => {
    const shell = shellWith([{ name: ".git/CHERRY_PICK_HEAD.lock", held: false, removable: true }]);
    const showMessage = vi.fn<ShowMessage>();
    // The read follows the removal: the backend settles nothing beside a lock.
    let removedBeforeRead: unknown[] | null = null;
    const reload = vi.fn(() => {
      removedBeforeRead = removals(shell.calls);
      return Promise.reject(new Error("no se pudo leer"));
    });
    const offer = await staleLockOffer("/r", { confirm: vi.fn().mockResolvedValue(true), showMessage, reload });
    await offer?.run();
    expect(reload).toHaveBeenCalledWith("/r");
    expect(removedBeforeRead).toEqual([{ repoPath: "/r", lockName: ".git/CHERRY_PICK_HEAD.lock" }]);
    expect(showMessage).toHaveBeenCalledWith("Bloqueo eliminado", "success", "Ya puedes repetir la operación.");
  });

  it("reports a removal the backend refuses on its second look, with its kind", async () => {
    shellWith([{ name: ".git/index.lock", held: false, removable: true }], () =>
      Promise.reject({ message: "Git no pudo crear su archivo de bloqueo porque ya existe «.git/index.lock»…", kind: "locked", fromGit: false }),
    );
    const showMessage = vi.fn<ShowMessage>();
    const offer = await staleLockOffer("/r", { confirm: vi.fn().mockResolvedValue(true), showMessage, reload: vi.fn(() => Promise.resolve()) });
    await offer?.run();
    expect(showMessage).toHaveBeenCalledWith(expect.stringContaining("«.git/index.lock»"), "error", undefined, undefined, { repositoryPath: "/r", errorKind: "locked" });
  });

  it("names every file in its confirmation", () => {
    expect(staleLockRequest([".git/index.lock"])).toMatchObject({
      title: "Eliminar bloqueo de Git",
      intent: "danger",
      description: "Se eliminará «.git/index.lock», que dejó un Git iniciado por Tarnwick que se interrumpió.",
      confirmLabel: "Eliminar bloqueo",
    });
    expect(staleLockRequest([".git/index.lock", ".git/HEAD.lock"]).description).toContain("«.git/index.lock», «.git/HEAD.lock»");
  });
});
