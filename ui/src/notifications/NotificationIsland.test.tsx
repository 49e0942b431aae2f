import { act, cleanup, render, renderHook, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { NotificationIsland } from "./NotificationIsland";
import { clearToastPlace, placedBox } from "./toastPlace";
import type { ToastHandle } from "./toastStore";
import { useNotifications } from "./useNotifications";

afterEach(cleanup);

/** A box as getBoundingClientRect answers it. */
const rect = (box: { left: number; top: number; right: number; bottom: number }) =>
  ({ ...box, x: box.left, y: box.top, width: box.right - box.left, height: box.bottom - box.top, toJSON: () => box }) as DOMRect;

/** The island in a window whose open dialog holds `dialog`. */
function renderBesideDialog(dialog: ReactNode) {
  const { result } = renderHook(() => useNotifications(null));
  const { container } = render(
    <div className="app-shell">
      <div role="dialog" aria-modal="true">
        {dialog}
      </div>
      <NotificationIsland store={result.current.store} hideProgress={false} />
    </div>,
  );
  return { result, container };
}

describe("NotificationIsland placement", () => {
  it.each([
    ["success", undefined],
    ["error", { label: "Reintentar", run: async () => undefined }],
  ] as const)("puts a %s toast in the bottom corner's region, the card its only child", (type, action) => {
    const { result } = renderHook(() => useNotifications(null));
    const { container } = render(<NotificationIsland store={result.current.store} hideProgress={false} />);
    act(() => void result.current.store.show({ type, title: "Aviso", action }));
    const region = container.firstElementChild as HTMLElement;
    // notifications.css: the region lets clicks through; only the card takes them.
    expect(Array.from(region.classList)).toEqual(["toast-region", "is-bottom-end"]);
    expect(region.children).toHaveLength(1);
    expect(region.firstElementChild?.classList.contains("toast-card")).toBe(true);
    expect(screen.getByText("Aviso").closest(".toast-card")).toBe(region.firstElementChild);
  });
});

describe("NotificationIsland beside a modal dialog", () => {
  // A 1180 × 760 window at 100 %: the shell fills it; the card is 380 × 64.
  const shell = { left: 0, top: 0, right: 1180, bottom: 760 };
  const footer = { left: 900, top: 650, right: 1150, bottom: 700 };
  const close = { left: 1110, top: 40, right: 1140, bottom: 70 };
  const headerTools = { left: 30, top: 40, right: 400, bottom: 70 };

  it.each([
    ["no dialog controls", [], "bottom-end"],
    ["the footer's buttons in the bottom corner", [footer], "top-end"],
    ["the footer and the header's close button", [footer, close], "top-start"],
    ["both top corners and the footer taken", [footer, close, headerTools], "bottom-start"],
    ["a control under every place", [footer, close, headerTools, { left: 0, top: 0, right: 1180, bottom: 100 }, { left: 0, top: 600, right: 1180, bottom: 760 }], null],
  ] as const)("puts the card where it hides no control: %s", (_, controls, place) => {
    expect(clearToastPlace(shell, 380, 64, 1, controls)).toBe(place);
  });

  it("keeps the card off a zoomed window's footer button, in the shell's own pixels", () => {
    // At 140 % the margins grow with the zoom: a button 30 px from the bottom-right edge is under the card.
    const button = { left: 1000, top: 640, right: 1160, bottom: 690 };
    const bottomEnd = placedBox("bottom-end", shell, 420, 90, 1.4);
    expect(bottomEnd.bottom).toBeCloseTo(760 - 42 * 1.4);
    expect(clearToastPlace(shell, 420, 90, 1.4, [button])).toBe("top-end");
  });

  it("moves a shown toast off an open dialog's footer button", () => {
    const { result, container } = renderBesideDialog(<button type="button">Fusionar</button>);
    const spy = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains("app-shell")) return rect(shell);
      if (this.classList.contains("toast-card")) return rect({ left: 784, top: 630, right: 1164, bottom: 694 });
      if (this.tagName === "BUTTON" && this.textContent === "Fusionar") return rect(footer);
      return rect({ left: 0, top: 0, right: 0, bottom: 0 });
    });
    try {
      act(() => void result.current.store.show({ type: "error", title: "Falló el fetch" }));
      const region = container.querySelector(".toast-region") as HTMLElement;
      expect(Array.from(region.classList)).toEqual(["toast-region", "is-top-end"]);
    } finally {
      spy.mockRestore();
    }
  });

  it.each([
    // [what the dialog holds where, the card's place, whether it shows its title line alone]
    ["its heading in the top-start corner, controls in the others", [footer, close, { left: 20, top: 20, right: 380, bottom: 60 }], "bottom-start", false],
    [
      "a heading under every full card, but room for one line at the top",
      [footer, close, { left: 0, top: 60, right: 1180, bottom: 80 }, { left: 0, top: 600, right: 1180, bottom: 760 }],
      "top-start",
      true,
    ],
  ] as const)("keeps the card off a dialog's heading and its description: %s", (_, parts, place, titleOnly) => {
    const { result } = renderHook(() => useNotifications(null));
    const [first, second, third, fourth] = parts as readonly { left: number; top: number; right: number; bottom: number }[];
    const { container } = render(
      <div className="app-shell">
        <div role="dialog" aria-modal="true" aria-describedby="descripcion">
          <h2>Clonar un repositorio</h2>
          <p id="descripcion">Elige una cuenta o pega una URL.</p>
          <button type="button">Clonar</button>
          <button type="button">Cerrar</button>
        </div>
        <NotificationIsland store={result.current.store} hideProgress={false} />
      </div>,
    );
    const spy = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains("app-shell")) return rect(shell);
      if (this.classList.contains("toast-card")) return rect({ left: 784, top: 630, right: 1164, bottom: 694 });
      if (this.classList.contains("toast-title")) return rect({ left: 820, top: 640, right: 1100, bottom: 658 });
      if (this.textContent === "Clonar") return rect(first);
      if (this.textContent === "Cerrar") return rect(second);
      if (this.tagName === "H2") return rect(third);
      if (this.id === "descripcion" && fourth) return rect(fourth);
      return rect({ left: 0, top: 0, right: 0, bottom: 0 });
    });
    try {
      act(() => void result.current.store.show({ type: "error", title: "No se pudo clonar", message: "No hay ningún repositorio en «/x»." }));
      const region = container.querySelector(".toast-region") as HTMLElement;
      expect(region.classList.contains(`is-${place}`)).toBe(true);
      expect(region.querySelector(".toast-card")?.classList.contains("is-title-only")).toBe(titleOnly);
    } finally {
      spy.mockRestore();
    }
  });

  it("keeps the card off a dialog's scrolling body, where a control scrolled out of sight comes back", () => {
    const boxes: Record<string, { left: number; top: number; right: number; bottom: number }> = {
      heading: { left: 420, top: 20, right: 700, bottom: 60 },
      close: { left: 1110, top: 40, right: 1140, bottom: 70 },
      body: { left: 100, top: 300, right: 1080, bottom: 740 },
      // Below the body's visible part, until the user scrolls to it.
      footer: { left: 900, top: 800, right: 1050, bottom: 840 },
    };
    const { result } = renderHook(() => useNotifications(null));
    const { container } = render(
      <div className="app-shell">
        <div role="dialog" aria-modal="true">
          <h2 data-box="heading">Clonar un repositorio</h2>
          <button type="button" data-box="close">
            Cerrar
          </button>
          <div data-box="body" style={{ overflowY: "auto" }}>
            <button type="button" data-box="footer">
              Clonar repositorio
            </button>
          </div>
        </div>
        <NotificationIsland store={result.current.store} hideProgress={false} />
      </div>,
    );
    const body = container.querySelector<HTMLElement>("[data-box='body']") as HTMLElement;
    Object.defineProperty(body, "scrollHeight", { configurable: true, value: 600 });
    Object.defineProperty(body, "clientHeight", { configurable: true, value: 440 });
    const spy = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains("app-shell")) return rect(shell);
      if (this.classList.contains("toast-card")) return rect({ left: 784, top: 630, right: 1164, bottom: 694 });
      if (this.classList.contains("toast-title")) return rect({ left: 820, top: 640, right: 1100, bottom: 658 });
      return rect(boxes[this.dataset.box ?? ""] ?? { left: 0, top: 0, right: 0, bottom: 0 });
    });
    try {
      act(() => void result.current.store.show({ type: "error", title: "No se pudo clonar", message: "No hay ningún repositorio en «/x»." }));
      const region = container.querySelector(".toast-region") as HTMLElement;
      expect(Array.from(region.classList)).toEqual(["toast-region", "is-top-start"]);
    } finally {
      spy.mockRestore();
    }
  });

  it("moves the card off a field that the dialog scrolled under it, and back off the heading when it scrolls back", async () => {
    // A conflict editor that scrolls as a whole: the result field lies below the window until
    // the user scrolls the dialog, which brings it under the bottom corner's card and takes the
    // heading and the close button out of sight.
    const window1024 = { left: 0, top: 0, right: 1024, bottom: 700 };
    const atTop: Record<string, { left: number; top: number; right: number; bottom: number }> = {
      dialog: { left: 30, top: 28, right: 994, bottom: 672 },
      heading: { left: 50, top: 40, right: 400, bottom: 70 },
      close: { left: 950, top: 40, right: 980, bottom: 70 },
      take: { left: 520, top: 680, right: 700, bottom: 710 },
      result: { left: 520, top: 720, right: 980, bottom: 900 },
    };
    const scrolledBy = (dy: number) =>
      Object.fromEntries(
        Object.entries(atTop).map(([name, box]) => [name, name === "dialog" ? box : { ...box, top: box.top - dy, bottom: box.bottom - dy }]),
      );
    let boxes = atTop;
    const { result } = renderHook(() => useNotifications(null));
    const { container } = render(
      <div className="app-shell">
        <div role="dialog" aria-modal="true" data-box="dialog" style={{ overflowY: "auto" }}>
          <h2 data-box="heading">a.txt</h2>
          <button type="button" data-box="close">
            Cerrar
          </button>
          <button type="button" data-box="take">
            Usar cambio en resultado
          </button>
          <textarea aria-label="Resultado" data-box="result" />
        </div>
        <NotificationIsland store={result.current.store} hideProgress={false} />
      </div>,
    );
    const dialog = container.querySelector<HTMLElement>("[data-box='dialog']") as HTMLElement;
    Object.defineProperty(dialog, "scrollHeight", { configurable: true, value: 1000 });
    Object.defineProperty(dialog, "clientHeight", { configurable: true, value: 644 });
    const spy = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains("app-shell")) return rect(window1024);
      if (this.classList.contains("toast-card")) return rect({ left: 628, top: 594, right: 1008, bottom: 658 });
      if (this.classList.contains("toast-title")) return rect({ left: 660, top: 604, right: 960, bottom: 622 });
      return rect(boxes[this.dataset.box ?? ""] ?? { left: 0, top: 0, right: 0, bottom: 0 });
    });
    const region = () => Array.from((container.querySelector(".toast-region") as HTMLElement).classList);
    const scrollTo = async (next: typeof atTop) => {
      boxes = next;
      await act(async () => {
        dialog.dispatchEvent(new Event("scroll"));
        await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      });
    };
    try {
      act(() => void result.current.store.show({ type: "error", title: "Conflictos durante el rebase", message: "1 archivo en conflicto.", action: { label: "Resolver conflictos", run: async () => undefined } }));
      expect(region()).toEqual(["toast-region", "is-bottom-end"]);
      await scrollTo(scrolledBy(300));
      expect(region()).toEqual(["toast-region", "is-top-end"]);
      await scrollTo(atTop);
      expect(region()).toEqual(["toast-region", "is-bottom-end"]);
    } finally {
      spy.mockRestore();
    }
  });

  it("holds the card out of sight, its timer stopped, while a dialog as large as the window leaves no place clear of its heading and controls", async () => {
    vi.useFakeTimers();
    // The heading spans the top; a control sits under every other place.
    const boxes: Record<string, { left: number; top: number; right: number; bottom: number }> = {
      heading: { left: 0, top: 0, right: 1180, bottom: 200 },
      close: { left: 1110, top: 40, right: 1140, bottom: 70 },
      centreTop: { left: 500, top: 20, right: 680, bottom: 60 },
      footer: { left: 900, top: 650, right: 1150, bottom: 700 },
      centreBottom: { left: 500, top: 650, right: 680, bottom: 700 },
      back: { left: 20, top: 650, right: 300, bottom: 700 },
    };
    const { result } = renderHook(() => useNotifications(null));
    const Window = ({ dialog }: { dialog: boolean }) => (
      <div className="app-shell">
        {dialog && (
          <div role="dialog" aria-modal="true">
            <h2 data-box="heading">Clonar un repositorio</h2>
            {["close", "centreTop", "footer", "centreBottom", "back"].map((name) => (
              <button key={name} type="button" data-box={name}>
                {name}
              </button>
            ))}
          </div>
        )}
        <NotificationIsland store={result.current.store} hideProgress={false} />
      </div>
    );
    const { container, rerender } = render(<Window dialog />);
    const spy = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains("app-shell")) return rect(shell);
      if (this.classList.contains("toast-card")) return rect({ left: 784, top: 630, right: 1164, bottom: 694 });
      if (this.classList.contains("toast-title")) return rect({ left: 820, top: 640, right: 1100, bottom: 658 });
      return rect(boxes[this.dataset.box ?? ""] ?? { left: 0, top: 0, right: 0, bottom: 0 });
    });
    const card = () => container.querySelector(".toast-card");
    try {
      act(() => void result.current.store.show({ type: "info", title: "Rama creada", message: "feature/x", duration: 4000 }));
      expect(card()?.classList.contains("is-held")).toBe(true);
      // Held far past its time, it is still waiting to be seen.
      act(() => vi.advanceTimersByTime(20_000));
      expect(card()?.classList.contains("is-held")).toBe(true);

      await act(async () => rerender(<Window dialog={false} />));
      await act(async () => vi.advanceTimersByTime(50));
      expect(card()?.classList.contains("is-held")).toBe(false);
      expect(container.querySelector(".toast-region")?.classList.contains("is-bottom-end")).toBe(true);
      // Shown now, it runs its own time.
      await act(async () => vi.advanceTimersByTime(5000));
      await act(async () => vi.advanceTimersByTime(500));
      expect(card()).toBeNull();
    } finally {
      spy.mockRestore();
      vi.useRealTimers();
    }
  });
});

