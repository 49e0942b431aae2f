// A revert that stops on a conflict: the notice is the application's own, the changes view
// opens with the conflict editor on the conflicted file, the conflict strip and the conflict
// alert offer to continue or abort it; a resolution that keeps the current version concludes
// the revert instead of leaving it pending, and a second stopped revert is aborted.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { freshEnv, runToEnd } from '../app.mjs';
import { EDITOR_PANE_COVERED, git, openRemembered, painted, readGit, rememberNotice, saveScreenshot, setWindowSize, setZoom, startMain, until, untilNoticeShown } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const read = readGit;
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

// What Git writes in English when a revert stops; none of it may reach the page.
const GIT_WORDS = ['could not revert', 'git revert --continue', 'CONFLICT (content)', 'hint:', 'error:', 'after resolving the conflicts'];

// "Revertir commit" from the history's menu on the commit «Dos», confirmed; waits until Git
// has stopped on the conflict and the changes view shows it, with the conflict editor open on
// f.txt.
async function revertDosUntilItStops(driver, repo, round) {
  await until(driver, 'the history row of «Dos»', `
    const switcher = Array.from(document.querySelectorAll('.view-switch button')).find((b) => b.textContent.trim() === 'Historial');
    if (switcher?.getAttribute('aria-pressed') !== 'true') { switcher?.click(); return false; }
    const row = Array.from(document.querySelectorAll('.history-row[data-hash]')).find((r) => r.querySelector('.history-subject')?.textContent === 'Dos');
    if (!row) return false;
    const box = row.getBoundingClientRect();
    if (!document.querySelector('[role=menu]'))
      row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + 10 }));
    const item = Array.from(document.querySelectorAll('[role=menuitem]')).find((i) => i.textContent.startsWith('Revertir commit') && !i.disabled);
    item?.click();
    return !!item;`);
  await rememberNotice(driver, 'El revert tiene conflictos. Resuélvelos y continúa desde Cambios.');
  await waitFor('the confirmation', () => clickButton(driver, 'Revertir commit', '.confirm-dialog'));
  await waitFor(`the revert stopped (${round})`, () => pending(repo));

  // The application's own notice, in the changes view, with the conflict editor on f.txt.
  await untilNoticeShown(driver, 'the notice of the stopped revert', 'El revert tiene conflictos. Resuélvelos y continúa desde Cambios.');
  await until(driver, 'the changes view', `
    return Array.from(document.querySelectorAll('.view-switch button')).find((b) => b.textContent.trim().startsWith('Cambios'))?.getAttribute('aria-pressed') === 'true'`);
  await until(driver, 'the revert in the conflict strip', `return document.querySelector('.conflict-strip')?.textContent.includes('Resuélvelos y continúa el revert desde Cambios.')`);
  await until(driver, 'the dialog of f.txt', `return document.querySelector('.conflict-dialog h2')?.textContent === 'f.txt'`);
  await until(driver, 'the current version in the dialog', `
    const pane = document.querySelector('.conflict-dialog .conflict-pane.is-ours');
    return !!pane && pane.textContent.includes('Tu rama') && pane.querySelector('pre')?.textContent.includes('tres');`);
  const page = await driver.execute(`return document.body.textContent`);
  for (const words of GIT_WORDS) assert.ok(!page.includes(words), `no raw Git text on the page: ${words}`);
  assert.ok(!page.includes('Abre Cambios para revisarlos.'), 'the strip does not send the user to the view already shown');
}

