// Every modal layer of the window (an element with aria-modal="true") holds the keyboard while it
// is open: it takes the focus when it appears (its [data-autofocus] element, else its first
// control, else itself) unless it already took it, Tab and Shift+Tab never leave it, and when it
// closes the focus goes back to what had it before, if nothing else took it. One watcher for the
// whole window, so every modal does the same whatever it is made of.

const MODALS = '[aria-modal="true"]';

export const MODAL_FOCUSABLE =
  'button:not(:disabled), a[href], input:not(:disabled):not([type="hidden"]), select:not(:disabled), textarea:not(:disabled), [tabindex]:not([tabindex="-1"])';

function shown(element: HTMLElement): boolean {
  return typeof element.checkVisibility === "function" ? element.checkVisibility() : true;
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

/** Starts the watcher on `doc`; answers the function that stops it. */
export function keepFocusInModals(doc: Document = document): () => void {
  // The open modals, the newest last, each with what had the focus before it opened.
  let open: { modal: HTMLElement; opener: HTMLElement | null }[] = [];
  // The last element outside every modal that had the focus.
  let lastOutside: HTMLElement | null = doc.activeElement instanceof HTMLElement && doc.activeElement !== doc.body ? doc.activeElement : null;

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
    }
  };

  const onFocusIn = (event: FocusEvent) => {
    const target = event.target;
    if (target instanceof HTMLElement && !target.closest(MODALS)) lastOutside = target;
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
  observer.observe(doc.body, { childList: true, subtree: true, attributes: true, attributeFilter: ["aria-modal"] });
  doc.addEventListener("focusin", onFocusIn, true);
  doc.addEventListener("keydown", onKeyDown, true);
  sync();
  return () => {
    observer.disconnect();
    doc.removeEventListener("focusin", onFocusIn, true);
    doc.removeEventListener("keydown", onKeyDown, true);
  };
}