describe("NotificationIsland beside a dialog's texts", () => {
  const shell = { left: 0, top: 0, right: 1180, bottom: 760 };
  // Under the card's first place, the bottom corner.
  const corner = { left: 700, top: 560, right: 1170, bottom: 730 };

  it.each([
    ["a paragraph (the credentials' note)", <p data-box="corner">Git usará las credenciales configuradas en tu equipo.</p>],
    ["its own error line", <div role="alert" data-box="corner">No se pudo clonar el repositorio.</div>],
    ["a pane's text (the common ancestor's version)", <pre data-box="corner">{"uno\ndos\ntres\n"}</pre>],
  ])("keeps the card off %s", (_what, text) => {
    const { result, container } = renderBesideDialog(text);
    const spy = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains("app-shell")) return rect(shell);
      if (this.classList.contains("toast-card")) return rect({ left: 784, top: 630, right: 1164, bottom: 694 });
      if (this.dataset.box === "corner") return rect(corner);
      return rect({ left: 0, top: 0, right: 0, bottom: 0 });
    });
    try {
      act(() => void result.current.store.show({ type: "warning", title: "El revert tiene conflictos." }));
      expect(Array.from((container.querySelector(".toast-region") as HTMLElement).classList)).toEqual(["toast-region", "is-top-end"]);
    } finally {
      spy.mockRestore();
    }
  });
});

