// The notices' cards at 1024 × 700 and 1180 × 760, 140 and 100 % zoom: each leaves the work in
// sight and its sentence whole. Over the workspace a card lies over none of the sidebar, the
// history, the changes or the commit form: where no corner is clear of them it takes room of its
// own above the status bar, as wide as the band (nothing blank beside it), and no larger than
// itself. Beside a dialog it covers none of the dialog's texts and controls, or waits out of
// sight. Its title and message are never cut.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, openRemembered, painted, saveScreenshot, setWindowSize, setZoom, showView, startMain, until } from '../main_window.mjs';
import { commitFile, divergedCloneWithMerges } from '../repositories.mjs';
import { scratchDir } from '../scratch.mjs';

const CONFIGURATIONS = [[1024, 700, 140], [1180, 760, 140], [1024, 700, 100], [1180, 760, 100]];

// Page code: from now on, each frame, what is amiss with the card whose title starts with
// arguments[0], kept under arguments[1] once the card and its room have stayed as they are for
// three frames (window.__cardChecks[key].settled): held out of sight or not, and its problems;
// or, once seen, the card gone before it settled ({ gone: true }: its time ran out).
// With arguments[2] the card stays until it is closed, and so lies over none of the workspace's
// rows and texts either; a passing card keeps off its controls and fields. With arguments[3] (a
// dialog's selector) the card settles only once that dialog is gone and the card is in sight.
const WATCH_CARD = `
  const [title, key, stays, closing] = arguments;
  const checks = (window.__cardChecks ??= {});
  const entry = (checks[key] = { settled: null });
  const intersects = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
  const named = (element) => (element.getAttribute('aria-label') || element.textContent.trim()).slice(0, 40);
  // What shows of an element: its box cut by every box around it that clips, and by the window.
  const shownBox = (element) => {
    const r = element.getBoundingClientRect();
    let box = { left: Math.max(r.left, 0), top: Math.max(r.top, 0), right: Math.min(r.right, innerWidth), bottom: Math.min(r.bottom, innerHeight) };
    for (let parent = element.parentElement; parent && parent !== document.body; parent = parent.parentElement) {
      const style = getComputedStyle(parent);
      if (!/auto|scroll|hidden|clip/.test(style.overflowX + ' ' + style.overflowY)) continue;
      const p = parent.getBoundingClientRect();
      box = { left: Math.max(box.left, p.left), top: Math.max(box.top, p.top), right: Math.min(box.right, p.right), bottom: Math.min(box.bottom, p.bottom) };
    }
    return box.right - box.left > 0.5 && box.bottom - box.top > 0.5 ? box : null;
  };
  const whollyShown = (element) => {
    const box = shownBox(element);
    const r = element.getBoundingClientRect();
    return !!box && box.top <= r.top + 0.5 && box.bottom >= r.bottom - 0.5;
  };
  const check = (card) => {
    const problems = [];
    const c = card.getBoundingClientRect();
    if (c.left < -0.5 || c.top < -0.5 || c.right > innerWidth + 0.5 || c.bottom > innerHeight + 0.5) problems.push('the card reaches outside the window');
    const titleElement = card.querySelector('.toast-title');
    if (titleElement.scrollWidth > titleElement.clientWidth + 1 || titleElement.scrollHeight > titleElement.clientHeight + 1) problems.push('the card cuts its title «' + titleElement.textContent + '»');
    const message = card.querySelector('.toast-message');
    if (message && getComputedStyle(message).display !== 'none' && (message.scrollHeight > message.clientHeight + 1 || message.scrollWidth > message.clientWidth + 1)) problems.push('the card cuts its message «' + message.textContent + '»');
    const modals = document.querySelectorAll('[aria-modal="true"]');
    const modal = modals[modals.length - 1];
    if (modal) {
      const labels = ['aria-labelledby', 'aria-describedby'].map((key) => document.getElementById(modal.getAttribute(key) ?? '')).filter(Boolean);
      for (const element of [...labels, ...modal.querySelectorAll('h1, h2, h3, label, p, pre, [role=alert], [role=status], button, input, select, textarea, a[href]')]) {
        const r = element.getBoundingClientRect();
        if (r.width > 0 && r.height > 0 && intersects(r, c)) problems.push('the card covers «' + named(element) + '» of the dialog');
      }
      return problems;
    }
    if (card.classList.contains('is-title-only')) problems.push('the card shows its title line alone over the workspace');
    const controls = '.left-sidebar button, .history-toolbar button, .history-toolbar input, .changes-column button, .changes-column input, .commit-box button, .commit-box input, .commit-box textarea, .right-sidebar button, .command-bar button, .sync-bar button';
    const work = stays ? controls + ', .left-sidebar li, .history-row, .changes-column .file-row, .right-sidebar p, .right-sidebar h2, .right-sidebar h3' : controls;
    for (const element of document.querySelectorAll(work)) {
      if (card.contains(element)) continue;
      const box = shownBox(element);
      if (box && intersects(box, c)) problems.push('the card lies over «' + named(element) + '»');
    }
    const shell = document.querySelector('.app-shell');
    const s = shell.getBoundingClientRect();
    const zoom = s.width / shell.offsetWidth;
    if (card.parentElement.classList.contains('is-docked')) {
      const blank = s.width - 32 * zoom - c.width;
      if (blank > 2) problems.push(Math.round(blank) + ' px of its band are blank beside the card');
      const room = Number.parseFloat(getComputedStyle(document.querySelector('.status-bar')).marginTop) * zoom;
      if (room > c.height + 24 * zoom + 2) problems.push('the card takes ' + Math.round(room) + ' px of room for its ' + Math.round(c.height) + ' px');
    }
    // The work beside the card: a row of the history or of the changes wholly in sight.
    for (const [list, rows] of [['.history-list', '.history-row'], ['.changes-column', '.changes-column .file-row']]) {
      if (document.querySelector(list) && !Array.from(document.querySelectorAll(rows)).some(whollyShown)) problems.push('no row of ' + list + ' wholly in sight beside the card');
    }
    return problems;
  };
  let previous = null;
  let same = 0;
  let seen = false;
  const frame = () => {
    const card = Array.from(document.querySelectorAll('.toast-card:not(.is-leaving)')).find((c) => c.querySelector('.toast-title')?.textContent.startsWith(title));
    if (card) {
      const r = card.getBoundingClientRect();
      const held = card.classList.contains('is-held');
      const room = document.querySelector('.status-bar') ? getComputedStyle(document.querySelector('.status-bar')).marginTop : '';
      const now = { held, place: [r.left, r.top, r.width, r.height].map(Math.round).join(' ') + ' ' + room + (held ? ' held' : ''), problems: held ? [] : check(card) };
      const waiting = !!closing && (held || !!document.querySelector(closing));
      same = previous && previous.place === now.place && !waiting ? same + 1 : 0;
      if (same >= 2) entry.settled = now;
      previous = now;
      seen = true;
    } else if (seen) {
      entry.settled = { gone: true, held: false, problems: [] };
    } else {
      previous = null;
    }
    if (!entry.settled) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);`;

