import { act, cleanup, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell } from "../shared/testing/fakeShell";
import { MainWindow } from "./MainWindow";

function renderPage() {
  return render(
    <StrictMode>
      <MainWindow />
    </StrictMode>,
  );
}

afterEach(() => {
  cleanup();
  removeFakeShell();
});

describe("MainWindow", () => {
  it("shows the brand in the top bar and the main area end-to-end tests look for", () => {
    renderPage();
    const brand = screen.getAllByRole("img", { name: "Tarnwick" })[0];
    expect(brand.closest("header")).not.toBeNull();
    expect(brand.getAttribute("data-intro")).toBe("false");
    const main = screen.getByTestId("main-window");
    expect(main.tagName).toBe("MAIN");
    expect(screen.getByRole("heading", { name: "Tarnwick" })).toBeDefined();
    expect(main.textContent).toContain("Abre un repositorio para empezar.");
  });

  it("reports readiness exactly once after its first render, with no arguments", async () => {
    const shell = installFakeShell({ windowLabel: "main" });
    const { rerender } = renderPage();
    rerender(
      <StrictMode>
        <MainWindow />
      </StrictMode>,
    );
    await act(async () => {});
    expect(shell.calls).toEqual([{ cmd: "startup_ready", args: {} }]);
  });

  it("logs a rejected report and keeps the page as it is", async () => {
    const shell = installFakeShell({ windowLabel: "main" });
    shell.respondWith(() => Promise.reject("No se encontró la ventana principal"));
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    renderPage();
    await act(async () => {});
    expect(logged).toHaveBeenCalledWith("Tarnwick startup:", "No se encontró la ventana principal");
    expect(screen.getByTestId("main-window").textContent).toContain(
      "Abre un repositorio para empezar.",
    );
    expect(shell.calls).toHaveLength(1);
  });

  it("does not report outside the desktop shell", async () => {
    const logged = vi.spyOn(console, "error");
    renderPage();
    await act(async () => {});
    expect(logged).not.toHaveBeenCalled();
  });
});
