// Settings › Integraciones in the real window: with an empty credential store the real status
// commands show GitHub, GitLab and Bitbucket as not connected, and a GitLab sign-in begun against
// a sign-in broker on 127.0.0.1 waits for the browser, polls the broker and is cancelled, both by
// its button and by leaving the section. The broker's authorisation page names another callback
// than the built-in broker's, so the frame refuses to open it and no browser starts.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';

import { freshEnv } from '../app.mjs';
import { emptyKeyring } from '../keyring.mjs';
import { rememberNotice, saveScreenshot, startMain, until, untilNoticeShown } from '../main_window.mjs';
import { waitFor } from '../webdriver.mjs';

// A sign-in broker that starts every flow and keeps it pending.
async function pendingBroker() {
  const requests = [];
  const server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      requests.push({ method: request.method, url: request.url, body });
      const reply = (status, value) => {
        response.writeHead(status, { 'Content-Type': 'application/json' });
        response.end(JSON.stringify(value));
      };
      const { port } = server.address();
      if (request.method === 'POST' && request.url === '/v1/oauth/gitlab/start') {
        const query = new URLSearchParams({
          client_id: 'e2e-client',
          redirect_uri: `http://127.0.0.1:${port}/oauth/callback/gitlab`,
          response_type: 'code',
          scope: 'read_user read_api read_repository api',
          state: 'e2e-state',
          code_challenge: 'e2e-challenge',
          code_challenge_method: 'S256',
        });
        reply(200, {
          flowId: 'e2e-flow-0123456789abcdef',
          pollSecret: 'e2e-secret-0123456789abcdef0123456789',
          authorizationUrl: `https://gitlab.com/oauth/authorize?${query}`,
          expiresInSeconds: 900,
          intervalSeconds: 1,
        });
      } else if (request.method === 'POST' && request.url === '/v1/oauth/gitlab/poll') {
        reply(200, { status: 'pending' });
      } else {
        reply(404, { error: 'No existe.' });
      }
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, requests, url: `http://127.0.0.1:${server.address().port}` };
}

// The badge, the card's text and the enabled buttons of one connection panel.
const panelState = (driver, id) =>
  driver.execute(`
    const panel = document.getElementById(arguments[0]);
    if (!panel || !panel.querySelector('.integration-badge')) return null;
    return {
      badge: panel.querySelector('.integration-badge').textContent,
      card: panel.querySelector('.integration-card-lines').textContent,
      buttons: Array.from(panel.querySelectorAll('.integration-actions button')).filter((b) => !b.disabled).map((b) => b.textContent.trim()),
      alert: panel.querySelector('[role="alert"]')?.textContent ?? null,
    };`, [id]);

const clickIn = (driver, id, label) =>
  until(driver, `the button ${label}`, `
    const button = Array.from(document.querySelectorAll('#' + arguments[0] + ' button')).find((b) => b.textContent.trim() === arguments[1] && !b.disabled);
    button?.click();
    return !!button;`, [id, label]);

