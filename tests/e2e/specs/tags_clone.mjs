// Tags and clone in the real window. A repository with a local bare remote:
// tags are created from the tag dialog, searched, pushed to the remote (which
// then holds them) and deleted after the confirmation; then a clone of the
// bare remote, typed as a local path, is refused for a missing folder and then
// opens in a new tab.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, readGit, rememberNotice, saveScreenshot, startMain, tabs, until, untilNoticeShown } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const read = (cwd, ...args) => readGit(cwd, ...args).trim();
const localTags = (repo) => read(repo, 'tag', '--list').split('\n').filter(Boolean).sort();
const remoteTags = (bare) => read(bare, 'for-each-ref', '--format=%(refname)', 'refs/tags').split('\n').filter(Boolean);

// A repository "etiquetas" on main with two commits, the first one tagged "antiguo" (lightweight),
// and its bare remote "origin" holding main.
function fixture() {
  const base = scratchDir('tags-');
  const bare = join(base, 'remoto.git');
  const repo = join(base, 'etiquetas');
  git(base, 'init', '-q', '--bare', '-b', 'main', bare);
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  // An annotated tag records its author: the application's Git runs read the repository's identity.
  git(repo, 'config', 'user.name', 'Tarnwick');
  git(repo, 'config', 'user.email', 'dev@tarnwick.invalid');
  writeFileSync(join(repo, 'a.txt'), 'uno\n');
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'Primer commit');
  git(repo, 'tag', 'antiguo');
  writeFileSync(join(repo, 'a.txt'), 'dos\n');
  git(repo, 'commit', '-q', '-am', 'Segundo commit');
  git(repo, 'remote', 'add', 'origin', `file://${bare}`);
  git(repo, 'push', '-q', 'origin', 'main');
  return { base, bare, repo, firstShort: read(repo, 'rev-parse', '--short=7', 'HEAD~1'), headShort: read(repo, 'rev-parse', '--short=7', 'HEAD') };
}


// Sets a field of the page as typing would (React reads the input event).
const fill = (driver, selector, text) =>
  until(driver, `the field ${selector}`, `
    const field = document.querySelector(arguments[0]);
    if (!field || field.disabled) return false;
    const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, arguments[1]);
    field.dispatchEvent(new Event('input', { bubbles: true }));
    return field.value === arguments[1];`, [selector, text]);

// Clicks the enabled button (inside `scope`) whose text or accessible name is `label`.
const click = (driver, scope, label, timeoutMs = undefined) =>
  until(driver, `the button ${label}`, `
    const button = Array.from(document.querySelectorAll(arguments[0] + ' button'))
      .find((b) => (b.textContent.trim() === arguments[1] || b.getAttribute('aria-label') === arguments[1]) && !b.disabled);
    button?.click();
    return !!button;`, [scope, label], timeoutMs);

const dialogRows = (driver) =>
  driver.execute(`return Array.from(document.querySelectorAll('.tag-dialog .tag-row[data-tag]')).map((row) => row.dataset.tag)`);

async function createTag(driver, repo, name, message) {
  await fill(driver, '.tag-dialog .tag-form input', name);
  await fill(driver, '.tag-dialog .tag-form textarea', message);
  await click(driver, '.tag-dialog .tag-form', 'Crear tag');
  await waitFor(`the tag ${name} in the repository`, () => localTags(repo).includes(name));
  await until(driver, `the row of ${name}`, `return !!document.querySelector('.tag-dialog .tag-row[data-tag="' + arguments[0] + '"]')`, [name]);
  await until(driver, 'the form cleared', `return document.querySelector('.tag-dialog .tag-form input').value === ''`);
}

