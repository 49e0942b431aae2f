// End-to-end tests: the real executable in real windows under the current X display.
// Usage: node tests/e2e/run.mjs [part of a test name]
import { readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { TIME_SCALE, takeWaited } from './bounds.mjs';
import { clearFailures, failuresFolder, forgetDrivers, recordFailure } from './failures.mjs';
import { stopAllAndWait } from './processes.mjs';
import { scratchRoot } from './scratch.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const only = process.argv[2];
const files = readdirSync(join(here, 'specs')).filter((f) => f.endsWith('.mjs')).sort();

console.log(`scratch folder (data, repositories, screenshots): ${scratchRoot()}`);
clearFailures();

let failed = 0;
let passed = 0;
for (const file of files) {
  const { tests } = await import(join(here, 'specs', file));
  for (const [name, fn, timeoutMs = 120000] of tests) {
    if (only && !name.includes(only)) continue;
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
      passed++;
      console.log(`ok   ${file} › ${name} (${Date.now() - started} ms)`);
    } catch (error) {
      failed++;
      console.log(`FAIL ${file} › ${name} (${Date.now() - started} ms)\n     ${error && error.stack ? error.stack : error}`);
      // The windows as the failure left them, and what the application said meanwhile.
      await recordFailure(file, name).catch((failure) => console.log(`     nothing kept of the failure: ${failure.message}`));
    } finally {
      clearInterval(timer);
      // A test that timed out is still running: end its driver and application before the
      // next test starts, so neither outlives it nor competes with the next one.
      await stopAllAndWait();
      forgetDrivers();
    }
  }
}
console.log(`${passed} passed, ${failed} failed`);
if (failed > 0) console.log(`the failed tests' screenshots: ${failuresFolder}`);
process.exit(failed === 0 ? 0 : 1);
