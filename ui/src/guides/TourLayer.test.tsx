import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TourLayer } from "./TourLayer";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  document.body.innerHTML = "";
});

const rect = (left: number, top: number, width: number, height: number) =>
  ({ left, top, width, height, right: left + width, bottom: top + height, x: left, y: top, toJSON: () => ({}) }) as DOMRect;

describe("TourLayer in a zoomed shell", () => {
  it.each([
    // [zoom, the target's box in window pixels]
    [1, rect(900, 60, 80, 30)],
    [1.4, rect(900, 60, 80, 30)],
    [1.4, rect(40, 50, 60, 28)],
  ])("at zoom %s lights the target where it is and keeps the card inside a 1024 × 700 window", (zoom, target) => {
    vi.spyOn(window, "innerWidth", "get").mockReturnValue(1024);
    vi.spyOn(window, "innerHeight", "get").mockReturnValue(700);
    const shell = document.createElement("div");
    shell.className = "app-shell";
    shell.style.setProperty("--mlq-ui-zoom", String(zoom));
    document.body.appendChild(shell);
    const button = document.createElement("button");
    button.dataset.tour = "repository-toolbar";
    shell.appendChild(button);
    const layer = document.createElement("div");
    shell.appendChild(layer);
    // Boxes as the window measures them: the target's given, the card's 410 × 240 shell pixels
    // drawn at the zoom.
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this === button) return target;
      if (this.classList.contains("tour-card")) return rect(0, 0, 410 * zoom, 240 * zoom);
      return rect(0, 0, 0, 0);
    });
    render(<TourLayer step="repository" withHome={false} onNext={() => undefined} onBack={() => undefined} onChoose={() => undefined} onFinish={() => undefined} />, { container: layer });
    const ring = shell.querySelector<HTMLElement>(".tour-ring");
    const card = shell.querySelector<HTMLElement>(".tour-card");
    // The ring and the card are placed in the shell's pixels, which the zoom scales to the window's.
    const drawn = (element: HTMLElement | null, key: "left" | "top" | "width" | "height") => Number.parseFloat(element?.style[key] ?? "NaN") * zoom;
    expect(drawn(ring, "left")).toBeCloseTo(target.left - 7 * zoom);
    expect(drawn(ring, "top")).toBeCloseTo(target.top - 7 * zoom);
    expect(drawn(ring, "width")).toBeCloseTo(target.width + 14 * zoom);
    expect(drawn(card, "left")).toBeGreaterThanOrEqual(0);
    expect(drawn(card, "left") + 410 * zoom).toBeLessThanOrEqual(1024);
    expect(drawn(card, "top") + 240 * zoom).toBeLessThanOrEqual(700);
  });
});
