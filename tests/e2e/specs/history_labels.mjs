// The history's branch labels at 1024 × 700 and 1180 × 760, 100 and 140 % zoom: every label in
// sight reads whole or at least its first eight characters before its ellipsis, and the subjects
// beside them keep their first twelve.
import assert from 'node:assert/strict';

import { freshEnv } from '../app.mjs';
import { git, openRemembered, saveScreenshot, setWindowSize, setZoom, showView, startMain, until } from '../main_window.mjs';
import { divergedCloneWithMerges } from '../repositories.mjs';
import { scratchDir } from '../scratch.mjs';

// Zoom only grows (setZoom presses «+»).
const CONFIGURATIONS = [[1024, 700, 100], [1180, 760, 100], [1024, 700, 140], [1180, 760, 140]];

// A clone whose history carries long branch names beside "main", "origin/main" and "origin/HEAD".
function fixture() {
  const repo = divergedCloneWithMerges(scratchDir('labels-'), 'etiquetas', {
    first: ['a.txt', 'inicio\n', 'Inicio del proyecto con su estructura'],
    remoteSubject: 'Cambio remoto',
    localSubject: 'Cambio local sin publicar',
  });
  git(repo, 'branch', 'funcionalidad/pantalla-de-inicio');
  git(repo, 'branch', 'recoger-notas', 'HEAD~1');
  // As a clone of a remote with commits has it: "origin/HEAD" beside "origin/main".
  git(repo, 'remote', 'set-head', 'origin', 'main');
  return repo;
}

// Page code: the width `text` takes in `element`'s font, and the width of the element's text's
// first `count` characters.
const FIRST_CHARACTERS = `const widthOf = (element, text) => {
    const probe = document.createElement('span');
    probe.textContent = text;
    probe.style.cssText = 'position: absolute; white-space: pre; visibility: hidden';
    element.parentElement.appendChild(probe);
    const width = probe.getBoundingClientRect().width;
    probe.remove();
    return width;
  };
  const firstCharacters = (element, count) => widthOf(element, element.textContent.slice(0, count));`;

// Page code: the labels and subjects of the rows in sight that show too little of themselves.
const CUT = `${FIRST_CHARACTERS}
  const problems = [];
  const list = document.querySelector('.history-list').getBoundingClientRect();
  const rows = Array.from(document.querySelectorAll('.history-row[data-hash]')).filter((row) => {
    const r = row.getBoundingClientRect();
    return r.top >= list.top && r.bottom <= list.bottom;
  });
  let labels = 0;
  for (const row of rows) {
    for (const label of row.querySelectorAll('.ref-chip-label')) {
      labels += 1;
      const whole = label.scrollWidth <= label.clientWidth + 0.5;
      // A cut label ends in its ellipsis: the name's characters take the rest.
      const shown = label.getBoundingClientRect().width - widthOf(label, '…');
      if (!whole && shown + 0.5 < firstCharacters(label, 8)) problems.push('the label «' + label.textContent + '» shows ' + Math.round(shown) + ' px of its name beside the ellipsis, less than its first 8 characters');
    }
    const subject = row.querySelector('.history-subject');
    if (subject.getBoundingClientRect().width + 0.5 < firstCharacters(subject, 12)) problems.push('the subject «' + subject.textContent + '» shows less than its first 12 characters');
  }
  if (labels < 3) problems.push('only ' + labels + ' branch labels in sight');
  return problems;`;

async function labelsAtEverySize() {
  const repo = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  const found = [];
  try {
    await openRemembered(driver, repo, 'etiquetas');
    for (const [width, height, percent] of CONFIGURATIONS) {
      await setZoom(driver, percent);
      await setWindowSize(driver, width, height);
      await showView(driver, 'Historial');
      await until(driver, 'the history rows', `return document.querySelectorAll('.history-row[data-hash] .ref-chip-label').length >= 3`);
      // The branches' rows at the top of the list.
      await driver.execute(`document.querySelector('.history-list').scrollTop = 0`);
      await saveScreenshot(driver, `history-labels-${width}x${height}-${percent}`);
      let cut = [];
      await until(driver, `the labels read at ${width}×${height}, ${percent} %`, `return (() => { ${CUT} })().length === 0`).catch(async () => {
        cut = await driver.execute(CUT);
      });
      found.push(...cut.map((problem) => `${width}×${height}, ${percent} %: ${problem}`));
    }
  } finally {
    await driver.quit();
  }
  assert.deepEqual(found, []);
}

export const tests = [['history labels: branch names and subjects readable at both sizes and zooms', labelsAtEverySize, 180000]];
