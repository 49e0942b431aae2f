// End-to-end tests: the real executable in real windows.
// Usage: node tests/e2e/run.mjs [--workers N] [part of a test name]
//   Without --workers, the tests run one after another under the current X display and session
//   bus. With --workers N, N workers run them at once, each in a session of its own
//   (scripts/session.sh: its own D-Bus session, keyring and virtual display), taking the next
//   test not yet taken whenever they are free; the longest tests (by their bound) go first.
import { spawn } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { format } from 'node:util';

import { TIME_SCALE, takeWaited } from './bounds.mjs';
import { clearFailures, failuresFolder, forgetDrivers, recordFailure } from './failures.mjs';
import { stopAllAndWait } from './processes.mjs';
import { scratchRoot } from './scratch.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const DEFAULT_BOUND_MS = 120000;
// A worker's lines for the run that started it: each test's report whole, and at its end what
// it ran.
const REPORT = '@@e2e-report ';
const RESULT = '@@e2e-result ';

function options(argv) {
  const given = { workers: 0, worker: null, claims: null, only: undefined };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--workers') given.workers = Number(argv[++i]);
    else if (argv[i] === '--worker') given.worker = argv[++i];
    else if (argv[i] === '--claims') given.claims = argv[++i];
    else given.only = argv[i];
  }
  if (given.workers && !(Number.isInteger(given.workers) && given.workers > 0)) throw new Error('--workers takes a whole number above 0');
  return given;
}

// Every test to run: [file, index in its file, name, function, bound], the longest bounds first
// (a run on several workers ends sooner when the long tests do not come last), else in the
// order of the files.
async function selectedTests(only) {
  const files = readdirSync(join(here, 'specs')).filter((f) => f.endsWith('.mjs')).sort();
  const selected = [];
  for (const file of files) {
    const { tests } = await import(join(here, 'specs', file));
    tests.forEach(([name, fn, timeoutMs = DEFAULT_BOUND_MS], index) => {
      if (!only || name.includes(only)) selected.push({ file, index, name, fn, timeoutMs });
    });
  }
  return selected.map((test, order) => ({ ...test, order })).sort((a, b) => b.timeoutMs - a.timeoutMs || a.order - b.order);
}

// Whether this worker takes the test: the first to create its mark in the claims folder does.
function claim(claims, test) {
  if (!claims) return true;
  try {
    closeSync(openSync(join(claims, `${test.file}#${test.index}`), 'wx'));
    return true;
  } catch (error) {
    if (error.code === 'EEXIST') return false;
    throw error;
  }
}

async function runOne({ file, name, fn, timeoutMs }) {
  const started = Date.now();
  // The test's own bound, for what it does besides waiting, grows by the bound of each wait it
  // starts (bounds.mjs): it ends only a test that hangs outside its waits.
  let deadline = started + timeoutMs * TIME_SCALE;
  takeWaited();
  let timer;
  try {
    await Promise.race([
      fn(),
      new Promise((_, reject) => {
        timer = setInterval(() => {
          deadline += takeWaited();
          if (Date.now() > deadline) reject(new Error(`timed out after ${Date.now() - started} ms`));
        }, 250);
      }),
    ]);
    console.log(`ok   ${file} › ${name} (${Date.now() - started} ms)`);
    return true;
  } catch (error) {
    console.log(`FAIL ${file} › ${name} (${Date.now() - started} ms)\n     ${error && error.stack ? error.stack : error}`);
    // The windows as the failure left them, and what the application said meanwhile.
    await recordFailure(file, name).catch((failure) => console.log(`     nothing kept of the failure: ${failure.message}`));
    return false;
  } finally {
    clearInterval(timer);
    // A test that timed out is still running: end its driver and application before the
    // next test starts, so neither outlives it nor competes with the next one.
    await stopAllAndWait();
    forgetDrivers();
  }
}

// Runs the tests here, one after another (with --claims, those this worker takes first). A
// worker hands each test's report to the run whole, once the test has ended.
async function runHere({ only, claims, worker }) {
  const passed = [];
  const failed = [];
  const print = console.log;
  for (const test of await selectedTests(only)) {
    if (!claim(claims, test)) continue;
    const report = [];
    if (worker) console.log = (...parts) => report.push(format(...parts));
    try {
      ((await runOne(test)) ? passed : failed).push(`${test.file} › ${test.name}`);
    } finally {
      console.log = print;
    }
    if (worker) print(REPORT + JSON.stringify(report.join('\n')));
  }
  return { passed, failed };
}

function summary(passed, failed) {
  console.log(`${passed.length} passed, ${failed.length} failed`);
  if (failed.length > 0) {
    console.log(`failed:\n${failed.map((name) => `  ${name}`).join('\n')}`);
    console.log(`the failed tests' screenshots: ${failuresFolder}`);
  }
}

// Starts `count` workers, each in a session of its own, and gathers what they ran.
async function runOnWorkers(count, only) {
  const claims = mkdtempSync(join(scratchRoot(), 'e2e-claims-'));
  const script = join(here, '..', '..', 'scripts', 'session.sh');
  const results = await Promise.all(
    Array.from({ length: count }, (_, i) => {
      const worker = String(i + 1);
      const args = [join(here, 'run.mjs'), '--worker', worker, '--claims', claims, ...(only ? [only] : [])];
      const child = spawn(
        'bash',
        ['-c', '. "$0" && tarnwick_session_nested "$@"', script, `e2e-worker-${worker}`, process.execPath, ...args],
        { stdio: ['ignore', 'pipe', 'inherit'] },
      );
      let result = null;
      createInterface({ input: child.stdout }).on('line', (line) => {
        if (line.startsWith(REPORT)) console.log(JSON.parse(line.slice(REPORT.length)));
        else if (line.startsWith(RESULT)) result = JSON.parse(line.slice(RESULT.length));
        else console.log(line);
      });
      return new Promise((resolve) => child.on('close', (code, signal) => resolve({ worker, code, signal, result })));
    }),
  );
  const passed = results.flatMap(({ result }) => result?.passed ?? []);
  const failed = results.flatMap(({ result }) => result?.failed ?? []);
  let complete = true;
  for (const { worker, code, signal, result } of results) {
    if (!result) {
      complete = false;
      console.log(`worker ${worker} ended (${signal ?? `status ${code}`}) without telling what it ran`);
    }
  }
  const ran = passed.length + failed.length;
  const wanted = (await selectedTests(only)).length;
  if (ran !== wanted) {
    complete = false;
    console.log(`${wanted - ran} of ${wanted} tests were not run`);
  }
  summary(passed, failed);
  return complete && failed.length === 0;
}

const given = options(process.argv.slice(2));
if (!given.worker) console.log(`scratch folder (data, repositories, screenshots): ${scratchRoot()}`);
let ok;
if (given.worker) {
  const { passed, failed } = await runHere(given);
  console.log(RESULT + JSON.stringify({ passed, failed }));
  ok = failed.length === 0;
} else {
  clearFailures();
  if (given.workers > 1) {
    ok = await runOnWorkers(given.workers, given.only);
  } else {
    const { passed, failed } = await runHere(given);
    summary(passed, failed);
    ok = failed.length === 0;
  }
}
process.exit(ok ? 0 : 1);
