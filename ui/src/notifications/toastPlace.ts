// Where the toast card sits. Without a modal dialog: the first corner or edge, in a fixed order
// (the bottom corner above the status bar first), where the card covers none of the workspace's
// controls and fields that show; where only its title line fits clear of them, that line alone;
// where nothing fits, that line where it covers the fewest of them. A card that stays until it
// is dismissed (a failure that offers its next step, a sentence that says what to do) and would
// lie over the workspace's rows, texts or controls takes room of its own instead: the workspace
// ends above it (the shell's --mlq-toast-room, frame.css), and it keeps that room until it goes. With one open: the first corner or edge,
// in a fixed order, where the card hides none of the dialog's heading, description, texts
// (its paragraphs, its own error and status lines, the texts a pane shows) and controls, so a
// large dialog's title, what it says, its footer buttons and close button stay in sight and
// clickable; where only the card's title line fits clear of them, the card shows that line
// alone (its message stays in the notification centre). A box of the dialog that scrolls its
// controls is kept clear as a whole, else what shows of it now. Where nothing fits (a dialog
// as large as the window), the card is held out of sight, its timer stopped, until a place
// clears: the notice is in the notification centre meanwhile. A dialog that scrolls places the
// card again, since what shows of it has moved.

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
}

const UNPLACED: ToastLayout = { place: TOAST_PLACES[0], titleOnly: false, held: false, docked: false };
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
  // The card's whole height, as it was before it showed its title line alone.
  const shown = card.classList.contains("is-title-only") ? fullHeights.get(card) ?? size.height : size.height;
  fullHeights.set(card, shown);
  if (!modal && stays && shell.classList.contains("is-workspace")) {
    // A card that stays lies over nothing the user reads or uses: in room of its own, else where it is clear.
    const whole = clearToastPlace(shellBox, size.width, shown, zoom, controls);
    const content = () => shownBoxes(workspaceShown(shell, card, WORKSPACE_CONTENT));
    if (docked || whole === null || content().some((box) => overlap(placedBox(whole, shellBox, size.width, shown, zoom), box) > 0)) {
      return { place: "bottom-end", titleOnly: false, held: false, docked: true };
    }
  }
  // One line of the title (a long one wraps in the whole card, never in the title line alone).
  const titleElement = card.querySelector<HTMLElement>(".toast-title");
  const oneLine = titleElement ? Number.parseFloat(getComputedStyle(titleElement).lineHeight) * zoom : Number.NaN;
  const title = Number.isFinite(oneLine) ? oneLine : (titleElement?.getBoundingClientRect().height ?? size.height);
  const lineHeight = Math.max(title, ...Array.from(card.querySelectorAll<HTMLElement>("button")).map((button) => button.getBoundingClientRect().height));
  const line = lineHeight + 22 * zoom;
  // What the card keeps clear of: the texts, the controls and the boxes that scroll controls;
  // then, in a dialog that scrolls as a whole, what shows of its texts and controls now.
  for (const avoided of [[...texts, ...controls, ...scrolling], [...texts, ...controls]]) {
    const whole = clearToastPlace(shellBox, size.width, shown, zoom, avoided);
    if (whole) return { place: whole, titleOnly: false, held: false, docked: false };
    const titleLine = clearToastPlace(shellBox, size.width, line, zoom, avoided);
    if (titleLine) return { place: titleLine, titleOnly: true, held: false, docked: false };
  }
  // The workspace never holds a notice out of sight: its title line goes where it covers the
  // fewest controls, and the whole notice stays in the notification centre.
  if (!modal) return { place: leastCoveringPlace(shellBox, size.width, line, zoom, controls), titleOnly: true, held: false, docked: false };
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
    const element = card.current;
    const update = () => {
      frame = 0;
      if (card.current) {
        const next = placeNow(card.current, stays, docked);
        if (next.docked) {
          docked = true;
          setRoom(card.current, fullHeights.get(card.current) ?? card.current.getBoundingClientRect().height);
        }
        setPlace((current) =>
          current.place === next.place && current.titleOnly === next.titleOnly && current.held === next.held && current.docked === next.docked ? current : next,
        );
      }
    };
    const later = () => {
      if (frame === 0) frame = requestAnimationFrame(update);
    };
    update();
    // A dialog that opens or closes, or grows its footer, while the card is shown.
    const observer = typeof MutationObserver === "function" ? new MutationObserver(later) : null;
    observer?.observe(document.body, { childList: true, subtree: true });
    // The card itself grows or shrinks (its whole message after its title line, a new text):
    // its room follows.
    const sized = typeof ResizeObserver === "function" && element ? new ResizeObserver(later) : null;
    if (element) sized?.observe(element);
    window.addEventListener("resize", later);
    // A dialog that scrolls brings other fields and headings where the card is: scrolls do not
    // bubble, so any box's scroll is caught on its way down.
    const scroll = { capture: true, passive: true } as const;
    document.addEventListener("scroll", later, scroll);
    return () => {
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