describe("NotificationIsland while the conflict editor is open", () => {
  it("holds back the card that offers to open the editor and shows the others; the card comes back once the editor closes", () => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useNotifications(null));
    const Window = ({ editing }: { editing: boolean }) => <NotificationIsland store={result.current.store} hideProgress={false} conflictEditorOpen={editing} />;
    const { rerender } = render(<Window editing={false} />);
    const resolve = { label: "Resolver conflictos", run: () => undefined, opensConflictEditor: true };
    const titles = () => Array.from(document.querySelectorAll(".toast-card:not(.is-leaving) .toast-title")).map((title) => title.textContent);
    try {
      act(() => result.current.showMessage("Conflictos detectados", "error", "1 archivo requiere resolución.", resolve));
      expect(titles()).toEqual(["Conflictos detectados"]);
      rerender(<Window editing />);
      expect(titles()).toEqual([]);
      // The editor's own notices show meanwhile.
      act(() => result.current.showMessage("Guarda el resultado antes de preparar el archivo.", "warning"));
      expect(titles()).toEqual(["Guarda el resultado antes de preparar el archivo."]);
      act(() => vi.advanceTimersByTime(5000));
      expect(titles()).toEqual([]);
      rerender(<Window editing={false} />);
      expect(titles()).toEqual(["Conflictos detectados"]);
      // Opened again, the editor holds it back again.
      rerender(<Window editing />);
      expect(titles()).toEqual([]);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("NotificationIsland over the workspace, no dialog open", () => {
  // A 1024 × 700 window: the shell fills it; the card is 380 × 64 in the bottom corner at first.
  const shell = { left: 0, top: 0, right: 1024, bottom: 700 };
  const stage = { left: 900, top: 600, right: 1000, bottom: 630 };
  const description = { left: 640, top: 520, right: 1010, bottom: 640 };
  const pushButton = { left: 900, top: 20, right: 1000, bottom: 50 };

  it.each([
    // [what the workspace shows where, the card's place]
    ["a file's Preparar button in the bottom corner", { stage }, "top-end"],
    ["the commit description in the bottom corner, Push in the top one", { description, pushButton }, "top-start"],
    ["nothing in the bottom corner", {}, "bottom-end"],
  ] as const)("puts the card where it covers no control or field: %s", (_, boxes, place) => {
    const { result } = renderHook(() => useNotifications(null));
    const { container } = render(
      <div className="app-shell">
        <main>
          <button type="button">Preparar</button>
          <textarea aria-label="Descripción" />
          <button type="button">Push</button>
        </main>
        <NotificationIsland store={result.current.store} hideProgress={false} />
      </div>,
    );
    const parts = boxes as Partial<Record<"stage" | "description" | "pushButton", { left: number; top: number; right: number; bottom: number }>>;
    const spy = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains("app-shell")) return rect(shell);
      if (this.classList.contains("toast-card")) return rect({ left: 628, top: 578, right: 1008, bottom: 642 });
      if (this.textContent === "Preparar" && parts.stage) return rect(parts.stage);
      if (this.tagName === "TEXTAREA" && parts.description) return rect(parts.description);
      if (this.textContent === "Push" && parts.pushButton) return rect(parts.pushButton);
      return rect({ left: 0, top: 0, right: 0, bottom: 0 });
    });
    try {
      act(() => void result.current.store.show({ type: "error", title: "No se pudo preparar", message: "El archivo cambió.", persistent: true }));
      const region = container.querySelector(".toast-region") as HTMLElement;
      expect(Array.from(region.classList)).toEqual(["toast-region", `is-${place}`]);
    } finally {
      spy.mockRestore();
    }
  });
});

