// A failure's card reads as a Spanish sentence; what Git wrote stays folded behind its
// "Ver detalles" and shows once unfolded: deleting a branch that is not merged, "Aplicar y quitar"
// of a stash whose staged part conflicts with the index, and a clone of a local path that does not
// exist. At 1024 × 700 and 140 %, where the card is narrowest.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { fromPalette, git, openRemembered, refuseClone, saveScreenshot, setWindowSize, setZoom, startMain, until } from '../main_window.mjs';
import { commitFile } from '../repositories.mjs';
import { scratchDir } from '../scratch.mjs';

// "detalles" on main; "para-cherry" with a commit main lacks; a stash whose staged part changed
// c.txt, which main changed otherwise since.
function fixture() {
  const base = scratchDir('details-');
  const repo = join(base, 'detalles');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Ana Prueba');
  git(repo, 'config', 'user.email', 'ana@example.invalid');
  commitFile(repo, 'c.txt', 'uno\n', 'Inicio');
  git(repo, 'checkout', '-q', '-b', 'para-cherry');
  commitFile(repo, 'd.txt', 'propio\n', 'Commit propio');
  git(repo, 'checkout', '-q', 'main');
  writeFileSync(join(repo, 'c.txt'), 'dos\n');
  git(repo, 'add', 'c.txt');
  git(repo, 'stash', 'push', '-q', '-m', 'Parte preparada');
  writeFileSync(join(repo, 'c.txt'), 'tres\n');
  git(repo, 'commit', '-q', '-am', 'Cambio en main');
  return { base, repo };
}

// Page code: the card titled arguments[0] as it reads folded (its title and message, whether any
// of Git's text is drawn, the summary it offers); null until that card shows. Then its
// "Ver detalles" is unfolded (which keeps the card until it is closed) or, with arguments[1],
// only given the focus (which holds the card while it has it), to be pictured folded first.
const READ_CARD = `
  const card = Array.from(document.querySelectorAll('.toast-card')).find((c) => c.querySelector('.toast-title')?.textContent === arguments[0]);
  if (!card) return null;
  const folded = {
    texts: Array.from(card.querySelectorAll('.toast-title, .toast-message')).map((node) => node.textContent).join('\\n'),
    drawn: !!card.querySelector('.toast-details pre'),
    summary: card.querySelector('.toast-details summary')?.textContent ?? null,
  };
  const summary = card.querySelector('.toast-details summary');
  if (arguments[1]) summary?.focus();
  else if (summary && !summary.parentElement.open) summary.click();
  return folded;`;

// Git's own words.
const GIT_WORDS = /error:|fatal:|hint:|Cloning into|not fully merged|does not exist|patch/i;

// Page code: unfolds the details of the card titled arguments[0]; Git's text once it shows.
const UNFOLD = `
  const card = Array.from(document.querySelectorAll('.toast-card')).find((c) => c.querySelector('.toast-title')?.textContent === arguments[0]);
  const summary = card?.querySelector('.toast-details summary');
  if (summary && !summary.parentElement.open) summary.click();
  // Git's text once it is drawn and seen whole inside the window.
  const text = card?.querySelector('.toast-details pre');
  const box = text?.getBoundingClientRect();
  if (!box || box.width < 1 || box.height < 1 || box.top < 0 || box.bottom > innerHeight || getComputedStyle(card).visibility !== 'visible') return false;
  return text.textContent;`;

// Closes the open dialogs, the last one first, with Escape.
const closeDialogs = (driver) =>
  until(driver, 'the dialogs closed', `
    const modal = [...document.querySelectorAll('[aria-modal="true"]')].pop();
    modal?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    return !modal;`);

