import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RepositoryActionModal } from "./RepositoryActionModal";

afterEach(cleanup);

function renderModal(onClose: () => void) {
  const { container } = render(
    <RepositoryActionModal mode="clone" eyebrow="CLONAR" icon={null} title="Clonar repositorio" description="Pega una URL." busy={false} onClose={onClose}>
      <input aria-label="URL del repositorio" />
    </RepositoryActionModal>,
  );
  return container.querySelector(".repository-action-backdrop") as HTMLElement;
}

describe("RepositoryActionModal beside its backdrop", () => {
  it.each([
    // [what the user typed first, whether a click beside the dialog closes it, the text]
    ["nothing", true, null],
    ["a URL", false, "https://example.invalid/equipo/app.git"],
  ])("after typing %s, a click beside the dialog closes it: %s", (_what, closes, text) => {
    const onClose = vi.fn();
    const backdrop = renderModal(onClose);
    if (text !== null) fireEvent.input(screen.getByRole("textbox", { name: "URL del repositorio" }), { target: { value: text } });
    fireEvent.mouseDown(backdrop);
    expect(onClose).toHaveBeenCalledTimes(closes ? 1 : 0);
  });

  it("still closes with its close button and with Escape after typing", () => {
    const onClose = vi.fn();
    renderModal(onClose);
    const field = screen.getByRole("textbox", { name: "URL del repositorio" });
    fireEvent.input(field, { target: { value: "https://example.invalid/x.git" } });
    fireEvent.keyDown(field, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Cerrar" }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
