// The synchronisation bar against a local bare remote: Fetch finds the commit a
// second clone pushed, Pull integrates it, Push sends a local commit, a push the
// remote refuses offers "Obtener cambios", and a branch without upstream is
// published through the remote choice and the confirmation and ends tracked.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, pressKey, pressSync, readGit, saveScreenshot, startMain, typeInPalette, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const read = (cwd, ...args) => readGit(cwd, ...args).trim();

function commitFile(repo, name, text, message) {
  writeFileSync(join(repo, name), text);
  git(repo, 'add', name);
  git(repo, 'commit', '-q', '-m', message);
}

// A bare remote with "Inicio" on main, the repository cloned from it, and a
// second clone that pushed "Remoto 1", so that the repository is one behind.
function fixture() {
  const base = scratchDir('sync-');
  const remote = join(base, 'remoto.git');
  const backup = join(base, 'respaldo.git');
  const seed = join(base, 'semilla');
  git(base, 'init', '-q', '--bare', '-b', 'main', remote);
  git(base, 'init', '-q', '--bare', '-b', 'main', backup);
  mkdirSync(seed);
  git(seed, 'init', '-q', '-b', 'main');
  commitFile(seed, 'a.txt', 'inicio\n', 'Inicio');
  git(seed, 'push', '-q', `file://${remote}`, 'main');
  const repo = join(base, 'proyecto');
  const other = join(base, 'otro');
  git(base, 'clone', '-q', `file://${remote}`, repo);
  git(base, 'clone', '-q', `file://${remote}`, other);
  // Git's output lists the files a pull brings: one whose name reads like "up to date" says
  // nothing about whether the pull integrated anything.
  writeFileSync(join(other, 'staying-up-to-date.md'), 'no changes\n');
  git(other, 'add', 'staying-up-to-date.md');
  commitFile(other, 'remoto.txt', 'uno\n', 'Remoto 1');
  git(other, 'push', '-q', 'origin', 'main');
  return { remote, backup, repo, other };
}

// Keeps every toast and progress card the page shows, so that short-lived ones are seen too.
const watchPage = (driver) =>
  driver.execute(`
    window.__seen = [];
    const note = (entry) => { if (window.__seen[window.__seen.length - 1] !== entry) window.__seen.push(entry); };
    const look = () => {
      for (const card of document.querySelectorAll('.toast-card')) {
        note('toast|' + (card.querySelector('.toast-title')?.textContent ?? '') + '|' + (card.querySelector('.toast-message')?.textContent ?? ''));
      }
      for (const card of document.querySelectorAll('.sync-progress-card')) {
        note('card|' + card.getAttribute('aria-label') + '|' + card.querySelector('.sync-progress-title')?.textContent);
      }
    };
    new MutationObserver(look).observe(document.body, { childList: true, subtree: true, characterData: true });`);

const seen = (driver) => driver.execute('const all = window.__seen; window.__seen = []; return all');

// Waits for a toast with this title (and text, when given) and answers every entry seen until then.
async function waitForToast(driver, title, text) {
  const log = [];
  try {
    await waitFor(`the notice "${title}"`, async () => {
      log.push(...(await seen(driver)));
      return log.some((entry) => entry.startsWith(`toast|${title}|`) && (text === undefined || entry === `toast|${title}|${text}`));
    });
  } catch (error) {
    error.message += `; seen:\n${log.join('\n')}`;
    throw error;
  }
  return log;
}

// Waits until the palette's Push entry describes the status read after the last change made with
// Git outside the application: the watcher may read the status before such a change ends.
async function waitForPushHint(driver, hint) {
  await pressKey(driver, 'k', { ctrlKey: true });
  await until(driver, 'the palette', `return !!document.querySelector('input[aria-label="Buscar comandos"]')`);
  await typeInPalette(driver, 'Push');
  await until(driver, `the push hint "${hint}"`, `return Array.from(document.querySelectorAll('.palette-item')).some((item) => item.textContent.includes(arguments[0]))`, [hint]);
  await pressKey(driver, 'Escape');
  await until(driver, 'the palette closed', `return !document.querySelector('input[aria-label="Buscar comandos"]')`);
}

