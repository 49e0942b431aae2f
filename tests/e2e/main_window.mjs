// Helpers for tests that work in the main window.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { binary } from './app.mjs';
import { scratchRoot } from './scratch.mjs';
import { WebDriver, waitFor } from './webdriver.mjs';

export function git(cwd, ...args) {
  execFileSync('git', ['-c', 'user.name=Tarnwick', '-c', 'user.email=dev@tarnwick.invalid', ...args], { cwd, stdio: 'ignore' });
}

// A Git command's output, read the way the application reads: without index.lock. A test that
// looks at `git status` while the application writes would otherwise take that lock for a
// moment, and the application's Git would be refused by it.
export function readGit(cwd, ...args) {
  return execFileSync('git', args, { cwd, encoding: 'utf8', env: { ...process.env, GIT_OPTIONAL_LOCKS: '0' } });
}

// Starts the application in a driver session with this environment's data and home folders and display
// (inherited by the driver, then the application), without waiting for any window. `extra` gives
// it more variables (undefined: none of that name).
export async function startSession(env, extra = {}) {
  const given = { ...Object.fromEntries(['XDG_DATA_HOME', 'HOME', 'DISPLAY'].map((key) => [key, env[key]])), ...extra };
  const saved = Object.fromEntries(Object.keys(given).map((key) => [key, process.env[key]]));
  const put = (values) => {
    for (const [key, value] of Object.entries(values)) {
      if (value === undefined) delete process.env[key];
      else process.env[key] = value;
    }
  };
  put(given);
  let driver;
  try {
    driver = await WebDriver.start();
  } finally {
    put(saved);
  }
  try {
    await driver.newSession(binary, ['--automation']);
  } catch (error) {
    await driver.quit();
    throw error;
  }
  return driver;
}

// Starts the application as `startSession` does and waits for the main page.
// A fresh profile offers the first-start introduction over the window; the tests skip it
// unless `introduction` is set, so they find the window as a returning user does.
export async function startMain(env, { introduction = false, extra = {} } = {}) {
  const driver = await startSession(env, extra);
  const app = { app: driver };
  await waitFor('the main window', async () => (await driver.handles()).length === 1, app);
  await driver.switchTo((await driver.handles())[0]);
  await waitFor('the main page', () => driver.find('[data-testid="main-window"]'), app);
  if (!introduction) {
    await waitFor('the first-start check', () => driver.execute(`return !!document.querySelector('[data-introduction-checked]')`), app);
    // The offer may still be opening: skip it until it is gone.
    await waitFor('the first-start offer skipped', () => driver.execute(`const skip = Array.from(document.querySelectorAll('dialog.intro-mode button')).find((b) => b.textContent.includes('Omitir por ahora'));
      skip?.click();
      return !skip;`), app);
  }
  return driver;
}

// Waits until a script run in the page answers something true, and returns that answer; fails
// at once when the application has ended. timeoutMs: a longer bound than WAIT_MS, if needed.
export const until = (driver, what, script, args = [], timeoutMs = undefined) =>
  waitFor(what, () => driver.execute(script, args), { timeoutMs, app: driver });

// A notice is a toast that leaves after a couple of seconds, which the slower steps between the
// action and the check (Git runs in the test, WebDriver round trips on a busy machine) may
// outlast: the page remembers from now on whether it showed the notice, under `name`, and the
// check reads that. `shows` is page code (a function body, given `args` as its arguments) that
// answers whether the notice is on the page; rememberNotice looks for a text of the page.
export const rememberShown = (driver, name, shows, args = []) =>
  driver.execute(`
    const [name, args] = arguments;
    const shows = () => (function () { ${shows} }).apply(null, args);
    const seen = (window.__seenNotices ??= {});
    seen[name] = !!shows();
    const observer = new MutationObserver(() => {
      if (!shows()) return;
      seen[name] = true;
      observer.disconnect();
    });
    observer.observe(document.body, { childList: true, subtree: true, characterData: true });`, [name, args]);
export const rememberNotice = (driver, text) => rememberShown(driver, text, `return document.body.textContent.includes(arguments[0])`, [text]);
export const untilNoticeShown = (driver, what, name) => until(driver, what, `return window.__seenNotices?.[arguments[0]] === true`, [name]);

