// The first-start introduction, the guided tour and the built-in manual in the real window.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, openRemembered, painted, pressKey, REACHABLE, saveScreenshot, setWindowSize, setZoom, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const text = (driver, css) => driver.execute(`return document.querySelector(arguments[0])?.textContent ?? null`, [css]);
const clickText = (driver, css, label) =>
  driver.execute(
    `const b = Array.from(document.querySelectorAll(arguments[0])).find((e) => e.textContent.trim().includes(arguments[1]));
     if (!b) return false; b.click(); return true;`,
    [css, label],
  );
const shown = (driver, css) => driver.execute(`return !!document.querySelector(arguments[0])`, [css]);
const tourCount = (driver) => text(driver, '.tour-progress');

async function openGuidesSettings(driver) {
  await driver.execute(`document.querySelector('[aria-label="Abrir ajustes"]').click()`);
  await waitFor('the settings', () => shown(driver, '.settings-nav-link'));
  assert.ok(await clickText(driver, '.settings-nav-link', 'Guías'));
  await waitFor('the manual', () => shown(driver, '#user-manual-title'));
}

function fixtureRepository() {
  const dir = join(scratchDir('guides-'), 'notas');
  execFileSync('mkdir', ['-p', dir]);
  git(dir, 'init', '-q', '-b', 'main');
  writeFileSync(join(dir, 'README.md'), '# notas\n');
  git(dir, 'add', 'README.md');
  git(dir, 'commit', '-q', '-m', 'Primer commit');
  writeFileSync(join(dir, 'README.md'), '# notas\n\nUn cambio.\n');
  return dir;
}

async function firstStartGuideAndManual() {
  const env = freshEnv();
  const driver = await startMain(env, { introduction: true });
  try {
    // A fresh profile is offered the two introductions.
    await waitFor('the mode dialog', () => shown(driver, 'dialog.intro-mode[open]'));
    assert.equal(await text(driver, '#intro-mode-title'), '¿Cómo quieres empezar?');
    await saveScreenshot(driver, 'guides-mode-dialog');

    // The quick guide walks three steps; the window's shortcuts wait meanwhile.
    assert.ok(await clickText(driver, '.intro-option', 'Guía rápida'));
    await waitFor('the quick guide', () => shown(driver, 'dialog.intro-guide[open]'));
    await pressKey(driver, 'k', { ctrlKey: true });
    assert.equal(await shown(driver, '.command-palette'), false, 'Ctrl+K opened the palette under the guide');
    assert.equal(await driver.execute(`return document.activeElement?.id`), 'intro-guide-title');
    assert.ok(await clickText(driver, '.intro-guide button', 'Siguiente'));
    assert.ok(await clickText(driver, '.intro-guide button', 'Siguiente'));
    await waitFor('the last step', async () => (await text(driver, '.intro-guide .intro-dialog-foot'))?.includes('Paso 03 / 03'));
    await saveScreenshot(driver, 'guides-quick-guide');
    assert.ok(await clickText(driver, '.intro-guide button', 'Empezar a usar Tarnwick'));
    await waitFor('the guide closed', async () => !(await shown(driver, 'dialog.intro-guide')));
    assert.equal(await driver.execute(`return localStorage.getItem('tarnwick.quick-start.v1')`), 'seen');

    // The mascot stands still for users who ask for less motion.
    const stillRule = await driver.execute(`return Array.from(document.styleSheets).some((sheet) => {
      try {
        return Array.from(sheet.cssRules).some((rule) => rule.media && rule.media.mediaText.includes('prefers-reduced-motion: reduce') &&
          Array.from(rule.cssRules).some((inner) => inner.selectorText?.includes('.tw-mascot *') && inner.style.getPropertyValue('animation-name') === 'none'));
      } catch { return false; }
    })`);
    assert.ok(stillRule, 'no reduced-motion rule for the mascot');

    // The manual: topics, accent-blind search, clearing and pictures from the application's assets.
    await openGuidesSettings(driver);
    assert.equal(await text(driver, '.user-manual-count'), '19 temas');
    await driver.execute(
      `const field = document.querySelector('input[aria-label="Buscar en el manual"]');
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, 'guia');
       field.dispatchEvent(new Event('input', { bubbles: true }));`,
    );
    await waitFor('the search result', async () => (await text(driver, '.user-manual-count')) !== '19 temas');
    const topics = await driver.execute(`return Array.from(document.querySelectorAll('.user-manual-category button')).map((b) => b.textContent)`);
    assert.ok(topics.includes('Guía para empezar') && topics.includes('Guía de interfaz'), JSON.stringify(topics));
    await waitFor('the picture', () =>
      driver.execute(`const img = document.querySelector('.user-manual-body img'); return !!img && img.complete && img.naturalWidth > 0 && img.getAttribute('src').startsWith('/manual/')`));
    await saveScreenshot(driver, 'guides-manual');
    assert.ok(await clickText(driver, '.user-manual-clear', ''));
    await waitFor('all topics again', async () => (await text(driver, '.user-manual-count')) === '19 temas');
  } finally {
    await driver.quit();
  }
}

