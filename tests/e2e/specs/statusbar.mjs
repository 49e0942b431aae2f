// The status bar at the foot of the workspace: local-first, the watcher, the background fetch,
// the Git button and the version, on one line at 1180 × 760 and at 110 and 140 % zoom. The Git
// button opens the Git settings, where the background fetch is switched on; its first run brings
// a commit pushed to the remote by someone else, without touching the local branch.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { enterValue, git, painted, saveScreenshot, setZoom, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const revParse = (cwd, ref) => execFileSync('git', ['rev-parse', ref], { cwd, encoding: 'utf8' }).trim();

// A bare remote, the user's clone of it on main, and a second clone that pushes later.
function fixture() {
  const base = scratchDir('statusbar-');
  const remote = join(base, 'remoto.git');
  const repo = join(base, 'barra');
  const other = join(base, 'otro');
  git(base, 'init', '-q', '--bare', '-b', 'main', remote);
  git(base, 'clone', '-q', `file://${remote}`, repo);
  writeFileSync(join(repo, 'a.txt'), 'uno\n');
  git(repo, 'add', 'a.txt');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  git(repo, 'push', '-q', '-u', 'origin', 'main');
  git(base, 'clone', '-q', `file://${remote}`, other);
  return { repo, other };
}

// The bar as the page shows it: each item's text, title and accessible label.
const READ_BAR = `
  const bar = document.querySelector('.status-bar');
  if (!bar) return null;
  const read = (selector) => {
    const element = bar.querySelector(selector);
    return element ? { text: element.textContent.trim(), title: element.getAttribute('title'), label: element.getAttribute('aria-label') } : null;
  };
  return {
    label: bar.getAttribute('aria-label'),
    local: read('.statusbar-local'),
    watcher: read('.workspace-status-watcher'),
    fetch: read('.statusbar-fetch'),
    git: read('.statusbar-git'),
    version: read('.statusbar-version'),
    separators: bar.querySelectorAll('.statusbar-separator').length,
  };`;

// What does not fit: the bar outside the window, an item outside the bar or covered, a label that
// wraps or is cut short.
const BAR_PROBLEMS = `
  const problems = [];
  const W = window.innerWidth;
  const H = window.innerHeight;
  const bar = document.querySelector('.status-bar');
  const box = bar.getBoundingClientRect();
  if (box.left < -0.5 || box.top < -0.5 || box.right > W + 0.5 || box.bottom > H + 0.5) problems.push('the status bar is outside the window');
  if (box.height < 10) problems.push('the status bar is ' + box.height + ' px high');
  const items = bar.querySelectorAll('.statusbar-local, .workspace-status-watcher, .statusbar-fetch, .statusbar-git, .statusbar-version');
  if (items.length !== 5) problems.push('the status bar shows ' + items.length + ' of its 5 items');
  for (const item of items) {
    const name = item.textContent.trim();
    const rect = item.getBoundingClientRect();
    if (rect.left < box.left - 0.5 || rect.right > box.right + 0.5 || rect.top < box.top - 0.5 || rect.bottom > box.bottom + 0.5) {
      problems.push(name + ' is not inside the status bar');
    }
    const hit = document.elementFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2);
    if (!item.contains(hit)) problems.push(name + ' is covered');
    // A label that wraps puts its text on more than one line.
    const walker = document.createTreeWalker(item, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim()) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const tops = new Set(Array.from(range.getClientRects()).filter((r) => r.width > 0).map((r) => Math.round(r.top)));
      if (tops.size > 1) problems.push(name + ' wraps');
    }
    for (const text of [item, ...item.querySelectorAll('.statusbar-text')]) {
      if (text.scrollWidth > text.clientWidth + 1) problems.push(name + ' is cut short');
    }
  }
  return [...new Set(problems)];`;

async function assertBarFits(driver, what) {
  let found;
  await waitFor(`${what} to fit`, async () => {
    found = await driver.execute(BAR_PROBLEMS);
    return found.length === 0;
  }).catch(() => {});
  assert.deepEqual(found, [], `${what}: ${found.join('; ')}`);
}

