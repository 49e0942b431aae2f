// A very long line in a side-by-side diff whose lines are not wrapped: each side keeps its
// half of the width and the line scrolls within its own side, so "Después" stays in view.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, openRemembered, saveScreenshot, showView, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';

const LONG = 15000;

function fixtureRepository() {
  const repo = join(scratchDir('long-lines-'), 'largas');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  writeFileSync(join(repo, 'largo.txt'), `uno\n${'a'.repeat(LONG)}\ntres\n`);
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  writeFileSync(join(repo, 'largo.txt'), `uno\n${'b'.repeat(LONG)}\ntres\n`);
  return repo;
}

async function longLineSideBySide() {
  const repo = fixtureRepository();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRemembered(driver, repo, 'largas');
    await showView(driver, 'Cambios');
    await until(driver, 'the diff of largo.txt side by side', `
      const file = document.querySelector('.main-view [title="largo.txt"]');
      const table = document.querySelector('.main-view .diff-table.is-split');
      // Opened once: each click on the row reads its diff again.
      if (!document.querySelector('.main-view .review-pane[aria-label="Revisión de largo.txt"]')) file?.click();
      return !!table && table.textContent.includes('bbbb');`);
    await until(driver, 'the lines unwrapped', `
      const box = Array.from(document.querySelectorAll('.main-view label')).find((l) => l.textContent.trim() === 'Ajustar líneas')?.querySelector('input');
      if (box?.checked) box.click();
      return box?.checked === false && !!document.querySelector('.main-view .diff-table.is-halves');`);
    const layout = await until(driver, 'the drawn table', `
      const scroll = document.querySelector('.main-view .diff-table.is-halves').closest('.diff-table-scroll');
      const table = scroll.querySelector('.diff-table');
      const after = Array.from(table.querySelectorAll('th')).find((th) => th.textContent.trim() === 'Después');
      const added = Array.from(table.querySelectorAll('.diff-text.is-added')).find((td) => td.textContent.length === ${LONG});
      const removed = Array.from(table.querySelectorAll('.diff-text.is-removed')).find((td) => td.textContent.length === ${LONG});
      if (!after || !added || !removed) return null;
      const box = (element) => { const r = element.getBoundingClientRect(); return { left: r.left, right: r.right, width: r.width }; };
      return { scroll: box(scroll), clientWidth: scroll.clientWidth, tableWidth: table.getBoundingClientRect().width,
               after: box(after), added: box(added), removed: box(removed), windowWidth: window.innerWidth,
               addedScrolls: added.scrollWidth > added.clientWidth, removedScrolls: removed.scrollWidth > removed.clientWidth };`);
    await saveScreenshot(driver, 'long-line-side-by-side');
    console.log(`     table ${Math.round(layout.tableWidth)} px in ${layout.clientWidth} px; "Después" at x=${Math.round(layout.after.left)}`);
    // The table fits its box; "Después" starts inside the window, in the right half.
    assert.ok(layout.tableWidth <= layout.clientWidth + 1, `the table is ${layout.tableWidth} px wide in ${layout.clientWidth} px`);
    assert.ok(layout.after.left < layout.windowWidth && layout.after.left < layout.scroll.right, `"Después" starts at ${layout.after.left}`);
    assert.ok(layout.after.left > layout.scroll.left + layout.scroll.width / 3, `"Después" starts at ${layout.after.left}`);
    // Each side's long line scrolls within its own cell, the removed one left of the added one.
    assert.ok(layout.addedScrolls && layout.removedScrolls, 'each long line scrolls within its side');
    assert.ok(layout.removed.right <= layout.added.left + 1, 'the two sides stand apart');
    assert.ok(layout.added.right <= layout.scroll.right + 1, 'the added side ends inside the table');
  } finally {
    await driver.quit();
  }
}

export const tests = [['long lines: each side of a side-by-side diff scrolls within its half', longLineSideBySide, 120000]];
