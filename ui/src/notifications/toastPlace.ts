// Where the toast card sits. Without a modal dialog, in the workspace: the first corner or edge,
// in a fixed order (the bottom corner above the status bar first), where the whole card covers
// none of the workspace's controls and fields that show (a card that stays until it is
// dismissed, a failure that offers its next step or a sentence that says what to do, none of
// its rows and texts either); where none is clear, the card takes room of its own: the
// workspace ends above it (the shell's --mlq-toast-room, frame.css), the card spans the band's
// whole width (so its text takes as few lines as it can and nothing is left blank beside it),
// and it keeps that room until it goes. Elsewhere without a dialog (the home view): the first
// clear place, else its title line where it covers the fewest controls. With a dialog open:
// the first corner or edge, in a fixed order, where the card hides none of the dialog's
// heading, description, texts (its paragraphs, its own error and status lines, the texts a
// pane shows) and controls, so a large dialog's title, what it says, its footer buttons and
// close button stay in sight and clickable; where only the card's title line fits clear of
// them, the card shows that line alone (its message stays in the notification centre). A box
// of the dialog that scrolls its controls is kept clear as a whole, else what shows of it now.
// Where nothing fits (a dialog as large as the window), the card is held out of sight, its
// timer stopped, until a place clears: the notice is in the notification centre meanwhile. A
// dialog that scrolls places the card again, since what shows of it has moved.
//
// The title line is never cut: it widens the card, as far as the window allows, to hold the
// title on one line, and takes the lines the title wraps to where even that is too narrow.

import { useLayoutEffect, useState, type RefObject } from "react";

export const TOAST_PLACES = ["bottom-end", "top-end", "top-start", "bottom-start", "top-center", "bottom-center"] as const;
export type ToastPlace = (typeof TOAST_PLACES)[number];

/** The region's distances from the shell's edges, in the shell's pixels (notifications.css). */
export const TOAST_MARGIN = { side: 16, top: 12, bottom: 42 } as const;

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Where a card of `width` × `height` lands at `place` in `shell`; all in window pixels. */
export function placedBox(place: ToastPlace, shell: Box, width: number, height: number, zoom: number): Box {
  const side = TOAST_MARGIN.side * zoom;
  const left = place.endsWith("end") ? shell.right - side - width : place.endsWith("start") ? shell.left + side : (shell.left + shell.right - width) / 2;
  const top = place.startsWith("top") ? shell.top + TOAST_MARGIN.top * zoom : shell.bottom - TOAST_MARGIN.bottom * zoom - height;
  return { left, top, right: left + width, bottom: top + height };
}

const overlap = (a: Box, b: Box) => Math.max(0, Math.min(a.right, b.right) - Math.max(a.left, b.left)) * Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top));

/** The first place whose card covers none of `controls`, or null when every place covers one. */
export function clearToastPlace(shell: Box, width: number, height: number, zoom: number, controls: readonly Box[]): ToastPlace | null {
  return TOAST_PLACES.find((place) => !controls.some((control) => overlap(placedBox(place, shell, width, height, zoom), control) > 0)) ?? null;
}

/** The place whose card covers the fewest of `controls` (the first such in the fixed order). */
export function leastCoveringPlace(shell: Box, width: number, height: number, zoom: number, controls: readonly Box[]): ToastPlace {
  const covered = (place: ToastPlace) => controls.filter((control) => overlap(placedBox(place, shell, width, height, zoom), control) > 0).length;
  return TOAST_PLACES.reduce((best, place) => (covered(place) < covered(best) ? place : best));
}

const CONTROLS = "button, input, select, textarea, a[href], summary, [role='button'], [role='tab'], [tabindex]:not([tabindex='-1'])";
/** What the workspace shows to be read: list rows and texts. */
const WORKSPACE_CONTENT = "[role='option'], [role='row'], li, p, pre, h1, h2, h3, h4";
/** What the card leaves clear in the workspace: its controls and fields (not its list rows). */
const WORKSPACE_CONTROLS = "button, input, select, textarea, a[href], summary, [role='button'], [role='tab'], [contenteditable='true']";
/**
 * Texts of a dialog the card must leave readable: headings, the labels of controls, paragraphs,
 * preformatted text (the versions a conflict editor's panes show) and the dialog's own alert and
 * status lines.
 */
