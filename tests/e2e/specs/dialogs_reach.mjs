// Dialogs whose controls must all be usable where they are, at 1180 × 760 and 1024 × 700, 100 and
// 140 % zoom: the merge and rebase dialogs with a branch list open (at least six whole options in
// sight), the sidebar's branch menu (every item in the window, the arrows keeping the focused one in
// sight), the three-way conflict editor, and the clone dialog beside the toast of its failure.
// The rebase's and the merge's conflict editor beside the notice of the conflict: the card that
// offers to open the editor waits while it is open, and nothing lies over the result field or
// any other pane, wherever the editor is scrolled.
// And the scrollbars of the sidebar and the history, drawn without the compositor, stay under
// the dialogs and menus opened over them.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { EDITOR_PANE_COVERED, fromPalette, git, painted, pressKey, problemsWhenSettled, REACHABLE, refuseClone, rememberNotice, saveScreenshot, setWindowSize, setZoom, SHIFT_KEY, showView, startMain, TAB_KEY, typeKey, until, untilNoticeShown, untilSettled } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const SIZES = [[1180, 760], [1024, 700]];
const BRANCHES = Array.from({ length: 24 }, (_, n) => `tema-${String(n + 1).padStart(2, '0')}`);

function commitFile(repo, name, text, message) {
  writeFileSync(join(repo, name), text);
  git(repo, 'add', name);
  git(repo, 'commit', '-q', '-m', message);
}

// "alcance" on main with sixty commits and twenty-four branches (both lists scroll), and "otra",
// whose last commit conflicts with main on a.txt once cherry-picked; an empty remote, where none
// of the branches is published (their menus offer to publish them: the longest menus).
function fixture() {
  const base = scratchDir('reach-');
  const repo = join(base, 'alcance');
  mkdirSync(repo);
  git(base, 'init', '-q', '--bare', '-b', 'main', 'remoto.git');
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'remote', 'add', 'origin', join(base, 'remoto.git'));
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

// Back on "alcance" from another tab, the window reads its repository again and says so once it
// shows it: that notice ends the switch. Runs `back` (the steps that go back) and, when the
// window was on another tab, waits for the notice, so that it does not come over what the next
// step opens.
const BACK_NOTICE = 'Ahora estás en «alcance».';
async function backOnAlcance(driver, back) {
  const away = await driver.execute(`
    const active = document.querySelector('.repo-tab.is-active');
    return !!active && active.querySelector('.repo-tab-name')?.textContent !== 'alcance';`);
  if (away) await rememberNotice(driver, BACK_NOTICE);
  await back();
  if (away) await untilNoticeShown(driver, 'the notice of the switch back to «alcance»', BACK_NOTICE);
}

const clickButton = (driver, scope, label) =>
  until(driver, `the button ${label}`, `
    const button = Array.from(document.querySelectorAll(arguments[0] + ' button')).find((b) => b.textContent.trim() === arguments[1] && !b.disabled);
    button?.click();
    return !!button;`, [scope, label]);

// Page code: the reachable check, and nameOf(element), a control's name in a failure.
// usedThrough(control): what the pointer uses of a control, its label for a field drawn unseen
// under it (a segmented choice's radio).
const REACHABLE_NAMED = REACHABLE + `
  const nameOf = (element) => element.getAttribute('aria-label') || element.getAttribute('placeholder') || element.textContent.trim().slice(0, 30) || element.tagName.toLowerCase();
  const usedThrough = (control) => {
    const style = getComputedStyle(control);
    return (style.opacity === '0' || style.pointerEvents === 'none') && control.labels?.length ? control.labels[0] : control;
  };`;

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
    problems.push(...reachable(usedThrough(control), nameOf(control)));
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

