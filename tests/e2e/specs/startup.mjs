// Start-up: the start-up window, the hand-over, and how the process ends.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

import { binary, closeWindow, descendantsNamed, freshEnv, launch, runToEnd, windowShown } from '../app.mjs';
import { git, painted } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { WebDriver, waitFor } from '../webdriver.mjs';

const STARTUP_TITLE = 'Tarnwick · Iniciando';

async function startupPageThenHandOver() {
  const env = freshEnv();
  const saved = process.env.XDG_DATA_HOME;
  process.env.XDG_DATA_HOME = env.XDG_DATA_HOME;  // inherited by the driver, then the application
  const driver = await WebDriver.start();
  process.env.XDG_DATA_HOME = saved;
  try {
    await driver.newSession(binary, ['--automation']);
    // The start-up page, before the hand-over.
    await waitFor('the start-up window', () => driver.switchToTitle(STARTUP_TITLE));
    const page = await waitFor('the start-up page', () => driver.find('[data-testid="desktop-startup"]'));
    assert.match(await driver.text(page), /Tu Git, bajo tu control\./);
    // The start-up page may not use the main window's facilities.
    const refused = await driver.invoke('plugin:dialog|open', { directory: true });
    assert.deepEqual(refused, { error: 'Command plugin:dialog|open not allowed by ACL', kind: 'validation' });

    // Both pages report; the start-up window closes and the main window is shown.
    await waitFor('the hand-over', async () => (await driver.handles()).length === 1);
    await driver.switchTo((await driver.handles())[0]);
    assert.equal(await driver.title(), 'Tarnwick · local-first Git');
    await waitFor('the main page', () => driver.find('[data-testid="main-window"]'));
    await waitFor('the main window to be shown', async () => (await driver.execute('return document.visibilityState')) === 'visible');
    // The main window's view shares the start-up view's page process and, with it, its driving:
    // nothing asks WebKit to set what it takes from there.
    assert.doesNotMatch(driver.errorOutput(), /is-controlled-by-automation/);
  } finally {
    await driver.quit();
  }
}

async function bridgeRefusals() {
  const env = freshEnv();
  const saved = process.env.XDG_DATA_HOME;
  process.env.XDG_DATA_HOME = env.XDG_DATA_HOME;
  const driver = await WebDriver.start();
  process.env.XDG_DATA_HOME = saved;
  try {
    await driver.newSession(binary, ['--automation']);
    await waitFor('the main page', () => driver.switchToTitle('Tarnwick · local-first Git'));
    await waitFor('the bridge', () => driver.execute('return !!window.__TARNWICK__'));
    assert.deepEqual(await driver.invoke('Startup_ready', {}), { error: 'Command Startup_ready not found', kind: 'not-found' });
    assert.deepEqual(await driver.invoke('startup_ready', {}), { ok: null });
    assert.deepEqual(await driver.invoke('list_history', {}), {
      error: 'invalid args `repoPath` for command `list_history`: command list_history missing required key repoPath',
      kind: 'validation',
    });
    const ftp = await driver.invoke('plugin:opener|open_url', { url: 'ftp://example.invalid/file' });
    assert.ok(ftp.error, 'an ftp address must be refused');
    // Events reach the pages that listen to them, payload intact.
    const heard = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       const t = window.__TARNWICK__;
       t.listen('bench-ping', (payload) => done(payload))
         .then(() => t.invoke('plugin:event|emit', { event: 'bench-ping', payload: { path: '/tmp/canción', n: 1 } }))
         .catch((e) => done({ error: String(e) }));`);
    assert.deepEqual(heard, { path: '/tmp/canción', n: 1 });
    // Calls made together each get their own answer, whole, whatever their text holds; a
    // long list, which reaches the page in runs ahead of its answer, too.
    const repos = [['__proto__', 'comilla "y\\barra\u2028<b>ñandú.txt'], Array.from({ length: 1500 }, (_, i) => `carpeta ${i % 9}/canción "${i}".txt`)]
      .map((files) => {
        const repo = scratchDir('bridge-');
        git(repo, 'init', '-q');
        for (const file of files) {
          mkdirSync(dirname(join(repo, file)), { recursive: true });
          writeFileSync(join(repo, file), 'x\n');
        }
        return repo;
      });
    const together = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       const t = window.__TARNWICK__;
       Promise.allSettled([...arguments[0].map((path) => t.invoke('inspect_repository', { path })), t.invoke('nope', {})])
         .then((r) => done(r.map((x) => x.status === 'fulfilled' ? x.value : { error: x.reason.message, kind: x.reason.kind })));`, [repos]);
    const invoke = join(dirname(binary), 'tarnwick-invoke');
    assert.deepEqual(together, [
      ...repos.map((path) => JSON.parse(execFileSync(invoke, ['inspect_repository', JSON.stringify({ path })], { encoding: 'utf8' })).ok),
      { error: 'Command nope not found', kind: 'not-found' },
    ]);
    assert.equal(together[1].files.length, 1500);
    // A message without this run's key, or not in the bridge's form, is rejected.
    const raw = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       const h = window.webkit.messageHandlers.tarnwick;
       Promise.allSettled([h.postMessage('garbage'), h.postMessage(JSON.stringify({ cmd: 'startup_ready', args: {}, key: 'guess' }))])
         .then((r) => done(r.map((x) => x.status + ':' + (x.reason ? x.reason.message : ''))));`);
    // The shell's refusal carries its message and kind as one JSON text, which the runtime reads.
    assert.deepEqual(raw, [
      'rejected:{"message":"invalid bridge message: expected {cmd, args, key}","kind":"validation","fromGit":false}',
      'rejected:{"message":"call rejected: invalid key","kind":"validation","fromGit":false}',
    ]);
    // Assets: exact keys only, served with the policy and its script hashes.
    const assets = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       Promise.all([
         fetch('/index.html').then((r) => ({ status: r.status, csp: r.headers.get('content-security-policy'), type: r.headers.get('content-type') })),
         fetch('/nope.js').then(() => 'served', () => 'refused'),
       ]).then(done, (e) => done(String(e)));`);
    assert.equal(assets[0].status, 200);
    assert.match(assets[0].type, /^text\/html/);
    assert.match(assets[0].csp, /script-src 'self' 'wasm-unsafe-eval' 'sha256-[A-Za-z0-9+/=]+'/);
    assert.equal(assets[1], 'refused');
    // Navigation away from the application is refused. A call through the bridge made after
    // the attempt is answered only once the application has handled the attempt; then the
    // page is still the same document, painted, at the same address.
    await driver.execute(`window.__stayed = true; window.location.href = 'https://example.invalid/'`);
    assert.deepEqual(await driver.invoke('startup_ready', {}), { ok: null });
    await painted(driver);
    assert.equal(await driver.execute('return window.__stayed === true'), true, 'the page was left');
    assert.match(await driver.url(), /^tarnwick:\/\/localhost\/index\.html/);
  } finally {
    await driver.quit();
  }
}