// Remembers the repository under `name`, reloads the page and opens it from its recent card;
// answers once the workspace shows it, the opening's overlay gone.
export async function openRemembered(driver, repo, name) {
  const remembered = await driver.invoke('remember_repository', { path: repo, name });
  if (!remembered.ok) throw new Error(`the repository was not remembered: ${remembered.error}`);
  await driver.execute('location.reload()');
  await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
  await driver.execute(`document.querySelector('.recent-card-main').click()`);
  await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar') && !document.querySelector('.loading-overlay')`);
}

// Shows the workspace's view whose switch button reads `name` ("Historial", "Cambios").
export const showView = (driver, name) =>
  until(driver, `the ${name} view`, `
    const button = Array.from(document.querySelectorAll('.view-switch button')).find((b) => b.textContent.trim() === arguments[0]);
    if (button?.getAttribute('aria-pressed') !== 'true') button?.click();
    return button?.getAttribute('aria-pressed') === 'true';`, [name]);

// The repository tabs as the page shows them.
export const tabs = (driver) =>
  driver.execute(`return Array.from(document.querySelectorAll('.repo-tab')).map((tab) => ({
    name: tab.querySelector('.repo-tab-name').textContent,
    branch: tab.querySelector('.repo-tab-branch')?.textContent ?? '',
    active: tab.classList.contains('is-active'),
  }))`);

// A key press as the page sees it.
export const pressKey = (driver, key, init = {}) =>
  driver.execute(
    `const target = document.activeElement || document.body;
     target.dispatchEvent(new KeyboardEvent('keydown', Object.assign({ key: arguments[0], bubbles: true, cancelable: true }, arguments[1])));`,
    [key, init],
  );

// A key pressed and released on the real keyboard, as WebDriver types it (`value`: the key's
// character or its WebDriver code, as '\uE004' for Tab), with `modifiers` held (codes as well).
export const typeKey = (driver, value, modifiers = []) =>
  driver.request('POST', driver.s('/actions'), {
    actions: [{
      type: 'key',
      id: 'keyboard',
      actions: [
        ...modifiers.map((m) => ({ type: 'keyDown', value: m })),
        { type: 'keyDown', value },
        { type: 'keyUp', value },
        ...modifiers.map((m) => ({ type: 'keyUp', value: m })),
      ],
    }],
  });
export const TAB_KEY = '\uE004';
export const SHIFT_KEY = '\uE008';

// Puts `value` in the field `selector` as a key press or a choice does: the value changes and
// the field's event (`input`, or `change` for a select) follows, in a task of their own. A script
// WebDriver runs can find microtasks the page queued still waiting, and they run between the
// event's listeners: a render they start puts back the value the page drew before the page has
// heard of the new one, which no key press ever meets. Answers what `read` (a script body with
// `field` in scope) returns right after the event, by default the field's value, or null where
// there is no such field.
export const enterValue = (driver, selector, value, event = 'input', read = 'return field.value;') =>
  driver.executeAsync(
    `const [selector, value, event, done] = arguments;
     setTimeout(() => {
       const field = document.querySelector(selector);
       if (!field) return done(null);
       Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value').set.call(field, value);
       field.dispatchEvent(new Event(event, { bubbles: true }));
       done((() => { ${read} })());
     }, 0);`,
    [selector, value, event],
  );

// Fills the command palette's search field.
export async function typeInPalette(driver, text) {
  const shown = await enterValue(driver, 'input[aria-label="Buscar comandos"]', text);
  if (shown !== text) throw new Error(`the palette's search did not keep what was typed: ${JSON.stringify(shown)}`);
}

// Runs the command palette's entry whose text includes `label`: typed once into the search
// field, then chosen once the palette shows it first.
export async function fromPalette(driver, label) {
  await pressKey(driver, 'k', { ctrlKey: true });
  await until(driver, 'the palette', `return !!document.querySelector('.command-palette input[aria-label="Buscar comandos"]')`);
  await typeInPalette(driver, label);
  await until(driver, `${label} in the palette`, `return !!document.querySelector('.palette-item.is-active')?.textContent.includes(arguments[0])`, [label]);
  await pressKey(driver, 'Enter');
}