describe("NotificationIsland in a workspace with controls everywhere, no dialog open", () => {

  it("never holds the notice out of sight: its title line goes where it covers the fewest controls", () => {
    // Two rows of buttons along the top and the bottom, across the whole window; the top one
    // is a single button, the bottom one three.
    const { result } = renderHook(() => useNotifications(null));
    const { container } = render(
      <div className="app-shell">
        <main>
          <button type="button">Arriba</button>
          <button type="button">Abajo 1</button>
          <button type="button">Abajo 2</button>
          <button type="button">Abajo 3</button>
        </main>
        <NotificationIsland store={result.current.store} hideProgress={false} />
      </div>,
    );
    const boxes: Record<string, { left: number; top: number; right: number; bottom: number }> = {
      Arriba: { left: 0, top: 0, right: 1024, bottom: 120 },
      "Abajo 1": { left: 0, top: 560, right: 340, bottom: 700 },
      "Abajo 2": { left: 340, top: 560, right: 680, bottom: 700 },
      "Abajo 3": { left: 680, top: 560, right: 1024, bottom: 700 },
    };
    const spy = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains("app-shell")) return rect({ left: 0, top: 0, right: 1024, bottom: 700 });
      if (this.classList.contains("toast-card")) return rect({ left: 628, top: 420, right: 1008, bottom: 642 });
      const box = boxes[this.textContent ?? ""];
      return rect(this.tagName === "BUTTON" && box ? box : { left: 0, top: 0, right: 0, bottom: 0 });
    });
    try {
      act(() => void result.current.store.show({ type: "error", title: "No se pudo clonar", message: "El repositorio no existe.", persistent: true }));
      const region = container.querySelector(".toast-region") as HTMLElement;
      const card = region.querySelector(".toast-card") as HTMLElement;
      expect(card.classList.contains("is-held")).toBe(false);
      expect(card.classList.contains("is-title-only")).toBe(true);
      expect(region.classList.contains("is-top-end")).toBe(true);
    } finally {
      spy.mockRestore();
    }
  });
});

