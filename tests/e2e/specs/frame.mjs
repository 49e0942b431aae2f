// The main window's frame: opening repositories into tabs, switching, the
// appearance settings, and restoring both after a restart.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, pressKey, startMain, storedLocally, tabs, typeInPalette } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

// Two small repositories: "alpha" on main with a GitHub remote, "beta" on develop with a change.
function fixtureRepositories() {
  const base = scratchDir('frame-');
  const alpha = join(base, 'alpha');
  const beta = join(base, 'beta');
  execFileSync('mkdir', ['-p', alpha, beta]);
  git(alpha, 'init', '-q', '-b', 'main');
  writeFileSync(join(alpha, 'README.md'), '# alpha\n');
  git(alpha, 'add', 'README.md');
  git(alpha, 'commit', '-q', '-m', 'Primer commit de alpha');
  git(alpha, 'remote', 'add', 'origin', 'git@github.com:octo/alpha.git');
  git(beta, 'init', '-q', '-b', 'develop');
  writeFileSync(join(beta, 'notas.txt'), 'uno\n');
  git(beta, 'add', 'notas.txt');
  git(beta, 'commit', '-q', '-m', 'Inicio de beta');
  writeFileSync(join(beta, 'notas.txt'), 'uno\ndos\n');
  return { alpha, beta };
}

const clickCss = (driver, css) => driver.execute(`document.querySelector(arguments[0]).click()`, [css]);

async function openTabsThemeAndRestore() {
  const { alpha, beta } = fixtureRepositories();
  const env = freshEnv();
  let driver = await startMain(env);
  try {
    // The saved list is the workspace's; the recent cards and the palette open from it.
    const remembered = await driver.invoke('remember_repository', { path: beta, name: 'beta' });
    assert.ok(remembered.ok, `remember_repository: ${JSON.stringify(remembered)}`);
    assert.ok((await driver.invoke('remember_repository', { path: alpha, name: 'alpha' })).ok);
    await driver.execute('location.reload()');
    await waitFor('the recent cards', () => driver.execute(`return document.querySelectorAll('.recent-card-main').length === 2`));

    // A recent card opens alpha into a tab with its name and branch.
    await driver.execute(`Array.from(document.querySelectorAll('.recent-card-main')).find((b) => b.textContent.includes('alpha')).click()`);
    await waitFor('the alpha tab', async () => {
      const list = await tabs(driver);
      return list.length === 1 && list[0].name === 'alpha' && list[0].branch === 'main' && list[0].active;
    });
    await waitFor('the workspace', () => driver.execute(`return !!document.querySelector('.app-shell.is-workspace .command-bar')`));

    // Ctrl+K opens the palette; typing finds beta; Enter opens it in a second tab.
    await pressKey(driver, 'k', { ctrlKey: true });
    await waitFor('the palette', () => driver.execute(`return !!document.querySelector('.command-palette')`));
    // Typed again while the palette still shows something else (it may reset its field as it opens).
    await waitFor('beta in the palette', async () => {
      const found = await driver.execute(`return !!document.querySelector('.palette-item.is-active')?.textContent.includes('beta')`);
      if (!found && (await driver.execute(`return document.querySelector('input[aria-label="Buscar comandos"]')?.value`)) !== 'beta') {
        await typeInPalette(driver, 'beta');
      }
      return found;
    });
    await pressKey(driver, 'Enter');
    await waitFor('two tabs with beta active', async () => {
      const list = await tabs(driver);
      return list.length === 2 && list[1].name === 'beta' && list[1].branch === 'develop' && list[1].active;
    });

    // Switching back to alpha by its tab, once the opening has settled.
    await waitFor('the tabs to be enabled', () => driver.execute(`return !document.querySelector('.repo-tab-main').disabled`));
    await driver.execute(`Array.from(document.querySelectorAll('.repo-tab-main')).find((b) => b.textContent.includes('alpha')).click()`);
    await waitFor('alpha active again', async () => (await tabs(driver))[0].active);

    // Appearance: a theme and the zoom apply at once.
    await clickCss(driver, 'button[aria-label="Abrir ajustes"]');
    await waitFor('the appearance section', () => driver.execute(`return !!document.querySelector('.settings-view .theme-card')`));
    await driver.execute(`Array.from(document.querySelectorAll('.theme-card')).find((b) => b.textContent.includes('Tarnwick Paper')).click()`);
    await clickCss(driver, 'button[aria-label="Aumentar zoom"]');
    await waitFor('the theme on the page', () =>
      driver.execute(`return document.documentElement.dataset.theme === 'paper' && document.querySelector('.app-shell').style.getPropertyValue('--mlq-ui-zoom') === '1.1'`));
    await clickCss(driver, '.settings-exit');
    // The appearance lives in the page's storage, which the web view writes to disk on its own
    // schedule: wait for the files to hold it before the application is stopped.
    const appearance = await driver.execute(`return Object.fromEntries(['mosslantern.theme', 'mosslantern.ui-zoom'].map((key) => [key, localStorage.getItem(key)]))`);
    assert.equal(appearance['mosslantern.theme'], 'paper');
    await waitFor('the appearance on disk', () => storedLocally(env.XDG_DATA_HOME, appearance));
    // The workspace state is saved shortly after the last change: wait until the stored state
    // holds both tabs with alpha active.
    await waitFor('the saved workspace state', async () => {
      const { ok } = await driver.invoke('load_workspace_state', {});
      const state = typeof ok === 'string' ? JSON.parse(ok) : ok;
      return JSON.stringify(state ?? null).includes(JSON.stringify(beta)) && state.activeRepositoryPath === alpha;
    });
  } finally {
    await driver.quit();
  }

  // After a restart both tabs, the active one and the appearance are back. The shell gives the
  // main window the light theme's background, read from its hidden page, when it shows it (its
  // start-up marks say so; on a busy machine the page may answer after the window is shown).
  driver = await startMain(env, { extra: { TARNWICK_STARTUP_TIMING: '1' } });
  try {
    await waitFor('the hand-over marks', () => /^tarnwick-timing main shown /m.test(driver.errorOutput()));
    await waitFor('the page background mark', () => /^tarnwick-timing main background:/m.test(driver.errorOutput()));
    const taken = driver.errorOutput().split('\n').filter((line) => line.startsWith('tarnwick-timing main background:')).map((line) => line.split(' ')[2]);
    assert.deepEqual(taken, ['background:#edebe4']);
    await waitFor('the restored tabs', async () => {
      const list = await tabs(driver);
      return list.length === 2 && list[0].name === 'alpha' && list[1].name === 'beta' && list[0].active;
    });
    await waitFor('the restored workspace', () => driver.execute(`return !!document.querySelector('.app-shell.is-workspace')`));
    assert.equal(await driver.execute(`return document.documentElement.dataset.theme`), 'paper');
    assert.equal(await driver.execute(`return document.querySelector('.app-shell').style.getPropertyValue('--mlq-ui-zoom')`), '1.1');

    // Closing the active tab switches to the one that takes its place.
    await driver.execute(`document.querySelector('button[aria-label="Cerrar alpha"]').click()`);
    await waitFor('beta alone', async () => {
      const list = await tabs(driver);
      return list.length === 1 && list[0].name === 'beta' && list[0].active;
    });
  } finally {
    await driver.quit();
  }
}

export const tests = [['frame: tabs, palette, theme and restore', openTabsThemeAndRestore, 120000]];
