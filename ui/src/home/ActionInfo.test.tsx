import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ActionInfo } from "./ActionInfo";

afterEach(cleanup);

describe("the information note beside a form's title", () => {
  it("hides on Escape wherever the focus is, and the Escape goes no further", () => {
    const formEscape = vi.fn();
    render(
      <div onKeyDown={(event) => event.key === "Escape" && formEscape()}>
        <ActionInfo label="Información sobre el destino">Solo en este equipo</ActionInfo>
        <input aria-label="Nombre" />
      </div>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Información sobre el destino" }));
    expect(screen.getByRole("note").textContent).toBe("Solo en este equipo");
    const field = screen.getByLabelText("Nombre");
    field.focus();
    fireEvent.keyDown(field, { key: "Escape" });
    expect(screen.queryByRole("note")).toBeNull();
    expect(formEscape).not.toHaveBeenCalled();
    // Closed, the note lets Escape through to the form.
    fireEvent.keyDown(field, { key: "Escape" });
    expect(formEscape).toHaveBeenCalledTimes(1);
  });
});
