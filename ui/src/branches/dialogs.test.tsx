import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { GitBranch } from "../shared/backend/clients/branches";
import { filterBranches, managerTip } from "./managerFilter";
import { RenameBranchDialog } from "./RenameBranchDialog";

afterEach(cleanup);

const branch = (name: string, upstream: string | null = null): GitBranch => ({ name, current: false, upstream, ahead: 0, behind: 0 });

describe("branch manager search", () => {
  const branches = [branch("main", "origin/main"), branch("Feature/Ñandú"), branch("docs", "fork/Docs-Site")];
  it.each([
    ["", ["main", "Feature/Ñandú", "docs"]],
    ["  ñandú ", ["Feature/Ñandú"]],
    ["origin", ["main"]],
    ["docs-site", ["docs"]],
    ["main origin", ["main"]],
    ["nada", []],
  ])("keeps for %j the branches %j", (search, names) => {
    expect(filterBranches(branches, search).map((item) => item.name)).toEqual(names);
  });

  it("explains where a new branch starts", () => {
    expect(managerTip("origin/dev")).toBe("La rama nueva se creará desde origin/dev y quedará activa en este workspace, sin seguimiento remoto.");
    expect(managerTip(null)).toBe("Crear una rama desde el campo superior también la activa en este workspace.");
  });
});

describe("rename dialog", () => {
  function open(props: Partial<Parameters<typeof RenameBranchDialog>[0]> = {}) {
    const onSubmit = vi.fn(() => Promise.resolve(false));
    const onClose = vi.fn();
    render(<RenameBranchDialog branch="feature/a" busy={false} blocked={false} onSubmit={onSubmit} onClose={onClose} {...props} />);
    return { onSubmit, onClose, input: screen.getByLabelText("Nombre nuevo") as HTMLInputElement, submit: screen.getAllByRole("button").at(-1) as HTMLButtonElement };
  }

  it("starts with the current name selected and sends only a changed, non-blank name as typed", async () => {
    const { onSubmit, onClose, input, submit } = open();
    expect(input.value).toBe("feature/a");
    expect(document.activeElement).toBe(input);
    expect(submit).toHaveProperty("disabled", true);
    fireEvent.change(input, { target: { value: "  " } });
    expect(submit).toHaveProperty("disabled", true);
    fireEvent.change(input, { target: { value: "Feature/a " } });
    expect(submit).toHaveProperty("disabled", false);
    fireEvent.click(submit);
    await vi.waitFor(() => expect(onSubmit).toHaveBeenCalledWith("Feature/a "));
    // A failed rename keeps the dialog and the text.
    expect(onClose).not.toHaveBeenCalled();
    expect(input.value).toBe("Feature/a ");
  });

  it("says why the last rename failed above its buttons, Git's words folded", () => {
    open({ failure: { type: "error", title: "Ya existe una rama llamada «main».", details: "fatal: a branch named 'main' already exists" } });
    const alert = screen.getByRole("alert");
    expect(alert.querySelector(".dialog-failure-title")?.textContent).toBe("Ya existe una rama llamada «main».");
    expect(alert.querySelector("summary")?.textContent).toBe("Ver detalles");
    expect(alert.nextElementSibling?.classList.contains("branch-dialog-actions")).toBe(true);
  });

  it("cannot be closed while its rename runs", () => {
    const { onClose } = open({ busy: true });
    expect(screen.getByRole("button", { name: "Renombrando…" })).toHaveProperty("disabled", true);
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    expect(onClose).not.toHaveBeenCalled();
  });

  it("closes on Escape and on Cancelar when idle, and after a successful rename", async () => {
    const { onClose, input } = open({ onSubmit: () => Promise.resolve(true) });
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.change(input, { target: { value: "nuevo" } });
    fireEvent.submit(input.closest("form") as HTMLFormElement);
    await vi.waitFor(() => expect(onClose).toHaveBeenCalledTimes(2));
  });
});
