// A small W3C WebDriver client over fetch, for WebKitWebDriver on the loopback interface.
import { createServer } from 'node:net';

import { closeSync, openSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { ApplicationExited, recordedErrorOutput, recordedExit } from './app_exit.mjs';
import { TIME_SCALE, WAIT_MS, waitStarted } from './bounds.mjs';
import { spawnTracked, stopTree } from './processes.mjs';
import { scratchDir } from './scratch.mjs';

export { ApplicationExited, WAIT_MS };

const recordExit = fileURLToPath(new URL('./tools/record-exit.sh', import.meta.url));

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const FAILURE_PICTURE_MS = 30000;

// The promise's answer, or a failure once `ms` have passed: a page that no longer answers must
// not hold the run.
export function bounded(promise, ms) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`no answer in ${ms} ms`)), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

// Waits until fn() answers something true, and returns that answer. The third argument is
// left out (WAIT_MS, see bounds.mjs), a longer bound in milliseconds (scaled as WAIT_MS is) or
// { timeoutMs, everyMs, app }. With `app` (an object whose exited() tells how a started
// application ended, or null while it runs), the wait fails at once when the application has
// ended, with its exit status and error output; so does a wait whose fn throws
// ApplicationExited (a driver's request once its application has ended).
export async function waitFor(what, fn, bound = {}, everyMs = 100) {
  const { timeoutMs, app, ...rest } = typeof bound === 'number' ? { timeoutMs: bound } : bound;
  const limit = timeoutMs === undefined ? WAIT_MS : timeoutMs * TIME_SCALE;
  const every = rest.everyMs ?? everyMs;
  waitStarted(limit);
  const started = Date.now();
  const deadline = started + limit;
  let last;
  for (;;) {
    try {
      const value = await fn();
      if (value) {
        // A wait that took a good part of its bound is the next flaky failure: the log says so.
        if (Date.now() - started > limit / 4) console.log(`     slow wait: ${what} took ${Date.now() - started} ms`);
        return value;
      }
    } catch (error) {
      if (error instanceof ApplicationExited) throw error;
      last = error;
    }
    const ended = app?.exited();
    if (ended) throw new ApplicationExited(what, ended);
    if (Date.now() > deadline) {
      // The window as the wait gave up on it: the test's own clean-up closes it before the
      // failure reaches the runner.
      await app?.keepFailurePicture?.(what);
      throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
    }
    await sleep(every);
  }
}

// The redrawing of one pixel while a screenshot is pending (WebDriver.screenshot); it stops by
// itself after the limit, should the stop never arrive.
const SCREENSHOT_LIMIT_MS = 60000;
const REDRAW_START = `
  const [id, limit] = arguments;
  const pixel = document.createElement('div');
  pixel.setAttribute('aria-hidden', 'true');
  pixel.style.cssText = 'position: fixed; left: 0; top: 0; width: 1px; height: 1px; pointer-events: none; z-index: 2147483647; background: rgb(0 0 0 / 0)';
  document.documentElement.append(pixel);
  const end = performance.now() + limit;
  let odd = false;
  const stop = () => { window[id] = null; pixel.remove(); };
  const tick = () => {
    if (window[id] !== stop) return;
    if (performance.now() > end) { stop(); return; }
    odd = !odd;
    pixel.style.backgroundColor = odd ? 'rgb(0 0 1 / 0)' : 'rgb(0 0 0 / 0)';
    requestAnimationFrame(tick);
  };
  window[id] = stop;
  requestAnimationFrame(tick);`;
const REDRAW_STOP = `const stop = window[arguments[0]]; if (typeof stop === 'function') stop();`;

// The drivers the running test started, so a failure can keep what they show and what their
// applications wrote (failures.mjs).
export const startedDrivers = new Set();

export class WebDriver {
  // The driver's own output and the application's exit status and error output (see
  // tools/record-exit.sh) go to a folder of their own below the scratch folder.
  static async start() {
    const port = await freePort();
    const folder = scratchDir('driver-');
    const log = openSync(join(folder, 'driver.log'), 'a');
    let child;
    try {
      child = spawnTracked('WebKitWebDriver', [`--port=${port}`], {
        env: { ...process.env, TARNWICK_E2E_EXIT_DIR: folder },
        stdio: ['ignore', 'ignore', log],
      });
    } finally {
      closeSync(log);
    }
    const driver = new WebDriver(`http://127.0.0.1:${port}`, child, folder);
    startedDrivers.add(driver);
    await waitFor('WebKitWebDriver', async () => (await driver.request('GET', '/status')).ready);
    return driver;
  }

