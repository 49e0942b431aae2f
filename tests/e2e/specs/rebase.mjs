// The rebase dialog against a real repository: the toolbar's "Rebase", the preview, an
// interactive plan reordered with changed actions and run; then a standard rebase that stops
// on a conflict, where the dialog stays in resolve mode with the progress and its continue,
// skip and abort buttons, the file is prepared from the dialog and the rebase continued.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { fromPalette, git, readGit, rememberNotice, saveScreenshot, startMain, until, untilNoticeShown } from '../main_window.mjs';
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

// "proyecto" on feature: three commits of its own (uno, dos, tres) over the start of main,
// which has moved on by one commit.
function fixture() {
  const base = scratchDir('rebase-');
  const repo = join(base, 'proyecto');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Tarnwick');
  git(repo, 'config', 'user.email', 'dev@tarnwick.invalid');
  commit(repo, 'README.md', 'inicio\n', 'Inicio');
  git(repo, 'checkout', '-q', '-b', 'feature');
  commit(repo, 'uno.txt', 'uno\n', 'Uno');
  commit(repo, 'dos.txt', 'dos\n', 'Dos');
  commit(repo, 'tres.txt', 'tres\n', 'Tres');
  git(repo, 'checkout', '-q', 'main');
  commit(repo, 'base.txt', 'base\n', 'Base');
  git(repo, 'checkout', '-q', 'feature');
  return repo;
}


// Clicks the enabled button of `scope` whose text (or accessible name) is `label`.
const clickButton = (driver, scope, label, timeoutMs = undefined) =>
  until(driver, `the button ${label}`, `
    const button = Array.from(document.querySelectorAll(arguments[0] + ' button'))
      .find((b) => (b.textContent.trim() === arguments[1] || b.getAttribute('aria-label') === arguments[1]) && !b.disabled);
    button?.click();
    return !!button;`, [scope, label], timeoutMs);

const dialogText = (driver) => driver.execute(`return document.querySelector('.rebase-dialog')?.textContent ?? ''`);
// Waits until the dialog shows `text`; on a timeout the error also tells what it showed.
async function untilDialogSays(driver, text, timeoutMs = undefined) {
  try {
    await until(driver, `the dialog saying ${text}`, `return (document.querySelector('.rebase-dialog')?.textContent ?? '').includes(arguments[0])`, [text], timeoutMs);
  } catch (error) {
    throw new Error(`${error.message}; it said: ${await dialogText(driver)}`);
  }
}

// Picks `name` in the branch picker labelled `label`. An option shown but not choosable (the
// branch to rewrite, while the dialog still follows a checkout it has not read) is waited out.
async function pickBranch(driver, label, name) {
  await clickButton(driver, '.rebase-dialog', label);
  await until(driver, `the option ${name}`, `
    const option = Array.from(document.querySelectorAll('.rebase-select-popup [role=option]'))
      .find((o) => o.firstChild.textContent === arguments[0] && o.getAttribute('aria-disabled') !== 'true');
    option?.click();
    return !!option;`, [name]);
}

// Sets the action of a plan row, as the user would pick it in its selector.
const chooseAction = (driver, shortHash, action) =>
  driver.execute(`const select = document.querySelector('.rebase-dialog select[aria-label="Acción para ' + arguments[0] + '"]');
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, arguments[1]);
    select.dispatchEvent(new Event('change', { bubbles: true }));`, [shortHash, action]);

const typeMessage = (driver, shortHash, text) =>
  driver.execute(`const box = document.querySelector('.rebase-dialog textarea[aria-label="Nuevo mensaje para ' + arguments[0] + '"]');
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(box, arguments[1]);
    box.dispatchEvent(new Event('input', { bubbles: true }));`, [shortHash, text]);

// The subjects of the plan rows, top to bottom.
const planRows = (driver) =>
  driver.execute(`return Array.from(document.querySelectorAll('.rebase-plan-row')).map((row) => row.querySelector('.rebase-plan-commit strong').textContent)`);

const subjects = (repo, range) => read(repo, 'log', '--format=%s', range).split('\n').filter(Boolean);
const short = (repo, rev) => read(repo, 'rev-parse', '--short', rev);