const watchCard = (driver, notice, key, closing = null) => driver.execute(WATCH_CARD, [notice.title, key, notice.stays, closing]);
const settledCard = (driver, key) => until(driver, `the card ${key} in place`, `return window.__cardChecks?.[arguments[0]]?.settled ?? null`, [key]);

const clickIn = (driver, scope, label) =>
  until(driver, `«${label}» in ${scope}`, `
    const button = Array.from(document.querySelectorAll(arguments[0] + ' button')).find((b) => b.textContent.trim() === arguments[1] && !b.disabled);
    button?.click();
    return !!button;`, [scope, label]);

const closeCards = (driver) =>
  until(driver, 'the cards closed', `
    document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
    return !document.querySelector('.toast-card');`);

// "tarjetas" on main with a remote that moved on, a branch of its own commits ("recoger"), a
// stash that conflicts with main and files to commit.
function workspaceFixture() {
  const repo = divergedCloneWithMerges(scratchDir('notices-'), 'tarjetas', {
    first: ['g.txt', 'base\n', 'Inicio del proyecto con su estructura'],
    remoteSubject: 'Cambio remoto',
    localSubject: 'Cambio local sin publicar',
  });
  git(repo, 'checkout', '-q', '-b', 'recoger');
  commitFile(repo, 'r.txt', 'r\n', 'Commit propio de recoger');
  git(repo, 'checkout', '-q', 'main');
  writeFileSync(join(repo, 'g.txt'), 'guardado\n');
  git(repo, 'stash', 'push', '-q', '-m', 'guardado');
  commitFile(repo, 'g.txt', 'otro\n', 'Otro cambio de g');
  for (let n = 1; n <= 4; n++) writeFileSync(join(repo, `nota-${n}.txt`), `nota ${n}\n`);
  git(repo, 'add', 'nota-1.txt');
  return repo;
}

