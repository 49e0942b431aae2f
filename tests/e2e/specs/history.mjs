// The history: the commit graph of a repository with branches and a merge,
// the detail of a selected commit, a file's diff, the PNG and PDF previews,
// and a comparison of two branch tips.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, saveScreenshot, startMain } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

// A 2 × 2 PNG (red, green / blue, white).
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGP4z8DAAMIM/4EAAB/uBfsL2WiLAAAAAElFTkSuQmCC',
  'base64',
);

// A one-page PDF written by hand, with a correct cross-reference table.
function minimalPdf() {
  const content = 'BT /F1 18 Tf 20 40 Td (Hola Tarnwick) Tj ET';
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 240 100] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  let text = '%PDF-1.4\n';
  const offsets = [];
  objects.forEach((body, index) => {
    offsets.push(Buffer.byteLength(text));
    text += `${index + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = Buffer.byteLength(text);
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) text += `${String(offset).padStart(10, '0')} 00000 n \n`;
  text += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(text, 'latin1');
}

function fixtureRepository() {
  const repo = join(scratchDir('history-'), 'historia');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  writeFileSync(join(repo, 'README.md'), '# Historia\n');
  writeFileSync(join(repo, 'notas.txt'), 'uno\ndos\ntres\n');
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  git(repo, 'checkout', '-q', '-b', 'feature');
  writeFileSync(join(repo, 'feature.txt'), 'trabajo\n');
  git(repo, 'add', 'feature.txt');
  git(repo, 'commit', '-q', '-m', 'Trabajo en feature');
  git(repo, 'checkout', '-q', 'main');
  writeFileSync(join(repo, 'README.md'), '# Historia\n\nCon cambios en main.\n');
  git(repo, 'commit', '-q', '-am', 'Cambio en main');
  git(repo, 'merge', '-q', '--no-ff', '-m', 'Merge feature', 'feature');
  mkdirSync(join(repo, 'docs'));
  git(repo, 'mv', 'notas.txt', 'docs/notas.txt');
  git(repo, 'commit', '-q', '-m', 'Renombra notas');
  writeFileSync(join(repo, 'imagen.png'), PNG);
  git(repo, 'add', 'imagen.png');
  git(repo, 'commit', '-q', '-m', 'Añade imagen');
  writeFileSync(join(repo, 'manual.pdf'), minimalPdf());
  git(repo, 'add', 'manual.pdf');
  git(repo, 'commit', '-q', '-m', 'Añade PDF');
  return repo;
}

const rowBySubject = (subject) =>
  `Array.from(document.querySelectorAll('.history-row[data-hash]')).find((row) => row.querySelector('.history-subject')?.textContent === ${JSON.stringify(subject)})`;

async function selectRow(driver, subject) {
  await driver.execute(`${rowBySubject(subject)}.click()`);
  await waitFor(`the detail of «${subject}»`, () =>
    driver.execute(`return document.querySelector('.commit-detail-subject')?.textContent === arguments[0]`, [subject]));
}

async function openFileDiff(driver, path) {
  await driver.execute(`document.querySelector(arguments[0]).click()`, [`button[aria-label="Ver diferencias de ${path}"]`]);
  await waitFor(`the diff modal of ${path}`, () => driver.execute(`return !!document.querySelector('.diff-modal')`));
}

const closeDiff = async (driver) => {
  await driver.execute(`document.querySelector('button[aria-label="Cerrar diferencia"]').click()`);
  await waitFor('the diff modal to close', () => driver.execute(`return !document.querySelector('.diff-modal')`));
};

async function contextMenuItem(driver, subject, label) {
  await driver.execute(
    `const row = ${rowBySubject(subject)};
     const box = row.getBoundingClientRect();
     row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + 10 }));`,
  );
  await waitFor(`the menu item ${label}`, () =>
    driver.execute(`return Array.from(document.querySelectorAll('[role=menuitem]')).some((item) => item.textContent.startsWith(arguments[0]) && !item.disabled)`, [label]));
  await driver.execute(`Array.from(document.querySelectorAll('[role=menuitem]')).find((item) => item.textContent.startsWith(arguments[0])).click()`, [label]);
}

async function historyGraphDetailDiffPreviewsAndComparison() {
  const repo = fixtureRepository();
  const driver = await startMain(freshEnv());
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'historia' })).ok);
    await driver.execute('location.reload()');
    await waitFor('the recent card', () => driver.execute(`return document.querySelectorAll('.recent-card-main').length === 1`));
    await driver.execute(`document.querySelector('.recent-card-main').click()`);

    // The history shows every commit with its graph cell; the merge carries a ring.
    await waitFor('the history rows', () => driver.execute(`return document.querySelectorAll('.history-row[data-hash]').length === 7`));
    // The first reading lists the newest commits by date, and the full walk then puts them in the
    // graph's order, HEAD's commit first; until it has, commits made within one second (as here)
    // keep the order Git takes their branches in, feature's tip first.
    await waitFor("HEAD's chip on the first row", () =>
      driver.execute(`return !!document.querySelector('.history-row[data-hash]')?.querySelector('.ref-chip.is-head')`));
    const graph = await driver.execute(`return {
      rails: document.querySelectorAll('.history-row .commit-graph-rail').length,
      lines: document.querySelectorAll('.history-row .commit-graph-rail path').length,
      rings: document.querySelectorAll('.history-row .graph-ring').length,
      count: document.querySelector('.history-count').textContent,
      head: Array.from(document.querySelectorAll('.history-row[data-hash]'))[0].querySelector('.ref-chip.is-head')?.textContent,
    }`);
    assert.equal(graph.rails, 7);
    assert.ok(graph.lines >= 8, `graph lines: ${graph.lines}`);
    assert.equal(graph.rings, 1);
    assert.equal(graph.count, '7 de 7 commits');
    assert.equal(graph.head, 'main');
    await saveScreenshot(driver, 'history-graph');

    // The HEAD commit is selected after opening; choosing another shows its detail and files.
    await selectRow(driver, 'Renombra notas');
    await waitFor('the renamed file', () => driver.execute(`return document.querySelector('.commit-detail-files')?.textContent.includes('desde notas.txt')`));
    await openFileDiff(driver, 'docs/notas.txt');
    await waitFor('the diff rows', () => driver.execute(`return document.querySelectorAll('.diff-modal .diff-row').length > 0`));
    assert.ok(await driver.execute(`return document.querySelector('.diff-modal').textContent.includes('Base ')`));
    await saveScreenshot(driver, 'history-diff');
    await closeDiff(driver);

    // The PNG preview: the new image beside its missing older version.
    await selectRow(driver, 'Añade imagen');
    await openFileDiff(driver, 'imagen.png');
    await waitFor('the PNG preview', () =>
      driver.execute(`const image = document.querySelector('.diff-modal img[alt="Imagen: Después"]'); return !!image && image.complete && image.naturalWidth === 2`));
    assert.ok(await driver.execute(`return document.querySelector('.diff-modal').textContent.includes('El archivo no existe en esta versión.')`));
    assert.ok(await driver.execute(`return document.querySelector('.diff-modal img').src.startsWith('blob:')`));
    await saveScreenshot(driver, 'history-png');
    await closeDiff(driver);

    // The PDF preview: pdf.js draws the only page from the embedded worker and fonts.
    await selectRow(driver, 'Añade PDF');
    await openFileDiff(driver, 'manual.pdf');
    await waitFor('the PDF page', () =>
      driver.execute(`const modal = document.querySelector('.diff-modal');
        const canvas = modal?.querySelector('canvas.pdf-canvas');
        return !!canvas && canvas.width > 0 && modal.textContent.includes('Página 1 de 1') && !modal.textContent.includes('Cargando página')`));
    const pdf = await driver.execute(`const canvas = document.querySelector('.diff-modal canvas.pdf-canvas');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let dark = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] < 128 && data[i + 3] > 0) dark++;
      return { width: canvas.width, dark, error: document.querySelector('.diff-modal .preview-note.is-error')?.textContent ?? null }`);
    assert.equal(pdf.error, null);
    assert.equal(pdf.width, 300);
    assert.ok(pdf.dark > 20, `dark pixels of the drawn text: ${pdf.dark}`);
    await saveScreenshot(driver, 'history-pdf');
    await closeDiff(driver);

    // Comparing the tips of feature and main: mark one, compare with the other.
    await contextMenuItem(driver, 'Trabajo en feature', 'Marcar para comparar');
    await waitFor('the base chip', () => driver.execute(`return !!document.querySelector('.history-compare-base')`));
    await contextMenuItem(driver, 'Añade PDF', 'Comparar con ');
    await waitFor('the comparison', () =>
      driver.execute(`const view = document.querySelector('.comparison-view'); return !!view && view.querySelectorAll('.comparison-card').length === 3`));
    const comparison = await driver.execute(`const view = document.querySelector('.comparison-view');
      return { cards: Array.from(view.querySelectorAll('.comparison-card strong')).map((n) => n.textContent), files: view.querySelectorAll('.comparison-files li').length }`);
    assert.deepEqual(comparison.cards, ['0', '5', '4']);
    assert.equal(comparison.files, 4);
    await saveScreenshot(driver, 'history-comparison');
    await driver.execute(`document.querySelector('button[aria-label="Cerrar comparación"]').click()`);
    await waitFor('the comparison to close', () => driver.execute(`return !document.querySelector('.comparison-view')`));
  } finally {
    await driver.quit();
  }
}

// A clone whose remote moved on after the last pull: origin/main three commits ahead of main and
// origin/feature two commits on top of the merge below HEAD, both fetched; a file changed.
function remoteAheadRepository() {
  const root = scratchDir('history-remote-');
  const origin = join(root, 'origin.git');
  const repo = join(root, 'local');
  const other = join(root, 'other');
  git(root, 'init', '-q', '--bare', '-b', 'main', origin);
  git(root, 'clone', '-q', `file://${origin}`, repo);
  // Commits an hour apart, so that the order of the history does not hang on the clock.
  let time = 1_700_000_000;
  const dated = (dir, ...args) => {
    time += 3600;
    const date = `@${time} +0000`;
    execFileSync('git', ['-c', 'user.name=Tarnwick', '-c', 'user.email=dev@tarnwick.invalid', ...args],
      { cwd: dir, stdio: 'ignore', env: { ...process.env, GIT_AUTHOR_DATE: date, GIT_COMMITTER_DATE: date } });
  };
  const change = (dir, file, text, message) => {
    writeFileSync(join(dir, file), text);
    git(dir, 'add', file);
    dated(dir, 'commit', '-q', '-m', message);
  };
  git(repo, 'symbolic-ref', 'HEAD', 'refs/heads/main');
  change(repo, 'a.txt', 'a\n', 'Inicio');
  change(repo, 'b.txt', 'b\n', 'Base');
  git(repo, 'checkout', '-q', '-b', 'side');
  change(repo, 's.txt', 's\n', 'Lado');
  git(repo, 'checkout', '-q', 'main');
  dated(repo, 'merge', '-q', '--no-ff', '-m', 'Merge side', 'side');
  change(repo, 'h.txt', 'h\n', 'Cabeza local');
  git(repo, 'push', '-q', 'origin', 'main');
  git(root, 'clone', '-q', `file://${origin}`, other);
  for (const n of [1, 2, 3]) change(other, `r${n}.txt`, `${n}\n`, `Remoto ${n}`);
  git(other, 'push', '-q', 'origin', 'main');
  git(other, 'checkout', '-q', '-b', 'feature', 'HEAD~4');
  for (const n of [1, 2]) change(other, `p${n}.txt`, `${n}\n`, `Propuesta ${n}`);
  git(other, 'push', '-q', 'origin', 'feature');
  git(repo, 'fetch', '-q', 'origin');
  writeFileSync(join(repo, 'a.txt'), 'a cambiado\n');
  return repo;
}

