import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AuthorCombobox } from "./AuthorCombobox";
import { DatePicker, addMonths, dayText } from "./DatePicker";

afterEach(cleanup);

describe("addMonths", () => {
  it.each([
    [new Date(2026, 0, 31), 1, "2026-02-28"],
    [new Date(2024, 0, 31), 1, "2024-02-29"],
    [new Date(2026, 2, 15), -12, "2025-03-15"],
    [new Date(2026, 11, 31), 2, "2027-02-28"],
  ])("moves %s by %i months to %s", (date, months, expected) => {
    expect(dayText(addMonths(date, months))).toBe(expected);
  });
});

function Harness({ initial }: { initial: string }) {
  const [value, setValue] = useState(initial);
  return <DatePicker id="from" label="Desde" value={value} placeholder="Fecha inicial" onChange={setValue} />;
}

describe("DatePicker", () => {
  it("moves the active day with the keys and chooses it", () => {
    render(<Harness initial="2026-03-04" />);
    const trigger = screen.getByRole("button", { name: /^Desde: / });
    fireEvent.click(trigger);
    expect(screen.getByRole("dialog").getAttribute("aria-label")).toMatch(/^Calendario: /);
    const active = () => document.querySelector<HTMLButtonElement>("[data-active=true]") as HTMLButtonElement;
    fireEvent.keyDown(active(), { key: "ArrowRight" });
    fireEvent.keyDown(active(), { key: "ArrowDown" });
    fireEvent.keyDown(active(), { key: "End" });
    expect(active().textContent).toBe("15");
    fireEvent.click(active());
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: /^Desde: / }));
    fireEvent.click(screen.getByRole("button", { name: "Limpiar" }));
    expect(screen.getByRole("button", { name: "Desde: sin fecha" })).toBeTruthy();
  });

  it("shows six weeks starting on Monday", () => {
    render(<Harness initial="2026-03-04" />);
    fireEvent.click(screen.getByRole("button", { name: /^Desde: / }));
    expect(screen.getAllByRole("columnheader").map((cell) => cell.textContent)).toEqual(["Lun", "Mar", "Mié", "Jue", "Vie", "Sáb", "Dom"]);
    expect(screen.getAllByRole("gridcell")).toHaveLength(42);
  });
});

describe("AuthorCombobox", () => {
  it("offers matching authors and takes the active one with Enter", () => {
    const onChange = vi.fn();
    const options = ["Ana", "ana@example.com", "Bruno", "bruno@example.com"];
    render(<AuthorCombobox id="author" label="Autor" options={options} value="bru" onChange={onChange} />);
    const field = screen.getByRole("combobox");
    fireEvent.focus(field);
    expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual(["Bruno", "bruno@example.com"]);
    fireEvent.keyDown(field, { key: "ArrowDown" });
    fireEvent.keyDown(field, { key: "ArrowDown" });
    fireEvent.keyDown(field, { key: "ArrowDown" });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onChange).toHaveBeenLastCalledWith("Bruno");
    expect(screen.queryByRole("listbox")).toBeNull();
  });
});