const DIALOG_TEXTS = "h1, h2, h3, [role='heading'], label, p, pre, [role='alert'], [role='status']";

export interface ToastLayout {
  place: ToastPlace;
  /** Only the card's title line fits clear of the dialog. */
  titleOnly: boolean;
  /** No place is clear of the dialog: the card waits out of sight. */
  held: boolean;
  /** The card lies in room of its own, which the workspace leaves free above the status bar. */
  docked: boolean;
  /** The width, in the shell's pixels, that the title line takes to show the title whole; none: the card's own. */
  width?: number;
}

const UNPLACED: ToastLayout = { place: TOAST_PLACES[0], titleOnly: false, held: false, docked: false };
const DOCKED: ToastLayout = { place: "bottom-end", titleOnly: false, held: false, docked: true };
/** The room a docked card takes: its height, and 12 px above it and below it (the region's 42 px less the status bar's 30). */
const ROOM_GAP = 24;
const fullHeights = new WeakMap<HTMLElement, number>();

/** The open modal dialog on top (the last one in the page), if any. */
function topModal(): HTMLElement | null {
  const modals = document.querySelectorAll<HTMLElement>("[aria-modal='true'], dialog[open]");
  return modals.length > 0 ? modals[modals.length - 1] : null;
}

/** The dialog's heading, the elements that name and describe it, and its texts. */
function dialogTexts(modal: HTMLElement): HTMLElement[] {
  const named = ["aria-labelledby", "aria-describedby"]
    .flatMap((key) => (modal.getAttribute(key) ?? "").split(/\s+/))
    .map((id) => (id === "" ? null : document.getElementById(id)))
    .filter((element): element is HTMLElement => element !== null);
  return [...named, ...modal.querySelectorAll<HTMLElement>(DIALOG_TEXTS)];
}

/**
 * The dialog's boxes that scroll controls: a control scrolled out of sight comes back anywhere
 * in its box, so the whole box is kept clear as if it were one.
 */
function scrollingBoxes(modal: HTMLElement): HTMLElement[] {
  return [modal, ...modal.querySelectorAll<HTMLElement>("*")].filter(
    (element) =>
      element.scrollHeight > element.clientHeight + 1 &&
      /auto|scroll/.test(getComputedStyle(element).overflowY) &&
      element.querySelector(CONTROLS) !== null,
  );
}

const shownBoxes = (elements: readonly HTMLElement[]) =>
  elements.map((element) => element.getBoundingClientRect()).filter((box) => box.width > 0 && box.height > 0);

/**
 * The workspace's elements of `selector` the user sees now: those whose centre is their own (or
 * under the card), not those scrolled out of their list's sight or under another layer.
 */
function workspaceShown(shell: HTMLElement, card: HTMLElement, selector: string): HTMLElement[] {
  return Array.from(shell.querySelectorAll<HTMLElement>(selector)).filter((control) => {
    if (card.contains(control)) return false;
    const box = control.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return false;
    const hit = document.elementFromPoint?.(box.left + box.width / 2, box.top + box.height / 2) ?? control;
    return control.contains(hit) || card.contains(hit);
  });
}

/**
 * The width of `title`'s text on one line, in window pixels, from the lines it is laid out on
 * now (each break left out a space, given back as half an em); 0 where nothing is laid out.
 */
function oneLineWidth(title: HTMLElement): number {
  const range = document.createRange();
  if (typeof range.getClientRects !== "function") return 0;
  let width = 0;
  let pieces = 0;
  const walker = document.createTreeWalker(title, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    range.selectNodeContents(node);
    for (const box of Array.from(range.getClientRects())) {
      if (box.width <= 0) continue;
      width += box.width;
      pieces += 1;
    }
  }
  if (width === 0) return 0;
  const em = Number.parseFloat(getComputedStyle(title).fontSize) || 0;
  const scale = title.offsetWidth > 0 ? title.getBoundingClientRect().width / title.offsetWidth : 1;
  return width + pieces * (em / 2) * scale;
}

