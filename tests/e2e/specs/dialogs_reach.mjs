// Dialogs whose controls must all be usable where they are, at 1180 × 760 and 1024 × 700, 100 and
// 140 % zoom: the merge and rebase dialogs with a branch list open (at least six whole options in
// sight), the three-way conflict editor, and the clone dialog beside the toast of its failure.
// And the scrollbars of the sidebar and the history, drawn without the compositor, stay under
// the dialogs and menus opened over them.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, painted, REACHABLE, refuseClone, saveScreenshot, setWindowSize, setZoom, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';

const SIZES = [[1180, 760], [1024, 700]];
const BRANCHES = Array.from({ length: 24 }, (_, n) => `tema-${String(n + 1).padStart(2, '0')}`);

function commitFile(repo, name, text, message) {
  writeFileSync(join(repo, name), text);
  git(repo, 'add', name);
  git(repo, 'commit', '-q', '-m', message);
}

// "alcance" on main with sixty commits and twenty-four branches (both lists scroll), and "otra",
// whose last commit conflicts with main on a.txt once cherry-picked.
function fixture() {
  const repo = join(scratchDir('reach-'), 'alcance');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Ana Prueba');
  git(repo, 'config', 'user.email', 'ana@example.invalid');
  commitFile(repo, 'a.txt', 'uno\ndos\ntres\n', 'Inicio');
  git(repo, 'checkout', '-q', '-b', 'otra');
  commitFile(repo, 'a.txt', 'uno\ndos en otra\ntres\n', 'Cambio en otra');
  const conflicting = execFileSync('git', ['rev-parse', 'HEAD'], { cwd: repo, encoding: 'utf8' }).trim();
  git(repo, 'checkout', '-q', 'main');
  commitFile(repo, 'a.txt', 'uno\ndos en main\ntres\n', 'Cambio en main');
  for (let n = 1; n <= 60; n++) commitFile(repo, 'b.txt', `${n}\n`, `Paso ${n} del registro de cambios`);
  BRANCHES.forEach((branch, n) => git(repo, 'branch', branch, `HEAD~${n + 1}`));
  return { repo, conflicting };
}

async function openRepository(driver, repo) {
  assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'alcance' })).ok);
  await driver.execute('location.reload()');
  await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
  await driver.execute(`document.querySelector('.recent-card-main').click()`);
  await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar') && !document.querySelector('.loading-overlay')`);
  await until(driver, 'the branch rows', `return document.querySelectorAll('.left-sidebar .branch-leaf').length >= arguments[0]`, [BRANCHES.length]);
}

const closeToasts = (driver) =>
  until(driver, 'the toasts closed', `
    document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
    return !document.querySelector('.toast-card');`);

const clickButton = (driver, scope, label) =>
  until(driver, `the button ${label}`, `
    const button = Array.from(document.querySelectorAll(arguments[0] + ' button')).find((b) => b.textContent.trim() === arguments[1] && !b.disabled);
    button?.click();
    return !!button;`, [scope, label]);

// Page code: the reachable check, and nameOf(element), a control's name in a failure.
const REACHABLE_NAMED = REACHABLE + `
  const nameOf = (element) => element.getAttribute('aria-label') || element.getAttribute('placeholder') || element.textContent.trim().slice(0, 30) || element.tagName.toLowerCase();`;

