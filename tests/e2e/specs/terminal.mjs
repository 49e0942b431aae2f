// The integrated terminal: Ctrl+J opens it under the active repository, it runs `git status`,
// follows `cd sub` in its prompt, recalls earlier commands with the arrow keys, and closing it
// ends its shell.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, pressKey, saveScreenshot, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const ARROW_UP = '\uE013';
const ARROW_DOWN = '\uE015';
const ENTER = '\uE007';

function fixtureRepository() {
  const repo = join(scratchDir('terminal-'), 'consola');
  mkdirSync(join(repo, 'sub'), { recursive: true });
  git(repo, 'init', '-q', '-b', 'main');
  writeFileSync(join(repo, 'sub', 'a.txt'), 'uno\n');
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  writeFileSync(join(repo, 'nuevo.txt'), 'sin seguimiento\n');
  return repo;
}

// Processes whose working folder is `folder` (the terminal's shell once it moved there).
function processesIn(folder) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/cwd`) === folder) found.push(Number(entry));
    } catch {
      // Gone, or not ours to read.
    }
  }
  return found;
}


// Types into the command line with real key events, as a user does.
async function typeCommand(driver, text) {
  const input = await driver.find('.terminal-panel input[aria-label="Comando"]');
  await driver.request('POST', driver.s(`/element/${input}/value`), { text });
}

const commandValue = (driver) => driver.execute(`return document.querySelector('.terminal-panel input[aria-label="Comando"]').value`);

async function terminalUnderTheRepository() {
  const repo = fixtureRepository();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'consola' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar')`);

    await driver.execute(`document.activeElement?.blur()`);
    await pressKey(driver, 'j', { ctrlKey: true });
    await until(driver, 'the terminal ready', `
      const input = document.querySelector('.terminal-dock .terminal-panel input[aria-label="Comando"]');
      return !!input && !input.disabled && document.activeElement === input;`);
    assert.equal(await driver.execute(`return document.querySelector('.terminal-command-line .terminal-prompt').textContent`), `${repo} $`);

    await typeCommand(driver, `git status${ENTER}`);
    await until(driver, 'the status output', `
      const entries = document.querySelectorAll('.terminal-entry');
      return entries.length === 1 && entries[0].querySelector('.terminal-entry-output')?.textContent.includes('nuevo.txt');`);
    const statusLine = await driver.execute(`return document.querySelector('.terminal-entry-line').textContent`);
    assert.equal(statusLine, `${repo} $ git status`);
    assert.equal(await driver.execute(`return document.querySelector('.terminal-entry-line').classList.contains('is-success')`), true);

    await typeCommand(driver, `cd sub${ENTER}`);
    await until(driver, 'the prompt in sub', `return document.querySelector('.terminal-command-line .terminal-prompt').textContent === arguments[0]`, [`${repo}/sub $`]);
    await until(driver, 'the input ready again', `
      const input = document.querySelector('.terminal-panel input[aria-label="Comando"]');
      return !input.disabled && document.activeElement === input;`);
    assert.equal(processesIn(join(repo, 'sub')).length, 1, 'one shell works in sub');

    await typeCommand(driver, ARROW_UP);
    assert.equal(await commandValue(driver), 'cd sub');
    await typeCommand(driver, ARROW_UP);
    assert.equal(await commandValue(driver), 'git status');
    await typeCommand(driver, ARROW_UP);
    assert.equal(await commandValue(driver), 'git status');
    await typeCommand(driver, ARROW_DOWN);
    assert.equal(await commandValue(driver), 'cd sub');
    await typeCommand(driver, ENTER);
    await until(driver, 'the recalled command run', `return document.querySelectorAll('.terminal-entry').length === 3`);
    assert.equal(await driver.execute(`return document.querySelectorAll('.terminal-entry-line')[2].textContent`), `${repo}/sub $ cd sub`);
    await saveScreenshot(driver, 'terminal-panel');

    // Closing the panel ends its session and the shell with it.
    await driver.execute(`document.querySelector('.terminal-panel button[aria-label="Cerrar terminal"]').click()`);
    await until(driver, 'the dock gone', `return !document.querySelector('.terminal-dock')`);
    await waitFor('the shell ended', () => processesIn(join(repo, 'sub')).length === 0);
  } finally {
    await driver.quit();
  }
}

export const tests = [['Ctrl+J opens a terminal that runs commands, follows cd and recalls history', terminalUnderTheRepository, 120000]];
