// Takes the built-in manual's pictures of the settings, the merge preview, the stash view and the
// worktree manager from the real window, on a small demo repository made here with real Git, and
// writes them into ui/public/manual/. A tool, not a test: run it under an X display (Xvfb) after
// building mosslantern, then look at every picture before committing it.
//
//   DISPLAY=:NN TARNWICK_BUILD_DIR=<build> TARNWICK_TEST_SCRATCH=/tmp/lucia \
//     dbus-run-session -- node tests/e2e/tools/manual_pictures.mjs [name ...]
//
// The worktree picture shows the repository's folder below the scratch folder, so give it a short
// one of your own (made beforehand, removed afterwards). With names (e.g. "fusionar-ramas"), only those pictures are taken. MANUAL_PICTURES_FULL=<folder>
// also keeps the whole window behind each picture there, to check what a crop left out.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv, root } from '../app.mjs';
import { fromPalette, painted, pressKey, startMain, until } from '../main_window.mjs';
import { stopAllAndWait } from '../processes.mjs';
import { scratchDir, scratchRoot } from '../scratch.mjs';

const OUT = join(root, 'ui/public/manual');
const FULL = process.env.MANUAL_PICTURES_FULL || null;
// The other pictures of the manual were taken in a window of this size.
const WINDOW = { width: 1600, height: 1000 };

const AUTHOR = { name: 'Lucía Prieto', email: 'lucia.prieto@example.com' };

// ---------------------------------------------------------------------------------------------
// The demo repository: "proyecto" with a few commits by one author on main, a branch
// "feature/login" that merges cleanly into main, one stash and a linked worktree on "docs/guia".

function demoRepository(home) {
  // The worktree manager shows the folders: "proyectos" right in the scratch folder keeps them short.
  const base = existsSync(join(scratchRoot(), 'proyectos')) ? scratchDir('manual-') : join(scratchRoot(), 'proyectos');
  const repo = join(base, 'proyecto');
  mkdirSync(repo, { recursive: true });
  let minute = 0;
  const git = (...args) => {
    // Each commit a few hours after the one before, so the history reads like real work.
    const when = new Date(Date.UTC(2026, 11, 9, 9, 0) + minute * 60000).toISOString();
    execFileSync('git', args, {
      cwd: repo,
      stdio: 'ignore',
      env: { ...process.env, HOME: home, GIT_CONFIG_NOSYSTEM: '1', GIT_AUTHOR_DATE: when, GIT_COMMITTER_DATE: when },
    });
  };
  const commit = (files, message) => {
    for (const [name, text] of Object.entries(files)) {
      mkdirSync(join(repo, name, '..'), { recursive: true });
      writeFileSync(join(repo, name), text);
    }
    git('add', '--', ...Object.keys(files));
    git('commit', '-q', '-m', message);
    minute += 190;
  };

  git('init', '-q', '-b', 'main');
  commit({ 'README.md': '# Proyecto\n\nTienda web de ejemplo.\n' }, 'Primer commit');
  commit({ 'src/index.html': '<!doctype html>\n<title>Proyecto</title>\n<main id="app"></main>\n' }, 'Añadir la página principal');
  commit({ 'src/estilos.css': 'body {\n  font-family: sans-serif;\n}\n' }, 'Añadir estilos base');
  git('branch', 'feature/login');
  git('branch', 'docs/guia');
  commit({ 'README.md': '# Proyecto\n\nTienda web de ejemplo.\n\n## Desarrollo\n\nAbre src/index.html en el navegador.\n' }, 'Explicar cómo probar el proyecto');
  git('checkout', '-q', 'feature/login');
  commit({ 'src/login.js': 'export function validarCorreo(correo) {\n  return correo.includes("@");\n}\n' }, 'Añadir inicio de sesión');
  commit({ 'src/login.css': '.login {\n  max-width: 24rem;\n}\n' }, 'Dar estilo al formulario de acceso');
  git('checkout', '-q', 'main');

  // One saved change in the stash; the work tree is clean afterwards.
  writeFileSync(join(repo, 'src/estilos.css'), 'body {\n  font-family: sans-serif;\n  margin: 0;\n}\n');
  git('stash', 'push', '-q', '-m', 'Ajustar márgenes de la página');

  // A linked worktree next to the repository, on the documentation branch.
  const worktree = join(base, 'proyecto-docs');
  git('worktree', 'add', '-q', worktree, 'docs/guia');
  return { repo, worktree };
}