// The page has painted what it shows now: two animation frames have passed.
export const painted = (driver) =>
  driver.executeAsync(`const done = arguments[arguments.length - 1];
     requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`);

// Page code: answers, three animation frames later, whether the window's layout held still over
// them: its fonts loaded, no animation or transition of a limited length running, and every
// element's box and scroll the same on the three frames. A layout that is still moving (a card
// coming in, a list measuring itself after a resize and drawing more rows, a smooth scroll)
// answers false. The parts of a drawing (inside an svg) and what turns for ever (a spinner) are
// left out: they move no box around them.
const LAYOUT_STILL = `
  const done = arguments[arguments.length - 1];
  const endless = (a) => a.effect?.getComputedTiming().endTime === Infinity;
  const drawn = (e) => e.tagName.toLowerCase() !== 'svg' && e.closest('svg') !== null;
  const moving = () => document.getAnimations().some((a) => {
    const target = a.effect?.target;
    return a.playState === 'running' && !endless(a) && !!target && !drawn(target);
  });
  const shot = () => {
    const turning = document.getAnimations().filter((a) => a.playState === 'running' && endless(a)).map((a) => a.effect?.target).filter(Boolean);
    const boxes = [];
    for (const e of document.body.querySelectorAll('*')) {
      if (drawn(e) || turning.some((t) => t.contains(e))) continue;
      const r = e.getBoundingClientRect();
      boxes.push(r.left, r.top, r.width, r.height, e.scrollLeft, e.scrollTop);
    }
    return boxes.join(',');
  };
  const shots = [];
  const frame = () => {
    if (document.fonts.status !== 'loaded' || moving()) return done(false);
    shots.push(shot());
    if (shots.length < 3) return requestAnimationFrame(frame);
    done(shots.every((s) => s === shots[0]));
  };
  requestAnimationFrame(frame);`;

// Waits until the window's layout has settled (LAYOUT_STILL): what a check of where things are
// reads then is what the user sees, not a step of a transition.
export const untilSettled = (driver, what) =>
  waitFor(`${what} to settle`, () => driver.executeAsync(LAYOUT_STILL), { app: driver });

// The problems the page script `script` (a function body answering a list) finds once the
// window's layout has settled, read once.
export async function problemsWhenSettled(driver, what, script, args = []) {
  await untilSettled(driver, what);
  return driver.execute(script, args);
}

// Keeps a picture of the window in the scratch folder as tarnwick-NAME.png,
// a help for reading a failure; a failed screenshot fails nothing.
export async function saveScreenshot(driver, name) {
  try {
    await painted(driver);  // what the test just waited for is on the screen
    writeFileSync(join(scratchRoot(), `tarnwick-${name}.png`), Buffer.from(await driver.screenshot(), 'base64'));
  } catch {
    // Only a help.
  }
}

// Whether the web view has written these page storage (localStorage) entries to its files in
// the data folder `dataHome`, so they outlive the application. The web view keeps them in
// SQLite files (and their write-ahead logs): keys as text, values as UTF-16.
export function storedLocally(dataHome, entries) {
  const files = readdirSync(dataHome, { recursive: true })
    .filter((name) => name.split('/').includes('localstorage'))
    .map((name) => {
      try {
        return readFileSync(join(dataHome, name));
      } catch {
        return Buffer.alloc(0);  // a folder, or a file being replaced
      }
    });
  return Object.entries(entries).every(([key, value]) =>
    files.some((content) => content.includes(Buffer.from(key)) && content.includes(Buffer.from(value, 'utf16le'))));
}

// The zoom, set the way the user does: the "+" button of the appearance settings.
// Page code for a problems script: textLines(element), the most lines any text inside the
// element takes (a label that wraps takes two).
export const TEXT_LINES = `const textLines = (element) => {
    let most = 0;
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim()) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const tops = [];
      for (const rect of range.getClientRects()) {
        if (rect.width > 0 && !tops.some((top) => Math.abs(top - rect.top) < rect.height / 2)) tops.push(rect.top);
      }
      most = Math.max(most, tops.length);
    }
    return most;
  };`;

