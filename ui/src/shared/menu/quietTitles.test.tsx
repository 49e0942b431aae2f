import { act, cleanup, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { ContextMenu } from "./ContextMenu";

afterEach(cleanup);

let setRowTitle: (title: string) => void = () => undefined;
let setExtra: (shown: boolean) => void = () => undefined;
let setMenu: (open: boolean) => void = () => undefined;

// A row with a tooltip, a row that may appear later, and a menu whose item has a hint.
function Page() {
  const [rowTitle, changeRowTitle] = useState("Cambiar a tema · clic derecho para opciones");
  const [extra, changeExtra] = useState(false);
  const [open, changeOpen] = useState(false);
  setRowTitle = changeRowTitle;
  setExtra = changeExtra;
  setMenu = changeOpen;
  return (
    <div>
      <button type="button" title={rowTitle}>
        tema
      </button>
      {extra && (
        <button type="button" title="Cambiar a otra">
          otra
        </button>
      )}
      {open && (
        <ContextMenu
          label="tema"
          x={10}
          y={10}
          items={[{ label: "Eliminar rama", disabled: true, hint: "No se puede eliminar la rama actual." }]}
          onClose={() => changeOpen(false)}
        />
      )}
    </div>
  );
}

const titles = () => Array.from(document.querySelectorAll("[title]")).map((element) => [element.textContent, element.getAttribute("title")]);

describe("tooltips while a menu is open", () => {
  it("sets aside every title outside the menu, those that appear or change meanwhile too, and gives the newest back", async () => {
    render(<Page />);
    act(() => setMenu(true));
    // The menu's own hint stays: it says why its item is disabled.
    expect(titles()).toEqual([["Eliminar rama", "No se puede eliminar la rama actual."]]);
    act(() => {
      setExtra(true);
      setRowTitle("tema · rama actual · clic derecho para opciones");
    });
    // The page changes while the menu is open: what it adds or changes stays quiet as well.
    await act(async () => await Promise.resolve());
    expect(titles()).toEqual([["Eliminar rama", "No se puede eliminar la rama actual."]]);
    act(() => setMenu(false));
    expect(screen.queryByRole("menu")).toBeNull();
    expect(titles()).toEqual([
      ["tema", "tema · rama actual · clic derecho para opciones"],
      ["otra", "Cambiar a otra"],
    ]);
    expect(document.querySelectorAll("[data-quiet-title]")).toHaveLength(0);
  });
});
