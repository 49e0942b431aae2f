/**
 * The interface zoom the shell is scaled by (1 when none is set). Boxes measured in the window
 * are divided by it to place things in the shell's own pixels.
 */
export function zoomFactor(): number {
  const shell = document.querySelector<HTMLElement>(".app-shell");
  const value = shell ? Number.parseFloat(getComputedStyle(shell).getPropertyValue("--mlq-ui-zoom")) : Number.NaN;
  return Number.isFinite(value) && value > 0 ? value : 1;
}