// Page code: the open dialog (arguments[0]) lies inside the window, and each of its controls,
// brought into its scrolling box's sight as the user would scroll to it, can be used there. A
// control taller than that box (a text editor) needs only its top in sight.
const DIALOG_PROBLEMS = `
  ${REACHABLE_NAMED}
  const dialog = document.querySelector(arguments[0]);
  if (!dialog) return ['no dialog ' + arguments[0]];
  const problems = [];
  const d = dialog.getBoundingClientRect();
  if (d.left < -0.5 || d.top < -0.5 || d.right > innerWidth + 0.5 || d.bottom > innerHeight + 0.5) problems.push('the dialog reaches outside the window');
  for (const control of dialog.querySelectorAll('button, input, select, textarea, a[href]')) {
    const box = control.getBoundingClientRect();
    if (box.width < 1 || box.height < 1) continue;
    control.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const r = control.getBoundingClientRect();
    if (r.height > innerHeight / 3) {
      control.scrollIntoView({ block: 'start', inline: 'nearest' });
      const top = control.getBoundingClientRect();
      const hit = document.elementFromPoint(top.left + top.width / 2, top.top + 8);
      if (top.top < 0 || top.bottom > innerHeight + 0.5 && top.top + 16 > innerHeight || !control.contains(hit)) problems.push(nameOf(control) + ' cannot be brought into sight');
      continue;
    }
    problems.push(...reachable(control, nameOf(control)));
  }
  return problems;`;

// Page code: the open branch list (its popover, arguments[0]) lies inside the window, with its
// search field usable and at least six whole options in sight (or all, when fewer).
const PICKER_PROBLEMS = `
  ${REACHABLE_NAMED}
  const popover = document.querySelector(arguments[0]);
  if (!popover) return ['the branch list is not open'];
  const problems = [];
  const p = popover.getBoundingClientRect();
  if (p.left < -0.5 || p.top < -0.5 || p.right > innerWidth + 0.5 || p.bottom > innerHeight + 0.5) problems.push('the branch list reaches outside the window');
  problems.push(...reachable(popover.querySelector('input'), 'the search field'));
  // An option is whole when it lies inside the window and its centre and left corners are its
  // own (its right end may lie under the list's scrollbar).
  const options = Array.from(popover.querySelectorAll('[role=option]'));
  const whole = options.filter((option) => {
    const r = option.getBoundingClientRect();
    if (r.height < 1 || r.top < -0.5 || r.bottom > innerHeight + 0.5 || r.left < -0.5 || r.right > innerWidth + 0.5) return false;
    const points = [[r.left + r.width / 2, r.top + r.height / 2], [r.left + 4, r.top + 2], [r.left + 4, r.bottom - 2]];
    return points.every(([x, y]) => option.contains(document.elementFromPoint(x, y)));
  });
  if (whole.length < Math.min(6, options.length)) problems.push('only ' + whole.length + ' of ' + options.length + ' options are shown whole');
  return problems;`;

async function assertNone(driver, what, script, args = []) {
  let found = [];
  try {
    await until(driver, what, `const found = (() => { ${script} })(); return found.length === 0;`, args, 3000);
  } catch {
    found = await driver.execute(script, args);
  }
  assert.deepEqual(found, [], `${what}: ${found.join('; ')}`);
}

// Opens the branch list of the picker button `selector` (in a dialog) and checks it whole.
async function checkPicker(driver, { button, popover, shot, at }) {
  await until(driver, `the list of ${button}`, `
    const button = document.querySelector(arguments[0]);
    if (button && button.getAttribute('aria-expanded') !== 'true') button.click();
    return !!document.querySelector(arguments[1]);`, [button, popover]);
  await painted(driver);
  await saveScreenshot(driver, shot);
  await assertNone(driver, `the branch list of ${button} at ${at}`, PICKER_PROBLEMS, [popover]);
  // The keyboard still works in it: the arrows keep the highlighted name in sight, Escape closes
  // the list and gives the focus back to its button, in the dialog still open.
  await driver.execute(`
    const input = document.querySelector(arguments[0] + ' input');
    for (let n = 0; n < 14; n++) input.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true, cancelable: true }));`, [popover]);
  await assertNone(driver, `the highlighted name of ${button} at ${at}`, `
    const option = document.querySelector(arguments[0] + ' [role=option].is-highlighted');
    if (!option || option === document.querySelectorAll(arguments[0] + ' [role=option]')[0]) return ['the arrows moved no highlight'];
    // Whole inside its list's box, and its own at its centre.
    const r = option.getBoundingClientRect();
    const list = option.parentElement.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + 6, r.top + r.height / 2);
    const inside = r.top >= list.top - 1 && r.bottom <= list.bottom + 1 && r.top >= 0 && r.bottom <= innerHeight;
    return inside && option.contains(hit) ? [] : ['the highlighted name "' + option.textContent + '" is out of sight (' + [r.top, r.bottom].map(Math.round).join('–') + ' in a list at ' + [list.top, list.bottom].map(Math.round).join('–') + ')'];`, [popover]);
  await driver.execute(`document.querySelector(arguments[0] + ' input').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }))`, [popover]);
  await until(driver, 'the list closed', `return !document.querySelector(arguments[0]) && document.activeElement === document.querySelector(arguments[1])`, [popover, button]);
}

