// Start-up and bridge figures of the real application under the current X display:
//   node bench/startup.mjs [runs]
// Prints, as medians over the runs: process start → first paint of the start-up page,
// process start → load end of the main page (hidden at that time), the memory of the
// process tree at idle after the hand-over, the executable's size, and the median round trip
// of a trivial command through the page bridge over 10,000 calls.
import { statSync } from 'node:fs';

import { binary, freshEnv } from '../tests/e2e/app.mjs';
import { startSession } from '../tests/e2e/main_window.mjs';
import { descendants } from '../tests/e2e/processes.mjs';
import { sleep, waitFor } from '../tests/e2e/webdriver.mjs';
import { median, memoryKb, newestPid, processStartEpochMs } from './proc.mjs';

const runs = Number(process.argv[2] ?? 5);

const firstPaint = [];
const navStart = [];
const mainLoaded = [];
const pssIdle = [];
const peakRss = [];
let roundTrip = null;

for (let run = 0; run < runs; run++) {
  const driver = await startSession(freshEnv());
  try {
    const pid = newestPid('mosslantern');
    const started = processStartEpochMs(pid);
    await waitFor('the start-up window', () => driver.switchToTitle('Tarnwick · Iniciando'), 5000);
    const paint = await waitFor('first paint', () => driver.execute(
      `const p = performance.getEntriesByType('paint')[0]; return p ? performance.timeOrigin + p.startTime : null;`), 5000);
    firstPaint.push(paint - started);
    navStart.push((await driver.execute('return performance.timeOrigin')) - started);
    await waitFor('the hand-over', async () => (await driver.handles()).length === 1, 20000);
    await driver.switchTo((await driver.handles())[0]);
    const loaded = await driver.execute(
      `const n = performance.getEntriesByType('navigation')[0]; return performance.timeOrigin + n.loadEventEnd;`);
    mainLoaded.push(loaded - started);
    await sleep(3000);
    const mem = memoryKb([pid, ...descendants(pid)]);
    pssIdle.push(mem.pss / 1024);
    peakRss.push(mem.peak / 1024);
    if (run === 0) {
      roundTrip = await driver.executeAsync(
        `const done = arguments[arguments.length - 1];
         (async () => {
           // The clock is coarse (about 1 ms), so time batches of 100 calls: 100 batches
           // of 100 sequential calls, 10,000 calls in all.
           const perCall = [];
           for (let b = 0; b < 100; b++) {
             const t = performance.now();
             for (let i = 0; i < 100; i++) await window.__TARNWICK__.invoke('startup_ready', {});
             perCall.push((performance.now() - t) / 100);
           }
           perCall.sort((a, b) => a - b);
           return { median: perCall[50], p90: perCall[90] };
         })().then(done, (e) => done({ error: String(e) }));`);
    }
  } finally {
    await driver.quit();
  }
}

console.log(`runs: ${runs}`);
console.log(`start-up page first paint: ${median(firstPaint).toFixed(0)} ms after process start (median; all ${firstPaint.map((x) => x.toFixed(0)).join(', ')})`);
console.log(`start-up page navigation began: ${median(navStart).toFixed(0)} ms after process start (median)`);
console.log(`main page loaded (hidden): ${median(mainLoaded).toFixed(0)} ms after process start (median)`);
console.log(`process tree at idle after the hand-over: ${median(pssIdle).toFixed(0)} MB PSS, ${median(peakRss).toFixed(0)} MB summed peak RSS`);
console.log(`executable: ${(statSync(binary).size / 1048576).toFixed(1)} MB as built (with debug information)`);
console.log(`bridge round trip of startup_ready over 10,000 calls: median ${roundTrip.median?.toFixed(3)} ms per call (batches of 100), p90 ${roundTrip.p90?.toFixed(3)} ms`);
