import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import type { ReactNode } from "react";
import { act, fireEvent, render, renderHook, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeShellForEachTest } from "../shared/testing/fakeShell";
import { DiffViewer } from "./DiffViewer";
import { LocalDiffViewer, NOT_UTF8_REFUSAL, useLocalFileDiff, type FileDiff } from "./LocalDiffViewer";
import { blockMark, buildMergedMarkdown } from "./markdown";

const shell = fakeShellForEachTest();

// The rendered and preview views are imported on first use. Loading them once here keeps that
// import (seconds on a loaded machine) out of the tests that open them.
beforeAll(async () => {
  await Promise.all([import("./RenderedDiffView"), import("./previews/MediaDiffPreview")]);
});

const modeButtons = () => within(screen.getByRole("group", { name: "Vista del archivo" })).getAllByRole("button");
const pressed = () => modeButtons().find((button) => button.getAttribute("aria-pressed") === "true")?.textContent;

describe("DiffViewer modes", () => {
  it.each([
    ["README.MARKDOWN", false, ["Lado a lado", "Unificado", "Archivo", "Vista renderizada"], "Lado a lado"],
    ["notes.txt", false, ["Lado a lado", "Unificado", "Archivo"], "Lado a lado"],
    ["image.PNG", true, ["Vista previa", "Lado a lado", "Unificado", "Archivo"], "Vista previa"],
    ["image.PNG", false, ["Lado a lado", "Unificado", "Archivo"], "Lado a lado"],
  ])("offers the right modes for %s (preview request: %s)", (filePath, withRequest, labels, start) => {
    shell.respondWith(() => new Promise(() => undefined));
    render(
      <DiffViewer
        rawDiff=""
        filePath={filePath}
        contents={{ before: "a\n", after: "b\n" }}
        previewRequest={withRequest ? { repoPath: "/r", filePath, source: "commit", commitHash: "abcdef1" } : null}
      />,
    );
    expect(modeButtons().map((button) => button.textContent)).toEqual(labels);
    expect(pressed()).toBe(start);
  });

  it.each(["Lado a lado", "Unificado"])("says in Spanish that a binary file has no text to compare (%s)", (mode) => {
    const line = "Binary files a/logo.png and b/logo.png differ";
    render(<DiffViewer rawDiff={`diff --git a/logo.png b/logo.png\nindex 1111111..2222222 100644\n${line}\n`} filePath="logo.bin" />);
    fireEvent.click(screen.getByRole("button", { name: mode }));
    const said = screen.getByText("Archivo binario: no tiene diferencias de texto que mostrar.");
    expect(said.getAttribute("title")).toBe(line);
    expect(screen.queryByText(line)).toBeNull();
  });

  it("disables the whole-file mode without texts and shows the empty message", () => {
    render(<DiffViewer rawDiff="" filePath="a.txt" contents={{ before: null, after: null }} emptyMessage="Nada que mostrar." />);
    expect(screen.getByRole("button", { name: "Archivo" }).hasAttribute("disabled")).toBe(true);
    expect(screen.getByText("Nada que mostrar.")).toBeTruthy();
  });

  it("shows an untracked file as added lines with its statistics", () => {
    render(<DiffViewer rawDiff="" filePath="new.txt" contents={{ before: null, after: "uno\ndos\n" }} />);
    expect(screen.getByLabelText("2 líneas añadidas, 0 líneas eliminadas")).toBeTruthy();
    expect(screen.getByText("uno")).toBeTruthy();
  });

  it("marks removed cells with the minus sign and added ones with plus", () => {
    const { container } = render(<DiffViewer rawDiff={"@@ -1 +1 @@\n-old\n+new\n"} />);
    const markers = [...container.querySelectorAll(".diff-marker")].map((cell) => cell.textContent);
    expect(markers).toEqual(["\u2212", "+"]);
  });

  it("falls back to the old text in the whole-file mode when the new one is missing", () => {
    render(<DiffViewer rawDiff="" filePath="gone.txt" contents={{ before: "antes\n", after: null }} />);
    fireEvent.click(screen.getByRole("button", { name: "Archivo" }));
    expect(screen.getByRole("button", { name: "Antes" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByText("1 líneas · Archivo completo")).toBeTruthy();
    expect(screen.getByText("antes")).toBeTruthy();
  });

  it("renders Markdown without loading images and keeps relative links as text", async () => {
    const onOpenLink = vi.fn();
    const after = "# Título\n\n[web](https://example.com) y [local](docs/a.md)\n\n![logo](logo.png)\n\n<b>crudo</b>\n";
    render(<DiffViewer rawDiff="" filePath="README.md" contents={{ before: null, after }} onOpenLink={onOpenLink} />);
    fireEvent.click(screen.getByRole("button", { name: "Vista renderizada" }));
    const view = await screen.findByRole("region", { name: "Diferencias renderizadas de Markdown" });
    expect(view.querySelector("img")).toBeNull();
    expect(within(view).getByText("Imagen: logo")).toBeTruthy();
    expect(view.querySelector("b")).toBeNull();
    expect(within(view).getByText("local").closest("a")).toBeNull();
    expect(within(view).getByText("local").getAttribute("title")).toBe("docs/a.md");
    fireEvent.click(within(view).getByText("web"));
    expect(onOpenLink).toHaveBeenCalledWith("https://example.com", "Enlace del archivo");
    expect(within(view).getByRole("heading", { name: "Título" }).className).toContain("md-added");
  });
});

describe("merged Markdown", () => {
  it("puts removed lines back before their position and marks added ones", () => {
    const diff = "@@ -1,3 +1,3 @@\n uno\n-dos\n+DOS\n tres\n";
    expect(buildMergedMarkdown(diff, { before: "uno\ndos\ntres\n", after: "uno\nDOS\ntres\n" })).toEqual({
      text: "uno\ndos\nDOS\ntres",
      marks: ["context", "removed", "added", "context"],
    });
  });

  it.each([
    [["context", "added"], 1, 2, "added"],
    [["removed", "added"], 1, 2, "changed"],
    [["removed", "context"], 1, 1, "removed"],
    [["context"], 1, 1, null],
  ] as const)("marks a block over %j", (marks, start, end, expected) => {
    expect(blockMark(marks, start, end)).toBe(expected);
  });
});

describe("local diffs", () => {
  const fileDiff = (staged: string, unstaged: string): FileDiff => ({
    path: "a.txt",
    oldPath: null,
    staged,
    unstaged,
    stagedContents: { before: "a\n", after: staged ? "b\n" : "a\n" },
    unstagedContents: { before: staged ? "b\n" : "a\n", after: "c\n" },
  });

  it("offers the two parts as tabs and hunk actions for the unstaged part", () => {
    const onHunkAction = vi.fn();
    render(
      <LocalDiffViewer
        diff={fileDiff("@@ -1 +1 @@\n-a\n+b\n", "@@ -1 +1 @@\n-b\n+c\n")}
        repoPath="/r"
        view="unstaged"
        onHunkAction={onHunkAction}
        onHunkDiscard={vi.fn()}
      />,
    );
    expect(screen.getByRole("tablist", { name: "Parte del cambio local" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Preparar hunk" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Descartar hunk" })).toBeTruthy();
    fireEvent.click(screen.getAllByRole("checkbox", { name: "Seleccionar línea 1" })[0]);
    expect(screen.getByRole("button", { name: "Preparar líneas (1)" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Preparar líneas (1)" }));
    expect(onHunkAction.mock.calls[0][1]).toBe("unstaged");
    expect([...onHunkAction.mock.calls[0][2]]).toEqual([0]);
  });

  it.each([
    // Latin-1 bytes reach the window as U+FFFD; neither side's text could be read as UTF-8.
    ["a Latin-1 file", "@@ -1 +1 @@\n-caf\uFFFD\n+caf\uFFFD con leche\n", { before: null, after: null }, true],
    ["a UTF-8 file that holds U+FFFD itself", "@@ -1 +1 @@\n-a\uFFFD\n+b\uFFFD\n", { before: "a\uFFFD\n", after: "b\uFFFD\n" }, false],
    ["a UTF-8 file", "@@ -1 +1 @@\n-a\n+b\n", { before: "a\n", after: "b\n" }, false],
  ])("refuses hunk and line staging of %s before any press, saying why", (_case, unstaged, unstagedContents, refused) => {
    const onHunkAction = vi.fn();
    const diff: FileDiff = { path: "a.txt", oldPath: null, staged: "", unstaged, stagedContents: { before: null, after: null }, unstagedContents };
    render(<LocalDiffViewer diff={diff} repoPath="/r" view="unstaged" onHunkAction={onHunkAction} onHunkDiscard={vi.fn()} />);
    const stage = screen.getByRole("button", { name: "Preparar hunk" }) as HTMLButtonElement;
    const discard = screen.getByRole("button", { name: "Descartar hunk" }) as HTMLButtonElement;
    expect(stage.disabled).toBe(refused);
    expect(discard.disabled).toBe(refused);
    expect(screen.queryAllByRole("checkbox", { name: /Seleccionar línea/ })).toHaveLength(refused ? 0 : 2);
    const note = screen.queryByRole("note");
    if (refused) {
      expect(note?.textContent).toBe(NOT_UTF8_REFUSAL);
      expect(stage.title).toBe(NOT_UTF8_REFUSAL);
    } else {
      expect(note).toBeNull();
    }
    fireEvent.click(stage);
    expect(onHunkAction).toHaveBeenCalledTimes(refused ? 0 : 1);
  });

  it("keeps a line selection in one hunk at a time", () => {
    const two = "@@ -1,2 +1,2 @@\n-a\n-b\n+A\n+B\n@@ -9 +9 @@\n-y\n+z\n";
    render(<LocalDiffViewer diff={fileDiff("", two)} repoPath="/r" view="unstaged" onHunkAction={vi.fn()} />);
    const [first, second] = screen.getAllByRole("region");
    fireEvent.click(within(first).getAllByRole("checkbox")[0]);
    fireEvent.click(within(first).getAllByRole("checkbox")[2]);
    expect(within(first).getByRole("button", { name: "Preparar líneas (2)" })).toBeTruthy();
    fireEvent.click(within(second).getAllByRole("checkbox")[0]);
    expect(within(first).queryByRole("button", { name: /Preparar líneas/ })).toBeNull();
    expect(within(second).getByRole("button", { name: "Preparar líneas (1)" })).toBeTruthy();
  });

  it("keeps only the newest of two quick openings", async () => {
    const answers: ((value: unknown) => void)[] = [];
    shell.respondWith(() => new Promise((resolve) => answers.push(resolve)));
    const showMessage = vi.fn();
    const { result } = renderHook(() => useLocalFileDiff("/r", showMessage));
    const entry = (path: string) => ({ path, oldPath: null, status: "M", indexStatus: ".", worktreeStatus: "M", kind: "modified" });
    act(() => {
      void result.current.openLocalFileDiff(entry("first.txt"));
      void result.current.openLocalFileDiff(entry("second.txt"));
    });
    await act(async () => {
      answers[1]({ path: "second.txt", staged: "", unstaged: "x" });
      answers[0]({ path: "first.txt", staged: "", unstaged: "y" });
    });
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.diff?.path).toBe("second.txt");
    expect(shell.calls.map((call) => call.args)).toEqual([
      { repoPath: "/r", filePath: "first.txt", oldPath: null },
      { repoPath: "/r", filePath: "second.txt", oldPath: null },
    ]);
  });
});

describe("DiffViewer settings and layout", () => {
  // jsdom applies the style sheet's cascade, though it lays nothing out: the
  // checks below read the rules that decide the layout.
  let sheet: HTMLStyleElement;
  beforeEach(() => {
    sheet = document.createElement("style");
    sheet.textContent = readFileSync(resolve(import.meta.dirname, "diff.css"), "utf8");
    document.head.append(sheet);
  });
  afterEach(() => sheet.remove());

  const twoSides = { before: "uno\ndos\n", after: "uno\nDOS\n" };
  const change = "@@ -1,2 +1,2 @@\n uno\n-dos\n+DOS\n\\ No newline at end of file\n";

  it("keeps the chosen side of the whole file across mode switches", () => {
    render(<DiffViewer rawDiff={change} filePath="a.txt" contents={twoSides} />);
    fireEvent.click(screen.getByRole("button", { name: "Archivo" }));
    expect(screen.getByRole("button", { name: "Después" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "Antes" }));
    fireEvent.click(screen.getByRole("button", { name: "Unificado" }));
    fireEvent.click(screen.getByRole("button", { name: "Archivo" }));
    expect(screen.getByRole("button", { name: "Antes" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByText("dos")).toBeTruthy();
    expect(screen.queryByText("DOS")).toBeNull();
  });

  it.each(["Lado a lado", "Unificado", "Archivo"])("announces the statistics as a named element in the mode %s", (label) => {
    render(<DiffViewer rawDiff={change} filePath="a.txt" contents={twoSides} />);
    fireEvent.click(screen.getByRole("button", { name: label }));
    expect(screen.getByRole("img", { name: "1 líneas añadidas, 1 líneas eliminadas" }).textContent).toBe("+1\u22121");
  });

  it.each([
    ["hunk", ".diff-row.is-hunk td"],
    ["meta", ".diff-row.is-meta td"],
    ["content", ".diff-text"],
  ])("wraps %s rows only while lines are wrapped", (_kind, selector) => {
    const { container } = render(<DiffViewer rawDiff={change} />);
    const cell = () => container.querySelector(selector) as HTMLElement;
    expect(getComputedStyle(cell()).whiteSpace).toBe("pre-wrap");
    fireEvent.click(screen.getByRole("checkbox", { name: "Ajustar líneas" }));
    expect(getComputedStyle(cell()).whiteSpace).toBe("pre");
  });

  // A very long changed line, unwrapped: side by side, each half keeps its fixed share of the
  // width and the line scrolls inside its own cell, so "Después" never goes off-screen.
  it.each([
    ["Lado a lado", true, "fixed", "auto"],
    ["Unificado", false, "auto", "visible"],
  ] as const)("keeps each half in its place in the mode %s without wrapping", (label, halves, tableLayout, overflowX) => {
    const long = "x".repeat(15000);
    const { container } = render(<DiffViewer rawDiff={`@@ -1 +1 @@\n-${long}\n+${long}y\n`} />);
    fireEvent.click(screen.getByRole("button", { name: label }));
    fireEvent.click(screen.getByRole("checkbox", { name: "Ajustar líneas" }));
    const table = container.querySelector(".diff-table") as HTMLElement;
    expect(table.classList.contains("is-halves")).toBe(halves);
    expect(getComputedStyle(table).tableLayout || "auto").toBe(tableLayout);
    const cells = Array.from(container.querySelectorAll<HTMLElement>(".diff-text"));
    expect(cells.length).toBeGreaterThan(0);
    for (const cell of cells) {
      expect(getComputedStyle(cell).whiteSpace).toBe("pre");
      expect(getComputedStyle(cell).overflowX || "visible").toBe(overflowX);
    }
  });

  const modalHost = (viewer: ReactNode) => <div className="diff-modal-body">{viewer}</div>;
  const reviewHost = (viewer: ReactNode) => (
    <div className="changes-review">
      <section className="review-pane">
        <div className="local-diff-viewer">{viewer}</div>
      </section>
    </div>
  );

  // Every element from the host down to the scrolling element is a flex column
  // that may shrink, and the scrolling element takes the height left.
  function expectFills(scroller: HTMLElement, hostClass: string) {
    expect(getComputedStyle(scroller).flexGrow).toBe("1");
    expect(getComputedStyle(scroller).maxHeight).toBe("none");
    let element = scroller.parentElement as HTMLElement;
    while (!element.classList.contains(hostClass)) {
      const style = getComputedStyle(element);
      expect([element.className, style.display, style.flexDirection, style.flexGrow, style.minHeight]).toEqual([
        element.className,
        "flex",
        "column",
        "1",
        "0px",
      ]);
      element = element.parentElement as HTMLElement;
    }
    expect([getComputedStyle(element).display, getComputedStyle(element).flexDirection]).toEqual(["flex", "column"]);
  }

  it.each([
    ["the modal", modalHost, "diff-modal-body", "Lado a lado", ".diff-table-scroll"],
    ["the modal", modalHost, "diff-modal-body", "Archivo", ".diff-table-scroll"],
    ["the review panel", reviewHost, "changes-review", "Unificado", ".diff-table-scroll"],
    ["the review panel", reviewHost, "changes-review", "Archivo", ".diff-table-scroll"],
  ])("fills %s with the table in the mode %s", (_place, host, hostClass, label, selector) => {
    const { container } = render(host(<DiffViewer rawDiff={change} filePath="a.txt" contents={twoSides} />));
    fireEvent.click(screen.getByRole("button", { name: label }));
    expectFills(container.querySelector(selector) as HTMLElement, hostClass);
  });

  it("fills the review panel with the list of hunks, each table keeping its cap", () => {
    const { container } = render(reviewHost(<DiffViewer rawDiff={change} onHunkAction={vi.fn()} />));
    const hunks = container.querySelector(".diff-hunks") as HTMLElement;
    expectFills(hunks, "changes-review");
    expect(getComputedStyle(hunks).overflow).toBe("auto");
    expect(getComputedStyle(container.querySelector(".diff-table-scroll") as HTMLElement).maxHeight).toBe("min(calc(var(--mlq-view-height, 100vh) * 0.58), 640px)");
  });

  it("fills the modal with the rendered Markdown", async () => {
    const { container } = render(modalHost(<DiffViewer rawDiff="" filePath="README.md" contents={{ before: null, after: "# Hola\n" }} />));
    fireEvent.click(screen.getByRole("button", { name: "Vista renderizada" }));
    await screen.findByRole("region", { name: "Diferencias renderizadas de Markdown" });
    expectFills(container.querySelector(".rendered-diff-body") as HTMLElement, "diff-modal-body");
  });

  it("caps the table elsewhere", () => {
    const { container } = render(<DiffViewer rawDiff={change} />);
    const scroller = container.querySelector(".diff-table-scroll") as HTMLElement;
    expect([getComputedStyle(scroller).maxHeight, getComputedStyle(scroller).overflow]).toEqual(["min(calc(var(--mlq-view-height, 100vh) * 0.58), 640px)", "auto"]);
  });
});
