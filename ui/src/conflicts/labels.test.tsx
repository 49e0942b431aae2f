import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { ContextBanner, type ConflictContext } from "./labels";

describe("ContextBanner", () => {
  it.each<[string, ConflictContext, string]>([
    ["a merge", { kind: "merge", source: "multi", target: "main", currentBranch: "main" }, "Merge en curso multi → main"],
    [
      "a rebase",
      { kind: "rebase", branch: "multi", base: "main", currentBranch: "multi", isolated: false },
      "Rebase en curso multi sobre main",
    ],
  ])("keeps the title of %s apart from the branches it names", (_, context, text) => {
    const { container } = render(<ContextBanner context={context} />);
    expect(container.querySelector(".conflict-banner")?.textContent).toContain(text);
  });
});
