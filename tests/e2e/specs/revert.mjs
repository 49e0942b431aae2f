// A revert that stops on a conflict: the notice is the application's own, the conflict strip
// and the conflict alert offer to continue or abort it, and a resolution that keeps the
// current version concludes the revert instead of leaving it pending.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, openRemembered, saveScreenshot, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const read = (cwd, ...args) => execFileSync('git', args, { cwd, encoding: 'utf8' });
const pending = (repo) => {
  try {
    execFileSync('git', ['rev-parse', '-q', '--verify', 'REVERT_HEAD'], { cwd: repo, stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
};

// Three commits of f.txt: undoing the second one conflicts with the third.
function fixtureRepository() {
  const repo = join(scratchDir('revert-'), 'revertir');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Prueba Tarnwick');
  git(repo, 'config', 'user.email', 'prueba@tarnwick.invalid');
  for (const [text, subject] of [['uno\n', 'Uno'], ['dos\n', 'Dos'], ['tres\n', 'Tres']]) {
    writeFileSync(join(repo, 'f.txt'), text);
    git(repo, 'add', 'f.txt');
    git(repo, 'commit', '-q', '-m', subject);
  }
  return repo;
}

const clickButton = (driver, text, scope) =>
  driver.execute(
    `const button = Array.from(document.querySelector(arguments[1])?.querySelectorAll('button') ?? [])
       .find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
     button?.click();
     return !!button;`,
    [text, scope],
  );

async function revertStoppedOnAConflict() {
  const repo = fixtureRepository();
  const start = read(repo, 'rev-parse', 'HEAD').trim();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRemembered(driver, repo, 'revertir');
    await until(driver, 'the history row of «Dos»', `
      const row = Array.from(document.querySelectorAll('.history-row[data-hash]')).find((r) => r.querySelector('.history-subject')?.textContent === 'Dos');
      if (!row) return false;
      const box = row.getBoundingClientRect();
      if (!document.querySelector('[role=menu]'))
        row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + 10 }));
      const item = Array.from(document.querySelectorAll('[role=menuitem]')).find((i) => i.textContent.startsWith('Revertir commit') && !i.disabled);
      item?.click();
      return !!item;`);
    await waitFor('the confirmation', () => clickButton(driver, 'Revertir commit', '.confirm-dialog'));

    // The application's own notice, in the changes view, with the revert's way on.
    await until(driver, 'the notice of the stopped revert', `return document.body.textContent.includes('El revert tiene conflictos. Resuélvelos y continúa desde Cambios.')`);
    assert.ok(pending(repo));
    await until(driver, 'the revert in the conflict strip', `return document.querySelector('.conflict-strip')?.textContent.includes('Resuélvelos y continúa el revert desde Cambios.')`);
    await until(driver, 'the dialog of f.txt', `return !!document.querySelector('.conflict-dialog')`);
    await saveScreenshot(driver, 'revert-conflict-dialog');
    const page = await driver.execute(`return document.body.textContent`);
    assert.ok(!page.includes('could not revert') && !page.includes('git revert --continue'), 'no raw Git text on the page');
    assert.ok(!page.includes('Abre Cambios para revisarlos.'), 'the strip does not send the user to the view already shown');

    // The current version kept: saved, prepared, and the revert concluded from the alert.
    await waitFor('the current version used', () => clickButton(driver, 'Usar en resultado', '.conflict-dialog .conflict-pane.is-ours'));
    await waitFor('the save button', () => clickButton(driver, 'Guardar resultado', '.conflict-dialog'));
    await waitFor('the prepare button', () => clickButton(driver, 'Preparar resuelto', '.conflict-dialog'));
    await until(driver, 'the dialog to close', `return !document.querySelector('.conflict-dialog')`);
    await until(driver, 'the revert buttons', `
      const alert = document.querySelector('.conflict-alert');
      return !!alert && alert.textContent.includes('Continuar revert') && alert.textContent.includes('Abortar revert');`);
    await saveScreenshot(driver, 'revert-conflict-alert');
    await waitFor('the continue button', () => clickButton(driver, 'Continuar revert', '.conflict-alert'));
    await waitFor('the concluded revert', () => !pending(repo) && read(repo, 'log', '-1', '--format=%s').trim() === 'Revert "Dos"');
    assert.equal(read(repo, 'rev-parse', 'HEAD~1').trim(), start);
    assert.equal(read(repo, 'status', '--porcelain'), '');
    await until(driver, 'the notice of the concluded revert', `return document.body.textContent.includes('Revert completado.')`);
    await until(driver, 'the alert to go', `return !document.querySelector('.conflict-alert')`);
  } finally {
    await driver.quit();
  }
}

export const tests = [['revert: a revert stopped on a conflict is concluded from Cambios', revertStoppedOnAConflict, 150000]];
