import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { failureText } from "./failureText";
import { filterOptions, SearchableSelect } from "./SearchableSelect";

afterEach(cleanup);

const OPTIONS = [
  { value: "", label: "No agregar licencia" },
  { value: "mit", label: "MIT License" },
  { value: "apache", label: "Apache License 2.0" },
];

function Host({ initial = "", onChange = () => undefined }: { initial?: string; onChange?: (value: string) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <SearchableSelect
      id="licencia"
      label="Licencia de prueba"
      searchPlaceholder="Buscar licencia…"
      emptyMessage="No hay licencias que coincidan."
      options={OPTIONS}
      value={value}
      onChange={(next) => {
        onChange(next);
        setValue(next);
      }}
    />
  );
}

const trigger = () => screen.getByRole("button", { name: "Licencia de prueba" });
const search = () => screen.getByRole("searchbox", { name: "Buscar licencia…" });

describe("the searchable select", () => {
  it("filters by label ignoring case and the blanks around the search", () => {
    expect(filterOptions(OPTIONS, "  license ").map((option) => option.value)).toEqual(["mit", "apache"]);
    expect(filterOptions(OPTIONS, "")).toHaveLength(3);
    expect(filterOptions(OPTIONS, "apa")).toEqual([OPTIONS[2]]);
  });

  it("shows the placeholder while the value matches no option", () => {
    render(<Host initial="gone" />);
    expect(trigger().textContent).toBe("Selecciona una opción");
  });

  it("moves with the arrow keys, wrapping, and chooses with Enter", () => {
    const onChange = vi.fn();
    render(<Host onChange={onChange} />);
    fireEvent.click(trigger());
    expect(document.activeElement).toBe(search());
    fireEvent.keyDown(search(), { key: "ArrowUp" });
    fireEvent.keyDown(search(), { key: "Enter" });
    expect(onChange).toHaveBeenLastCalledWith("apache");
    expect(trigger().textContent).toBe("Apache License 2.0");
    expect(document.activeElement).toBe(trigger());

    fireEvent.click(trigger());
    fireEvent.keyDown(search(), { key: "ArrowDown" });
    fireEvent.keyDown(search(), { key: "Enter" });
    expect(onChange).toHaveBeenLastCalledWith("");
  });

  it("says when nothing matches and closes with Escape", () => {
    render(<Host />);
    fireEvent.click(trigger());
    fireEvent.change(search(), { target: { value: "gpl" } });
    expect(screen.getByText("No hay licencias que coincidan.")).toBeTruthy();
    fireEvent.keyDown(search(), { key: "Escape" });
    expect(screen.queryByRole("searchbox")).toBeNull();
    expect(document.activeElement).toBe(trigger());
  });

  it("closes on a press outside", () => {
    render(
      <>
        <Host />
        <p>fuera</p>
      </>,
    );
    fireEvent.click(trigger());
    fireEvent.pointerDown(screen.getByText("fuera"));
    expect(screen.queryByRole("listbox")).toBeNull();
  });
});

describe("the text of a failure", () => {
  it.each([
    ["a text", "Falló.", "Falló."],
    ["an error", new Error("Sin red."), "Sin red."],
    ["an error without a message", new Error(""), "No se pudo completar la solicitud."],
    ["anything else", { code: 1 }, "No se pudo completar la solicitud."],
  ])("%s", (_name, failure, text) => {
    expect(failureText(failure)).toBe(text);
  });
});
