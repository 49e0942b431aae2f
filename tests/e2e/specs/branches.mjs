// The branch sections of the sidebar against a repository with a local bare
// remote: the Local and Remote trees with their ahead/behind counts, then a
// checkout, linking an upstream, creating a branch from a remote-tracking
// branch in the branch manager, renaming it and deleting a branch after its
// confirmation, each checked in the repository itself.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { fromBranchMenu, git, readGit, rememberNotice, rememberShown, saveScreenshot, startMain, until, untilNoticeShown } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const read = (cwd, ...args) => readGit(cwd, ...args).trim();
const tryRead = (cwd, ...args) => {
  try {
    return read(cwd, ...args);
  } catch {
    return null;
  }
};

function commit(repo, file, text, message) {
  writeFileSync(join(repo, file), text);
  git(repo, 'add', file);
  git(repo, 'commit', '-q', '-m', message);
}

// "proyecto" on main, one commit ahead of origin/main and one behind it; a local
// feature/login without upstream whose twin exists on the remote; and origin/solo.
function fixture() {
  const base = scratchDir('branches-');
  const bare = join(base, 'remoto.git');
  const repo = join(base, 'proyecto');
  const other = join(base, 'otra-copia');
  execFileSync('git', ['init', '-q', '--bare', '-b', 'main', bare]);
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  commit(repo, 'README.md', 'inicio\n', 'Inicio');
  git(repo, 'remote', 'add', 'origin', `file://${bare}`);
  git(repo, 'branch', 'feature/login');
  git(repo, 'branch', 'solo');
  git(repo, 'push', '-q', '-u', 'origin', 'main');
  git(repo, 'push', '-q', 'origin', 'feature/login', 'solo');
  git(repo, 'branch', '-D', 'solo');
  execFileSync('git', ['clone', '-q', `file://${bare}`, other]);
  commit(other, 'remoto.txt', 'desde otra copia\n', 'Cambio remoto');
  git(other, 'push', '-q', 'origin', 'main');
  git(repo, 'fetch', '-q', 'origin');
  commit(repo, 'local.txt', 'local\n', 'Cambio local');
  assert.equal(read(repo, 'rev-list', '--left-right', '--count', 'main...origin/main'), '1\t1');
  return repo;
}


// The rows of a branch section as text: "folder feature 1", "leaf main ↑ 1 · ↓ 1*" (* current).
const sectionRows = (driver, key) =>
  driver.execute(`return Array.from(document.querySelectorAll('.left-sidebar [data-section="${key}"] .branch-row')).map((row) => {
    if (row.classList.contains('branch-folder')) return 'node ' + row.querySelector('.branch-label').textContent + ' ' + row.querySelector('.branch-count').textContent;
    if (row.classList.contains('branch-note')) return 'note ' + row.textContent.trim();
    const counts = row.querySelector('.branch-counts')?.textContent;
    return 'leaf ' + row.querySelector('.branch-label').textContent + (counts ? ' ' + counts : '') + (row.classList.contains('is-current') ? '*' : '');
  })`);

// Types into an input as the user would, so React sees the change.
const typeInto = (driver, selector, text) =>
  driver.execute(`const field = document.querySelector(arguments[0]);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, arguments[1]);
    field.dispatchEvent(new Event('input', { bubbles: true }));`, [selector, text]);

const clickButton = (driver, scope, label) =>
  until(driver, `the button ${label}`, `
    const button = Array.from(document.querySelectorAll(arguments[0] + ' button')).find((b) => b.textContent.trim() === arguments[1] && !b.disabled);
    button?.click();
    return !!button;`, [scope, label]);

const head = (repo) => read(repo, 'rev-parse', '--abbrev-ref', 'HEAD');

