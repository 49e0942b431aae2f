import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CreationForm, DescriptionField, TextField } from "./FormFields";

afterEach(cleanup);

describe("TextField", () => {
  it.each([
    { invalid: false, shown: "Debe ser único.", hidden: "Nombre no válido.", className: "clone-dialog-field-hint" },
    { invalid: true, shown: "Nombre no válido.", hidden: "Debe ser único.", className: "clone-dialog-field-error" },
  ])("shows the hint or the error (invalid: $invalid) and ties it to the input", ({ invalid, shown, hidden, className }) => {
    const onChange = vi.fn();
    render(
      <TextField id="name" label="Nombre" value="x" onChange={onChange} maxLength={10} disabled={false} invalid={invalid} hint="Debe ser único." error="Nombre no válido." verbatim />,
    );
    const input = screen.getByLabelText("Nombre");
    expect(input.getAttribute("aria-invalid")).toBe(String(invalid));
    expect(input.getAttribute("aria-describedby")).toBe("name-hint");
    expect(input.getAttribute("autocomplete")).toBe("off");
    expect(input.getAttribute("spellcheck")).toBe("false");
    const line = screen.getByText(shown);
    expect(line.id).toBe("name-hint");
    expect(line.className).toBe(className);
    expect(screen.queryByText(hidden)).toBeNull();
    expect(input.closest(".clone-dialog-field")?.classList.contains("has-error")).toBe(invalid);
    fireEvent.change(input, { target: { value: "nuevo" } });
    expect(onChange).toHaveBeenCalledWith("nuevo");
  });

  it("leaves completion and spelling alone for free text", () => {
    render(<TextField id="title" label="Título" value="" onChange={() => undefined} maxLength={10} disabled={false} invalid={false} hint="h" error="e" />);
    const input = screen.getByLabelText("Título");
    expect(input.hasAttribute("autocomplete")).toBe(false);
    expect(input.hasAttribute("spellcheck")).toBe(false);
  });
});

describe("DescriptionField", () => {
  it("counts the characters against the limit and caps the input", () => {
    render(<DescriptionField id="desc" value="hola" count={4} limit={350} onChange={() => undefined} disabled={false} />);
    const input = screen.getByRole("textbox");
    expect(input.getAttribute("maxlength")).toBe("350");
    expect(document.getElementById(input.getAttribute("aria-describedby") ?? "")?.textContent).toBe("4/350 caracteres");
    expect(screen.getByText("(opcional)")).toBeTruthy();
  });
});

describe("CreationForm", () => {
  it("locks Cancelar while busy and submits only when allowed", () => {
    const onSubmit = vi.fn((event: { preventDefault(): void }) => event.preventDefault());
    const onClose = vi.fn();
    const { rerender } = render(
      <CreationForm onSubmit={onSubmit} locked={false} onClose={onClose} canSubmit={false} submitLabel="Crear">
        <span>campos</span>
      </CreationForm>,
    );
    expect((screen.getByRole("button", { name: "Crear" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    expect(onClose).toHaveBeenCalledTimes(1);
    rerender(
      <CreationForm onSubmit={onSubmit} locked onClose={onClose} canSubmit submitLabel="Crear">
        <span>campos</span>
      </CreationForm>,
    );
    expect((screen.getByRole("button", { name: "Cancelar" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Crear" }));
    expect(onSubmit).toHaveBeenCalledTimes(1);
  });
});
