// A dialog whose command fails says why where the user is looking, at 1024 × 700 and 1180 × 760,
// 100 and 140 % zoom: inside itself, in sight and readable, Git's words behind its «Ver
// detalles», the dialog still open with what was typed. No notice card lies under a dialog's
// backdrop meanwhile. The branch manager's «Nueva rama» from a branch's «Crear rama desde aquí»
// over a changed file the switch would overwrite, and «Clonar repositorio» into a folder that
// does not exist and from a path where there is no repository.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import {
  REACHABLE,
  enterValue,
  fromBranchMenu,
  git,
  openCloneDialog,
  openRemembered,
  painted,
  readGit,
  saveScreenshot,
  setWindowSize,
  setZoom,
  startMain,
  until,
} from '../main_window.mjs';
import { commitFile } from '../repositories.mjs';
import { scratchDir } from '../scratch.mjs';

// Zoom only grows (setZoom presses «+»).
const CONFIGURATIONS = [[1024, 700, 100], [1180, 760, 100], [1024, 700, 140], [1180, 760, 140]];

// "choque" on main with "números.txt" changed, and the branch "otra" changing it too.
function fixture() {
  const base = scratchDir('dialog-failures-');
  const repo = join(base, 'choque');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  commitFile(repo, 'números.txt', '1\n', 'Inicio');
  git(repo, 'checkout', '-q', '-b', 'otra');
  commitFile(repo, 'números.txt', '2\n', 'Otra cambia los números');
  git(repo, 'checkout', '-q', 'main');
  writeFileSync(join(repo, 'números.txt'), 'mío\n');
  return { base, repo };
}

const OVERWRITE =
  'Git se detuvo para no perder tus cambios sin commit en «números.txt». Haz un commit con esos cambios o guárdalos en un stash, y vuelve a intentarlo.';

// Page code: what keeps the failure inside the dialog arguments[0] from being read where it is
// (its sentence, and its «Ver detalles»), and what of every notice card shown lies under another
// layer (a dialog's backdrop). Answers null until the dialog shows a failure.
const FAILURE_PROBLEMS = `${REACHABLE}
  const dialog = document.querySelector(arguments[0]);
  const failure = dialog?.querySelector('[role=alert]');
  if (!failure) return null;
  const problems = [];
  for (const line of failure.querySelectorAll('p, strong')) {
    if (line.closest('details')) continue;
    problems.push(...reachable(line, 'the line «' + line.textContent.slice(0, 40) + '…»'));
    if (line.scrollWidth > line.clientWidth + 1) problems.push('the line «' + line.textContent.slice(0, 40) + '…» is cut');
  }
  const summary = failure.querySelector('summary');
  if (summary) problems.push(...reachable(summary, '«Ver detalles»'));
  for (const card of document.querySelectorAll('.toast-card')) {
    if (getComputedStyle(card).visibility !== 'visible') continue;
    const r = card.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!card.contains(hit)) problems.push('the card «' + card.querySelector('.toast-title')?.textContent + '» lies under ' + (hit ? hit.tagName.toLowerCase() + '.' + String(hit.className).split(' ')[0] : 'nothing'));
  }
  return problems;`;

// Page code: the failure's lines in the dialog arguments[0], in sight (its details left folded).
const FAILURE_TEXT = `
  const failure = document.querySelector(arguments[0])?.querySelector('[role=alert]');
  return Array.from(failure?.querySelectorAll('p, strong') ?? []).filter((line) => !line.closest('details')).map((line) => line.textContent);`;

// Page code: unfolds the failure's «Ver detalles» in the dialog arguments[0]; Git's words once
// they show whole in the window (the dialog scrolled to them as the user would).
const UNFOLDED = `${REACHABLE}
  const failure = document.querySelector(arguments[0])?.querySelector('[role=alert]');
  const details = failure?.querySelector('details');
  if (!details) return false;
  if (!details.open) details.querySelector('summary').click();
  const text = details.querySelector('pre, p');
  text?.scrollIntoView({ block: 'nearest' });
  return text && reachable(text, 'the details').length === 0 ? text.textContent : false;`;

// Page code: whether what the dialog arguments[0] holds reaches out of its box.
const SPILLS = `const dialog = document.querySelector(arguments[0]);
  return dialog.scrollHeight > dialog.clientHeight + 1 || dialog.scrollWidth > dialog.clientWidth + 1;`;

async function checkFailure(driver, { dialog, at, lines, words, shot }) {
  const problems = await until(driver, `the failure in ${dialog} at ${at}`, `return (function () { ${FAILURE_PROBLEMS} }).apply(null, arguments)`, [dialog]);
  await painted(driver);
  await saveScreenshot(driver, shot);
  assert.deepEqual(problems, [], `at ${at}`);
  assert.deepEqual(await driver.execute(FAILURE_TEXT, [dialog]), lines, `at ${at}`);
  if (words) {
    assert.match(await until(driver, `Git's words in ${dialog} at ${at}`, UNFOLDED, [dialog]), words, `at ${at}`);
    await painted(driver);
    await saveScreenshot(driver, `${shot}-details`);
    // Unfolded, the words take room in the dialog, which scrolls: nothing of it spills out.
    assert.equal(await driver.execute(SPILLS, [dialog]), false, `the dialog's content spills out of it at ${at}`);
  }
}

