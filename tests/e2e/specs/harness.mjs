// The test harness itself: a wait for the window of an application that has ended fails at
// once, with how it ended and what it wrote, instead of at the end of its bound.
import assert from 'node:assert/strict';

import { freshEnv, launch, windowShown } from '../app.mjs';
import { startMain } from '../main_window.mjs';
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

export const tests = [
  ['harness: a driven start that ends fails the wait for its window at once', drivenStartThatEnds],
  ['harness: a launched start that ends fails the wait for its window at once', launchedStartThatEnds],
];
