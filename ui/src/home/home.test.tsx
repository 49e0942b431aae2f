import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { formatLastOpened, recentMenuPosition } from "./formatLastOpened";
import { HomeView } from "./HomeView";

afterEach(cleanup);

describe("formatLastOpened", () => {
  const now = new Date(2024, 5, 15, 18, 0);
  it.each([
    [new Date(2024, 5, 15, 9, 5).getTime() / 1000, "Última apertura: hoy, 09:05"],
    [new Date(2024, 5, 15, 9, 5).getTime(), "Última apertura: hoy, 09:05"],
    [new Date(2024, 5, 14, 23, 59).getTime(), "Última apertura: ayer, 23:59"],
    [Number.NaN, "Última apertura desconocida"],
  ])("%s reads as %s", (value, expected) => {
    expect(formatLastOpened(value, now)).toBe(expected);
  });

  it("reads 1,700,000,000 as seconds and 1,700,000,000,000 as milliseconds", () => {
    expect(formatLastOpened(1_700_000_000, now)).toBe(formatLastOpened(1_700_000_000_000, now));
    expect(formatLastOpened(1_700_000_000, now)).toMatch(/^Última apertura: 14 nov 2023$/);
  });

  it("leaves out the year of a date in the current year", () => {
    expect(formatLastOpened(new Date(2024, 0, 3, 12).getTime(), now)).toBe("Última apertura: 3 ene");
  });
});

describe("recentMenuPosition", () => {
  it.each([
    [{ right: 600, bottom: 300 }, 1200, 800, { x: 342, y: 260, width: 258 }],
    [{ right: 100, bottom: 20 }, 1200, 800, { x: 8, y: 8, width: 258 }],
    [{ right: 1190, bottom: 790 }, 1200, 800, { x: 932, y: 492, width: 258 }],
    [{ right: 200, bottom: 100 }, 210, 800, { x: 8, y: 60, width: 200 }],
  ])("places the menu of %o", (button, width, height, expected) => {
    expect(recentMenuPosition(button, width, height)).toEqual(expected);
  });
});

describe("HomeView", () => {
  const props = {
    savedLoading: false,
    switching: false,
    removingPath: null,
    version: "1.2.3",
    onOpenRepository: vi.fn(),
    onOpenRecent: vi.fn(),
    onForgetRecent: vi.fn(),
    onCreateRepository: vi.fn(),
    onOpenSettings: vi.fn(),
    showMessage: vi.fn(),
    openExternalLink: vi.fn(),
  };

  it("shows the first six of nine saved repositories", () => {
    const saved = Array.from({ length: 9 }, (_, index) => ({ path: `/r/${index}`, name: `repo${index}`, lastOpenedAt: 1 }));
    render(<HomeView {...props} saved={saved} />);
    const list = screen.getByRole("list", { name: "Repositorios recientes" });
    expect(list.querySelectorAll("li")).toHaveLength(6);
    expect(screen.getByRole("button", { name: "Opciones de repo5" })).toBeDefined();
    expect(screen.queryByText("repo6")).toBeNull();
  });

  it("marks a saved repository whose folder is gone as No disponible, as the palette does", () => {
    const saved = [
      { path: "/r/aqui", name: "aqui", lastOpenedAt: Number.NaN },
      { path: "/r/ido", name: "ido", lastOpenedAt: Number.NaN, missing: true },
    ];
    render(<HomeView {...props} saved={saved} unavailable={["/r/ido"]} />);
    const cards = Array.from(screen.getByRole("list", { name: "Repositorios recientes" }).querySelectorAll("li"));
    expect(cards.map((card) => card.querySelector(".recent-card-time")?.textContent)).toEqual([
      "Última apertura desconocida",
      "No disponible · Última apertura desconocida",
    ]);
    expect(cards.map((card) => card.classList.contains("is-unavailable"))).toEqual([false, true]);
    // Still a card the user can click: opening it says why, and offers to take it off the list.
    expect((screen.getByRole("button", { name: /^ido/ }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("shows the loading and empty states, and Abriendo… while switching", () => {
    const { rerender } = render(<HomeView {...props} saved={[]} savedLoading />);
    expect(screen.getByRole("status", { name: "Cargando repositorios locales" })).toBeDefined();
    rerender(<HomeView {...props} saved={[]} switching />);
    expect(screen.getByText("Abre tu primer repositorio")).toBeDefined();
    expect((screen.getByRole("button", { name: "Abriendo…" }) as HTMLButtonElement).disabled).toBe(true);
  });
});
