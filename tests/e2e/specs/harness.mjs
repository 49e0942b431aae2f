// The test harness itself: a wait for the window of an application that has ended fails at
// once, with how it ended and what it wrote, instead of at the end of its bound.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { freshEnv, launch, windowShown } from '../app.mjs';
import { recordFailure } from '../failures.mjs';
import { startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { ApplicationExited, WAIT_MS, waitFor } from '../webdriver.mjs';

// No X server answers on this display.
const NO_DISPLAY = ':9999';

// The wait failed because the application exited with status 101, saying why, and well before
// its bound.
function endedWithoutDisplay(started) {
  return (error) => {
    assert.ok(error instanceof ApplicationExited, `not an exit: ${error}`);
    assert.deepEqual({ code: error.code, signal: error.signal }, { code: 101, signal: null });
    assert.match(error.stderr, /Tarnwick could not be started: no display is available/);
    assert.ok(Date.now() - started < WAIT_MS, 'the wait ran to its bound');
    return true;
  };
}

async function drivenStartThatEnds() {
  const started = Date.now();
  await assert.rejects(startMain(freshEnv({ DISPLAY: NO_DISPLAY })), endedWithoutDisplay(started));
}

async function launchedStartThatEnds() {
  const started = Date.now();
  const app = launch(freshEnv({ DISPLAY: NO_DISPLAY }));
  try {
    await assert.rejects(waitFor('the main window', () => windowShown('Tarnwick', app.child.pid), { app }), endedWithoutDisplay(started));
  } finally {
    app.stop();
  }
}

// A test whose wait gave up and whose own clean-up then closed the window still leaves a
// picture of that window, named after the test, and the application's error output.
async function aFailedWaitKeepsItsPicture() {
  const driver = await startMain(freshEnv());
  try {
    await assert.rejects(until(driver, 'a page that never answers yes', 'return false', [], 500), /timed out waiting for a page that never answers yes/);
  } finally {
    await driver.quit();
  }
  const folder = scratchDir('failures-');
  const lines = await recordFailure('harness.mjs', 'una prueba: fallida', { folder, print: false });
  const shot = lines.find((line) => line.includes('screenshot'));
  assert.match(shot ?? lines.join('\n'), /screenshot, when the wait for a page that never answers yes gave up: .*\/harness--una-prueba-fallida\.png$/);
  const png = readFileSync(shot.slice(shot.lastIndexOf(': ') + 2));
  assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  assert.ok(lines.some((line) => /the application wrote no error output|the application's error output/.test(line)), lines.join('\n'));
}

export const tests = [
  ['harness: a failed wait keeps a picture of its window for the failure report', aFailedWaitKeepsItsPicture],
  ['harness: a driven start that ends fails the wait for its window at once', drivenStartThatEnds],
  ['harness: a launched start that ends fails the wait for its window at once', launchedStartThatEnds],
];
