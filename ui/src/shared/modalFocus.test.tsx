import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useEffect, useRef } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { keepFocusInModals } from "./modalFocus";

let stop: () => void = () => undefined;
beforeEach(() => {
  stop = keepFocusInModals();
});
afterEach(() => {
  stop();
  cleanup();
});

// The watcher reads a change of the page in its mutation observer's callback, a microtask the
// change itself queued: it has run once the microtasks queued before this call have.
const watcherRan = () => Promise.resolve();

function Modal({ focusOwn, autofocus }: { focusOwn?: boolean; autofocus?: boolean }) {
  const own = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (focusOwn) own.current?.focus();
  }, [focusOwn]);
  return (
    <div role="dialog" aria-modal="true" aria-label="Remotos">
      <button type="button">Ayuda</button>
      <input ref={own} aria-label="Nombre" data-autofocus={autofocus ? "" : undefined} />
      <button type="button">Cerrar remotos</button>
    </div>
  );
}

function Window({ modal }: { modal: React.ReactNode }) {
  return (
    <>
      <button type="button">Cerrar sync</button>
      <button type="button">Administrar remotos</button>
      {modal}
    </>
  );
}

describe("keepFocusInModals", () => {
  it.each([
    // [the modal, the control that gets the focus as it opens]
    ["without a choice of its own", <Modal key="m" />, "Ayuda"],
    ["with a [data-autofocus] control", <Modal key="m" autofocus />, "Nombre"],
    ["that focuses its own control", <Modal key="m" focusOwn />, "Nombre"],
  ])("a modal %s takes the focus from the control that opened it", async (_what, modal, focused) => {
    const { rerender } = render(<Window modal={null} />);
    screen.getByRole("button", { name: "Administrar remotos" }).focus();
    rerender(<Window modal={modal} />);
    await watcherRan();
    expect(document.activeElement).toBe(screen.getByRole(focused === "Nombre" ? "textbox" : "button", { name: focused }));
  });

  it.each([
    // [where the focus is, Shift held, where Tab takes it]
    ["Cerrar sync", false, "Ayuda"],
    ["Cerrar sync", true, "Cerrar remotos"],
    ["Cerrar remotos", false, "Ayuda"],
    ["Ayuda", true, "Cerrar remotos"],
  ])("Tab from %s (Shift %s) stays inside the modal: %s", async (from, shiftKey, to) => {
    render(<Window modal={<Modal />} />);
    await watcherRan();
    expect(document.activeElement?.textContent).toBe("Ayuda");
    screen.getByRole("button", { name: from }).focus();
    fireEvent.keyDown(document.activeElement as Element, { key: "Tab", shiftKey });
    expect(document.activeElement?.textContent || document.activeElement?.getAttribute("aria-label")).toBe(to);
  });

  it("gives the focus back to what opened the modal when it closes", async () => {
    const { rerender } = render(<Window modal={null} />);
    screen.getByRole("button", { name: "Administrar remotos" }).focus();
    rerender(<Window modal={<Modal />} />);
    await watcherRan();
    expect(document.activeElement?.textContent).toBe("Ayuda");
    rerender(<Window modal={null} />);
    await watcherRan();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Administrar remotos" }));
  });

  // A control whose own action takes it away (a review's "Preparar líneas (1)", gone once the
  // lines are staged), or disables or hides it.
  function Review({ step, onEscape }: { step: "shown" | "removed" | "disabled" | "hidden"; onEscape: () => void }) {
    return (
      <div role="dialog" aria-modal="true" aria-label="Revisión" onKeyDown={(event) => event.key === "Escape" && onEscape()}>
        <button type="button">Cerrar diferencia</button>
        {step !== "removed" && (
          <button type="button" disabled={step === "disabled"} hidden={step === "hidden"}>
            Preparar líneas (1)
          </button>
        )}
      </div>
    );
  }

  it.each([["removed"], ["disabled"], ["hidden"]] as const)(
    "keeps the focus in the modal when the focused control is %s, so that Escape still closes it",
    async (step) => {
      let escaped = 0;
      const onEscape = () => (escaped += 1);
      const { rerender } = render(<Window modal={<Review step="shown" onEscape={onEscape} />} />);
      await watcherRan();
      screen.getByRole("button", { name: "Preparar líneas (1)" }).focus();
      rerender(<Window modal={<Review step={step} onEscape={onEscape} />} />);
      await watcherRan();
      const dialog = screen.getByRole("dialog", { name: "Revisión" });
      expect(document.activeElement).toBe(dialog);
      fireEvent.keyDown(document.activeElement as Element, { key: "Escape" });
      expect(escaped).toBe(1);
      // Tab goes on from the modal's first control.
      fireEvent.keyDown(document.activeElement as Element, { key: "Tab" });
      expect(dialog.contains(document.activeElement)).toBe(true);
    },
  );

  it("leaves the focus where a click inside the modal put it on nothing focusable", async () => {
    render(<Window modal={<Modal />} />);
    await watcherRan();
    const help = screen.getByRole("button", { name: "Ayuda" });
    help.focus();
    help.blur();
    await watcherRan();
    await watcherRan();
    expect(document.activeElement).toBe(document.body);
  });
});