async function revertStoppedOnAConflict() {
  const repo = fixtureRepository();
  const start = read(repo, 'rev-parse', 'HEAD').trim();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRemembered(driver, repo, 'revertir');

    // The current version kept: saved, prepared, and the revert concluded from the alert.
    await revertDosUntilItStops(driver, repo, 'first');
    await saveScreenshot(driver, 'revert-conflict-dialog');
    await waitFor('the current version used', () => driver.execute(`
      const pane = Array.from(document.querySelectorAll('.conflict-dialog .conflict-pane')).find((p) => p.textContent.includes('Tu rama'));
      const button = Array.from(pane?.querySelectorAll('button') ?? []).find((b) => b.textContent.trim() === 'Usar en resultado' && !b.disabled);
      button?.click();
      return !!button;`));
    await waitFor('the save button', () => clickButton(driver, 'Guardar resultado', '.conflict-dialog'));
    await waitFor('the saved result', () => readFileSync(join(repo, 'f.txt'), 'utf8') === 'tres\n');
    await waitFor('the prepare button', () => clickButton(driver, 'Preparar resuelto', '.conflict-dialog'));
    await until(driver, 'the dialog to close', `return !document.querySelector('.conflict-dialog')`);
    await until(driver, 'the revert waiting with its buttons', `
      const alert = document.querySelector('.conflict-alert');
      return !!alert && alert.textContent.includes('Revert pendiente') && alert.textContent.includes('Continuar revert') && alert.textContent.includes('Abortar revert');`);
    assert.ok(pending(repo), 'the revert waits until it is continued');
    assert.ok(!(await driver.execute(`return document.querySelector('.conflict-alert').textContent`)).match(/cherry-pick/i), 'the alert names the revert');
    await saveScreenshot(driver, 'revert-conflict-alert');
    await rememberNotice(driver, 'Revert completado.');
    await waitFor('the continue button', () => clickButton(driver, 'Continuar revert', '.conflict-alert'));
    await waitFor('the concluded revert', () => !pending(repo) && read(repo, 'log', '-1', '--format=%s').trim() === 'Revert "Dos"');
    assert.equal(read(repo, 'rev-parse', 'HEAD~1').trim(), start);
    assert.equal(read(repo, 'status', '--porcelain'), '');
    await untilNoticeShown(driver, 'the notice of the concluded revert', 'Revert completado.');
    await until(driver, 'the alert to go', `return !document.querySelector('.conflict-alert')`);

    // A second revert of «Dos» stops the same way; aborted, the branch is as it was.
    const concluded = read(repo, 'rev-parse', 'HEAD').trim();
    await revertDosUntilItStops(driver, repo, 'second');
    await until(driver, 'the editor closed', `
      const close = document.querySelector('.conflict-dialog .conflict-header button[aria-label="Cerrar"]:not([disabled])');
      close?.click();
      return !!close;`);
    await until(driver, 'the dialog to close', `return !document.querySelector('.conflict-dialog')`);
    await until(driver, 'the revert buttons', `
      const alert = document.querySelector('.conflict-alert');
      return !!alert && alert.textContent.includes('Continuar revert') && alert.textContent.includes('Abortar revert');`);
    await waitFor('the abort button', () => clickButton(driver, 'Abortar revert', '.conflict-alert'));
    await until(driver, 'the abort confirmation', `return !!document.querySelector('.confirm-dialog')?.textContent.includes('Se cancelará el revert pendiente y Git restaurará la rama al estado anterior.')`);
    await saveScreenshot(driver, 'revert-abort-confirmation');
    await rememberNotice(driver, 'Revert abortado.');
    await waitFor('the abort confirmed', () => clickButton(driver, 'Abortar revert', '.confirm-dialog'));
    await waitFor('the aborted revert', () => !pending(repo));
    assert.equal(read(repo, 'rev-parse', 'HEAD').trim(), concluded);
    assert.equal(read(repo, 'status', '--porcelain'), '');
    assert.equal(readFileSync(join(repo, 'f.txt'), 'utf8'), 'tres\n');
    await untilNoticeShown(driver, 'the notice of the aborted revert', 'Revert abortado.');
    await until(driver, 'the alert to go after the abort', `return !document.querySelector('.conflict-alert')`);
    await saveScreenshot(driver, 'revert-aborted');
  } finally {
    await driver.quit();
  }
}

// At 1024 × 700 and 140 %, the notice of the stopped revert lies over none of the conflict
// editor's panes, wherever the editor is scrolled (it waits out of sight where the editor
// leaves no place clear of them).
async function revertNoticeBesideTheEditor() {
  const repo = fixtureRepository();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRemembered(driver, repo, 'revertir');
    await setZoom(driver, 140);
    await setWindowSize(driver, 1024, 700);
    await revertDosUntilItStops(driver, repo, 'at 140 %');
    const found = [];
    for (const [where, scroll] of [['top', 0], ['middle', 0.5], ['end', 1]]) {
      await driver.execute(`const editor = document.querySelector('.conflict-dialog'); editor.scrollTop = (editor.scrollHeight - editor.clientHeight) * arguments[0];`, [scroll]);
      await painted(driver);
      await saveScreenshot(driver, `revert-notice-editor-${where}-1024x700-140`);
      for (const pane of ['.conflict-pane.is-base', '.conflict-pane.is-ours', '.conflict-pane.is-theirs', '.conflict-pane.is-result']) {
        found.push(...(await driver.execute(EDITOR_PANE_COVERED, [false, pane])).map((problem) => `scrolled to its ${where}: ${problem}`));
      }
    }
    assert.deepEqual(found, []);
  } finally {
    await driver.quit();
  }
}