// Page code: the open menu lies inside the window and each of its items, scrolled into the menu's
// sight as the user would, is whole inside the window and its own at its centre and left corners
// (its right end may lie under the menu's scrollbar).
const MENU_PROBLEMS = `
  const menu = document.querySelector('.context-menu');
  if (!menu) return ['no menu'];
  const problems = [];
  const m = menu.getBoundingClientRect();
  if (m.top < -0.5 || m.left < -0.5 || m.bottom > innerHeight + 0.5 || m.right > innerWidth + 0.5)
    problems.push('the menu reaches outside the window (' + [m.top, m.bottom].map(Math.round).join('–') + ' in ' + innerHeight + ')');
  for (const item of menu.querySelectorAll('[role=menuitem]')) {
    item.scrollIntoView({ block: 'nearest' });
    const r = item.getBoundingClientRect();
    const name = item.textContent.trim();
    if (r.height < 1 || r.top < -0.5 || r.bottom > innerHeight + 0.5 || r.left < -0.5 || r.right > innerWidth + 0.5) {
      problems.push(name + ' lies outside the window (' + [r.top, r.bottom].map(Math.round).join('–') + ' in ' + innerHeight + ')');
      continue;
    }
    const points = [[r.left + r.width / 2, r.top + r.height / 2], [r.left + 8, r.top + 4], [r.left + 8, r.bottom - 4]];
    if (!points.every(([x, y]) => item.contains(document.elementFromPoint(x, y)))) problems.push(name + ' is cut or covered');
  }
  menu.scrollTop = 0;
  return problems;`;

// Page code: the focused menu item is whole in its menu's sight and its own at its centre.
const FOCUSED_ITEM_PROBLEMS = `
  const menu = document.querySelector('.context-menu');
  const item = document.activeElement;
  if (!menu || !menu.contains(item) || item.getAttribute('role') !== 'menuitem') return ['no menu item has the focus'];
  const r = item.getBoundingClientRect();
  const m = menu.getBoundingClientRect();
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  const inside = r.top >= Math.max(m.top, 0) - 1 && r.bottom <= Math.min(m.bottom, innerHeight) + 1;
  const problems = inside && item.contains(hit) ? [] : ['the focused item "' + item.textContent.trim() + '" is out of sight (' + [r.top, r.bottom].map(Math.round).join('–') + ' in a menu at ' + [m.top, m.bottom].map(Math.round).join('–') + ')'];
  // Marked: drawn unlike the items without the focus (the arrows after a pointer's opening too).
  const look = (element) => { const style = getComputedStyle(element); return [style.backgroundColor, style.outlineStyle, style.boxShadow].join(' '); };
  const others = Array.from(menu.querySelectorAll('[role=menuitem]')).filter((other) => other !== item && !other.disabled && !other.matches(':hover'));
  if (others.some((other) => look(other) === look(item))) problems.push('the focused item "' + item.textContent.trim() + '" is not marked');
  return problems;`;

// Opens the sidebar's menu of a branch low in the list and checks it whole, then walks it with the
// arrows from its first item, up to its last and down through every one.
async function checkBranchMenu(driver, { shot, at }) {
  const opener = await until(driver, 'the branch menu', `
    const menu = document.querySelector('.context-menu');
    if (menu) return document.querySelector('[data-menu-opener]')?.dataset.branch ?? 'none';
    const list = document.querySelector('.left-sidebar').getBoundingClientRect();
    const rows = Array.from(document.querySelectorAll('.left-sidebar [data-branch^="tema-"]')).filter((r) => { const b = r.getBoundingClientRect(); return b.height > 0 && b.top >= list.top && b.bottom <= list.bottom; });
    const row = rows[rows.length - 1];
    const box = row?.getBoundingClientRect();
    document.querySelector('[data-menu-opener]')?.removeAttribute('data-menu-opener');
    row?.setAttribute('data-menu-opener', '');
    row?.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + box.height / 2 }));
    return false;`);
  await painted(driver);
  await saveScreenshot(driver, shot);
  await assertNone(driver, `the branch menu at ${at}`, MENU_PROBLEMS);
  const items = await driver.execute(`return Array.from(document.querySelectorAll('.context-menu [role=menuitem]')).filter((b) => !b.disabled).map((b) => b.textContent.trim())`);
  assert.ok(items.includes('Eliminar rama') && items.includes('Copiar nombre de rama'), items.join(', '));
  await until(driver, 'the first item focused', `return document.activeElement === document.querySelector('.context-menu [role=menuitem]:not(:disabled)')`);
  const steps = [['ArrowUp', items[items.length - 1]], ...items.map((label) => ['ArrowDown', label])];
  for (const [key, label] of steps) {
    await pressKey(driver, key);
    await until(driver, `${label} focused`, `return document.activeElement?.textContent.trim() === arguments[0]`, [label]);
    await assertNone(driver, `${label} after ${key} in the branch menu at ${at}`, FOCUSED_ITEM_PROBLEMS);
    if (key === 'ArrowUp') await saveScreenshot(driver, `${shot}-last`);
  }
  await until(driver, 'the branch menu closed', `
    document.querySelector('.context-menu')?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    return !document.querySelector('.context-menu');`);
  // The focus is back on the row the menu belongs to, where the next Tab goes on from.
  const focused = await driver.execute(`return document.activeElement?.closest('[data-branch]')?.dataset.branch ?? document.activeElement?.tagName.toLowerCase()`);
  assert.equal(focused, opener, `the focus after the branch menu closed at ${at}`);
}

