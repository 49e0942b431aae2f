import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AppearanceSection } from "./AppearanceSection";
import { normaliseZoom } from "./catalogue";
import { defaultAppearance, mergeStoredAppearance, readStoredAppearance, type Appearance } from "./stores";
import { useAppearance } from "./useAppearance";

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute("data-theme");
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("stored appearance", () => {
  it.each([
    ["133", 130],
    ["75", 80],
    ["1000", 140],
    ["abc", 100],
    ["", 100],
    ["125", 130],
    ["84.9", 80],
  ])("reads a zoom of %s as %i", (stored, expected) => {
    localStorage.setItem("mosslantern.ui-zoom", stored);
    expect(readStoredAppearance().uiZoom).toBe(expected);
  });

  it("falls back to the defaults for unknown ids, wrong case included", () => {
    localStorage.setItem("mosslantern.theme", "Moss");
    localStorage.setItem("mosslantern.interface-font", "comic-sans");
    localStorage.setItem("mosslantern.mono-font", "jetbrains-mono");
    expect(readStoredAppearance()).toEqual({ themeId: "moss", uiZoom: 100, interfaceFontId: "ibm-plex-sans", monoFontId: "jetbrains-mono" });
  });

  it("takes a workspace field only when it is valid", () => {
    const current: Appearance = { ...defaultAppearance, themeId: "nord" };
    expect(mergeStoredAppearance(current, { themeId: "dracula", uiZoom: 133, interfaceFontId: "x", monoFontId: null })).toEqual({
      themeId: "dracula",
      uiZoom: 130,
      interfaceFontId: "ibm-plex-sans",
      monoFontId: "ibm-plex-mono",
    });
    expect(mergeStoredAppearance(current, { themeId: "none", uiZoom: "120" })).toEqual(current);
    expect(normaliseZoom(Number.POSITIVE_INFINITY)).toBeNull();
  });
});

describe("useAppearance", () => {
  it("writes the four keys on first start and applies the theme to the page", () => {
    const { result } = renderHook(() => useAppearance());
    expect(localStorage.getItem("mosslantern.theme")).toBe("moss");
    expect(localStorage.getItem("mosslantern.ui-zoom")).toBe("100");
    expect(localStorage.getItem("mosslantern.interface-font")).toBe("ibm-plex-sans");
    expect(localStorage.getItem("mosslantern.mono-font")).toBe("ibm-plex-mono");
    act(() => result.current.setAppearance({ themeId: "paper", uiZoom: 120 }));
    expect(document.documentElement.getAttribute("data-theme")).toBe("paper");
    expect(document.documentElement.style.colorScheme).toBe("light");
    expect(result.current.shellProps["data-theme"]).toBe("paper");
    expect((result.current.shellProps.style as Record<string, string>)["--mlq-ui-zoom"]).toBe("1.2");
    expect(localStorage.getItem("mosslantern.theme")).toBe("paper");
  });
});

function Section() {
  const [appearance, setAppearance] = useState<Appearance>(defaultAppearance);
  return <AppearanceSection appearance={appearance} onChange={(change) => setAppearance((current) => ({ ...current, ...change }))} />;
}

describe("AppearanceSection", () => {
  it("names the preset of the chosen fonts, else Personalizado", () => {
    render(<Section />);
    fireEvent.click(screen.getByRole("button", { name: /Developer/ }));
    expect(screen.getByText("Developer", { selector: ".settings-panel-value" })).toBeDefined();
    fireEvent.change(screen.getByRole("combobox", { name: "Fuente de interfaz" }), { target: { value: "inter" } });
    expect(screen.getByText("Classic", { selector: ".settings-panel-value" })).toBeDefined();
    fireEvent.change(screen.getByRole("combobox", { name: "Fuente para Git y código" }), { target: { value: "source-code-pro" } });
    expect(screen.getByText("Personalizado", { selector: ".settings-panel-value" })).toBeDefined();
    fireEvent.change(screen.getByRole("combobox", { name: "Fuente de interfaz" }), { target: { value: "public-sans" } });
    fireEvent.change(screen.getByRole("combobox", { name: "Fuente para Git y código" }), { target: { value: "jetbrains-mono" } });
    expect(screen.getByText("Clean", { selector: ".settings-panel-value" })).toBeDefined();
  });

  it("limits the zoom buttons to 80 and 140 and resets to 100", () => {
    render(<Section />);
    const plus = screen.getByRole("button", { name: "Aumentar zoom" }) as HTMLButtonElement;
    const minus = screen.getByRole("button", { name: "Reducir zoom" }) as HTMLButtonElement;
    for (let step = 0; step < 4; step += 1) fireEvent.click(plus);
    expect(screen.getByText("140%", { selector: ".settings-panel-value" })).toBeDefined();
    expect(plus.disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Restablecer" }));
    for (let step = 0; step < 2; step += 1) fireEvent.click(minus);
    expect(screen.getByText("80%", { selector: ".settings-panel-value" })).toBeDefined();
    expect(minus.disabled).toBe(true);
  });

  it("keeps the zoom buttons under the pointer: the zoom is applied when the pointer has left them and pressed elsewhere", () => {
    vi.useFakeTimers();
    const onChange = vi.fn();
    render(<AppearanceSection appearance={defaultAppearance} onChange={onChange} />);
    const plus = screen.getByRole("button", { name: "Aumentar zoom" });
    fireEvent.pointerEnter(plus.parentElement as HTMLElement);
    fireEvent.click(plus);
    fireEvent.click(plus);
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.getByText("120%", { selector: ".settings-panel-value" })).toBeDefined();
    fireEvent.pointerLeave(plus.parentElement as HTMLElement);
    fireEvent.pointerUp(document.body);
    // Applied once the press's own click has had its turn.
    expect(onChange).not.toHaveBeenCalled();
    act(() => vi.runAllTimers());
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onChange).toHaveBeenLastCalledWith({ uiZoom: 120 });
  });

  it("lets the first click after a zoom change land where it was aimed, and applies the zoom after it", () => {
    vi.useFakeTimers();
    const onChange = vi.fn();
    const seen: number[] = [];
    render(
      <>
        <button type="button" onClick={() => seen.push(onChange.mock.calls.length)}>
          Volver a Tarnwick
        </button>
        <AppearanceSection appearance={defaultAppearance} onChange={onChange} />
      </>,
    );
    const plus = screen.getByRole("button", { name: "Aumentar zoom" });
    fireEvent.pointerEnter(plus.parentElement as HTMLElement);
    fireEvent.click(plus);
    fireEvent.pointerLeave(plus.parentElement as HTMLElement);
    // The press on the way back: down and up on the button as it was, then its click.
    const back = screen.getByRole("button", { name: "Volver a Tarnwick" });
    fireEvent.pointerDown(back);
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.pointerUp(back);
    fireEvent.click(back);
    expect(seen).toEqual([0]);
    act(() => vi.runAllTimers());
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onChange).toHaveBeenCalledWith({ uiZoom: 110 });
  });

  it("marks the chosen theme card and credits community themes", () => {
    render(<Section />);
    const nord = screen.getByRole("button", { name: /Nord/ });
    expect(nord.getAttribute("title")).toBe("Nord · nordtheme/nord");
    fireEvent.click(nord);
    expect(nord.getAttribute("aria-pressed")).toBe("true");
    expect(nord.className).toContain("is-selected");
    expect(screen.getByRole("button", { name: /Tarnwick Moss/ }).getAttribute("title")).toBe("Tarnwick Moss");
  });
});
