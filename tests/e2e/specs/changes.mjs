// The changes view: staging a hunk and a single line, committing with the
// commit box after setting the fallback identity, and resolving a
// cherry-pick conflict in the conflict dialog.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { enterValue, git, painted, readGit, saveScreenshot, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const read = readGit;

// Whether the work-tree file still holds conflict markers.
const hasMarkers = (repo) => readFileSync(join(repo, 'a.txt'), 'utf8').includes('<<<<<<<');

const numbered = (from, to, change = {}) =>
  Array.from({ length: to - from + 1 }, (_, i) => change[from + i] ?? `linea ${from + i}`).join('\n') + '\n';

// A repository on main with two files, a branch "otra" whose commit conflicts
// with main on a.txt, and two modified files in the work tree.
function fixtureRepository() {
  const base = scratchDir('changes-');
  const repo = join(base, 'cambios');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  writeFileSync(join(repo, 'a.txt'), numbered(1, 20));
  writeFileSync(join(repo, 'b.txt'), 'uno\ntres\n');
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  git(repo, 'checkout', '-q', '-b', 'otra');
  writeFileSync(join(repo, 'a.txt'), numbered(1, 20, { 2: 'linea 2 en otra' }));
  git(repo, 'commit', '-q', '-am', 'Cambio en otra');
  const conflicting = read(repo, 'rev-parse', 'HEAD').trim();
  git(repo, 'checkout', '-q', 'main');
  // Two hunks in a.txt (lines 2 and 19), two added lines in b.txt.
  writeFileSync(join(repo, 'a.txt'), numbered(1, 20, { 2: 'linea 2 en main', 19: 'linea 19 cambiada' }));
  writeFileSync(join(repo, 'b.txt'), 'uno\ndos\ntres\ncuatro\n');
  return { repo, conflicting };
}

// Clicks the enabled button whose text is exactly `text`, inside `scope` when given.
const clickButton = (driver, text, scope = 'body') =>
  driver.execute(
    `const button = Array.from(document.querySelector(arguments[1])?.querySelectorAll('button') ?? [])
       .find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
     if (!button) return false;
     button.click();
     return true;`,
    [text, scope],
  );

// Types into a field and checks that it kept what was typed.
async function typeInto(driver, css, text) {
  assert.equal(await enterValue(driver, css, text), text, `what the field ${css} kept`);
}

