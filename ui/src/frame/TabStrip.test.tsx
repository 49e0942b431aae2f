import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RepositoryTab } from "../shared/repository";
import { TabStrip } from "./TabStrip";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const tabs: RepositoryTab[] = ["/r/a", "/r/b", "/r/c"].map((root) => ({ kind: "repository", root, name: root.slice(3), branch: "main" }));

function setup(overrides: Partial<React.ComponentProps<typeof TabStrip>> = {}) {
  const props = {
    tabs,
    activeRoot: "/r/a",
    switching: false,
    newTabDisabled: false,
    onSwitch: vi.fn(),
    onClose: vi.fn(),
    onNewTab: vi.fn(),
    onMove: vi.fn(),
    onMenu: vi.fn(),
    ...overrides,
  };
  render(<TabStrip {...props} />);
  return props;
}

const mainButton = (name: string) => screen.getByRole("tab", { name: new RegExp(`^${name}`) });

// The pointer is "over" the tab whose root is given, whose box spans x 100..200.
function pointerOver(root: string | null) {
  const element = root ? document.querySelector(`[data-tab-root="${root}"]`) : null;
  document.elementsFromPoint = () => (element ? [element] : []);
  if (element) {
    vi.spyOn(element, "getBoundingClientRect").mockReturnValue({ left: 100, width: 100, top: 0, height: 30, right: 200, bottom: 30, x: 100, y: 0, toJSON: () => ({}) });
  }
}

describe("TabStrip", () => {
  it("switches on a release that moved less than 8 pixels, once", () => {
    const props = setup();
    const button = mainButton("b");
    fireEvent.pointerDown(button, { button: 0, pointerId: 1, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(button, { pointerId: 1, clientX: 17, clientY: 10 });
    fireEvent.pointerUp(button, { button: 0, pointerId: 1, clientX: 17, clientY: 10 });
    fireEvent.click(button);
    expect(props.onSwitch).toHaveBeenCalledTimes(1);
    expect(props.onSwitch).toHaveBeenCalledWith(tabs[1]);
    expect(props.onMove).not.toHaveBeenCalled();
  });

  it("starts a drag at 8 pixels, reorders over another tab and never switches", () => {
    const props = setup();
    const button = mainButton("a");
    fireEvent.pointerDown(button, { button: 0, pointerId: 1, clientX: 10, clientY: 10 });
    pointerOver("/r/c");
    fireEvent.pointerMove(button, { pointerId: 1, clientX: 160, clientY: 10 });
    expect(props.onMove).toHaveBeenLastCalledWith("/r/a", "/r/c", "after");
    fireEvent.pointerMove(button, { pointerId: 1, clientX: 120, clientY: 10 });
    expect(props.onMove).toHaveBeenLastCalledWith("/r/a", "/r/c", "before");
    fireEvent.pointerMove(button, { pointerId: 1, clientX: 121, clientY: 10 });
    expect(props.onMove).toHaveBeenCalledTimes(2);
    fireEvent.pointerUp(button, { button: 0, pointerId: 1, clientX: 121, clientY: 10 });
    fireEvent.click(button);
    expect(props.onSwitch).not.toHaveBeenCalled();
  });

  it("labels the close buttons and limits the new-tab button at six tabs", () => {
    const six: RepositoryTab[] = Array.from({ length: 6 }, (_, index) => ({ kind: "repository", root: `/r/${index}`, name: `r${index}`, branch: "" }));
    const props = setup({ tabs: six, activeRoot: null });
    fireEvent.click(screen.getByRole("button", { name: "Cerrar r2" }));
    expect(props.onClose).toHaveBeenCalledWith(six[2]);
    const add = screen.getByRole("button", { name: "Nueva pestaña" }) as HTMLButtonElement;
    expect(add.disabled).toBe(true);
    expect(add.title).toBe("Máximo 6 pestañas abiertas; cierra una para abrir otra");
    expect(screen.getAllByRole("tab")[0].closest(".repo-tab")?.getAttribute("title")).toBe("/r/0 · Mantén presionado y arrastra para reordenar");
  });
});