// Sets the window's inner size and waits until the page has it and has drawn it.
export async function setWindowSize(driver, width, height) {
  await driver.request('POST', driver.s('/window/rect'), { width, height });
  await until(driver, `the window at ${width}×${height}`, `return innerWidth === arguments[0] && innerHeight === arguments[1]`, [width, height]);
  await painted(driver);
}

export async function setZoom(driver, percent) {
  await driver.execute(`document.querySelector('button[aria-label="Abrir ajustes"]').click()`);
  await until(driver, 'the appearance section', `
    const link = Array.from(document.querySelectorAll('.settings-nav-link')).find((l) => l.textContent.trim() === 'Apariencia');
    link?.click();
    return !!document.querySelector('button[aria-label="Aumentar zoom"]');`);
  const now = await driver.execute(`return Math.round(Number(document.querySelector('.app-shell').style.getPropertyValue('--mlq-ui-zoom') || 1) * 100)`);
  for (let step = now; step < percent; step += 10) {
    await driver.execute(`document.querySelector('button[aria-label="Aumentar zoom"]').click()`);
  }
  await until(driver, `the zoom at ${percent} %`, `return document.querySelector('.app-shell').style.getPropertyValue('--mlq-ui-zoom') === arguments[0]`, [String(percent / 100)]);
  await driver.execute(`document.querySelector('.settings-exit').click()`);
  await until(driver, 'the settings to close', `return !document.querySelector('.settings-view')`);
}

// Right-clicks the leaf of `name` (a local branch, or a remote-tracking one when `remote`) and chooses `label`.
export async function fromBranchMenu(driver, name, label, remote = false) {
  const attribute = remote ? 'data-remote-branch' : 'data-branch';
  await until(driver, `the menu of ${name}`, `
    const menu = document.querySelector('[role=menu]');
    if (menu && menu.textContent.includes(arguments[0])) return true;
    const row = Array.from(document.querySelectorAll('.left-sidebar [${attribute}]')).find((item) => item.getAttribute('${attribute}') === arguments[0]);
    const box = row?.getBoundingClientRect();
    row?.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 20, clientY: box.top + 8 }));
    return false;`, [name]);
  await until(driver, `the item ${label}`, `
    const item = Array.from(document.querySelectorAll('[role=menu] [role=menuitem]')).find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
    item?.click();
    return !!item;`, [label]);
}

// Opens the picker labelled `side` ("Origen" or "Destino") in the merge dialog and picks `name`.
export async function pickMergeBranch(driver, side, name) {
  await until(driver, `the ${side} picker`, `
    const button = Array.from(document.querySelectorAll('[data-testid="merge-dialog"] .merge-select-button'))
      .find((b) => b.getAttribute('aria-label').startsWith(arguments[0] + ':') && !b.disabled);
    if (button && button.getAttribute('aria-expanded') !== 'true') button.click();
    return !!button;`, [side]);
  await until(driver, `${name} in the ${side} list`, `
    const option = Array.from(document.querySelectorAll('.merge-select-popover [role=option]')).find((o) => o.textContent === arguments[0] && o.getAttribute('aria-disabled') !== 'true');
    option?.click();
    return !!option;`, [name]);
  await until(driver, `${side} showing ${name}`, `
    return Array.from(document.querySelectorAll('[data-testid="merge-dialog"] .merge-select-button')).some((b) => b.getAttribute('aria-label') === arguments[0] + ': ' + arguments[1]);`, [side, name]);
}

// Presses the bar's button whose label begins with `word` once it is enabled.
export const pressSync = (driver, word) =>
  until(driver, `the ${word} button`, `
    const group = document.querySelector('[role=group][aria-label="Sincronización"]');
    const button = Array.from(group?.querySelectorAll('button') ?? []).find((b) => b.textContent.trim().startsWith(arguments[0]));
    if (!button || button.disabled) return false;
    button.click();
    return true;`, [word]);

// Opens the clone dialog on its URL form, from a new tab's chooser.
export const openCloneDialog = (driver) =>
  until(driver, 'the clone dialog on its URL form', `
    if (document.querySelector('.repository-action-modal.clone #clone-url')) return true;
    const choice = document.querySelector('.chooser-choice.is-clone');
    if (choice && !choice.disabled) choice.click();
    else if (!document.querySelector('.repository-action-modal.clone')) document.querySelector('button[aria-label="Nueva pestaña"]')?.click();
    Array.from(document.querySelectorAll('.clone-sources button')).find((b) => b.textContent.trim() === 'Clonar con URL')?.click();
    return false;`);

