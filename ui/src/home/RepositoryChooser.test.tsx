import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Mascot } from "../shared/mascot";
import { RepositoryChooser } from "./RepositoryChooser";

afterEach(cleanup);

describe("RepositoryChooser", () => {
  it("keeps the mascot in a box of its own beside the title, before the actions", () => {
    render(<RepositoryChooser switching={false} formBusy={false} onBack={vi.fn()} onOpenRepository={vi.fn()} onOpenForm={vi.fn()} mascotSlot={<Mascot scene="repository" />} />);
    const mascot = document.querySelector("svg.tw-mascot");
    const box = mascot?.parentElement;
    // The box bounds the drawing (home.css): a mascot given no size fills its parent's width.
    expect(box?.classList.contains("chooser-mascot")).toBe(true);
    expect(box?.getAttribute("aria-hidden")).toBe("true");
    expect(box?.closest(".chooser-header")).toBeTruthy();
    expect(screen.getByRole("button", { name: /Abrir repositorio/ })).toBeTruthy();
  });

  it("draws no empty box when there is no mascot", () => {
    render(<RepositoryChooser switching={false} formBusy={false} onBack={vi.fn()} onOpenRepository={vi.fn()} onOpenForm={vi.fn()} />);
    expect(document.querySelector(".chooser-mascot")).toBeNull();
  });
});
