import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { BranchComparison } from "../shared/backend/clients";
import { ComparisonView } from "./ComparisonView";

afterEach(cleanup);

const DIFF = [
  "diff --git a/README.md b/README.md",
  "index 1111111..2222222 100644",
  "--- a/README.md",
  "+++ b/README.md",
  "@@ -1,2 +1,2 @@",
  " # Proyecto",
  "-Versión uno",
  "+Versión dos",
  "diff --git a/src/nuevo.ts b/src/nuevo.ts",
  "new file mode 100644",
  "index 0000000..3333333",
  "--- /dev/null",
  "+++ b/src/nuevo.ts",
  "@@ -0,0 +1 @@",
  "+export const nuevo = true;",
  "diff --git a/lib/viejo.ts b/lib/nombre.ts",
  "similarity index 80%",
  "rename from lib/viejo.ts",
  "rename to lib/nombre.ts",
  "index 4444444..5555555 100644",
  "--- a/lib/viejo.ts",
  "+++ b/lib/nombre.ts",
  "@@ -3 +3 @@",
  "-const antes = 1;",
  "+const despues = 1;",
  "",
].join("\n");

const RESULT: BranchComparison = {
  leftBranch: "main",
  rightBranch: "feature/login",
  leftOnlyCommits: 1,
  rightOnlyCommits: 2,
  files: [
    { path: "README.md", oldPath: null, status: "M" },
    { path: "src/nuevo.ts", oldPath: null, status: "A" },
    { path: "lib/nombre.ts", oldPath: "lib/viejo.ts", status: "R" },
  ],
  diff: DIFF,
};

function renderView() {
  render(<ComparisonView labels={{ left: "main", right: "feature/login" }} result={RESULT} loading={false} onClose={vi.fn()} />);
  return screen.getByRole("listbox", { name: /Archivos modificados/ });
}

const shownDiff = () => screen.getByRole("region", { name: /^Diferencias de / });
const cellTexts = () => Array.from(shownDiff().querySelectorAll("td")).map((cell) => cell.textContent ?? "");

describe("ComparisonView files", () => {
  it("shows the first file's diff alone, under a header with its path and without Git's header rows", () => {
    renderView();
    const pane = shownDiff();
    expect(pane.getAttribute("aria-label")).toBe("Diferencias de README.md");
    expect(within(pane).getByTitle("README.md").tagName).toBe("STRONG");
    expect(cellTexts()).toContain("Versión dos");
    expect(cellTexts()).not.toContain("export const nuevo = true;");
    const raw = cellTexts().filter((text) => /^(diff --git|index |--- |\+\+\+ |new file mode|rename (from|to) )/.test(text));
    expect(raw).toEqual([]);
  });

  it("shows the file chosen in the list with the pointer", () => {
    const list = renderView();
    fireEvent.click(within(list).getByText("lib/viejo.ts → lib/nombre.ts"));
    expect(within(list).getByRole("option", { selected: true }).textContent).toContain("lib/nombre.ts");
    expect(shownDiff().getAttribute("aria-label")).toBe("Diferencias de lib/nombre.ts");
    expect(within(shownDiff()).getByText("desde lib/viejo.ts")).toBeTruthy();
    expect(cellTexts()).toContain("const despues = 1;");
    expect(cellTexts()).not.toContain("Versión dos");
  });

  it.each([
    ["ArrowDown", ["ArrowDown"], "src/nuevo.ts"],
    ["ArrowDown past the end", ["ArrowDown", "ArrowDown", "ArrowDown"], "lib/nombre.ts"],
    ["End then ArrowUp", ["End", "ArrowUp"], "src/nuevo.ts"],
    ["End then Home", ["End", "Home"], "README.md"],
  ])("moves the chosen file with the keyboard: %s", (_, keys, path) => {
    const list = renderView();
    expect(list.tabIndex).toBe(0);
    for (const key of keys) fireEvent.keyDown(list, { key });
    const chosen = within(list).getByRole("option", { selected: true });
    expect(list.getAttribute("aria-activedescendant")).toBe(chosen.id);
    expect(shownDiff().getAttribute("aria-label")).toBe(`Diferencias de ${path}`);
  });
});

describe("ComparisonView counts", () => {
  it("says commit and archivo for one, commits and archivos for several", () => {
    renderView();
    const cards = Array.from(document.querySelectorAll(".comparison-card")).map((card) => card.textContent);
    expect(cards).toEqual(["Solo en main1commit", "Solo en feature/login2commits", "Archivos diferentes3archivos"]);
  });

  it("names two compared commits by their short hashes", () => {
    const left = "0123456789abcdef0123456789abcdef01234567";
    const right = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";
    render(<ComparisonView labels={{ left: "0123456", right: "fedcba9" }} result={{ ...RESULT, leftBranch: left, rightBranch: right }} loading={false} onClose={vi.fn()} />);
    const cards = Array.from(document.querySelectorAll(".comparison-card")).map((card) => card.firstElementChild?.textContent);
    expect(cards).toEqual(["Solo en 0123456", "Solo en fedcba9", "Archivos diferentes"]);
  });
});
