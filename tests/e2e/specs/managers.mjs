// The remote and worktree managers in the real window, on a repository whose
// origin is a local bare repository: a remote is added, renamed and removed;
// a worktree is created, opened in its own tab and removed again, which
// closes that tab; a detached worktree with a commit of its own is kept until
// a branch holds that commit.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { freshEnv } from '../app.mjs';
import { enterValue, fromPalette, git, openRemembered, pressKey, readGit, rememberShown, saveScreenshot, startMain, tabs, until, untilNoticeShown } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const read = readGit;
const remoteNames = (repo) => read(repo, 'remote').trim().split('\n').filter(Boolean);
const worktreePaths = (repo) =>
  read(repo, 'worktree', 'list', '--porcelain').split('\n').filter((line) => line.startsWith('worktree ')).map((line) => line.slice(9));

// A repository on main with a branch "feature", pushed to a bare "origin"; a second bare
// repository, "espejo", waits to be added as a remote.
function fixture() {
  const base = scratchDir('managers-');
  const origin = join(base, 'origin.git');
  const mirror = join(base, 'espejo.git');
  const repo = join(base, 'proyecto');
  for (const bare of [origin, mirror]) {
    mkdirSync(bare);
    git(bare, 'init', '-q', '--bare', '-b', 'main');
  }
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  writeFileSync(join(repo, 'README.md'), 'proyecto\n');
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  git(repo, 'branch', 'feature');
  git(repo, 'remote', 'add', 'origin', pathToFileURL(origin).href);
  git(repo, 'push', '-q', 'origin', 'main', 'feature');
  return { base, repo, mirrorUrl: pathToFileURL(mirror).href };
}


// Clicks the first enabled button under `scope` whose text (trimmed) is `text`.
const clickButton = (driver, scope, text) =>
  until(driver, `the button ${text}`, `
    const button = Array.from(document.querySelectorAll(arguments[0] + ' button')).find((b) => b.textContent.trim() === arguments[1] && !b.disabled);
    button?.click();
    return !!button;`, [scope, text]);

// Types into a field once it can be typed into, and checks that it kept what was typed.
async function fill(driver, selector, value) {
  await until(driver, `the field ${selector}`, `const field = document.querySelector(arguments[0]); return !!field && !field.disabled;`, [selector]);
  assert.equal(await enterValue(driver, selector, value), value, `what the field ${selector} kept`);
}

const card = (name) => `.remote-card[data-remote="${name}"]`;
const confirmWith = (driver, label) => clickButton(driver, '.confirm-dialog', label);