// Three commits of f.txt: undoing the second one conflicts with the third.
function revertFixture() {
  const repo = join(scratchDir('notices-revert-'), 'tarjetas');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Prueba Tarnwick');
  git(repo, 'config', 'user.email', 'prueba@tarnwick.invalid');
  for (const [text, subject] of [['uno\n', 'Uno'], ['dos\n', 'Dos'], ['tres\n', 'Tres']]) commitFile(repo, 'f.txt', text, subject);
  return repo;
}

// A repository whose index.lock a Git of the application's left when the application died.
function lockFixture(dataHome) {
  const repo = join(scratchDir('notices-lock-'), 'tarjetas');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  commitFile(repo, 'a.txt', 'uno\n', 'Inicio');
  writeFileSync(join(repo, 'a.txt'), 'uno\ndos\n');
  const journal = join(dataHome, 'com.mosslantern.app', 'git-runs');
  mkdirSync(journal, { recursive: true });
  writeFileSync(join(journal, '2147483000-1.run'), `2147483000 1 ${Math.floor(Date.now() / 1000) - 60} running\n${repo}`);
  writeFileSync(join(repo, '.git', 'index.lock'), '');
  return repo;
}

// A rebase of "feature" (three steps) onto main whose Git died right after the first step's
// commit, having begun the second: it is in Git's done list and its file in the work tree, not
// yet in the index. The abort moves that file aside.
function halfAppliedRebaseFixture() {
  const base = scratchDir('notices-rebase-');
  const repo = join(base, 'tarjetas');
  const hooks = join(base, 'hooks');
  mkdirSync(repo);
  mkdirSync(hooks);
  git(repo, 'init', '-q', '-b', 'main');
  commitFile(repo, 'a.txt', 'one\n', 'first');
  git(repo, 'checkout', '-q', '-b', 'feature');
  commitFile(repo, 'f1.txt', 'f1\n', 'Step 1');
  commitFile(repo, 'f2.txt', 'content of step 2\n', 'Step 2');
  commitFile(repo, 'f2.txt', 'content of step 3\n', 'Step 3');
  git(repo, 'checkout', '-q', 'main');
  commitFile(repo, 'main.txt', 'm\n', 'main moves');
  git(repo, 'checkout', '-q', 'feature');
  writeFileSync(join(hooks, 'post-commit'), '#!/bin/sh\nkill -9 $PPID\n', { mode: 0o755 });
  try {
    git(repo, '-c', `core.hooksPath=${hooks}`, 'rebase', 'main');
  } catch {
    // Git is killed in its hook, as planned.
  }
  const state = join(repo, '.git', 'rebase-merge');
  const todo = readLines(join(state, 'git-rebase-todo'));
  const next = todo.findIndex((line) => /^[a-z]/.test(line));
  writeFileSync(join(state, 'done'), [...readLines(join(state, 'done')), todo[next]].join('\n') + '\n');
  writeFileSync(join(state, 'git-rebase-todo'), todo.filter((_, index) => index !== next).join('\n') + '\n');
  writeFileSync(join(repo, 'f2.txt'), 'content of step 2\n');
  return repo;
}

function readLines(file) {
  return readFileSync(file, 'utf8').split('\n').filter((line) => line !== '');
}

// Opens the sidebar menu of `row` (a selector) and runs its item `label`.
const fromSidebarMenu = (driver, row, label) =>
  until(driver, `«${label}» in the menu of ${row}`, `
    const menu = document.querySelector('[role=menu]');
    if (!menu) {
      const element = document.querySelector(arguments[0]);
      element?.scrollIntoView({ block: 'nearest' });
      const box = element?.getBoundingClientRect();
      if (box) element.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 30, clientY: box.top + box.height / 2 }));
      return false;
    }
    const item = Array.from(menu.querySelectorAll('[role=menuitem]')).find((b) => b.textContent.trim() === arguments[1] && !b.disabled);
    item?.click();
    return !!item;`, [row, label]);