async function rebaseDialog() {
  const repo = fixture();
  const shortOf = { Uno: short(repo, 'feature~2'), Dos: short(repo, 'feature~1'), Tres: short(repo, 'feature') };
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'proyecto' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the toolbar', `return Array.from(document.querySelectorAll('.command-bar-group button')).some((b) => b.textContent.trim() === 'Rebase' && !b.disabled)`);

    // The toolbar opens the dialog on the current branch; choosing the base previews.
    await clickButton(driver, '.command-bar-group', 'Rebase');
    await untilDialogSays(driver, 'Rebase de rama');
    assert.ok((await dialogText(driver)).includes('Elige ramas para previsualizar'));
    await pickBranch(driver, 'Sobre la base', 'main');
    await until(driver, 'the picker closed', `return !document.querySelector('.rebase-select-popup')`);
    await untilDialogSays(driver, 'Lista para reescribir');
    const preview = await dialogText(driver);
    assert.ok(preview.includes('feature sobre main'), preview);
    assert.ok(preview.includes('3 commits serán reaplicados.'), preview);
    assert.ok(preview.includes('Esta rama se reescribirá'), preview);

    // The interactive plan: every commit picked, oldest first.
    await clickButton(driver, '.rebase-modes', 'Editar plan interactivo');
    await untilDialogSays(driver, 'Plan de commits');
    assert.deepEqual(await planRows(driver), ['Uno', 'Dos', 'Tres']);
    // Tres moves up above Dos, Dos is dropped, Tres gets a new message.
    await clickButton(driver, '.rebase-plan', `Mover ${shortOf.Tres} arriba`);
    await until(driver, 'the reordered plan', `return Array.from(document.querySelectorAll('.rebase-plan-row strong')).map((s) => s.textContent).join() === 'Uno,Tres,Dos'`);
    await chooseAction(driver, shortOf.Dos, 'drop');
    await chooseAction(driver, shortOf.Tres, 'reword');
    await until(driver, 'the message box', `return !!document.querySelector('.rebase-dialog textarea')`);
    await typeMessage(driver, shortOf.Tres, 'Tres reescrito');
    // A squash first is refused until it is undone.
    await chooseAction(driver, shortOf.Uno, 'squash');
    await untilDialogSays(driver, 'squash y fixup necesitan un commit anterior que conservar.');
    assert.equal(await driver.execute(`return Array.from(document.querySelectorAll('.rebase-footer button')).find((b) => b.textContent.trim() === 'Ejecutar plan interactivo').disabled`), true);
    await saveScreenshot(driver, 'rebase-plan-refused');
    // Uno stops for a look before the rest goes on.
    await chooseAction(driver, shortOf.Uno, 'edit');
    await until(driver, 'the alert gone', `return !document.querySelector('.rebase-plan-problem')`);
    await saveScreenshot(driver, 'rebase-plan');
    await rememberNotice(driver, 'El plan llegó a un paso edit que requiere una revisión explícita.');
    await clickButton(driver, '.rebase-footer', 'Ejecutar plan interactivo');

    // The edit step keeps the dialog open, ready to continue, with nothing conflicted.
    await untilDialogSays(driver, 'Listo para continuar');
    await untilNoticeShown(driver, 'the stop notice', 'El plan llegó a un paso edit que requiere una revisión explícita.');
    assert.ok(existsSync(join(repo, '.git', 'rebase-merge')), 'Git waits in the rebase');
    await saveScreenshot(driver, 'rebase-edit-stop');
    await rememberNotice(driver, 'feature terminó de reaplicarse sobre main.');
    await clickButton(driver, '.rebase-footer', 'Continuar rebase');

    await waitFor('the rewritten branch', () => subjects(repo, 'main..feature').join() === 'Tres reescrito,Uno');
    assert.equal(tryRead(repo, 'rev-parse', '--verify', '-q', 'feature:dos.txt'), null);
    assert.equal(read(repo, 'merge-base', 'main', 'feature'), read(repo, 'rev-parse', 'main'));
    assert.equal(read(repo, 'log', '-1', '--format=%B', 'feature').trim(), 'Tres reescrito');
    assert.equal(read(repo, 'status', '--porcelain'), '');
    await until(driver, 'the dialog closed', `return !document.querySelector('.rebase-dialog')`);
    await untilNoticeShown(driver, 'the success notice', 'feature terminó de reaplicarse sobre main.');
    await saveScreenshot(driver, 'rebase-plan-done');

    // A standard rebase that stops on a conflict.
    git(repo, 'checkout', '-q', 'main');
    commit(repo, 'compartido.txt', 'desde main\n', 'Main cambia compartido');
    git(repo, 'checkout', '-q', 'feature');
    commit(repo, 'compartido.txt', 'desde feature\n', 'Feature cambia compartido');
    commit(repo, 'final.txt', 'final\n', 'Final');
    await until(driver, 'feature current again', `return !!document.querySelector('.left-sidebar [data-branch="feature"]')?.classList.contains('is-current')`);
    await until(driver, 'the toolbar again', `return Array.from(document.querySelectorAll('.command-bar-group button')).some((b) => b.textContent.trim() === 'Rebase' && !b.disabled)`);
    await clickButton(driver, '.command-bar-group', 'Rebase');
    await untilDialogSays(driver, 'Rebase de rama');
    await pickBranch(driver, 'Sobre la base', 'main');
    await untilDialogSays(driver, '4 commits serán reaplicados.');
    await clickButton(driver, '.rebase-footer', 'Iniciar rebase');

    await untilDialogSays(driver, 'Rebase en curso');
    await untilDialogSays(driver, '1 pendiente');
    const stopped = await dialogText(driver);
    assert.ok(stopped.includes('Reescribiendo rama'), stopped);
    assert.ok(stopped.includes('Sobre la base · main'), stopped);
    assert.match(stopped, /Commit actual · [0-9a-f]{7} · \d+ de 4/);
    assert.ok(stopped.includes('compartido.txt'), stopped);
    // The conflicts show as soon as the status is read again; the start ends once the repository's
    // lists are read too, and until then the dialog's close button and its footer wait.
    await until(driver, 'the start ended', `return document.querySelector('.rebase-dialog button[aria-label="Cerrar rebase"]')?.disabled === false`);
    const footer = () =>
      driver.execute(`return Object.fromEntries(Array.from(document.querySelectorAll('.rebase-footer button')).map((b) => [b.textContent.trim(), b.disabled]))`);
    assert.deepEqual(await footer(), { 'Abortar rebase': false, 'Omitir commit': false, 'Continuar rebase': true });
    assert.ok(tryRead(repo, 'rev-parse', '--verify', '-q', 'REBASE_HEAD') !== null);
    await until(driver, 'the conflict notice', `return document.body.textContent.includes('Conflictos durante el rebase')`);
    await saveScreenshot(driver, 'rebase-conflict');

    // Escape keeps the dialog while resolving.
    await driver.execute(`document.querySelector('.rebase-dialog').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))`);
    assert.ok(await driver.execute(`return !!document.querySelector('.rebase-dialog')`));

    // "Resolver" opens the conflict editor on the file, with the dialog stepping aside until it closes.
    await clickButton(driver, '.rebase-conflicts', 'Resolver');
    await until(driver, 'the conflict editor', `return !!document.querySelector('.conflict-dialog') && !document.querySelector('.rebase-dialog')`);
    await until(driver, 'the file in the editor', `return document.querySelector('.conflict-dialog').textContent.includes('compartido.txt')`);
    await saveScreenshot(driver, 'rebase-conflict-editor');
    await clickButton(driver, '.conflict-dialog', 'Cerrar');
    await until(driver, 'the dialog back', `return !document.querySelector('.conflict-dialog') && !!document.querySelector('.rebase-dialog')`);

    // Prepared as Git left it, the row asks first; cancelled, nothing is staged.
    await clickButton(driver, '.rebase-conflicts', 'Preparar resuelto');
    await until(driver, 'the markers confirmation', `return document.querySelector('.confirm-dialog')?.textContent.includes('«compartido.txt» todavía contiene un bloque de marcadores de conflicto')`);
    await saveScreenshot(driver, 'rebase-row-markers');
    await clickButton(driver, '.confirm-dialog', 'Cancelar');
    await until(driver, 'the confirmation gone', `return !document.querySelector('.confirm-dialog')`);
    assert.match(read(repo, 'status', '--porcelain', '--', 'compartido.txt'), /^(UU|AA) compartido\.txt/);

    // The file is settled outside and prepared from the dialog; then the rebase goes on.
    writeFileSync(join(repo, 'compartido.txt'), 'desde main\ndesde feature\n');
    await clickButton(driver, '.rebase-conflicts', 'Preparar resuelto');
    await untilDialogSays(driver, 'Listo para continuar');
    assert.deepEqual(await footer(), { 'Abortar rebase': false, 'Omitir commit': false, 'Continuar rebase': false });
    // Git's text of the stop named the conflicts just resolved: the panel no longer shows it.
    const ready = await driver.execute(`return document.querySelector('.rebase-dialog .rebase-note')?.textContent ?? ''`);
    assert.ok(!/could not apply|hint:|Rebasing \(|\r/.test(ready), JSON.stringify(ready));
    await saveScreenshot(driver, 'rebase-ready');
    await rememberNotice(driver, 'feature terminó de reaplicarse sobre main.');
    await clickButton(driver, '.rebase-footer', 'Continuar rebase');
    // Git moves the branch, then puts HEAD back on it, and removes its rebase folder last.
    await waitFor('the finished rebase', () =>
      tryRead(repo, 'rev-parse', '--verify', '-q', 'REBASE_HEAD') === null && !existsSync(join(repo, '.git', 'rebase-merge')) && subjects(repo, 'main..feature').length === 4);
    assert.deepEqual(subjects(repo, 'main..feature'), ['Final', 'Feature cambia compartido', 'Tres reescrito', 'Uno']);
    assert.equal(read(repo, 'show', 'feature:compartido.txt'), 'desde main\ndesde feature');
    assert.equal(read(repo, 'rev-parse', '--abbrev-ref', 'HEAD'), 'feature');
    await until(driver, 'the dialog closed after continuing', `return !document.querySelector('.rebase-dialog')`);
    await untilNoticeShown(driver, 'the completion notice', 'feature terminó de reaplicarse sobre main.');

    // Another stop, started from the palette, left with the dialog closed, taken up again from the
    // toolbar's "Resolver rebase" and aborted after its confirmation: the branch is back where it was.
    git(repo, 'checkout', '-q', 'main');
    commit(repo, 'compartido.txt', 'otra vez main\n', 'Main otra vez');
    git(repo, 'checkout', '-q', 'feature');
    const before = read(repo, 'rev-parse', 'feature');
    await until(driver, 'feature current once more', `return !!document.querySelector('.left-sidebar [data-branch="feature"]')?.classList.contains('is-current')`);
    await until(driver, 'the toolbar once more', `return Array.from(document.querySelectorAll('.command-bar-group button')).some((b) => b.textContent.trim() === 'Rebase' && !b.disabled)`);
    await fromPalette(driver, 'Abrir rebase');
    await untilDialogSays(driver, 'Rebase de rama');
    await pickBranch(driver, 'Sobre la base', 'main');
    await untilDialogSays(driver, 'Lista para reescribir');
    await clickButton(driver, '.rebase-footer', 'Iniciar rebase');
    await untilDialogSays(driver, '1 pendiente');
    await clickButton(driver, '.rebase-header', 'Cerrar rebase');
    await until(driver, 'the dialog closed while resolving', `return !document.querySelector('.rebase-dialog')`);
    await clickButton(driver, '.command-bar-group', 'Resolver rebase');
    await untilDialogSays(driver, 'Rebase en curso');
    await untilDialogSays(driver, '1 pendiente');
    await clickButton(driver, '.rebase-footer', 'Abortar rebase');
    await until(driver, 'the confirmation', `return document.querySelector('.confirm-dialog')?.textContent.includes('Se cancelará el rebase de «feature».')`);
    await rememberNotice(driver, 'La rama feature volvió a su estado anterior.');
    await clickButton(driver, '.confirm-dialog', 'Abortar rebase');
    await waitFor('the aborted rebase', () => tryRead(repo, 'rev-parse', '--verify', '-q', 'REBASE_HEAD') === null && read(repo, 'rev-parse', 'feature') === before);
    await untilNoticeShown(driver, 'the abort notice', 'La rama feature volvió a su estado anterior.');
    await until(driver, 'the dialog closed after aborting', `return !document.querySelector('.rebase-dialog')`);
    assert.equal(read(repo, 'status', '--porcelain'), '');
  } finally {
    await driver.quit();
  }
}

