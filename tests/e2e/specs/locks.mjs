// A Git lock file left in a repository by a Git of ours that died: staging a file is refused
// with the sentence naming the lock, the notice offers its removal, which asks for a
// confirmation, and the staging goes through afterwards.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, readGit, saveScreenshot, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const read = readGit;

function fixtureRepository() {
  const repo = join(scratchDir('locks-'), 'bloqueado');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  writeFileSync(join(repo, 'a.txt'), 'uno\n');
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  writeFileSync(join(repo, 'a.txt'), 'uno\ndos\n');
  return repo;
}

// What a crash of the application while its Git ran leaves: the lock, and the run's record in
// the data folder, of a process that no longer exists.
function leaveInterruptedRun(dataHome, repo) {
  const journal = join(dataHome, 'com.mosslantern.app', 'git-runs');
  mkdirSync(journal, { recursive: true });
  const started = Math.floor(Date.now() / 1000) - 60;
  writeFileSync(join(journal, '2147483000-1.run'), `2147483000 1 ${started} running\n${repo}`);
  writeFileSync(join(repo, '.git', 'index.lock'), '');
}

const stageButton = `Array.from(document.querySelectorAll('[role=group][aria-label="Sin preparar"] li[data-path="a.txt"] button'))
  .find((b) => b.textContent.trim() === 'Preparar' && !b.disabled)`;

async function staleLockOffer() {
  const repo = fixtureRepository();
  const env = freshEnv({ HOME: scratchDir('home-') });
  leaveInterruptedRun(env.XDG_DATA_HOME, repo);
  const driver = await startMain(env);
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'bloqueado' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar')`);
    await until(driver, 'the stage button of a.txt', `
      Array.from(document.querySelectorAll('.view-switch button')).find((b) => b.textContent.trim() === 'Cambios')?.click();
      const button = ${stageButton};
      button?.click();
      return !!button;`);

    await until(driver, 'the refusal with its offer', `
      const card = document.querySelector('.toast-card.is-error');
      return !!card && card.textContent.includes('«.git/index.lock»') && card.textContent.includes('ningún proceso de Git lo tiene')
        && Array.from(card.querySelectorAll('button')).some((b) => b.textContent.trim() === 'Eliminar bloqueo');`);
    await saveScreenshot(driver, 'locks-offer');
    assert.ok(existsSync(join(repo, '.git', 'index.lock')));

    await driver.execute(`Array.from(document.querySelectorAll('.toast-card button')).find((b) => b.textContent.trim() === 'Eliminar bloqueo').click()`);
    await until(driver, 'the confirmation', `
      const dialog = document.querySelector('.confirm-dialog');
      return !!dialog && dialog.textContent.includes('Eliminar bloqueo de Git') && dialog.textContent.includes('«.git/index.lock»');`);
    await saveScreenshot(driver, 'locks-confirmation');
    assert.ok(existsSync(join(repo, '.git', 'index.lock')), 'nothing is removed before the confirmation');
    await driver.execute(`Array.from(document.querySelectorAll('.confirm-dialog button')).find((b) => b.textContent.trim() === 'Eliminar bloqueo').click()`);
    await waitFor('the lock removed', () => !existsSync(join(repo, '.git', 'index.lock')));

    await until(driver, 'the staging again', `const button = ${stageButton}; button?.click(); return !!button;`);
    await waitFor('a.txt staged', () => read(repo, 'show', ':a.txt') === 'uno\ndos\n');
  } finally {
    await driver.quit();
  }
}

export const tests = [['locks: a lock a killed Git of ours left is offered for removal', staleLockOffer, 120000]];