async function stageCommitAndResolve() {
  const { repo, conflicting } = fixtureRepository();
  const home = scratchDir('home-');
  const env = freshEnv({ HOME: home });
  // Its own home folder, so the Git settings the application writes stay in it.
  const driver = await startMain(env);
  try {
    // The fallback identity, set in Settings > Identidad.
    await driver.execute(`document.querySelector('button[aria-label="Abrir ajustes"]').click()`);
    await until(driver, 'the settings', `return !!document.querySelector('.settings-view')`);
    await until(driver, 'the identity section', `
      const link = Array.from(document.querySelectorAll('.settings-nav-link')).find((b) => b.textContent.trim() === 'Identidad');
      link?.click();
      return !!document.querySelector('.settings-profile-page');`);
    await until(driver, 'the global identity read', `return document.querySelector('.identity-fallback .identity-status')?.textContent === 'Sin configurar'`);
    await waitFor('the identity form', () => clickButton(driver, 'Configurar identidad'));
    await until(driver, 'the form', `return !!document.querySelector('.identity-form input[type="email"]')`);
    await typeInto(driver, '.identity-form input[type="text"]', 'Prueba Tarnwick');
    await typeInto(driver, '.identity-form input[type="email"]', 'prueba@tarnwick.invalid');
    await waitFor('the save button', () => clickButton(driver, 'Guardar respaldo local'));
    await until(driver, 'the saved identity', `return document.querySelector('.settings-profile-page [role=status]')?.textContent === 'Identidad local de respaldo guardada para este dispositivo.'`);
    assert.equal(execFileSync('git', ['config', '--global', 'user.email'], { env: { ...process.env, HOME: home }, encoding: 'utf8' }).trim(), 'prueba@tarnwick.invalid');
    await driver.execute(`document.querySelector('.settings-exit').click()`);

    // The repository, opened from the recent list, in the changes view.
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'cambios' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar')`);

    // The history's entry of uncommitted changes shows the working-tree panel beside
    // the list; a file there opens in the diff window, where its first hunk is staged.
    await until(driver, 'the working-tree entry', `
      const entry = document.querySelector('.history-wip')?.closest('[role=option]');
      entry?.click();
      return entry?.getAttribute('aria-selected') === 'true';`);
    await until(driver, 'the working-tree panel', `return !!document.querySelector('.working-tree-panel [role=group][aria-label="Sin preparar"] button[title="a.txt"]')`);
    await driver.execute(`document.querySelector('.working-tree-panel [role=group][aria-label="Sin preparar"] button[title="a.txt"]').click()`);
    await until(driver, 'two hunks of a.txt in the diff window', `
      const modal = document.querySelector('.diff-modal');
      return !!modal && modal.textContent.includes('Revisión de cambios locales') && modal.querySelectorAll('.diff-hunk').length === 2;`);
    await until(driver, 'the first hunk staged from the window', `
      const button = Array.from(document.querySelector('.diff-modal .diff-hunk').querySelectorAll('button'))
        .find((b) => b.textContent.trim() === 'Preparar hunk' && !b.disabled);
      button?.click();
      return !!button;`);
    await waitFor('the staged hunk', () => read(repo, 'diff', '--cached', '--', 'a.txt').includes('+linea 2 en main'));
    // The window reads the file again: now it has a staged and an unstaged part.
    await until(driver, 'both parts of a.txt', `return !!document.querySelector('.diff-modal [role=tablist][aria-label="Parte del cambio local"]')`);
    await saveScreenshot(driver, 'changes-local-diff');
    await driver.execute(`document.querySelector('button[aria-label="Cerrar diferencia"]').click()`);
    await until(driver, 'the window to close', `return !document.querySelector('.diff-modal')`);
    // The panel lists a.txt, staged in part, in both of its lists, as Cambios does: what a
    // commit from here would leave out is in sight, and «Preparar todo» takes it.
    const panel = await until(driver, 'a.txt in both lists of the panel', `
      const panel = document.querySelector('.working-tree-panel');
      const listed = (group) => !!panel?.querySelector('[role=group][aria-label="' + group + '"] button[title="a.txt"]');
      if (!listed('Preparados') || !listed('Sin preparar')) return false;
      const stageAll = Array.from(panel.querySelectorAll('.working-tree-bulk button')).find((b) => b.textContent.trim() === 'Preparar todo');
      return { stageAll: !!stageAll && !stageAll.disabled, empty: panel.textContent.includes('No hay cambios sin preparar.') };`);
    assert.deepEqual(panel, { stageAll: true, empty: false });
    await saveScreenshot(driver, 'changes-working-tree-panel-both-lists');
    // The commit summary, typed once before the staging below: the message of the
    // repository survives the status refresh of every staging. It is typed key by key the
    // moment the changes view shows its box, as by a user who types as soon as the view opens
    // (the history, whose side panel has a box of its own, gone): the box holds every key at
    // once, and still once the page has drawn it.
    const summaryField = '.changes-panel input[placeholder="Resumen (obligatorio)"]';
    const summary = 'Primer hunk y una línea';
    const shownAtOnce = await driver.executeAsync(`const [field, text, done] = arguments;
      const typeKeys = (box) => {
        const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
        for (const key of text) {
          setValue.call(box, box.value + key);
          box.dispatchEvent(new Event('input', { bubbles: true }));
        }
        done(box.value);
      };
      const shown = () => !document.querySelector('.working-tree-panel') && document.querySelector(field);
      if (shown()) return typeKeys(shown());
      const observer = new MutationObserver(() => {
        if (!shown()) return;
        observer.disconnect();
        typeKeys(shown());
      });
      observer.observe(document.body, { childList: true, subtree: true });
      Array.from(document.querySelectorAll('.view-switch button')).find((b) => b.textContent.trim() === 'Cambios').click();`, [summaryField, summary]);
    assert.equal(shownAtOnce, summary);
    await painted(driver);
    assert.equal(await driver.execute(`return document.querySelector(arguments[0]).value`, [summaryField]), summary);

    // One added line of b.txt.
    await until(driver, 'b.txt in the list', `return !!document.querySelector('[role=group][aria-label="Sin preparar"] button[title="b.txt"]')`);
    await driver.execute(`document.querySelector('[role=group][aria-label="Sin preparar"] button[title="b.txt"]').click()`);
    // The added line 4 ("cuatro"), chosen once the review shows b.txt.
    await until(driver, 'the line of b.txt selected', `
      const review = document.querySelector('.changes-review');
      const box = review?.textContent.includes('cuatro') ? review.querySelector('input[aria-label="Seleccionar línea 4"]') : null;
      if (box && !box.checked && !box.disabled) box.click();
      return !!box?.checked;`);
    await waitFor('the line button', () => clickButton(driver, 'Preparar líneas (1)'));
    await waitFor('the staged line', () => read(repo, 'show', ':b.txt') === 'uno\ntres\ncuatro\n');
    // The review stays on b.txt, on the side it showed, once the diff is read again:
    // the line left unstaged ("dos") is still there to review.
    await until(driver, 'the review still on b.txt', `
      const review = document.querySelector('.changes-review');
      const tabs = review?.querySelector('[role=tablist][aria-label="Parte del cambio local"]');
      const shown = tabs?.querySelector('[role=tab][aria-selected="true"]')?.textContent;
      return review?.querySelector('.review-pane')?.getAttribute('aria-label') === 'Revisión de b.txt'
        && shown === 'Sin preparar' && !review.textContent.includes('Selecciona un archivo')
        && review.textContent.includes('dos');`);
    await saveScreenshot(driver, 'changes-review-kept');

    const staged = read(repo, 'diff', '--cached');
    assert.match(staged, /\+linea 2 en main/);
    assert.doesNotMatch(staged, /linea 19 cambiada/);
    assert.doesNotMatch(staged, /\+dos/);
    assert.equal(read(repo, 'show', ':a.txt'), numbered(1, 20, { 2: 'linea 2 en main' }));

    // The commit box, with the identity from the settings, still holds the summary typed
    // before the stagings.
    await until(driver, 'two staged files', `return document.querySelector('.commit-box-count')?.textContent === '2 preparados'`);
    assert.equal(await driver.execute(`return document.querySelector(arguments[0])?.value`, [summaryField]), summary);
    // A pre-commit hook that refuses: the notice is titled in Spanish, the hook's words behind its
    // "Ver detalles".
    const hook = join(repo, '.git', 'hooks', 'pre-commit');
    mkdirSync(join(repo, '.git', 'hooks'), { recursive: true });
    writeFileSync(hook, "#!/bin/sh\necho 'lint: espacio al final' >&2\nexit 1\n", { mode: 0o755 });
    await waitFor('the commit button', () => clickButton(driver, 'Crear commit'));
    await until(driver, "the hook's refusal", `
      const card = document.querySelector('.toast-card.is-error');
      return card?.querySelector('.toast-title')?.textContent === 'El hook pre-commit rechazó el commit.'
        && !card.querySelector('.toast-message')
        && card.querySelector('.toast-details summary')?.textContent === 'Ver detalles';`);
    await until(driver, "the hook's words once unfolded", `
      const details = document.querySelector('.toast-card.is-error .toast-details');
      if (!details.open) details.querySelector('summary').click();
      return details.querySelector('pre')?.textContent === 'lint: espacio al final';`);
    rmSync(hook);
    await until(driver, 'the toasts closed', `
      document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
      return !document.querySelector('.toast-card');`);
    assert.equal(await driver.execute(`return document.querySelector(arguments[0])?.value`, [summaryField]), summary);
    await waitFor('the commit button', () => clickButton(driver, 'Crear commit'));
    await waitFor('the commit', () => read(repo, 'log', '-1', '--format=%s|%an|%ae').trim() === 'Primer hunk y una línea|Prueba Tarnwick|prueba@tarnwick.invalid');
    await until(driver, 'the history with the commit', `
      document.querySelector('.view-switch button')?.click();
      return document.querySelector('.main-view')?.textContent.includes('Primer hunk y una línea');`);

    // The rest of a.txt is discarded, so the cherry-pick below can run.
    await waitFor('the changes view again', () => clickButton(driver, 'Cambios', '.view-switch'));
    await until(driver, 'a.txt unstaged', `return !!document.querySelector('[role=group][aria-label="Sin preparar"] li[data-path="a.txt"]')`);
    // Reviewed while discarded: the review moves on to the next file with changes, b.txt.
    await driver.execute(`document.querySelector('[role=group][aria-label="Sin preparar"] button[title="a.txt"]').click()`);
    await until(driver, 'the review of a.txt', `return document.querySelector('.changes-review .review-pane')?.getAttribute('aria-label') === 'Revisión de a.txt'`);
    await driver.execute(`Array.from(document.querySelectorAll('[role=group][aria-label="Sin preparar"] li[data-path="a.txt"] button')).find((b) => b.textContent === 'Descartar').click()`);
    await waitFor('the confirmation', () => clickButton(driver, 'Descartar cambios', '.confirm-dialog'));
    await waitFor('the discarded change', () => read(repo, 'status', '--porcelain', '--', 'a.txt') === '');
    await until(driver, 'the review on the next file', `
      const review = document.querySelector('.changes-review');
      return review?.querySelector('.review-pane')?.getAttribute('aria-label') === 'Revisión de b.txt'
        && !!review.querySelector('.diff-hunk') && !review.textContent.includes('Selecciona un archivo');`);
    await saveScreenshot(driver, 'changes-review-next-file');

    // A cherry-pick that stops on a conflict, resolved in the dialog.
    const picked = await driver.invoke('cherry_pick_commit', { repoPath: repo, commitHash: conflicting });
    assert.ok(picked.error, 'the cherry-pick stops on the conflict');
    await until(driver, 'the conflict alert', `return !!document.querySelector('.conflict-alert [role=group]')`);
    await waitFor('the resolve button', () => clickButton(driver, 'Resolver', '.conflict-alert'));
    await until(driver, 'the dialog with both sides', `return document.querySelector('.conflict-dialog .conflict-pane.is-theirs pre')?.textContent.includes('linea 2 en otra')`);
    await driver.execute(`document.querySelector('.conflict-dialog .conflict-pane.is-theirs button').click()`);
    await waitFor('the save button', () => clickButton(driver, 'Guardar resultado', '.conflict-dialog'));
    await waitFor('the written result', () => read(repo, 'cat-file', '-p', ':3:a.txt') && !hasMarkers(repo));
    await waitFor('the prepare button', () => clickButton(driver, 'Preparar resuelto', '.conflict-dialog'));
    await until(driver, 'the dialog to close', `return !document.querySelector('.conflict-dialog')`);
    await waitFor('the continue button', () => clickButton(driver, 'Continuar cherry-pick', '.conflict-alert'));
    await waitFor('the cherry-pick commit', () => read(repo, 'log', '-1', '--format=%s').trim() === 'Cambio en otra');
    assert.equal(read(repo, 'show', 'HEAD:a.txt'), numbered(1, 20, { 2: 'linea 2 en otra' }));
    assert.equal(read(repo, 'status', '--porcelain', '--', 'b.txt'), ' M b.txt\n', 'the unstaged line of b.txt is still there');
    // The page has read the finished cherry-pick: its alert is gone.
    await until(driver, 'the cherry-pick alert to go', `return !document.querySelector('.conflict-alert')`);
  } finally {
    await driver.quit();
  }
}

export const tests = [['changes: hunk and line staging, commit box, conflict dialog', stageCommitAndResolve, 150000]];
