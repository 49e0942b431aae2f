import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell } from "../shared/testing/fakeShell";
import { CloneDialog } from "./CloneDialog";

beforeEach(() => {
  // No account is connected.
  installFakeShell({ respond: (cmd) => Promise.resolve(cmd === "gitlab_auth_status" || cmd === "bitbucket_auth_status" ? { account: null } : null) });
});

afterEach(() => {
  cleanup();
  removeFakeShell();
});

async function renderUrlSource(runClone = vi.fn(() => Promise.resolve())) {
  render(<CloneDialog busy={false} onClose={vi.fn()} runClone={runClone} desktopFolder={() => Promise.resolve("/home/ana/Escritorio")} />);
  await screen.findByDisplayValue("/home/ana/Escritorio");
  fireEvent.click(screen.getByRole("button", { name: "Clonar con URL" }));
  return runClone;
}

const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

describe("CloneDialog", () => {
  it("starts on the GitHub source and fills the destination with the Desktop", async () => {
    render(<CloneDialog busy={false} onClose={vi.fn()} runClone={vi.fn()} desktopFolder={() => Promise.resolve("/home/ana/Escritorio")} />);
    expect(await screen.findByText("Conecta GitHub para ver tus repositorios")).toBeTruthy();
    expect(document.activeElement?.id).toBe("clone-source-github");
    expect((screen.getByLabelText("Dónde clonar") as HTMLInputElement).value).toBe("/home/ana/Escritorio");
  });

  it("clones a local path into a folder under the home folder, with the options", async () => {
    const runClone = await renderUrlSource();
    type("Repositorio remoto", " /srv/git/proyecto.git ");
    type("Dónde clonar", "~/repos/");
    expect(screen.getByText("Se creará en ~/repos/proyecto (dentro de tu carpeta personal)")).toBeTruthy();
    fireEvent.click(screen.getByLabelText(/Clonado superficial/));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Clonar repositorio" })));
    expect(runClone).toHaveBeenCalledWith({
      url: "/srv/git/proyecto.git",
      destination: "~/repos/",
      folderName: "proyecto",
      options: { shallow: true, sparse: false },
      provider: "other",
    });
  });

  it("says what is wrong with the URL once the field is left", async () => {
    await renderUrlSource();
    type("Repositorio remoto", "proyecto");
    expect(screen.queryByText("Introduce una URL o ruta Git válida.")).toBeNull();
    fireEvent.blur(screen.getByLabelText("Repositorio remoto"));
    expect(screen.getByText("Introduce una URL o ruta Git válida.")).toBeTruthy();
    type("Repositorio remoto", "https://example.com/equipo/...git");
    expect(screen.getByText("No se pudo obtener un nombre de carpeta válido de la URL.")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Clonar repositorio" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("shows a failed clone with its details and keeps the form", async () => {
    await renderUrlSource(vi.fn(() => Promise.reject(new Error("fatal: repository '/srv/nada' does not exist"))));
    type("Repositorio remoto", "/srv/nada");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Clonar repositorio" })));
    expect(screen.getByRole("alert").textContent).toContain("No se pudo clonar el repositorio.");
    expect(screen.getByText("fatal: repository '/srv/nada' does not exist")).toBeTruthy();
    expect((screen.getByLabelText("Repositorio remoto") as HTMLInputElement).value).toBe("/srv/nada");
  });
});
