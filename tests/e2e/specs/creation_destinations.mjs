// The repository-creation dialog in the real window: its destination list "Destino", the local
// panel kept while other destinations are shown, and the GitLab and Bitbucket panels answered by
// the real backend: with nothing stored in the session's credential store (the test runs with a
// temporary home) they ask to connect an account first and lead to the Integrations settings.
import assert from 'node:assert/strict';

import { freshEnv } from '../app.mjs';
import { saveScreenshot, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';

// The text of the element the selector finds, or null.
const textOf = (driver, selector) => driver.execute(`return document.querySelector(arguments[0])?.textContent ?? null`, [selector]);

// Clicks the enabled button inside `scope` whose text or accessible name is `label`.
const click = (driver, scope, label) =>
  until(driver, `the button ${label}`, `
    const button = Array.from(document.querySelectorAll(arguments[0] + ' button'))
      .find((b) => (b.textContent.trim() === arguments[1] || b.getAttribute('aria-label') === arguments[1]) && !b.disabled);
    button?.click();
    return !!button;`, [scope, label]);

// The shown region of the dialog (the chosen destination's panel) and its text.
const shownRegion = (driver) =>
  driver.execute(`
    const region = Array.from(document.querySelectorAll('.creation-destination-panel')).find((r) => !r.hidden);
    return region ? { name: region.getAttribute('aria-label'), text: region.textContent } : null;`);

async function openCreationDialog(driver) {
  await click(driver, '.home-recent-header', 'Crear repositorio');
  await until(driver, 'the creation dialog', `return !!document.querySelector('.repository-action-modal.create nav[aria-labelledby="creation-destination-caption"]')`);
}

async function destinationsAndConnectFirst() {
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openCreationDialog(driver);
    assert.equal(await textOf(driver, '#creation-destination-caption'), 'Destino');
    const entries = await driver.execute(`return Array.from(document.querySelectorAll('.creation-destination')).map((b) => ({ text: b.textContent, pressed: b.getAttribute('aria-pressed') }))`);
    assert.deepEqual(entries.map((entry) => entry.text), ['En este equipo', 'github.com', 'gitlab.com', 'bitbucket.org']);
    assert.deepEqual(entries.map((entry) => entry.pressed), ['true', 'false', 'false', 'false']);
    assert.equal((await shownRegion(driver)).name, 'Crear un repositorio en este equipo');
    await until(driver, 'the focus in the name field', `return document.activeElement?.id === 'create-repository-name'`);
    await driver.execute(`
      const field = document.getElementById('create-repository-name');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, 'proyecto-local');
      field.dispatchEvent(new Event('input', { bubbles: true }));`);
    await saveScreenshot(driver, 'creation-destinations-local');

    // GitLab with nothing stored: the panel asks to connect an account first.
    await click(driver, '.creation-destination-list', 'gitlab.com');
    await until(driver, 'the GitLab panel asking to connect', `
      const region = Array.from(document.querySelectorAll('.creation-destination-panel')).find((r) => !r.hidden);
      return region?.getAttribute('aria-label') === 'Crear un repositorio en GitLab' && region.textContent.includes('Conecta GitLab para crear proyectos');`);
    const gitlab = await shownRegion(driver);
    assert.ok(gitlab.text.includes('La sesión se configura en Ajustes → Integraciones.') || gitlab.text.includes('Configura la aplicación OAuth de GitLab en Ajustes → Integraciones.'), gitlab.text);
    assert.ok(gitlab.text.includes('Abrir Integraciones'));
    await saveScreenshot(driver, 'creation-destinations-gitlab');

    // Bitbucket likewise.
    await click(driver, '.creation-destination-list', 'bitbucket.org');
    await until(driver, 'the Bitbucket panel asking to connect', `
      const region = Array.from(document.querySelectorAll('.creation-destination-panel')).find((r) => !r.hidden);
      return region?.getAttribute('aria-label') === 'Crear un repositorio en Bitbucket' && region.textContent.includes('Conecta Bitbucket para crear repositorios');`);
    assert.ok((await shownRegion(driver)).text.includes('La conexión se configura en Ajustes → Integraciones.'));
    await saveScreenshot(driver, 'creation-destinations-bitbucket');

    // Back on this computer, the typed name is still there.
    await click(driver, '.creation-destination-list', 'En este equipo');
    assert.equal(await driver.execute(`return document.getElementById('create-repository-name').value`), 'proyecto-local');

    // "Abrir Integraciones" closes the dialog and opens the settings on the integrations.
    await click(driver, '.creation-destination-list', 'gitlab.com');
    await click(driver, '.creation-destination-panel:not([hidden])', 'Abrir Integraciones');
    await until(driver, 'the dialog closed', `return !document.querySelector('.repository-action-modal.create')`);
    await until(driver, 'the Integrations settings', `return Array.from(document.querySelectorAll('h1, h2')).some((h) => h.textContent.trim() === 'Integraciones')`);
    await saveScreenshot(driver, 'creation-destinations-integrations');
  } finally {
    await driver.quit();
  }
}

export const tests = [['creation dialog: destination list and provider panels ask to connect first', destinationsAndConnectFirst, 120000]];
