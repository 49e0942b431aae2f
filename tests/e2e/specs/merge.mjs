// The merge dialog against a real repository: the toolbar's "Merge", both branches chosen in
// the pickers, the live preview and a merge into the checked-out branch; then a merge into a
// branch that is not checked out, which stops on a conflict in its temporary worktree, keeps
// the dialog in resolve mode, is resolved in the conflict editor and continued — while the
// user's own branch, index and uncommitted files stay exactly as they were.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, pickMergeBranch, readGit, rememberNotice, saveScreenshot, startMain, until, untilNoticeShown } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';

const read = (cwd, ...args) => readGit(cwd, ...args).trim();

function commit(repo, file, text, message) {
  writeFileSync(join(repo, file), text);
  git(repo, 'add', file);
  git(repo, 'commit', '-q', '-m', message);
}

// "proyecto" on main (one commit of its own), "feature" with two commits that merge cleanly
// into main, and "tema" and "destino" which change the same line of compartido.txt. The user
// has uncommitted work: an edited notas.txt and an untracked borrador.txt (a staged README.md
// joins them before the isolated merge: Git refuses a merge in place over a staged change).
function fixture() {
  const base = scratchDir('merge-');
  const repo = join(base, 'proyecto');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Tarnwick');
  git(repo, 'config', 'user.email', 'dev@tarnwick.invalid');
  commit(repo, 'README.md', 'inicio\n', 'Inicio');
  commit(repo, 'notas.txt', 'notas\n', 'Notas');
  commit(repo, 'compartido.txt', 'linea original\n', 'Compartido');
  git(repo, 'branch', 'tema');
  git(repo, 'branch', 'destino');
  git(repo, 'checkout', '-q', '-b', 'feature');
  commit(repo, 'uno.txt', 'uno\n', 'Uno');
  commit(repo, 'dos.txt', 'dos\n', 'Dos');
  git(repo, 'checkout', '-q', 'tema');
  commit(repo, 'compartido.txt', 'linea de tema\n', 'Cambio de tema');
  git(repo, 'checkout', '-q', 'destino');
  commit(repo, 'compartido.txt', 'linea de destino\n', 'Cambio de destino');
  git(repo, 'checkout', '-q', 'main');
  commit(repo, 'principal.txt', 'principal\n', 'Principal');
  writeFileSync(join(repo, 'notas.txt'), 'notas\nsin guardar\n');
  writeFileSync(join(repo, 'borrador.txt'), 'borrador\n');
  return repo;
}

// What the user has in the workspace: branch, HEAD, status, and the uncommitted files' text.
const workspaceOf = (repo) => ({
  branch: read(repo, 'rev-parse', '--abbrev-ref', 'HEAD'),
  status: read(repo, 'status', '--porcelain=v1'),
  notas: readFileSync(join(repo, 'notas.txt'), 'utf8'),
  readme: readFileSync(join(repo, 'README.md'), 'utf8'),
  staged: read(repo, 'diff', '--cached', '--name-only'),
  borrador: readFileSync(join(repo, 'borrador.txt'), 'utf8'),
});


const clickButton = (driver, scope, label) =>
  until(driver, `the button ${label}`, `
    const button = Array.from(document.querySelectorAll(arguments[0] + ' button')).find((b) => b.textContent.trim() === arguments[1] && !b.disabled);
    button?.click();
    return !!button;`, [scope, label]);

const dialogText = (driver) => driver.execute(`return document.querySelector('[data-testid="merge-dialog"]')?.textContent ?? ''`);
const dialogShows = (driver, what, text, timeoutMs = undefined) =>
  until(driver, what, `return (document.querySelector('[data-testid="merge-dialog"]')?.textContent ?? '').includes(arguments[0])`, [text], timeoutMs);

