// Shared by the benchmarks that time the real window: small statistics, and opening the
// measured repository afresh from its recent card.
import { sleep, waitFor } from '../tests/e2e/webdriver.mjs';

const sorted = (xs) => [...xs].sort((a, b) => a - b);
export const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
export const quantile = (xs, q) => sorted(xs)[Math.min(xs.length - 1, Math.floor(q * xs.length))];
export const ms = (x) => `${x.toFixed(1)} ms`;

// Frame times while scrolling: median, p95, max and how many went over 50 ms.
export function frameSummary(frames) {
  return `frame time median ${ms(median(frames))}, p95 ${ms(quantile(frames, 0.95))}, max ${ms(Math.max(...frames))}; frames over 50 ms: ${frames.filter((x) => x > 50).length}`;
}

// A fresh page on the start page's one recent card: the open repository is closed first (but
// for the first load), so the page does not restore it by itself.
export async function freshPageOnRecentCard(driver, first) {
  if (!first) {
    await driver.execute(`document.querySelector('.repo-tab-close').click()`);
    await waitFor('the start page', () => driver.execute(`return document.querySelectorAll('.recent-card-main').length === 1`), 20000);
    await sleep(500);
  }
  await driver.execute('window.__stalePage = true; location.reload()');
  await waitFor('the recent card', () => driver.execute(
    `return !window.__stalePage && document.querySelectorAll('.recent-card-main').length === 1`), 20000);
}