// "proyecto" on feature; lateral, not checked out anywhere, changes compartido.txt as main did.
function isolatedFixture() {
  const base = scratchDir('rebase-aislado-');
  const repo = join(base, 'proyecto');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Tarnwick');
  git(repo, 'config', 'user.email', 'dev@tarnwick.invalid');
  commit(repo, 'compartido.txt', 'inicio\n', 'Inicio');
  git(repo, 'checkout', '-q', '-b', 'lateral');
  commit(repo, 'compartido.txt', 'desde lateral\n', 'Lateral cambia compartido');
  commit(repo, 'otro.txt', 'otro\n', 'Otro');
  git(repo, 'checkout', '-q', 'main');
  commit(repo, 'compartido.txt', 'desde main\n', 'Main cambia compartido');
  git(repo, 'checkout', '-q', '-b', 'feature');
  return repo;
}

// The linked worktrees Git knows besides the repository's own folder.
const linkedWorktrees = (repo) =>
  read(repo, 'worktree', 'list', '--porcelain')
    .split('\n')
    .filter((line) => line.startsWith('worktree '))
    .map((line) => line.slice('worktree '.length))
    .slice(1);

// Opens the repository from the home view, unless the restored workspace already shows it.
async function openRepository(driver) {
  await until(driver, 'the repository or its card', `
    if (document.querySelector('.command-bar-group')) return true;
    const card = document.querySelector('.recent-card-main');
    card?.click();
    return false;`);
}

