// What a refused pull and a refused push say in the window, at 1024 × 700 and 140 %. A push the
// remote refuses offers to fetch its commits; the fetch shows the branch diverged, and the notice
// gives the steps a diverged pull gives. A pull of a branch that diverged from its remote says,
// step by step, how to integrate the two with what the window offers; once its first step has
// cleared the card, the centre holds the steps, and following them integrates the remote's
// commit, which Push then sends.
// A pre-push hook's refusal keeps the hook's words behind the card's «Ver detalles» and in the
// notification centre's «Información técnica».
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { enterValue, fromBranchMenu, git, openRemembered, pickMergeBranch, pressSync, readGit, rememberNotice, saveScreenshot, setWindowSize, setZoom, startMain, until, untilNoticeShown } from '../main_window.mjs';
import { commitFile } from '../repositories.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

const read = (cwd, ...args) => readGit(cwd, ...args).trim();

// A bare remote and its clone "proyecto" on main, each with a commit the other lacks (the
// remote's fetched already), so a pull cannot fast-forward.
function fixture() {
  const base = scratchDir('sync-failures-');
  const remote = join(base, 'remoto.git');
  const repo = join(base, 'proyecto');
  const other = join(base, 'otro');
  git(base, 'init', '-q', '--bare', '-b', 'main', remote);
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Ana Prueba');
  git(repo, 'config', 'user.email', 'ana@example.invalid');
  commitFile(repo, 'a.txt', 'inicio\n', 'Inicio');
  git(repo, 'remote', 'add', 'origin', `file://${remote}`);
  git(repo, 'push', '-q', '-u', 'origin', 'main');
  git(base, 'clone', '-q', `file://${remote}`, other);
  commitFile(other, 'remoto.txt', 'uno\n', 'Remoto 1');
  git(other, 'push', '-q', 'origin', 'main');
  commitFile(repo, 'local.txt', 'uno\n', 'Local 1');
  git(repo, 'fetch', '-q');
  return { remote, repo };
}

const ADVICE =
  '«main» y «origin/main» tienen commits propios, y Pull solo avanza la rama cuando no han divergido. Para integrarlas: en la lista de ramas, ' +
  'abre el menú de «origin/main», elige «Crear rama desde este punto» y crea la rama con «Nueva rama»; después cambia de nuevo a «main» y ' +
  'pulsa «Merge» en la barra de comandos para fusionar en ella la rama nueva.';
const STEPS_KEPT = 'Estos pasos quedan en Notificaciones (la campana de la barra superior) mientras los sigues.';
const AFTER_FETCH_TITLE = 'Integra los cambios remotos antes de hacer Push';
const HOOK_WORDS = 'pre-push: Direct pushes to main are not allowed. Open a merge request instead.';

// Git's own words.
const GIT_WORDS = /error:|fatal:|hint:|Not possible|pre-push:/i;

const clickButton = (driver, scope, label) =>
  until(driver, `the button ${label}`, `
    const button = Array.from(document.querySelectorAll(arguments[0] + ' button')).find((b) => (b.getAttribute('aria-label') ?? b.textContent.trim()) === arguments[1] || b.textContent.trim() === arguments[1]);
    if (!button || button.disabled) return false;
    button.click();
    return true;`, [scope, label]);

// The error card titled arguments[0], as it reads: its title and message, its action's label, and
// its folded details' summary; null until it shows.
const READ_CARD = `
  const card = Array.from(document.querySelectorAll('.toast-card')).find((c) => c.querySelector('.toast-title')?.textContent === arguments[0]);
  if (!card) return null;
  return {
    message: card.querySelector('.toast-message')?.textContent ?? '',
    action: card.querySelector('.toast-action')?.textContent.trim() ?? null,
    summary: card.querySelector('.toast-details summary')?.textContent ?? null,
    whole: card.classList.contains('is-whole'),
  };`;

const closeCards = (driver) =>
  until(driver, 'the cards closed', `
    document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
    return !document.querySelector('.toast-card');`);

const head = (repo) => read(repo, 'rev-parse', '--abbrev-ref', 'HEAD');

