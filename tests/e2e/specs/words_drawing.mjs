// How words are drawn in the real web view: a saved repository whose folder is gone (its home
// card and the path its notice shows), and the rendered Markdown's emphasis and tables, whose
// faces and borders only the web view computes.
import assert from 'node:assert/strict';
import { mkdirSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, saveScreenshot, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';

function repository(base, name, files) {
  const folder = join(base, name);
  mkdirSync(folder, { recursive: true });
  git(folder, 'init', '-q', '-b', 'main');
  for (const [file, text] of Object.entries(files)) writeFileSync(join(folder, file), text);
  git(folder, 'add', '.');
  git(folder, 'commit', '-q', '-m', `Inicio de ${name}`);
  return folder;
}

// Opens the home view afresh, where the recent cards are read again.
async function reloadHome(driver, cards) {
  await driver.execute('location.reload()');
  await until(driver, `${cards} recent cards`, `return document.querySelectorAll('.recent-card-main').length === arguments[0]`, [cards]);
}

async function goneRepositoryCardAndNotice() {
  const base = scratchDir('words_gone_');
  // A path longer than the notice is wide, whose names give no place to break a line.
  const deep = join(base, 'proyectosdeclientes', 'empresaconnombrelargo', 'departamentodefinanzas');
  const here = repository(base, 'aqui', { 'README.md': '# aqui\n' });
  const gone = repository(deep, 'informesanuales', { 'README.md': '# ido\n' });
  const driver = await startMain(freshEnv());
  try {
    for (const [path, name] of [[here, 'aqui'], [gone, 'informesanuales']])
      assert.ok((await driver.invoke('remember_repository', { path, name })).ok);
    renameSync(gone, `${gone}movido`);
    await reloadHome(driver, 2);

    // The card of the moved folder says so before it is clicked; the other card does not.
    const marks = () => driver.execute(`return Array.from(document.querySelectorAll('.recent-card')).map((card) =>
      [card.querySelector('.recent-card-name').textContent, card.querySelector('.recent-card-unavailable')?.textContent ?? '']).sort()`);
    await until(driver, 'the moved folder marked', `return !!document.querySelector('.recent-card-unavailable')`);
    assert.deepEqual(await marks(), [['aqui', ''], ['informesanuales', 'No disponible']]);
    await saveScreenshot(driver, 'words-gone-card');

    // Opening it anyway: the notice names the path, whole in its title. The text runs to the
    // clamp's last line, which ends in "…", and never past the card's edge, where it would be
    // cut without one.
    await driver.execute(`Array.from(document.querySelectorAll('.recent-card-main')).find((card) => card.textContent.includes('informesanuales')).click()`);
    await until(driver, 'the notice with the path', `return document.querySelector('.toast-card.is-error .toast-message')?.textContent === arguments[0]`, [gone]);
    const shown = await driver.execute(`const message = document.querySelector('.toast-card.is-error .toast-message');
      return { title: message.title, sideways: message.scrollWidth - message.clientWidth, below: message.scrollHeight - message.clientHeight };`);
    await saveScreenshot(driver, 'words-gone-notice');
    assert.equal(shown.title, gone);
    assert.ok(shown.sideways <= 0 && shown.below > 0, JSON.stringify(shown));
    assert.deepEqual(await marks(), [['aqui', ''], ['informesanuales', 'No disponible']]);
  } finally {
    await driver.quit();
  }
}

const MARKDOWN_BEFORE = '# Notas\n\nTexto inicial.\n';
const MARKDOWN_AFTER = `# Notas

Texto inicial con _cursiva_ y **negrita**.

| Nombre | Valor |
| --- | ---: |
| uno | 1 |
| dos | 2 |
`;

async function renderedMarkdownWords() {
  const base = scratchDir('words-markdown-');
  const repo = repository(base, 'notas', { 'README.md': MARKDOWN_BEFORE });
  writeFileSync(join(repo, 'README.md'), MARKDOWN_AFTER);
  const driver = await startMain(freshEnv());
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'notas' })).ok);
    await reloadHome(driver, 1);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar')`);
    await until(driver, 'the working-tree entry', `
      const entry = document.querySelector('.history-wip')?.closest('[role=option]');
      entry?.click();
      return entry?.getAttribute('aria-selected') === 'true';`);
    await until(driver, 'README.md in the diff window', `
      document.querySelector('.working-tree-panel button[title="README.md"]')?.click();
      return !!document.querySelector('.diff-modal');`);
    await until(driver, 'the rendered view', `
      const button = Array.from(document.querySelectorAll('.diff-modal button')).find((b) => b.textContent.trim() === 'Vista renderizada' && !b.disabled);
      button?.click();
      return !!document.querySelector('.diff-modal .rendered-diff-body td');`);

    const drawn = await driver.execute(`const body = document.querySelector('.diff-modal .rendered-diff-body');
      const em = body.querySelector('em');
      const style = getComputedStyle(em);
      const cell = getComputedStyle(body.querySelector('td'));
      const head = getComputedStyle(body.querySelector('th'));
      return {
        text: em.textContent,
        fontStyle: style.fontStyle,
        synthesis: style.getPropertyValue('font-synthesis-style') || style.getPropertyValue('font-synthesis'),
        cellBorder: [cell.borderTopStyle, parseFloat(cell.borderTopWidth), cell.borderLeftStyle, parseFloat(cell.borderLeftWidth)],
        headBorder: [head.borderBottomStyle, parseFloat(head.borderBottomWidth)],
        padding: [parseFloat(cell.paddingTop), parseFloat(cell.paddingLeft)],
        collapse: getComputedStyle(body.querySelector('table')).borderCollapse,
        rightAligned: getComputedStyle(body.querySelectorAll('td')[1]).textAlign,
      };`);
    await saveScreenshot(driver, 'words-markdown');
    assert.equal(drawn.text, 'cursiva');
    assert.equal(drawn.fontStyle, 'italic');
    // The page draws no face it lacks; the rendered Markdown slants the upright one.
    assert.match(drawn.synthesis, /^(auto|.*\bstyle\b.*)$/, JSON.stringify(drawn));
    assert.deepEqual(drawn.cellBorder.map((value) => (typeof value === 'number' ? value >= 1 : value)), ['solid', true, 'solid', true]);
    assert.deepEqual(drawn.headBorder.map((value) => (typeof value === 'number' ? value >= 1 : value)), ['solid', true]);
    assert.ok(drawn.padding[0] >= 3 && drawn.padding[1] >= 6, JSON.stringify(drawn));
    assert.equal(drawn.collapse, 'collapse');
    assert.equal(drawn.rightAligned, 'right');
  } finally {
    await driver.quit();
  }
}

export const tests = [
  ['words: a saved repository whose folder is gone, on its card and in its notice', goneRepositoryCardAndNotice],
  ['words: the rendered Markdown draws emphasis in italics and tables with borders', renderedMarkdownWords],
];