  constructor(base, child, folder) {
    this.base = base;
    this.child = child;
    this.folder = folder;
    this.session = null;
    this.redraws = 0;
    // The first failed wait's picture: { what, png } (base64).
    this.failurePicture = null;
  }

  async keepFailurePicture(what) {
    if (this.failurePicture || !this.session) return;
    try {
      this.failurePicture = { what, png: await bounded(this.screenshot(), FAILURE_PICTURE_MS) };
    } catch {
      // Only a help for the reader of the failure.
    }
  }

  // How the application this driver started ended, or null while it runs.
  exited() {
    return recordedExit(this.folder);
  }

  // What the application this driver started has written to its error output so far.
  errorOutput() {
    return recordedErrorOutput(this.folder);
  }

  // What the driver itself has written so far (its error output): why it lost a session, for one.
  driverOutput() {
    try {
      return readFileSync(join(this.folder, 'driver.log'), 'utf8');
    } catch {
      return '';
    }
  }

  // Each request is bounded, so a driver or page that stops answering fails the test. A request
  // that fails once the application has ended reports how it ended.
  async request(method, path, body) {
    let response;
    let json;
    try {
      response = await fetch(this.base + path, {
        method,
        headers: body === undefined ? {} : { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(WAIT_MS),
      });
      json = await response.json();
    } catch (error) {
      this.throwIfExited(`${method} ${path}`);
      throw error;
    }
    if (!response.ok) {
      this.throwIfExited(`${method} ${path}`);
      throw new Error(`${json.value.error}: ${json.value.message}`);
    }
    return json.value;
  }

  throwIfExited(what) {
    const ended = this.exited();
    if (ended) throw new ApplicationExited(what, ended);
  }

  // Starts `binary` through tools/record-exit.sh, which keeps its exit status for exited().
  // A start that ends before the driver has a session fails at once.
  async newSession(binary, args) {
    const created = this.request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: recordExit, args: [binary, ...args] } } },
    });
    created.catch(() => {});
    let done = false;
    const value = await Promise.race([
      created.finally(() => (done = true)),
      waitFor('a driver session', () => done, { app: this }).then(() => created),
    ]);
    this.session = value.sessionId;
    return value;
  }

  s(path) {
    return `/session/${this.session}${path}`;
  }

  handles() { return this.request('GET', this.s('/window/handles')); }
  switchTo(handle) { return this.request('POST', this.s('/window'), { handle }); }
  title() { return this.request('GET', this.s('/title')); }
  url() { return this.request('GET', this.s('/url')); }
  execute(script, args = []) { return this.request('POST', this.s('/execute/sync'), { script, args }); }
  executeAsync(script, args = []) { return this.request('POST', this.s('/execute/async'), { script, args }); }
  async find(css) {
    const value = await this.request('POST', this.s('/element'), { using: 'css selector', value: css });
    return Object.values(value)[0];
  }
  text(element) { return this.request('GET', this.s(`/element/${element}/text`)); }
  click(element) { return this.request('POST', this.s(`/element/${element}/click`), {}); }
  // A picture of the window. The driver answers once the view has drawn a frame after the
  // request; a view drawing without the OpenGL compositor (no GPU: see the shell's compositing
  // choice) draws only what changed, so a settled page would never answer. While the request
  // is pending, one transparent pixel changes colour every animation frame: the page draws a
  // frame, and the picture shows nothing of it.
  async screenshot() {
    const id = `__tarnwickRedraw${++this.redraws}`;
    await this.execute(REDRAW_START, [id, SCREENSHOT_LIMIT_MS]);
    try {
      return await this.request('GET', this.s('/screenshot'));
    } finally {
      await this.execute(REDRAW_STOP, [id]).catch(() => {});
    }
  }

  // Switches to the window whose page has this title.
  async switchToTitle(title) {
    for (const handle of await this.handles()) {
      await this.switchTo(handle);
      if ((await this.title()) === title) return handle;
    }
    return null;
  }

  // Calls the page bridge and reports {ok}, or {error, kind} (the refusal's message and kind),
  // as the page saw it.
  invoke(cmd, args) {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__TARNWICK__.invoke(arguments[0], arguments[1]).then((ok) => done({ ok }), (error) => done({ error: error.message, kind: error.kind }));`,
      [cmd, args],
    );
  }

  async quit() {
    if (this.session) {
      try { await this.request('DELETE', this.s('')); } catch { /* the application may be gone already */ }
      this.session = null;
    }
    stopTree(this.child.pid);
  }
}