describe("NotificationIsland over the workspace's rows", () => {

  it.each([
    // [the notice, whether it stays until dismissed and so takes room of its own]
    ["a refused push that says what to do", true, { type: "error", title: "No se pudo hacer Push", message: "El remoto contiene cambios que todavía no tienes.", persistent: true, whole: true }],
    ["a failure that offers its next step", true, { type: "error", title: "No se pudo hacer Push", action: { label: "Obtener cambios", run: () => undefined } }],
    ["a passing notice", false, { type: "success", title: "Rama creada" }],
  ] as const)("%s over the history's rows takes room of its own above the status bar: %s", (_what, room, toast) => {
    vi.useFakeTimers();
    // A 1024 × 700 workspace: the history's rows fill the middle of the window, controls are
    // along its top.
    const boxes: Record<string, { left: number; top: number; right: number; bottom: number }> = {
      push: { left: 420, top: 80, right: 470, bottom: 110 },
      settings: { left: 960, top: 10, right: 1000, bottom: 40 },
      row: { left: 290, top: 150, right: 1024, bottom: 660 },
    };
    const { result } = renderHook(() => useNotifications(null));
    const { container } = render(
      <div className="app-shell is-workspace">
        <button type="button" data-box="push">
          Push
        </button>
        <button type="button" data-box="settings">
          Ajustes
        </button>
        <div role="listbox">
          <div role="option" aria-selected={false} data-box="row">
            Cambio remoto
          </div>
        </div>
        <NotificationIsland store={result.current.store} hideProgress={false} />
      </div>,
    );
    const shell = container.querySelector(".app-shell") as HTMLElement;
    Object.defineProperty(shell, "offsetWidth", { configurable: true, value: 1024 });
    const spy = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains("app-shell")) return rect({ left: 0, top: 0, right: 1024, bottom: 700 });
      if (this.classList.contains("toast-card")) return rect({ left: 628, top: 530, right: 1008, bottom: 658 });
      return rect(boxes[this.dataset.box ?? ""] ?? { left: 0, top: 0, right: 0, bottom: 0 });
    });
    try {
      let handle: ToastHandle | null = null;
      act(() => void (handle = result.current.store.show(toast)));
      const region = container.querySelector(".toast-region") as HTMLElement;
      expect(region.classList.contains("is-bottom-end")).toBe(true);
      // The card's 128 px and 12 px above it and below it.
      expect(shell.style.getPropertyValue("--mlq-toast-room")).toBe(room ? "152px" : "");
      act(() => handle?.dismiss());
      act(() => vi.advanceTimersByTime(500));
      expect(container.querySelector(".toast-card")).toBeNull();
      expect(shell.style.getPropertyValue("--mlq-toast-room")).toBe("");
    } finally {
      spy.mockRestore();
      vi.useRealTimers();
    }
  });
});

