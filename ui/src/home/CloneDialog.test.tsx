import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { installFakeShell, removeFakeShell } from "../shared/testing/fakeShell";
import { CloneDialog } from "./CloneDialog";
import { useCloneFlow, type CloneFlowHost } from "./useCloneFlow";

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

});

// The dialog behind the window's own clone flow, whose clone command answers `refusal`.
function CloneWindow({ host }: { host: CloneFlowHost }) {
  const flow = useCloneFlow(host);
  return <CloneDialog busy={false} onClose={vi.fn()} runClone={flow.run} desktopFolder={() => Promise.resolve("/home/ana/Escritorio")} />;
}

describe("a failed clone in the dialog", () => {
  // Answers as the backend does: our own sentences come without `fromGit`, Git's failures with it.
  const cases: { name: string; refusal: { message: string; kind: string; fromGit?: boolean; detail?: string }; shown: string | null; detail: string | null }[] = [
    {
      name: "a sentence of ours is shown, not hidden",
      refusal: { message: "La carpeta elegida no existe o no es un directorio.", kind: "not-found" },
      shown: "La carpeta elegida no existe o no es un directorio.",
      detail: null,
    },
    {
      name: "Git's recognised failure reads our sentence, with Git's text in the details",
      // git 2.39.5, `git clone /srv/nada y`, under the backend's sentence.
      refusal: {
        message: "No hay ningún repositorio en «/srv/nada», o no tienes acceso a él.",
        kind: "repository-unavailable",
        fromGit: true,
        detail: "Cloning into 'y'...\nfatal: repository '/srv/nada' does not exist",
      },
      shown: "No hay ningún repositorio en «/srv/nada», o no tienes acceso a él.",
      detail: "Cloning into 'y'...\nfatal: repository '/srv/nada' does not exist",
    },
    {
      name: "Git's own text stays in the details",
      refusal: { message: "fatal: unable to read tree 1234567", kind: "git", fromGit: true },
      shown: null,
      detail: "fatal: unable to read tree 1234567",
    },
  ];

  it.each(cases)("$name, brought into the form's sight, and the form stays", async ({ refusal, shown, detail }) => {
    // jsdom draws nothing and has no scrollIntoView: which element is brought into sight is checked.
    const scrolled: Element[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this);
    };
    onTestFinished(() => {
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    });
    installFakeShell({
      respond: (cmd) =>
        cmd === "clone_repository" ? Promise.reject(refusal) : Promise.resolve(cmd === "gitlab_auth_status" || cmd === "bitbucket_auth_status" ? { account: null } : null),
    });
    const progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
    const host: CloneFlowHost = { tabs: [], newTabId: null, busy: false, openInTab: vi.fn(() => Promise.resolve()), showMessage: vi.fn(), showProgress: vi.fn(() => progress) };
    render(<CloneWindow host={host} />);
    await screen.findByDisplayValue("/home/ana/Escritorio");
    fireEvent.click(screen.getByRole("button", { name: "Clonar con URL" }));
    type("Repositorio remoto", "/srv/nada");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Clonar repositorio" })));

    const alert = await screen.findByRole("alert");
    expect(alert.querySelector("strong")?.textContent).toBe("No se pudo clonar el repositorio.");
    // What is in view: everything but the closed details.
    const inView = Array.from(alert.querySelectorAll("p"))
      .filter((line) => line.closest("details") === null)
      .map((line) => line.textContent);
    expect(inView).toEqual(shown === null ? [] : [shown]);
    expect(alert.querySelector("details p")?.textContent ?? null).toBe(detail);
    expect((screen.getByLabelText("Repositorio remoto") as HTMLInputElement).value).toBe("/srv/nada");
    expect(scrolled).toEqual([alert]);
  });
});