async function tagsAndClone() {
  const { base, bare, repo, firstShort, headShort } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'etiquetas' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar')`);

    // The command bar opens the dialog on HEAD; its creation point names the branch and the commit.
    await click(driver, '.command-bar', 'Tags');
    await until(driver, 'the resolved creation point', `
      const point = document.querySelector('.tag-dialog .tag-creation-point-label');
      return !!point && point.textContent === 'HEAD de main · ' + arguments[0];`, [headShort]);
    assert.equal(await driver.execute(`return document.querySelector('#tag-dialog-title').textContent`), 'Tags');
    // The dialog may open before the repository's lists are read: its list then waits for them.
    await until(driver, 'the tags read', `return !!document.querySelector('.tag-dialog .tag-list') && !document.querySelector('.tag-dialog .tag-list .is-skeleton')`);
    assert.deepEqual(await dialogRows(driver), ['antiguo']);
    // Without a message an annotated tag cannot be created.
    await fill(driver, '.tag-dialog .tag-form input', 'v1.0.0');
    assert.equal(await driver.execute(`return document.querySelector('.tag-dialog .tag-form-submit').disabled`), true);

    await createTag(driver, repo, 'v1.0.0', 'Primera versión');
    await rememberNotice(driver, `Etiqueta «v1.1.0-rc» creada en HEAD · ${headShort}.`);
    await createTag(driver, repo, 'v1.1.0-rc', 'Candidata');
    assert.deepEqual(localTags(repo), ['antiguo', 'v1.0.0', 'v1.1.0-rc']);
    assert.equal(read(repo, 'cat-file', '-t', 'v1.0.0'), 'tag');
    assert.equal(read(repo, 'rev-parse', '--short=7', 'v1.0.0^{commit}'), headShort);
    await untilNoticeShown(driver, 'the success notice', `Etiqueta «v1.1.0-rc» creada en HEAD · ${headShort}.`);

    // The search keeps the tags of the first commit's short hash, and says how many of all.
    await fill(driver, '.tag-dialog .tag-search input', firstShort);
    await until(driver, 'the search result', `return document.querySelector('.tag-dialog .tag-search-count')?.textContent === '1 de 3'`);
    assert.deepEqual(await dialogRows(driver), ['antiguo']);
    await fill(driver, '.tag-dialog .tag-search input', 'RC');
    await until(driver, 'the name search', `return document.querySelector('.tag-dialog .tag-search-count')?.textContent === '1 de 3'`);
    assert.deepEqual(await dialogRows(driver), ['v1.1.0-rc']);
    await fill(driver, '.tag-dialog .tag-search input', 'nada-así');
    await until(driver, 'the empty search', `return document.querySelector('.tag-dialog .tag-list-empty')?.textContent === 'No hay tags que coincidan con “nada-así”.'`);
    await fill(driver, '.tag-dialog .tag-search input', '');
    await saveScreenshot(driver, 'tags-dialog');

    // "Subir a origin" pushes the tag; the bare remote then has it.
    assert.deepEqual(remoteTags(bare), []);
    await rememberNotice(driver, `Tag «v1.0.0» subido a origin · commit ${headShort}.`);
    await click(driver, '.tag-dialog .tag-row[data-tag="v1.0.0"]', 'Subir el tag v1.0.0 a origin');
    await waitFor('the pushed tag', () => remoteTags(bare).includes('refs/tags/v1.0.0'));
    await untilNoticeShown(driver, 'the push notice', `Tag «v1.0.0» subido a origin · commit ${headShort}.`);
    assert.deepEqual(remoteTags(bare), ['refs/tags/v1.0.0']);
    // The push's notice comes before its action ends: one tag action runs at a time, and a row's
    // buttons stay disabled until it has (a click on a disabled button does nothing).
    await until(driver, 'the push over', `
      const row = (name) => document.querySelector('.tag-dialog .tag-row[data-tag="' + name + '"]');
      return row('v1.0.0')?.querySelector('.tag-row-push')?.textContent.trim() === 'Subir a origin' &&
        row('v1.1.0-rc')?.querySelector('.tag-row-more')?.disabled === false;`);

    // Deleting asks first, then removes only the local tag.
    await click(driver, '.tag-dialog .tag-row[data-tag="v1.1.0-rc"]', 'Más acciones para v1.1.0-rc');
    await until(driver, 'the tag menu', `
      const menu = document.querySelector('[role=menu]');
      return !!menu && menu.getAttribute('aria-label') === 'Tag local' && menu.textContent.includes('v1.1.0-rc');`);
    await until(driver, 'the delete item', `
      const item = Array.from(document.querySelectorAll('[role=menu] [role=menuitem]')).find((b) => b.textContent.trim() === 'Eliminar tag local' && !b.disabled);
      item?.click();
      return !!item;`);
    await until(driver, 'the confirmation', `return document.querySelector('.confirm-dialog')?.textContent.includes('Se eliminará la etiqueta local «v1.1.0-rc».')`);
    await saveScreenshot(driver, 'tags-delete-confirmation');
    await rememberNotice(driver, 'Etiqueta «v1.1.0-rc» eliminada.');
    await click(driver, '.confirm-dialog', 'Eliminar etiqueta');
    await waitFor('the deleted tag', () => !localTags(repo).includes('v1.1.0-rc'));
    await until(driver, 'its row gone', `return !document.querySelector('.tag-dialog .tag-row[data-tag="v1.1.0-rc"]')`);
    await untilNoticeShown(driver, 'the delete notice', 'Etiqueta «v1.1.0-rc» eliminada.');
    assert.deepEqual(remoteTags(bare), ['refs/tags/v1.0.0']);

    // The sidebar section lists the tags that are left.
    await click(driver, '.tag-dialog', 'Cerrar tags');
    await until(driver, 'the tags section open', `
      const head = Array.from(document.querySelectorAll('.left-sidebar .sidebar-section-head')).find((b) => b.textContent.includes('Tags'));
      if (head?.getAttribute('aria-expanded') === 'false') head.click();
      return head?.getAttribute('aria-expanded') === 'true' && document.querySelectorAll('.left-sidebar .tag-row[data-tag]').length === 2;`);
    await saveScreenshot(driver, 'tags-sidebar');

    // A clone of the bare remote, typed as a local path, opens in a new tab.
    const destination = join(base, 'clones');
    mkdirSync(destination);
    await click(driver, '.app-shell', 'Nueva pestaña');
    await until(driver, 'the clone choice', `
      const choice = document.querySelector('.chooser-choice.is-clone');
      if (choice && !choice.disabled) choice.click();
      return !!choice && !choice.disabled;`);
    await until(driver, 'the clone dialog', `return document.activeElement?.id === 'clone-source-github'`);
    // The GitHub source starts: no account is connected here.
    await saveScreenshot(driver, 'clone-github-source');
    await until(driver, 'the GitHub source', `return !!document.querySelector('.clone-provider-body')`);
    await saveScreenshot(driver, 'clone-github-source');
    await click(driver, '.clone-sources', 'Clonar con URL');
    await until(driver, 'the URL source', `return !!document.querySelector('.repository-action-modal.clone #clone-url')`);
    await fill(driver, '#clone-url', bare);
    // A destination that does not exist: the clone refuses with our own sentence, in view.
    await fill(driver, '#clone-destination', join(base, 'no-existe'));
    await click(driver, '.repository-action-modal.clone', 'Clonar repositorio');
    await until(driver, 'the clone refusal', `
      const alert = document.querySelector('.repository-action-modal.clone [role=alert]');
      const inView = Array.from(alert?.querySelectorAll('p') ?? []).filter((line) => !line.closest('details')).map((line) => line.textContent);
      return alert?.querySelector('strong')?.textContent === 'No se pudo clonar el repositorio.' &&
        inView.length === 1 && inView[0] === 'La carpeta elegida no existe o no es un directorio.';`);
    await saveScreenshot(driver, 'clone-refused');
    await fill(driver, '#clone-destination', destination);
    await until(driver, 'the destination hint', `return document.querySelector('.clone-destination-hint')?.textContent === 'Se creará en ' + arguments[0] + '/remoto'`, [destination]);
    await saveScreenshot(driver, 'clone-dialog');
    await click(driver, '.repository-action-modal.clone', 'Clonar repositorio');
    await waitFor('the clone on disk', () => existsSync(join(destination, 'remoto', '.git')));
    await waitFor('the clone in a new tab', async () => {
      const shown = await tabs(driver);
      return shown.length === 2 && shown.some((tab) => tab.name === 'remoto' && tab.active) && shown.some((tab) => tab.name === 'etiquetas');
    });
    await until(driver, 'the clone workspace', `return document.querySelector('.command-bar-repo .command-bar-value')?.textContent === 'remoto'`);
    assert.equal(read(join(destination, 'remoto'), 'rev-parse', '--short=7', 'HEAD'), headShort);
    assert.ok(read(join(destination, 'remoto'), 'tag', '--list').split('\n').includes('v1.0.0'));
    await saveScreenshot(driver, 'clone-opened');
  } finally {
    await driver.quit();
  }
}

export const tests = [['tags and clone: create, search, push, delete; clone into a new tab', tagsAndClone, 180000]];