describe("NotificationIsland's title line", () => {

  it("takes one line of the title, not the lines a long title wraps to in the whole card", () => {
    // A dialog whose controls leave a 48 px strip at the window's top: one 18 px line and its
    // padding fit there; the title wrapped to three lines (60 px) would not.
    const style = document.createElement("style");
    style.textContent = ".toast-title { line-height: 18px; }";
    document.head.appendChild(style);
    const { result, container } = renderBesideDialog(<button type="button">Base actual</button>);
    const spy = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains("app-shell")) return rect({ left: 0, top: 0, right: 1024, bottom: 700 });
      if (this.classList.contains("toast-card")) return rect({ left: 628, top: 560, right: 1008, bottom: 658 });
      if (this.classList.contains("toast-title")) return rect({ left: 660, top: 570, right: 960, bottom: 630 });
      if (this.textContent === "Base actual") return rect({ left: 0, top: 60, right: 1024, bottom: 700 });
      return rect({ left: 0, top: 0, right: 0, bottom: 0 });
    });
    try {
      act(() => void result.current.store.show({ type: "error", title: "Conflictos durante el rebase de otra sobre main: resuelve a.txt para seguir", persistent: true }));
      const region = container.querySelector(".toast-region") as HTMLElement;
      const card = region.querySelector(".toast-card") as HTMLElement;
      expect(card.classList.contains("is-held")).toBe(false);
      expect(card.classList.contains("is-title-only")).toBe(true);
      expect(region.classList.contains("is-top-end")).toBe(true);
    } finally {
      spy.mockRestore();
      style.remove();
    }
  });
});