const clickButton = (driver, scope, label) =>
  until(driver, `the button ${label}`, `
    const button = Array.from(document.querySelectorAll(arguments[0] + ' button')).find((b) => (b.getAttribute('aria-label') ?? b.textContent.trim()) === arguments[1] || b.textContent.trim() === arguments[1]);
    if (!button || button.disabled) return false;
    button.click();
    return true;`, [scope, label]);

async function synchronisationBar() {
  const { remote, backup, repo, other } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'proyecto' })).ok);
    await driver.execute('location.reload()');
    await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace [role=group][aria-label="Sincronización"]')`);
    await watchPage(driver);

    // Fetch: the card shows while it runs, then the new remote commit is announced.
    await pressSync(driver, 'Fetch');
    let log = await waitForToast(driver, 'Cambios remotos disponibles', 'origin/main tiene 1 commit nuevo.');
    assert.ok(log.includes('card|Fetch en curso|Consultando el remoto…'), log.join('\n'));
    await saveScreenshot(driver, 'sync-fetch');

    // Pull integrates it.
    await pressSync(driver, 'Pull');
    log = await waitForToast(driver, 'Rama actualizada', 'Se integraron 1 commit del remoto.');
    assert.ok(log.includes('card|Pull en curso|Recibiendo cambios…'), log.join('\n'));
    assert.equal(readFileSync(join(repo, 'remoto.txt'), 'utf8'), 'uno\n');

    // A local commit is sent by Push. The remote holds the push until the test has looked at
    // the card and the bar meanwhile.
    const release = join(remote, 'release');
    writeFileSync(join(remote, 'hooks', 'pre-receive'), `#!/bin/sh\ni=0\nwhile [ ! -e '${release}' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\ncat >/dev/null\n`, { mode: 0o755 });
    commitFile(repo, 'local.txt', 'uno\n', 'Local 1');
    await waitForPushHint(driver, '1 commit pendiente de publicar en origin/main.');
    await pressSync(driver, 'Push');
    await until(driver, 'the push card', `return document.querySelector('.sync-progress-card')?.getAttribute('aria-label') === 'Push en curso'`);
    const during = await driver.execute(`const card = document.querySelector('.sync-progress-card');
      return [card.querySelector('.sync-progress-eyebrow').textContent, card.querySelector('.sync-progress-destination').textContent,
        Array.from(document.querySelectorAll('[role=group][aria-label="Sincronización"] button')).every((b) => b.disabled)];`);
    assert.deepEqual(during, ['push · proyecto', 'main', true]);
    await saveScreenshot(driver, 'sync-push-card');
    writeFileSync(release, '');
    log = await waitForToast(driver, '1 commit enviado', 'origin/main está actualizado.');
    assert.ok(log.includes('card|Push en curso|Enviando commits…'), log.join('\n'));
    assert.equal(read(remote, 'rev-parse', 'main'), read(repo, 'rev-parse', 'HEAD'));

    // The remote moves on while the repository commits too: the push is refused and a fetch is offered.
    git(other, 'pull', '-q', '--ff-only');
    commitFile(other, 'remoto.txt', 'dos\n', 'Remoto 2');
    git(other, 'push', '-q', 'origin', 'main');
    commitFile(repo, 'local.txt', 'dos\n', 'Local 2');
    await until(driver, 'the second local commit', `return document.body.textContent.includes('Local 2')`);
    await waitForPushHint(driver, '1 commit pendiente de publicar en origin/main.');
    await pressSync(driver, 'Push');
    await waitForToast(driver, 'No se pudo hacer Push');
    const refusal = await driver.execute(`const card = document.querySelector('.toast-card.is-error');
      return [card?.querySelector('.toast-message')?.textContent ?? '', card?.querySelector('.toast-action')?.textContent ?? ''];`);
    assert.ok(refusal[0].startsWith('El remoto contiene cambios que todavía no tienes. '), refusal[0]);
    assert.equal(refusal[1].trim(), 'Obtener cambios');
    await saveScreenshot(driver, 'sync-push-refused');
    await clickButton(driver, '.toast-card', 'Obtener cambios del remoto');
    // The fetch shows both sides have commits: Pull would be refused too, so the notice gives the
    // steps that integrate them with what the window offers, then Push.
    const steps =
      '«main» y «origin/main» tienen commits propios, y Pull solo avanza la rama cuando no han divergido. Para integrarlas: en la lista de ramas, ' +
      'abre el menú de «origin/main», elige «Crear rama desde este punto» y crea la rama con «Nueva rama»; después cambia de nuevo a «main» y ' +
      'pulsa «Merge» en la barra de comandos para fusionar en ella la rama nueva.';
    const kept = 'Estos pasos quedan en Notificaciones (la campana de la barra superior) mientras los sigues.';
    await waitForToast(driver, 'Integra los cambios remotos antes de hacer Push', `${steps} Después vuelve a hacer Push. ${kept}`);
    await driver.execute(`document.querySelector('.toast-card.is-whole .toast-close')?.click()`);
    await until(driver, 'the steps closed', `return !document.querySelector('.toast-card.is-whole:not(.is-leaving)')`);

    // Pull only fast-forwards, and says in Spanish, step by step, how to integrate them
    // (sync_failures.mjs follows the steps).
    await pressSync(driver, 'Pull');
    await waitForToast(driver, 'No se pudo hacer Pull');
    const diverged = await driver.execute(`return document.querySelector('.toast-card.is-error .toast-message')?.textContent ?? ''`);
    assert.equal(diverged, `${steps} ${kept}`);
    await saveScreenshot(driver, 'sync-pull-diverged');
    // The advice stays, whole, until the user closes it; the notices after it wait their turn.
    assert.equal(await driver.execute(`return document.querySelector('.toast-card.is-error')?.classList.contains('is-whole') ?? false`), true);
    await driver.execute(`document.querySelector('.toast-card.is-whole .toast-close')?.click()`);
    await until(driver, 'the advice closed', `return !document.querySelector('.toast-card.is-whole:not(.is-leaving)')`);

    // A branch without upstream, with two remotes: the warning, the remote choice, the confirmation.
    git(repo, 'remote', 'add', 'respaldo', `file://${backup}`);
    git(repo, 'checkout', '-q', '-b', 'nueva');
    await until(driver, 'the new branch', `return Array.from(document.querySelectorAll('.command-bar-value')).some((v) => v.textContent.trim() === 'nueva')`);
    await waitForPushHint(driver, 'Publicar la rama actual en un remoto.');
    await pressSync(driver, 'Push');
    await waitForToast(driver, 'Esta rama aún no está publicada', 'Elige dónde publicar «nueva» y vincularla a su rama remota.');
    // The notification centre keeps the warning; its "Publicar rama" offers the publish again.
    await driver.execute(`document.querySelector('.toast-close')?.click()`);
    await until(driver, 'the centre open', `
      if (!document.querySelector('.notification-popover')) document.querySelector('.notification-center .topbar-icon-button').click();
      return !!document.querySelector('.notification-popover');`);
    await until(driver, 'the centre entry', `
      const item = Array.from(document.querySelectorAll('.notification-item')).find((li) => li.textContent.includes('Esta rama aún no está publicada'));
      const action = item?.querySelector('.notification-item-action');
      if (action?.textContent.trim() !== 'Publicar rama') return false;
      action.click();
      return true;`);
    await waitForToast(driver, 'Esta rama aún no está publicada', 'Elige dónde publicar «nueva» y vincularla a su rama remota.');
    await clickButton(driver, '.toast-card', 'Publicar la rama nueva');
    await until(driver, 'the publish dialog', `return document.querySelector('.publish-dialog')?.textContent.includes('Elige el remoto de destino')`);
    assert.equal(await driver.execute(`return document.querySelector('.publish-dialog select').value`), 'origin');
    await saveScreenshot(driver, 'sync-publish-dialog');
    await clickButton(driver, '.publish-dialog', 'Continuar');
    await until(driver, 'the confirmation', `return document.querySelector('.confirm-dialog:not(.publish-dialog)')?.textContent.includes('Se publicará «nueva» y sus commits locales en «origin».')`);
    await saveScreenshot(driver, 'sync-publish-confirmation');
    await clickButton(driver, '.confirm-dialog', 'Publicar rama');
    await waitForToast(driver, 'Rama «nueva» publicada en «origin».');
    assert.equal(read(repo, 'rev-parse', '--abbrev-ref', 'nueva@{upstream}'), 'origin/nueva');
    assert.equal(read(remote, 'rev-parse', 'nueva'), read(repo, 'rev-parse', 'nueva'));
    await saveScreenshot(driver, 'sync-published');
  } finally {
    await driver.quit();
  }
}

export const tests = [['sync: fetch, pull, push and publishing from the bar', synchronisationBar, 240000]];