async function mergeFlows() {
  const repo = fixture();
  const env = freshEnv({ HOME: scratchDir('home-') });
  const dataFolder = join(env.XDG_DATA_HOME, 'com.mosslantern.app');
  const before = workspaceOf(repo);
  const driver = await startMain(env);
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'proyecto' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the branch rows', `return document.querySelectorAll('.left-sidebar .branch-leaf').length === 4`);

    // Into the checked-out branch: the dialog opens on it as the source, with no preview yet.
    await clickButton(driver, '.command-bar', 'Merge');
    await dialogShows(driver, 'the merge dialog', 'Fusionar ramas');
    assert.ok((await dialogText(driver)).includes('Selecciona origen y destino para ver el resumen.'));
    await pickMergeBranch(driver, 'Origen', 'feature');
    await pickMergeBranch(driver, 'Destino', 'main');
    await dialogShows(driver, 'the preview', '2 commits se integrarán en main.');
    const chosen = await dialogText(driver);
    assert.ok(chosen.includes('Las ramas han avanzado por separado.'), chosen);
    assert.ok(chosen.includes('Destino en este workspace'), chosen);
    await saveScreenshot(driver, 'merge-preview');
    await rememberNotice(driver, 'feature se integró en main.');
    await clickButton(driver, '[data-testid="merge-dialog"]', 'Fusionar');
    await untilNoticeShown(driver, 'the merge notice', 'feature se integró en main.');
    await until(driver, 'the dialog closed', `return !document.querySelector('[data-testid="merge-dialog"]')`);
    assert.equal(read(repo, 'rev-list', '--count', '--merges', 'main'), '1');
    execFileSync('git', ['merge-base', '--is-ancestor', 'feature', 'main'], { cwd: repo });
    assert.deepEqual(workspaceOf(repo), before, 'the merge kept the uncommitted work');
    await saveScreenshot(driver, 'merge-done');

    writeFileSync(join(repo, 'README.md'), 'inicio\npreparado\n');
    git(repo, 'add', 'README.md');
    const staged = workspaceOf(repo);
    assert.equal(staged.staged, 'README.md');

    // Into a branch that is not checked out: isolated, and it stops on the conflict.
    const mainHead = read(repo, 'rev-parse', 'main');
    const targetBefore = read(repo, 'rev-parse', 'destino');
    await clickButton(driver, '.command-bar', 'Merge');
    await dialogShows(driver, 'the merge dialog again', 'Fusionar ramas');
    await pickMergeBranch(driver, 'Origen', 'tema');
    await pickMergeBranch(driver, 'Destino', 'destino');
    await dialogShows(driver, 'the isolated preview', '1 commit se integrará en destino.');
    assert.ok((await dialogText(driver)).includes('Destino aislado'));
    await clickButton(driver, '[data-testid="merge-dialog"]', 'Fusionar');
    await dialogShows(driver, 'resolve mode', 'Resolver merge');
    await dialogShows(driver, 'the conflicted file', 'compartido.txt');
    const resolving = await dialogText(driver);
    for (const text of ['Merge en curso', 'tema → destino', '1 pendiente', 'Workspace actual: main', 'Destino del merge: destino', 'Estás resolviendo un merge aislado.']) {
      assert.ok(resolving.includes(text), `${text} in ${resolving}`);
    }
    await until(driver, 'the conflict notice', `return document.body.textContent.includes('Conflictos detectados')`);
    await until(driver, 'the toolbar in resolve mode', `return Array.from(document.querySelectorAll('.command-bar button')).some((b) => b.textContent.trim() === 'Resolver merge')`);
    await saveScreenshot(driver, 'merge-isolated-conflict');
    const records = JSON.parse(readFileSync(join(dataFolder, 'merge-operations.json'), 'utf8'));
    const record = (Array.isArray(records) ? records : Object.values(records).flat()).find((item) => item && item.targetBranch === 'destino');
    assert.ok(record, JSON.stringify(records));
    assert.equal(record.status, 'conflicted');
    assert.ok(existsSync(record.temporaryWorktreePath), record.temporaryWorktreePath);
    assert.deepEqual(workspaceOf(repo), staged, 'the isolated merge left the workspace alone');
    assert.equal(read(repo, 'rev-parse', 'main'), mainHead);
    assert.ok(!existsSync(join(repo, '.git', 'MERGE_HEAD')));

    // The row's "Preparar resuelto" on the file as Git left it asks first; cancelled, the
    // conflict stays pending.
    await clickButton(driver, '[data-testid="merge-dialog"] .merge-conflicts', 'Preparar resuelto');
    await until(driver, 'the markers confirmation', `return document.querySelector('.confirm-dialog')?.textContent.includes('«compartido.txt» todavía contiene un bloque de marcadores de conflicto')`);
    await saveScreenshot(driver, 'merge-row-markers');
    await clickButton(driver, '.confirm-dialog', 'Cancelar');
    await until(driver, 'the confirmation gone', `return !document.querySelector('.confirm-dialog')`);
    await dialogShows(driver, 'still one pending', '1 pendiente');
    assert.match(read(record.temporaryWorktreePath, 'status', '--porcelain', '--', 'compartido.txt'), /^(UU|AA) compartido\.txt/);

    // Resolving in the conflict editor, which opens on the temporary worktree's file.
    await clickButton(driver, '[data-testid="merge-dialog"] .merge-conflicts', 'Resolver');
    await until(driver, 'the conflict editor', `return document.querySelector('.conflict-dialog h2')?.textContent === 'compartido.txt'`);
    await until(driver, 'the versions', `return !!Array.from(document.querySelectorAll('.conflict-dialog button')).find((b) => b.textContent.trim() === 'Usar en resultado' && !b.disabled)`);
    await saveScreenshot(driver, 'merge-conflict-editor');
    await clickButton(driver, '.conflict-dialog', 'Usar en resultado');
    await clickButton(driver, '.conflict-dialog', 'Guardar resultado');
    await clickButton(driver, '.conflict-dialog', 'Preparar resuelto');
    await until(driver, 'the editor closed', `return !document.querySelector('.conflict-dialog')`);
    await dialogShows(driver, 'ready to continue', 'Listo para continuar');
    await saveScreenshot(driver, 'merge-ready');
    await rememberNotice(driver, 'tema se integró en destino. Sigues trabajando en main.');
    await clickButton(driver, '[data-testid="merge-dialog"]', 'Continuar merge');
    await untilNoticeShown(driver, 'the completion notice', 'tema se integró en destino. Sigues trabajando en main.');
    await until(driver, 'the dialog closed again', `return !document.querySelector('[data-testid="merge-dialog"]')`);

    // The target advanced by a merge commit of both branches; the workspace never moved.
    assert.equal(read(repo, 'rev-parse', 'destino^1'), targetBefore);
    assert.equal(read(repo, 'rev-parse', 'destino^2'), read(repo, 'rev-parse', 'tema'));
    assert.equal(read(repo, 'show', 'destino:compartido.txt'), 'linea de destino');
    assert.ok(!existsSync(record.temporaryWorktreePath), 'the temporary worktree is gone');
    assert.equal(read(repo, 'worktree', 'list', '--porcelain').split('\n').filter((line) => line.startsWith('worktree ')).length, 1);
    assert.equal(read(repo, 'rev-parse', 'main'), mainHead);
    assert.deepEqual(workspaceOf(repo), staged, 'the workspace is untouched after the continue');
    await until(driver, 'the toolbar back to Merge', `return Array.from(document.querySelectorAll('.command-bar button')).some((b) => b.textContent.trim() === 'Merge')`);
    await saveScreenshot(driver, 'merge-isolated-done');
  } catch (error) {
    await saveScreenshot(driver, 'merge-failure');
    throw error;
  } finally {
    await driver.quit();
  }
}

