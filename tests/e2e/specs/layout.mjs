// The main window's layout at its default size (1180 × 760) and at 100, 110 and 140 % zoom:
// the top bar, the command bar, the changes review and the diff window with their split diff
// and hunk toolbar must fit the window and stay readable, also after a restart restores the zoom.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { TEXT_LINES, git, painted, saveScreenshot, setZoom, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const WIDTH = 1180;
const HEIGHT = 760;
// The split diff must show at least this many characters of a line per side before wrapping.
const MIN_COLUMN_CHARS = 30;
// Lines of the fixture this long or shorter must never wrap in the split diff.
const SHORT_LINE = 'const total = items.length + 1;';

const longLine = (n) => `export const mensaje${n} = "${'una línea muy larga que no cabe en ninguna columna '.repeat(4).trim()}";`;

// A repository on main with one file whose change has short and long lines in two hunks, and
// twenty new files: the working tree's lists are longer than the window is high.
function fixtureRepository() {
  const repo = join(scratchDir('layout-'), 'maqueta');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  const lines = (changed) =>
    Array.from({ length: 30 }, (_, i) => {
      const n = i + 1;
      if (changed && n === 3) return SHORT_LINE;
      if (changed && n === 4) return longLine(n);
      if (changed && n === 26) return SHORT_LINE;
      return n % 5 === 0 ? longLine(n) : `let valor${n} = ${n};`;
    }).join('\n') + '\n';
  writeFileSync(join(repo, 'vista.js'), lines(false));
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  writeFileSync(join(repo, 'vista.js'), lines(true));
  for (let n = 1; n <= 20; n++) writeFileSync(join(repo, `nota-${String(n).padStart(2, '0')}.txt`), `nota ${n}\n`);
  return repo;
}

// Shows the changes view with the file's split diff in the review.
async function showReview(driver) {
  await until(driver, 'the changes view', `
    const button = Array.from(document.querySelectorAll('.view-switch button')).find((b) => b.textContent.trim() === 'Cambios');
    if (button?.getAttribute('aria-pressed') !== 'true') button?.click();
    return button?.getAttribute('aria-pressed') === 'true';`);
  await until(driver, 'the split diff of vista.js in the review', `
    const review = document.querySelector('.changes-review');
    if (!review?.querySelector('.review-pane')) document.querySelector('[role=group][aria-label="Sin preparar"] button[title="vista.js"]')?.click();
    return review?.querySelectorAll('.diff-hunk .diff-table.is-split').length === 2;`);
  await painted(driver);
}

