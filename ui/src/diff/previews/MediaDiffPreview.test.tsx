import { render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeShellForEachTest } from "../../shared/testing/fakeShell";
import MediaDiffPreview from "./MediaDiffPreview";

const shell = fakeShellForEachTest();
beforeEach(() => {
  URL.createObjectURL = vi.fn(() => "blob:preview");
  URL.revokeObjectURL = vi.fn();
});

const request = { repoPath: "/r", filePath: "img.png", oldPath: null, source: "staged", commitHash: null, parentHash: null };
const side = (status: string, size: number | null, base64: string | null = null) => ({ status, size, base64 });

describe("MediaDiffPreview", () => {
  it("sends all six arguments and shows a new image beside its missing older version", async () => {
    shell.respondWith(async () => ({ mimeType: "image/png", kind: "image", before: side("missing", null), after: side("ready", 53555, "iVBORw0KGgo=") }));
    render(<MediaDiffPreview request={request} />);
    expect(await screen.findByText("El archivo no existe en esta versión.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Antes" }).hasAttribute("disabled")).toBe(true);
    expect((await screen.findByRole("img", { name: "Imagen: Después" })).getAttribute("src")).toBe("blob:preview");
    expect(screen.getByText("52.3 KB")).toBeTruthy();
    expect(shell.calls).toEqual([{ cmd: "get_file_preview", args: request }]);
  });

  it.each([
    [side("too-large", 41943040), "Este archivo supera los 32 MB de la vista previa. Puedes abrir la copia local desde su menú.", "40.0 MB"],
    [side("unavailable", 12), "No se pudo leer esta versión del archivo.", "12 B"],
  ])("explains a version that cannot be shown (%j)", async (after, text, size) => {
    shell.respondWith(async () => ({ mimeType: "image/png", kind: "image", before: side("missing", null), after }));
    render(<MediaDiffPreview request={request} />);
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.getByText(size)).toBeTruthy();
  });

  it("shows the backend's refusal in the alert", async () => {
    shell.respondWith(() => Promise.reject("Este formato no tiene vista previa integrada."));
    render(<MediaDiffPreview request={{ ...request, filePath: "png" }} />);
    expect((await screen.findByRole("alert")).textContent).toBe("No se pudo cargar la vista previa. Este formato no tiene vista previa integrada.");
  });

  it("ignores the answer of a request that was replaced", async () => {
    const answers: ((value: unknown) => void)[] = [];
    shell.respondWith(() => new Promise((resolve) => answers.push(resolve)));
    const { rerender } = render(<MediaDiffPreview request={request} />);
    rerender(<MediaDiffPreview request={{ ...request, filePath: "other.png" }} />);
    answers[0]({ mimeType: "image/png", kind: "image", before: side("missing", null), after: side("too-large", 41943040) });
    answers[1]({ mimeType: "image/png", kind: "image", before: side("missing", null), after: side("unavailable", null) });
    expect(await screen.findByText("No se pudo leer esta versión del archivo.")).toBeTruthy();
    expect(screen.queryByText(/supera los 32 MB/)).toBeNull();
  });
});
