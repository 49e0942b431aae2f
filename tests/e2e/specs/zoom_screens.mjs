// The workspace's screens at 1180 × 760 and 1024 × 700, 100 and 140 % zoom, the home view and
// the worktree dialog.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { REACHABLE, fromPalette, git, openRemembered, painted, pressKey, problemsWhenSettled, refuseClone, saveScreenshot, setWindowSize, setZoom, showView, startMain, until, untilSettled } from '../main_window.mjs';
import { divergedCloneWithMerges } from '../repositories.mjs';
import { scratchDir } from '../scratch.mjs';

const SIZES = [[1180, 760], [1024, 700]];

// A bare remote and its clone on main with a history of merged branches and long subjects; the
// remote has a commit the clone lacks and the clone one the remote lacks (a pull cannot
// fast-forward); twelve files changed in the working tree.
function fixture() {
  const repo = divergedCloneWithMerges(scratchDir('screens-'), 'pantallas', {
    first: ['a.txt', 'inicio\n', 'Inicio del proyecto con su estructura'],
    remoteSubject: 'Cambio remoto',
    localSubject: 'Cambio local sin publicar',
  });
  for (let n = 1; n <= 12; n++) writeFileSync(join(repo, `nota-${String(n).padStart(2, '0')}.txt`), `nota ${n}\n`);
  git(repo, 'add', 'nota-12.txt');
  return { repo };
}

const openRepository = (driver, repo) => openRemembered(driver, repo, 'pantallas');


// The history's rows in sight: each subject shows at least 12 characters of its text, a branch
// name as short as "main" is read whole, and a date is either whole or not shown at all (never
// cut mid-glyph).
const HISTORY_PROBLEMS = `
  ${REACHABLE}
  const problems = [];
  const list = document.querySelector('.history-list').getBoundingClientRect();
  const rows = Array.from(document.querySelectorAll('.history-row[data-hash]')).filter((row) => {
    const r = row.getBoundingClientRect();
    return r.top >= list.top && r.bottom <= list.bottom;
  });
  if (rows.length < 2) problems.push('only ' + rows.length + ' history rows in sight');
  for (const row of rows) {
    const subject = row.querySelector('.history-subject');
    const probe = document.createElement('span');
    probe.textContent = subject.textContent.slice(0, 12);
    probe.style.cssText = 'position: absolute; white-space: pre; visibility: hidden';
    subject.parentElement.appendChild(probe);
    const needed = probe.getBoundingClientRect().width;
    probe.remove();
    const shown = subject.getBoundingClientRect().width;
    if (shown + 0.5 < needed) problems.push('the subject "' + subject.textContent + '" is ' + Math.round(shown) + ' px wide, less than its first 12 characters (' + Math.round(needed) + ' px)');
    for (const label of row.querySelectorAll('.ref-chip-label')) {
      if (label.textContent.length <= 4 && label.scrollWidth > label.clientWidth + 0.5) problems.push('the branch label "' + label.textContent + '" is cut');
    }
    const meta = row.querySelector('.history-meta').getBoundingClientRect();
    for (const time of row.querySelectorAll('.history-meta time')) {
      const t = time.getBoundingClientRect();
      const overlaps = t.left < meta.right && t.right > meta.left && t.top < meta.bottom && t.bottom > meta.top;
      const whole = t.left >= meta.left - 0.5 && t.right <= meta.right + 0.5 && t.top >= meta.top - 0.5 && t.bottom <= meta.bottom + 0.5;
      if (overlaps && !whole) problems.push('the date "' + time.textContent + '" is cut');
    }
  }
  return [...new Set(problems)];`;

// The changes view: its first file rows and the commit button usable where they are.
const CHANGES_PROBLEMS = `
  ${REACHABLE}
  const problems = [];
  const rows = Array.from(document.querySelectorAll('.changes-column .file-row')).slice(0, 2);
  if (rows.length < 2) problems.push('the file list shows ' + rows.length + ' rows');
  rows.forEach((row, index) => {
    problems.push(...reachable(row.querySelector('.file-row-open'), 'file row ' + (index + 1)));
    problems.push(...reachable(row.querySelector('.file-row-actions button'), 'the first button of file row ' + (index + 1)));
  });
  const commit = Array.from(document.querySelectorAll('.commit-box button')).find((b) => b.textContent.trim() === 'Crear commit');
  if (!commit) problems.push('no "Crear commit" button');
  else problems.push(...reachable(commit, '"Crear commit"'));
  return problems;`;

