import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { AutoFetchResults } from "./autoFetchResults";
import { useShownAutoFetchResults } from "./useShownAutoFetchResults";

describe("the background fetch's results as shown", () => {
  it("hide the error once a new interval is chosen, until the next background fetch reports again", () => {
    const failed: AutoFetchResults = { error: "fatal: could not read from remote", lastSuccessAt: 1000 };
    const { result, rerender } = renderHook(({ results }) => useShownAutoFetchResults(results), { initialProps: { results: failed } });
    expect(result.current.shown).toBe(failed);
    act(() => result.current.clearError());
    expect(result.current.shown).toEqual({ error: null, lastSuccessAt: 1000 });
    // The same failure reported again by the next tick is a new report: it shows.
    const again: AutoFetchResults = { ...failed };
    rerender({ results: again });
    expect(result.current.shown).toBe(again);
    const succeeded: AutoFetchResults = { error: "", lastSuccessAt: 2000 };
    rerender({ results: succeeded });
    act(() => result.current.clearError());
    expect(result.current.shown).toBe(succeeded);
  });
});
