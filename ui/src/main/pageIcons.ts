// The window's icons: the SVG icon and the older format for shells that
// cannot draw SVG. Both are files of the interface itself, so nothing is
// fetched from elsewhere; the version query makes a changed icon load anew.

export const PAGE_ICONS: readonly { rel: string; type?: string; href: string }[] = [
  { rel: "icon", type: "image/svg+xml", href: "/favicon.svg?v=4" },
  { rel: "alternate icon", href: "/favicon.ico?v=4" },
];

/** Puts the icon links into the page's head once; links the page already has are kept. */
export function installPageIcons(doc: Document = document): void {
  for (const icon of PAGE_ICONS) {
    const present = Array.from(doc.head.querySelectorAll<HTMLLinkElement>("link[rel]")).some(
      (link) => link.getAttribute("rel") === icon.rel && link.getAttribute("href") === icon.href,
    );
    if (present) continue;
    const link = doc.createElement("link");
    link.rel = icon.rel;
    if (icon.type) link.type = icon.type;
    link.href = icon.href;
    doc.head.appendChild(link);
  }
}
