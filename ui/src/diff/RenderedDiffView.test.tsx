import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import RenderedDiffView from "./RenderedDiffView";

const blockOf = (text: string) => screen.getByText((_, element) => element?.tagName === "P" && (element.textContent ?? "").includes(text));

describe("RenderedDiffView", () => {
  it("sets the old lines of an edited paragraph apart from the new ones", () => {
    const before = "# Título\n\nHola mundo.\nSegunda línea igual.\n";
    const after = "# Título\n\nHola amigos.\nSegunda línea igual.\n";
    const diff = "@@ -1,4 +1,4 @@\n # Título\n \n-Hola mundo.\n+Hola amigos.\n Segunda línea igual.\n";
    render(<RenderedDiffView rawDiff={diff} contents={{ before, after }} />);
    const paragraph = blockOf("Hola amigos.");
    expect(paragraph.getAttribute("data-mark")).toBe("changed");
    const removed = paragraph.querySelectorAll("del.md-line-removed");
    const added = paragraph.querySelectorAll("ins.md-line-added");
    expect(Array.from(removed, (node) => node.textContent)).toEqual(["Hola mundo."]);
    expect(Array.from(added, (node) => node.textContent)).toEqual(["Hola amigos."]);
    // The old line ends with a break, so it is not read as one sentence with the new one.
    expect(removed[0].nextElementSibling?.tagName).toBe("BR");
    // The unchanged heading and line are left as they are.
    expect(screen.getByRole("heading", { name: "Título" }).getAttribute("data-mark")).toBeNull();
    expect(paragraph.textContent).toContain("Segunda línea igual.");
    expect(paragraph.querySelectorAll("del, ins")).toHaveLength(2);
  });

  it.each([
    ["a paragraph only added", "Uno.\n", "Uno.\n\nDos nuevo.\n", "@@ -1 +1,3 @@\n Uno.\n+\n+Dos nuevo.\n", "Dos nuevo.", "added"],
    ["a paragraph only removed", "Uno.\n\nDos viejo.\n", "Uno.\n", "@@ -1,3 +1 @@\n Uno.\n-\n-Dos viejo.\n", "Dos viejo.", "removed"],
  ])("leaves %s whole, marked by its block", (_, before, after, diff, text, mark) => {
    render(<RenderedDiffView rawDiff={diff} contents={{ before, after }} />);
    const paragraph = blockOf(text);
    expect(paragraph.getAttribute("data-mark")).toBe(mark);
    expect(paragraph.querySelectorAll("del, ins, br")).toHaveLength(0);
  });

  it("keeps the lines of an edited code block on their own lines", () => {
    const before = "```\nviejo()\n```\n";
    const after = "```\nnuevo()\n```\n";
    const diff = "@@ -1,3 +1,3 @@\n ```\n-viejo()\n+nuevo()\n ```\n";
    const { container } = render(<RenderedDiffView rawDiff={diff} contents={{ before, after }} />);
    const code = container.querySelector("pre") as HTMLElement;
    expect(code.getAttribute("data-mark")).toBe("changed");
    expect(code.querySelector("del")?.textContent).toBe("viejo()");
    expect(code.querySelector("ins")?.textContent).toBe("nuevo()");
    expect(code.querySelectorAll("br")).toHaveLength(0);
  });
});