// What is wrong with the page's geometry now, as a list of sentences (empty when all fits).
// Runs in the page: every rectangle is in window pixels, after the zoom's scaling.
const LAYOUT_PROBLEMS = `
  // pane: the selector of the element that shows the diff, or null; layer: a dialog covers the frame.
  const [shortLine, minChars, pane, layer] = arguments;
  const problems = [];
  const W = window.innerWidth;
  const H = window.innerHeight;
  const describe = (element) => element.getAttribute('aria-label') || element.textContent.trim().replace(/\\s+/g, ' ').slice(0, 40) || element.className;
  const inside = (rect, box, slack = 0.5) =>
    rect.left >= box.left - slack && rect.top >= box.top - slack && rect.right <= box.right + slack && rect.bottom <= box.bottom + slack;
  const windowBox = { left: 0, top: 0, right: W, bottom: H };
  ${TEXT_LINES}

  for (const element of [document.scrollingElement, document.body, document.getElementById('root'), document.querySelector('.app-shell')]) {
    if (element && (element.scrollTop !== 0 || element.scrollLeft !== 0)) {
      problems.push(\`\${element.tagName.toLowerCase()}\${element.id ? '#' + element.id : ''}\${element.className ? '.' + element.className.split(' ')[0] : ''} is scrolled to \${element.scrollLeft},\${element.scrollTop}\`);
    }
  }
  const page = document.scrollingElement;
  if (page.scrollWidth > W || page.scrollHeight > H) problems.push(\`the page is \${page.scrollWidth}×\${page.scrollHeight}, larger than the window \${W}×\${H}\`);
  const shell = document.querySelector('.app-shell').getBoundingClientRect();
  if (Math.abs(shell.left) > 0.5 || Math.abs(shell.top) > 0.5 || Math.abs(shell.right - W) > 1 || Math.abs(shell.bottom - H) > 1) {
    problems.push(\`the shell covers \${shell.left},\${shell.top} to \${shell.right},\${shell.bottom}, not the window\`);
  }

  const topBar = document.querySelector('.top-bar');
  if (!inside(topBar.getBoundingClientRect(), windowBox)) problems.push('the top bar is clipped by the window');
  for (const button of topBar.querySelectorAll('.top-bar-brand, .top-bar-actions button')) {
    const rect = button.getBoundingClientRect();
    if (!inside(rect, windowBox)) problems.push(\`the top bar's button \${describe(button)} is outside the window\`);
    const hit = document.elementFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2);
    if (!layer && !button.contains(hit)) problems.push(\`the top bar's button \${describe(button)} is covered\`);
  }

  const bar = document.querySelector('.command-bar');
  const barRect = bar.getBoundingClientRect();
  if (!inside(barRect, windowBox)) problems.push('the command bar is outside the window');
  if (bar.scrollWidth > bar.clientWidth) problems.push(\`the command bar hides \${bar.scrollWidth - bar.clientWidth} px of its controls\`);
  for (const button of bar.querySelectorAll('button')) {
    if (!inside(button.getBoundingClientRect(), barRect)) problems.push(\`the command bar cuts its button \${describe(button)}\`);
    if (textLines(button) > 1) problems.push(\`the command bar's label \${describe(button)} wraps\`);
    for (const label of [button, ...button.querySelectorAll('span')]) {
      if (label.scrollWidth > label.clientWidth + 1) problems.push(\`the command bar's label \${describe(label)} is cut\`);
    }
  }
  const status = document.querySelector('.status-bar');
  if (status && !inside(status.getBoundingClientRect(), windowBox)) problems.push('the status bar is outside the window');

  if (pane) {
    const host = document.querySelector(pane);
    const paneRect = host.getBoundingClientRect();
    if (!inside(paneRect, windowBox)) problems.push(\`\${pane} is outside the window\`);
    const toolbars = host.querySelectorAll('.diff-hunk-toolbar');
    if (toolbars.length === 0) problems.push('the review shows no hunk toolbar');
    for (const toolbar of toolbars) {
      const buttons = Array.from(toolbar.querySelectorAll('button'));
      if (buttons.length === 0) problems.push('a hunk toolbar has no buttons');
      const tops = new Set(buttons.map((button) => Math.round(button.getBoundingClientRect().top)));
      if (tops.size > 1) problems.push('the hunk toolbar puts its buttons on more than one row');
      for (const button of buttons) {
        const rect = button.getBoundingClientRect();
        if (textLines(button) > 1) problems.push(\`the hunk button \${describe(button)} wraps\`);
        if (!inside(rect, { left: paneRect.left, top: -Infinity, right: Math.min(paneRect.right, W - 4), bottom: Infinity })) {
          problems.push(\`the hunk button \${describe(button)} is not inside the review (\${Math.round(rect.left)}..\${Math.round(rect.right)} of \${Math.round(paneRect.left)}..\${Math.round(paneRect.right)})\`);
        }
      }
    }
    const tables = host.querySelectorAll('.diff-table.is-split');
    for (const table of tables) {
      const scroller = table.closest('.diff-table-scroll');
      if (scroller.scrollWidth > scroller.clientWidth) problems.push('the split diff scrolls sideways although it wraps its lines');
      const probe = document.createElement('span');
      probe.textContent = 'M'.repeat(40);
      probe.style.whiteSpace = 'pre';
      const cell = table.querySelector('td.diff-text');
      cell.appendChild(probe);
      const charWidth = probe.getBoundingClientRect().width / 40;
      probe.remove();
      for (const text of table.querySelectorAll('td.diff-text')) {
        const style = getComputedStyle(text);
        const inner = text.getBoundingClientRect().width - (parseFloat(style.paddingLeft) + parseFloat(style.paddingRight)) * (text.getBoundingClientRect().width / text.offsetWidth);
        const chars = Math.floor(inner / charWidth);
        if (chars < minChars) {
          problems.push(\`a split diff column holds \${chars} characters, fewer than \${minChars}\`);
          break;
        }
      }
      for (const text of table.querySelectorAll('td.diff-text')) {
        if (text.textContent === shortLine && textLines(text) > 1) problems.push(\`the short line "\${shortLine}" wraps in the split diff\`);
      }
    }
    if (!Array.from(host.querySelectorAll('td.diff-text')).some((text) => text.textContent === shortLine)) problems.push('the split diff does not show the short line');
  }
  return [...new Set(problems)];`;