// Each row's rail as the page draws it: the x positions where its lines meet the row's top and
// bottom edges, the working-tree line apart, and the tip markers of remote branches.
const RAIL_EDGES = `return Array.from(document.querySelectorAll('.history-row[data-hash]')).map((row) => {
  const edges = { top: [], bottom: [], worktree: [], tips: [], head: !!row.querySelector('.ref-chip.is-head'),
    remote: row.classList.contains('is-remote-pending'), subject: row.querySelector('.history-subject').textContent };
  for (const path of row.querySelectorAll('.commit-graph-rail path')) {
    const n = path.getAttribute('d').match(/-?[0-9.]+/g).map(Number);
    if (path.classList.contains('is-worktree')) { edges.worktree.push(path.getAttribute('d')); continue; }
    if (n[1] === 0) edges.top.push(n[0]);
    if (n[n.length - 1] === 100) edges.bottom.push(n[n.length - 2]);
  }
  for (const tip of row.querySelectorAll('.graph-tip')) edges.tips.push(parseFloat(tip.style.left));
  const sort = (xs) => [...new Set(xs)].sort((a, b) => a - b);
  return { ...edges, top: sort(edges.top), bottom: sort(edges.bottom) };
})`;

async function historyGraphWithRemoteBranchesAhead() {
  const repo = remoteAheadRepository();
  const driver = await startMain(freshEnv());
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'remoto' })).ok);
    await driver.execute('location.reload()');
    await waitFor('the recent card', () => driver.execute(`return document.querySelectorAll('.recent-card-main').length === 1`));
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await waitFor('the history rows', () => driver.execute(`return document.querySelectorAll('.history-row[data-hash]').length === 10`));
    await waitFor('the working-tree entry', () => driver.execute(`return !!document.querySelector('.history-row.is-worktree')`));
    const rows = await driver.execute(RAIL_EDGES);

    // The five remote-only commits come first, in remote lanes; HEAD's row follows them.
    const headRow = rows.findIndex((row) => row.head);
    assert.equal(headRow, 5, JSON.stringify(rows.map((row) => row.subject)));
    assert.deepEqual(rows.map((row) => row.remote), [true, true, true, true, true, false, false, false, false, false]);
    assert.equal(await driver.execute(`return document.querySelector('.history-pending')?.textContent ?? ''`), '3 commits de origin/main sin integrar');

    // Every line leaving a row goes on in the next one; only a remote tip starts a line of its own.
    rows.forEach((row, index) => {
      const above = index === 0 ? [] : rows[index - 1].bottom;
      const top = row.top.filter((x) => above.includes(x) || !row.tips.includes(x));
      assert.deepEqual(top, above, `row ${index} «${row.subject}»: ${JSON.stringify({ above, top: row.top, tips: row.tips })}`);
    });
    assert.deepEqual(rows[rows.length - 1].bottom, []);

    // The working-tree line runs straight down HEAD's column (the first) to HEAD's dot, no further.
    rows.forEach((row, index) => {
      const expected = index < headRow ? ['M 10 0 L 10 100'] : index === headRow ? ['M 10 0 L 10 48'] : [];
      assert.deepEqual(row.worktree, expected, `worktree line in row ${index}`);
    });
    await saveScreenshot(driver, 'history-remote-ahead');
  } finally {
    await driver.quit();
  }
}

export const tests = [
  ['history: graph, detail, diff, previews and comparison', historyGraphDetailDiffPreviewsAndComparison, 150000],
  ['history: graph with remote branches ahead of HEAD', historyGraphWithRemoteBranchesAhead, 90000],
];
