// End-to-end tests: the real executable in real windows under the current X display.
import { readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const only = process.argv[2];
const files = readdirSync(join(here, 'specs')).filter((f) => f.endsWith('.mjs')).sort();

let failed = 0;
let passed = 0;
for (const file of files) {
  const { tests } = await import(join(here, 'specs', file));
  for (const [name, fn, timeoutMs = 60000] of tests) {
    if (only && !name.includes(only)) continue;
    const started = Date.now();
    let timer;
    try {
      await Promise.race([
        fn(),
        new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`timed out after ${timeoutMs} ms`)), timeoutMs); }),
      ]);
      passed++;
      console.log(`ok   ${file} › ${name} (${Date.now() - started} ms)`);
    } catch (error) {
      failed++;
      console.log(`FAIL ${file} › ${name}\n     ${error && error.stack ? error.stack : error}`);
    } finally {
      clearTimeout(timer);
    }
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