async function statusBarShowsItsItems() {
  const { repo, other } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    assert.deepEqual(await driver.execute(`return [window.innerWidth, window.innerHeight]`), [1180, 760]);
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'barra' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    // The home view's footer carries the same Git button once the check has answered.
    await until(driver, 'the Git button on the home view', `
      const text = document.querySelector('.home-footer .statusbar-git')?.textContent.trim();
      return !!text && text !== 'Git…';`);
    await saveScreenshot(driver, 'statusbar-home');
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar') && !document.querySelector('.loading-overlay')`);

    // The watcher is up and the Git check has answered, one way or the other.
    await until(driver, 'the watcher and the Git check', `
      const bar = document.querySelector('.status-bar');
      const git = bar?.querySelector('.statusbar-git')?.textContent.trim();
      return bar?.querySelector('.workspace-status-watcher')?.textContent.trim() === 'En vivo' && !!git && git !== 'Git…';`);
    const bar = await driver.execute(READ_BAR);
    // The installed Git is found and recent enough: "Git 2.39", not "Git no disponible".
    assert.match(bar.git.text, /^Git \d+\.\d+$/);
    const version = bar.version.text.replace(/^Tarnwick /, '');
    assert.match(version, /^\d+\.\d+\.\d+/);
    assert.deepEqual(
      { ...bar, git: { text: bar.git.text.replace(/^Git .*$/, 'Git …'), title: bar.git.title ? 'shown' : null } },
      {
        label: 'Estado del entorno',
        local: { text: 'Local-first', title: 'El repositorio permanece en tu equipo.', label: 'Local-first. El repositorio permanece en tu equipo.' },
        watcher: { text: 'En vivo', title: 'Tarnwick está observando cambios locales.', label: 'En vivo. Tarnwick está observando cambios locales.' },
        fetch: {
          text: 'Fetch automático: desactivado',
          title: 'Fetch automático desactivado. Puedes activarlo en Ajustes → Git.',
          label: 'Fetch automático: desactivado. Fetch automático desactivado. Puedes activarlo en Ajustes → Git.',
        },
        git: { text: 'Git …', title: 'shown' },
        version: { text: `Tarnwick ${version}`, title: `Versión de Tarnwick: ${version}`, label: `Tarnwick versión ${version}` },
        separators: 2,
      },
    );
    await saveScreenshot(driver, 'statusbar-100');
    await assertBarFits(driver, 'the status bar at 100 %');

    // The Git button opens the Git settings; there the background fetch runs every minute.
    await driver.execute(`document.querySelector('.statusbar-git').click()`);
    await until(driver, 'the Git settings', `return !!document.querySelector('select[aria-label="Frecuencia de Fetch automático"]')`);
    // Chosen once, the moment the select is there: the page takes the choice at once (the select
    // and the panel's value show it) and keeps it once drawn.
    const INTERVAL = 'select[aria-label="Frecuencia de Fetch automático"]';
    const INTERVAL_SHOWN = `const select = document.querySelector('${INTERVAL}');
      return [select?.value, !!select?.closest('.settings-panel')?.textContent.includes('Cada 1 min')];`;
    assert.deepEqual(await enterValue(driver, INTERVAL, '1', 'change', INTERVAL_SHOWN), ['1', true], 'the interval as the page showed it right after the choice');
    await painted(driver);
    assert.deepEqual(await driver.execute(INTERVAL_SHOWN), ['1', true], 'the interval as the page showed it once drawn');
    await driver.execute(`document.querySelector('.settings-exit').click()`);
    await until(driver, 'the item to show the interval', `return document.querySelector('.statusbar-fetch')?.textContent.trim() === 'Fetch automático: cada 1 min'`).catch(async (error) => {
      // Says what the bar showed instead, and whether the settings kept the choice.
      const shown = await driver.execute(`return [document.querySelector('.statusbar-fetch')?.getAttribute('aria-label'), document.querySelector('select[aria-label="Frecuencia de Fetch automático"]')?.value ?? 'settings closed']`);
      throw new Error(`${error.message}; the bar said: ${shown[0]}; the setting: ${shown[1]}`);
    });
    assert.match(
      (await driver.execute(READ_BAR)).fetch.title,
      /^Se ejecuta cada 1 min mientras Tarnwick esté visible y no haya otra operación Git activa\. Todavía no se completa el primer Fetch automático\. /,
    );

    // Someone else pushes; the next tick fetches it into the remote-tracking branch only.
    const localHead = revParse(repo, 'HEAD');
    writeFileSync(join(other, 'b.txt'), 'dos\n');
    git(other, 'add', 'b.txt');
    git(other, 'commit', '-q', '-m', 'Desde otro clon');
    git(other, 'push', '-q', 'origin', 'main');
    const pushed = revParse(other, 'HEAD');
    await waitFor('the background fetch of the pushed commit', () => revParse(repo, 'refs/remotes/origin/main') === pushed, 100000, 500);
    await until(driver, 'the item to show the last fetch', `
      return /Último Fetch automático: \\d\\d:\\d\\d\\./.test(document.querySelector('.statusbar-fetch')?.getAttribute('title') ?? '');`);
    await until(driver, 'the new commits note', `
      return Array.from(document.querySelectorAll('body *')).some((e) => e.children.length === 0 && e.textContent.trim() === 'origin/main tiene 1 commit nuevo.');`);
    assert.equal(revParse(repo, 'HEAD'), localHead, 'the local branch stays where it was');
    await saveScreenshot(driver, 'statusbar-after-fetch');

    // The Git settings tell the same: the time of the last background fetch.
    await driver.execute(`document.querySelector('.statusbar-git').click()`);
    await until(driver, 'the last fetch in the Git settings', `
      return Array.from(document.querySelectorAll('.settings-status')).some((line) => /^Último Fetch: \\d\\d:\\d\\d\\.$/.test(line.textContent.trim()));`);
    await saveScreenshot(driver, 'statusbar-settings-after-fetch');
    await driver.execute(`document.querySelector('.settings-exit').click()`);
    await until(driver, 'the settings to close', `return !document.querySelector('.settings-view')`);

    for (const percent of [110, 140]) {
      await setZoom(driver, percent);
      await painted(driver);
      await saveScreenshot(driver, `statusbar-${percent}`);
      await assertBarFits(driver, `the status bar at ${percent} %`);
    }
  } finally {
    await driver.quit();
  }
}

export const tests = [['status bar: its items at 1180×760, the background fetch, 110 and 140 % zoom', statusBarShowsItsItems, 240000]];
