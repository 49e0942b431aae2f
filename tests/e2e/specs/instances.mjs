// One window per data folder, and closing without losing the last change: a second start
// with the same data folder hands over to the running window and ends, other data folders
// run side by side, a killed first start leaves nothing that stops the next one, and a
// setting changed right before the window closes is there after a restart.
import assert from 'node:assert/strict';

import { closeWindow, descendantsNamed, freshEnv, launch, windowShown } from '../app.mjs';
import { startMain, startSession, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const MAIN_TITLE = 'Tarnwick';
const STARTUP_TITLE = 'Tarnwick · Iniciando';

// Whether the window of the driven page has the keyboard focus.
const focused = (driver) => driver.execute('return document.hasFocus()');

// A start without a driver has handed over to its main window (the start-up window is gone).
const handedOver = async (pid) => (await windowShown(MAIN_TITLE, pid)) && !(await windowShown(STARTUP_TITLE, pid));

async function secondStartHandsOver() {
  const env = freshEnv();
  const driver = await startMain(env);
  const others = [];
  try {
    await waitFor('the first window focused', () => focused(driver));

    // Another data folder: a window of its own, which takes the focus.
    const other = launch(freshEnv());
    others.push(other);
    await waitFor('the other data folder\'s window', () => handedOver(other.child.pid), { app: other });
    await waitFor('the first window to lose the focus', async () => !(await focused(driver)));

    // The same data folder: the start hands over and ends, and the first window comes forward.
    const second = launch(env);
    others.push(second);
    let end = null;
    void second.ended.then((value) => (end = value));
    await waitFor('the second start to end', () => end !== null);
    assert.equal(end.code, 0, end.stderr);
    await waitFor('the first window brought forward', () => focused(driver));

    // Neither the other data folder's instance nor the first window went anywhere.
    assert.ok(await windowShown(MAIN_TITLE, other.child.pid), 'the other data folder\'s window is still shown');
    assert.equal(await driver.execute('return !!document.querySelector(\'[data-testid="main-window"]\')'), true);
  } finally {
    for (const started of others) started.stop();
    await driver.quit();
  }
}

async function drivenStartRunsByItself() {
  const env = freshEnv();
  const first = launch(env);
  let driver;
  try {
    await waitFor('the first window', () => handedOver(first.child.pid), { app: first });
    // A driven start with the same data folder gets a window of its own.
    driver = await startSession(env);
    await waitFor('the driven main window', async () => (await driver.handles()).length === 1);
    await driver.switchTo((await driver.handles())[0]);
    await waitFor('the driven main page', () => driver.find('[data-testid="main-window"]'));
    assert.ok(await windowShown(MAIN_TITLE, first.child.pid), 'the first window is still shown');
  } finally {
    first.stop();
    if (driver) await driver.quit();
  }
}

async function killedFirstStartBlocksNothing() {
  const env = freshEnv();
  const first = launch(env);
  try {
    await waitFor('the first window', () => handedOver(first.child.pid), { app: first });
  } finally {
    first.stop();
  }
  await first.ended;
  const next = launch(env);
  try {
    await waitFor('the next start\'s own window', () => handedOver(next.child.pid), { app: next });
  } finally {
    next.stop();
  }
}

async function lastSettingSurvivesClose() {
  // A home of its own, as a new user's: right after such a start the page still has work to
  // draw when the click comes, the case where a click on a settings choice used to be lost.
  const env = freshEnv({ HOME: scratchDir('home-') });
  let driver = await startMain(env);
  try {
    const [app] = descendantsNamed(driver.child.pid, 'mosslantern');
    assert.ok(app, 'the application process');
    await driver.execute(`document.querySelector('button[aria-label="Abrir ajustes"]').click()`);
    await waitFor('the Git section', () => driver.execute(`const link = Array.from(document.querySelectorAll('.settings-nav-link')).find((b) => b.textContent.trim() === 'Git');
      link?.click();
      return !!document.querySelector('input[name="folder-view"]');`));
    // The change as soon as the section shows, then at once the close a window manager sends.
    // One click is enough: the choice shows as chosen and stays so.
    await driver.execute(`document.querySelectorAll('input[name="folder-view"]')[1].click()`);
    await until(driver, 'the compact paths shown as chosen', `return document.querySelectorAll('input[name="folder-view"]')[1]?.checked === true
      && document.querySelector('.settings-choice.is-selected input[name="folder-view"]') === document.querySelectorAll('input[name="folder-view"]')[1];`);
    assert.ok(await closeWindow(MAIN_TITLE, app), 'the main window was asked to close');
    await waitFor('the application to end by itself', () => descendantsNamed(driver.child.pid, 'mosslantern').length === 0);
  } finally {
    await driver.quit();
  }

  driver = await startMain(env);
  try {
    const { ok } = await driver.invoke('load_workspace_state', {});
    const stored = typeof ok === 'string' ? JSON.parse(ok) : ok;
    assert.equal(stored?.compactFileTreePaths, true, `stored state: ${JSON.stringify(stored)}`);
    await driver.execute(`document.querySelector('button[aria-label="Abrir ajustes"]').click()`);
    await waitFor('the compact paths chosen', () => driver.execute(`const link = Array.from(document.querySelectorAll('.settings-nav-link')).find((b) => b.textContent.trim() === 'Git');
      link?.click();
      return document.querySelectorAll('input[name="folder-view"]')[1]?.checked === true;`));
  } finally {
    await driver.quit();
  }
}

export const tests = [
  ['instances: a second start with the same data folder brings the first window forward and ends', secondStartHandsOver, 120000],
  ['instances: a driven start with the same data folder runs a window of its own', drivenStartRunsByItself, 120000],
  ['instances: a start after the first one was killed runs by itself', killedFirstStartBlocksNothing, 120000],
  ['instances: a setting changed right before the window closes is kept', lastSettingSurvivesClose, 120000],
];
