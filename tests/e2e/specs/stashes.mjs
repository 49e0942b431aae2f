// The stashes of the sidebar: each row shows its reference and its message
// (or "Sin mensaje"), two stashes with one message are two rows, and the
// "Más acciones" menu applies, applies and drops, and drops a stash.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, openRemembered, readGit, rememberNotice, saveScreenshot, startMain, until, untilNoticeShown } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const read = readGit;
const stashList = (repo) => read(repo, 'stash', 'list', '--format=%gd|%gs').trim().split('\n').filter(Boolean);

// A repository on main with three stashes, newest first: stash@{0} without a
// message (c.txt), stash@{1} and stash@{2} both "wip" (b.txt and a.txt).
function fixtureRepository() {
  const repo = join(scratchDir('stashes-'), 'guardados');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  for (const name of ['a.txt', 'b.txt', 'c.txt']) writeFileSync(join(repo, name), 'base\n');
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  for (const name of ['a.txt', 'b.txt']) {
    writeFileSync(join(repo, name), `cambio en ${name}\n`);
    git(repo, 'stash', 'push', '-q', '-m', 'wip');
  }
  writeFileSync(join(repo, 'c.txt'), 'cambio en c.txt\n');
  const created = execFileSync('git', ['-c', 'user.name=Tarnwick', '-c', 'user.email=dev@tarnwick.invalid', 'stash', 'create'], { cwd: repo, encoding: 'utf8' }).trim();
  git(repo, 'stash', 'store', '-m', '', created);
  git(repo, 'checkout', '-q', '--', 'c.txt');
  assert.deepEqual(stashList(repo), ['stash@{0}|', 'stash@{1}|On main: wip', 'stash@{2}|On main: wip']);
  return repo;
}


// The sidebar's stash rows as [reference, message].
const sidebarRows = (driver) =>
  driver.execute(`return Array.from(document.querySelectorAll('.left-sidebar .sidebar-stash')).map((row) => [
    row.querySelector('.sidebar-stash-reference')?.textContent, row.querySelector('.sidebar-stash-message')?.textContent])`);

// Opens the "Más acciones" menu of the row of `reference` and clicks the item `label`.
async function runFromMenu(driver, reference, label) {
  await until(driver, `the menu of ${reference}`, `
    const row = Array.from(document.querySelectorAll('.left-sidebar .sidebar-stash'))
      .find((item) => item.querySelector('.sidebar-stash-reference')?.textContent === arguments[0]);
    if (!document.querySelector('[role=menu]')) row?.querySelector('button[aria-label="Más acciones"]')?.click();
    const menu = document.querySelector('[role=menu]');
    return !!menu && menu.getAttribute('aria-label') === 'Stash local' && menu.textContent.includes(arguments[0]);`, [reference]);
  await until(driver, `the item ${label}`, `
    const item = Array.from(document.querySelectorAll('[role=menu] [role=menuitem]')).find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
    item?.click();
    return !!item;`, [label]);
}

// Opens the sidebar's Stashes section, folded at first, until it lists `count` stashes.
const openStashesSection = (driver, count) =>
  until(driver, 'the stashes section open', `
    const head = Array.from(document.querySelectorAll('.left-sidebar .sidebar-section-head')).find((b) => b.textContent.includes('Stashes'));
    if (head?.getAttribute('aria-expanded') === 'false') head.click();
    return head?.getAttribute('aria-expanded') === 'true' && document.querySelectorAll('.left-sidebar .sidebar-stash').length === arguments[0];`, [count]);

async function sidebarStashes() {
  const repo = fixtureRepository();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRemembered(driver, repo, 'guardados');

    // The section is folded at first; opened, it lists the three stashes.
    await openStashesSection(driver, 3);
    assert.deepEqual(await sidebarRows(driver), [
      ['stash@{0}', 'Sin mensaje'],
      ['stash@{1}', 'On main: wip'],
      ['stash@{2}', 'On main: wip'],
    ]);
    await saveScreenshot(driver, 'stashes-sidebar');

    // Applying keeps the stash.
    await rememberNotice(driver, 'Stash aplicado. Sigue disponible en la lista.');
    await runFromMenu(driver, 'stash@{1}', 'Aplicar stash');
    await waitFor('the applied stash', () => readFileSync(join(repo, 'b.txt'), 'utf8') === 'cambio en b.txt\n');
    assert.equal(stashList(repo).length, 3);
    await untilNoticeShown(driver, 'the result notice', 'Stash aplicado. Sigue disponible en la lista.');

    // Applying and dropping the other "wip" stash: the row of that reference goes.
    await runFromMenu(driver, 'stash@{2}', 'Aplicar y quitar');
    await waitFor('the popped stash', () => readFileSync(join(repo, 'a.txt'), 'utf8') === 'cambio en a.txt\n' && stashList(repo).length === 2);
    await until(driver, 'two rows', `return document.querySelectorAll('.left-sidebar .sidebar-stash').length === 2`);
    assert.deepEqual(await sidebarRows(driver), [
      ['stash@{0}', 'Sin mensaje'],
      ['stash@{1}', 'On main: wip'],
    ]);

    // Dropping asks first.
    await runFromMenu(driver, 'stash@{0}', 'Eliminar stash');
    await until(driver, 'the confirmation', `return document.querySelector('.confirm-dialog')?.textContent.includes('Se eliminará stash@{0}.')`);
    await saveScreenshot(driver, 'stashes-drop-confirmation');
    await until(driver, 'the confirm button', `
      const button = Array.from(document.querySelectorAll('.confirm-dialog button')).find((b) => b.textContent.trim() === 'Eliminar stash' && !b.disabled);
      button?.click();
      return !!button;`);
    await waitFor('the dropped stash', () => stashList(repo).join() === 'stash@{0}|On main: wip');
    await until(driver, 'one row', `return document.querySelectorAll('.left-sidebar .sidebar-stash').length === 1`);
    assert.deepEqual(await sidebarRows(driver), [['stash@{0}', 'On main: wip']]);
    await saveScreenshot(driver, 'stashes-sidebar-after');
  } finally {
    await driver.quit();
  }
}