// ---------------------------------------------------------------------------------------------
// Driving the window.

const clickButton = (driver, scope, text) =>
  until(driver, `the button ${text}`, `
    const button = Array.from(document.querySelectorAll(arguments[0] + ' button')).find((b) => b.textContent.trim() === arguments[1] && !b.disabled);
    button?.click();
    return !!button;`, [scope, text]);

// Closes whatever toast is shown and waits until none is left on the screen.
const noToast = (driver) =>
  until(driver, 'no toast', `
    document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
    return !document.querySelector('.toast-card');`);

// Nothing in the area is still loading (no skeleton, no busy mark, no "Cargando…") and no error is shown.
const settled = (driver, scope) =>
  until(driver, `${scope} loaded`, `
    const area = document.querySelector(arguments[0]);
    if (!area) return false;
    if (area.querySelector('[class*="skeleton"], [aria-busy="true"], [role="alert"]')) return false;
    return !/Cargando|Consultando/.test(area.textContent);`, [scope]);

async function openSettings(driver, label) {
  if (!(await driver.execute(`return !!document.querySelector('.settings-nav-link')`))) {
    await driver.execute(`document.querySelector('[aria-label="Abrir ajustes"]').click()`);
    await until(driver, 'the settings', `return !!document.querySelector('.settings-nav-link')`);
  }
  await until(driver, `the section ${label}`, `
    const link = Array.from(document.querySelectorAll('.settings-nav-link')).find((b) => b.textContent.trim() === arguments[0]);
    link?.click();
    return link?.getAttribute('aria-current') === 'page';`, [label]);
}

async function closeSettings(driver) {
  await clickButton(driver, '.settings-sidebar', 'Volver a Tarnwick');
  await until(driver, 'the settings closed', `return !document.querySelector('.settings-view')`);
}

// ---------------------------------------------------------------------------------------------
// Window size and pictures.

// Resizes the window until the element the script `element` returns is `width` pixels wide, so a
// picture of that width shows it whole and nothing beside it.
async function fitWidth(driver, element, width) {
  for (let attempt = 0; attempt < 6; attempt += 1) {
    const now = await driver.execute(`const e = ${element}; return e ? { el: e.getBoundingClientRect().width, vw: innerWidth, vh: innerHeight } : null;`);
    if (!now) throw new Error(`nothing to fit: ${element}`);
    if (Math.round(now.el) === width) return;
    const wanted = now.vw + width - Math.round(now.el);
    await driver.request('POST', driver.s('/window/rect'), { width: wanted, height: now.vh });
    await until(driver, 'the new window size', `return innerWidth === arguments[0]`, [wanted]);
    await painted(driver);
  }
  throw new Error(`could not make ${element} ${width} pixels wide`);
}

async function windowSize(driver, { width, height }) {
  await driver.request('POST', driver.s('/window/rect'), { width, height });
  await until(driver, 'the window size', `return innerWidth === arguments[0] && innerHeight === arguments[1]`, [width, height]);
  await painted(driver);
}

// Where a picture of w × h pixels starts, from the rectangle `box` of what it shows.
const placements = {
  // The element's top-left corner, `margin` pixels above it.
  topLeft: (box, w, h, margin) => ({ x: box.left, y: box.top - margin }),
  // From the element's left edge, centred up and down.
  left: (box, w, h) => ({ x: box.left, y: box.top + (box.height - h) / 2 }),
  // From the element's left edge, ending `margin` pixels below it.
  bottom: (box, w, h, margin) => ({ x: box.left, y: box.top + box.height + margin - h }),
  // Centred on the element.
  centre: (box, w, h) => ({ x: box.left + (box.width - w) / 2, y: box.top + (box.height - h) / 2 }),
};

