// The changes view's conflict alert at 1180 × 760 and 1024 × 700, 100 and 140 % zoom: each
// conflicted file's name keeps a readable width (cut with an ellipsis, never to nothing), so the
// rows can be told apart, and each of its buttons can be used where it is.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, openRemembered, painted, REACHABLE, saveScreenshot, setWindowSize, setZoom, showView, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';

const SIZES = [[1180, 760], [1024, 700]];
// Long names that differ from their first characters on.
const FILES = ['registro-de-cambios-del-proyecto.txt', 'notas-de-la-version-publicada.txt'];

function commitFiles(repo, text, message) {
  for (const file of FILES) writeFileSync(join(repo, file), text);
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', message);
}

// "alerta" on main, and the commit of "otra" that conflicts with main in both files once cherry-picked.
function fixture() {
  const repo = join(scratchDir('alert-'), 'alerta');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Ana Prueba');
  git(repo, 'config', 'user.email', 'ana@example.invalid');
  commitFiles(repo, 'uno\ndos\ntres\n', 'Inicio');
  git(repo, 'checkout', '-q', '-b', 'otra');
  commitFiles(repo, 'uno\ndos en otra\ntres\n', 'Cambio en otra');
  const conflicting = execFileSync('git', ['rev-parse', 'HEAD'], { cwd: repo, encoding: 'utf8' }).trim();
  git(repo, 'checkout', '-q', 'main');
  commitFiles(repo, 'uno\ndos en main\ntres\n', 'Cambio en main');
  return { repo, conflicting };
}

// Page code: what keeps the alert's rows apart and usable. Each name shows at least its first
// twelve characters (or all of it, when shorter), and each button of its row can be used.
const ROW_PROBLEMS = `
  ${REACHABLE}
  const rows = Array.from(document.querySelectorAll('.conflict-alert .file-row'));
  if (rows.length !== arguments[0]) return ['the alert lists ' + rows.length + ' files, not ' + arguments[0]];
  const problems = [];
  const width = (element, text) => {
    const probe = document.createElement('span');
    probe.textContent = text;
    probe.style.cssText = 'position: absolute; white-space: pre; visibility: hidden';
    element.parentElement.appendChild(probe);
    const found = probe.getBoundingClientRect().width;
    probe.remove();
    return found;
  };
  for (const row of rows) {
    row.scrollIntoView({ block: 'nearest' });
    const name = row.querySelector('.file-name');
    const text = name.textContent;
    const needed = width(name, text.slice(0, 12));
    const shown = name.getBoundingClientRect().width;
    if (shown + 0.5 < needed) problems.push('the name "' + text + '" is ' + Math.round(shown) + ' px wide, less than its first 12 characters (' + Math.round(needed) + ' px)');
    if (shown + 0.5 < width(name, text) && getComputedStyle(name).textOverflow !== 'ellipsis') problems.push('the name "' + text + '" is cut without an ellipsis');
    for (const button of row.querySelectorAll('button')) problems.push(...reachable(button, text + ' › ' + button.textContent.trim()));
  }
  return problems;`;

async function alertAtZoom(percent) {
  const { repo, conflicting } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRemembered(driver, repo, 'alerta');
    await setZoom(driver, percent);
    assert.ok((await driver.invoke('cherry_pick_commit', { repoPath: repo, commitHash: conflicting })).error, 'the cherry-pick stops on the conflicts');
    await showView(driver, 'Cambios');
    await until(driver, 'both files in the conflict alert', `return document.querySelectorAll('.conflict-alert .file-row').length === arguments[0]`, [FILES.length]);
    const found = [];
    for (const [width, height] of SIZES) {
      await setWindowSize(driver, width, height);
      await painted(driver);
      await saveScreenshot(driver, `conflict-alert-${width}x${height}-${percent}`);
      const problems = await driver.execute(ROW_PROBLEMS, [FILES.length]);
      found.push(...problems.map((problem) => `${width}×${height} at ${percent} %: ${problem}`));
    }
    assert.deepEqual(found, []);
  } finally {
    await driver.quit();
  }
}

export const tests = [100, 140].map((percent) => [`conflict alert: each conflicted file's name readable beside its buttons at ${percent} % zoom`, () => alertAtZoom(percent), 200000]);
