import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred, installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { CreateRepositoryForm, type CreateRepositoryFormProps } from "./CreateRepositoryForm";

let shell: FakeShell;

beforeEach(() => {
  shell = installFakeShell();
});

afterEach(() => {
  cleanup();
  removeFakeShell();
});

function renderForm(props: Partial<CreateRepositoryFormProps> = {}) {
  const handlers = {
    onCreated: vi.fn(),
    onCancel: vi.fn(),
    notifyError: vi.fn(),
    onProgress: vi.fn(),
    onBusyChange: vi.fn(),
    currentYear: () => 2026,
    ...props,
  };
  render(<CreateRepositoryForm {...handlers} />);
  return handlers;
}

const nameField = () => screen.getByPlaceholderText("Mi proyecto");
const locationField = () => screen.getByPlaceholderText("Elige la carpeta de destino");
const branchField = () => screen.getByPlaceholderText("main");
const submitButton = () => screen.getByRole("button", { name: /Crear repositorio|Creando…/ });

function fill(name: string, location: string, branch = "main") {
  fireEvent.change(nameField(), { target: { value: name } });
  fireEvent.change(locationField(), { target: { value: location } });
  fireEvent.change(branchField(), { target: { value: branch } });
}

function choose(label: string, option: string) {
  fireEvent.click(screen.getByRole("button", { name: new RegExp(label) }));
  fireEvent.click(screen.getByRole("option", { name: option }));
}

