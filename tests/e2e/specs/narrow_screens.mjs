// Narrow and low windows (1180 × 760 and 1024 × 700, at 100 and 140 % zoom): the changes review
// keeps some lines of its diff beside the open terminal, or says why it is hidden, and shows them
// again once the terminal is collapsed; the history's short hash stays clear of the graph, its
// subjects keep about sixteen characters in sight and its branch labels eight.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, openRemembered, painted, pressKey, problemsWhenSettled, saveScreenshot, setWindowSize, setZoom, showView, startMain, until } from '../main_window.mjs';
import { divergedCloneWithMerges } from '../repositories.mjs';
import { scratchDir } from '../scratch.mjs';

const CASES = [
  [1180, 760, 100],
  [1024, 700, 100],
  [1180, 760, 140],
  [1024, 700, 140],
];

const codeLines = (changed) =>
  Array.from({ length: 40 }, (_, i) => (changed && i % 2 === 0 ? `const valor${i} = ${i * 2}; // cambiado` : `const valor${i} = ${i};`)).join('\n') + '\n';

// A clone on main with a history of merged branches and long subjects, a commit of its own and
// one of its remote's (the graph keeps several lanes), short hashes of nine characters as in a
// larger repository; in the working tree one file with a long change and a few new files.
function fixture() {
  const repo = divergedCloneWithMerges(scratchDir('narrow-'), 'estrecha', {
    first: ['calculo.js', codeLines(false), 'Inicio del proyecto con su estructura básica'],
    remoteSubject: 'Cambio remoto de la documentación',
    localSubject: 'Cambio local sin publicar todavía',
  });
  git(repo, 'config', 'core.abbrev', '9');
  writeFileSync(join(repo, 'calculo.js'), codeLines(true));
  for (const name of ['logotipo.svg', 'numeros.txt', 'presupuesto.md', 'resumen.txt']) writeFileSync(join(repo, name), `${name}\n`);
  return repo;
}

const openRepository = (driver, repo) => openRemembered(driver, repo, 'estrecha');

// Page code: shownChars(element), how many leading characters of the element's one-line text
// its box shows: the text laid out in the element's font, compared with the element's width,
// less the ellipsis when the text does not fit whole.
const SHOWN_CHARS = `const shownChars = (element) => {
    const text = element.textContent;
    const probe = document.createElement('span');
    probe.style.cssText = 'position: absolute; white-space: pre; visibility: hidden';
    element.parentElement.appendChild(probe);
    const widthOf = (value) => {
      probe.textContent = value;
      return probe.getBoundingClientRect().width;
    };
    let width = element.getBoundingClientRect().width;
    if (widthOf(text) > width + 0.5 && getComputedStyle(element).textOverflow === 'ellipsis') width -= widthOf('…');
    let n = 0;
    while (n < text.length && widthOf(text.slice(0, n + 1)) <= width + 0.5) n++;
    probe.remove();
    return n;
  };`;