// The merge and rebase dialogs: how each opens, its two branch pickers and how it closes.
const OPERATION_DIALOGS = [
  {
    name: 'merge',
    bar: '.command-bar',
    opens: 'Merge',
    root: '[data-testid="merge-dialog"]',
    select: '.merge-select-button',
    popover: '.merge-select-popover',
    pickers: [['^="Origen"', 'source'], ['^="Destino"', 'target']],
  },
  {
    name: 'rebase',
    bar: '.command-bar-group',
    opens: 'Rebase',
    root: '.rebase-dialog',
    select: '.rebase-select-button',
    popover: '.rebase-select-popup',
    pickers: [['="Rama a reescribir"', 'branch'], ['="Sobre la base"', 'base']],
  },
];

async function reachAtZoom(percent) {
  const { repo, conflicting } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRepository(driver, repo);
    await setZoom(driver, percent);
    await closeToasts(driver);
    for (const [width, height] of SIZES) {
      const at = `${width}×${height} at ${percent} %`;
      const name = `${width}x${height}-${percent}`;
      await setWindowSize(driver, width, height);

      for (const dialog of OPERATION_DIALOGS) {
        await clickButton(driver, dialog.bar, dialog.opens);
        await until(driver, `the ${dialog.name} dialog`, `return !!document.querySelector(arguments[0])`, [`${dialog.root} ${dialog.select}`]);
        for (const [label, part] of dialog.pickers) {
          await checkPicker(driver, { button: `${dialog.root} ${dialog.select}[aria-label${label}]`, popover: dialog.popover, shot: `reach-${dialog.name}-${part}-${name}`, at });
        }
        await assertNone(driver, `the ${dialog.name} dialog at ${at}`, DIALOG_PROBLEMS, [dialog.root]);
        await until(driver, `the ${dialog.name} dialog closed`, `
          document.querySelector(arguments[1])?.click();
          return !document.querySelector(arguments[0]);`, [dialog.root, `button[aria-label="Cerrar ${dialog.name}"]`]);
      }

      // A clone that fails, with its dialog still open beside the toast.
      await refuseClone(driver, join(repo, '..', 'no-existe.git'), scratchDir('clones-'));
      await painted(driver);
      await saveScreenshot(driver, `reach-clone-toast-${name}`);
      await assertNone(driver, `the clone dialog beside its toast at ${at}`, DIALOG_PROBLEMS, ['.repository-action-modal.clone']);
      await until(driver, 'the clone dialog and its toast closed', `
        document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
        document.querySelector('.repository-action-modal.clone button[aria-label="Cerrar"]')?.click();
        return !document.querySelector('[aria-modal="true"]') && !document.querySelector('.toast-card');`);
      await until(driver, 'the repository tab alone', `
        const tabs = Array.from(document.querySelectorAll('.repo-tab'));
        tabs.filter((t) => t.querySelector('.repo-tab-name')?.textContent !== 'alcance').forEach((t) => t.querySelector('.repo-tab-close')?.click());
        const tab = tabs.find((t) => t.querySelector('.repo-tab-name')?.textContent === 'alcance');
        if (tab && !tab.classList.contains('is-active')) tab.querySelector('.repo-tab-main')?.click();
        return tabs.length === 1 && !!tab?.classList.contains('is-active') && !!document.querySelector('.app-shell.is-workspace .command-bar');`);
    }

    // The conflict editor of a cherry-pick stopped on a.txt.
    assert.ok((await driver.invoke('cherry_pick_commit', { repoPath: repo, commitHash: conflicting })).error, 'the cherry-pick stops on the conflict');
    await until(driver, 'the conflict alert in the changes view', `
      const button = Array.from(document.querySelectorAll('.view-switch button')).find((b) => b.textContent.trim() === 'Cambios');
      if (button?.getAttribute('aria-pressed') !== 'true') button?.click();
      return !!document.querySelector('.conflict-alert [role=group]');`, [], 20000);
    await clickButton(driver, '.conflict-alert', 'Resolver');
    await until(driver, 'the conflict editor', `return document.querySelector('.conflict-dialog textarea')?.value.includes('<<<<<<<')`, [], 15000);
    for (const [width, height] of SIZES) {
      await setWindowSize(driver, width, height);
      await saveScreenshot(driver, `reach-conflict-${width}x${height}-${percent}`);
      await assertNone(driver, `the conflict editor at ${width}×${height} at ${percent} %`, DIALOG_PROBLEMS, ['.conflict-dialog']);
    }
  } catch (error) {
    await saveScreenshot(driver, `reach-failure-${percent}`);
    throw error;
  } finally {
    await driver.quit();
  }
}