async function isolatedAcrossRestart() {
  const repo = isolatedFixture();
  const env = freshEnv({ HOME: scratchDir('home-') });
  let driver = await startMain(env);
  let worktree;
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'proyecto' })).ok);
    await driver.execute('location.reload()');
    await openRepository(driver);
    await until(driver, 'the toolbar', `return Array.from(document.querySelectorAll('.command-bar-group button')).some((b) => b.textContent.trim() === 'Rebase' && !b.disabled)`);
    await clickButton(driver, '.command-bar-group', 'Rebase');
    await untilDialogSays(driver, 'Rebase de rama');
    await pickBranch(driver, 'Rama a reescribir', 'lateral');
    await pickBranch(driver, 'Sobre la base', 'main');
    await untilDialogSays(driver, '2 commits serán reaplicados.');
    assert.ok((await dialogText(driver)).includes('Workspace actual sin cambios'));
    await clickButton(driver, '.rebase-footer', 'Iniciar rebase');

    await untilDialogSays(driver, 'Temporal y aislado');
    await untilDialogSays(driver, '1 pendiente');
    const stopped = await dialogText(driver);
    assert.ok(stopped.includes('La rama seleccionada se reescribe fuera de tu workspace actual.'), stopped);
    assert.ok(stopped.includes('compartido.txt'), stopped);
    [worktree] = linkedWorktrees(repo);
    assert.ok(worktree, 'a temporary worktree');
    assert.equal(read(repo, 'rev-parse', '--abbrev-ref', 'HEAD'), 'feature');
    assert.equal(read(repo, 'status', '--porcelain'), '');
    await saveScreenshot(driver, 'rebase-isolated-conflict');
  } finally {
    await driver.quit();
  }

  // After a restart the recorded rebase opens the dialog by itself, and is finished there.
  driver = await startMain(env);
  try {
    // Its notice shows as the restored workspace finds the record, beside the dialog.
    await rememberNotice(driver, 'lateral se está reaplicando sobre main.');
    await openRepository(driver);
    await untilDialogSays(driver, 'Rebase en curso');
    await untilNoticeShown(driver, 'the pending notice', 'lateral se está reaplicando sobre main.');
    await untilDialogSays(driver, '1 pendiente');
    await saveScreenshot(driver, 'rebase-isolated-restarted');
    writeFileSync(join(worktree, 'compartido.txt'), 'desde main\ndesde lateral\n');
    await clickButton(driver, '.rebase-conflicts', 'Preparar resuelto');
    await untilDialogSays(driver, 'Listo para continuar');
    await rememberNotice(driver, 'lateral terminó de reaplicarse sobre main.');
    await clickButton(driver, '.rebase-footer', 'Continuar rebase');
    await waitFor('the rewritten lateral', () => tryRead(repo, 'merge-base', '--is-ancestor', 'main', 'lateral') !== null);
    assert.deepEqual(subjects(repo, 'main..lateral'), ['Otro', 'Lateral cambia compartido']);
    assert.equal(read(repo, 'show', 'lateral:compartido.txt'), 'desde main\ndesde lateral');
    await waitFor('the worktree removed', () => linkedWorktrees(repo).length === 0);
    assert.equal(read(repo, 'rev-parse', '--abbrev-ref', 'HEAD'), 'feature');
    assert.equal(read(repo, 'status', '--porcelain'), '');
    await untilNoticeShown(driver, 'the completion notice', 'lateral terminó de reaplicarse sobre main.');
    await until(driver, 'the dialog closed', `return !document.querySelector('.rebase-dialog')`);
  } finally {
    await driver.quit();
  }
}