// The script finds no problem once the layout has settled.
async function assertNone(driver, what, script, args = []) {
  const found = await problemsWhenSettled(driver, what, script, args);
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

      await checkBranchMenu(driver, { shot: `reach-branch-menu-${name}`, at });

      // A clone that fails, with its dialog still open beside the toast.
      await refuseClone(driver, join(repo, '..', 'no-existe.git'), scratchDir('clones-'));
      await painted(driver);
      await saveScreenshot(driver, `reach-clone-toast-${name}`);
      await assertNone(driver, `the clone dialog beside its toast at ${at}`, DIALOG_PROBLEMS, ['.repository-action-modal.clone']);
      await until(driver, 'the clone dialog and its toast closed', `
        document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
        document.querySelector('.repository-action-modal.clone button[aria-label="Cerrar"]')?.click();
        return !document.querySelector('[aria-modal="true"]') && !document.querySelector('.toast-card');`);
      await backOnAlcance(driver, () => until(driver, 'the repository tab alone', `
        const tabs = Array.from(document.querySelectorAll('.repo-tab'));
        tabs.filter((t) => t.querySelector('.repo-tab-name')?.textContent !== 'alcance').forEach((t) => t.querySelector('.repo-tab-close')?.click());
        const tab = tabs.find((t) => t.querySelector('.repo-tab-name')?.textContent === 'alcance');
        if (tab && !tab.classList.contains('is-active')) tab.querySelector('.repo-tab-main')?.click();
        return tabs.length === 1 && !!tab?.classList.contains('is-active') && !!document.querySelector('.app-shell.is-workspace .command-bar');`));
      await closeToasts(driver);
    }

    // The conflict editor of a cherry-pick stopped on a.txt.
    assert.ok((await driver.invoke('cherry_pick_commit', { repoPath: repo, commitHash: conflicting })).error, 'the cherry-pick stops on the conflict');
    await until(driver, 'the conflict alert in the changes view', `
      const button = Array.from(document.querySelectorAll('.view-switch button')).find((b) => b.textContent.trim() === 'Cambios');
      if (button?.getAttribute('aria-pressed') !== 'true') button?.click();
      return !!document.querySelector('.conflict-alert [role=group]');`);
    await clickButton(driver, '.conflict-alert', 'Resolver');
    await until(driver, 'the conflict editor', `return document.querySelector('.conflict-dialog textarea')?.value.includes('<<<<<<<')`);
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

// Page code: what lies over the conflict editor's result field where it shows now. With
// arguments[0], the field must show at least in part.
const RESULT_FIELD_COVERED = `return (function () { ${EDITOR_PANE_COVERED} })(arguments[0], '[aria-label="Versión final editable"]');`;

// The conflict editor's four panes.
const PANES = ['.conflict-pane.is-base', '.conflict-pane.is-ours', '.conflict-pane.is-theirs', '.conflict-pane.is-result'];

// Whether a card whose title starts with `title` is on the page (held out of sight or not).
const cardOnPage = (driver, title) =>
  driver.execute(`return Array.from(document.querySelectorAll('.toast-card:not(.is-leaving) .toast-title')).some((t) => t.textContent.startsWith(arguments[0]))`, [title]);

// The card `title` offers to open the conflict editor: while the editor is open it waits, off
// the page; the editor closed, the card is back; the editor opened again (`reopen`), it waits
// again.
async function conflictCardWaits(driver, { title, at, reopen, shot }) {
  assert.equal(await cardOnPage(driver, title), false, `the card "${title}" is on the page over the open editor at ${at}`);
  // An edit not saved is given up when the editor asks.
  await until(driver, 'the editor closed', `
    const discard = Array.from(document.querySelectorAll('.confirm-dialog button')).find((b) => b.textContent.trim() === 'Cerrar sin guardar');
    if (discard) discard.click();
    else document.querySelector('.conflict-dialog .conflict-header button[aria-label="Cerrar"]:not([disabled])')?.click();
    return !document.querySelector('.conflict-dialog');`);
  await waitFor(`the card "${title}" back once the editor closed at ${at}`, () => cardOnPage(driver, title));
  await saveScreenshot(driver, `${shot}-closed`);
  await reopen();
  // Its versions read again: the conflicted file as Git left it in the result field.
  await until(driver, 'the conflict editor again', `return document.querySelector('.conflict-dialog textarea')?.value.includes('<<<<<<<')`);
  await untilSettled(driver, `the conflict editor opened again at ${at}`);
  await saveScreenshot(driver, `${shot}-reopened`);
  assert.equal(await cardOnPage(driver, title), false, `the card "${title}" is on the page over the editor opened again at ${at}`);
}

