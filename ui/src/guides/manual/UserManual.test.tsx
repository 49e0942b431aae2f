import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { UserManual } from "./UserManual";

afterEach(cleanup);

const DOC = [
  "## Primeros pasos",
  "### Guía para empezar",
  "Haz **Push** al final.",
  "",
  "| a | b |",
  "|---|---|",
  "| 1 | 2 |",
  "",
  "<script>alert(1)</script>",
  "![Captura de ejemplo](/manual/ejemplo.png)",
  "## Historial y ramas",
  "### Crear y cambiar de rama",
  "Crear una rama te cambia a ella.",
].join("\n");

const search = () => screen.getByRole("searchbox", { name: "Buscar en el manual" });
const current = () => screen.getByRole("navigation", { name: "Temas del manual" }).querySelector("[aria-current='true']")?.textContent;

describe("UserManual", () => {
  it("renders the first topic with tables, strong text and pictures, and no raw HTML", () => {
    const { container } = render(<UserManual document={DOC} />);
    expect(screen.getByText("2 temas")).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Guía para empezar" })).toBeTruthy();
    expect(container.querySelector(".user-manual-body strong")?.textContent).toBe("Push");
    expect(container.querySelector(".user-manual-body table td")?.textContent).toBe("1");
    expect(screen.getByRole("img", { name: "Captura de ejemplo" }).getAttribute("src")).toBe("/manual/ejemplo.png");
    expect(container.querySelector("script")).toBeNull();
    expect(container.textContent).not.toContain("alert(1)");
    expect(screen.getByText("PRIMEROS PASOS")).toBeTruthy();
  });

  it("filters by search, falls back to the first match and returns to the chosen topic when cleared", () => {
    render(<UserManual document={DOC} />);
    fireEvent.click(screen.getByRole("button", { name: "Crear y cambiar de rama" }));
    expect(current()).toBe("Crear y cambiar de rama");

    fireEvent.change(search(), { target: { value: "PUSH" } });
    expect(screen.getByText("1 tema")).toBeTruthy();
    expect(current()).toBe("Guía para empezar");

    fireEvent.click(screen.getByRole("button", { name: "Limpiar búsqueda" }));
    expect(screen.queryByRole("button", { name: "Limpiar búsqueda" })).toBeNull();
    expect(current()).toBe("Crear y cambiar de rama");
  });

  it("explains an empty search", () => {
    render(<UserManual document={DOC} />);
    fireEvent.change(search(), { target: { value: " xyz " } });
    expect(screen.getByText("0 temas")).toBeTruthy();
    expect(screen.getByText("No hay temas que coincidan con «xyz».")).toBeTruthy();
    expect(screen.getByText("Prueba con otra palabra, como «commit», «rama» o «Push».")).toBeTruthy();
  });
});
