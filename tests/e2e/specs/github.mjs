// GitHub in the real window, without a network: a repository whose remote is on GitHub and an
// empty credential store. The sidebar's "Pull Requests" section and both modes of its dialog
// ask to connect GitHub first; a repository without a GitHub remote explains what is missing;
// the GitHub destination of the creation dialog asks to connect too and leads to the settings.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, saveScreenshot, startMain, until } from '../main_window.mjs';
import { emptyKeyring } from '../keyring.mjs';
import { scratchDir } from '../scratch.mjs';

// A repository with one commit on main whose remote "origin" is `url` (never reached).
function repository(name, url) {
  const repo = join(scratchDir('github-'), name);
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  writeFileSync(join(repo, 'README.md'), '# Proyecto\n');
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'Primer commit');
  git(repo, 'remote', 'add', 'origin', url);
  return repo;
}

// Clicks the enabled button inside `scope` whose text or accessible name is `label`.
const click = (driver, scope, label) =>
  until(driver, `the button ${label}`, `
    const button = Array.from(document.querySelectorAll(arguments[0] + ' button'))
      .find((b) => (b.textContent.trim() === arguments[1] || b.getAttribute('aria-label') === arguments[1]) && !b.disabled);
    button?.click();
    return !!button;`, [scope, label]);

const shows = (driver, what, selector, text, timeoutMs = undefined) =>
  until(driver, what, `return !!document.querySelector(arguments[0])?.textContent.includes(arguments[1])`, [selector, text], timeoutMs);

async function openRepository(driver, repo, name) {
  assert.ok((await driver.invoke('remember_repository', { path: repo, name })).ok);
  await driver.execute('location.reload()');
  await until(driver, 'the recent card', `return Array.from(document.querySelectorAll('.recent-card-main')).some((card) => card.textContent.includes(arguments[0]))`, [name]);
  await driver.execute(`Array.from(document.querySelectorAll('.recent-card-main')).find((card) => card.textContent.includes(arguments[0])).click()`, [name]);
  await until(driver, 'the workspace', `return document.querySelector('.command-bar-repo .command-bar-value')?.textContent === arguments[0]`, [name]);
}

async function pullRequestsConnectFirst() {
  emptyKeyring();
  const repo = repository('proyecto', 'https://github.com/ana/proyecto.git');
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRepository(driver, repo, 'proyecto');

    // The section, expanded, finds the GitHub remote and asks to connect an account.
    await until(driver, 'the section expanded', `
      const head = document.querySelector('.sidebar-section[data-section="pullRequests"] .sidebar-section-head');
      if (head && head.getAttribute('aria-expanded') !== 'true') head.click();
      return head?.getAttribute('aria-expanded') === 'true';`);
    await shows(driver, 'the connect-first state', '.sidebar-section[data-section="pullRequests"]', 'Conecta GitHub para consultar las solicitudes abiertas.');
    await saveScreenshot(driver, 'github-section-connect-first');

    // Its bottom button opens the review dialog on the repository, with the connect panel.
    await click(driver, '.sidebar-section[data-section="pullRequests"]', 'Conectar GitHub');
    await shows(driver, 'the review dialog', '.pr-dialog.is-review', 'Conecta GitHub para ver tus revisiones');
    await shows(driver, 'the repository in the toolbar', '.pr-dialog .pr-toolbar', 'ana/proyecto');
    assert.equal(await driver.execute(`return document.querySelector('[aria-label="Actualizar Pull Requests"]').disabled`), true);
    await saveScreenshot(driver, 'github-review-connect-first');
    await click(driver, '.pr-dialog', 'Cerrar Pull Requests');
    await until(driver, 'the dialog closed', `return !document.querySelector('.pr-dialog')`);

    // "Crear Pull Request" opens the creation mode: the sign-in card stands where the form goes.
    await click(driver, '.sidebar-section[data-section="pullRequests"]', 'Crear Pull Request');
    await shows(driver, 'the sign-in card', '.pr-dialog.is-create .pr-card', 'Conecta tu cuenta de GitHub');
    assert.equal(await driver.execute(`return document.querySelector('#pr-dialog-title').textContent`), 'Nuevo Pull Request');
    assert.equal(await driver.execute(`return !!document.querySelector('.pr-dialog input[placeholder="Describe el cambio"]')`), false);
    assert.ok(await driver.execute(`return Array.from(document.querySelectorAll('.pr-dialog .pr-card button')).some((b) => b.textContent.includes('Conectar con GitHub') && !b.disabled)`));
    await saveScreenshot(driver, 'github-create-connect-first');
    await click(driver, '.pr-dialog', 'Cerrar Pull Requests');
    await until(driver, 'the dialog closed', `return !document.querySelector('.pr-dialog')`);

    // Without a GitHub remote the section and the creation mode say what is missing.
    git(repo, 'remote', 'set-url', 'origin', 'https://gitlab.com/ana/proyecto.git');
    await driver.execute('location.reload()');
    await until(driver, 'the workspace again', `return document.querySelector('.command-bar-repo .command-bar-value')?.textContent === 'proyecto'`);
    await shows(driver, 'the no-remote state', '.sidebar-section[data-section="pullRequests"]', 'Añade un remoto de GitHub para cargar las solicitudes de este repositorio.');
    await click(driver, '.sidebar-section[data-section="pullRequests"]', 'Crear Pull Request');
    await shows(driver, 'the no-remote creation text', '.pr-dialog.is-create', 'Desde Remotos, añade una URL de GitHub para habilitar la creación de Pull Requests.');
    await saveScreenshot(driver, 'github-create-no-remote');
  } finally {
    await driver.quit();
  }
}

async function creationPanelConnectFirst() {
  emptyKeyring();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await click(driver, '.home-recent-header', 'Crear repositorio');
    await until(driver, 'the creation dialog', `return !!document.querySelector('.repository-action-modal.create nav[aria-labelledby="creation-destination-caption"]')`);
    await click(driver, '.creation-destination-list', 'github.com');
    await until(driver, 'the GitHub panel shown', `
      const region = Array.from(document.querySelectorAll('.creation-destination-panel')).find((r) => !r.hidden);
      return region?.getAttribute('aria-label') === 'Crear un repositorio en GitHub' && region.textContent.includes('Conecta GitHub para crear repositorios');`);
    await shows(driver, 'the settings hint', '.creation-destination-panel:not([hidden])', 'La sesión se configura en Ajustes → Integraciones.');
    await saveScreenshot(driver, 'github-creation-connect-first');
    await click(driver, '.creation-destination-panel:not([hidden])', 'Abrir Integraciones');
    await until(driver, 'the dialog closed and the settings open', `return !document.querySelector('.repository-action-modal.create') && !!document.querySelector('.app-shell.is-settings-open')`);
    await saveScreenshot(driver, 'github-creation-integrations');
  } finally {
    await driver.quit();
  }
}

export const tests = [
  ['github: pull-request section and dialog ask to connect first', pullRequestsConnectFirst, 120000],
  ['github: creation panel asks to connect first', creationPanelConnectFirst, 90000],
];
