import { describe, expect, it } from "vitest";
import { ToastStore, type Timers } from "./toastStore";

// A clock the test moves by hand; timers fire when the clock passes them.
function manualTimers() {
  let now = 0;
  let next = 1;
  const pending = new Map<number, { at: number; run: () => void }>();
  const timers: Timers = {
    now: () => now,
    set: (run, ms) => {
      const id = next++;
      pending.set(id, { at: now + ms, run });
      return id;
    },
    clear: (id) => void pending.delete(id as number),
  };
  const advance = (ms: number) => {
    now += ms;
    for (const [id, timer] of [...pending].sort((a, b) => a[1].at - b[1].at)) {
      if (timer.at <= now && pending.has(id)) {
        pending.delete(id);
        timer.run();
      }
    }
  };
  return { timers, advance };
}

describe("ToastStore", () => {
  it.each([
    ["success", 2200],
    ["info", 2600],
    ["warning", 4400],
    ["error", 5600],
  ] as const)("closes a %s toast after %i ms", (type, duration) => {
    const { timers, advance } = manualTimers();
    const store = new ToastStore(timers);
    store.show({ type, title: "t" });
    advance(duration - 1);
    expect(store.current()?.title).toBe("t");
    advance(1);
    expect(store.current()).toBeNull();
  });

  it("keeps progress toasts and errors with an action until dismissed", () => {
    const { timers, advance } = manualTimers();
    const store = new ToastStore(timers);
    const progress = store.show({ type: "progress", title: "Trabajando" });
    advance(60_000);
    expect(store.current()?.persistent).toBe(true);
    progress.dismiss();
    store.show({ type: "error", title: "Falló", action: { label: "Reintentar", run: () => undefined } });
    advance(60_000);
    expect(store.current()?.title).toBe("Falló");
  });

  it("shows one toast at a time and the queue in order", () => {
    const { timers, advance } = manualTimers();
    const store = new ToastStore(timers);
    store.show({ type: "success", title: "uno" });
    store.show({ type: "info", title: "dos" });
    const third = store.show({ type: "info", title: "tres" });
    third.dismiss();
    expect(store.queued().map((toast) => toast.title)).toEqual(["dos"]);
    advance(2200);
    expect(store.current()?.title).toBe("dos");
    advance(2600);
    expect(store.current()).toBeNull();
  });

  it("merges the same grouped toast into one card that counts repeats", () => {
    const store = new ToastStore(manualTimers().timers);
    store.show({ type: "info", title: "Fetch", message: "origin", groupKey: "g" });
    store.show({ type: "info", title: "Fetch", message: "origin", groupKey: "g" });
    expect(store.current()?.repeatCount).toBe(2);
    store.show({ type: "info", title: "Fetch", message: "upstream", groupKey: "g" });
    expect(store.current()?.repeatCount).toBe(1);
    expect(store.queued()).toHaveLength(0);
  });

  it("replaces a grouped progress toast in place and closes with the new type's duration", () => {
    const { timers, advance } = manualTimers();
    const store = new ToastStore(timers);
    const progress = store.show({ type: "progress", title: "Push…", groupKey: "active-git-operation" });
    const result = store.show({ type: "success", title: "Push completado", groupKey: "active-git-operation" });
    expect(result.id).toBe(progress.id);
    expect(store.current()).toMatchObject({ type: "success", persistent: false, title: "Push completado" });
    advance(2199);
    expect(store.current()).not.toBeNull();
    advance(1);
    expect(store.current()).toBeNull();
  });

  it("pauses a toast with its remaining time and resumes it", () => {
    const { timers, advance } = manualTimers();
    const store = new ToastStore(timers);
    const handle = store.show({ type: "info", title: "Con acción", action: { label: "Ver", run: () => undefined } });
    advance(1000);
    store.pause(handle.id);
    advance(10_000);
    expect(store.current()?.title).toBe("Con acción");
    store.resume(handle.id);
    advance(1599);
    expect(store.current()).not.toBeNull();
    advance(1);
    expect(store.current()).toBeNull();
  });

  it("honours a given duration, and none at 0", () => {
    const { timers, advance } = manualTimers();
    const store = new ToastStore(timers);
    store.show({ type: "success", title: "corto", duration: 100 });
    advance(100);
    expect(store.current()).toBeNull();
    store.show({ type: "success", title: "fijo", duration: 0 });
    advance(100_000);
    expect(store.current()?.title).toBe("fijo");
  });

  it("gives each change a new snapshot for subscribers", () => {
    const store = new ToastStore(manualTimers().timers);
    const handle = store.show({ type: "progress", title: "a" });
    const before = store.current();
    handle.update({ message: "b" });
    expect(store.current()).not.toBe(before);
    expect(store.current()?.message).toBe("b");
  });

  describe("holding back the cards that offer to open what is open", () => {
    const resolve = { label: "Resolver conflictos", run: () => undefined, opensConflictEditor: true };
    const held = (toast: { action?: { opensConflictEditor?: boolean } }) => toast.action?.opensConflictEditor === true;

    it.each([
      // [what is shown before the hold, the toasts queued, what shows while held, what shows once released]
      ["the card alone", [], null, "Conflictos detectados"],
      ["the card, a warning behind it", [{ type: "warning" as const, title: "Guarda el resultado" }], "Guarda el resultado", "Conflictos detectados"],
    ])("puts %s back in the queue and shows what is not held", (_what, queued, whileHeld, released) => {
      const { timers, advance } = manualTimers();
      const store = new ToastStore(timers);
      store.show({ type: "error", title: "Conflictos detectados", action: resolve });
      for (const toast of queued) store.show(toast);
      store.holdBack(held);
      expect(store.current()?.title ?? null).toBe(whileHeld);
      // The warning runs out while the card waits; the card is still there after.
      advance(60_000);
      expect(store.current()).toBeNull();
      store.holdBack(null);
      expect(store.current()?.title).toBe(released);
    });

    it("queues a held card that comes while the hold lasts, and lets others through before it", () => {
      const { timers, advance } = manualTimers();
      const store = new ToastStore(timers);
      store.holdBack(held);
      store.show({ type: "error", title: "Conflictos detectados", action: resolve });
      expect(store.current()).toBeNull();
      store.show({ type: "info", title: "Versión aplicada" });
      expect(store.current()?.title).toBe("Versión aplicada");
      store.holdBack(null);
      expect(store.current()?.title).toBe("Versión aplicada");
      advance(2600);
      expect(store.current()?.title).toBe("Conflictos detectados");
    });

    it("stops a held toast's timer and gives it its whole time when it shows again", () => {
      const { timers, advance } = manualTimers();
      const store = new ToastStore(timers);
      store.show({ type: "warning", title: "Conflictos", action: { ...resolve }, persistent: false });
      advance(4000);
      store.holdBack(held);
      advance(60_000);
      store.holdBack(null);
      advance(4399);
      expect(store.current()?.title).toBe("Conflictos");
      advance(1);
      expect(store.current()).toBeNull();
    });

    it("holds back a shown toast whose action changes to one that opens what is held", () => {
      const store = new ToastStore(manualTimers().timers);
      store.holdBack(held);
      const handle = store.show({ type: "error", title: "Merge detenido" });
      expect(store.current()?.title).toBe("Merge detenido");
      handle.update({ action: resolve });
      expect(store.current()).toBeNull();
      expect(store.queued().map((toast) => toast.title)).toEqual(["Merge detenido"]);
    });
  });
});
