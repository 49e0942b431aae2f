// A large dialog (the worktree manager) fits the window, and a toast shown while it is open hides
// none of its controls (its form's buttons in the bottom corner especially), at 1180 × 760 and
// 1024 × 700, 100 and 140 % zoom.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { fromPalette, git, painted, saveScreenshot, setWindowSize, setZoom, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

function fixtureRepository() {
  const repo = join(scratchDir('toast-'), 'avisos');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  writeFileSync(join(repo, 'a.txt'), 'uno\n');
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  git(repo, 'branch', 'otra');
  return repo;
}

// The controls of the open dialog the toast card covers, by name.
const COVERED = `
  const card = document.querySelector('.toast-card');
  const modals = document.querySelectorAll('[aria-modal="true"]');
  const modal = modals[modals.length - 1];
  if (!card || !modal) return ['no toast or no dialog'];
  const c = card.getBoundingClientRect();
  return Array.from(modal.querySelectorAll('button, input, select, textarea, a[href]'))
    .filter((control) => {
      const r = control.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && r.left < c.right && r.right > c.left && r.top < c.bottom && r.bottom > c.top;
    })
    .map((control) => control.getAttribute('aria-label') || control.textContent.trim());`;

async function toastBesideDialog(percent) {
  const repo = fixtureRepository();
  const env = freshEnv({ HOME: scratchDir('home-') });
  const driver = await startMain(env);
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'avisos' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar') && !document.querySelector('.loading-overlay')`);
    await setZoom(driver, percent);
    for (const [width, height] of [[1180, 760], [1024, 700]]) {
      await setWindowSize(driver, width, height);
      // Fetch's toast (a repository without remotes), then at once the worktree manager over it; made
      // again whenever the toast has gone before it could be read.
      let covered = [];
      await waitFor(`the toast clear of the dialog's controls at ${width}×${height}, ${percent} %`, async () => {
        covered = await driver.execute(COVERED);
        if (covered.length === 1 && covered[0] === 'no toast or no dialog') {
          const step = await driver.execute(`
            const dialog = document.querySelector('[aria-modal="true"]');
            const toast = document.querySelector('.toast-card');
            const fetch = Array.from(document.querySelectorAll('.command-bar button')).find((b) => b.textContent.trim() === 'Fetch' && !b.disabled);
            if (dialog && !toast) document.querySelector('button[aria-label="Cerrar worktrees"]')?.click();
            else if (!dialog && !toast) fetch?.click();
            return !dialog && !!toast;`);
          if (step) await fromPalette(driver, 'Administrar worktrees');
          await painted(driver);
          covered = await driver.execute(COVERED);
        }
        return covered.length === 0;
      }).catch(() => {});
      await saveScreenshot(driver, `toast-dialog-${width}x${height}-${percent}`);
      assert.deepEqual(covered, [], `${width}×${height} at ${percent} %: the toast covers ${covered.join(', ')}`);
      const outside = await driver.execute(`
        const modals = document.querySelectorAll('[aria-modal="true"]');
        const r = modals[modals.length - 1].getBoundingClientRect();
        return r.left < 0 || r.top < 0 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5;`);
      assert.equal(outside, false, `${width}×${height} at ${percent} %: the dialog reaches outside the window`);
      await until(driver, 'the dialog and the toast closed', `
        document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
        document.querySelector('button[aria-label="Cerrar worktrees"]')?.click();
        return !document.querySelector('[aria-modal="true"]') && !document.querySelector('.toast-card');`);
    }
  } finally {
    await driver.quit();
  }
}

export const tests = [100, 140].map((percent) => [`dialogs: a large dialog fits the window and a toast hides none of its controls at ${percent} % zoom`, () => toastBesideDialog(percent), 200000]);
