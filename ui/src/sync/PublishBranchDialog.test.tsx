import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PublishBranchDialog } from "./PublishBranchDialog";

afterEach(cleanup);

const remote = (name: string) => ({ name, fetchUrl: `file:///${name}.git`, pushUrl: `file:///${name}.git` });
const branch = { name: "feature", current: true, upstream: null, ahead: 1, behind: 0 };

function setup(names: string[], busy = false) {
  const onClose = vi.fn();
  const onContinue = vi.fn();
  render(<PublishBranchDialog branch={branch} remotes={names.map(remote)} busy={busy} onClose={onClose} onContinue={onContinue} />);
  return { onClose, onContinue };
}

describe("PublishBranchDialog", () => {
  it("preselects origin and continues with the remote chosen", () => {
    const { onClose, onContinue } = setup(["backup", "origin"]);
    const field = screen.getByRole("combobox", { name: "Remoto de destino" }) as HTMLSelectElement;
    expect(field.value).toBe("origin");
    fireEvent.change(field, { target: { value: "backup" } });
    fireEvent.click(screen.getByRole("button", { name: "Continuar" }));
    expect(onClose).toHaveBeenCalled();
    expect(onContinue).toHaveBeenCalledWith(branch, "backup");
  });

  it("without origin preselects the first remote listed", () => {
    setup(["zeta", "alfa"]);
    expect((screen.getByRole("combobox", { name: "Remoto de destino" }) as HTMLSelectElement).value).toBe("zeta");
  });

  it("Continuar waits while a synchronisation runs", () => {
    const { onContinue } = setup(["a", "b"], true);
    const button = screen.getByRole("button", { name: "Continuar" }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    fireEvent.click(button);
    expect(onContinue).not.toHaveBeenCalled();
  });

  it.each([
    ["the close button", () => fireEvent.click(screen.getByRole("button", { name: "Cerrar selección de remoto" }))],
    ["Cancelar", () => fireEvent.click(screen.getByRole("button", { name: "Cancelar" }))],
    ["Escape", () => fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" })],
    ["the backdrop", () => fireEvent.mouseDown(document.querySelector(".publish-dialog-backdrop") as Element)],
  ])("%s closes without publishing", (_name, close) => {
    const { onClose, onContinue } = setup(["a", "b"]);
    close();
    expect(onClose).toHaveBeenCalled();
    expect(onContinue).not.toHaveBeenCalled();
  });
});
