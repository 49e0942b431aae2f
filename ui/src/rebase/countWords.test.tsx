import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { planFromCommits } from "./plan";
import { RebasePlanEditor } from "./RebasePlanEditor";
import { RebasePreviewPanel } from "./RebasePreviewPanel";
import { COMMITS, interactivePreview, readyPreview } from "./testDoubles";

afterEach(cleanup);

const ignore = () => undefined;

// The counted sentences of the rebase dialog agree with their number.
describe("the rebase's counted words", () => {
  it.each([
    [1, "1 paso"],
    [3, "3 pasos"],
  ])("the plan of %i commits reads %j", (count, words) => {
    const commits = COMMITS.slice(0, count);
    render(
      <RebasePlanEditor preview={interactivePreview("feature", "main", commits)} plan={planFromCommits(commits)} busy={false} onMove={ignore} onAction={ignore} onMessage={ignore} />,
    );
    expect(screen.getByText(words)).toBeTruthy();
  });

  it.each([
    [1, "El hash de este commit cambiará."],
    [2, "Los hashes de estos commits cambiarán."],
  ])("the preview of %i commits reads %j", (count, sentence) => {
    render(<RebasePreviewPanel preview={readyPreview("feature", "main", { commitsToReapply: count })} loading={false} error={null} />);
    expect(screen.getByText(sentence)).toBeTruthy();
  });
});