describe("NotificationIsland in a workspace whose every corner holds a control", () => {
  it.each([
    // [the notice] — whatever it is, it takes room of its own, its sentence whole, over no control.
    ["a passing notice titled by a long sentence", { type: "warning", title: "Git aplicó el stash con conflictos: resuelve los archivos en conflicto en «Cambios». El stash sigue en la lista." }],
    ["a failure with Git's text folded", { type: "error", title: "La rama «recoger» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos.", details: "error: not fully merged" }],
    ["a failure that offers its next step", { type: "error", title: "Git no pudo crear su archivo de bloqueo", action: { label: "Eliminar bloqueo", run: () => undefined } }],
  ] as const)("%s takes room of its own across the band above the status bar, never its title line alone", (_what, toast) => {
    vi.useFakeTimers();
    // A 1024 × 700 workspace at 140 %: controls along the top, in the bottom corners (a file's
    // buttons, "Crear commit") and along the middle of both sides.
    const boxes: Record<string, { left: number; top: number; right: number; bottom: number }> = {
      top: { left: 0, top: 0, right: 1024, bottom: 150 },
      commit: { left: 740, top: 430, right: 1000, bottom: 690 },
      stage: { left: 300, top: 560, right: 700, bottom: 600 },
      side: { left: 0, top: 300, right: 280, bottom: 650 },
    };
    const { result } = renderHook(() => useNotifications(null));
    const { container } = render(
      <div className="app-shell is-workspace">
        {Object.keys(boxes).map((name) => (
          <button key={name} type="button" data-box={name}>
            {name}
          </button>
        ))}
        <NotificationIsland store={result.current.store} hideProgress={false} />
      </div>,
    );
    const shell = container.querySelector(".app-shell") as HTMLElement;
    Object.defineProperty(shell, "offsetWidth", { configurable: true, value: 1024 / 1.4 });
    const spy = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains("app-shell")) return rect({ left: 0, top: 0, right: 1024, bottom: 700 });
      if (this.classList.contains("toast-card")) return rect({ left: 580, top: 560, right: 1000, bottom: 640 });
      return rect(boxes[this.dataset.box ?? ""] ?? { left: 0, top: 0, right: 0, bottom: 0 });
    });
    try {
      let handle: ToastHandle | null = null;
      act(() => void (handle = result.current.store.show(toast)));
      const region = container.querySelector(".toast-region") as HTMLElement;
      const card = region.querySelector(".toast-card") as HTMLElement;
      expect(Array.from(region.classList)).toEqual(["toast-region", "is-bottom-end", "is-docked"]);
      expect(card.classList.contains("is-title-only")).toBe(false);
      expect(card.classList.contains("is-held")).toBe(false);
      // The card's 80 px, in the shell's pixels, and 12 px above it and below it.
      expect(shell.style.getPropertyValue("--mlq-toast-room")).toBe(`${Math.ceil(80 / 1.4) + 24}px`);
      act(() => handle?.dismiss());
      act(() => vi.advanceTimersByTime(500));
      expect(shell.style.getPropertyValue("--mlq-toast-room")).toBe("");
    } finally {
      spy.mockRestore();
      vi.useRealTimers();
    }
  });
});

