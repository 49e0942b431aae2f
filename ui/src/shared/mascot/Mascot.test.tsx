import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { Mascot, type MascotScene } from "./Mascot";
import { MascotPeek } from "./MascotPeek";

afterEach(cleanup);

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
});
