// The integrated terminal: Ctrl+J opens it under the active repository, it runs `git status`,
// follows `cd sub` in its prompt, recalls earlier commands with the arrow keys, and closing it
// ends its shell.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, readlinkSync, writeFileSync } from 'node:fs';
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

// Opens the repository's workspace and its terminal, at `zoom` percent.
async function openTerminal(driver, repo, zoom) {
  assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'consola' })).ok);
  await driver.execute(`location.reload()`);
  await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
  await driver.execute(`document.querySelector('.recent-card-main').click()`);
  await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar')`);
  // The interface zoom, as the appearance settings apply it.
  await driver.execute(`document.querySelector('.app-shell').style.setProperty('--mlq-ui-zoom', arguments[0])`, [String(zoom / 100)]);
  await driver.execute(`document.activeElement?.blur()`);
  await pressKey(driver, 'j', { ctrlKey: true });
  await until(driver, 'the terminal ready', `
    const input = document.querySelector('.terminal-dock .terminal-panel input[aria-label="Comando"]');
    return !!input && !input.disabled && !input.readOnly && document.activeElement === input;`);
}

const lastEntry = (driver) => driver.execute(`
  const entries = document.querySelectorAll('.terminal-entry');
  const last = entries[entries.length - 1];
  return last ? { line: last.querySelector('.terminal-entry-line').textContent, text: last.textContent } : null;`);

// A running command is stopped with "Detener" and with Ctrl+C; Git's editor fails at once;
// "Cerrar" works while a command runs and ends its processes.
async function stopAndCloseWhileRunning() {
  for (const zoom of [100, 140]) {
    const repo = fixtureRepository();
    const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
    try {
      await openTerminal(driver, repo, zoom);
      await typeCommand(driver, `sleep infinity${ENTER}`);
      await until(driver, 'the stop button', `return !!Array.from(document.querySelectorAll('.terminal-stop')).find((b) => b.textContent === 'Detener')`);
      await waitFor('the sleep running', () => processesIn(repo).length >= 2);
      await saveScreenshot(driver, `terminal-running-${zoom}`);
      await driver.execute(`document.querySelector('.terminal-stop').click()`);
      await until(driver, 'the stopped entry', `return document.querySelector('.terminal-entry:last-child')?.textContent.includes('Comando detenido.')`);
      assert.equal(processesIn(repo).length, 1, 'only the shell is left');

      // Git cannot wait on an editor: it fails at once with its own message.
      await typeCommand(driver, `git -c user.name=Ana -c user.email=ana@example.com commit --allow-empty${ENTER}`);
      await until(driver, 'the editor refusal', `return document.querySelectorAll('.terminal-entry').length === 2 && !document.querySelector('.terminal-stop')`);
      assert.match((await lastEntry(driver)).text, /There was a problem with the editor 'false'/);

      // Ctrl+C in the command line stops the next one.
      await typeCommand(driver, `while :; do sleep 1; done${ENTER}`);
      await until(driver, 'the loop running', `return !!document.querySelector('.terminal-stop')`);
      await waitFor('the loop sleeping', () => processesIn(repo).length >= 2);
      await pressKey(driver, 'c', { ctrlKey: true });
      await until(driver, 'the loop stopped', `return document.querySelectorAll('.terminal-entry').length === 3 && !document.querySelector('.terminal-stop')`);
      assert.match((await lastEntry(driver)).text, /Comando detenido\./);
      await typeCommand(driver, `echo sigue${ENTER}`);
      await until(driver, 'the next command', `return document.querySelectorAll('.terminal-entry').length === 4`);
      assert.match((await lastEntry(driver)).text, /sigue/);
      await saveScreenshot(driver, `terminal-stopped-${zoom}`);

      // Cerrar while a command runs ends the session and its processes.
      await typeCommand(driver, `sleep infinity${ENTER}`);
      await waitFor('the sleep running again', () => processesIn(repo).length >= 2);
      await driver.execute(`document.querySelector('.terminal-panel button[aria-label="Cerrar terminal"]').click()`);
      await until(driver, 'the dock gone', `return !document.querySelector('.terminal-dock')`);
      await waitFor('the processes ended', () => processesIn(repo).length === 0);
    } finally {
      await driver.quit();
    }
  }
}

// "Detener" ends a program the shell waits for in a session of its own (setsid) at once, and the
// entry of a stopped command names the daemon it left running outside the session.
async function stopWhatLeftTheSession() {
  const repo = fixtureRepository();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  let daemon = 0;
  const stopButton = `return !!Array.from(document.querySelectorAll('.terminal-stop')).find((b) => b.textContent === 'Detener')`;
  try {
    await openTerminal(driver, repo, 100);
    await typeCommand(driver, `setsid -w sleep 300${ENTER}`);
    await until(driver, 'the stop button', stopButton);
    await waitFor('the sleep running', () => processesIn(repo).length >= 2);
    await driver.execute(`document.querySelector('.terminal-stop').click()`);
    await until(driver, 'the stopped entry', `return document.querySelector('.terminal-entry:last-child')?.textContent.includes('Comando detenido.')`);
    assert.equal(processesIn(repo).length, 1, 'only the shell is left');

    await typeCommand(driver, `setsid -f sh -c 'echo $$ > daemon.new; mv daemon.new daemon; exec sleep 300'; sleep 300${ENTER}`);
    await until(driver, 'the stop button again', stopButton);
    await waitFor('the daemon and the sleep running', () => existsSync(join(repo, 'daemon')) && processesIn(repo).length >= 3);
    daemon = Number(readFileSync(join(repo, 'daemon'), 'utf8'));
    await driver.execute(`document.querySelector('.terminal-stop').click()`);
    const named = `Un programa del comando salió de la sesión del terminal (setsid) y sigue en marcha: «sleep» (proceso ${daemon}).`;
    await until(driver, 'the daemon named', `return document.querySelector('.terminal-entry:last-child')?.textContent.includes(arguments[0])`, [named]);
    await saveScreenshot(driver, 'terminal-daemon-named');
    assert.ok(existsSync(`/proc/${daemon}`), 'the daemon runs on');

    await typeCommand(driver, `echo sigue${ENTER}`);
    await until(driver, 'the next command', `return document.querySelectorAll('.terminal-entry').length === 3`);
    assert.match((await lastEntry(driver)).text, /sigue/);
  } finally {
    if (daemon > 0) {
      try {
        process.kill(daemon, 'SIGKILL');
      } catch {
        // Already gone.
      }
    }
    await driver.quit();
  }
}

export const tests = [
  ['Ctrl+J opens a terminal that runs commands, follows cd and recalls history', terminalUnderTheRepository, 120000],
  ['The terminal stops a running command with Detener and Ctrl+C, and closes while one runs', stopAndCloseWhileRunning, 240000],
  ['Detener ends a program in a session of its own and names the daemon a command left', stopWhatLeftTheSession, 120000],
];
