// The conflict alert and the conflict editor ask before staging a file that still holds Git's
// conflict markers: cancelling leaves it unstaged, confirming stages it as it is.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, readGit, saveScreenshot, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const read = readGit;

// A repository stopped on a conflict in a.txt by cherry-picking `conflicting`.
function fixtureRepository() {
  const repo = join(scratchDir('markers-'), 'marcadores');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Ana Prueba');
  git(repo, 'config', 'user.email', 'ana@example.invalid');
  writeFileSync(join(repo, 'a.txt'), 'uno\ndos\ntres\n');
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  git(repo, 'checkout', '-q', '-b', 'otra');
  writeFileSync(join(repo, 'a.txt'), 'uno\ndos en otra\ntres\n');
  git(repo, 'commit', '-q', '-am', 'Cambio en otra');
  const conflicting = read(repo, 'rev-parse', 'HEAD').trim();
  git(repo, 'checkout', '-q', 'main');
  writeFileSync(join(repo, 'a.txt'), 'uno\ndos en main\ntres\n');
  git(repo, 'commit', '-q', '-am', 'Cambio en main');
  return { repo, conflicting };
}

const clickButton = (driver, text, scope = 'body') =>
  driver.execute(
    `const button = Array.from(document.querySelector(arguments[1])?.querySelectorAll('button') ?? [])
       .find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
     if (!button) return false;
     button.click();
     return true;`,
    [text, scope],
  );

async function stagingWithMarkersIsConfirmed() {
  for (const zoom of [100, 140]) {
    const { repo, conflicting } = fixtureRepository();
    const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
    try {
      assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'marcadores' })).ok);
      await driver.execute(`location.reload()`);
      await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
      await driver.execute(`document.querySelector('.recent-card-main').click()`);
      await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar')`);
      await driver.execute(`document.querySelector('.app-shell').style.setProperty('--mlq-ui-zoom', arguments[0])`, [String(zoom / 100)]);
      await waitFor('the changes view', () => clickButton(driver, 'Cambios', '.view-switch'));
      const picked = await driver.invoke('cherry_pick_commit', { repoPath: repo, commitHash: conflicting });
      assert.ok(picked.error, 'the cherry-pick stops on the conflict');
      await until(driver, 'the conflict alert', `return !!document.querySelector('.conflict-alert [role=group]')`);

      // The conflict alert's own "Preparar resuelto" asks the same question.
      await waitFor('the alert prepare button', () => clickButton(driver, 'Preparar resuelto', '.conflict-alert'));
      await until(driver, 'the alert confirmation', `return document.querySelector('.confirm-dialog')?.textContent.includes('«a.txt» todavía contiene un bloque de marcadores de conflicto (líneas 2-6)')`);
      await saveScreenshot(driver, `conflict-markers-alert-${zoom}`);
      await waitFor('the cancel button', () => clickButton(driver, 'Cancelar', '.confirm-dialog'));
      await until(driver, 'the alert confirmation gone', `return !document.querySelector('.confirm-dialog')`);
      assert.match(read(repo, 'status', '--porcelain', '--', 'a.txt'), /^UU a\.txt/, 'still unmerged after the alert');

      await waitFor('the resolve button', () => clickButton(driver, 'Resolver', '.conflict-alert'));
      await until(driver, 'the dialog', `return document.querySelector('.conflict-dialog textarea')?.value.includes('<<<<<<<')`);

      await waitFor('the prepare button', () => clickButton(driver, 'Preparar resuelto', '.conflict-dialog'));
      await until(driver, 'the confirmation', `return document.querySelector('.confirm-dialog')?.textContent.includes('todavía contiene un bloque de marcadores de conflicto (líneas 2-6)')`);
      await saveScreenshot(driver, `conflict-markers-${zoom}`);
      await waitFor('the cancel button', () => clickButton(driver, 'Cancelar', '.confirm-dialog'));
      await until(driver, 'the confirmation gone', `return !document.querySelector('.confirm-dialog') && !!document.querySelector('.conflict-dialog')`);
      assert.match(read(repo, 'status', '--porcelain', '--', 'a.txt'), /^UU a\.txt/, 'still unmerged');

      await waitFor('the prepare button again', () => clickButton(driver, 'Preparar resuelto', '.conflict-dialog'));
      await waitFor('the confirm button', () => clickButton(driver, 'Preparar con marcadores', '.confirm-dialog'));
      await until(driver, 'the dialog to close', `return !document.querySelector('.conflict-dialog')`);
      assert.match(read(repo, 'show', ':a.txt'), /<<<<<<< /, 'staged as it was, on purpose');
    } finally {
      await driver.quit();
    }
  }
}

export const tests = [['The conflict alert and editor confirm before staging a file that still holds conflict markers', stagingWithMarkersIsConfirmed, 180000]];