/** The card's own width, without the width its title line was given. */
function ownWidth(card: HTMLElement): number {
  const given = card.style.width;
  if (given === "") return card.getBoundingClientRect().width;
  card.style.width = "";
  const width = card.getBoundingClientRect().width;
  card.style.width = given;
  return width;
}

/**
 * The card's title line: its width and height in window pixels, wide enough for the title on
 * one line where the shell allows, else as tall as the lines the title wraps to.
 */
function titleLine(card: HTMLElement, own: number, shellBox: DOMRect, zoom: number): { width: number; height: number } {
  const titleElement = card.querySelector<HTMLElement>(".toast-title");
  const oneLine = titleElement ? Number.parseFloat(getComputedStyle(titleElement).lineHeight) * zoom : Number.NaN;
  const lineHeight = Number.isFinite(oneLine) ? oneLine : (titleElement?.getBoundingClientRect().height ?? card.getBoundingClientRect().height);
  const buttons = Math.max(0, ...Array.from(card.querySelectorAll<HTMLElement>("button")).map((button) => button.getBoundingClientRect().height));
  if (!titleElement) return { width: own, height: Math.max(lineHeight, buttons) + 22 * zoom };
  // What the card takes besides its title (its icon, its buttons, its padding).
  const beside = Math.max(0, card.getBoundingClientRect().width - titleElement.getBoundingClientRect().width);
  const text = oneLineWidth(titleElement);
  // As wide as the card may be: the shell less 36 px (notifications.css).
  const widest = Math.max(own, shellBox.width - 36 * zoom);
  const wanted = text > 0 ? text + 1 + beside : own;
  const width = Math.min(widest, Math.max(own, wanted));
  const lines = text > 0 && wanted > width ? Math.ceil((text + 1) / Math.max(1, width - beside)) : 1;
  return { width, height: Math.max(lines * lineHeight, buttons) + 22 * zoom };
}

/**
 * `stays`: the card stays until it is dismissed; `docked`: it has taken room of its own before,
 * which it keeps.
 */
function placeNow(card: HTMLElement, stays: boolean, docked: boolean): ToastLayout {
  const modal = topModal();
  const shell = card.closest<HTMLElement>(".app-shell") ?? document.querySelector<HTMLElement>(".app-shell");
  if (!shell) return UNPLACED;
  const shellBox = shell.getBoundingClientRect();
  const zoom = shell.offsetWidth > 0 ? shellBox.width / shell.offsetWidth : 1;
  const texts = modal ? shownBoxes(dialogTexts(modal)) : [];
  const controls = shownBoxes(modal ? Array.from(modal.querySelectorAll<HTMLElement>(CONTROLS)) : workspaceShown(shell, card, WORKSPACE_CONTROLS));
  const scrolling = modal ? shownBoxes(scrollingBoxes(modal)) : [];
  const size = card.getBoundingClientRect();
  // The card's whole height, as it was before it showed its title line alone, and its own width.
  const shown = card.classList.contains("is-title-only") ? fullHeights.get(card) ?? size.height : size.height;
  fullHeights.set(card, shown);
  const own = ownWidth(card);
  if (!modal && shell.classList.contains("is-workspace")) {
    // In the workspace a card lies over nothing the user uses (nor, when it stays, reads): where
    // it is clear of them, else in room of its own, its sentence whole.
    if (docked) return DOCKED;
    const whole = clearToastPlace(shellBox, own, shown, zoom, controls);
    const covers = (place: ToastPlace) =>
      shownBoxes(workspaceShown(shell, card, WORKSPACE_CONTENT)).some((box) => overlap(placedBox(place, shellBox, own, shown, zoom), box) > 0);
    if (whole !== null && !(stays && covers(whole))) return { place: whole, titleOnly: false, held: false, docked: false };
    return DOCKED;
  }
  const line = titleLine(card, own, shellBox, zoom);
  const widened = line.width > own + 0.5 ? { width: line.width / zoom } : {};
  // What the card keeps clear of: the texts, the controls and the boxes that scroll controls;
  // then, in a dialog that scrolls as a whole, what shows of its texts and controls now.
  for (const avoided of [[...texts, ...controls, ...scrolling], [...texts, ...controls]]) {
    const whole = clearToastPlace(shellBox, own, shown, zoom, avoided);
    if (whole) return { place: whole, titleOnly: false, held: false, docked: false };
    const titleLinePlace = clearToastPlace(shellBox, line.width, line.height, zoom, avoided);
    if (titleLinePlace) return { place: titleLinePlace, titleOnly: true, held: false, docked: false, ...widened };
  }
  // Outside the workspace no notice is held out of sight: its title line goes where it covers
  // the fewest controls, and the whole notice stays in the notification centre.
  if (!modal) return { place: leastCoveringPlace(shellBox, line.width, line.height, zoom, controls), titleOnly: true, held: false, docked: false, ...widened };
  return { place: TOAST_PLACES[0], titleOnly: false, held: true, docked: false };
}

