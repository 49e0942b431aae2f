import { act, cleanup, render, screen } from "@testing-library/react";
import { useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { afterEach, describe, expect, it } from "vitest";
import { ChoiceCard } from "./SettingsPanel";

afterEach(cleanup);

// The settings page right after start: work of the page is still pending when a click comes,
// and React flushes it as it starts to handle the click (here: a redraw in the click's capture
// phase), which draws the cards again with what they showed before the click.
function Choices({ type }: { type: "radio" | "checkbox" }) {
  const [compact, setCompact] = useState(false);
  const [, setRedraws] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = box.current;
    const redraw = () => flushSync(() => setRedraws((count) => count + 1));
    element?.addEventListener("click", redraw, true);
    return () => element?.removeEventListener("click", redraw, true);
  }, []);
  return (
    <div ref={box}>
      {type === "radio" ? (
        <>
          <ChoiceCard type="radio" name="folder-view" title="Árbol completo" text="" checked={!compact} onChange={() => setCompact(false)} />
          <ChoiceCard type="radio" name="folder-view" title="Rutas compactas" text="" checked={compact} onChange={() => setCompact(true)} />
        </>
      ) : (
        <ChoiceCard type="checkbox" title="Rutas compactas" text="" checked={compact} onChange={setCompact} />
      )}
      <output>{compact ? "compacta" : "completa"}</output>
    </div>
  );
}

describe("ChoiceCard", () => {
  it.each([
    ["a radio", "radio", 1],
    ["a check box", "checkbox", 0],
  ] as const)("keeps a click on %s that comes while the page redraws", async (_, type, index) => {
    render(<Choices type={type} />);
    const input = screen.getAllByRole(type)[index] as HTMLInputElement;
    await act(async () => input.click());
    expect(screen.getByRole("status").textContent).toBe("compacta");
    expect(input.checked).toBe(true);
    // A second click on a check box takes the choice back; on a chosen radio it keeps it.
    await act(async () => input.click());
    expect(screen.getByRole("status").textContent).toBe(type === "radio" ? "compacta" : "completa");
  });
});
