import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { SyncProgressCard } from "./SyncProgressCard";

afterEach(cleanup);

describe("the sync card's mascot", () => {
  it("shows the remote action on the sync card and is ready once the view refreshes", () => {
    for (const action of ["fetch", "pull", "push"] as const) {
      for (const phase of ["transfer", "refresh"] as const) {
        const card = { action, phase, repoPath: "/r", repoName: "r", branch: "main", destination: "origin" };
        const { container, unmount } = render(<SyncProgressCard card={card} />);
        const figure = container.querySelector(".tw-mascot");
        expect({ scene: figure?.getAttribute("data-scene"), ready: figure?.getAttribute("data-ready") === "true" }).toEqual({ scene: action, ready: phase === "refresh" });
        unmount();
      }
    }
  });
});