async function refusedPullAndPush() {
  const { remote, repo } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRemembered(driver, repo, 'proyecto');
    await setZoom(driver, 140);
    await setWindowSize(driver, 1024, 700);
    await closeCards(driver);

    // Push: the remote has a commit the branch lacks. The card offers to fetch it; the fetch shows
    // the branch has a commit of its own too, so Pull would be refused as well: the notice that
    // follows gives the steps that integrate them, whole, and says the centre keeps them.
    await pressSync(driver, 'Push');
    const pushed = await until(driver, 'the refused push', READ_CARD, ['No se pudo hacer Push']);
    assert.equal(pushed.action, 'Obtener cambios');
    await saveScreenshot(driver, 'push-behind-refused-1024x700-140');
    await clickButton(driver, '.toast-card', 'Obtener cambios del remoto');
    const fetched = await until(driver, 'the steps after the fetch', READ_CARD, [AFTER_FETCH_TITLE]);
    assert.equal(fetched.message, `${ADVICE} Después vuelve a hacer Push. ${STEPS_KEPT}`);
    assert.equal(fetched.whole, true, 'the steps are cut');
    await saveScreenshot(driver, 'push-behind-steps-1024x700-140');
    await closeCards(driver);

    // Pull: the card says what to do, whole, with Git's words folded behind «Ver detalles».
    await pressSync(driver, 'Pull');
    const pulled = await until(driver, 'the refused pull', READ_CARD, ['No se pudo hacer Pull']);
    assert.equal(pulled.message, `${ADVICE} ${STEPS_KEPT}`);
    assert.equal(pulled.whole, true, 'the advice is cut');
    assert.equal(pulled.summary, 'Ver detalles');
    await saveScreenshot(driver, 'pull-diverged-advice-1024x700-140');
    const told = await until(driver, "Git's words under the advice", `
      const card = Array.from(document.querySelectorAll('.toast-card')).find((c) => c.querySelector('.toast-title')?.textContent === 'No se pudo hacer Pull');
      const summary = card?.querySelector('.toast-details summary');
      if (summary && !summary.parentElement.open) summary.click();
      return card?.querySelector('.toast-details pre')?.textContent ?? false;`);
    assert.match(told, /Not possible to fast-forward/);
    await closeCards(driver);

    // The advice, step by step: a local branch from the remote one...
    await fromBranchMenu(driver, 'origin/main', 'Crear rama desde este punto', true);
    await until(driver, 'the branch manager', `return document.querySelector('.branch-manager')?.textContent.includes('La rama nueva se creará desde origin/main')`);
    assert.equal(await enterValue(driver, '.branch-manager input[placeholder="feature/nombre-de-la-rama"]', 'remota'), 'remota');
    await clickButton(driver, '.branch-manager', 'Nueva rama');
    await waitFor('the new branch', () => head(repo) === 'remota');
    await clickButton(driver, '.branch-manager', 'Cerrar ramas');
    await until(driver, 'the manager closed', `return !document.querySelector('.branch-manager')`);
    // The first step cleared the card: the centre holds the steps that are left, whole.
    const kept = await until(driver, 'the steps in the centre', `
      if (!document.querySelector('.notification-popover')) document.querySelector('.notification-center .topbar-icon-button').click();
      const item = Array.from(document.querySelectorAll('.notification-item')).find((li) => li.querySelector('strong')?.textContent.startsWith('No se pudo hacer Pull'));
      return item ? item.querySelector('.notification-item-text > span')?.textContent ?? '' : false;`);
    assert.equal(kept, ADVICE);
    await saveScreenshot(driver, 'pull-diverged-steps-in-centre-1024x700-140');
    await until(driver, 'the centre closed', `
      if (document.querySelector('.notification-popover')) document.querySelector('.notification-center .topbar-icon-button').click();
      return !document.querySelector('.notification-popover');`);
    await until(driver, 'the new leaf', `return !!document.querySelector('.left-sidebar [data-branch="remota"]')`);
    // ...back on main...
    await fromBranchMenu(driver, 'main', 'Cambiar a main');
    await waitFor('main checked out', () => head(repo) === 'main');
    await until(driver, 'main current', `return !!document.querySelector('.left-sidebar [data-branch="main"]')?.classList.contains('is-current')`);
    // ...and «Merge» of the command bar, the new branch into main.
    await clickButton(driver, '.command-bar', 'Merge');
    await until(driver, 'the merge dialog', `return (document.querySelector('[data-testid="merge-dialog"]')?.textContent ?? '').includes('Fusionar ramas')`);
    await pickMergeBranch(driver, 'Origen', 'remota');
    await pickMergeBranch(driver, 'Destino', 'main');
    await until(driver, 'the preview', `return (document.querySelector('[data-testid="merge-dialog"]')?.textContent ?? '').includes('1 commit se integrará en main.')`);
    await rememberNotice(driver, 'remota se integró en main.');
    await clickButton(driver, '[data-testid="merge-dialog"]', 'Fusionar');
    await untilNoticeShown(driver, 'the merge notice', 'remota se integró en main.');
    execFileSync('git', ['merge-base', '--is-ancestor', 'origin/main', 'main'], { cwd: repo });
    await until(driver, 'the merge dialog closed', `return !document.querySelector('[data-testid="merge-dialog"]')`);
    await closeCards(driver);

    // A pre-push hook refuses: the card names the hook; its words are behind «Ver detalles».
    const hook = join(repo, '.git', 'hooks', 'pre-push');
    writeFileSync(hook, `#!/bin/sh\necho '${HOOK_WORDS}' >&2\nexit 1\n`, { mode: 0o755 });
    await pressSync(driver, 'Push');
    const refused = await until(driver, 'the refused push', READ_CARD, ['No se pudo hacer Push']);
    assert.equal(refused.message, 'El hook pre-push rechazó el Push.');
    assert.doesNotMatch(refused.message, GIT_WORDS);
    assert.equal(refused.action, 'Ver detalles');
    await saveScreenshot(driver, 'push-hook-refused-1024x700-140');
    await clickButton(driver, '.toast-card', 'Ver detalles del Push');
    const details = await until(driver, 'the hook words', READ_CARD, ['Detalles de Push']);
    assert.ok(details.message.startsWith(HOOK_WORDS), details.message);
    await saveScreenshot(driver, 'push-hook-details-1024x700-140');
    await closeCards(driver);

    // The notification centre keeps the hook's words as the technical information.
    await until(driver, 'the centre open', `
      if (!document.querySelector('.notification-popover')) document.querySelector('.notification-center .topbar-icon-button').click();
      return !!document.querySelector('.notification-popover');`);
    await until(driver, 'the refused push in the centre', `
      const item = Array.from(document.querySelectorAll('.notification-item')).find((li) => li.textContent.includes('No se pudo hacer Push'));
      item?.querySelector('.notification-item-main')?.click();
      return !!document.querySelector('.notification-details');`);
    const technical = await until(driver, 'the technical information', `
      const details = document.querySelector('.notification-technical');
      if (details && !details.open) details.querySelector('summary').click();
      return details?.open ? details.querySelector('pre').textContent : false;`);
    assert.ok(technical.startsWith(HOOK_WORDS) && technical.endsWith('\n\nComando: git push'), technical);
    await saveScreenshot(driver, 'push-hook-centre-1024x700-140');
    await clickButton(driver, '.notification-details', 'Cerrar detalles');
    await until(driver, 'the centre closed', `
      if (document.querySelector('.notification-popover')) document.querySelector('.notification-center .topbar-icon-button').click();
      return !document.querySelector('.notification-popover') && !document.querySelector('.notification-details');`);

    // Without the hook, Push sends the local commit and the merge.
    rmSync(hook);
    await rememberNotice(driver, '2 commits enviados');
    await pressSync(driver, 'Push');
    await untilNoticeShown(driver, 'the push', '2 commits enviados');
    assert.equal(read(remote, 'rev-parse', 'main'), read(repo, 'rev-parse', 'main'));
  } catch (error) {
    await saveScreenshot(driver, 'sync-failures-failure');
    throw error;
  } finally {
    await driver.quit();
  }
}

export const tests = [["sync failures: a diverged pull's advice followed to its end, a pre-push hook's words behind «Ver detalles» and in the centre", refusedPullAndPush, 240000]];
