// Every modal layer of the window (an element with aria-modal="true") holds the keyboard while it
// is open: it takes the focus when it appears (its [data-autofocus] element, else its first
// control, else itself) unless it already took it, Tab and Shift+Tab never leave it, and when it
// closes the focus goes back to what had it before, if nothing else took it. A control of the
// open modal that goes away, or is disabled or hidden, while it has the focus (a button its own
// action removes) hands the focus to the modal itself, never to the page behind: its keys
// (Escape) still work, and Tab goes on from its first control. One watcher for the whole window,
// so every modal does the same whatever it is made of.

const MODALS = '[aria-modal="true"]';

export const MODAL_FOCUSABLE =
  'button:not(:disabled), a[href], input:not(:disabled):not([type="hidden"]), select:not(:disabled), textarea:not(:disabled), [tabindex]:not([tabindex="-1"])';

function shown(element: HTMLElement): boolean {
  return typeof element.checkVisibility === "function" ? element.checkVisibility() : element.closest("[hidden]") === null;
}

/** The controls of `modal` Tab goes through, in order. */
export function modalControls(modal: HTMLElement): HTMLElement[] {
  return Array.from(modal.querySelectorAll<HTMLElement>(MODAL_FOCUSABLE))
    .filter(shown)
    .sort((a, b) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
}

function focusInto(modal: HTMLElement, last = false) {
  const wanted = last ? null : modal.querySelector<HTMLElement>("[data-autofocus]");
  const controls = modalControls(modal);
  const target = wanted ?? (last ? controls[controls.length - 1] : controls[0]);
  if (target) {
    target.focus({ preventScroll: false });
    return;
  }
  if (!modal.hasAttribute("tabindex")) modal.setAttribute("tabindex", "-1");
  modal.focus();
}

const focusLost = (doc: Document) => doc.activeElement === null || doc.activeElement === doc.body;

/** Whether the control that had the focus can no longer keep it: gone, disabled or hidden. */
function unusable(control: HTMLElement): boolean {
  if (!control.isConnected) return true;
  if (control.matches(":disabled")) return true;
  return !shown(control);
}

/** Focuses the modal itself, without moving what it shows. */
function focusModal(modal: HTMLElement) {
  if (!modal.hasAttribute("tabindex")) modal.setAttribute("tabindex", "-1");
  modal.focus({ preventScroll: true });
}

/** Starts the watcher on `doc`; answers the function that stops it. */
export function keepFocusInModals(doc: Document = document): () => void {
  // The open modals, the newest last, each with what had the focus before it opened.
  let open: { modal: HTMLElement; opener: HTMLElement | null }[] = [];
  // The last element outside every modal that had the focus.
  let lastOutside: HTMLElement | null = doc.activeElement instanceof HTMLElement && doc.activeElement !== doc.body ? doc.activeElement : null;
  // The last control inside a modal that had the focus, with its modal.
  let lastInside: { modal: HTMLElement; control: HTMLElement } | null = null;

  const top = () => open[open.length - 1]?.modal ?? null;

  const sync = () => {
    const present = Array.from(doc.querySelectorAll<HTMLElement>(MODALS));
    const closed = open.filter((entry) => !present.includes(entry.modal) || !entry.modal.isConnected);
    open = open.filter((entry) => !closed.includes(entry));
    const added = present.filter((modal) => !open.some((entry) => entry.modal === modal));
    for (const modal of added) {
      const active = doc.activeElement;
      const focused = active instanceof HTMLElement && active !== doc.body && active.isConnected && !modal.contains(active) ? active : null;
      open.push({ modal, opener: focused ?? lastOutside });
    }
    const now = top();
    if (added.length > 0 && now && !now.contains(doc.activeElement)) focusInto(now);
    if (closed.length > 0 && focusLost(doc)) {
      const back = closed.map((entry) => entry.opener).find((opener) => opener?.isConnected && (!now || now.contains(opener)));
      if (back) back.focus({ preventScroll: true });
      else if (now) focusInto(now);
      return;
    }
    // The modal stays, the control that had the focus went (or can no longer be used, where the
    // browser leaves the focus on it): the focus stays with the modal.
    if (!now) return;
    const active = doc.activeElement;
    const stranded = focusLost(doc)
      ? lastInside?.modal === now && unusable(lastInside.control)
      : active instanceof HTMLElement && active !== now && now.contains(active) && unusable(active);
    if (stranded) {
      lastInside = null;
      focusModal(now);
    }
  };

  const onFocusIn = (event: FocusEvent) => {
    const target = event.target;
    if (!(target instanceof HTMLElement)) return;
    const modal = target.closest<HTMLElement>(MODALS);
    if (modal) lastInside = { modal, control: target };
    else lastOutside = target;
  };

  // A control blurred by being disabled or hidden changes nothing the observer watches: the
  // check runs once the blur has settled where the focus went.
  const onFocusOut = (event: FocusEvent) => {
    if (event.relatedTarget === null && event.target instanceof HTMLElement && event.target.closest(MODALS)) queueMicrotask(sync);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Tab" || event.defaultPrevented) return;
    sync();
    const modal = top();
    if (!modal) return;
    const controls = modalControls(modal);
    const active = doc.activeElement;
    if (!(active instanceof HTMLElement) || !modal.contains(active)) {
      event.preventDefault();
      focusInto(modal, event.shiftKey);
      return;
    }
    if (controls.length === 0) {
      event.preventDefault();
      return;
    }
    const first = controls[0];
    const last = controls[controls.length - 1];
    if (event.shiftKey && (active === first || active === modal)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && active === last) {
      event.preventDefault();
      first.focus();
    }
  };

  const observer = new MutationObserver(sync);
  observer.observe(doc.body, { childList: true, subtree: true, attributes: true, attributeFilter: ["aria-modal", "disabled", "hidden"] });
  doc.addEventListener("focusin", onFocusIn, true);
  doc.addEventListener("focusout", onFocusOut, true);
  doc.addEventListener("keydown", onKeyDown, true);
  sync();
  return () => {
    observer.disconnect();
    doc.removeEventListener("focusin", onFocusIn, true);
    doc.removeEventListener("focusout", onFocusOut, true);
    doc.removeEventListener("keydown", onKeyDown, true);
  };
}