// A stash whose staged line no longer applies to the index (a commit made since changed a line
// of its context), with a new file staged beside it.
function stagedPartConflictRepository() {
  const repo = join(scratchDir('stash-index-'), 'preparados');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  writeFileSync(join(repo, 'c.txt'), '1\n2\n3\n4\n5\n6\n7\n8\n');
  git(repo, 'add', 'c.txt');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  writeFileSync(join(repo, 'c.txt'), 'preparado\n2\n3\n4\n5\n6\n7\n8\n');
  writeFileSync(join(repo, 'n.txt'), 'nuevo\n');
  git(repo, 'add', 'c.txt', 'n.txt');
  git(repo, 'stash', 'push', '-q', '-m', 'preparado');
  writeFileSync(join(repo, 'c.txt'), '1\n2\n3\notro\n5\n6\n7\n8\n');
  git(repo, 'commit', '-q', '-a', '-m', 'Otro');
  return repo;
}

// Git refuses to restore the staged part: the refusal is said in Spanish and the window offers
// applying every change unstaged; confirmed, "Aplicar y quitar" applies it so and drops the stash.
async function stagedPartRefusedThenAppliedWithoutIt() {
  const repo = stagedPartConflictRepository();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRemembered(driver, repo, 'preparados');
    await openStashesSection(driver, 1);

    await rememberNotice(driver, 'La parte preparada de stash@{0} choca con el estado actual del índice y Git no aplicó nada. El stash se conserva.');
    await runFromMenu(driver, 'stash@{0}', 'Aplicar y quitar');
    await until(driver, 'the offer to apply without the staged part', `
      const dialog = document.querySelector('.confirm-dialog');
      return !!dialog && dialog.textContent.includes('Aplicar sin la parte preparada')
        && dialog.textContent.includes('Git no puede restaurar la parte preparada de stash@{0} sobre el índice actual.')
        && dialog.textContent.includes('El stash se quitará de la lista solo si se aplica sin conflictos.');`);
    await untilNoticeShown(driver, 'the refusal in Spanish', 'La parte preparada de stash@{0} choca con el estado actual del índice y Git no aplicó nada. El stash se conserva.');
    assert.equal(read(repo, 'status', '--porcelain'), '', 'nothing applied before the confirmation');
    assert.equal(stashList(repo).length, 1);
    await saveScreenshot(driver, 'stashes-without-staged-part');
    await rememberNotice(driver, 'Stash aplicado con sus cambios sin preparar y eliminado de la lista.');
    await until(driver, 'the confirm button', `
      const button = Array.from(document.querySelectorAll('.confirm-dialog button')).find((b) => b.textContent.trim() === 'Aplicar sin preparar' && !b.disabled);
      button?.click();
      return !!button;`);
    await waitFor('the stash applied unstaged and dropped', () => read(repo, 'status', '--porcelain') === ' M c.txt\nA  n.txt\n' && stashList(repo).length === 0);
    assert.equal(readFileSync(join(repo, 'c.txt'), 'utf8'), 'preparado\n2\n3\notro\n5\n6\n7\n8\n');
    await untilNoticeShown(driver, 'the result notice', 'Stash aplicado con sus cambios sin preparar y eliminado de la lista.');
    await until(driver, 'no rows', `return document.querySelectorAll('.left-sidebar .sidebar-stash').length === 0 && !document.querySelector('.confirm-dialog')`);
    await saveScreenshot(driver, 'stashes-applied-without-staged-part');
  } finally {
    await driver.quit();
  }
}

export const tests = [
  ['stashes: sidebar rows and their menu', sidebarStashes, 120000],
  ['stashes: a stash whose staged part conflicts is applied without it once confirmed', stagedPartRefusedThenAppliedWithoutIt, 120000],
];