const problems = (driver, pane, layer) => driver.execute(LAYOUT_PROBLEMS, [SHORT_LINE, MIN_COLUMN_CHARS, pane, layer]);

async function assertFits(driver, what, pane = null, layer = false) {
  // The review draws again as the status refresh settles: read a stable layout.
  let found;
  await waitFor(`${what} to fit`, async () => {
    found = await problems(driver, pane, layer);
    return found.length === 0;
  }).catch(() => {});
  assert.deepEqual(found, [], `${what}: ${found.join('; ')}`);
}

async function layoutAtZoom(percent) {
  const repo = fixtureRepository();
  const env = freshEnv({ HOME: scratchDir('home-') });
  let driver = await startMain(env);
  try {
    const size = await driver.execute(`return [window.innerWidth, window.innerHeight]`);
    assert.deepEqual(size, [WIDTH, HEIGHT], 'the main window opens at its default size');
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'maqueta' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar') && !document.querySelector('.loading-overlay')`);
    await setZoom(driver, percent);
    await painted(driver);
    await saveScreenshot(driver, `layout-${percent}-history`);
    await assertFits(driver, `the history at ${percent} %`);

    // The diff window, opened from the history's panel of uncommitted changes.
    await until(driver, 'the working-tree entry', `
      const entry = document.querySelector('.history-wip')?.closest('[role=option]');
      entry?.click();
      return entry?.getAttribute('aria-selected') === 'true';`);
    await until(driver, 'the split diff of vista.js in the diff window', `
      if (!document.querySelector('.diff-modal')) document.querySelector('.working-tree-panel [role=group][aria-label="Sin preparar"] button[title="vista.js"]')?.click();
      return document.querySelectorAll('.diff-modal .diff-hunk .diff-table.is-split').length === 2;`);
    await painted(driver);
    await saveScreenshot(driver, `layout-${percent}-diff-window`);
    await assertFits(driver, `the diff window at ${percent} %`, '.diff-modal', true);
    await driver.execute(`document.querySelector('button[aria-label="Cerrar diferencia"]').click()`);
    await until(driver, 'the diff window to close', `return !document.querySelector('.diff-modal')`);

    await showReview(driver);
    // A selected line adds the two line buttons to its hunk's toolbar.
    await until(driver, 'the line buttons', `
      const box = document.querySelector('.changes-review .diff-hunk input[aria-label="Seleccionar línea 3"]');
      if (box && !box.checked) box.click();
      return Array.from(document.querySelectorAll('.changes-review .diff-hunk-toolbar button')).some((b) => b.textContent.trim() === 'Preparar líneas (1)');`);
    await painted(driver);
    await saveScreenshot(driver, `layout-${percent}-changes`);
    await assertFits(driver, `the changes review at ${percent} %`, '.changes-review');

    // Restarted with the same state, the window comes back at this zoom with the changes view.
    await waitFor('the saved workspace state', async () => {
      const { ok } = await driver.invoke('load_workspace_state', {});
      const state = typeof ok === 'string' ? JSON.parse(ok) : ok;
      return state?.activeRepositoryPath === repo && state.uiZoom === percent && state.workspaceTab === 'changes';
    });
  } finally {
    await driver.quit();
  }

  driver = await startMain(env);
  try {
    await until(driver, 'the restored workspace', `
      return !!document.querySelector('.app-shell.is-workspace .command-bar') && !document.querySelector('.loading-overlay')
        && document.querySelector('.app-shell').style.getPropertyValue('--mlq-ui-zoom') === arguments[0];`, [String(percent / 100)]);
    await painted(driver);
    await saveScreenshot(driver, `layout-${percent}-restarted`);
    await assertFits(driver, `the restored window at ${percent} %`);
    await showReview(driver);
    await saveScreenshot(driver, `layout-${percent}-restarted-changes`);
    await assertFits(driver, `the restored changes review at ${percent} %`, '.changes-review');
  } finally {
    await driver.quit();
  }
}

export const tests = [100, 110, 140].map((percent) => [`layout: ${WIDTH}×${HEIGHT} at ${percent} % zoom`, () => layoutAtZoom(percent), 150000]);