// Opens the clone dialog on its URL form and clones `url` into `destination` until the clone's
// error toast shows, the dialog still open beside it.
export async function refuseClone(driver, url, destination) {
  await openCloneDialog(driver);
  // The address and the destination, typed once: the dialog keeps them, and its button clones.
  const typed = [await enterValue(driver, '#clone-url', url), await enterValue(driver, '#clone-destination', destination)];
  if (typed[0] !== url || typed[1] !== destination) throw new Error(`the clone dialog did not keep what was typed: ${typed.join(' | ')}`);
  await until(driver, 'the clone button', `
    const button = Array.from(document.querySelectorAll('.repository-action-modal.clone button')).find((b) => b.textContent.trim() === 'Clonar repositorio');
    if (!button || button.disabled) return false;
    button.click();
    return true;`);
  await until(driver, 'the clone refused', `return !!document.querySelector('.toast-card.is-error')`);
}

// Page code: reachable(element, name) lists what keeps the element from being used where it is:
// any part of it outside the window, cut by a scrolling box, or under another element.
export const REACHABLE = `const reachable = (element, name) => {
    const r = element.getBoundingClientRect();
    if (r.width < 1 || r.height < 1) return [name + ' is not shown'];
    if (r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) return [name + ' reaches outside the window'];
    // The centre and points near the corners (inside rounded ones).
    const dx = Math.min(8, r.width / 4);
    const dy = Math.min(5, r.height / 4);
    const points = [[r.left + r.width / 2, r.top + r.height / 2], [r.left + dx, r.top + dy], [r.right - dx, r.top + dy], [r.left + dx, r.bottom - dy], [r.right - dx, r.bottom - dy]];
    for (const [x, y] of points) {
      const hit = document.elementFromPoint(x, y);
      if (!element.contains(hit)) return [name + ' is cut or covered (by ' + (hit ? hit.tagName.toLowerCase() + '.' + String(hit.className).split(' ')[0] : 'nothing') + ')'];
    }
    return [];
  };`;

// Page code: what lies over a pane of the conflict editor (arguments[1], a selector inside it)
// where the pane shows now, probed with elementFromPoint across the part of it inside the window
// and the editor's scrolled box. With arguments[0], the pane must show at least in part.
export const EDITOR_PANE_COVERED = `
  const dialog = document.querySelector('.conflict-dialog');
  const pane = dialog?.querySelector(arguments[1]);
  if (!pane) return ['no pane ' + arguments[1]];
  const name = pane.getAttribute('aria-label');
  const f = pane.getBoundingClientRect();
  const d = dialog.getBoundingClientRect();
  // The dialog's inside is measured in the shell's pixels, its box in the zoomed window's.
  const zoom = d.width / dialog.offsetWidth;
  // Clear of the rounded corners, the dialog's border and its scrollbar.
  const left = Math.max(f.left, d.left + dialog.clientLeft * zoom, 0) + 8;
  const right = Math.min(f.right, d.left + (dialog.clientLeft + dialog.clientWidth) * zoom, innerWidth) - 8;
  const top = Math.max(f.top, d.top + dialog.clientTop * zoom, 0) + 8;
  const bottom = Math.min(f.bottom, d.top + (dialog.clientTop + dialog.clientHeight) * zoom, innerHeight) - 8;
  if (right <= left || bottom <= top) return arguments[0] ? ['«' + name + '» is out of sight'] : [];
  const covers = new Set();
  for (let i = 0; i <= 10; i++) {
    for (let j = 0; j <= 10; j++) {
      const hit = document.elementFromPoint(left + ((right - left) * i) / 10, top + ((bottom - top) * j) / 10);
      if (pane.contains(hit)) continue;
      const card = hit?.closest('.toast-card');
      covers.add(card ? 'the card "' + card.querySelector('.toast-title')?.textContent + '"' : hit ? hit.tagName.toLowerCase() + '.' + String(hit.className).split(' ')[0] : 'nothing');
    }
  }
  return [...covers].map((what) => '«' + name + '» is covered by ' + what);`;
