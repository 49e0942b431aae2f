import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { BrandMark } from "./BrandMark";

afterEach(cleanup);

function renderMark(intro: boolean) {
  const { container } = render(<BrandMark intro={intro} />);
  const svg = container.querySelector("svg");
  if (!svg) throw new Error("no svg");
  return svg;
}

const JOINTS = [
  ["twq-tail", 485, 550],
  ["twq-body", 380, 580],
  ["twq-head", 380, 262],
  ["twq-eye", 450, 175],
  ["twq-upper", 372, 340],
  ["twq-forearm", 455, 385],
] as const;

describe("BrandMark", () => {
  it.each([
    ["static", false],
    ["intro", true],
  ])("is one labelled, unfocusable image in its %s form", (_name, intro) => {
    const svg = renderMark(intro);
    expect(svg.getAttribute("role")).toBe("img");
    expect(svg.getAttribute("aria-label")).toBe("Tarnwick");
    expect(svg.getAttribute("focusable")).toBe("false");
    expect(svg.getAttribute("viewBox")).toBe("0 0 1220 500");
    expect(svg.getAttribute("class")).toBe("tarnwick-brand");
    expect(svg.getAttribute("data-intro")).toBe(String(intro));
  });

  it("draws the name as outlines, not as text in a font", () => {
    const svg = renderMark(false);
    const wordmark = svg.querySelector(".twq-wordmark");
    expect(wordmark?.getAttribute("aria-label")).toBe("Tarnwick");
    expect(svg.querySelector("text")).toBeNull();
    expect(wordmark?.querySelector("path")?.getAttribute("d")).toMatch(/^M/);
  });

  it.each(JOINTS)(
    "turns the %s joint about its pivot (%i, %i)",
    (className, x, y) => {
      const joint = renderMark(true).querySelector(`.${className}`);
      // The animation replaces the joint's own transform, so the pivot
      // offsets must live on the groups around it.
      expect(joint?.getAttribute("transform")).toBeNull();
      expect(joint?.parentElement?.getAttribute("transform")).toBe(`translate(${x} ${y})`);
      expect(joint?.firstElementChild?.getAttribute("transform")).toBe(`translate(${-x} ${-y})`);
    },
  );

  it("nests the eye in the head and the forearm in the upper arm", () => {
    const svg = renderMark(true);
    expect(svg.querySelector(".twq-head .twq-eye")).not.toBeNull();
    expect(svg.querySelector(".twq-upper .twq-forearm")).not.toBeNull();
  });

  it("keeps the wordmark free of a transform of its own so its animation can move it", () => {
    expect(renderMark(true).querySelector(".twq-wordmark")?.getAttribute("transform")).toBeNull();
  });

  it("has no animated joints in its static form", () => {
    const svg = renderMark(false);
    for (const [className] of JOINTS) {
      expect(svg.querySelector(`.${className}`)).toBeNull();
    }
  });

  it.each([
    ["static", false],
    ["intro", true],
  ])("puts three light commit nodes and one green on the tail in its %s form", (_name, intro) => {
    const fills = Array.from(renderMark(intro).querySelectorAll("circle[r='12']")).map((node) =>
      node.getAttribute("fill"),
    );
    expect(fills.sort()).toEqual(["#79A87B", "#F1E8D8", "#F1E8D8", "#F1E8D8"]);
  });
});
