import { act, cleanup, render, renderHook, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { NotificationIsland } from "./NotificationIsland";
import { useNotifications } from "./useNotifications";

afterEach(cleanup);

describe("NotificationIsland placement", () => {
  it.each([
    ["success", undefined],
    ["error", { label: "Reintentar", run: async () => undefined }],
  ] as const)("puts a %s toast in the bottom corner's region, the card its only child", (type, action) => {
    const { result } = renderHook(() => useNotifications(null));
    const { container } = render(<NotificationIsland store={result.current.store} hideProgress={false} />);
    act(() => void result.current.store.show({ type, title: "Aviso", action }));
    const region = container.firstElementChild as HTMLElement;
    // notifications.css: the region lets clicks through; only the card takes them.
    expect(Array.from(region.classList)).toEqual(["toast-region", "is-bottom-end"]);
    expect(region.children).toHaveLength(1);
    expect(region.firstElementChild?.classList.contains("toast-card")).toBe(true);
    expect(screen.getByText("Aviso").closest(".toast-card")).toBe(region.firstElementChild);
  });
});
