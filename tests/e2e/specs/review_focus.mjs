// The review of a working-tree file keeps the keyboard after "Preparar líneas (1)": the button
// goes once its line is staged, the focus stays in the review, and Escape closes it.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, openRemembered, readGit, saveScreenshot, startMain, typeKey, until } from '../main_window.mjs';
import { commitFile } from '../repositories.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const ESCAPE_KEY = '\uE00C';

// b.txt with two lines added in the work tree.
function fixture() {
  const repo = join(scratchDir('review-'), 'revision');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  commitFile(repo, 'b.txt', 'uno\ntres\n', 'Inicio');
  writeFileSync(join(repo, 'b.txt'), 'uno\ndos\ntres\ncuatro\n');
  return repo;
}

async function focusKeptAfterStagingLines() {
  const repo = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRemembered(driver, repo, 'revision');
    // The working-tree entry of the history, then b.txt in the review window.
    await until(driver, 'the working-tree panel', `
      const entry = document.querySelector('.history-wip')?.closest('[role=option]');
      if (entry?.getAttribute('aria-selected') !== 'true') entry?.click();
      const file = document.querySelector('.working-tree-panel [role=group][aria-label="Sin preparar"] button[title="b.txt"]');
      file?.click();
      return !!file;`);
    await until(driver, 'the review of b.txt', `return !!document.querySelector('.diff-modal')?.textContent.includes('cuatro')`);
    await until(driver, 'the line «cuatro» chosen', `
      const box = document.querySelector('.diff-modal input[aria-label="Seleccionar línea 4"]');
      if (box && !box.checked && !box.disabled) box.click();
      return !!box?.checked;`);
    // "Preparar líneas (1)" pressed from the keyboard's focus, as a click leaves it.
    await until(driver, '«Preparar líneas (1)» pressed', `
      const button = Array.from(document.querySelectorAll('.diff-modal .diff-hunk-toolbar button')).find((b) => b.textContent.trim() === 'Preparar líneas (1)' && !b.disabled);
      if (!button) return false;
      button.focus();
      button.click();
      return true;`);
    await waitFor('the staged line', () => readGit(repo, 'show', ':b.txt') === 'uno\ntres\ncuatro\n');
    await until(driver, 'the button gone', `return !Array.from(document.querySelectorAll('.diff-modal button')).some((b) => b.textContent.trim().startsWith('Preparar líneas'))`);
    await saveScreenshot(driver, 'review-focus-after-staging');
    const focus = await until(driver, 'the focus in the review', `
      const modal = document.querySelector('.diff-modal');
      return modal && modal.contains(document.activeElement) ? document.activeElement.className || document.activeElement.tagName : null;`);
    assert.ok(focus, 'the focus left the review');
    await typeKey(driver, ESCAPE_KEY);
    await until(driver, 'the review closed by Escape', `return !document.querySelector('.diff-modal')`);
  } finally {
    await driver.quit();
  }
}

export const tests = [['review focus: the review keeps the keyboard after staging its lines', focusKeptAfterStagingLines, 120000]];
