// What a failed test leaves for its reader, printed into the run's log: where the pictures of
// its windows are (kept outside the scratch folder, which the run removes) and what its
// applications wrote to their error output. A window is pictured when a wait on it gave up
// (webdriver.mjs), else when the test failed with the window still open.
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { bounded, startedDrivers } from './webdriver.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const failuresFolder = process.env.TARNWICK_E2E_FAILURES || join(root, 'build', 'e2e-failures');

// The error output's last lines are what explain a failure; a long run's start is noise.
const ERROR_LINES = 80;
const PICTURE_MS = 30000;

// Empties the folder at the start of a run, so it holds this run's failures only.
export function clearFailures() {
  rmSync(failuresFolder, { recursive: true, force: true });
}

const slug = (text) => text.normalize('NFD').replace(/[^\w.-]+/g, '-').replace(/^-+|-+$/g, '').slice(0, 80);

// The last ERROR_LINES lines of an output, and how much of it they are.
const last = (output) => output.split('\n').slice(-ERROR_LINES).join('\n');
const cut = (output) => {
  const count = output.split('\n').length;
  return count > ERROR_LINES ? ` (its last ${ERROR_LINES} of ${count} lines)` : '';
};

const indent = (text) => text.split('\n').map((line) => `     | ${line}`).join('\n');

async function picture(driver) {
  if (driver.failurePicture) return driver.failurePicture;
  if (!driver.session) return null;
  return { what: null, png: await bounded(driver.screenshot(), PICTURE_MS) };
}

// Keeps the pictures and prints the error output of every application the failed test
// started (into `folder`; `print` false: only answered). Answers the lines.
export async function recordFailure(file, name, { folder = failuresFolder, print = true } = {}) {
  const lines = [];
  let index = 0;
  const several = startedDrivers.size > 1;
  for (const driver of startedDrivers) {
    index++;
    const which = several ? ` (application ${index})` : '';
    try {
      const kept = await picture(driver);
      if (kept) {
        mkdirSync(folder, { recursive: true });
        const path = join(folder, `${slug(file.replace(/\.mjs$/, ''))}--${slug(name)}${several ? `-${index}` : ''}.png`);
        writeFileSync(path, Buffer.from(kept.png, 'base64'));
        lines.push(`     screenshot${which}${kept.what ? `, when the wait for ${kept.what} gave up` : ''}: ${path}`);
      } else {
        lines.push(`     no screenshot${which}: its window was closed before the failure`);
      }
    } catch (error) {
      lines.push(`     no screenshot${which}: ${error.message}`);
    }
    const output = driver.errorOutput().trimEnd();
    if (output === '') {
      lines.push(`     the application${which} wrote no error output`);
    } else {
      lines.push(`     the application's error output${which}${cut(output)}:`, indent(last(output)));
    }
    // The driver says little, but what it says tells why a session was lost.
    const said = driver.driverOutput().trimEnd();
    if (said !== '') lines.push(`     the driver's output${which}${cut(said)}:`, indent(last(said)));
  }
  if (print && lines.length > 0) console.log(lines.join('\n'));
  return lines;
}

// Forgets the drivers of a test whose processes have all been stopped.
export function forgetDrivers() {
  startedDrivers.clear();
}