// Dispatches a branch drag from the sidebar leaf `source` onto the leaf `target`, as the
// pointer would, with one shared DataTransfer.
const dragBranch = (driver, source, target) =>
  driver.execute(`
    const leaf = (name) => Array.from(document.querySelectorAll('.left-sidebar [data-branch]')).find((row) => row.getAttribute('data-branch') === name);
    const data = new DataTransfer();
    const fire = (row, type) => row.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
    fire(leaf(arguments[0]), 'dragstart');
    return new Promise((done) => requestAnimationFrame(() => {
      fire(leaf(arguments[1]), 'dragenter');
      fire(leaf(arguments[1]), 'dragover');
      requestAnimationFrame(() => {
        fire(leaf(arguments[1]), 'drop');
        fire(leaf(arguments[0]), 'dragend');
        done(true);
      });
    }));`, [source, target]);

// A merge recorded before the application started whose worktree was deleted by hand: opening
// the repository offers only the cleanup, which frees it; then a branch dropped on another
// offers merge or rebase, and "Hacer Merge" opens the dialog with the preview asked for.
async function failedRecordAndDrop() {
  const repo = fixture();
  const env = freshEnv({ HOME: scratchDir('home-') });
  const dataFolder = join(env.XDG_DATA_HOME, 'com.mosslantern.app');
  const driver = await startMain(env);
  try {
    const started = await driver.invoke('merge_branches', { repoPath: repo, sourceBranch: 'tema', targetBranch: 'destino', strategy: 'automatic' });
    assert.equal(started.ok?.status, 'conflicted', JSON.stringify(started));
    const folder = started.ok.operation.temporaryWorktreePath;
    rmSync(folder, { recursive: true, force: true });
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'proyecto' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await rememberNotice(driver, 'Merge pendiente inválido');
    await driver.execute(`document.querySelector('.recent-card-main').click()`);

    await dialogShows(driver, 'the dialog of the failed merge', 'Requiere limpieza');
    const shown = await dialogText(driver);
    assert.ok(shown.includes('El worktree temporal ya no existe.'), shown);
    assert.ok(shown.includes('tema → destino'), shown);
    const buttons = await driver.execute(`return Array.from(document.querySelectorAll('[data-testid="merge-dialog"] .merge-modal-body button')).map((b) => b.textContent.trim())`);
    assert.deepEqual(buttons, ['Limpiar operación']);
    await untilNoticeShown(driver, 'the invalid-merge notice', 'Merge pendiente inválido');
    await saveScreenshot(driver, 'merge-failed-record');
    await rememberNotice(driver, 'Se eliminó el estado inválido del merge aislado.');
    await clickButton(driver, '[data-testid="merge-dialog"]', 'Limpiar operación');
    await untilNoticeShown(driver, 'the cleanup notice', 'Se eliminó el estado inválido del merge aislado.');
    await until(driver, 'the dialog closed', `return !document.querySelector('[data-testid="merge-dialog"]')`);
    const records = JSON.parse(readFileSync(join(dataFolder, 'merge-operations.json'), 'utf8'));
    assert.equal(JSON.stringify(records).includes('destino'), false, JSON.stringify(records));
    assert.equal(read(repo, 'worktree', 'list', '--porcelain').split('\n').filter((line) => line.startsWith('worktree ')).length, 1);

    // Dropping feature on main: the chooser, then the merge dialog with its preview.
    await until(driver, 'the branch rows', `return document.querySelectorAll('.left-sidebar .branch-leaf').length === 4`);
    await dragBranch(driver, 'feature', 'main');
    await until(driver, 'the chooser', `return document.querySelector('.integration-chooser')?.textContent.includes('¿Qué quieres hacer?')`);
    const chooser = await driver.execute(`return document.querySelector('.integration-chooser').textContent`);
    assert.ok(chooser.includes('Integra los commits de feature en main y conserva la historia de integración.'), chooser);
    await saveScreenshot(driver, 'merge-drop-chooser');
    await clickButton(driver, '.integration-chooser', 'Hacer MergeIntegra los commits de feature en main y conserva la historia de integración.');
    await dialogShows(driver, 'the preview of the dropped branch', 'Las ramas han avanzado por separado.');
    assert.ok((await dialogText(driver)).includes('2 commits se integrarán en main.'));
    await rememberNotice(driver, 'feature se integró en main.');
    await clickButton(driver, '[data-testid="merge-dialog"]', 'Fusionar');
    await untilNoticeShown(driver, 'the merge notice', 'feature se integró en main.');
    execFileSync('git', ['merge-base', '--is-ancestor', 'feature', 'main'], { cwd: repo });
  } catch (error) {
    await saveScreenshot(driver, 'merge-drop-failure');
    throw error;
  } finally {
    await driver.quit();
  }
}