/** Gives a docked card of `height` window pixels its room in the workspace, or takes the room back (null). */
function setRoom(card: HTMLElement, height: number | null): void {
  const shell = card.closest<HTMLElement>(".app-shell") ?? document.querySelector<HTMLElement>(".app-shell");
  if (!shell) return;
  if (height === null) {
    shell.style.removeProperty("--mlq-toast-room");
    return;
  }
  const zoom = shell.offsetWidth > 0 ? shell.getBoundingClientRect().width / shell.offsetWidth : 1;
  shell.style.setProperty("--mlq-toast-room", `${Math.ceil(height / zoom) + ROOM_GAP}px`);
}

/**
 * The place of the card shown as `key` (null: none shown), kept up as dialogs open, close and
 * scroll; `stays`: the card stays until it is dismissed, and may take room of its own.
 */
export function useToastPlace(card: RefObject<HTMLElement | null>, key: string | null, stays = false): ToastLayout {
  const [place, setPlace] = useState<ToastLayout>(UNPLACED);
  useLayoutEffect(() => {
    if (key === null) return;
    let frame = 0;
    let docked = false;
    let stopped = false;
    const element = card.current;
    const placeAgain = () => {
      if (!stopped && card.current) {
        const next = placeNow(card.current, stays, docked);
        if (next.docked) {
          docked = true;
          setRoom(card.current, fullHeights.get(card.current) ?? card.current.getBoundingClientRect().height);
        }
        setPlace((current) =>
          current.place === next.place &&
          current.titleOnly === next.titleOnly &&
          current.held === next.held &&
          current.docked === next.docked &&
          Math.abs((current.width ?? 0) - (next.width ?? 0)) < 0.5
            ? current
            : next,
        );
      }
    };
    const update = () => {
      frame = 0;
      placeAgain();
    };
    const later = () => {
      if (frame === 0) frame = requestAnimationFrame(update);
    };
    update();
    // A dialog that opens or closes, or grows its footer, while the card is shown.
    const observer = typeof MutationObserver === "function" ? new MutationObserver(later) : null;
    observer?.observe(document.body, { childList: true, subtree: true });
    // The card itself grows or shrinks (its whole message after its title line, a new text, the
    // band of its room): its room follows before the frame is painted, never a frame late.
    const sized = typeof ResizeObserver === "function" && element ? new ResizeObserver(placeAgain) : null;
    if (element) sized?.observe(element);
    window.addEventListener("resize", later);
    // A dialog that scrolls brings other fields and headings where the card is: scrolls do not
    // bubble, so any box's scroll is caught on its way down.
    const scroll = { capture: true, passive: true } as const;
    document.addEventListener("scroll", later, scroll);
    return () => {
      stopped = true;
      cancelAnimationFrame(frame);
      observer?.disconnect();
      sized?.disconnect();
      window.removeEventListener("resize", later);
      document.removeEventListener("scroll", later, scroll);
      if (docked && element) setRoom(element, null);
    };
  }, [card, key, stays]);
  return key === null ? UNPLACED : place;
}