// The pixels of the window in the rectangle (x, y, width, height), as RGB bytes.
function pixels(png, { x, y, width, height }) {
  return execFileSync('convert', ['png:-', '-crop', `${width}x${height}+${x}+${y}`, '+repage', '-depth', '8', 'rgb:-'], { input: png });
}

// The pixels that differ clearly between two RGB pictures of the same rectangle: how many, and
// the window rectangle holding them.
function differing(a, b, { x, y, width }) {
  const found = { count: 0, left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
  for (let i = 0; i + 2 < Math.min(a.length, b.length); i += 3) {
    // Far apart: a scrollbar's thumb, not a glyph's edge drawn a shade differently.
    if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) <= 90) continue;
    const px = x + ((i / 3) % width);
    const py = y + Math.floor(i / 3 / width);
    found.count++;
    Object.assign(found, { left: Math.min(found.left, px), top: Math.min(found.top, py), right: Math.max(found.right, px), bottom: Math.max(found.bottom, py) });
  }
  return found;
}

// Page code: the strips where the scrollbars of the sidebar and the history list are drawn, cut
// to the opaque box arguments[0] covering them, in whole window pixels.
const COVERED_STRIPS = `
  const cover = document.querySelector(arguments[0]).getBoundingClientRect();
  return ['.left-sidebar', '.history-list'].map((selector) => {
    const r = document.querySelector(selector).getBoundingClientRect();
    // Clear of the box's rounded corners and border.
    const left = Math.ceil(Math.max(r.right - 16, cover.left + 14));
    const right = Math.floor(Math.min(r.right, cover.right - 14));
    const top = Math.ceil(Math.max(r.top, cover.top + 14));
    const bottom = Math.floor(Math.min(r.bottom, cover.bottom - 14));
    return right - left >= 4 && bottom - top >= 4 ? { selector, x: left, y: top, width: right - left, height: bottom - top } : null;
  }).filter(Boolean);`;

