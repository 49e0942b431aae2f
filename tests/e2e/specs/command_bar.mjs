// The command bar keeps one row: with a long branch name, counts on Pull and Push and a merge
// in progress, at the default window (1180 × 760) and at 1024 × 700, at 100 and 140 % zoom.
// A long name is cut with an ellipsis and given whole in the button's title.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { TEXT_LINES, git, saveScreenshot, setWindowSize, setZoom, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const BRANCH = 'feature/integracion-del-nuevo-panel-de-facturacion-electronica';
const SIZES = [[1180, 760], [1024, 700]];

// A bare origin and a clone on BRANCH two commits ahead of and one behind its upstream, with a
// merge of "otra" stopped on a conflict.
function fixtureRepository() {
  const base = scratchDir('bar-');
  const origin = join(base, 'origen.git');
  const seed = join(base, 'semilla');
  const repo = join(base, 'barra');
  git(base, 'init', '-q', '--bare', '-b', 'main', origin);
  git(base, 'clone', '-q', origin, seed);
  writeFileSync(join(seed, 'a.txt'), 'uno\n');
  git(seed, 'add', '.');
  git(seed, 'commit', '-q', '-m', 'Inicio');
  git(seed, 'checkout', '-q', '-b', BRANCH);
  git(seed, 'push', '-q', 'origin', `${BRANCH}:${BRANCH}`);
  git(base, 'clone', '-q', '-b', BRANCH, origin, repo);
  writeFileSync(join(seed, 'b.txt'), 'remoto\n');
  git(seed, 'add', '.');
  git(seed, 'commit', '-q', '-m', 'Remoto');
  git(seed, 'push', '-q', 'origin', BRANCH);
  git(repo, 'fetch', '-q');
  git(repo, 'checkout', '-q', '-b', 'otra');
  writeFileSync(join(repo, 'a.txt'), 'uno en otra\n');
  git(repo, 'commit', '-q', '-am', 'Otra');
  git(repo, 'checkout', '-q', BRANCH);
  for (const n of [1, 2]) {
    writeFileSync(join(repo, 'a.txt'), `uno local ${n}\n`);
    git(repo, 'commit', '-q', '-am', `Local ${n}`);
  }
  try {
    git(repo, 'merge', 'otra');
  } catch {
    // Stopped on the conflict in a.txt, as wanted.
  }
  mkdirSync(join(repo, 'vacia'), { recursive: true });
  return repo;
}

// What breaks the bar's single row, as sentences (empty when all is well).
const BAR_PROBLEMS = `
  ${TEXT_LINES}
  const [branch] = arguments;
  const bar = document.querySelector('.command-bar');
  const problems = [];
  const box = bar.getBoundingClientRect();
  const items = Array.from(bar.children).filter((item) => item.getBoundingClientRect().width > 0);
  const middles = items.map((item) => { const r = item.getBoundingClientRect(); return (r.top + r.bottom) / 2; });
  if (Math.max(...middles) - Math.min(...middles) > 3) problems.push('the bar puts its controls on more than one row');
  for (const item of items) {
    const r = item.getBoundingClientRect();
    if (r.left < box.left - 0.5 || r.right > box.right + 0.5) problems.push('the bar cuts ' + (item.getAttribute('aria-label') || item.textContent.trim()));
  }
  for (const button of bar.querySelectorAll('button')) {
    const r = button.getBoundingClientRect();
    if (r.width === 0) continue;
    if (r.right > box.right + 0.5) problems.push('the button ' + button.getAttribute('aria-label') + ' is outside the bar');
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!button.contains(hit)) problems.push('the button ' + (button.getAttribute('aria-label') || button.textContent.trim()) + ' is covered');
    if (textLines(button) > 1) problems.push('the label ' + button.textContent.trim() + ' wraps');
  }
  const branchButton = bar.querySelector('[data-tour="branch-toolbar"]');
  if (branchButton.title !== branch) problems.push('the branch button\\'s title is ' + branchButton.title);
  const name = branchButton.querySelector('.command-bar-name');
  if (name.getClientRects().length !== 1) problems.push('the branch name takes more than one line');
  if (getComputedStyle(name).textOverflow !== 'ellipsis') problems.push('the branch name is not cut with an ellipsis');
  if (!Array.from(bar.querySelectorAll('button')).some((b) => b.textContent.trim() === 'Resolver merge')) problems.push('no "Resolver merge" button');
  return problems;`;

async function barAtZoom(percent) {
  const repo = fixtureRepository();
  const env = freshEnv({ HOME: scratchDir('home-') });
  const driver = await startMain(env);
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'barra' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the workspace in its merge', `return Array.from(document.querySelectorAll('.command-bar button')).some((b) => b.textContent.trim() === 'Resolver merge') && !document.querySelector('.loading-overlay')`);
    await setZoom(driver, percent);
    for (const [width, height] of SIZES) {
      await setWindowSize(driver, width, height);
      let found = [];
      await waitFor(`the command bar on one row at ${width}×${height}, ${percent} %`, async () => {
        found = await driver.execute(BAR_PROBLEMS, [BRANCH]);
        return found.length === 0;
      }).catch(() => {});
      await saveScreenshot(driver, `command-bar-${width}x${height}-${percent}`);
      assert.deepEqual(found, [], `${width}×${height} at ${percent} %: ${found.join('; ')}`);
    }
  } finally {
    await driver.quit();
  }
}

export const tests = [100, 140].map((percent) => [`command bar: one row with a long branch and a merge at ${percent} % zoom`, () => barAtZoom(percent), 150000]);