// What the toast card covers of the open dialog: its heading, its description, its texts (its
// paragraphs, its own error line) and its controls. A card held out of sight, where the dialog
// leaves no place clear, covers nothing.
const TOAST_OVER_DIALOG = `
  const card = document.querySelector('.toast-card');
  const modals = document.querySelectorAll('[aria-modal="true"]');
  const modal = modals[modals.length - 1];
  if (!card || !modal) return ['no toast or no dialog'];
  if (card.classList.contains('is-held')) return getComputedStyle(card).visibility === 'hidden' ? [] : ['a held card in sight'];
  const c = card.getBoundingClientRect();
  const named = ['aria-labelledby', 'aria-describedby'].map((key) => document.getElementById(modal.getAttribute(key) ?? '')).filter(Boolean);
  return [...named, ...modal.querySelectorAll('h1, h2, h3, label, p, pre, [role=alert], [role=status], button, input, select, textarea, a[href]')]
    .filter((element) => {
      const r = element.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && r.left < c.right && r.right > c.left && r.top < c.bottom && r.bottom > c.top;
    })
    .map((element) => element.getAttribute('aria-label') || element.textContent.trim().slice(0, 40));`;

// The history's rows in sight that the toast card lies over.
const ROWS_UNDER_CARD = `
  const card = document.querySelector('.toast-card');
  if (!card) return ['no toast'];
  const c = card.getBoundingClientRect();
  const list = document.querySelector('.history-list').getBoundingClientRect();
  return Array.from(document.querySelectorAll('.history-row[data-hash]')).filter((row) => {
    const r = row.getBoundingClientRect();
    const top = Math.max(r.top, list.top);
    const bottom = Math.min(r.bottom, list.bottom);
    return bottom - top > 1 && r.left < c.right && r.right > c.left && top < c.bottom && bottom > c.top;
  }).map((row) => 'the card lies over the row «' + row.querySelector('.history-subject').textContent + '»');`;

// The toast's message cut short, or the card outside the window.
const TOAST_CUT = `
  const card = document.querySelector('.toast-card');
  if (!card) return ['no toast'];
  const problems = [];
  const r = card.getBoundingClientRect();
  if (r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) problems.push('the toast reaches outside the window');
  const message = card.querySelector('.toast-message');
  if (!message) problems.push('the toast has no message');
  else if (message.scrollHeight > message.clientHeight + 1 || message.scrollWidth > message.clientWidth + 1) problems.push('the toast cuts its message "' + message.textContent + '"');
  return problems;`;

// The script finds no problem once the layout has settled.
async function assertNone(driver, what, script, args = []) {
  assert.deepEqual(await problemsWhenSettled(driver, what, script, args), [], what);
}

