// Actions of the frame that must reach their screens (the notification centre's follow-ups,
// the stash view) and repository tabs whose folder went away.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, pressKey, rememberShown, saveScreenshot, startMain, tabs, typeInPalette, untilNoticeShown } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const GONE = 'El repositorio seleccionado ya no está disponible.';

function repository(base, name) {
  const folder = join(base, name);
  execFileSync('mkdir', ['-p', folder]);
  git(folder, 'init', '-q', '-b', 'main');
  writeFileSync(join(folder, 'README.md'), `# ${name}\n`);
  git(folder, 'add', 'README.md');
  git(folder, 'commit', '-q', '-m', `Inicio de ${name}`);
  return folder;
}

// A repository with one stash and a merge stopped on two conflicted files, a.txt and b.txt.
function conflictedRepository(base) {
  const folder = repository(base, 'gamma');
  for (const file of ['a.txt', 'b.txt']) writeFileSync(join(folder, file), 'base\n');
  git(folder, 'add', '.');
  git(folder, 'commit', '-q', '-m', 'Archivos base');
  git(folder, 'switch', '-q', '-c', 'otra');
  for (const file of ['a.txt', 'b.txt']) writeFileSync(join(folder, file), 'otra\n');
  git(folder, 'commit', '-q', '-am', 'Cambio en otra');
  git(folder, 'switch', '-q', 'main');
  for (const file of ['a.txt', 'b.txt']) writeFileSync(join(folder, file), 'main\n');
  git(folder, 'commit', '-q', '-am', 'Cambio en main');
  writeFileSync(join(folder, 'README.md'), '# gamma apartado\n');
  git(folder, 'stash', 'push', '-q', '-m', 'apartado');
  assert.throws(() => git(folder, 'merge', 'otra'));  // stops on the conflicts
  return folder;
}

// Stores a workspace whose tabs are these repositories, the one `active` in front.
async function storeTabs(driver, roots, active) {
  const { ok } = await driver.invoke('load_workspace_state', {});
  const state = typeof ok === 'string' ? JSON.parse(ok) : ok;
  const saved = await driver.invoke('save_workspace_state', {
    state: {
      ...state,
      repositoryTabs: roots.map((root) => ({ root, name: root.split('/').pop(), branch: 'main' })),
      activeRepositoryPath: active,
    },
  });
  assert.ok(!('error' in saved), JSON.stringify(saved));
}

const clickText = (driver, css, text) =>
  driver.execute(
    `const found = Array.from(document.querySelectorAll(arguments[0])).find((node) => node.textContent.trim() === arguments[1]);
     if (found) found.click();
     return !!found;`,
    [css, text],
  );
const shows = (driver, css) => driver.execute(`return !!document.querySelector(arguments[0])`, [css]);

async function notificationActionsAndStash() {
  const gamma = conflictedRepository(scratchDir('actions-'));
  const env = freshEnv();
  const driver = await startMain(env);
  try {
    // A notice about Git whose follow-up checks Git again.
    await driver.execute(
      `localStorage.setItem('mosslantern.notification-center.v1', JSON.stringify([{ id: 'git-1', type: 'error',
         title: 'Git no respondió', occurredAt: Date.now(), status: 'unread', active: false,
         action: { kind: 'configure-git', label: 'Revisar Git' } }]))`,
    );
    assert.ok((await driver.invoke('remember_repository', { path: gamma, name: 'gamma' })).ok);
    await driver.execute('location.reload()');
    await waitFor('the recent card', () => driver.execute(`return document.querySelectorAll('.recent-card-main').length === 1`));
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await waitFor('the workspace', () => shows(driver, '.app-shell.is-workspace .command-bar'));

    // "Resolver conflictos" opens the first conflicted file in the conflict editor.
    await waitFor('the notification centre', async () => {
      if (!(await shows(driver, '.notification-popover'))) await driver.execute(`document.querySelector('button[title="Notificaciones"]').click()`);
      return shows(driver, '.notification-popover');
    });
    await waitFor('the conflicts notice', () => clickText(driver, '.notification-popover button', 'Resolver conflictos'));
    await waitFor('the conflict editor on a.txt', () =>
      driver.execute(`return document.querySelector('.conflict-dialog #conflict-dialog-title')?.textContent === 'a.txt'`));
    assert.equal(await driver.execute(`return document.querySelector('.conflict-nav span')?.textContent`), '1 de 2 archivos en conflicto');
    await saveScreenshot(driver, 'actions-conflict-editor');
    await driver.execute(`document.querySelector('.conflict-dialog button[aria-label="Cerrar"]').click()`);
    await waitFor('the conflict editor to close', async () => !(await shows(driver, '.conflict-dialog')));

    // "Revisar Git" (configure-git) checks Git again and says how it stands: ready, or where to
    // look when the check itself cannot answer.
    await driver.execute(`document.querySelector('button[title="Notificaciones"]').click()`);
    await rememberShown(driver, 'the Git report', `return new RegExp(arguments[0]).test(document.querySelector('.toast-card')?.textContent ?? '')`,
      [/git version .* está listo para trabajar\.|No se pudo comprobar Git\. Abre Ajustes > Git\./.source]);
    await waitFor('the Git notice', () => clickText(driver, '.notification-popover button', 'Revisar Git'));
    await untilNoticeShown(driver, 'the Git report', 'the Git report');
    await saveScreenshot(driver, 'actions-git-report');

    // The command bar's Stash shows the stash view with the stash.
    await driver.execute(`Array.from(document.querySelectorAll('nav[aria-label="Controles del repositorio"] button')).find((b) => b.textContent.trim() === 'Stash').click()`);
    await waitFor('the stash view', () => driver.execute(`return document.querySelector('.stashes-count')?.textContent === '1 stash'`));
    await saveScreenshot(driver, 'actions-stash-view');

    // So does the palette's "Abrir stash", from the history.
    await clickText(driver, 'button', 'Historial');
    await waitFor('the history', async () => !(await shows(driver, '.stashes-header')));
    await pressKey(driver, 'k', { ctrlKey: true });
    await waitFor('the palette', () => shows(driver, '.command-palette'));
    await waitFor('Abrir stash in the palette', async () => {
      const found = await driver.execute(`return !!document.querySelector('.palette-item.is-active')?.textContent.includes('Abrir stash')`);
      if (!found) await typeInPalette(driver, 'Abrir stash');
      return found;
    });
    await pressKey(driver, 'Enter');
    await waitFor('the stash view from the palette', () => shows(driver, '.stashes-header'));
  } finally {
    await driver.quit();
  }
}

