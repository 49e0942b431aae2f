import { describe, expect, it } from "vitest";
import { liveUpstream, readBranches, readRepositoryStatus } from "./repository";

describe("upstream readers", () => {
  it.each([
    ["tracked", { upstream: "origin/main", upstreamGone: false }, "origin/main", false],
    ["gone from the remote", { upstream: "origin/main", upstreamGone: true }, "origin/main", true],
    ["without upstream", { upstream: null, upstreamGone: false }, null, false],
    ["from an answer without the fields", {}, null, false],
  ])("a status and a branch %s", (_name, fields, upstream, gone) => {
    const status = readRepositoryStatus({ root: "/r", branch: "main", ahead: 0, behind: 0, files: [], ...fields });
    expect([status.upstream, status.upstreamGone]).toEqual([upstream, gone]);
    const [branch] = readBranches([{ name: "main", current: true, ahead: 0, behind: 0, ...fields }]);
    expect([branch.upstream, branch.upstreamGone]).toEqual([upstream, gone]);
    expect(liveUpstream(branch)).toBe(gone ? null : upstream);
  });
});