// A revert killed with the application before its commit, whose file the user then changes
// without staging it: the window offers the abort and the end that keeps the changes. The abort
// says in Spanish which file is in its way, with nothing changed; the end leaves the index and
// the user's file exactly as they were, and nothing of the revert behind.
async function revertInterruptedThenChangedByTheUser() {
  const repo = join(scratchDir('revert-'), 'interrumpido');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Prueba Tarnwick');
  git(repo, 'config', 'user.email', 'prueba@tarnwick.invalid');
  for (const [text, subject] of [['uno\n', 'Uno'], ['dos\n', 'Dos']]) {
    writeFileSync(join(repo, 'a.txt'), text);
    git(repo, 'add', 'a.txt');
    git(repo, 'commit', '-q', '-m', subject);
  }
  writeFileSync(join(repo, 'o.txt'), 'otro\n');
  git(repo, 'add', 'o.txt');
  git(repo, 'commit', '-q', '-m', 'Otro');
  const start = read(repo, 'rev-parse', 'HEAD').trim();
  const dos = read(repo, 'rev-parse', 'HEAD~1').trim();
  // A hook that, in the run that asks for it, kills the application and Git while Git prepares
  // the revert's message: its result is staged, and nothing of Git's is left to explain it.
  const hooks = join(dirname(repo), 'hooks');
  mkdirSync(hooks);
  writeFileSync(
    join(hooks, 'prepare-commit-msg'),
    '#!/bin/sh\n[ -n "$TARNWICK_E2E_KILL_HERE" ] || exit 0\nrunner=$(cut -d" " -f4 /proc/$PPID/stat)\nkill -9 "$runner" "$PPID"\nexit 1\n',
  );
  chmodSync(join(hooks, 'prepare-commit-msg'), 0o755);
  git(repo, 'config', 'core.hooksPath', hooks);
  const env = freshEnv({ HOME: scratchDir('home-') });
  const invoke = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'build', 'tarnwick-invoke');
  const killed = await runToEnd(invoke, ['revert_commit', JSON.stringify({ repoPath: repo, commitHash: dos, mainline: null })], {
    ...env,
    TARNWICK_E2E_KILL_HERE: '1',
  });
  assert.equal(killed.signal, 'SIGKILL', `the runner was killed: ${killed.stdout}${killed.stderr}`);
  assert.equal(read(repo, 'diff', '--cached', '--name-only').trim(), 'a.txt', 'the revert left its result staged');
  writeFileSync(join(repo, 'a.txt'), 'mío, sin preparar\n');
  const index = read(repo, 'ls-files', '-s');

  const driver = await startMain(env);
  try {
    await openRemembered(driver, repo, 'interrumpido');
    await until(driver, 'the interrupted revert with its ways out', `
      const alert = document.querySelector('.conflict-alert');
      return !!alert && alert.textContent.includes('Revert interrumpido') && alert.textContent.includes('Abortar revert')
        && alert.textContent.includes('Terminar y conservar cambios');`);
    await saveScreenshot(driver, 'revert-interrupted-ways-out');

    // The abort: refused in Spanish, naming the file, with nothing changed.
    const refusal = 'No se puede abortar el revert sin perder lo que cambiaste en «a.txt»';
    await rememberNotice(driver, refusal);
    await waitFor('the abort button', () => clickButton(driver, 'Abortar revert', '.conflict-alert'));
    await waitFor('the abort confirmed', () => clickButton(driver, 'Abortar revert', '.confirm-dialog'));
    await untilNoticeShown(driver, 'the refusal of the abort', refusal);
    await saveScreenshot(driver, 'revert-interrupted-abort-refused');
    assert.equal(read(repo, 'ls-files', '-s'), index);
    assert.equal(readFileSync(join(repo, 'a.txt'), 'utf8'), 'mío, sin preparar\n');
    const page = await driver.execute(`return document.body.textContent`);
    for (const words of ['not uptodate', 'Cannot merge', 'error:', 'fatal:']) assert.ok(!page.includes(words), `no raw Git text on the page: ${words}`);

    // The end that keeps the changes: the alert goes, the index and the file stay.
    await rememberNotice(driver, 'Revert terminado sin volver atrás.');
    await waitFor('the end button', () => clickButton(driver, 'Terminar y conservar cambios', '.conflict-alert'));
    await untilNoticeShown(driver, 'the notice of the ended revert', 'Revert terminado sin volver atrás.');
    await until(driver, 'the alert to go', `return !document.querySelector('.conflict-alert')`);
    await saveScreenshot(driver, 'revert-interrupted-ended');
    assert.equal(read(repo, 'ls-files', '-s'), index);
    assert.equal(readFileSync(join(repo, 'a.txt'), 'utf8'), 'mío, sin preparar\n');
    assert.equal(read(repo, 'rev-parse', 'HEAD').trim(), start);
    assert.equal(read(repo, 'symbolic-ref', 'HEAD').trim(), 'refs/heads/main');
    assert.ok(!existsSync(join(repo, '.git', 'MERGE_MSG')), 'the message file of the revert is gone');
  } finally {
    await driver.quit();
  }
}

export const tests = [
  ['revert: a revert stopped on a conflict is concluded or aborted from Cambios', revertStoppedOnAConflict, 150000],
  ['revert: the notice of a stopped revert beside the conflict editor at 1024 × 700 and 140 %', revertNoticeBesideTheEditor, 150000],
  ['revert: an interrupted revert whose file the user changed ends keeping the changes', revertInterruptedThenChangedByTheUser, 150000],
];
