import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { defaultFramePreferences, type FramePreferences } from "../frame";
import { ConfirmProvider } from "../shared/confirm";
import { useShownAutoFetchResults, type AutoFetchResults } from "../status-bar";
import { settingsContent } from "./SettingsContent";

afterEach(cleanup);

// The Git settings over the background fetch's results, as the window wires them.
function GitSettings({ results, chosen }: { results: AutoFetchResults; chosen: (change: Partial<FramePreferences>) => void }) {
  const [prefs, setPrefs] = useState<FramePreferences>({ ...defaultFramePreferences, autoFetchIntervalMinutes: 1 });
  const { shown, clearError } = useShownAutoFetchResults(results);
  const content = settingsContent({
    identitySettings: null,
    appearance: {} as never,
    setAppearance: vi.fn(),
    prefs,
    setPreference: (change) => {
      chosen(change);
      setPrefs((current) => ({ ...current, ...change }));
    },
    autoFetch: { results: shown, onIntervalChosen: clearError },
  });
  return <ConfirmProvider>{content.git}</ConfirmProvider>;
}

describe("the Git settings' background fetch", () => {
  it("shows the last failure, and a newly chosen interval applies and clears it", () => {
    const chosen = vi.fn();
    render(<GitSettings results={{ error: "fatal: could not read from remote", lastSuccessAt: null }} chosen={chosen} />);
    expect(screen.getByRole("alert").textContent).toBe("Falló el último Fetch automático: fatal: could not read from remote");
    fireEvent.change(screen.getByLabelText("Frecuencia de Fetch automático"), { target: { value: "5" } });
    expect(chosen).toHaveBeenCalledWith({ autoFetchIntervalMinutes: 5 });
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("Esperando el primer Fetch automático.")).toBeTruthy();
  });

  it("shows the time of the last success", () => {
    const at = new Date(2026, 2, 3, 9, 5).getTime();
    render(<GitSettings results={{ error: "", lastSuccessAt: at }} chosen={vi.fn()} />);
    expect(screen.getByText("Último Fetch: 09:05.")).toBeTruthy();
  });
});
