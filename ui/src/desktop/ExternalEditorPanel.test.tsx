import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import type { ExternalEditor } from "../shared/backend/clients";
import { EDITOR_KEY } from "../shared/menu/repositoryMenu";
import { fakeShellForEachTest } from "../shared/testing/fakeShell";
import { ExternalEditorPanel } from "./ExternalEditorPanel";
import { loadPreferredEditor, savePreferredEditor } from "./preferredEditor";

const code: ExternalEditor = { id: "vscode:/usr/bin/code", name: "Visual Studio Code", path: "/usr/bin/code" };
const zed: ExternalEditor = { id: "zed:/usr/bin/zeditor", name: "Zed", path: "/usr/bin/zeditor" };

const shell = fakeShellForEachTest();

beforeEach(() => localStorage.clear());

function answer(editors: ExternalEditor[] | Error) {
  shell.respondWith((cmd) => (cmd !== "detect_external_editors" ? Promise.resolve(null) : editors instanceof Error ? Promise.reject(editors) : Promise.resolve(editors)));
}

describe("ExternalEditorPanel", () => {
  it("selects the stored editor among those detected and keeps the choice", async () => {
    savePreferredEditor({ path: "/usr/bin/zeditor", label: "Zed antiguo" });
    answer([code, zed]);
    render(<ExternalEditorPanel />);
    const list = await screen.findByRole("listbox", { name: "IDE para abrir repositorios" });
    await waitFor(() => expect((list as HTMLSelectElement).value).toBe("/usr/bin/zeditor"));
    expect(screen.getAllByText("Zed").length).toBeGreaterThan(0);
    // The stored record is rewritten with the detected name.
    expect(loadPreferredEditor()).toEqual({ path: "/usr/bin/zeditor", label: "Zed" });
    fireEvent.change(list, { target: { value: "/usr/bin/code" } });
    expect(loadPreferredEditor()).toEqual({ path: "/usr/bin/code", label: "Visual Studio Code" });
  });

  it("drops a stored editor that is gone when several others remain", async () => {
    savePreferredEditor({ path: "/opt/removed/editor", label: "Viejo" });
    answer([code, zed]);
    render(<ExternalEditorPanel />);
    expect(await screen.findByText("Selecciona el IDE que quieres usar al abrir un repositorio.")).toBeTruthy();
    expect(screen.getByText("2 disponibles")).toBeTruthy();
    expect(localStorage.getItem(EDITOR_KEY)).toBeNull();
  });

  it("takes the only detected editor as the preference", async () => {
    answer([code]);
    render(<ExternalEditorPanel />);
    await waitFor(() => expect(loadPreferredEditor()).toEqual({ path: "/usr/bin/code", label: "Visual Studio Code" }));
  });

  it("says when nothing was found, and detects again on request", async () => {
    answer([]);
    render(<ExternalEditorPanel />);
    expect(await screen.findByText("No se encontraron IDEs compatibles.")).toBeTruthy();
    expect(screen.getByText("Sin IDE")).toBeTruthy();
    expect((screen.getByRole("listbox", { name: "IDE para abrir repositorios" }) as HTMLButtonElement).disabled).toBe(true);
    answer([zed]);
    fireEvent.click(screen.getByRole("button", { name: "Volver a detectar" }));
    await waitFor(() => expect(loadPreferredEditor()).toEqual({ path: "/usr/bin/zeditor", label: "Zed" }));
    expect(shell.calls.filter((call) => call.cmd === "detect_external_editors")).toHaveLength(2);
  });

  it("shows a failed detection and leaves the preference alone", async () => {
    savePreferredEditor({ path: "/usr/bin/code", label: "Visual Studio Code" });
    answer(new Error("sin permiso"));
    render(<ExternalEditorPanel />);
    expect((await screen.findByRole("alert")).textContent).toContain("No se pudo completar la detección. sin permiso");
    expect(loadPreferredEditor()).toEqual({ path: "/usr/bin/code", label: "Visual Studio Code" });
  });
});
