import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConfirmLayer, ConfirmProvider, useConfirmAction, useConfirmationPreferences, type ConfirmRequest } from "./ConfirmProvider";
import { CONFIRMATION_KEY, parseConfirmationPreferences } from "./preferences";

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("confirmation preferences", () => {
  it.each([
    [null, { remote: true, destructive: true, history: true }],
    ["not json", { remote: true, destructive: true, history: true }],
    ['{"remote":false}', { remote: false, destructive: true, history: true }],
    ['{"remote":"false","destructive":0,"history":false}', { remote: true, destructive: true, history: false }],
    ["[false]", { remote: true, destructive: true, history: true }],
  ])("reads %s", (text, expected) => {
    expect(parseConfirmationPreferences(text)).toEqual(expected);
  });

  it("fails outside the provider with its Spanish message", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => renderHook(() => useConfirmAction())).toThrow("useConfirmAction debe usarse dentro de ConfirmProvider.");
    expect(() => renderHook(() => useConfirmationPreferences())).toThrow(
      "useConfirmationPreferences debe usarse dentro de ConfirmProvider.",
    );
  });
});

const discard: ConfirmRequest = {
  title: "Descartar cambios del archivo",
  description: "Se restaurará «a.txt» al último estado confirmado por Git.",
  consequence: "Solo se descartan los cambios no preparados; los cambios staged permanecen intactos.",
  confirmLabel: "Descartar cambios",
  intent: "danger",
  preference: "destructive",
};

function Harness({ request, onResult }: { request: ConfirmRequest; onResult: (value: boolean) => void }) {
  const confirm = useConfirmAction();
  const { preferences, setPreference } = useConfirmationPreferences();
  const [, setTick] = useState(0);
  return (
    <div>
      <button type="button" onClick={() => confirm(request).then(onResult).finally(() => setTick((n) => n + 1))}>
        Pedir
      </button>
      <button type="button" onClick={() => setPreference("destructive", !preferences.destructive)}>
        Alternar
      </button>
    </div>
  );
}

function setup(request: ConfirmRequest = discard) {
  const onResult = vi.fn();
  render(
    <ConfirmProvider>
      <Harness request={request} onResult={onResult} />
    </ConfirmProvider>,
  );
  return onResult;
}

describe("ConfirmProvider", () => {
  it("shows the dialog and resolves true on the confirm button", async () => {
    const onResult = setup();
    await act(async () => fireEvent.click(screen.getByText("Pedir")));
    const dialog = screen.getByRole("alertdialog", { name: "Descartar cambios del archivo" });
    expect(dialog.textContent).toContain("Qué ocurrirá");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Descartar cambios" })));
    expect(onResult).toHaveBeenCalledWith(true);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
    ["the backdrop", () => fireEvent.mouseDown(document.querySelector(".confirm-backdrop")!)],
    ["the close button", () => fireEvent.click(screen.getAllByRole("button", { name: "Cancelar" })[0])],
  ])("cancels with %s", async (_label, cancel) => {
    const onResult = setup();
    await act(async () => fireEvent.click(screen.getByText("Pedir")));
    await act(async () => cancel());
    expect(onResult).toHaveBeenCalledWith(false);
  });

  it("does not cancel on a press inside the dialog", async () => {
    const onResult = setup();
    await act(async () => fireEvent.click(screen.getByText("Pedir")));
    await act(async () => fireEvent.mouseDown(screen.getByRole("alertdialog")));
    expect(onResult).not.toHaveBeenCalled();
  });

  it("runs at once when the category is switched off, and remembers that choice", async () => {
    const onResult = setup();
    await act(async () => fireEvent.click(screen.getByText("Alternar")));
    expect(JSON.parse(localStorage.getItem(CONFIRMATION_KEY)!)).toEqual({ remote: true, destructive: false, history: true });
    await act(async () => fireEvent.click(screen.getByText("Pedir")));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(onResult).toHaveBeenCalledWith(true);
  });

  it("always asks for requests without a category", async () => {
    localStorage.setItem(CONFIRMATION_KEY, JSON.stringify({ remote: false, destructive: false, history: false }));
    const onResult = setup({ title: "Descartar resultado sin guardar", description: "La edición de «a» todavía no está guardada." });
    await act(async () => fireEvent.click(screen.getByText("Pedir")));
    expect(screen.getByRole("alertdialog")).toBeDefined();
    expect(screen.getByRole("button", { name: "Confirmar" })).toBeDefined();
    expect(onResult).not.toHaveBeenCalled();
  });

  // WebKitGTK names Shift+Tab "Unidentified" (with Tab's key code) in the page's own events.
  it.each([
    ["Tab", { key: "Tab" }],
    ["Shift+Tab as WebKitGTK names it", { key: "Unidentified", keyCode: 9 }],
  ])("keeps Shift+Tab from the first control inside the dialog: %s", async (_, key) => {
    vi.useFakeTimers();
    try {
      setup();
      await act(async () => fireEvent.click(screen.getByText("Pedir")));
      const dialog = screen.getByRole("alertdialog");
      const controls = Array.from(dialog.querySelectorAll("button"));
      // The dialog gives the focus to its Cancelar on the next frame; then the focus goes to its
      // first control.
      await act(async () => vi.advanceTimersToNextFrame());
      expect(document.activeElement).toBe(screen.getAllByRole("button", { name: "Cancelar" }).at(-1));
      controls[0].focus();
      await act(async () => fireEvent.keyDown(controls[0], { ...key, shiftKey: true }));
      expect(document.activeElement).toBe(controls[controls.length - 1]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("settles a replaced request with false", async () => {
    const onResult = setup();
    await act(async () => fireEvent.click(screen.getByText("Pedir")));
    await act(async () => fireEvent.click(screen.getByText("Pedir")));
    expect(onResult).toHaveBeenCalledWith(false);
    expect(screen.getAllByRole("alertdialog")).toHaveLength(1);
  });
});

describe("ConfirmLayer", () => {
  it("draws the dialog where the layer stands, inside the element that carries the zoom, and still answers", async () => {
    const onResult = vi.fn();
    render(
      <ConfirmProvider>
        <Harness request={discard} onResult={onResult} />
        <div className="app-shell" data-testid="shell">
          <ConfirmLayer />
        </div>
      </ConfirmProvider>,
    );
    await act(async () => fireEvent.click(screen.getByText("Pedir")));
    const dialog = screen.getByRole("alertdialog", { name: "Descartar cambios del archivo" });
    expect(dialog.closest(".confirm-layer")?.parentElement).toBe(screen.getByTestId("shell"));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Descartar cambios" })));
    expect(onResult).toHaveBeenCalledWith(true);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});
