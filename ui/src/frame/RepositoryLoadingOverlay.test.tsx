import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { RepositoryLoadingOverlay, type LoadingOverlayState } from "./RepositoryLoadingOverlay";

afterEach(cleanup);

function mascot(container: HTMLElement) {
  const figure = container.querySelector(".tw-mascot");
  return { scene: figure?.getAttribute("data-scene"), ready: figure?.getAttribute("data-ready") === "true" };
}

describe("the loading overlay's mascot", () => {
  it("acts out what the loading overlay is waiting for", () => {
    const cases: [LoadingOverlayState, string, boolean][] = [
      [{ kind: "repository", name: "demo", stage: "inspect" }, "repository", false],
      [{ kind: "clone", name: "demo", stage: "receive" }, "cloning", false],
      [{ kind: "clone", name: "demo", stage: "open" }, "cloning", true],
      [{ kind: "branch", name: "main", stage: "checkout", from: "dev" }, "branch", false],
    ];
    for (const [state, scene, ready] of cases) {
      const { container, unmount } = render(<RepositoryLoadingOverlay state={state} />);
      expect(mascot(container)).toEqual({ scene, ready });
      unmount();
    }
  });
});
