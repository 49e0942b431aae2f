import type { OpenExternalLink } from "./openExternalLink";

/**
 * Sends every click on a link to another site, and every `window.open`,
 * through the allow-listed opener instead of the web view. Returns the
 * function that undoes it.
 */
export function interceptExternalLinks(openExternalLink: OpenExternalLink, target: Window = window): () => void {
  const onClick = (event: MouseEvent) => {
    const anchor = (event.target as Element | null)?.closest?.("a[href]") as HTMLAnchorElement | null;
    if (!anchor) return;
    let url: URL;
    try {
      url = new URL(anchor.getAttribute("href") ?? "", target.location.href);
    } catch {
      event.preventDefault();
      return;
    }
    if (url.origin === target.location.origin) return;
    event.preventDefault();
    const label = anchor.textContent?.trim() || url.href;
    void openExternalLink(url.href, label);
  };
  const originalOpen = target.open;
  target.document.addEventListener("click", onClick, true);
  target.open = ((url?: string | URL) => {
    if (url !== undefined) void openExternalLink(String(url), String(url));
    return null;
  }) as typeof target.open;
  return () => {
    target.document.removeEventListener("click", onClick, true);
    target.open = originalOpen;
  };
}