// Each notice: how its repository is made (with the data folder of the run), the view it shows
// over, its title, and what brings it. `beside` names a dialog that opens with the card: its
// card is checked beside it, then once the dialog is closed.
const NOTICES = [
  {
    name: 'a refused push that says what to do',
    fixture: workspaceFixture,
    view: 'Historial',
    title: 'No se pudo hacer Push',
    stays: true,
    bring: (driver) =>
      until(driver, 'the push', `
        const push = Array.from(document.querySelectorAll('.sync-bar button')).find((b) => b.textContent.trim().startsWith('Push') || b.getAttribute('aria-label')?.startsWith('Push'));
        push?.click();
        return !!push && !push.disabled;`),
  },
  {
    name: "a refused branch deletion with Git's text unfolded",
    fixture: workspaceFixture,
    view: 'Cambios',
    title: 'La rama «recoger» tiene commits',
    // Unfolded, it stays until it is closed.
    stays: true,
    bring: async (driver) => {
      await fromSidebarMenu(driver, '.left-sidebar [data-branch="recoger"]', 'Eliminar rama');
      await clickIn(driver, '.confirm-dialog', 'Eliminar rama');
      await until(driver, "Git's text unfolded", `
        const card = document.querySelector('.toast-card');
        const summary = card?.querySelector('.toast-details summary');
        if (summary && !summary.parentElement.open) summary.click();
        return !!card?.querySelector('.toast-details pre');`);
    },
  },
  {
    name: 'a stash applied with conflicts',
    fixture: workspaceFixture,
    view: 'Historial',
    title: 'Git aplicó el stash con conflictos',
    stays: false,
    bring: async (driver) => {
      await until(driver, 'the stashes section open', `
        const head = Array.from(document.querySelectorAll('.left-sidebar .sidebar-section-head')).find((b) => b.textContent.includes('Stashes'));
        if (head?.getAttribute('aria-expanded') === 'false') head.click();
        return head?.getAttribute('aria-expanded') === 'true' && !!document.querySelector('.left-sidebar .sidebar-stash');`);
      await until(driver, 'Aplicar stash', `
        const row = document.querySelector('.left-sidebar .sidebar-stash');
        row?.scrollIntoView({ block: 'nearest' });
        if (!document.querySelector('[role=menu]')) row?.querySelector('button[aria-label="Más acciones"]')?.click();
        const item = Array.from(document.querySelectorAll('[role=menu] [role=menuitem]')).find((b) => b.textContent.trim() === 'Aplicar stash' && !b.disabled);
        item?.click();
        return !!item;`);
    },
  },
  {
    name: 'a refusal by a lock file a dead Git left, with its removal offered',
    fixture: (env) => lockFixture(env.XDG_DATA_HOME),
    view: 'Cambios',
    title: 'Git no pudo crear su archivo de bloqueo',
    stays: true,
    bring: (driver) =>
      until(driver, 'the staging of a.txt', `
        const button = Array.from(document.querySelectorAll('[role=group][aria-label="Sin preparar"] li[data-path="a.txt"] button')).find((b) => b.textContent.trim() === 'Preparar' && !b.disabled);
        button?.click();
        return !!button;`),
    settledWith: `return Array.from(document.querySelector('.toast-card')?.querySelectorAll('button') ?? []).some((b) => b.textContent.trim() === 'Eliminar bloqueo')`,
  },
  {
    name: 'a revert stopped on a conflict, beside the conflict editor and after it',
    fixture: revertFixture,
    view: 'Historial',
    title: 'El revert tiene conflictos',
    stays: false,
    beside: '.conflict-dialog',
    bring: async (driver) => {
      await until(driver, 'Revertir commit on «Dos»', `
        const row = Array.from(document.querySelectorAll('.history-row[data-hash]')).find((r) => r.querySelector('.history-subject')?.textContent === 'Dos');
        if (!row) return false;
        const box = row.getBoundingClientRect();
        if (!document.querySelector('[role=menu]')) row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + 10 }));
        const item = Array.from(document.querySelectorAll('[role=menuitem]')).find((i) => i.textContent.startsWith('Revertir commit') && !i.disabled);
        item?.click();
        return !!item;`);
      await clickIn(driver, '.confirm-dialog', 'Revertir commit');
    },
  },
  {
    name: 'an abort that moved files aside, a warning read whole',
    fixture: halfAppliedRebaseFixture,
    view: 'Historial',
    title: 'Rebase abortado',
    stays: true,
    bring: async (driver) => {
      await clickIn(driver, '.command-bar-group', 'Resolver rebase');
      await clickIn(driver, '.rebase-footer', 'Abortar rebase');
      await clickIn(driver, '.confirm-dialog', 'Abortar rebase');
    },
    // A warning that names the folder, kept until it is closed.
    kind: 'is-warning',
    says: 'tarnwick-apartados',
  },
];