async function screensAtZoom(percent) {
  const { repo } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRepository(driver, repo);
    await setZoom(driver, percent);
    for (const [width, height] of SIZES) {
      const at = `${width}×${height} at ${percent} %`;
      await setWindowSize(driver, width, height);
      await showView(driver, 'Historial');
      await until(driver, 'the history rows', `return document.querySelectorAll('.history-row[data-hash]').length > 5`);
      // The history alone: where no corner is clear a notice takes a band of its own above the
      // status bar (the notices' room is checked apart), and the opening's may still be shown.
      await until(driver, 'the opening notices closed', `
        document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
        return !document.querySelector('.toast-card');`);
      await saveScreenshot(driver, `history-${width}x${height}-${percent}`);
      await assertNone(driver, `the history at ${at}`, HISTORY_PROBLEMS);

      // A push the remote refuses: its advice is read whole, over none of the history's rows.
      await until(driver, 'the push refused', `
        const card = document.querySelector('.toast-card');
        if (card?.querySelector('.toast-title')?.textContent === 'No se pudo hacer Push') return true;
        const push = Array.from(document.querySelectorAll('.sync-bar button')).find((b) => b.textContent.trim().startsWith('Push'));
        if (!card && push && !push.disabled) push.click();
        card?.querySelector('.toast-close')?.click();
        return false;`);
      await painted(driver);
      await saveScreenshot(driver, `push-refused-${width}x${height}-${percent}`);
      await assertNone(driver, `the push's toast at ${at}`, TOAST_CUT);
      await assertNone(driver, `the history's rows beside the push's toast at ${at}`, ROWS_UNDER_CARD);
      await until(driver, 'the toasts closed', `
        document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
        return !document.querySelector('.toast-card');`);

      await showView(driver, 'Cambios');
      // A summary for the staged file, so that "Crear commit" can be pressed.
      await until(driver, 'the summary', `
        const field = document.querySelector('.commit-box input[placeholder="Resumen (obligatorio)"], .commit-box textarea[placeholder="Resumen (obligatorio)"]');
        if (field && field.value !== 'Guardar notas') {
          Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value').set.call(field, 'Guardar notas');
          field.dispatchEvent(new Event('input', { bubbles: true }));
        }
        return Array.from(document.querySelectorAll('.commit-box button')).some((b) => b.textContent.trim() === 'Crear commit' && !b.disabled);`);
      await painted(driver);
      await saveScreenshot(driver, `changes-${width}x${height}-${percent}`);
      await assertNone(driver, `the changes view at ${at}`, CHANGES_PROBLEMS);

      await driver.execute(`document.activeElement?.blur()`);
      await pressKey(driver, 'j', { ctrlKey: true });
      await until(driver, 'the terminal', `return !!document.querySelector('.terminal-dock .terminal-panel')`);
      await painted(driver);
      await saveScreenshot(driver, `changes-terminal-${width}x${height}-${percent}`);
      await assertNone(driver, `the changes view with the terminal at ${at}`, CHANGES_PROBLEMS);
      await driver.execute(`document.querySelector('.terminal-panel button[aria-label="Cerrar terminal"]').click()`);
      await until(driver, 'the terminal closed', `return !document.querySelector('.terminal-dock')`);

      await until(driver, 'the review of a file', `
        if (!document.querySelector('.changes-review .review-pane')) document.querySelector('.changes-column .file-row-open')?.click();
        return !!document.querySelector('.changes-review .review-pane');`);
      await painted(driver);
      await saveScreenshot(driver, `changes-review-${width}x${height}-${percent}`);
      await assertNone(driver, `the changes view with a review at ${at}`, CHANGES_PROBLEMS);
      await driver.execute(`document.querySelector('.changes-review button[aria-label="Cerrar revisión"]')?.click()`);

      // A pull that cannot fast-forward: its advice is read whole.
      await until(driver, 'the pull refused', `
        const card = document.querySelector('.toast-card');
        if (card?.querySelector('.toast-title')?.textContent.includes('No se pudo hacer Pull')) return true;
        const pull = Array.from(document.querySelectorAll('.sync-bar button')).find((b) => b.textContent.trim().startsWith('Pull'));
        if (!card && pull && !pull.disabled) pull.click();
        if (card && card.querySelector('.toast-close') && !card.textContent.includes('Pull')) card.querySelector('.toast-close').click();
        return false;`);
      await painted(driver);
      await saveScreenshot(driver, `pull-diverged-${width}x${height}-${percent}`);
      await assertNone(driver, `the pull's toast at ${at}`, TOAST_CUT);
      await until(driver, 'the toasts closed', `
        document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
        return !document.querySelector('.toast-card');`);

      // A clone that fails, with its dialog still open: the toast covers none of the dialog.
      await refuseClone(driver, join(repo, '..', 'no-existe.git'), scratchDir('clones-'));
      await painted(driver);
      await saveScreenshot(driver, `clone-toast-${width}x${height}-${percent}`);
      await assertNone(driver, `the clone's toast at ${at}`, TOAST_OVER_DIALOG);
      // Its form scrolled down to its own error line and back: the card keeps off what shows.
      for (const [where, scroll] of [['middle', 0.5], ['end', 1], ['top', 0]]) {
        await driver.execute(`
          for (const box of document.querySelectorAll('.repository-action-modal.clone *'))
            if (box.scrollHeight > box.clientHeight + 1 && /auto|scroll/.test(getComputedStyle(box).overflowY)) box.scrollTop = (box.scrollHeight - box.clientHeight) * arguments[0];`, [scroll]);
        await painted(driver);
        await saveScreenshot(driver, `clone-toast-${where}-${width}x${height}-${percent}`);
        await assertNone(driver, `the clone's toast with the form scrolled to its ${where} at ${at}`, TOAST_OVER_DIALOG);
      }
      // Its dialog closed, the failure's card is in sight, held or not before.
      await until(driver, 'the clone dialog closed, its toast in sight', `
        document.querySelector('.repository-action-modal.clone button[aria-label="Cerrar"]')?.click();
        const card = document.querySelector('.toast-card.is-error');
        return !document.querySelector('[aria-modal="true"]') && !!card && !card.classList.contains('is-held') && getComputedStyle(card).visibility === 'visible';`);
      await until(driver, 'the toasts closed', `
        document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
        return !document.querySelector('.toast-card');`);
      await until(driver, 'the repository tab', `
        const tab = Array.from(document.querySelectorAll('.repo-tab')).find((t) => t.querySelector('.repo-tab-name')?.textContent === 'pantallas');
        if (tab && !tab.classList.contains('is-active')) tab.querySelector('.repo-tab-main')?.click();
        return !!tab?.classList.contains('is-active') && !!document.querySelector('.app-shell.is-workspace .command-bar');`);
    }
  } catch (error) {
    await saveScreenshot(driver, `screens-failure-${percent}`);
    throw error;
  } finally {
    await driver.quit();
  }
}