async function tourFromSettings() {
  const repository = fixtureRepository();
  const env = freshEnv();
  const driver = await startMain(env);
  try {
    assert.equal(await shown(driver, 'dialog.intro-mode[open]'), false);
    // Without a repository the tour starts on the home view and runs eight steps.
    await openGuidesSettings(driver);
    assert.ok(await clickText(driver, '.quick-start-actions button', 'Iniciar recorrido interactivo'));
    await waitFor('the tour', async () => (await tourCount(driver)) === 'RECORRIDO · 01 / 08');
    assert.ok(await shown(driver, '.tour-ring'), 'the open button is lit');
    await saveScreenshot(driver, 'guides-tour-home');
    assert.ok(await clickText(driver, '.tour-card button', 'Ver opciones'));
    await waitFor('the setup step', async () => (await tourCount(driver)) === 'RECORRIDO · 02 / 08');
    await waitFor('the choices lit', () => shown(driver, '.tour-ring'));
    await saveScreenshot(driver, 'guides-tour-setup');
    assert.ok(await clickText(driver, '.tour-card button', 'Continuar después'));
    await waitFor('the tour closed', async () => !(await shown(driver, '.tour-layer')));

    // With a repository open it runs six steps and the lit control cannot be used.
    const remembered = await driver.invoke('remember_repository', { path: repository, name: 'notas' });
    assert.ok(remembered.ok, JSON.stringify(remembered));
    await driver.execute('location.reload()');
    await waitFor('the recent card', () => shown(driver, '.recent-card-main'));
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await waitFor('the workspace', () => shown(driver, '.app-shell.is-workspace .command-bar'));
    await openGuidesSettings(driver);
    assert.ok(await clickText(driver, '.quick-start-actions button', 'Iniciar recorrido interactivo'));
    await waitFor('the tour', async () => (await tourCount(driver)) === 'RECORRIDO · 01 / 06');
    assert.equal(await shown(driver, '.settings-nav-link'), false, 'the settings stayed open');
    for (let step = 2; step <= 4; step += 1) {
      assert.ok(await clickText(driver, '.tour-card .button-primary', 'Siguiente'));
      await waitFor(`step ${step}`, async () => (await tourCount(driver)) === `RECORRIDO · 0${step} / 06`);
    }
    await waitFor('the history lit', () => shown(driver, '.tour-ring'));
    const hit = await driver.execute(`const ring = document.querySelector('.tour-ring').getBoundingClientRect();
      const at = document.elementFromPoint(ring.left + ring.width / 2, ring.top + ring.height / 2);
      return { inTour: !!at?.closest('.tour-layer'), inHistory: !!at?.closest('[data-tour="history-view"]') };`);
    assert.deepEqual(hit, { inTour: true, inHistory: false });
    await saveScreenshot(driver, 'guides-tour-history');
    await pressKey(driver, 'k', { ctrlKey: true });
    assert.equal(await shown(driver, '.command-palette'), false);
    await pressKey(driver, 'Escape');
    await waitFor('the tour closed', async () => !(await shown(driver, '.tour-layer')));
  } finally {
    await driver.quit();
  }
}

// What a step's text names, which its card leaves in sight: the changes step's two lists and
// the commit's description.
const NAMED = {
  changes: ['.changes-list[data-list="unstaged"] header', '.changes-list[data-list="staged"] header', '.commit-box textarea[aria-label="Descripción (opcional)"]'],
};