// Scrolls both lists a little (which shows their scrollbars) and compares the strips the box
// `cover` hides with a picture taken with the lists unable to scroll: the box hides whatever lies
// under it, so the two must be the same.
async function scrollbarsUnder(driver, cover, shot) {
  const strips = await driver.execute(COVERED_STRIPS, [cover]);
  await driver.execute(`for (const s of ['.left-sidebar', '.history-list']) { const list = document.querySelector(s); list.scrollTop = list.scrollTop > 30 ? 20 : 40; }`);
  await painted(driver);
  const shown = Buffer.from(await driver.screenshot(), 'base64');
  await saveScreenshot(driver, shot);
  await driver.execute(`for (const s of ['.left-sidebar', '.history-list']) document.querySelector(s).style.overflow = 'hidden';`);
  await painted(driver);
  const still = Buffer.from(await driver.screenshot(), 'base64');
  await saveScreenshot(driver, `${shot}-still`);
  await driver.execute(`for (const s of ['.left-sidebar', '.history-list']) document.querySelector(s).style.overflow = '';`);
  return strips.map((strip) => ({ strip, changed: differing(pixels(shown, strip), pixels(still, strip), strip) }));
}

async function scrollbarsStayUnder() {
  const { repo } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRepository(driver, repo);
    await setWindowSize(driver, 1024, 700);
    await closeToasts(driver);
    await until(driver, 'both lists scrolling', `
      return ['.left-sidebar', '.history-list'].every((s) => { const list = document.querySelector(s); return list.scrollHeight > list.clientHeight + 40; });`);
    const seen = [];

    // The merge dialog over the history's scrollbar.
    await clickButton(driver, '.command-bar', 'Merge');
    await until(driver, 'the merge dialog', `return !!document.querySelector('[data-testid="merge-dialog"] .merge-select-button')`);
    seen.push(...(await scrollbarsUnder(driver, '[data-testid="merge-dialog"]', 'scrollbars-merge')).map((found) => ({ ...found, over: 'the merge dialog' })));
    await until(driver, 'the merge dialog closed', `
      document.querySelector('button[aria-label="Cerrar merge"]')?.click();
      return !document.querySelector('[data-testid="merge-dialog"]');`);

    // Menus opened near the right edge of each list, over its scrollbar.
    for (const [list, row, what] of [['.history-list', '.history-row[data-hash]', 'history'], ['.left-sidebar', '.left-sidebar [data-branch]', 'sidebar']]) {
      await until(driver, `the menu over the ${what}`, `
        if (document.querySelector('.context-menu')) return true;
        const list = document.querySelector(arguments[0]).getBoundingClientRect();
        const row = Array.from(document.querySelectorAll(arguments[1])).find((r) => { const b = r.getBoundingClientRect(); return b.top > list.top + 40 && b.bottom < list.bottom - 40; });
        const box = row?.getBoundingClientRect();
        row?.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: list.right - 30, clientY: box.top + box.height / 2 }));
        return false;`, [list, row]);
      await painted(driver);
      seen.push(...(await scrollbarsUnder(driver, '.context-menu', `scrollbars-menu-${what}`)).map((found) => ({ ...found, over: `the menu over the ${what}` })));
      await until(driver, 'the menu closed', `
        document.querySelector('.context-menu')?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
        return !document.querySelector('.context-menu');`);
    }
    const lists = new Set(seen.map(({ strip }) => strip.selector));
    assert.ok(lists.has('.left-sidebar') && lists.has('.history-list'), `the boxes covered the scrollbars of ${[...lists].join(', ')}`);
    const through = seen.filter(({ changed }) => changed.count > 0);
    assert.deepEqual(through.map(({ strip, over, changed: c }) => `${c.count} pixels of ${strip.selector}'s scrollbar over ${over} (x ${c.left}–${c.right}, y ${c.top}–${c.bottom})`), []);
  } finally {
    await driver.quit();
  }
}

export const tests = [
  ...[100, 140].map((percent) => [`dialogs reach: branch lists, conflict editor and clone notice at ${percent} % zoom`, () => reachAtZoom(percent), 400000]),
  ['dialogs reach: the scrollbars of the sidebar and the history stay under dialogs and menus', scrollbarsStayUnder, 200000],
];