// The changes view with a file under review and the terminal open: at least three lines of the
// diff in sight inside the review, or a notice in the review's place that says it is hidden;
// the file names in the lists readable (whole, or at least ten characters).
const REVIEW_PROBLEMS = `
  ${SHOWN_CHARS}
  const problems = [];
  const notice = Array.from(document.querySelectorAll('.changes-review .review-hidden')).find((element) => element.getClientRects().length > 0);
  const clip = (rect, box) => ({ left: Math.max(rect.left, box.left), top: Math.max(rect.top, box.top), right: Math.min(rect.right, box.right), bottom: Math.min(rect.bottom, box.bottom) });
  if (notice) {
    // Every line of its text inside the review's box and not covered.
    const review = document.querySelector('.changes-review').getBoundingClientRect();
    const range = document.createRange();
    range.selectNodeContents(notice);
    for (const line of range.getClientRects()) {
      const whole = line.top >= review.top - 0.5 && line.bottom <= review.bottom + 0.5 && line.left >= review.left - 0.5 && line.right <= review.right + 0.5;
      if (!whole || !notice.contains(document.elementFromPoint((line.left + line.right) / 2, (line.top + line.bottom) / 2))) {
        problems.push('the notice of the hidden review is not in sight');
        break;
      }
    }
    if (!/terminal/i.test(notice.textContent)) problems.push('the notice "' + notice.textContent + '" does not say how to show the review');
  } else {
    let box = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
    const review = document.querySelector('.changes-review');
    if (!review?.querySelector('.review-pane')) return ['no review open'];
    box = clip(review.getBoundingClientRect(), box);
    const rows = Array.from(review.querySelectorAll('.diff-row:not(.is-hunk):not(.is-meta)'));
    const inSight = rows.filter((row) => {
      let r = row.getBoundingClientRect();
      for (let up = row.parentElement; up && up !== review; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (style.overflowY !== 'visible' || style.overflowX !== 'visible') r = clip(r, up.getBoundingClientRect());
      }
      r = clip(r, box);
      if (r.bottom - r.top < row.getBoundingClientRect().height - 1 || r.right <= r.left) return false;
      const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      return row.contains(hit);
    });
    if (inSight.length < 3) problems.push('the review shows ' + inSight.length + ' lines of its diff (' + Math.round(box.bottom - box.top) + ' px high)');
  }
  const lists = document.querySelector('.changes-lists').getBoundingClientRect();
  const names = Array.from(document.querySelectorAll('.changes-column .file-row .file-name')).filter((name) => {
    const r = name.getBoundingClientRect();
    return r.top >= lists.top - 0.5 && r.bottom <= lists.bottom + 0.5 && r.height > 0;
  });
  if (names.length === 0) problems.push('no file name in sight');
  for (const name of names) {
    const shown = shownChars(name);
    if (shown < Math.min(10, name.textContent.length)) problems.push('the file name "' + name.textContent + '" shows ' + shown + ' characters');
  }
  return problems;`;

// The history rows in sight: the short hash whole and left of the graph's cell, each subject
// with at least sixteen characters shown and each reference with `labelChars` (or its whole name).
const historyProblems = (labelChars) => `
  ${SHOWN_CHARS}
  const problems = [];
  const list = document.querySelector('.history-list').getBoundingClientRect();
  const rows = Array.from(document.querySelectorAll('.history-row[data-hash]')).filter((row) => {
    const r = row.getBoundingClientRect();
    return r.top >= list.top && r.bottom <= list.bottom;
  });
  const scroller = document.querySelector('.history-list');
  if (scroller.scrollWidth > scroller.clientWidth + 1) problems.push('the history list scrolls sideways by ' + (scroller.scrollWidth - scroller.clientWidth) + ' px');
  if (rows.length < 2) problems.push('only ' + rows.length + ' history rows in sight');
  for (const row of rows) {
    const hash = row.querySelector('.history-hash');
    const graph = row.querySelector('.history-cell-graph').getBoundingClientRect();
    const range = document.createRange();
    range.selectNodeContents(hash);
    const text = range.getBoundingClientRect();
    if (text.right > graph.left + 0.5) problems.push('the hash ' + hash.textContent + ' ends at ' + Math.round(text.right) + ', past the graph\\'s left edge ' + Math.round(graph.left));
    const cell = row.querySelector('.history-cell-refs').getBoundingClientRect();
    if (text.left < cell.left - 0.5) problems.push('the hash ' + hash.textContent + ' starts left of its cell');
    const subject = row.querySelector('.history-subject');
    const shown = shownChars(subject);
    if (shown < Math.min(16, subject.textContent.length)) problems.push('the subject "' + subject.textContent + '" shows ' + shown + ' characters');
    for (const label of row.querySelectorAll('.ref-chip-label')) {
      const part = shownChars(label);
      if (part < Math.min(${labelChars}, label.textContent.length)) problems.push('the reference "' + label.textContent + '" shows ' + part + ' characters');
    }
  }
  return [...new Set(problems)];`;