// The home view's texts and button, and what of them the mascot at the hero's lower right covers.
const HOME_PROBLEMS = `
  const peek = document.querySelector('.home-hero .home-peek');
  if (!peek) return ['no mascot in the home view'];
  const m = peek.getBoundingClientRect();
  const problems = [];
  if (m.height < 40) problems.push('the mascot is ' + Math.round(m.height) + ' px high');
  for (const element of document.querySelectorAll('.home-hero .home-kicker, .home-hero h1, .home-hero .home-lead, .home-hero .home-open')) {
    const range = document.createRange();
    range.selectNodeContents(element);
    const boxes = element.tagName === 'BUTTON' ? [element.getBoundingClientRect()] : Array.from(range.getClientRects());
    if (boxes.some((r) => r.left < m.right && r.right > m.left && r.top < m.bottom && r.bottom > m.top)) problems.push('the mascot covers "' + element.textContent.trim().slice(0, 40) + '"');
  }
  return problems;`;

// The home view at 1180 × 760 and 1024 × 700, 100 and 140 %, and the worktree dialog at both
// sizes and 140 %: the mascot beside the home view's texts, never over them; the worktree
// dialog's top where it was when the form grows with "Crear rama nueva", where a click aimed at
// it still lands.
async function homeAndWorktreeDialog() {
  const { repo } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  const found = [];
  try {
    for (const percent of [100, 140]) {
      await setZoom(driver, percent);
      for (const [width, height] of SIZES) {
        await setWindowSize(driver, width, height);
        await until(driver, 'the mascot risen', `return document.querySelector('.home-hero .home-peek')?.getAnimations().every((a) => a.playState !== 'running')`);
        await saveScreenshot(driver, `home-${width}x${height}-${percent}`);
        found.push(...(await driver.execute(HOME_PROBLEMS)).map((problem) => `home view at ${width}×${height}, ${percent} %: ${problem}`));
      }
    }
    // At 140 % still (the zoom only grows here).
    await openRepository(driver, repo);
    for (const percent of [140]) {
      for (const [width, height] of SIZES) {
        const at = `${width}×${height} at ${percent} %`;
        await setWindowSize(driver, width, height);
        await fromPalette(driver, 'Administrar worktrees');
        await until(driver, 'the worktree dialog', `return !!document.querySelector('.worktree-modal input[type=radio][value=new]')`);
        await untilSettled(driver, `the worktree dialog at ${at}`);
        const before = await driver.execute(`return document.querySelector('.worktree-modal').getBoundingClientRect().top`);
        await driver.execute(`document.querySelector('.worktree-modal input[type=radio][value=new]').click()`);
        await until(driver, 'the new branch field', `return !!document.querySelector('#worktree-new-branch')`);
        await untilSettled(driver, `the worktree dialog with the new branch field at ${at}`);
        await saveScreenshot(driver, `worktree-new-branch-${width}x${height}-${percent}`);
        const after = await driver.execute(`return document.querySelector('.worktree-modal').getBoundingClientRect().top`);
        if (Math.abs(after - before) > 1) found.push(`the worktree dialog at ${at} moved ${Math.round(after - before)} px when "Crear rama nueva" was chosen`);
        await until(driver, 'the worktree dialog closed', `
          document.querySelector('button[aria-label="Cerrar worktrees"]')?.click();
          return !document.querySelector('.worktree-modal');`);
      }
    }
  } finally {
    await driver.quit();
  }
  assert.deepEqual(found, []);
}

export const tests = [
  ...[100, 140].map((percent) => [`screens: history, changes and notices at ${percent} % zoom`, () => screensAtZoom(percent), 300000]),
  ['screens: the home view\'s mascot at both sizes and zooms, the worktree dialog at 140 %', homeAndWorktreeDialog, 200000],
];
