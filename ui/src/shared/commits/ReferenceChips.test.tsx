import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { fakeShellForEachTest } from "../testing/fakeShell";
import { CommitAuthorAvatar } from "./CommitAuthorAvatar";
import { CHIPS_PER_STEP, ReferenceChips, sameChips, type ReferenceChipsProps } from "./ReferenceChips";

const shell = fakeShellForEachTest();

describe("ReferenceChips", () => {
  const references = ["HEAD -> main", "origin/main", "dev", "tag: v1", "tag: v2", "origin/HEAD"];

  it("shows three chips, a trigger for the rest and a grouped popover that does not reach the row", () => {
    const onRowClick = vi.fn();
    render(
      <div onClick={onRowClick}>
        <ReferenceChips references={references} currentBranch="main" remoteNames={["origin"]} />
      </div>,
    );
    expect(document.querySelectorAll(".ref-chips > .ref-chip")).toHaveLength(3);
    const trigger = screen.getByRole("button", { name: "Mostrar 2 referencias adicionales" });
    expect(trigger.getAttribute("title")).toBe("2 referencias adicionales");
    fireEvent.click(trigger);
    expect(onRowClick).not.toHaveBeenCalled();
    const popover = screen.getByRole("dialog", { name: "Referencias del commit" });
    expect([...popover.querySelectorAll(".ref-popover-heading")].map((node) => node.textContent)).toEqual(["ACTUAL", "LOCAL", "ETIQUETAS", "OTRAS"]);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("names each chip by its hint", () => {
    render(<ReferenceChips references={["HEAD -> main", "origin/main", "tag: v1"]} currentBranch="main" remoteNames={["origin"]} />);
    const chips = screen.getAllByRole("img");
    expect(chips.map((chip) => chip.getAttribute("title"))).toEqual(chips.map((chip) => chip.getAttribute("aria-label")));
    expect(chips[0].getAttribute("aria-label")).toBe("Rama actual (HEAD)\nmain (local)\norigin/main (remota)");
    expect(screen.getByRole("img", { name: "v1 (etiqueta)" })).toBeTruthy();
  });

  it("shows a dash without references and every chip without a limit", () => {
    const { rerender } = render(<ReferenceChips references={[]} currentBranch="main" remoteNames={[]} />);
    expect(screen.getByText("—")).toBeTruthy();
    rerender(<ReferenceChips references={references} currentBranch="main" remoteNames={["origin"]} visibleLimit={null} />);
    expect(document.querySelectorAll(".ref-chips > .ref-chip")).toHaveLength(5);
    expect(screen.queryByRole("button")).toBeNull();
  });

  // Each step renders the chips again with new props: what stays on screen must be what a fresh
  // render of the new props draws, whether the chips were kept (equal names) or drawn again.
  const base: ReferenceChipsProps = { references, currentBranch: "main", remoteNames: ["origin"], visibleLimit: null };
  it.each<[string, Partial<ReferenceChipsProps>, boolean]>([
    ["equal names in new arrays", { references: [...references], remoteNames: ["origin"] }, true],
    ["another current branch", { currentBranch: "dev" }, false],
    ["a remote added", { remoteNames: ["origin", "dev"] }, false],
    ["a remote renamed", { remoteNames: ["upstream"] }, false],
    ["a reference removed", { references: references.slice(1) }, false],
    ["the same references in another order", { references: [...references].reverse() }, false],
    ["a reference renamed", { references: references.map((name) => (name === "dev" ? "dev2" : name)) }, false],
    ["a limit instead of none", { visibleLimit: 2 }, false],
    ["the default limit instead of none", { visibleLimit: undefined }, false],
  ])("draws what a fresh render draws after %s", (_name, change, kept) => {
    const next = { ...base, ...change };
    expect(sameChips(base, next)).toBe(kept);
    const fresh = render(<ReferenceChips {...next} />);
    const expected = fresh.container.innerHTML;
    fresh.unmount();
    const { container, rerender } = render(<ReferenceChips {...base} />);
    rerender(<ReferenceChips {...next} />);
    expect(container.innerHTML).toBe(expected);
  });
});

describe("CommitAuthorAvatar", () => {
  it("shows a GitHub author's picture and offers the profile", () => {
    const onOpenProfile = vi.fn();
    render(<CommitAuthorAvatar name="Octo Cat" email="1+octocat@users.noreply.github.com" size="large" onOpenProfile={onOpenProfile} />);
    const avatar = screen.getByTitle("GitHub · @octocat · clic derecho para abrir perfil");
    expect(avatar.querySelector("img")?.getAttribute("src")).toBe("https://github.com/octocat.png?size=96");
    expect(avatar.textContent).toBe("OC");
    fireEvent.contextMenu(avatar, { clientX: 10, clientY: 10 });
    fireEvent.click(screen.getByRole("menuitem", { name: /Abrir perfil en GitHub/ }));
    expect(onOpenProfile).toHaveBeenCalledWith("https://github.com/octocat", "GitHub");
  });

  it("keeps only the initials and no menu for an author of no provider", () => {
    render(<CommitAuthorAvatar name="" email="ana@example.com" size="small" />);
    expect(document.querySelector(".commit-avatar")?.textContent).toBe("G");
    fireEvent.contextMenu(document.querySelector(".commit-avatar") as Element);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("asks for a GitLab profile once per user id and reports an unavailable one", async () => {
    shell.respondWith(() => Promise.reject("Command gitlab_get_user_profile not found"));
    render(
      <>
        <CommitAuthorAvatar name="A" email="77-ana@users.noreply.gitlab.com" size="small" />
        <CommitAuthorAvatar name="A" email="77-ana@users.noreply.gitlab.com" size="small" />
      </>,
    );
    await waitFor(() => expect(shell.calls).toHaveLength(1));
    await act(async () => undefined);
    fireEvent.contextMenu(document.querySelectorAll(".commit-avatar")[0]);
    expect(await screen.findByRole("menuitem", { name: /Perfil de GitLab no disponible/ })).toBeTruthy();
    expect(shell.calls[0]).toEqual({ cmd: "gitlab_get_user_profile", args: { userId: "77" } });
  });

  describe("without a limit, on a page that reports what is in view", () => {
    // Stands in for the page's intersection watching: the test says when the marker is in view.
    const watched: { callback: IntersectionObserverCallback; target: Element | null; live: boolean }[] = [];
    class WatchInView {
      private readonly entry: { callback: IntersectionObserverCallback; target: Element | null; live: boolean };
      constructor(callback: IntersectionObserverCallback) {
        this.entry = { callback, target: null, live: true };
        watched.push(this.entry);
      }
      observe(target: Element) {
        this.entry.target = target;
      }
      disconnect() {
        this.entry.live = false;
      }
    }
    const markerInView = (inView: boolean) => {
      const current = watched.filter((entry) => entry.live && entry.target);
      expect(current).toHaveLength(1);
      act(() => current[0].callback([{ isIntersecting: inView, target: current[0].target } as IntersectionObserverEntry], {} as IntersectionObserver));
    };
    const branches = (count: number, prefix = "feature") => Array.from({ length: count }, (_, index) => `${prefix}/${index}`);
    const chipNames = () => [...document.querySelectorAll(".ref-chips > .ref-chip")].map((chip) => chip.textContent);

    it("builds the chips a step at a time as the end of the list comes into view, all of them in the end", () => {
      vi.stubGlobal("IntersectionObserver", WatchInView);
      try {
        const total = CHIPS_PER_STEP * 2 + 5;
        const names = branches(total);
        render(<ReferenceChips references={names} currentBranch="main" remoteNames={[]} visibleLimit={null} />);
        expect(chipNames()).toEqual(names.slice(0, CHIPS_PER_STEP));
        markerInView(false);
        expect(chipNames()).toHaveLength(CHIPS_PER_STEP);
        markerInView(true);
        expect(chipNames()).toEqual(names.slice(0, CHIPS_PER_STEP * 2));
        markerInView(true);
        expect(chipNames()).toEqual(names);
        expect(document.querySelector(".ref-chips-more-below")).toBeNull();
        expect(watched.filter((entry) => entry.live)).toHaveLength(0);
        expect(screen.queryByRole("button")).toBeNull();
      } finally {
        vi.unstubAllGlobals();
        watched.length = 0;
      }
    });

    it("starts again from the first step for another commit's references", () => {
      vi.stubGlobal("IntersectionObserver", WatchInView);
      try {
        const first = branches(CHIPS_PER_STEP * 3);
        const { rerender } = render(<ReferenceChips references={first} currentBranch="main" remoteNames={[]} visibleLimit={null} />);
        markerInView(true);
        expect(chipNames()).toHaveLength(CHIPS_PER_STEP * 2);
        const second = branches(CHIPS_PER_STEP * 3, "topic");
        rerender(<ReferenceChips references={second} currentBranch="main" remoteNames={[]} visibleLimit={null} />);
        expect(chipNames()).toEqual(second.slice(0, CHIPS_PER_STEP));
        const limited = render(<ReferenceChips references={second} currentBranch="main" remoteNames={[]} visibleLimit={3} />);
        expect(limited.container.querySelectorAll(".ref-chip")).toHaveLength(3);
        expect(limited.container.querySelector(".ref-chips-more-below")).toBeNull();
      } finally {
        vi.unstubAllGlobals();
        watched.length = 0;
      }
    });
  });
});