// Saves a picture of `width` × `height` pixels of the window, placed by `place` around the element
// `css`. With `shrink`, a larger area of the same proportions, `shrink` pixels wide, is taken and
// scaled down to the picture's size (for a dialog wider than its picture).
async function picture(driver, name, css, { width, height, place = 'topLeft', margin = 0, shrink = null }) {
  await noToast(driver);
  await driver.execute(`document.activeElement?.blur?.()`);
  await painted(driver);
  const box = await driver.execute(`const r = document.querySelector(arguments[0])?.getBoundingClientRect();
    return r ? { left: r.left, top: r.top, width: r.width, height: r.height, vw: innerWidth, vh: innerHeight } : null;`, [css]);
  if (!box) throw new Error(`${name}: nothing matches ${css}`);
  const w = shrink ?? width;
  const h = Math.round((w * height) / width);
  const at = placements[place](box, w, h, margin);
  const x = Math.round(Math.min(Math.max(at.x, 0), box.vw - w));
  const y = Math.round(Math.min(Math.max(at.y, 0), box.vh - h));
  if (x < 0 || y < 0) throw new Error(`${name}: the window (${box.vw}×${box.vh}) is smaller than ${w}×${h}`);
  const shot = Buffer.from(await driver.screenshot(), 'base64');
  if (FULL) writeFileSync(join(FULL, `${name}-ventana.png`), shot);
  const resize = shrink ? ['-filter', 'Lanczos', '-resize', `${width}x${height}!`] : [];
  const png = execFileSync('convert', ['png:-', '-crop', `${w}x${h}+${x}+${y}`, '+repage', ...resize, '-strip', 'png:-'], { input: shot });
  writeFileSync(join(OUT, `${name}.png`), png);
  console.log(`${name}.png ${width}×${height} from ${w}×${h} at (${x}, ${y}) of ${box.vw}×${box.vh}; ${css} is ${Math.round(box.width)}×${Math.round(box.height)}`);
}

// ---------------------------------------------------------------------------------------------
// The pictures, in the order they are taken.

const SETTINGS_WIDTH = 1254;
const TALL = 1300;
const settingsGrid = `document.querySelector('.settings-grid')`;