async function remotesAndWorktrees() {
  const { base, repo, mirrorUrl } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRemembered(driver, repo, 'proyecto');

    // The manager lists origin with its URLs.
    await fromPalette(driver, 'Administrar remotos');
    await until(driver, 'origin in the manager', `return document.querySelector(arguments[0] + ' .remote-url-fetch')?.textContent.startsWith('file://')`, [card('origin')]);
    assert.equal(await driver.execute(`return document.querySelector('.remote-count').textContent`), '1 remoto configurado');
    await saveScreenshot(driver, 'managers-remotes');

    // Adding: the dialog proposes "upstream"; after adding, the manager shows the new remote selected.
    await clickButton(driver, '.remote-list-head', 'Añadir remoto');
    await until(driver, 'the add dialog', `return document.querySelector('#remote-create-name')?.value === 'upstream'`);
    await fill(driver, '#remote-create-fetch', ` ${mirrorUrl} `);
    await saveScreenshot(driver, 'managers-remote-add');
    await clickButton(driver, '.remote-create-footer', 'Añadir remoto');
    await waitFor('the added remote', () => remoteNames(repo).includes('upstream'));
    assert.equal(read(repo, 'remote', 'get-url', 'upstream').trim(), mirrorUrl);
    await until(driver, 'upstream selected in the manager', `return document.querySelector(arguments[0])?.getAttribute('aria-current') === 'true'`, [card('upstream')]);

    // The settings button of a remote's node in the sidebar opens the manager on that remote.
    await driver.execute(`document.querySelector('button[aria-label="Cerrar remotos"]').click()`);
    await until(driver, 'the manager closed', `return !document.querySelector('.remote-modal')`);
    await until(driver, 'the sidebar node of origin', `
      const button = document.querySelector('.left-sidebar button[aria-label="Administrar remoto origin"]');
      button?.click();
      return !!button;`);
    await until(driver, 'origin selected in the manager', `return document.querySelector(arguments[0])?.getAttribute('aria-current') === 'true'`, [card('origin')]);
    assert.equal(await driver.execute(`return document.querySelector(arguments[0]).getAttribute('aria-current')`, [card('upstream')]), null);
    await saveScreenshot(driver, 'managers-remote-focus');

    // Editing: renaming keeps the URLs.
    await clickButton(driver, card('upstream'), 'Editar');
    await fill(driver, '.remote-edit-form input[id$="-name"]', 'espejo');
    await saveScreenshot(driver, 'managers-remote-edit');
    await clickButton(driver, '.remote-edit-form', 'Guardar cambios');
    await waitFor('the renamed remote', () => remoteNames(repo).join() === 'espejo,origin');
    assert.equal(read(repo, 'remote', 'get-url', 'espejo').trim(), mirrorUrl);
    await until(driver, 'espejo in the manager', `return !!document.querySelector(arguments[0]) && !document.querySelector('.remote-edit-form')`, [card('espejo')]);

    // Removing asks first.
    await clickButton(driver, card('espejo'), 'Quitar');
    await until(driver, 'the confirmation', `return document.querySelector('.confirm-dialog')?.textContent.includes('Se quitará «espejo» de la configuración local.')`);
    await saveScreenshot(driver, 'managers-remote-remove');
    await confirmWith(driver, 'Quitar remoto');
    await waitFor('the removed remote', () => remoteNames(repo).join() === 'origin');
    await until(driver, 'one card', `return document.querySelectorAll('.remote-card').length === 1`);
    await driver.execute(`document.querySelector('button[aria-label="Cerrar remotos"]').click()`);
    await until(driver, 'the manager closed', `return !document.querySelector('.remote-modal')`);

    // A worktree on the free branch "feature", in a folder that does not exist yet.
    const location = join(base, 'wt-feature');
    await fromPalette(driver, 'Administrar worktrees');
    await until(driver, 'the worktree list', `return document.querySelectorAll('.worktree-row').length === 1`);
    await until(driver, 'feature offered', `return document.querySelector('button[aria-label="Rama local disponible"]')?.textContent === 'feature'`);
    await fill(driver, '#worktree-location', location);
    await clickButton(driver, '.worktree-form', 'Crear worktree');
    // Git lists a worktree before it has checked its files out: the row appears once the
    // command has answered, and the files are there by then.
    await waitFor('the created worktree', () => worktreePaths(repo).includes(location));
    await until(driver, 'its row', `return document.querySelectorAll('.worktree-row').length === 2`);
    assert.ok(existsSync(join(location, 'README.md')));
    await saveScreenshot(driver, 'managers-worktrees');

    // The branch menu knows that "feature" has a worktree now.
    await driver.execute(`document.querySelector('button[aria-label="Cerrar worktrees"]').click()`);
    await until(driver, 'the worktree manager closed', `return !document.querySelector('.worktree-modal')`);
    await until(driver, 'the menu of feature', `
      const leaf = document.querySelector('.left-sidebar .branch-leaf[data-branch="feature"]');
      leaf?.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 60, clientY: 200 }));
      return !!document.querySelector('[role="menu"]');`);
    // The manager shows the new worktree from a reading of its own; the branch menu knows it once
    // the repository's lists have been read again, which may end a little later.
    await until(driver, 'the worktree known to the branch menu', `
      return Array.from(document.querySelectorAll('[role="menuitem"]')).some((entry) => entry.textContent.trim() === 'Ya tiene un worktree');`);
    const worktreeEntry = await driver.execute(`
      const item = Array.from(document.querySelectorAll('[role="menuitem"]')).find((entry) => entry.textContent.includes('worktree'));
      return item ? [item.textContent.trim(), item.disabled] : null;`);
    assert.deepEqual(worktreeEntry, ['Ya tiene un worktree', true]);
    await saveScreenshot(driver, 'managers-branch-menu-worktree');
    await pressKey(driver, 'Escape');
    await until(driver, 'the menu closed', `return !document.querySelector('[role="menu"]')`);
    await fromPalette(driver, 'Administrar worktrees');
    await until(driver, 'both rows again', `return document.querySelectorAll('.worktree-row').length === 2`);

    // Opened, it is a tab of its own.
    await clickButton(driver, `.worktree-row[data-path="${location}"]`, 'Abrir');
    await waitFor('the worktree tab', async () => (await tabs(driver)).some((tab) => tab.name === 'wt-feature' && tab.branch === 'feature' && tab.active));
    await saveScreenshot(driver, 'managers-worktree-tab');

    // Back in the main repository, removing it asks first, then closes its tab.
    await driver.execute(`Array.from(document.querySelectorAll('.repo-tab')).find((tab) => tab.querySelector('.repo-tab-name').textContent === 'proyecto').querySelector('.repo-tab-main').click()`);
    await waitFor('the main tab', async () => (await tabs(driver)).some((tab) => tab.name === 'proyecto' && tab.active));
    await fromPalette(driver, 'Administrar worktrees');
    await until(driver, 'both rows', `return document.querySelectorAll('.worktree-row').length === 2`);
    await clickButton(driver, `.worktree-row[data-path="${location}"]`, 'Eliminar');
    await until(driver, 'the removal confirmation', `return document.querySelector('.confirm-dialog')?.textContent.includes('Rama asociada: feature')`);
    await saveScreenshot(driver, 'managers-worktree-remove');
    await confirmWith(driver, 'Eliminar worktree');
    await waitFor('the removed worktree', () => !worktreePaths(repo).includes(location) && !existsSync(location));
    await until(driver, 'one row', `return document.querySelectorAll('.worktree-row').length === 1`);
    await waitFor('the worktree tab closed', async () => (await tabs(driver)).map((tab) => tab.name).join() === 'proyecto');
    assert.equal(read(repo, 'branch', '--list', 'feature').trim(), 'feature');

    // A detached worktree with a commit of its own is kept: the refusal stands beside it and
    // offers a branch at that commit, made in that worktree (the open work tree stays on its
    // branch); once the branch holds the commit the removal goes ahead.
    const detached = join(base, 'wt-suelto');
    git(repo, 'worktree', 'add', '-q', '--detach', detached);
    writeFileSync(join(detached, 'suelto.txt'), 'trabajo\n');
    git(detached, 'add', '.');
    git(detached, 'commit', '-q', '-m', 'Suelto');
    const own = read(detached, 'rev-parse', 'HEAD').trim();
    const mainBranch = read(repo, 'rev-parse', '--abbrev-ref', 'HEAD').trim();
    const mainHead = read(repo, 'rev-parse', 'HEAD').trim();
    const rowOf = `.worktree-row[data-path="${detached}"]`;
    await driver.execute(`document.querySelector('button[aria-label="Actualizar worktrees"]').click()`);
    await until(driver, 'the detached row', `return !!document.querySelector(arguments[0])`, [rowOf]);
    await clickButton(driver, rowOf, 'Eliminar');
    await until(driver, 'the refusal with its action', `
      const card = Array.from(document.querySelectorAll('.toast-card')).find((item) => item.textContent.includes('1 commit que no está en ninguna rama'));
      return card?.querySelector('.toast-action')?.getAttribute('aria-label') === 'Crear rama en este commit';`);
    assert.equal(await driver.execute(`return !!document.querySelector('.confirm-dialog')`), false);
    await until(driver, 'the refusal beside the worktree', `return document.querySelector(arguments[0] + ' [role=alert]')?.textContent.includes('1 commit que no está en ninguna rama')`, [rowOf]);
    assert.equal(await driver.execute(`return !!document.querySelector('.worktree-form [role=alert]')`), false);
    await saveScreenshot(driver, 'managers-worktree-lost-commits');
    await driver.execute(`document.querySelector('.toast-action[aria-label="Crear rama en este commit"]').click()`);
    await until(driver, 'the branch name field focused', `return document.activeElement === document.querySelector(arguments[0] + ' .worktree-keep input')`, [rowOf]);
    await fill(driver, `${rowOf} .worktree-keep input`, 'rescate');
    await rememberShown(driver, 'the notice of the branch', `return Array.from(document.querySelectorAll('.toast-card')).some((card) =>
      card.textContent.includes('Rama «rescate» creada en ' + arguments[0]) && !card.textContent.includes(arguments[1]))`, [own.slice(0, 7), own]);
    await clickButton(driver, rowOf, 'Crear rama');
    await waitFor('the branch at that commit', () => {
      try {
        return read(repo, 'rev-parse', '--verify', '-q', 'refs/heads/rescate').trim() === own;
      } catch {
        return false;
      }
    });
    await untilNoticeShown(driver, 'the notice with the short hash', 'the notice of the branch');
    await saveScreenshot(driver, 'managers-worktree-branch-kept');
    assert.equal(read(repo, 'rev-parse', '--abbrev-ref', 'HEAD').trim(), mainBranch, 'the open work tree stays on its branch');
    assert.equal(read(repo, 'rev-parse', 'HEAD').trim(), mainHead);
    assert.equal(read(detached, 'rev-parse', '--abbrev-ref', 'HEAD').trim(), 'rescate');
    assert.ok(existsSync(join(detached, 'suelto.txt')));
    await until(driver, 'the row on its branch', `return document.querySelector(arguments[0] + ' .worktree-row-label')?.textContent.startsWith('rescate') && !document.querySelector(arguments[0] + ' [role=alert]')`, [rowOf]);
    await clickButton(driver, rowOf, 'Eliminar');
    await confirmWith(driver, 'Eliminar worktree');
    await waitFor('the detached worktree removed', () => !worktreePaths(repo).includes(detached) && !existsSync(detached));
    assert.equal(read(repo, 'rev-parse', 'rescate').trim(), own);
  } finally {
    await driver.quit();
  }
}

export const tests = [['managers: remotes and worktrees', remotesAndWorktrees, 180000]];