const closeCards = (driver) =>
  until(driver, 'the cards closed', `
    document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
    return !document.querySelector('.toast-card');`);

async function branchManagerFailures() {
  const { repo } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRemembered(driver, repo, 'choque');
    for (const [width, height, percent] of CONFIGURATIONS) {
      const at = `${width}×${height}, ${percent} %`;
      await setZoom(driver, percent);
      await setWindowSize(driver, width, height);
      await closeCards(driver);
      await fromBranchMenu(driver, 'otra', 'Crear rama desde aquí');
      await until(driver, 'the branch manager', `return document.querySelector('.branch-manager')?.textContent.includes('La rama nueva se creará desde otra')`);
      assert.equal(await enterValue(driver, '.branch-manager input[placeholder="feature/nombre-de-la-rama"]', 'nueva'), 'nueva');
      await until(driver, 'Nueva rama', `
        const button = Array.from(document.querySelectorAll('.branch-manager button')).find((b) => b.textContent.trim() === 'Nueva rama' && !b.disabled);
        button?.click();
        return !!button;`);
      await checkFailure(driver, {
        dialog: '.branch-manager',
        at,
        lines: [OVERWRITE],
        words: /Your local changes to the following files would be overwritten by checkout:\n\tnúmeros\.txt/,
        shot: `dialog-failure-branch-${width}x${height}-${percent}`,
      });
      // The dialog stays with the name typed; nothing changed.
      assert.equal(await driver.execute(`return document.querySelector('.branch-manager input[placeholder="feature/nombre-de-la-rama"]').value`), 'nueva');
      assert.equal(readGit(repo, 'rev-parse', '--abbrev-ref', 'HEAD').trim(), 'main');
      assert.equal(readGit(repo, 'branch', '--list', 'nueva').trim(), '');
      await until(driver, 'the manager closed', `
        document.querySelector('.branch-manager button[aria-label="Cerrar ramas"]')?.click();
        return !document.querySelector('.branch-manager');`);
    }
  } finally {
    await driver.quit();
  }
}

async function cloneFailures() {
  const { base, repo } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  const clones = scratchDir('clones-');
  try {
    for (const [width, height, percent] of CONFIGURATIONS) {
      const at = `${width}×${height}, ${percent} %`;
      await setZoom(driver, percent);
      await setWindowSize(driver, width, height);
      for (const attempt of [
        { url: repo, destination: join(base, 'no-existe'), lines: ['No se pudo clonar el repositorio.', 'La carpeta elegida no existe o no es un directorio.'], shot: 'destination' },
        {
          url: join(base, 'nada'),
          destination: clones,
          lines: ['No se pudo clonar el repositorio.', `No hay ningún repositorio en «${join(base, 'nada')}», o no tienes acceso a él.`],
          words: /fatal: repository '.*nada' does not exist/,
          shot: 'source',
        },
      ]) {
        await closeCards(driver);
        await openCloneDialog(driver);
        const typed = [await enterValue(driver, '#clone-url', attempt.url), await enterValue(driver, '#clone-destination', attempt.destination)];
        assert.deepEqual(typed, [attempt.url, attempt.destination]);
        // The form's top in sight, as it opens: the failure comes below its fields.
        await driver.execute(`document.querySelector('.repository-action-modal.clone .repository-action-body').scrollTop = 0`);
        await until(driver, 'Clonar repositorio', `
          const button = Array.from(document.querySelectorAll('.repository-action-modal.clone button')).find((b) => b.textContent.trim() === 'Clonar repositorio');
          if (!button || button.disabled) return false;
          button.click();
          return true;`);
        await checkFailure(driver, {
          dialog: '.repository-action-modal.clone',
          at,
          lines: attempt.lines,
          words: attempt.words,
          shot: `dialog-failure-clone-${attempt.shot}-${width}x${height}-${percent}`,
        });
        assert.equal(await driver.execute(`return document.querySelector('#clone-url').value`), attempt.url);
        await until(driver, 'the clone dialog closed', `
          document.querySelector('.repository-action-modal.clone button[aria-label="Cerrar"]')?.click();
          return !document.querySelector('.repository-action-modal');`);
      }
    }
  } finally {
    await driver.quit();
  }
}

export const tests = [
  ['dialog failures: the branch manager says why «Nueva rama» failed, inside itself, at both sizes and zooms', branchManagerFailures, 180000],
  ['dialog failures: the clone dialog says why the clone failed, in sight, at both sizes and zooms', cloneFailures, 180000],
];