async function noticeAtEverySize(notice) {
  const found = [];
  for (const [width, height, percent] of CONFIGURATIONS) {
    const at = `${width}x${height}-${percent}`;
    const env = freshEnv({ HOME: scratchDir('home-') });
    const repo = notice.fixture(env);
    const driver = await startMain(env);
    try {
      await openRemembered(driver, repo, 'tarjetas');
      await setZoom(driver, percent);
      await setWindowSize(driver, width, height);
      await showView(driver, notice.view);
      await closeCards(driver);
      await watchCard(driver, notice, 'first');
      await notice.bring(driver);
      if (notice.settledWith) await until(driver, 'the card complete', notice.settledWith);
      const first = await settledCard(driver, 'first');
      await saveScreenshot(driver, `notice-${notice.title.slice(0, 24).replace(/\W+/g, '-')}-${at}`);
      assert.ok(!first.gone, `${at}: the card «${notice.title}» left before it settled`);
      found.push(...first.problems.map((problem) => `${at}: ${problem}`));
      if (notice.beside) {
        // Beside the dialog it covers nothing of it, or waits out of sight; once the dialog is
        // closed it shows whole, if its time has not run out beside it.
        await watchCard(driver, notice, 'after', notice.beside);
        const heldBeside = await driver.execute(`
          return Array.from(document.querySelectorAll('.toast-card:not(.is-leaving)')).some((c) => c.classList.contains('is-held') && c.querySelector('.toast-title')?.textContent.startsWith(arguments[0]));`, [notice.title]);
        await until(driver, 'the dialog closed', `
          const dialog = document.querySelector(arguments[0]);
          if (dialog) Array.from(dialog.querySelectorAll('button[aria-label="Cerrar"]')).find((b) => !b.disabled)?.click();
          return !dialog;`, [notice.beside]);
        const after = await settledCard(driver, 'after');
        await saveScreenshot(driver, `notice-${notice.title.slice(0, 24).replace(/\W+/g, '-')}-closed-${at}`);
        // A card held out of sight has its time stopped, and shows once the dialog closes; one
        // shown beside the dialog may have run out its time by then.
        assert.ok(!(heldBeside && after.gone), `${at}: the card «${notice.title}» held beside the dialog did not show once it closed`);
        found.push(...after.problems.map((problem) => `${at}, the dialog closed: ${problem}`));
      }
      if (notice.kind) {
        const card = await driver.execute(`
          const card = Array.from(document.querySelectorAll('.toast-card')).find((c) => c.querySelector('.toast-title')?.textContent.startsWith(arguments[0]));
          return card ? { kind: card.classList.contains(arguments[1]), text: card.textContent, closable: !!card.querySelector('.toast-close') } : null;`, [notice.title, notice.kind]);
        assert.ok(card, `${at}: the card «${notice.title}» went away by itself`);
        assert.ok(card.kind, `${at}: the card «${notice.title}» is not ${notice.kind}`);
        assert.ok(card.text.includes(notice.says), `${at}: the card does not say «${notice.says}»: ${card.text}`);
      }
      await painted(driver);
    } catch (error) {
      await saveScreenshot(driver, `notice-failure-${at}`);
      throw error;
    } finally {
      await driver.quit();
    }
  }
  assert.deepEqual(found, []);
}

export const tests = NOTICES.map((notice) => [`notices: ${notice.name}, at both sizes and zooms`, () => noticeAtEverySize(notice), 240000]);