// Merges "otra" into main from the merge dialog until it stops on the conflict in a.txt, with
// its card "Conflictos detectados", and opens the conflict editor from the dialog's "Resolver".
async function mergeUntilConflictEditor(driver) {
  await clickButton(driver, '.command-bar', 'Merge');
  for (const [label, name] of [['Origen', 'otra'], ['Destino', 'main']]) {
    await until(driver, `${name} as ${label}`, `
      const button = Array.from(document.querySelectorAll('[data-testid="merge-dialog"] .merge-select-button')).find((b) => b.getAttribute('aria-label').startsWith(arguments[0] + ':'));
      if (button?.getAttribute('aria-label') === arguments[0] + ': ' + arguments[1]) return true;
      const option = Array.from(document.querySelectorAll('.merge-select-popover [role=option]')).find((o) => o.textContent === arguments[1] && o.getAttribute('aria-disabled') !== 'true');
      if (option) option.click();
      else if (button && button.getAttribute('aria-expanded') !== 'true') button.click();
      return false;`, [label, name]);
  }
  await clickButton(driver, '[data-testid="merge-dialog"]', 'Fusionar');
  await until(driver, 'the stop on the conflict and its card', `
    return !!document.querySelector('[data-testid="merge-dialog"] .merge-conflicts') && Array.from(document.querySelectorAll('.toast-card .toast-title')).some((t) => t.textContent === 'Conflictos detectados');`);
  await reopenMergeConflict(driver);
  await until(driver, 'the conflict editor', `return document.querySelector('.conflict-dialog textarea')?.value.includes('<<<<<<<')`);
}

const reopenMergeConflict = (driver) => clickButton(driver, '[data-testid="merge-dialog"] .merge-conflicts', 'Resolver');

// The open conflict editor beside the card of its merge: the card is not on the page, and nothing
// lies over the editor's panes where they show.
async function editorPanesClear(driver, what) {
  await untilSettled(driver, what);
  assert.equal(await cardOnPage(driver, 'Conflictos detectados'), false, `the card over ${what}`);
  for (const pane of PANES) await assertNone(driver, `${pane} of ${what}`, EDITOR_PANE_COVERED, [false, pane]);
}

// A merge of "otra" into main stopped on the conflict in a.txt, its card "Conflictos detectados"
// offering to open the conflict editor; the merge dialog's "Resolver" opens it. At 1180 × 760 and
// 1024 × 700, 140 %, wherever the editor is scrolled, the card is not on the page and nothing
// lies over the editor's panes; closed and opened again, the same.
async function mergeConflictCardWaitsWhileEditorOpen() {
  const { repo } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRepository(driver, repo);
    await setZoom(driver, 140);
    await closeToasts(driver);
    await mergeUntilConflictEditor(driver);
    for (const [width, height] of SIZES) {
      const at = `${width}×${height} at 140 %`;
      await setWindowSize(driver, width, height);
      for (const [where, scroll] of [['top', 0], ['middle', 0.5], ['end', 1]]) {
        await driver.execute(`const editor = document.querySelector('.conflict-dialog'); editor.scrollTop = (editor.scrollHeight - editor.clientHeight) * arguments[0];`, [scroll]);
        await painted(driver);
        await saveScreenshot(driver, `reach-merge-conflict-${where}-${width}x${height}-140`);
        await editorPanesClear(driver, `the editor scrolled to its ${where} at ${at}`);
      }
      await conflictCardWaits(driver, { title: 'Conflictos detectados', at, reopen: () => reopenMergeConflict(driver), shot: `reach-merge-conflict-${width}x${height}-140` });
    }
  } catch (error) {
    await saveScreenshot(driver, 'reach-merge-conflict-failure');
    throw error;
  } finally {
    await driver.quit();
  }
}

