import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DiffModal } from "./DiffModal";

afterEach(cleanup);

describe("the diff window", () => {
  it("says why its last change of the file failed between its header and the diff, which scrolls on its own", () => {
    render(
      <DiffModal eyebrow="Revisión de cambios locales" path="a.txt" onClose={vi.fn()} failure={{ type: "error", title: "Git no aplicó el hunk.", details: "error: patch failed: a.txt:1" }}>
        <p>diff</p>
      </DiffModal>,
    );
    const alert = screen.getByRole("alert");
    expect(alert.previousElementSibling?.classList.contains("diff-modal-header")).toBe(true);
    expect(alert.nextElementSibling?.classList.contains("diff-modal-body")).toBe(true);
    expect(alert.querySelector(".dialog-failure-title")?.textContent).toBe("Git no aplicó el hunk.");
    expect(alert.querySelector("pre")?.textContent).toBe("error: patch failed: a.txt:1");
  });
});