async function earlyCloseExitsZero() {
  const app = launch(freshEnv());
  const { child, ended, stop } = app;
  try {
    await waitFor('the start-up window', () => closeWindow(STARTUP_TITLE, child.pid), { app });
    const { code, stderr } = await ended;
    assert.equal(code, 0);
    assert.equal(stderr.includes('No se pudo completar'), false);
  } finally {
    stop();
  }
}

async function closingMainAfterHandOverExitsZero() {
  const app = launch(freshEnv());
  const { child, ended, stop } = app;
  try {
    // The main window is shown at the hand-over; then close it.
    await waitFor('the main window', () => closeWindow('Tarnwick', child.pid), { app });
    const { code } = await ended;
    assert.equal(code, 0);
  } finally {
    stop();
  }
}

async function onePageProcessLoadedAgainAfterACrash() {
  const app = launch(freshEnv());
  const { child, ended, stop, stderrSoFar } = app;
  const pages = () => descendantsNamed(child.pid, 'WebKitWebProcess');
  try {
    // Both windows' pages run in one page process, the start-up page's included, up to the
    // hand-over (the main window shown, the start-up window gone).
    let most = 0;
    await waitFor('the hand-over', async () => {
      most = Math.max(most, pages().length);
      return (await windowShown('Tarnwick', child.pid)) && !(await windowShown(STARTUP_TITLE, child.pid));
    }, { app });
    assert.equal(most, 1, 'page processes at once before the hand-over');
    await waitFor('one page process', () => pages().length === 1, { app });
    const [crashed] = pages();
    process.kill(crashed, 'SIGKILL');
    await waitFor('the crash reported', () => stderrSoFar().includes('the page process of window "main" crashed'), { app });
    await waitFor('a new page process', () => pages().some((pid) => pid !== crashed), { app });
    // The application carries on and closes normally.
    await waitFor('the main window', () => closeWindow('Tarnwick', child.pid), { app });
    assert.equal((await ended).code, 0);
  } finally {
    stop();
  }
}

async function askpassWithoutSignIn() {
  for (const [variable, prompt] of [
    ['TARNWICK_GITLAB_ASKPASS', "Username for 'https://gitlab.example': "],
    ['TARNWICK_BITBUCKET_ASKPASS', "Password for 'https://x-token-auth@bitbucket.example': "],
  ]) {
    const result = await runToEnd(binary, [prompt], freshEnv({ [variable]: '1', DISPLAY: '' }));
    assert.deepEqual({ code: result.code, out: result.stdout, err: result.stderr }, { code: 1, out: '', err: '' }, variable);
  }
}

export const tests = [
  ['the start-up page appears and hands over to the main window', startupPageThenHandOver],
  ['the bridge refuses what it must and serves only our assets', bridgeRefusals],
  ['closing the start-up window before the hand-over exits with status 0', earlyCloseExitsZero],
  ['closing the main window after the hand-over exits with status 0', closingMainAfterHandOverExitsZero],
  ['askpass mode without a stored sign-in answers nothing and exits 1', askpassWithoutSignIn],
  ['both windows share one page process, which is loaded again after a crash', onePageProcessLoadedAgainAfterACrash, 60000],
];