// Page code: where the tour's ring and card lie, in window pixels, and what of them is amiss:
// each inside the window, the ring framing a control of the tour's, the card over none of the
// ring (or, where no side has room, over its lower end only, never over its middle), over none
// of what the step's text names, and its buttons usable.
const TOUR_PROBLEMS = `${REACHABLE}
  const box = (element) => { const r = element.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
  const inside = (b) => b.left >= -0.5 && b.top >= -0.5 && b.right <= innerWidth + 0.5 && b.bottom <= innerHeight + 0.5;
  const problems = [];
  const ringElement = document.querySelector('.tour-ring');
  const card = box(document.querySelector('.tour-card'));
  if (!inside(card)) problems.push('the card reaches outside the window: ' + JSON.stringify(card));
  if (ringElement) {
    const ring = box(ringElement);
    if (!inside(ring)) problems.push('the ring reaches outside the window: ' + JSON.stringify(ring));
    // A control larger than the window is framed where it shows.
    const shows = (b) => ({ left: Math.max(b.left, 0), top: Math.max(b.top, 0), right: Math.min(b.right, innerWidth), bottom: Math.min(b.bottom, innerHeight) });
    // The ring grows a little past its control and may take in a splitter beside it; a zoom
    // counted twice puts it hundreds of pixels away.
    const near = 32;
    const framed = Array.from(document.querySelectorAll('[data-tour]')).map((element) => shows(box(element))).some((t) =>
      ring.left >= t.left - near && ring.top >= t.top - near && ring.right <= t.right + near && ring.bottom <= t.bottom + near &&
      t.left >= ring.left - near && t.top >= ring.top - near && t.right <= ring.right + near);
    if (!framed) problems.push('the ring frames no control of the tour: ' + JSON.stringify(ring) + ' ' + JSON.stringify(Array.from(document.querySelectorAll('[data-tour]')).map((e) => [e.dataset.tour, shows(box(e))].flat())));
    const overlapX = Math.min(card.right, ring.right) - Math.max(card.left, ring.left);
    const overlapY = Math.min(card.bottom, ring.bottom) - Math.max(card.top, ring.top);
    // Where no side has room, the card may lie over the lower end, never over the start.
    if (overlapX > 1 && overlapY > 1 && Math.min(ring.bottom, innerHeight) - card.bottom > 40) problems.push('the card covers the start of what the ring shows');
    // The middle of what the ring shows: the middle half of its width and of its height.
    const x = (card.left + card.right) / 2;
    const y = (card.top + card.bottom) / 2;
    const shown = shows(ring);
    const middle = (at, from, to) => at > from + (to - from) / 4 && at < to - (to - from) / 4;
    if (overlapX > 1 && overlapY > 1 && middle(x, shown.left, shown.right) && middle(y, shown.top, shown.bottom)) problems.push('the card lies in the middle of what the ring shows');
  }
  for (const selector of arguments[0][document.querySelector('.tour-layer')?.dataset.step] ?? []) {
    const element = document.querySelector(selector);
    if (!element) { problems.push('no ' + selector + ' in sight'); continue; }
    const r = box(element);
    if (Math.min(card.right, r.right) - Math.max(card.left, r.left) > 0.5 && Math.min(card.bottom, r.bottom) - Math.max(card.top, r.top) > 0.5) problems.push('the card covers ' + selector);
  }
  for (const button of document.querySelectorAll('.tour-card button')) problems.push(...reachable(button, button.textContent.trim() || button.getAttribute('aria-label')));
  // The close button in the card's corner lies over none of the card's words.
  const closeButton = document.querySelector('.tour-card .tour-close');
  if (closeButton) {
    const c = closeButton.getBoundingClientRect();
    const walker = document.createTreeWalker(document.querySelector('.tour-card'), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.parentElement.closest('button') || node.textContent.trim() === '') continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      if (Array.from(range.getClientRects()).some((r) => Math.min(c.right, r.right) - Math.max(c.left, r.left) > 0.5 && Math.min(c.bottom, r.bottom) - Math.max(c.top, r.top) > 0.5)) {
        problems.push('the close button lies over «' + node.textContent.trim().slice(0, 40) + '»');
      }
    }
  }
  return problems;`;

// At 1024 × 700 and 140 % the tour over a repository shows each step where it says, every one
// of its six looked at.
async function tourAtZoom() {
  const repository = fixtureRepository();
  const driver = await startMain(freshEnv());
  const found = [];
  try {
    await openRemembered(driver, repository, 'notas');
    await setZoom(driver, 140);
    await setWindowSize(driver, 1024, 700);
    await openGuidesSettings(driver);
    assert.ok(await clickText(driver, '.quick-start-actions button', 'Iniciar recorrido interactivo'));
    for (let step = 1; step <= 6; step += 1) {
      const count = `RECORRIDO · 0${step} / 06`;
      await waitFor(`step ${step}`, async () => (await tourCount(driver)) === count);
      await painted(driver);
      try {
        await until(driver, `step ${step} in place`, `return (() => { ${TOUR_PROBLEMS} })().length === 0`, [NAMED]);
      } catch {
        found.push(...(await driver.execute(TOUR_PROBLEMS, [NAMED])).map((problem) => `step ${step}: ${problem}`));
      }
      await saveScreenshot(driver, `guides-tour-1024x700-140-step-${step}`);
      assert.ok(await clickText(driver, '.tour-card .button-primary', step === 6 ? '' : 'Siguiente'), `the next button of step ${step}`);
    }
    await waitFor('the tour closed', async () => !(await shown(driver, '.tour-layer')));
  } finally {
    await driver.quit();
  }
  assert.deepEqual(found, []);
}

