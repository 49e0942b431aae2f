// The open repository is read again when its files change outside the application.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { descendantsNamed, freshEnv, watchesFolder } from '../app.mjs';
import { git, startMain, tabs } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

async function outsideChangeRefreshesTheTab() {
  const base = scratchDir('refresh-');
  const repo = join(base, 'gamma');
  git(base, 'init', '-q', '-b', 'main', repo);
  writeFileSync(join(repo, 'a.txt'), 'uno\n');
  git(repo, 'add', 'a.txt');
  git(repo, 'commit', '-q', '-m', 'Inicio');

  const driver = await startMain(freshEnv());
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'gamma' })).ok);
    await driver.execute('location.reload()');
    await waitFor('the recent card', () => driver.execute(`return document.querySelectorAll('.recent-card-main').length === 1`));
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await waitFor('the gamma tab on main', async () => {
      const list = await tabs(driver);
      return list.length === 1 && list[0].branch === 'main';
    });

    // The application watches the repository's folder before anything changes outside it.
    await waitFor('the watcher on the repository', () =>
      descendantsNamed(driver.child.pid, 'mosslantern').some((pid) => watchesFolder(pid, repo)));
    // A branch switch made in a terminal shows in the tab without any action in the window
    // (a second or so when idle; the limit leaves room for a busy machine).
    git(repo, 'checkout', '-q', '-b', 'desde-fuera');
    await waitFor('the tab to follow the new branch', async () => (await tabs(driver))[0].branch === 'desde-fuera', { everyMs: 50 });
  } finally {
    await driver.quit();
  }
}

export const tests = [['an outside change to the open repository refreshes it', outsideChangeRefreshesTheTab]];