const shots = [
  ['fusionar-ramas', async (driver) => {
    await windowSize(driver, WINDOW);
    await clickButton(driver, '.command-bar', 'Merge');
    await until(driver, 'the merge dialog', `return !!document.querySelector('[data-testid="merge-dialog"]')`);
    for (const [side, branch] of [['Origen', 'feature/login'], ['Destino', 'main']]) {
      await until(driver, `the ${side} picker`, `
        const button = Array.from(document.querySelectorAll('[data-testid="merge-dialog"] .merge-select-button'))
          .find((b) => b.getAttribute('aria-label').startsWith(arguments[0] + ':') && !b.disabled);
        if (button && button.getAttribute('aria-expanded') !== 'true') button.click();
        return !!button;`, [side]);
      await until(driver, `${branch} as ${side}`, `
        const option = Array.from(document.querySelectorAll('.merge-select-popover [role=option]')).find((o) => o.textContent === arguments[0]);
        option?.click();
        return !!option;`, [branch]);
    }
    await until(driver, 'the preview', `return (document.querySelector('[data-testid="merge-dialog"]')?.textContent ?? '').includes('2 commits se integrarán en main.')`);
    await settled(driver, '[data-testid="merge-dialog"]');
    await picture(driver, 'fusionar-ramas', '[data-testid="merge-dialog"]', { width: 680, height: 402, place: 'centre' });
    await clickButton(driver, '[data-testid="merge-dialog"]', 'Cancelar');
    await until(driver, 'the merge dialog closed', `return !document.querySelector('[data-testid="merge-dialog"]')`);
  }],
  ['guardar-stash', async (driver) => {
    await clickButton(driver, '.command-bar', 'Stash');
    await until(driver, 'the stash', `return document.querySelectorAll('.stashes-view .stash-row').length === 1`);
    await settled(driver, '.stashes-view');
    // The view fills the work area: a narrow window shows it whole, buttons included.
    await fitWidth(driver, `document.querySelector('.stashes-view').parentElement`, 760);
    await picture(driver, 'guardar-stash', '.stashes-view', { width: 760, height: 420 });
    await windowSize(driver, WINDOW);
  }],
  ['worktrees-paralelos', async (driver) => {
    await windowSize(driver, WINDOW);
    await pressKey(driver, '1', { ctrlKey: true });
    await until(driver, 'the history', `return !document.querySelector('.stashes-view') && document.querySelectorAll('.history-row, [data-sha]').length > 0`);
    await fromPalette(driver, 'Administrar worktrees');
    await until(driver, 'both worktrees', `return document.querySelectorAll('.worktree-row').length === 2`);
    await settled(driver, '.worktree-modal');
    // The manager is 860 pixels wide at any window size.
    await picture(driver, 'worktrees-paralelos', '.worktree-modal', { width: 760, height: 500, place: 'centre', shrink: 880 });
    await driver.execute(`document.querySelector('button[aria-label="Cerrar worktrees"]').click()`);
    await until(driver, 'the worktree manager closed', `return !document.querySelector('.worktree-modal')`);
  }],
  ['identidad-commit', async (driver) => {
    await openSettings(driver, 'Identidad');
    await settled(driver, '.settings-main');
    await fitWidth(driver, settingsGrid, SETTINGS_WIDTH);
    await picture(driver, 'identidad-commit', '.settings-profile-page', { width: SETTINGS_WIDTH, height: 612, margin: 12 });
  }],
  ['personalizar-apariencia', async (driver) => {
    await openSettings(driver, 'Apariencia');
    await settled(driver, '.settings-main');
    await fitWidth(driver, settingsGrid, SETTINGS_WIDTH);
    // The section's heading above the themes.
    await picture(driver, 'personalizar-apariencia', '.appearance-themes', { width: SETTINGS_WIDTH, height: 678, place: 'bottom', margin: 8 });
  }],
  ['fuentes-y-zoom', async (driver) => {
    // A window tall enough to show the whole section, with room below its last row.
    await windowSize(driver, { width: WINDOW.width, height: TALL });
    await openSettings(driver, 'Apariencia');
    await settled(driver, '.settings-main');
    await fitWidth(driver, settingsGrid, SETTINGS_WIDTH);
    await picture(driver, 'fuentes-y-zoom', '.appearance-typography', { width: SETTINGS_WIDTH, height: 456, margin: 14 });
    await windowSize(driver, WINDOW);
  }],
  // Last: this section is the newest.
  ['conectar-integracion', async (driver) => {
    await openSettings(driver, 'Integraciones');
    await settled(driver, '.settings-main');
    await fitWidth(driver, settingsGrid, SETTINGS_WIDTH);
    await picture(driver, 'conectar-integracion', '.integration-panel', { width: SETTINGS_WIDTH, height: 156, place: 'left' });
    await closeSettings(driver);
  }],
];

async function main() {
  const wanted = process.argv.slice(2);
  const unknown = wanted.filter((name) => !shots.some(([known]) => known === name));
  if (unknown.length > 0) throw new Error(`unknown pictures: ${unknown.join(', ')}`);
  if (FULL) mkdirSync(FULL, { recursive: true });

  const home = scratchDir('home-');
  writeFileSync(join(home, '.gitconfig'), `[user]\n\tname = ${AUTHOR.name}\n\temail = ${AUTHOR.email}\n`);
  const { repo } = demoRepository(home);

  const driver = await startMain(freshEnv({ HOME: home }));
  try {
    await windowSize(driver, WINDOW);
    const remembered = await driver.invoke('remember_repository', { path: repo, name: 'proyecto' });
    if (!remembered.ok) throw new Error(JSON.stringify(remembered));
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the branches', `return document.querySelectorAll('.left-sidebar .branch-leaf').length === 3`);
    await settled(driver, '.app-shell');

    for (const [name, take] of shots) {
      if (wanted.length === 0 || wanted.includes(name)) await take(driver);
    }
  } finally {
    await driver.quit();
    await stopAllAndWait();
  }
}

main().then(
  () => process.exit(0),
  (error) => {
    console.error(error && error.stack ? error.stack : error);
    process.exit(1);
  },
);
