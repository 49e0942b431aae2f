// Updates: a release service on 127.0.0.1 offers a newer version signed with a key made for
// this test. The page announces it once with a toast, Settings › Actualizaciones shows it, and
// installing a package whose bytes differ from the signed ones is refused with the updater's
// message while the program file stays exactly as it was.
import assert from 'node:assert/strict';
import { createHash, generateKeyPairSync, sign } from 'node:crypto';
import { createServer } from 'node:http';
import { readFileSync, statSync } from 'node:fs';

import { binary, freshEnv } from '../app.mjs';
import { saveScreenshot, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';

// The version the build gives the application: the interface's package.json holds it.
const installedVersion = JSON.parse(readFileSync(new URL('../../../ui/package.json', import.meta.url), 'utf8')).version;

const keyId = Buffer.from([1, 2, 3, 4, 5, 6, 7, 8]);

// A minisign key pair: the public key file in Base64 (the setting's form) and a signer of files.
function minisignKey() {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const raw = Buffer.from(publicKey.export({ format: 'jwk' }).x, 'base64url');
  const file = `untrusted comment: minisign public key\n${Buffer.concat([Buffer.from('Ed'), keyId, raw]).toString('base64')}\n`;
  const signFile = (message) => {
    const digest = createHash('blake2b512').update(message).digest();
    const signature = sign(null, digest, privateKey);
    const trusted = 'timestamp:1765680000\tfile:mosslantern';
    const global = sign(null, Buffer.concat([signature, Buffer.from(trusted)]), privateKey);
    const text = `untrusted comment: signature\n${Buffer.concat([Buffer.from('ED'), keyId, signature]).toString('base64')}\n` +
      `trusted comment: ${trusted}\n${global.toString('base64')}\n`;
    return Buffer.from(text).toString('base64');
  };
  return { publicKeySetting: Buffer.from(file).toString('base64'), signFile };
}

async function releaseService(key) {
  const signed = Buffer.from('\x7fELF the package that was signed');
  const served = Buffer.from('not the package that was signed');  // neither signed nor an executable
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    if (request.url === '/latest.json') {
      const { port } = server.address();
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.end(JSON.stringify({
        version: '9.9.9',
        notes: '  Correcciones de prueba  ',
        pub_date: '2026-12-01T00:00:00Z',
        platforms: { 'linux-x86_64': { url: `http://127.0.0.1:${port}/package`, signature: key.signFile(signed) } },
      }));
    } else if (request.url === '/package') {
      response.writeHead(200, { 'Content-Length': served.length });
      response.end(served);
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, requests, url: `http://127.0.0.1:${server.address().port}/latest.json` };
}


async function aRefusedUpdateLeavesTheProgram() {
  const key = minisignKey();
  const service = await releaseService(key);
  const before = statSync(binary);
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }), {
    extra: { TARNWICK_UPDATER_ENDPOINT: service.url, TARNWICK_UPDATER_PUBLIC_KEY: key.publicKeySetting },
  });
  try {
    // The silent check runs a few seconds after start and announces the version.
    await until(driver, 'the update toast', `return document.body.textContent.includes('Tarnwick 9.9.9 está lista')`);
    assert.ok(await driver.execute(`return document.body.textContent.includes('Hay una actualización del canal Beta.')`));
    await saveScreenshot(driver, 'updates-toast');

    await until(driver, 'the updates section', `
      const action = Array.from(document.querySelectorAll('button')).find((b) => b.textContent.trim() === 'Ver actualización');
      action?.click();
      return !!document.querySelector('.app-updates-panel');`);
    const shown = await driver.execute(`
      const panel = document.querySelector('.app-updates-panel');
      return { status: panel.querySelector('.app-update-status').textContent, hasUpdate: panel.querySelector('.app-update-status').classList.contains('has-update'), text: panel.textContent };`);
    assert.equal(shown.status, 'Actualización disponible');
    assert.ok(shown.hasUpdate);
    for (const part of ['Nueva versión', '9.9.9', 'Novedades', 'Correcciones de prueba', 'Versión instalada', installedVersion, 'Beta'])
      assert.ok(shown.text.includes(part), part);
    await saveScreenshot(driver, 'updates-available');

    await driver.execute(`Array.from(document.querySelectorAll('.app-updates-panel button')).find((b) => b.textContent.includes('Descargar e instalar')).click()`);
    const alert = await until(driver, 'the refusal', `return document.querySelector('.app-updates-panel [role="alert"]')?.textContent ?? null`);
    assert.equal(alert, 'La firma de la actualización no es válida: el paquete no se instaló.');
    assert.equal(await driver.execute(`return document.querySelector('.app-update-status').textContent`), 'No se pudo comprobar');
    assert.ok(service.requests.includes('/package'));
    await saveScreenshot(driver, 'updates-refused');

    const after = statSync(binary);
    assert.equal(after.ino, before.ino);
    assert.equal(after.size, before.size);
    assert.equal(after.mtimeMs, before.mtimeMs);
  } finally {
    await driver.quit();
    service.server.close();
  }
}

export const tests = [
  ['updates: a found update is announced and a refused package changes nothing', aRefusedUpdateLeavesTheProgram, 120000],
];
