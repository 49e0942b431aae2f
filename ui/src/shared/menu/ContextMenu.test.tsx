import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ContextMenu, type ContextMenuItem } from "./ContextMenu";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  document.body.innerHTML = "";
});

const ITEMS: ContextMenuItem[] = [
  "Cambiar a rama",
  "Merge en la rama actual",
  "Rebase sobre la rama actual",
  "Crear rama desde aquí",
  "Renombrar rama",
  "Comparar con la rama actual",
  "Copiar nombre de rama",
  "Eliminar rama",
].map((label) => ({ label, action: () => undefined }));

/** Renders the menu in a shell zoomed by `zoom`, in a window `height` pixels high. */
function renderMenu(height: number, zoom: number) {
  vi.spyOn(window, "innerHeight", "get").mockReturnValue(height);
  vi.spyOn(window, "innerWidth", "get").mockReturnValue(1024);
  const shell = document.createElement("div");
  shell.className = "app-shell";
  shell.style.setProperty("--mlq-ui-zoom", String(zoom));
  document.body.appendChild(shell);
  const scrolled: string[] = [];
  // jsdom has no scrollIntoView: the one the menu calls is what the test watches.
  HTMLElement.prototype.scrollIntoView ??= () => undefined;
  vi.spyOn(HTMLElement.prototype, "scrollIntoView").mockImplementation(function (this: HTMLElement) {
    scrolled.push(this.textContent ?? "");
  });
  render(<ContextMenu label="tema-01" x={40} y={120} items={ITEMS} onClose={() => undefined} />, { container: shell });
  return { menu: screen.getByRole("menu"), scrolled };
}

describe("ContextMenu in a short window", () => {
  it.each([
    // [window height, zoom, the menu's tallest in the shell's own pixels]
    [700, 1, 684],
    [700, 1.4, 684 / 1.4],
    [400, 1.2, 384 / 1.2],
  ])("is never taller than a %i px window at zoom %s, and scrolls", (height, zoom, tallest) => {
    const { menu } = renderMenu(height, zoom);
    expect(Number.parseFloat(menu.style.maxHeight)).toBeCloseTo(tallest);
    expect(menu.style.overflowY).toBe("auto");
  });

  it.each([
    // [keys pressed from the first item, the item then focused]
    [["ArrowUp"], "Eliminar rama"],
    [["End"], "Eliminar rama"],
    [["ArrowDown", "ArrowDown"], "Rebase sobre la rama actual"],
    [["End", "ArrowDown"], "Cambiar a rama"],
  ])("keeps the item focused by %j in sight", (keys, focused) => {
    const { menu, scrolled } = renderMenu(700, 1.4);
    expect(document.activeElement?.textContent).toBe("Cambiar a rama");
    for (const key of keys) fireEvent.keyDown(document.activeElement as Element, { key });
    expect(document.activeElement?.textContent).toBe(focused);
    expect(menu.contains(document.activeElement)).toBe(true);
    expect(scrolled.at(-1)).toBe(focused);
    expect(scrolled).toHaveLength(keys.length);
  });
});

describe("ContextMenu closing", () => {
  function Host({ open, onClose }: { open: boolean; onClose: () => void }) {
    return (
      <>
        <button type="button">Antes</button>
        <button type="button">tema-01</button>
        {open && <ContextMenu label="tema-01" x={40} y={120} items={ITEMS} onClose={onClose} />}
      </>
    );
  }

  it.each([
    // [how the menu closes]
    ["Escape", (menu: HTMLElement) => fireEvent.keyDown(menu, { key: "Escape" })],
    ["an item", (menu: HTMLElement) => fireEvent.click(menu.querySelectorAll("[role=menuitem]")[6])],
  ])("gives the focus back to what opened it, closed by %s", (_how, close) => {
    let open = true;
    const onClose = vi.fn(() => {
      open = false;
    });
    const { rerender } = render(<Host open={false} onClose={onClose} />);
    screen.getByRole("button", { name: "tema-01" }).focus();
    rerender(<Host open={open} onClose={onClose} />);
    const menu = screen.getByRole("menu");
    expect(menu.contains(document.activeElement)).toBe(true);
    close(menu);
    expect(onClose).toHaveBeenCalled();
    rerender(<Host open={open} onClose={onClose} />);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "tema-01" }));
  });
});