// The problems the script finds once the layout has settled, each named with `what`.
async function problemsOf(driver, what, script) {
  return (await problemsWhenSettled(driver, what, script)).map((problem) => `${what}: ${problem}`);
}

async function narrowScreens(cases) {
  const repo = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  const problems = [];
  try {
    await openRepository(driver, repo);
    for (const [width, height, percent] of cases) {
      const at = `${width}×${height} at ${percent} %`;
      const name = `${width}x${height}-${percent}`;
      await setZoom(driver, percent);
      await setWindowSize(driver, width, height);

      await showView(driver, 'Historial');
      await until(driver, 'the history rows', `return document.querySelectorAll('.history-row[data-hash]').length > 5`);
      await painted(driver);
      await saveScreenshot(driver, `narrow-history-${name}`);
      // At 100 % a reference keeps about eight characters in sight; zoomed in, where the subject
      // takes the room first, it keeps a readable start.
      problems.push(...(await problemsOf(driver, `the history at ${at}`, historyProblems(percent === 100 ? 8 : 3))));

      await showView(driver, 'Cambios');
      await until(driver, 'the review of calculo.js', `
        if (!document.querySelector('.changes-review .review-pane')) document.querySelector('.changes-column button[title="calculo.js"]')?.click();
        return !!document.querySelector('.changes-review .review-pane .diff-row');`);
      await driver.execute(`document.activeElement?.blur()`);
      await pressKey(driver, 'j', { ctrlKey: true });
      await until(driver, 'the terminal', `return !!document.querySelector('.terminal-dock .terminal-panel')`);
      await painted(driver);
      await saveScreenshot(driver, `narrow-review-terminal-${name}`);
      problems.push(...(await problemsOf(driver, `the review beside the terminal at ${at}`, REVIEW_PROBLEMS)));
      // Collapsed, the terminal gives the review back: no note, and lines of its diff in sight
      // once the review is scrolled to its end, as the wheel does where it is this low.
      await driver.execute(`document.querySelector('.terminal-panel button[aria-label="Contraer terminal"]').click()`);
      await until(driver, `the diff beside the collapsed terminal at ${at}`, `
        const notice = document.querySelector('.changes-review .review-hidden');
        const host = document.querySelector('.changes-review');
        if (!host?.querySelector('.review-pane') || (notice && notice.getClientRects().length > 0)) return false;
        host.scrollTop = host.scrollHeight;
        const box = host.getBoundingClientRect();
        const inSight = Array.from(host.querySelectorAll('.review-pane .diff-row')).filter((row) => {
          const r = row.getBoundingClientRect();
          return r.height > 0 && r.top >= box.top - 0.5 && r.bottom <= Math.min(box.bottom, innerHeight) + 0.5;
        });
        return inSight.length >= 3;`);
      await painted(driver);
      await saveScreenshot(driver, `narrow-review-terminal-collapsed-${name}`);
      await driver.execute(`document.querySelector('.terminal-panel button[aria-label="Cerrar terminal"]').click()`);
      await until(driver, 'the terminal closed', `return !document.querySelector('.terminal-dock')`);
      // Without the terminal the review shows its diff again.
      await until(driver, 'the diff back in the review', `
        const notice = document.querySelector('.changes-review .review-hidden');
        return (!notice || notice.getClientRects().length === 0) && !!document.querySelector('.changes-review .review-pane .diff-row')?.getClientRects().length;`);
      await driver.execute(`document.querySelector('.changes-review button[aria-label="Cerrar revisión"]')?.click()`);
    }
    assert.deepEqual(problems, []);
  } catch (error) {
    await saveScreenshot(driver, 'narrow-failure');
    throw error;
  } finally {
    await driver.quit();
  }
}

export const tests = [['narrow screens: the review beside the terminal, the history columns', () => narrowScreens(CASES), 300000]];