async function signInIsCancelled() {
  emptyKeyring();
  const broker = await pendingBroker();
  const driver = await startMain(freshEnv(), { extra: { TARNWICK_OAUTH_BROKER_URL: broker.url } });
  try {
    await until(driver, 'the integrations section', `
      if (!document.querySelector('.settings-view')) document.querySelector('button[aria-label="Abrir ajustes"]')?.click();
      Array.from(document.querySelectorAll('.settings-nav-link')).find((b) => b.textContent.trim() === 'Integraciones')?.click();
      return document.getElementById('settings-section-title')?.textContent === 'Integraciones';`);

    const invitations = {
      'settings-github-panel': 'Conecta GitHub para usar Pull Requests.',
      'settings-gitlab-panel': 'Conecta GitLab para consultar y clonar proyectos.',
      'settings-bitbucket-panel': 'Conecta Bitbucket para consultar y clonar repositorios.',
    };
    for (const [id, invitation] of Object.entries(invitations)) {
      const shown = await until(driver, `the status of ${id}`, `
        const badge = document.querySelector('#' + arguments[0] + ' .integration-badge')?.textContent;
        return badge && badge !== 'Comprobando…';`, [id]).then(() => panelState(driver, id));
      assert.deepEqual(shown, { badge: 'Desconectado', card: `Cuenta no conectada${invitation}`, buttons: ['Conectar'], alert: null }, id);
    }
    const headings = await driver.execute(`return Array.from(document.querySelectorAll('.integration-panel h2')).map((h) => h.textContent)`);
    assert.deepEqual(headings, ['GitHub', 'GitLab.com', 'Bitbucket Cloud']);
    await saveScreenshot(driver, 'integrations-disconnected');

    await rememberNotice(driver, 'Este enlace externo no está autorizado por Tarnwick.');
    await clickIn(driver, 'settings-gitlab-panel', 'Conectar');
    await until(driver, 'the waiting state', `return document.querySelector('#settings-gitlab-panel .integration-badge')?.textContent === 'Conectando…'`);
    assert.deepEqual(await panelState(driver, 'settings-gitlab-panel'), {
      badge: 'Conectando…',
      card: 'Autoriza Tarnwick en GitLabConfirma el acceso en GitLab para terminar de conectar la cuenta.La autorización vence en 15 min.',
      buttons: ['Abrir GitLab', 'Cancelar'],
      alert: null,
    });
    // The page with a foreign callback is refused by the frame; the flow keeps waiting and polling.
    await untilNoticeShown(driver, 'the refused page', 'Este enlace externo no está autorizado por Tarnwick.');
    await waitFor('a poll at the broker', () => broker.requests.some((r) => r.url === '/v1/oauth/gitlab/poll'));
    const poll = broker.requests.find((r) => r.url === '/v1/oauth/gitlab/poll');
    assert.deepEqual(JSON.parse(poll.body), { flowId: 'e2e-flow-0123456789abcdef', pollSecret: 'e2e-secret-0123456789abcdef0123456789' });
    assert.equal(await panelState(driver, 'settings-gitlab-panel').then((s) => s.badge), 'Conectando…');
    await saveScreenshot(driver, 'integrations-waiting');

    await clickIn(driver, 'settings-gitlab-panel', 'Cancelar');
    await until(driver, 'the cancelled flow', `return document.querySelector('#settings-gitlab-panel .integration-badge')?.textContent === 'Desconectado'`);
    assert.deepEqual(await panelState(driver, 'settings-gitlab-panel'), {
      badge: 'Desconectado',
      card: 'Cuenta no conectadaConecta GitLab para consultar y clonar proyectos.',
      buttons: ['Conectar'],
      alert: null,
    });
    await saveScreenshot(driver, 'integrations-cancelled');

    // Leaving the section during a flow ends it; coming back reads the status anew.
    const starts = () => broker.requests.filter((r) => r.url === '/v1/oauth/gitlab/start').length;
    await clickIn(driver, 'settings-gitlab-panel', 'Conectar');
    await until(driver, 'the second flow', `return document.querySelector('#settings-gitlab-panel .integration-badge')?.textContent === 'Conectando…'`);
    assert.equal(starts(), 2);
    await until(driver, 'another section', `
      Array.from(document.querySelectorAll('.settings-nav-link')).find((b) => b.textContent.trim() === 'Apariencia')?.click();
      return !document.getElementById('settings-gitlab-panel');`);
    await until(driver, 'the section again', `
      Array.from(document.querySelectorAll('.settings-nav-link')).find((b) => b.textContent.trim() === 'Integraciones')?.click();
      return document.querySelector('#settings-gitlab-panel .integration-badge')?.textContent === 'Desconectado';`);
    assert.deepEqual((await panelState(driver, 'settings-gitlab-panel')).buttons, ['Conectar']);
    // The other panels never started anything.
    assert.ok(broker.requests.every((r) => r.url.startsWith('/v1/oauth/gitlab/')));
  } finally {
    await driver.quit();
    broker.server.close();
  }
}

export const tests = [
  ['integrations: providers show as not connected and a GitLab sign-in waits and is cancelled', signInIsCancelled, 120000],
];
