// Restart with two repositories open: time from process start until the main window shows the
// restored active repository, and idle memory of the process tree afterwards.
//   node bench/restore.mjs [runs]      (needs an X display and build/)
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../tests/e2e/app.mjs';
import { git, pressKey, startMain, startSession, tabs, typeInPalette } from '../tests/e2e/main_window.mjs';
import { scratchDir } from '../tests/e2e/scratch.mjs';
import { descendants } from '../tests/e2e/processes.mjs';
import { sleep, waitFor } from '../tests/e2e/webdriver.mjs';
import { median, memoryKb, newestPid, processStartEpochMs } from './proc.mjs';

const runs = Number(process.argv[2] ?? 5);

// Two repositories with some history, remembered and opened once.
const base = scratchDir('restore-');
const repos = ['uno', 'dos'].map((name) => {
  const dir = join(base, name);
  git(base, 'init', '-q', '-b', 'main', dir);
  for (let i = 0; i < 50; i++) {
    writeFileSync(join(dir, `f${i % 7}.txt`), `línea ${i}\n`);
    git(dir, 'add', '-A');
    git(dir, 'commit', '-q', '-m', `Cambio ${i}`);
  }
  return { dir, name };
});
const env = freshEnv();
let driver = await startMain(env);
for (const { dir, name } of repos) await driver.invoke('remember_repository', { path: dir, name });
await driver.execute('location.reload()');
await waitFor('recent cards', () => driver.execute(`return document.querySelectorAll('.recent-card-main').length === 2`), 10000);
// The first from its recent card, the second through the palette, as a user would.
await driver.execute(`Array.from(document.querySelectorAll('.recent-card-main')).find((b) => b.textContent.includes('uno')).click()`);
await waitFor('uno open', async () => (await tabs(driver)).some((t) => t.name === 'uno' && t.active), 10000);
await waitFor('the tabs to be enabled', () => driver.execute(`return !document.querySelector('.repo-tab-main').disabled`));
await pressKey(driver, 'k', { ctrlKey: true });
await waitFor('the palette', () => driver.execute(`return !!document.querySelector('.command-palette')`));
await typeInPalette(driver, 'dos');
await waitFor('dos in the palette', () => driver.execute(`return document.querySelector('.palette-item.is-active')?.textContent.includes('dos')`));
await pressKey(driver, 'Enter');
await waitFor('dos open', async () => (await tabs(driver)).length === 2, 10000);
await sleep(800);
await driver.quit();

const shown = [];
const rendered = [];
const idle = [];
for (let run = 0; run < runs; run++) {
  driver = await startSession(env);
  const pid = newestPid('mosslantern');
  const started = processStartEpochMs(pid);
  // Find the main page while it is still hidden behind the start-up window.
  await waitFor('the main page', () => driver.switchToTitle('Tarnwick · local-first Git'), 10000, 20);
  await waitFor('the restored repository', () => driver.execute(
    `return !!document.querySelector('.app-shell.is-workspace .command-bar')`), 20000, 20);
  rendered.push(Date.now() - started);
  // The window itself is shown at the hand-over, after the start-up intro.
  await waitFor('the main window shown', () => driver.execute(`return document.visibilityState === 'visible'`), 20000, 20);
  shown.push(Date.now() - started);
  await sleep(3000);
  idle.push(memoryKb([pid, ...descendants(pid)]).pss / 1024);
  await driver.quit();
}
console.log(`restored active repository rendered in the main page: ${median(rendered).toFixed(0)} ms after process start (median)`);
console.log(`main window shown with it (after the start-up intro): ${median(shown).toFixed(0)} ms after process start (median of ${runs}; all ${shown.map((x) => x.toFixed(0)).join(', ')})`);
console.log(`idle process tree with two repositories open: ${median(idle).toFixed(0)} MB PSS (median)`);