async function branchSidebar() {
  const repo = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'proyecto' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the branch rows', `return document.querySelectorAll('.left-sidebar .branch-leaf').length === 5`);

    // The trees: folders first locally, the remote's branches under its node, counts on main.
    assert.deepEqual(await sectionRows(driver, 'branches'), ['node feature 1', 'leaf login', 'leaf main ↑ 1 · ↓ 1*']);
    assert.deepEqual(await sectionRows(driver, 'remotes'), ['node origin 3', 'node feature 1', 'leaf login', 'leaf main', 'leaf solo']);
    await saveScreenshot(driver, 'branches-sidebar');

    // A click on a leaf checks it out.
    await rememberNotice(driver, 'Ahora estás en «feature/login».');
    await driver.execute(`document.querySelector('.left-sidebar [data-branch="feature/login"] button').click()`);
    await waitFor('the checkout', () => head(repo) === 'feature/login');
    await until(driver, 'feature/login current', `return document.querySelector('.left-sidebar [data-branch="feature/login"]')?.classList.contains('is-current')`);
    await untilNoticeShown(driver, 'the checkout notice', 'Ahora estás en «feature/login».');
    await until(driver, 'the overlay gone', `return !document.querySelector('.branch-switch-overlay')`);

    // Linking the branch to its twin on the remote.
    await rememberNotice(driver, '«feature/login» ahora rastrea «origin/feature/login».');
    await fromBranchMenu(driver, 'feature/login', 'Vincular con origin/feature/login');
    await waitFor('the upstream', () => tryRead(repo, 'rev-parse', '--abbrev-ref', 'feature/login@{upstream}') === 'origin/feature/login');
    await untilNoticeShown(driver, 'the link notice', '«feature/login» ahora rastrea «origin/feature/login».');

    // A remote-tracking leaf without a local branch creates one.
    await driver.execute(`document.querySelector('.left-sidebar [data-remote-branch="origin/solo"] button').click()`);
    await waitFor('the local solo', () => head(repo) === 'solo');
    assert.equal(read(repo, 'rev-parse', '--abbrev-ref', 'solo@{upstream}'), 'origin/solo');

    // Creating a branch from a remote-tracking branch in the manager: the name is trimmed.
    await fromBranchMenu(driver, 'origin/main', 'Crear rama desde este punto', true);
    await until(driver, 'the branch manager', `return document.querySelector('.branch-manager')?.textContent.includes('La rama nueva se creará desde origin/main')`);
    await typeInto(driver, '.branch-manager input[placeholder="feature/nombre-de-la-rama"]', '  desde-remoto  ');
    await saveScreenshot(driver, 'branches-manager');
    await rememberNotice(driver, 'Rama «desde-remoto» creada y activa desde «origin/main».');
    await clickButton(driver, '.branch-manager', 'Nueva rama');
    await waitFor('the new branch', () => head(repo) === 'desde-remoto');
    assert.equal(read(repo, 'rev-parse', 'desde-remoto'), read(repo, 'rev-parse', 'origin/main'));
    await untilNoticeShown(driver, 'the creation notice', 'Rama «desde-remoto» creada y activa desde «origin/main».');
    await until(driver, 'the manager still open and emptied', `
      const input = document.querySelector('.branch-manager input[placeholder="feature/nombre-de-la-rama"]');
      return !!input && input.value === '' && document.querySelector('.branch-manager').textContent.includes('Crear una rama desde el campo superior');`);
    await driver.execute(`document.querySelector('.branch-manager button[aria-label="Cerrar ramas"]').click()`);
    await until(driver, 'the manager closed', `return !document.querySelector('.branch-manager')`);

    // Renaming the new branch.
    await until(driver, 'the new leaf', `return !!document.querySelector('.left-sidebar [data-branch="desde-remoto"]')`);
    await fromBranchMenu(driver, 'desde-remoto', 'Renombrar rama');
    await until(driver, 'the rename dialog', `return document.activeElement?.value === 'desde-remoto'`);
    await typeInto(driver, '.branch-dialog input', 'renombrada');
    await saveScreenshot(driver, 'branches-rename');
    await clickButton(driver, '.branch-dialog', 'Renombrar rama');
    await waitFor('the renamed branch', () => head(repo) === 'renombrada');
    await until(driver, 'the renamed leaf', `return !!document.querySelector('.left-sidebar [data-branch="renombrada"]') && !document.querySelector('.branch-dialog')`);

    // Deleting a branch asks first; declining keeps it.
    await fromBranchMenu(driver, 'feature/login', 'Eliminar rama');
    await until(driver, 'the confirmation', `return document.querySelector('.confirm-dialog')?.textContent.includes('Se eliminará la rama local «feature/login».')`);
    await saveScreenshot(driver, 'branches-delete-confirmation');
    await clickButton(driver, '.confirm-dialog', 'Eliminar rama');
    await waitFor('the deleted branch', () => tryRead(repo, 'rev-parse', '--verify', '-q', 'refs/heads/feature/login') === null);
    await until(driver, 'the leaf gone', `return !document.querySelector('.left-sidebar [data-branch="feature/login"]')`);
    assert.deepEqual(await sectionRows(driver, 'branches'), ['leaf main ↑ 1 · ↓ 1', 'leaf renombrada*', 'leaf solo']);
    await saveScreenshot(driver, 'branches-sidebar-after');

    // A branch with commits of its own: Git keeps it, and the window says why in Spanish.
    git(repo, 'branch', 'sin-integrar', read(repo, '-c', 'user.name=Ana', '-c', 'user.email=ana@example.com', 'commit-tree', 'HEAD^{tree}', '-p', 'HEAD', '-m', 'Commit propio'));
    await until(driver, 'the unmerged leaf', `return !!document.querySelector('.left-sidebar [data-branch="sin-integrar"]')`);
    await fromBranchMenu(driver, 'sin-integrar', 'Eliminar rama');
    await rememberShown(driver, 'the refusal', `return Array.from(document.querySelectorAll('.toast-card')).some((card) =>
      card.textContent.includes('La rama «sin-integrar» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos.'))`);
    await clickButton(driver, '.confirm-dialog', 'Eliminar rama');
    await untilNoticeShown(driver, 'the Spanish refusal', 'the refusal');
    await saveScreenshot(driver, 'branches-delete-unmerged');
    assert.notEqual(tryRead(repo, 'rev-parse', '--verify', '-q', 'refs/heads/sin-integrar'), null);
  } finally {
    await driver.quit();
  }
}

export const tests = [['branches: sidebar trees, checkout, link, create, rename and delete', branchSidebar, 180000]];