describe("CreateRepositoryForm", () => {
  it("starts empty with main as branch, focus on the name and submission off", () => {
    renderForm();
    expect(document.activeElement).toBe(nameField());
    expect(branchField()).toHaveProperty("value", "main");
    expect(submitButton()).toHaveProperty("disabled", true);
    expect(screen.getByText("la carpeta final").tagName).toBe("CODE");
    expect(screen.getByRole("button", { name: /Plantilla .gitignore/ }).textContent).toBe("No crear .gitignore");
    expect(screen.getByRole("button", { name: /Licencia/ }).textContent).toBe("No agregar licencia");
  });

  it("shows a field's error once it was edited and left", () => {
    renderForm();
    fireEvent.change(nameField(), { target: { value: "bad/name" } });
    expect(screen.queryByText(/termines con punto/)).toBeNull();
    fireEvent.blur(nameField());
    expect(screen.getByText('Evita / \\: * ? " < > | y no termines con punto o espacio.')).toBeTruthy();
    fireEvent.change(nameField(), { target: { value: "  " } });
    expect(screen.getByText("Escribe un nombre para el repositorio.")).toBeTruthy();
    fireEvent.change(branchField(), { target: { value: "a..b" } });
    fireEvent.blur(branchField());
    expect(screen.getByText(/Usa un nombre Git válido, por ejemplo/).querySelectorAll("code")).toHaveLength(2);
  });

  it("names the final folder once every rule holds", () => {
    renderForm();
    fill(" demo ", "/home/ana/code/");
    expect(screen.getByText("/home/ana/code/demo").tagName).toBe("CODE");
    expect(submitButton()).toHaveProperty("disabled", false);
  });

  it("refuses an invalid submission inline and sends nothing", () => {
    renderForm();
    fill("demo", "   ");
    fireEvent.submit(submitButton().closest("form")!);
    expect(screen.getByRole("alert").textContent).toBe("Elige la ubicación donde se creará el repositorio.");
    expect(screen.getByText("Elige una carpeta para guardar el repositorio.")).toBeTruthy();
    expect(shell.calls).toHaveLength(0);
  });

  it("creates with the trimmed values, the licence holder and the year, then opens and resets", async () => {
    const created = deferred<unknown>();
    shell.respondWith((cmd) => {
      if (cmd === "get_global_commit_identity") return Promise.resolve({ name: "  Ana Pérez ", email: "a@e", source: "global" });
      return created.promise;
    });
    const handlers = renderForm();
    fill("  demo ", "/srv/code", "trunk");
    fireEvent.click(screen.getByLabelText(/Crear README.md/));
    choose("Plantilla .gitignore", "Rust");
    choose("Licencia", "MIT License");
    fireEvent.click(submitButton());
    await act(async () => {});
    expect(submitButton().textContent).toBe("Creando…");
    expect(nameField()).toHaveProperty("disabled", true);
    expect(handlers.onProgress).toHaveBeenCalledWith({
      title: "Creando repositorio…",
      detail: "Inicializando el repositorio local.",
    });
    expect(shell.calls.map((c) => c.cmd)).toEqual(["get_global_commit_identity", "init_repository"]);
    expect(shell.calls[1].args).toEqual({
      destination: "/srv/code/demo",
      repositoryName: "demo",
      initialBranchName: "trunk",
      includeReadme: true,
      gitignoreTemplate: "rust",
      licenseTemplate: "mit",
      licenseYear: 2026,
      copyrightHolder: "Ana Pérez",
    });
    await act(async () => created.resolve("/srv/code/demo"));
    expect(handlers.onCreated).toHaveBeenCalledWith("/srv/code/demo");
    expect(nameField()).toHaveProperty("value", "");
    expect(branchField()).toHaveProperty("value", "main");
    expect(handlers.onBusyChange).toHaveBeenLastCalledWith(false);
  });

  it("sends no holder without a licence and none when the identity cannot be read", async () => {
    shell.respondWith((cmd) =>
      cmd === "get_global_commit_identity" ? Promise.reject("sin identidad") : Promise.resolve("/r/x"),
    );
    renderForm();
    fill("x", "/r");
    await act(async () => fireEvent.click(submitButton()));
    expect(shell.calls.map((c) => c.cmd)).toEqual(["init_repository"]);
    expect(shell.calls[0].args).toMatchObject({ gitignoreTemplate: null, licenseTemplate: null, copyrightHolder: null });
    fill("y", "/r");
    choose("Licencia", "Apache License 2.0");
    await act(async () => fireEvent.click(submitButton()));
    expect(shell.calls.at(-1)?.args).toMatchObject({ licenseTemplate: "apache-2.0", copyrightHolder: null });
  });

  it("shows a rejection under its heading and as a notification, cleared by editing", async () => {
    shell.respondWith(() => Promise.reject("La carpeta destino debe estar vacía para crear un repositorio nuevo."));
    const handlers = renderForm();
    fill("demo", "/srv");
    await act(async () => fireEvent.click(submitButton()));
    const alert = screen.getByRole("alert");
    expect(alert.querySelector("strong")?.textContent).toBe("No se pudo crear el repositorio.");
    expect(alert.querySelector("summary")?.textContent).toBe("Ver detalles");
    expect(alert.querySelector("details p")?.textContent).toBe(
      "La carpeta destino debe estar vacía para crear un repositorio nuevo.",
    );
    expect(handlers.notifyError).toHaveBeenCalledWith(
      "La carpeta destino debe estar vacía para crear un repositorio nuevo.",
      "No se pudo crear el repositorio.",
    );
    expect(handlers.onCreated).not.toHaveBeenCalled();
    expect(handlers.onProgress).toHaveBeenLastCalledWith(null);
    fireEvent.change(nameField(), { target: { value: "demo2" } });
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("fills the location from the folder dialog and reports the dialog's failure", async () => {
    const picked = deferred<string | null>();
    const chooseFolder = vi.fn(() => picked.promise);
    const handlers = renderForm({ chooseFolder });
    fireEvent.click(screen.getByRole("button", { name: "Examinar" }));
    expect(screen.getByRole("button", { name: "Abriendo…" })).toHaveProperty("disabled", true);
    expect(handlers.onBusyChange).toHaveBeenLastCalledWith(true);
    await act(async () => picked.resolve(null));  // cancelled: nothing changes
    expect(locationField()).toHaveProperty("value", "");
    expect(screen.queryByText("Elige una carpeta para guardar el repositorio.")).toBeNull();
    chooseFolder.mockImplementationOnce(() => Promise.resolve("/home/ana"));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Examinar" })));
    expect(locationField()).toHaveProperty("value", "/home/ana");
    chooseFolder.mockImplementationOnce(() => Promise.reject("El diálogo falló"));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Examinar" })));
    expect(handlers.notifyError).toHaveBeenCalledWith("El diálogo falló");
  });

  it("uses the shell's folder dialog by default", async () => {
    shell.respondWith(() => Promise.resolve("/elegida"));
    renderForm({ chooseFolder: undefined });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Examinar" })));
    expect(shell.calls[0]).toEqual({
      cmd: "plugin:dialog|open",
      args: { directory: true, title: "Elige la ubicación del repositorio nuevo" },
    });
    expect(locationField()).toHaveProperty("value", "/elegida");
  });

  it("searches the template choices", () => {
    renderForm();
    fireEvent.click(screen.getByRole("button", { name: /Plantilla .gitignore/ }));
    const search = screen.getByPlaceholderText("Buscar plantilla .gitignore…");
    fireEvent.change(search, { target: { value: "java" } });
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual(["Java"]);
    fireEvent.change(search, { target: { value: "cobol" } });
    expect(screen.getByText("No hay plantillas que coincidan.")).toBeTruthy();
  });

  it("cancels when nothing runs", () => {
    const handlers = renderForm();
    fireEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    expect(handlers.onCancel).toHaveBeenCalledTimes(1);
  });
});