async function goneRepositoryFolders() {
  const base = scratchDir('gone-');
  const alpha = repository(base, 'alpha');
  const beta = repository(base, 'beta');
  const env = freshEnv();
  let driver = await startMain(env);
  try {
    await waitFor('the home view', () => shows(driver, '.app-shell.is-home'));
    await storeTabs(driver, [alpha, beta], alpha);
    assert.ok((await driver.invoke('remember_repository', { path: beta, name: 'beta' })).ok);
  } finally {
    await driver.quit();
  }

  // beta's folder moves while Tarnwick is closed; its restored tab says so as soon as it is chosen.
  renameSync(beta, join(base, 'beta-movido'));
  driver = await startMain(env);
  try {
    await waitFor('alpha restored', () => shows(driver, '.app-shell.is-workspace'));
    await waitFor('the tabs to be enabled', () => driver.execute(`return !document.querySelector('.repo-tab-main').disabled`));
    // Before any opening of it, the palette names beta unavailable and offers to forget it.
    await pressKey(driver, 'k', { ctrlKey: true });
    await waitFor('the palette', () => shows(driver, '.command-palette'));
    await typeInPalette(driver, 'beta');
    await waitFor('beta unavailable in the palette', () => driver.execute(`
      const items = Array.from(document.querySelectorAll('.command-palette .palette-item')).map((item) => item.textContent);
      return items.some((text) => text.includes('No disponible · ' + arguments[0])) && items.some((text) => text.includes('Quitar de recientes'));`, [beta]));
    await saveScreenshot(driver, 'actions-palette-moved-folder');
    await pressKey(driver, 'Escape');
    await waitFor('the palette closed', async () => !(await shows(driver, '.command-palette')));
    await clickText(driver, '.repo-tab-main', 'betamain');
    await waitFor('the reason on beta', () =>
      driver.execute(`return document.querySelector('.repository-unavailable [role="alert"]')?.textContent === arguments[0]`, [GONE]));
    assert.equal(await driver.execute(`return document.querySelectorAll('[class*="skeleton"]').length`), 0);
    assert.deepEqual((await tabs(driver)).map((tab) => [tab.name, tab.active]), [['alpha', false], ['beta', true]]);
    await saveScreenshot(driver, 'actions-moved-folder');

    // Its ways out: forget it, then close its tab.
    await clickText(driver, '.repository-unavailable button', 'Quitar de recientes');
    await waitFor('beta forgotten', async () => {
      const { ok } = await driver.invoke('list_saved_repositories', {});
      return Array.isArray(ok) && ok.length === 0;
    });
    await clickText(driver, '.repository-unavailable button', 'Cerrar pestaña');
    await waitFor('alpha alone and open', async () => {
      const list = await tabs(driver);
      return list.length === 1 && list[0].active && (await shows(driver, '.app-shell.is-workspace'));
    });

    // alpha's folder is deleted while it is open: its tab says so instead of an empty repository.
    execFileSync('rm', ['-rf', alpha]);
    await waitFor('the reason on alpha', () =>
      driver.execute(`return document.querySelector('.repository-unavailable [role="alert"]')?.textContent === arguments[0]`, [GONE]));
    assert.equal(await shows(driver, '.app-shell.is-workspace'), false);
    await saveScreenshot(driver, 'actions-deleted-folder');
    await clickText(driver, '.repository-unavailable button', 'Cerrar pestaña');
    await waitFor('the home view without tabs', async () => (await tabs(driver)).length === 0 && (await shows(driver, '.app-shell.is-home')));

    // The creation dialog's tip about its local destination, which Escape hides alone.
    await clickText(driver, 'button', 'Crear repositorio');
    await waitFor('the creation dialog', () => shows(driver, '.repository-action-modal.create'));
    await driver.execute(`document.querySelector('button[aria-label="Información sobre el destino"]').click()`);
    await waitFor('the destination tip', () =>
      driver.execute(`return document.querySelector('.action-info-popup')?.textContent.startsWith('Solo en este equipo')`));
    await saveScreenshot(driver, 'actions-destination-tip');
    await pressKey(driver, 'Escape');
    await waitFor('the tip to close', async () => !(await shows(driver, '.action-info-popup')));
    assert.equal(await shows(driver, '.repository-action-modal.create'), true);
  } finally {
    await driver.quit();
  }
}

export const tests = [
  ['actions: notification follow-ups and the stash view', notificationActionsAndStash, 120000],
  ['actions: repository folders that went away', goneRepositoryFolders, 120000],
];
