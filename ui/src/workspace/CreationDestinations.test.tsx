import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CreationDestinations, type CreationDestination } from "./CreationDestinations";

afterEach(cleanup);

// Each panel keeps a typed value of its own, so a change of destination that remounted it
// would lose the text.
function Panel({ name, active }: { name: string; active: boolean }) {
  const [text, setText] = useState("");
  return (
    <label>
      {`${name} ${active ? "activo" : "inactivo"}`}
      <input aria-label={`campo ${name}`} value={text} onChange={(event) => setText(event.target.value)} />
    </label>
  );
}

const destinations: CreationDestination[] = ["local", "gitlab"].map((key) => ({
  key,
  label: key === "local" ? "En este equipo" : "gitlab.com",
  region: `Crear un repositorio en ${key}`,
  info: null,
  panel: (active) => <Panel name={key} active={active} />,
}));

function Host({ busy = false, onChoose = () => undefined }: { busy?: boolean; onChoose?: (key: string) => void }) {
  const [chosen, setChosen] = useState("local");
  return (
    <CreationDestinations
      destinations={destinations}
      chosen={chosen}
      busy={busy}
      onChoose={(key) => {
        onChoose(key);
        setChosen(key);
      }}
    />
  );
}

describe("the destination list of the creation dialog", () => {
  it("shows the chosen destination's region and keeps the others mounted but hidden", () => {
    render(<Host />);
    expect(screen.getByRole("navigation", { name: "Destino" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "En este equipo" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("region", { name: "Crear un repositorio en local" })).toBeTruthy();
    expect(screen.queryByRole("region", { name: "Crear un repositorio en gitlab" })).toBeNull();
    expect(screen.getByText("gitlab inactivo", { exact: false })).toBeTruthy();

    fireEvent.change(screen.getByLabelText("campo local"), { target: { value: "mi-repo" } });
    fireEvent.click(screen.getByRole("button", { name: "gitlab.com" }));
    expect(screen.getByRole("region", { name: "Crear un repositorio en gitlab" })).toBeTruthy();
    expect(screen.getByText("gitlab activo", { exact: false })).toBeTruthy();
    expect(screen.getByText("local inactivo", { exact: false })).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "En este equipo" }));
    expect((screen.getByLabelText("campo local") as HTMLInputElement).value).toBe("mi-repo");
  });

  it("cannot change destination while a creation runs", () => {
    const onChoose = vi.fn();
    render(<Host busy onChoose={onChoose} />);
    const entry = screen.getByRole("button", { name: "gitlab.com" }) as HTMLButtonElement;
    expect(entry.disabled).toBe(true);
    fireEvent.click(entry);
    expect(onChoose).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "En este equipo" }).getAttribute("aria-pressed")).toBe("true");
  });
});