// An interactive rebase of "otra" onto main stopped on the conflict in a.txt, its notice shown;
// "Resolver" opens the conflict editor. Wherever the editor is scrolled, before and after its
// "Usar cambio en resultado" is pressed, no card lies over the result field: the notice, which
// offers to open the editor, waits until the editor closes.
async function rebaseConflictEditorBesideNotice() {
  const { repo } = fixture();
  git(repo, 'checkout', '-q', 'otra');
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRepository(driver, repo);
    await setZoom(driver, 140);
    await closeToasts(driver);
    await setWindowSize(driver, 1024, 700);
    await clickButton(driver, '.command-bar-group', 'Rebase');
    await until(driver, 'the base picker', `
      if (document.querySelector('.rebase-select-popup')) return true;
      document.querySelector('.rebase-dialog .rebase-select-button[aria-label="Sobre la base"]')?.click();
      return false;`);
    await until(driver, 'main picked as the base', `
      const option = Array.from(document.querySelectorAll('.rebase-select-popup [role=option]')).find((o) => o.firstChild.textContent === 'main' && o.getAttribute('aria-disabled') !== 'true');
      option?.click();
      return !!option;`);
    await clickButton(driver, '.rebase-modes', 'Editar plan interactivo');
    await until(driver, 'the plan', `return !!document.querySelector('.rebase-plan-row')`);
    await clickButton(driver, '.rebase-footer', 'Ejecutar plan interactivo');
    await until(driver, 'the stop on the conflict and its notice', `
      return !!document.querySelector('.rebase-conflicts') && Array.from(document.querySelectorAll('.toast-card .toast-title')).some((t) => t.textContent.startsWith('Conflictos durante el rebase'));`);
    await clickButton(driver, '.rebase-conflicts', 'Resolver');
    await until(driver, 'the conflict editor', `return document.querySelector('.conflict-dialog textarea')?.value.includes('<<<<<<<')`);

    for (const [width, height] of SIZES) {
      const at = `${width}×${height} at 140 %`;
      const name = `${width}x${height}-140`;
      await setWindowSize(driver, width, height);
      await driver.execute(`document.querySelector('.conflict-dialog').scrollTop = 0`);
      await saveScreenshot(driver, `reach-rebase-conflict-top-${name}`);
      await assertNone(driver, `the result field at the editor's top at ${at}`, RESULT_FIELD_COVERED, [false]);

      // Scrolled down to the button, as the user would, and pressed.
      await driver.execute(`
        const button = Array.from(document.querySelectorAll('.conflict-dialog button')).find((b) => b.textContent.trim() === 'Usar cambio en resultado');
        button.scrollIntoView({ block: 'nearest' });
        button.click();`);
      await until(driver, 'the change in the result', `return document.querySelector('.conflict-dialog textarea').value === 'uno\\ndos en otra\\ntres\\n'`);
      await saveScreenshot(driver, `reach-rebase-conflict-taken-${name}`);
      await assertNone(driver, `the result field after "Usar cambio en resultado" at ${at}`, RESULT_FIELD_COVERED, [true]);

      await driver.execute(`document.querySelector('.conflict-dialog [aria-label="Versión final editable"]').scrollIntoView({ block: 'end' })`);
      await saveScreenshot(driver, `reach-rebase-conflict-field-${name}`);
      await assertNone(driver, `the result field scrolled into sight at ${at}`, RESULT_FIELD_COVERED, [true]);

      // Scrolled back up.
      await driver.execute(`document.querySelector('.conflict-dialog').scrollTop = 0`);
      await saveScreenshot(driver, `reach-rebase-conflict-back-${name}`);
      await assertNone(driver, `the result field scrolled back at ${at}`, RESULT_FIELD_COVERED, [false]);
      await conflictCardWaits(driver, {
        title: 'Conflictos durante el rebase',
        at,
        reopen: () => clickButton(driver, '.rebase-conflicts', 'Resolver'),
        shot: `reach-rebase-conflict-${name}`,
      });
    }
  } catch (error) {
    await saveScreenshot(driver, 'reach-rebase-conflict-failure');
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

// Every dialog and screen the application opens over the workspace, at 1024 × 700 and 140 %: how
// the user opens it, its root, and what else is checked beside it. Each is drawn at the
// interface's zoom and lies inside the window, and every control in it, its last one too, can be
// brought into sight and used. The tags dialog lists three hundred tags; the conflict editor comes
// with the card of its merge; the confirmations follow (CONFIRMATIONS).
const TAG_COUNT = 300;
const openFromPalette = (label) => (driver) => fromPalette(driver, label);
const openSettings = (section) => async (driver) => {
  await until(driver, `the settings section ${section}`, `
    if (!document.querySelector('.settings-view')) document.querySelector('button[aria-label="Abrir ajustes"]')?.click();
    const link = Array.from(document.querySelectorAll('.settings-nav-link')).find((l) => l.textContent.trim() === arguments[0]);
    link?.click();
    return !!link?.classList.contains('is-active');`, [section]);
};
// Opens the menu of the first row `row` matches, with the pointer at the row's start, and presses
// its item `item`.
const fromMenu = (row, item) => (driver) =>
  until(driver, `${item} in the menu of ${row}`, `
    const menu = document.querySelector('.context-menu');
    if (!menu) {
      const target = document.querySelector(arguments[0]);
      const box = target?.getBoundingClientRect();
      target?.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + box.height / 2 }));
      return false;
    }
    const button = Array.from(menu.querySelectorAll('[role=menuitem]')).find((b) => b.textContent.trim() === arguments[1] && !b.disabled);
    button?.click();
    return !!button;`, [row, item]);
// The menu of the history's row of main's last commit, and its item `item`.
const fromHistoryMenu = (item) => async (driver) => {
  await showView(driver, 'Historial');
  await until(driver, 'the row of main', `
    const row = Array.from(document.querySelectorAll('.history-row[data-hash]')).find((r) => r.querySelector('.history-subject')?.textContent === 'Paso 60 del registro de cambios');
    document.querySelector('[data-confirm-row]')?.removeAttribute('data-confirm-row');
    row?.setAttribute('data-confirm-row', '');
    return !!row;`);
  await fromMenu('.history-row[data-confirm-row]', item)(driver);
};
// The stash's menu in the stashes view, and its item `item`.
const fromStashMenu = (item) => async (driver) => {
  await fromPalette(driver, 'Abrir stash');
  await until(driver, `${item} in the stash's menu`, `
    const menu = document.querySelector('.context-menu');
    if (!menu) {
      document.querySelector('.stashes-view .stash-row button[aria-label="Más acciones"]')?.click();
      return false;
    }
    const button = Array.from(menu.querySelectorAll('[role=menuitem]')).find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
    button?.click();
    return !!button;`, [item]);
};
// A cherry-pick of "otra" stopped on its conflict, and the changes view's "Abortar cherry-pick".
const abortStoppedCherryPick = (repo, conflicting) => async (driver) => {
  assert.ok((await driver.invoke('cherry_pick_commit', { repoPath: repo, commitHash: conflicting })).error, 'the cherry-pick stops on the conflict');
  await showView(driver, 'Cambios');
  await until(driver, 'the conflict alert', `return !!document.querySelector('.conflict-alert .conflict-alert-actions button')`);
  await clickButton(driver, '.conflict-alert-actions', 'Abortar cherry-pick');
};
// The confirmations, each asked as the user asks for it (and cancelled by backToWorkspace).
const CONFIRMATIONS = (repo, conflicting) => [
  ['confirmation: revert', fromHistoryMenu('Revertir commit')],
  ['confirmation: cherry-pick', fromHistoryMenu('Cherry-pick commit')],
  ['confirmation: stash', fromStashMenu('Eliminar stash')],
  ['confirmation: branch delete', fromMenu('.left-sidebar [data-branch="tema-01"]', 'Eliminar rama')],
  ['confirmation: publish', fromMenu('.left-sidebar [data-branch="tema-01"]', 'Publicar en origin')],
  // Last: the cherry-pick it stops is aborted once its confirmation was cancelled (see after).
  ['confirmation: abort', abortStoppedCherryPick(repo, conflicting)],
].map(([name, open]) => [name, open, '.confirm-dialog']);

const EVERY_DIALOG = [
  ['tags', openFromPalette('Abrir tags'), '.tag-dialog'],
  ['branches', openFromPalette('Administrar ramas'), '.branch-manager'],
  ['remotes', openFromPalette('Administrar remotos'), '.remote-modal'],
  ['worktrees', openFromPalette('Administrar worktrees'), '.worktree-modal'],
  ['stashes', openFromPalette('Abrir stash'), '.stashes-view'],
  ['merge', (driver) => clickButton(driver, '.command-bar', 'Merge'), '[data-testid="merge-dialog"]'],
  ['rebase', (driver) => clickButton(driver, '.command-bar-group', 'Rebase'), '.rebase-dialog'],
  ['palette', (driver) => pressKey(driver, 'k', { ctrlKey: true }), '.command-palette'],
  ['create', openFromPalette('Crear repositorio'), '.repository-action-modal.create'],
  ['clone', (driver) => until(driver, 'the clone form', `
    if (document.querySelector('.repository-action-modal.clone #clone-url')) return true;
    const choice = document.querySelector('.chooser-choice.is-clone');
    if (choice && !choice.disabled) choice.click();
    else if (!document.querySelector('.repository-action-modal.clone')) document.querySelector('button[aria-label="Nueva pestaña"]')?.click();
    Array.from(document.querySelectorAll('.clone-sources button')).find((b) => b.textContent.trim() === 'Clonar con URL')?.click();
    return false;`), '.repository-action-modal.clone'],
  ...['Identidad', 'Integraciones', 'Apariencia', 'Git', 'Herramientas', 'Actualizaciones', 'Guías'].map((section) => [`settings: ${section}`, openSettings(section), '.settings-view']),
  ['quick guide', async (driver) => {
    await openSettings('Guías')(driver);
    await clickButton(driver, '.quick-start-actions', 'Ver guía rápida');
  }, 'dialog.intro-guide'],
  // Last: the merge it stops is left pending. Its card waits while the editor is open.
  ['conflict editor', mergeUntilConflictEditor, '.conflict-dialog', (driver) => editorPanesClear(driver, 'the conflict editor at 1024 × 700 and 140 %')],
];

// Closes whatever the last row opened: Escape in its dialogs (the conflict editor's close
// button), the settings' way back, and a new tab's chooser closed, until the workspace of
// "alcance" shows alone.
async function backToWorkspace(driver) {
  await backOnAlcance(driver, () => until(driver, 'the workspace alone', `
    const modal = [...document.querySelectorAll('[aria-modal="true"], dialog[open]')].pop();
    if (modal) {
      (modal.querySelector('input, button') ?? modal).dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
      if (modal.tagName === 'DIALOG') Array.from(modal.querySelectorAll('button')).find((b) => b.textContent.trim() === 'Omitir guía')?.click();
      // The conflict editor closes by its own button.
      if (modal.classList.contains('conflict-dialog')) modal.querySelector('.conflict-header button[aria-label="Cerrar"]')?.click();
      return false;
    }
    document.querySelector('.settings-exit')?.click();
    const tabs = Array.from(document.querySelectorAll('.repo-tab'));
    tabs.filter((t) => t.querySelector('.repo-tab-name')?.textContent !== 'alcance').forEach((t) => t.querySelector('.repo-tab-close')?.click());
    const tab = tabs.find((t) => t.querySelector('.repo-tab-name')?.textContent === 'alcance');
    if (tab && !tab.classList.contains('is-active')) tab.querySelector('.repo-tab-main')?.click();
    return tabs.length === 1 && !!tab?.classList.contains('is-active') && !document.querySelector('.settings-view') && !!document.querySelector('.app-shell.is-workspace .command-bar');`));
}

// Page code: how much the element arguments[0] is scaled on screen, its drawn width to its own.
const DRAWN_ZOOM = `const root = document.querySelector(arguments[0]); return root.getBoundingClientRect().width / root.offsetWidth;`;

async function everyDialogReaches() {
  const { repo, conflicting } = fixture();
  const tags = Array.from({ length: TAG_COUNT }, (_, n) => `create refs/tags/v${Math.floor(n / 100)}.${Math.floor(n / 10) % 10}.${n % 10}-${n} HEAD~${n % 40}\n`).join('');
  execFileSync('git', ['update-ref', '--stdin'], { cwd: repo, input: tags });
  // A stash, for the confirmation of its deletion.
  writeFileSync(join(repo, 'b.txt'), 'a medias\n');
  git(repo, 'stash', 'push', '-q', '-m', 'Notas a medias');
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  const found = [];
  try {
    await openRepository(driver, repo);
    await setZoom(driver, 140);
    await setWindowSize(driver, 1024, 700);
    await closeToasts(driver);
    // The conflict editor's row stays last: the merge it stops is left pending, and neither a
    // cherry-pick nor a revert can start beside it.
    const rows = [...EVERY_DIALOG.slice(0, -1), ...CONFIRMATIONS(repo, conflicting), EVERY_DIALOG.at(-1)];
    assert.equal(EVERY_DIALOG.at(-1)[0], 'conflict editor');
    for (const [name, open, root, beside] of rows) {
      await open(driver);
      await until(driver, `the ${name} dialog`, `return !!document.querySelector(arguments[0])`, [root]);
      if (name === 'tags') await until(driver, 'every tag listed', `return document.querySelectorAll('.tag-dialog .tag-list .tag-row').length === arguments[0]`, [TAG_COUNT]);
      await painted(driver);
      // One zoom for the whole interface: every dialog is drawn at the interface's 140 %.
      const zoom = await driver.execute(DRAWN_ZOOM, [root]);
      if (Math.abs(zoom - 1.4) > 0.01) found.push(`${name}: drawn at ${Math.round(zoom * 100)} %, not at the interface's 140 %`);
      await saveScreenshot(driver, `every-dialog-${name.replace(/[^a-z]+/gi, '-')}-1024x700-140`);
      const problems = await problemsWhenSettled(driver, `the ${name} dialog`, DIALOG_PROBLEMS, [root]);
      // The last control, named on its own: the one a dialog taller than the window loses first.
      const last = await driver.execute(`
        ${REACHABLE_NAMED}
        const controls = Array.from(document.querySelector(arguments[0]).querySelectorAll('button, input, select, textarea, a[href]')).filter((c) => c.getBoundingClientRect().height > 0);
        const control = controls[controls.length - 1];
        if (!control) return ['no control'];
        control.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        return reachable(usedThrough(control), 'its last control ' + nameOf(control));`, [root]);
      found.push(...[...new Set([...problems, ...last])].map((problem) => `${name}: ${problem}`));
      if (beside) await beside(driver).catch((error) => found.push(`${name}: ${error.message}`));
      // A modal holds the keyboard: it has the focus as it opens, and Tab and Shift+Tab pressed
      // more times than it has controls never take it behind the backdrop.
      const modal = await driver.execute(`const root = document.querySelector(arguments[0]); return root.matches('[aria-modal="true"], dialog') ? root.querySelectorAll('button, input, select, textarea, a[href]').length : -1`, [root]);
      if (modal >= 0) {
        const where = `return document.querySelector(arguments[0]).contains(document.activeElement) ? '' : (document.activeElement?.getAttribute('aria-label') || document.activeElement?.textContent.trim().slice(0, 30) || document.activeElement?.tagName)`;
        const outside = [];
        // The layout settled above: the dialog has opened, and taken the focus if it does.
        const opened = await driver.execute(where, [root]);
        if (opened) outside.push(`the focus is behind it on ${opened} as it opens`);
        for (const [keys, label] of [[[], 'Tab'], [[SHIFT_KEY], 'Shift+Tab']]) {
          for (let n = 0; n < Math.min(modal, 12) + 2; n++) {
            await typeKey(driver, TAB_KEY, keys);
            const at = await driver.execute(where, [root]);
            if (at) {
              outside.push(`${label} × ${n + 1} reaches ${at} behind it`);
              break;
            }
          }
        }
        found.push(...outside.map((problem) => `${name}: ${problem}`));
      }
      await saveScreenshot(driver, `every-dialog-${name.replace(/[^a-z]+/gi, '-')}-1024x700-140-end`);
      await backToWorkspace(driver);
      // The confirmation of the abort was cancelled: the cherry-pick it would abort ends here.
      if (name === 'confirmation: abort') assert.equal((await driver.invoke('abort_cherry_pick', { repoPath: repo })).error, undefined, 'the stopped cherry-pick is aborted');
      await closeToasts(driver);
    }
  } finally {
    await driver.quit();
  }
  assert.deepEqual(found, []);
}

export const tests = [
  ...[100, 140].map((percent) => [`dialogs reach: branch lists, conflict editor and clone notice at ${percent} % zoom`, () => reachAtZoom(percent), 400000]),
  ['dialogs reach: the scrollbars of the sidebar and the history stay under dialogs and menus', scrollbarsStayUnder, 200000],
  ['dialogs reach: the rebase conflict editor beside the notice of its conflict at 140 % zoom', rebaseConflictEditorBesideNotice, 240000],
  ['dialogs reach: the merge conflict card waits while the conflict editor is open at 140 % zoom', mergeConflictCardWaitsWhileEditorOpen, 240000],
  ['dialogs reach: every dialog inside the window at 1024 × 700 and 140 %, the tags dialog with 300 tags', everyDialogReaches, 400000],
];