describe("NotificationIsland's title line beside a dialog, never cut", () => {
  // The title's text laid out on the lines it takes in the card now, as the page measures it.
  function layOutTitle(lines: number, width: number) {
    const original = Range.prototype.getClientRects;
    Range.prototype.getClientRects = function (this: Range) {
      const inTitle = this.startContainer.parentElement?.closest(".toast-title");
      return (inTitle ? Array.from({ length: lines }, (_, line) => rect({ left: 660, top: 570 + 18 * line, right: 660 + width, bottom: 588 + 18 * line })) : []) as unknown as DOMRectList;
    };
    return () => {
      Range.prototype.getClientRects = original;
    };
  }

  it.each([
    // [the title's lines and their width, the dialog's control below a strip at the top, the card's width in the shell's pixels or held]
    ["a title of three lines of 280 px, a strip of one line across a wide window", 3, 280, 60, 380 - 300 + 3 * 280 + 1 + 3 * 8],
    ["a title of three lines of 280 px, a strip too low for the lines it wraps to in a narrow window", 3, 280, 36, "held"],
  ] as const)("%s", (_what, lines, lineWidth, stripBottom, expected) => {
    const style = document.createElement("style");
    style.textContent = ".toast-title { line-height: 18px; font-size: 16px; }";
    document.head.appendChild(style);
    const restore = layOutTitle(lines, lineWidth);
    const wide = expected !== "held";
    const shellBox = { left: 0, top: 0, right: wide ? 1600 : 700, bottom: 700 };
    const { result, container } = renderBesideDialog(<button type="button">Base actual</button>);
    const spy = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains("app-shell")) return rect(shellBox);
      if (this.classList.contains("toast-card")) return rect({ left: shellBox.right - 396, top: 560, right: shellBox.right - 16, bottom: 658 });
      if (this.classList.contains("toast-title")) return rect({ left: shellBox.right - 364, top: 570, right: shellBox.right - 64, bottom: 624 });
      if (this.textContent === "Base actual") return rect({ left: 0, top: stripBottom, right: shellBox.right, bottom: 700 });
      return rect({ left: 0, top: 0, right: 0, bottom: 0 });
    });
    try {
      act(() => void result.current.store.show({ type: "error", title: "Conflictos durante el rebase de otra sobre main: resuelve a.txt para seguir", persistent: true }));
      const card = container.querySelector(".toast-card") as HTMLElement;
      if (expected === "held") {
        expect(card.classList.contains("is-held")).toBe(true);
      } else {
        expect(card.classList.contains("is-title-only")).toBe(true);
        expect(Number.parseFloat(card.style.width)).toBeCloseTo(expected, 0);
      }
    } finally {
      spy.mockRestore();
      restore();
      style.remove();
    }
  });
});
