import { act, cleanup, render } from "@testing-library/react";
import { readFileSync } from "node:fs";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Mascot, type MascotScene } from "./Mascot";
import { MascotPeek } from "./MascotPeek";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  setPageVisibility("visible");
});

function setPageVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
  document.dispatchEvent(new Event("visibilitychange"));
}

// An IntersectionObserver whose notices the test sends.
function stubIntersections() {
  const observers: ((entries: { isIntersecting: boolean }[]) => void)[] = [];
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      constructor(notice: (entries: { isIntersecting: boolean }[]) => void) {
        observers.push(notice);
      }
      observe() {}
      disconnect() {}
    },
  );
  return (isIntersecting: boolean) => act(() => observers.forEach((notice) => notice([{ isIntersecting }])));
}

const figures = [
  ["the figure", () => <Mascot scene="greeting" loop />],
  ["the peek", () => <MascotPeek mood="clean" />],
] as const;

describe("Mascot", () => {
  it("is a decorative figure with its joints", () => {
    const { container } = render(<Mascot />);
    const svg = container.querySelector("svg")!;
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(svg.getAttribute("viewBox")).toBe("0 0 560 575");
    expect(svg.dataset.scene).toBe("repository");
    for (const joint of ["tail", "body", "head", "eye", "upper-arm", "forearm"]) expect(svg.querySelector(`.tw-mascot-${joint}`)).not.toBeNull();
    // The forearm hangs from the upper arm, the eye from the head.
    expect(svg.querySelector(".tw-mascot-upper-arm .tw-mascot-forearm")).not.toBeNull();
    expect(svg.querySelector(".tw-mascot-head .tw-mascot-eye")).not.toBeNull();
  });

  it.each<[MascotScene, string[]]>([
    ["repository", [".tw-mascot-folder.is-upper"]],
    ["greeting", [".tw-mascot-folder.is-upper"]],
    ["branch", [".tw-mascot-branch"]],
    ["cloning", [".tw-mascot-cloud.is-down", ".tw-mascot-folder.is-lower"]],
    ["commit", [".tw-mascot-papers", ".tw-mascot-folder.is-lower"]],
    ["fetch", [".tw-mascot-cloud.is-down", ".tw-mascot-magnifier"]],
    ["pull", [".tw-mascot-cloud.is-down", ".tw-mascot-folder.is-lower"]],
    ["push", [".tw-mascot-cloud.is-up", ".tw-mascot-folder.is-lower"]],
    ["offline", [".tw-mascot-link"]],
  ])("draws the props of %s", (scene, props) => {
    const { container } = render(<Mascot scene={scene} ready loop />);
    for (const prop of props) expect(container.querySelector(prop), prop).not.toBeNull();
    expect(container.querySelector("svg")!.dataset.ready).toBe("true");
  });

  it("peeks without its tail", () => {
    const { container } = render(<MascotPeek mood="pending" />);
    expect(container.querySelector(".tw-mascot-tail")).toBeNull();
    expect(container.querySelector(".tw-mascot-head")).not.toBeNull();
    expect(container.querySelector("svg")!.dataset.mood).toBe("pending");
  });

  it("ends every animation after its run", () => {
    for (const sheet of ["./mascot.css", "../../frame/frame.css"]) {
      const rules = readFileSync(new URL(sheet, import.meta.url), "utf8");
      expect(rules.match(/animation[^;]*infinite/g), sheet).toBeNull();
    }
  });

  it.each(figures)("%s holds still while the page is hidden", (_, figure) => {
    const { container } = render(figure());
    const svg = container.querySelector("svg")!;
    expect(svg.dataset.still).toBeUndefined();
    act(() => setPageVisibility("hidden"));
    expect(svg.dataset.still).toBe("true");
    act(() => setPageVisibility("visible"));
    expect(svg.dataset.still).toBeUndefined();
  });

  it.each(figures)("%s holds still off the screen", (_, figure) => {
    const intersect = stubIntersections();
    const { container } = render(figure());
    const svg = container.querySelector("svg")!;
    intersect(false);
    expect(svg.dataset.still).toBe("true");
    intersect(true);
    expect(svg.dataset.still).toBeUndefined();
  });
});
