// Editors: Settings › Herramientas lists the editors found on PATH (here a stand-in "code"
// launcher that records its arguments); the only one found becomes the preferred editor, and the
// repository tab's menu opens the repository with it. Settings › Git shows the Git in use.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, rememberNotice, saveScreenshot, startMain, until, untilNoticeShown } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

function fixture() {
  const base = scratchDir('editors-');
  const repo = join(base, 'editable');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  writeFileSync(join(repo, 'a.txt'), 'uno\n');
  git(repo, 'add', 'a.txt');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  const bin = join(base, 'bin');
  mkdirSync(bin);
  const record = join(base, 'code-args.txt');
  const launcher = join(bin, 'code');
  writeFileSync(launcher, `#!/bin/sh\nprintf '%s\\n' "$#" "$@" > '${record}.part' && mv '${record}.part' '${record}'\n`);
  chmodSync(launcher, 0o755);
  return { repo, bin, launcher, record };
}


const openSettingsSection = async (driver, label) => {
  await until(driver, `the ${label} section`, `
    if (!document.querySelector('.settings-view')) document.querySelector('button[aria-label="Abrir ajustes"]')?.click();
    const link = Array.from(document.querySelectorAll('.settings-nav-link')).find((b) => b.textContent.trim() === arguments[0]);
    link?.click();
    return link?.getAttribute('aria-current') === 'page';`, [label]);
};

async function chosenEditorOpensTheRepository() {
  const { repo, bin, launcher, record } = fixture();
  const savedPath = process.env.PATH;
  process.env.PATH = `${bin}:${savedPath}`;
  let driver;
  try {
    driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  } finally {
    process.env.PATH = savedPath;
  }
  try {
    await openSettingsSection(driver, 'Herramientas');
    await until(driver, 'the detected editor chosen', `
      const list = document.querySelector('select[aria-label="IDE para abrir repositorios"]');
      const panel = list?.closest('.settings-panel');
      return !!list && !list.disabled && list.value === arguments[0] && panel.textContent.includes('Visual Studio Code');`, [launcher]);
    const options = await driver.execute(`return Array.from(document.querySelectorAll('select[aria-label="IDE para abrir repositorios"] option')).filter((o) => !o.disabled).map((o) => [o.value, o.textContent])`);
    assert.deepEqual(options, [[launcher, 'Visual Studio Code']]);
    await saveScreenshot(driver, 'editors-settings');

    await openSettingsSection(driver, 'Git');
    await until(driver, 'the Git engine panel', `
      const panel = Array.from(document.querySelectorAll('.settings-panel')).find((p) => p.textContent.includes('Motor Git'));
      return !!panel && panel.textContent.includes('Compatible') && panel.textContent.includes('Sistema detectado');`);
    await saveScreenshot(driver, 'editors-git-engine');
    await driver.execute(`document.querySelector('.settings-exit').click()`);

    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'editable' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar')`);

    await until(driver, 'the tab menu', `
      const tab = document.querySelector('.repo-tab.is-active');
      if (!document.querySelector('.context-menu')) {
        const box = tab.getBoundingClientRect();
        tab.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 10, clientY: box.top + 10 }));
      }
      return Array.from(document.querySelectorAll('.context-menu-item')).some((item) => item.textContent.includes('Abrir en Visual Studio Code'));`);
    await rememberNotice(driver, 'Repositorio abierto en Visual Studio Code.');
    await driver.execute(`Array.from(document.querySelectorAll('.context-menu-item')).find((item) => item.textContent.includes('Abrir en Visual Studio Code')).click()`);
    await waitFor('the editor started', () => existsSync(record));
    assert.equal(readFileSync(record, 'utf8'), `1\n${realpathSync(repo)}\n`);
    await untilNoticeShown(driver, 'the success notice', 'Repositorio abierto en Visual Studio Code.');
  } finally {
    await driver.quit();
  }
}

export const tests = [['Settings lists the detected editors and the chosen one opens the repository', chosenEditorOpensTheRepository, 120000]];
