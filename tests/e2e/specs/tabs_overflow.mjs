// Many open repositories in the top bar: the tabs never slide under the brand, a strip too
// narrow for them shows it (a fade on the hidden side and arrow buttons that scroll it), and
// the active tab is scrolled into sight. At 1180 × 760 and 1024 × 700, 100 and 140 % zoom.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, saveScreenshot, setWindowSize, setZoom, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const NAMES = ['facturacion-electronica', 'portal-de-clientes', 'inventario-central', 'app-movil-reparto', 'panel-de-analitica', 'servicio-de-correo'];

function repositories() {
  const base = scratchDir('tabs-');
  return NAMES.map((name) => {
    const repo = join(base, name);
    mkdirSync(repo);
    git(repo, 'init', '-q', '-b', 'main');
    writeFileSync(join(repo, 'a.txt'), `${name}\n`);
    git(repo, 'add', '.');
    git(repo, 'commit', '-q', '-m', 'Inicio');
    return repo;
  });
}

// What is wrong with the tab strip now, as sentences.
const TAB_PROBLEMS = `
  const problems = [];
  const brand = document.querySelector('.top-bar-brand').getBoundingClientRect();
  const strip = document.querySelector('.tab-strip');
  const view = strip.getBoundingClientRect();
  if (view.left < brand.right - 0.5) problems.push('the strip starts under the brand');
  for (const tab of strip.querySelectorAll('.repo-tab')) {
    const r = tab.getBoundingClientRect();
    const shownLeft = Math.max(r.left, view.left);
    const shownRight = Math.min(r.right, view.right);
    if (shownRight > shownLeft && shownLeft < brand.right - 0.5) problems.push('a tab is drawn under the brand');
  }
  const hit = document.elementFromPoint(brand.left + brand.width / 2, brand.top + brand.height / 2);
  if (!document.querySelector('.top-bar-brand').contains(hit)) problems.push('the brand is covered');
  const active = strip.querySelector('.repo-tab.is-active').getBoundingClientRect();
  if (active.left < view.left - 0.5 || active.right > view.right + 0.5) problems.push('the active tab is not scrolled into sight');
  const overflows = strip.scrollWidth > strip.clientWidth + 1;
  if (!overflows) problems.push('the strip does not overflow (nothing to check)');
  const before = strip.scrollLeft > 1;
  const after = strip.scrollLeft + strip.clientWidth < strip.scrollWidth - 1;
  const wrap = strip.closest('.tab-strip-wrap');
  const shown = (css) => { const b = wrap.querySelector(css); return !!b && b.getBoundingClientRect().width > 0 && !b.disabled; };
  if (before && !shown('button[aria-label="Ver pestañas anteriores"]')) problems.push('no cue for the tabs hidden on the left');
  if (after && !shown('button[aria-label="Ver pestañas siguientes"]')) problems.push('no cue for the tabs hidden on the right');
  if (before && wrap.dataset.overflowStart === undefined) problems.push('no fade on the left');
  if (after && wrap.dataset.overflowEnd === undefined) problems.push('no fade on the right');
  return problems;`;

async function assertTabs(driver, what) {
  let found = [];
  await waitFor(`the tabs ${what}`, async () => {
    found = await driver.execute(TAB_PROBLEMS);
    return found.length === 0;
  }).catch(() => {});
  assert.deepEqual(found, [], `${what}: ${found.join('; ')}`);
}

async function tabsAtZoom(percent) {
  const roots = repositories();
  const env = freshEnv({ HOME: scratchDir('home-') });
  const driver = await startMain(env);
  try {
    const { ok } = await driver.invoke('load_workspace_state', {});
    const state = typeof ok === 'string' ? JSON.parse(ok) : ok;
    // The last tab in front: the strip must scroll to show it.
    const saved = await driver.invoke('save_workspace_state', {
      state: { ...state, repositoryTabs: roots.map((root) => ({ root, name: root.split('/').pop(), branch: 'main' })), activeRepositoryPath: roots.at(-1) },
    });
    assert.ok(!('error' in saved), JSON.stringify(saved));
    await driver.execute('location.reload()');
    await until(driver, 'the six tabs and the last one open', `return document.querySelectorAll('.repo-tab').length === 6 && !!document.querySelector('.app-shell.is-workspace .command-bar') && !document.querySelector('.loading-overlay')`);
    await setZoom(driver, percent);
    for (const [width, height] of [[1180, 760], [1024, 700]]) {
      await setWindowSize(driver, width, height);
      await saveScreenshot(driver, `tabs-${width}x${height}-${percent}`);
      await assertTabs(driver, `at ${width}×${height}, ${percent} %`);
    }
    // The left arrow scrolls back to the first tab; choosing it keeps it in sight.
    await until(driver, 'the first tab in sight', `
      const strip = document.querySelector('.tab-strip');
      document.querySelector('button[aria-label="Ver pestañas anteriores"]')?.click();
      return strip.scrollLeft <= 1;`);
    await driver.execute(`document.querySelector('.repo-tab .repo-tab-main').click()`);
    await until(driver, 'the first tab active', `return document.querySelector('.repo-tab')?.classList.contains('is-active') && !document.querySelector('.loading-overlay')`);
    await driver.execute(`document.querySelectorAll('.repo-tab .repo-tab-main')[5].click()`);
    await until(driver, 'the last tab active', `return document.querySelectorAll('.repo-tab')[5]?.classList.contains('is-active') && !document.querySelector('.loading-overlay')`);
    await saveScreenshot(driver, `tabs-back-to-last-${percent}`);
    await assertTabs(driver, `after choosing the last tab again at ${percent} %`);
  } finally {
    await driver.quit();
  }
}

export const tests = [100, 140].map((percent) => [`tabs: many repositories stay clear of the brand, with a scroll cue, at ${percent} % zoom`, () => tabsAtZoom(percent), 200000]);
