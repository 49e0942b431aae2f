// While a menu is open, no tooltip of the page is drawn over it. The web view draws an element's
// title as a tooltip where the pointer rests, and a menu opens where the pointer is: the row it
// was opened on would lay its tooltip over the menu's items. The titles outside the menu are set
// aside while it is open (those that appear or change meanwhile too) and given back when it closes.

/** Where an element's title waits while a menu is open. */
export const QUIET_TITLE = "data-quiet-title";

/** Sets aside every title of `doc` outside `menu`, until the function it answers is called. */
export function quietTitlesOutside(menu: HTMLElement, doc: Document = document): () => void {
  const quieted = new Set<Element>();
  const quiet = (element: Element) => {
    if (menu.contains(element)) return;
    const title = element.getAttribute("title");
    if (title === null) return;
    element.setAttribute(QUIET_TITLE, title);
    element.removeAttribute("title");
    quieted.add(element);
  };
  const quietWithin = (node: Node) => {
    if (!(node instanceof Element)) return;
    quiet(node);
    node.querySelectorAll("[title]").forEach(quiet);
  };
  quietWithin(doc.body);
  const observer = new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === "attributes") quiet(record.target as Element);
      else record.addedNodes.forEach(quietWithin);
    }
  });
  observer.observe(doc.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["title"] });
  return () => {
    observer.disconnect();
    for (const element of quieted) {
      const title = element.getAttribute(QUIET_TITLE);
      element.removeAttribute(QUIET_TITLE);
      // A title set again meanwhile is the newer one.
      if (title !== null && !element.hasAttribute("title")) element.setAttribute("title", title);
    }
  };
}