async function checkCard(driver, { title, words, shot, foldedFirst = false }) {
  const folded = await until(driver, `the card «${title}»`, READ_CARD, [title, foldedFirst]);
  assert.doesNotMatch(folded.texts, GIT_WORDS, `the card «${title}» reads Git's words: ${folded.texts}`);
  assert.equal(folded.drawn, false, `the card «${title}» draws Git's text before it is unfolded`);
  assert.equal(folded.summary, 'Ver detalles', `the card «${title}» offers no «Ver detalles»`);
  if (foldedFirst) await saveScreenshot(driver, `${shot}-folded`);
  const unfolded = await until(driver, `Git's text under «${title}»`, UNFOLD, [title]);
  assert.match(unfolded, words, `the details of «${title}»`);
  await saveScreenshot(driver, shot);
  await until(driver, 'the cards closed', `
    document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
    return !document.querySelector('.toast-card');`);
}

async function failuresReadAsSentences() {
  const { base, repo } = fixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRemembered(driver, repo, 'detalles');
    await setZoom(driver, 140);
    await setWindowSize(driver, 1024, 700);
    await until(driver, 'the cards closed', `
      document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
      return !document.querySelector('.toast-card');`);

    // The branch "para-cherry", deleted from its menu in the sidebar.
    await until(driver, 'Eliminar rama in the menu of para-cherry', `
      const menu = document.querySelector('.context-menu');
      if (!menu) {
        const row = document.querySelector('.left-sidebar [data-branch="para-cherry"]');
        const box = row?.getBoundingClientRect();
        row?.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + box.height / 2 }));
        return false;
      }
      const item = Array.from(menu.querySelectorAll('[role=menuitem]')).find((b) => b.textContent.trim() === 'Eliminar rama' && !b.disabled);
      item?.click();
      return !!item;`);
    await until(driver, 'the deletion confirmed', `
      const button = Array.from(document.querySelectorAll('.confirm-dialog button')).find((b) => b.textContent.trim() === 'Eliminar rama');
      button?.click();
      return !!button;`);
    await checkCard(driver, {
      title: 'La rama «para-cherry» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos.',
      words: /The branch 'para-cherry' is not fully merged/,
      shot: 'details-branch-1024x700-140',
      foldedFirst: true,
    });

    // "Aplicar y quitar" of the stash: Git refuses its staged part, the offer to apply it without follows.
    await fromPalette(driver, 'Abrir stash');
    await until(driver, 'Aplicar y quitar', `
      const button = Array.from(document.querySelectorAll('.stashes-view .stash-row button')).find((b) => b.textContent.trim() === 'Aplicar y quitar' && !b.disabled);
      button?.click();
      return !!button;`);
    // The offer is declined and the stashes closed first: a card waits behind an open dialog.
    await until(driver, 'the offer to apply it without its staged part', `return !!document.querySelector('.confirm-dialog')`);
    await until(driver, 'the offer declined', `
      const dialog = document.querySelector('.confirm-dialog');
      if (dialog) Array.from(dialog.querySelectorAll('button')).find((b) => b.textContent.trim() === 'Cancelar')?.click();
      return !dialog;`);
    await closeDialogs(driver);
    await checkCard(driver, {
      title: 'La parte preparada de stash@{0} choca con el estado actual del índice y Git no aplicó nada. El stash se conserva.',
      words: /patch failed: c\.txt/,
      shot: 'details-stash-1024x700-140',
      foldedFirst: true,
    });

    // A clone of a path where there is nothing.
    await refuseClone(driver, join(base, 'no-existe'), scratchDir('clones-'));
    await closeDialogs(driver);
    await checkCard(driver, {
      title: `No hay ningún repositorio en «${join(base, 'no-existe')}», o no tienes acceso a él.`,
      words: /fatal: repository '.*no-existe' does not exist/,
      shot: 'details-clone-1024x700-140',
      foldedFirst: true,
    });
  } catch (error) {
    await saveScreenshot(driver, 'details-failure');
    throw error;
  } finally {
    await driver.quit();
  }
}

export const tests = [["failure details: Git's text behind «Ver detalles» of a branch deletion's, a stash's and a clone's card", failuresReadAsSentences, 240000]];