// Page code: the share of what the ring lights that the card lies over (0 without a ring).
const OVER_LIT = `
  const ringElement = document.querySelector('.tour-ring');
  if (!ringElement) return 0;
  const ring = ringElement.getBoundingClientRect();
  const card = document.querySelector('.tour-card').getBoundingClientRect();
  const width = Math.max(0, Math.min(ring.right, card.right, innerWidth) - Math.max(ring.left, card.left, 0));
  const height = Math.max(0, Math.min(ring.bottom, card.bottom, innerHeight) - Math.max(ring.top, card.top, 0));
  const lit = (Math.min(ring.right, innerWidth) - Math.max(ring.left, 0)) * (Math.min(ring.bottom, innerHeight) - Math.max(ring.top, 0));
  return lit > 0 ? (width * height) / lit : 0;`;

// The most of the lit view a card may lie over.
const MOST_OVER_LIT = 0.05;

// At 100 or 140 %, in a 1024 × 700 or 1180 × 760 window, the tour started from the settings, first
// without a repository (its first two steps: the home view's button and the choices it names),
// then over one: each step's card lies over at most 5 % of what it lights, and where it says.
async function tourBesideWhatItLights(width, height, percent) {
  const repository = fixtureRepository();
  const driver = await startMain(freshEnv());
  const found = [];
  const stepInPlace = async (name, shot) => {
    await painted(driver);
    try {
      await until(driver, `${name} in place`, `return (() => { ${TOUR_PROBLEMS} })().length === 0`, [NAMED]);
    } catch {
      found.push(...(await driver.execute(TOUR_PROBLEMS, [NAMED])).map((problem) => `${name}: ${problem}`));
    }
    const over = await driver.execute(OVER_LIT);
    if (over > MOST_OVER_LIT) found.push(`${name}: the card lies over ${Math.round(over * 100)} % of what the ring lights`);
    await saveScreenshot(driver, shot);
  };
  try {
    await setZoom(driver, percent);
    await setWindowSize(driver, width, height);
    await openGuidesSettings(driver);
    assert.ok(await clickText(driver, '.quick-start-actions button', 'Iniciar recorrido interactivo'));
    await waitFor('the home step', async () => (await tourCount(driver)) === 'RECORRIDO · 01 / 08');
    await stepInPlace('the home step', `guides-tour-beside-home-${width}x${height}-${percent}`);
    assert.ok(await clickText(driver, '.tour-card button', 'Ver opciones'));
    await waitFor('the setup step', async () => (await tourCount(driver)) === 'RECORRIDO · 02 / 08');
    await waitFor('the choices lit', () => shown(driver, '.tour-ring'));
    await stepInPlace('the setup step', `guides-tour-beside-setup-${width}x${height}-${percent}`);
    assert.ok(await clickText(driver, '.tour-card button', 'Continuar después'));
    await waitFor('the tour closed', async () => !(await shown(driver, '.tour-layer')));

    await openRemembered(driver, repository, 'notas');
    await openGuidesSettings(driver);
    assert.ok(await clickText(driver, '.quick-start-actions button', 'Iniciar recorrido interactivo'));
    for (let step = 1; step <= 6; step += 1) {
      await waitFor(`step ${step}`, async () => (await tourCount(driver)) === `RECORRIDO · 0${step} / 06`);
      await stepInPlace(`step ${step} of 6`, `guides-tour-beside-${width}x${height}-${percent}-step-${step}`);
      assert.ok(await clickText(driver, '.tour-card .button-primary', step === 6 ? '' : 'Siguiente'), `the next button of step ${step}`);
    }
    await waitFor('the tour closed', async () => !(await shown(driver, '.tour-layer')));
  } finally {
    await driver.quit();
  }
  assert.deepEqual(found, []);
}

export const tests = [
  ['guides: first start, quick guide and manual', firstStartGuideAndManual, 120000],
  ['guides: tour from the settings', tourFromSettings, 120000],
  ['guides: the tour at 1024 × 700 and 140 % shows each step where it says', tourAtZoom, 180000],
  ...[[1024, 700, 140], [1180, 760, 140], [1024, 700, 100], [1180, 760, 100]].map(([width, height, percent]) => [
    `guides: the tour's cards beside what they light at ${width} × ${height} and ${percent} %`,
    () => tourBesideWhatItLights(width, height, percent),
    180000,
  ]),
];
