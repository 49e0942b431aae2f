import { bench, describe } from "vitest";
import { computeRemoteHistoryLanes, layoutCommitGraph, type GraphEntry } from "./layout";

// A history shaped like a busy repository: a main line with a merge every
// tenth commit, whose side branch runs three commits deep.
function syntheticHistory(size: number): GraphEntry[] {
  const entries: GraphEntry[] = [];
  for (let index = 0; index < size; index += 1) {
    const hash = `c${index}`;
    const next = index + 1 < size ? [`c${index + 1}`] : [];
    const refs = index === 0 ? ["HEAD -> main", "origin/main"] : index % 250 === 5 ? [`feature-${index}`] : [];
    const parents = index % 10 === 0 && index + 4 < size ? [...next, `c${index + 4}`] : next;
    entries.push({ hash, parents, refs });
  }
  return entries;
}

const small = syntheticHistory(500);
const large = syntheticHistory(100_000);
const options = { colorMode: "branch" as const, currentBranch: "main", remoteNames: ["origin"] };

describe("layoutCommitGraph", () => {
  bench("500 entries", () => {
    layoutCommitGraph(small, options, computeRemoteHistoryLanes(small, "main", null, ["origin"]).remoteOnlyHashes);
  });
  bench("100,000 entries", () => {
    layoutCommitGraph(large, options);
  }, { iterations: 5 });
});