// A merge in the workspace stops on its conflict; meanwhile the user stages a file of their own.
// "Abortar merge" ends the merge as Git does, and the user's file is kept aside, in the folder
// the warning names and that stays until it is closed.
async function abortKeepsStagedWork() {
  const repo = fixture();
  const env = freshEnv({ HOME: scratchDir('home-') });
  const driver = await startMain(env);
  try {
    git(repo, 'checkout', '-q', 'destino');
    const started = await driver.invoke('merge_branches', { repoPath: repo, sourceBranch: 'tema', targetBranch: 'destino', strategy: 'automatic' });
    assert.equal(started.ok?.status, 'conflicted', JSON.stringify(started));
    writeFileSync(join(repo, 'trabajo.txt'), 'trabajo del usuario durante el merge\n');
    git(repo, 'add', 'trabajo.txt');
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'proyecto' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the toolbar in resolve mode', `return Array.from(document.querySelectorAll('.command-bar button')).some((b) => b.textContent.trim() === 'Resolver merge')`);
    await clickButton(driver, '.command-bar', 'Resolver merge');
    await dialogShows(driver, 'the merge dialog in resolve mode', 'Resolver merge');
    await clickButton(driver, '[data-testid="merge-dialog"]', 'Abortar merge');
    await until(driver, 'the confirmation', `return !!document.querySelector('.confirm-dialog')`);
    await clickButton(driver, '.confirm-dialog', 'Abortar merge');
    await until(driver, 'the set-aside warning', `return Array.from(document.querySelectorAll('.toast-card')).some((n) => n.textContent.includes('Archivos apartados') && n.textContent.includes('tarnwick-apartados'))`);
    await saveScreenshot(driver, 'merge-abort-set-aside');
    assert.ok(!existsSync(join(repo, '.git', 'MERGE_HEAD')), 'the merge ended');
    assert.equal(read(repo, 'rev-parse', '--abbrev-ref', 'HEAD'), 'destino');
    const aside = join(repo, '.git', 'tarnwick-apartados');
    const folders = existsSync(aside) ? readdirSync(aside) : [];
    assert.equal(folders.length, 1, folders.join(', '));
    assert.equal(readFileSync(join(aside, folders[0], 'trabajo.txt'), 'utf8'), 'trabajo del usuario durante el merge\n');
    const warning = await driver.execute(`return Array.from(document.querySelectorAll('.toast-card')).map((n) => n.textContent).find((t) => t.includes('Archivos apartados'))`);
    assert.ok(warning.includes(join(aside, folders[0])), warning);
    // The uncommitted work the merge began beside stays where it was.
    assert.equal(readFileSync(join(repo, 'notas.txt'), 'utf8'), 'notas\nsin guardar\n');
    assert.equal(readFileSync(join(repo, 'borrador.txt'), 'utf8'), 'borrador\n');
  } catch (error) {
    await saveScreenshot(driver, 'merge-abort-set-aside-failure');
    throw error;
  } finally {
    await driver.quit();
  }
}

export const tests = [
  ['merge: preview and merge, then an isolated conflict resolved and continued', mergeFlows, 180000],
  ['merge: a failed record cleaned up, then a branch dropped on another', failedRecordAndDrop, 180000],
  ['merge: an abort keeps what the user staged during the stop and says where', abortKeepsStagedWork, 180000],
];