// "proyecto" on feature, whose two commits are published on a local bare remote; main moved on.
function publishedFixture() {
  const base = scratchDir('rebase-publicado-');
  const bare = join(base, 'remoto.git');
  const repo = join(base, 'proyecto');
  execFileSync('git', ['init', '-q', '--bare', '-b', 'main', bare]);
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Tarnwick');
  git(repo, 'config', 'user.email', 'dev@tarnwick.invalid');
  commit(repo, 'README.md', 'inicio\n', 'Inicio');
  git(repo, 'remote', 'add', 'origin', `file://${bare}`);
  git(repo, 'push', '-q', '-u', 'origin', 'main');
  git(repo, 'checkout', '-q', '-b', 'feature');
  commit(repo, 'uno.txt', 'uno\n', 'Uno');
  commit(repo, 'dos.txt', 'dos\n', 'Dos');
  git(repo, 'push', '-q', '-u', 'origin', 'feature');
  git(repo, 'checkout', '-q', 'main');
  commit(repo, 'base.txt', 'base\n', 'Base');
  git(repo, 'checkout', '-q', 'feature');
  return { repo, bare };
}

async function publishedThenLeasePush() {
  const { repo, bare } = publishedFixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'proyecto' })).ok);
    await driver.execute('location.reload()');
    await openRepository(driver);
    await until(driver, 'the toolbar', `return Array.from(document.querySelectorAll('.command-bar-group button')).some((b) => b.textContent.trim() === 'Rebase' && !b.disabled)`);
    await clickButton(driver, '.command-bar-group', 'Rebase');
    await pickBranch(driver, 'Sobre la base', 'main');
    await untilDialogSays(driver, '⚠ 2 commits publicados serán reescritos.');
    assert.ok((await dialogText(driver)).includes('Esta rama ya tiene commits publicados.'));
    await saveScreenshot(driver, 'rebase-published');
    const published = '2 commits fueron reaplicados de feature sobre main. La rama queda con 3 commits pendientes de publicar. 2 commits publicados cambiaron de hash; el remoto todavía conserva la versión anterior y Push ofrecerá actualizarlo con force-with-lease.';
    await rememberNotice(driver, published);
    await clickButton(driver, '.rebase-footer', 'Iniciar rebase');
    await waitFor('the rebased feature', () => tryRead(repo, 'merge-base', '--is-ancestor', 'main', 'feature') !== null);
    await untilNoticeShown(driver, 'the published sentence', published);

    // Push now offers the force push with a lease, after its confirmation.
    await until(driver, 'the rewritten push', `return Array.from(document.querySelectorAll('.command-bar-group button')).some((b) => (b.title ?? '').includes('fue reescrita') && !b.disabled)`);
    await driver.execute(`Array.from(document.querySelectorAll('.command-bar-group button')).find((b) => (b.title ?? '').includes('fue reescrita')).click()`);
    await until(driver, 'the force push confirmation', `return document.querySelector('.confirm-dialog')?.textContent.includes('Actualizar rama reescrita')`);
    await clickButton(driver, '.confirm-dialog', 'Actualizar rama');
    await waitFor('the remote updated', () => read(bare, 'rev-parse', 'refs/heads/feature') === read(repo, 'rev-parse', 'feature'));
  } finally {
    await driver.quit();
  }
}

export const tests = [
  ['rebase: preview, interactive plan, conflict resolve mode, continue and abort', rebaseDialog, 240000],
  ['rebase: isolated conflict survives a restart and is continued', isolatedAcrossRestart, 240000],
  ['rebase: published commits rewritten, then pushed with a lease', publishedThenLeasePush, 180000],
];
