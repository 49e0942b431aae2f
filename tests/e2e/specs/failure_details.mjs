// A failure's card reads as a Spanish sentence; what Git wrote stays folded behind its
// "Ver detalles" and shows once unfolded: deleting a branch that is not merged, "Aplicar y quitar"
// of a stash whose staged part conflicts with the index, and a clone of a local path that does not
// exist; a branch switch and a branch creation over a changed file, "Aplicar y quitar" of a stash
// over its own edit (a pop stopped before it dropped the entry), a fetch from an address with a
// blank at its end, and a rebase abort over a file of the user's. At 1024 × 700 and 140 %, where
// the card is narrowest.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { enterValue, fromBranchMenu, fromPalette, git, openRemembered, readGit, refuseClone, saveScreenshot, setWindowSize, setZoom, startMain, until } from '../main_window.mjs';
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

// `message`: the card's text under its title, when it has one.
async function checkCard(driver, { title, message, words, shot, foldedFirst = false }) {
  const folded = await until(driver, `the card «${title}»`, READ_CARD, [title, foldedFirst]);
  if (message !== undefined) assert.equal(folded.texts, `${title}\n${message}`);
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

// "cambios" on main with "números.txt" changed (and "choque" changing it too), a stash of an edit
// of e.txt applied back as a pop stopped before its drop leaves it, the remote "origen" at an
// address with a blank at its end and no folder there, and "tema", whose first commit conflicts
// with main and whose second adds x.txt.
function changedFixture() {
  const base = scratchDir('changed-');
  const repo = join(base, 'cambios');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Ana Prueba');
  git(repo, 'config', 'user.email', 'ana@example.invalid');
  commitFile(repo, 'números.txt', '1\n', 'Inicio');
  commitFile(repo, 'e.txt', 'uno\n', 'Texto');
  git(repo, 'checkout', '-q', '-b', 'tema');
  commitFile(repo, 'e.txt', 'tema\n', 'Tema cambia e');
  commitFile(repo, 'x.txt', 'tema\n', 'Tema añade x');
  git(repo, 'checkout', '-q', 'main');
  commitFile(repo, 'e.txt', 'main\n', 'Main cambia e');
  git(repo, 'checkout', '-q', '-b', 'choque');
  commitFile(repo, 'números.txt', '2\n', 'Choque');
  git(repo, 'checkout', '-q', 'main');
  writeFileSync(join(repo, 'e.txt'), 'guardado\n');
  git(repo, 'stash', 'push', '-q', '-m', 'Edición');
  git(repo, 'stash', 'apply', '-q');
  writeFileSync(join(repo, 'números.txt'), 'mío\n');
  git(repo, 'remote', 'add', 'origen', join(base, 'nada '));
  return { base, repo };
}

const KEEP_CHANGES = 'Haz un commit con esos cambios o guárdalos en un stash, y vuelve a intentarlo.';

async function changesInTheWay() {
  const { base, repo } = changedFixture();
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRemembered(driver, repo, 'cambios');
    await setZoom(driver, 140);
    await setWindowSize(driver, 1024, 700);
    await until(driver, 'the cards closed', `
      document.querySelectorAll('.toast-card .toast-close').forEach((b) => b.click());
      return !document.querySelector('.toast-card');`);

    // Ramas → "Cambiar" on choque.
    await until(driver, 'Cambiar on choque', `
      if (!document.querySelector('.branch-manager')) document.querySelector('.command-bar button[aria-label="Ramas"]')?.click();
      const button = Array.from(document.querySelectorAll('.branch-manager [data-branch="choque"] button')).find((b) => b.textContent.trim() === 'Cambiar' && !b.disabled);
      button?.click();
      return !!button;`);
    const changed = `Git se detuvo para no perder tus cambios sin commit en «números.txt». ${KEEP_CHANGES}`;
    await checkCard(driver, { title: changed, words: /Your local changes to the following files would be overwritten by checkout:\n\tnúmeros\.txt/, shot: 'details-switch-1024x700-140', foldedFirst: true });
    assert.equal(readGit(repo, 'rev-parse', '--abbrev-ref', 'HEAD').trim(), 'main');

    // "Crear rama desde aquí" on choque, then "Nueva rama".
    await fromBranchMenu(driver, 'choque', 'Crear rama desde aquí');
    await until(driver, 'the branch manager', `return document.querySelector('.branch-manager')?.textContent.includes('La rama nueva se creará desde choque')`);
    assert.equal(await enterValue(driver, '.branch-manager input[placeholder="feature/nombre-de-la-rama"]', 'nueva'), 'nueva');
    await until(driver, 'Nueva rama', `
      const button = Array.from(document.querySelectorAll('.branch-manager button')).find((b) => b.textContent.trim() === 'Nueva rama' && !b.disabled);
      button?.click();
      return !!button;`);
    await closeDialogs(driver);
    await checkCard(driver, { title: changed, words: /would be overwritten by checkout/, shot: 'details-create-1024x700-140' });

    // "Aplicar y quitar" of the stash whose edit is in the work tree already.
    await fromPalette(driver, 'Abrir stash');
    await until(driver, 'Aplicar y quitar', `
      const button = Array.from(document.querySelectorAll('.stashes-view .stash-row button')).find((b) => b.textContent.trim() === 'Aplicar y quitar' && !b.disabled);
      button?.click();
      return !!button;`);
    await closeDialogs(driver);
    await checkCard(driver, {
      title: `Git se detuvo para no perder tus cambios sin commit en «e.txt». ${KEEP_CHANGES}`,
      words: /would be overwritten by merge:\n\te\.txt/,
      shot: 'details-stash-pop-1024x700-140',
      foldedFirst: true,
    });

    // Fetch from "origen", whose address ends in a blank.
    await until(driver, 'the Fetch button', `
      const button = Array.from(document.querySelectorAll('[role=group][aria-label="Sincronización"] button')).find((b) => b.textContent.trim().startsWith('Fetch'));
      if (!button || button.disabled) return false;
      button.click();
      return true;`);
    await checkCard(driver, {
      title: 'No se pudo completar Fetch',
      message: `No hay ningún repositorio en «${join(base, 'nada ')}», o no tienes acceso a él.`,
      words: /does not appear to be a git repository/,
      shot: 'details-fetch-1024x700-140',
      foldedFirst: true,
    });

    // A rebase stopped at a conflict, then a file of the user's where its next step writes one:
    // "Abortar rebase" is refused, naming the file, with Git's words in the dialog.
    git(repo, 'checkout', '-q', '--', 'números.txt', 'e.txt');
    git(repo, 'checkout', '-q', 'tema');
    try {
      git(repo, 'rebase', 'main');
    } catch {
      // Stopped at the conflict, as meant.
    }
    writeFileSync(join(repo, 'x.txt'), 'mío\n');
    await until(driver, 'Resolver rebase', `
      const button = Array.from(document.querySelectorAll('.command-bar-group button')).find((b) => b.textContent.trim() === 'Resolver rebase' && !b.disabled);
      button?.click();
      return !!button;`);
    await until(driver, 'Abortar rebase', `
      const button = Array.from(document.querySelectorAll('.rebase-footer button')).find((b) => b.textContent.trim() === 'Abortar rebase' && !b.disabled);
      button?.click();
      return !!button;`);
    await until(driver, 'the confirmation', `
      const button = Array.from(document.querySelectorAll('.confirm-dialog button')).find((b) => b.textContent.trim() === 'Abortar rebase');
      button?.click();
      return !!button;`);
    const refused = 'Git se detuvo para no sobrescribir tu archivo sin seguimiento «x.txt». Mueve ese archivo a otra carpeta o elimínalo, y vuelve a intentarlo.';
    // The dialog, still open, says it with Git's words below.
    const inDialog = await until(driver, 'the refusal in the dialog', `
      const card = document.querySelector('.rebase-dialog .rebase-error');
      if (!card?.querySelector('.rebase-technical')?.textContent.includes('would be overwritten by reset')) return false;
      return [card.querySelector('strong').textContent, card.querySelector('p').textContent];`);
    assert.deepEqual(inDialog, ['No se pudo abortar el rebase', refused]);
    await saveScreenshot(driver, 'details-rebase-abort-dialog-1024x700-140');
    // Closed, its card shows the same, and its «Ver detalles» opens the dialog again.
    await until(driver, 'the dialog closed', `
      document.querySelector('.rebase-dialog button[aria-label="Cerrar rebase"]')?.click();
      return !document.querySelector('.rebase-dialog');`);
    const card = await until(driver, 'the refused abort', READ_CARD, ['No se pudo abortar el rebase', true]);
    assert.equal(card.texts, `No se pudo abortar el rebase\n${refused}`);
    assert.doesNotMatch(card.texts, GIT_WORDS);
    await saveScreenshot(driver, 'details-rebase-abort-1024x700-140');
    await until(driver, 'the dialog again', `
      const card = Array.from(document.querySelectorAll('.toast-card')).find((c) => c.querySelector('.toast-title')?.textContent === 'No se pudo abortar el rebase');
      if (card && !document.querySelector('.rebase-dialog')) Array.from(card.querySelectorAll('button')).find((b) => b.textContent.trim() === 'Ver detalles')?.click();
      return document.querySelector('.rebase-error .rebase-technical')?.textContent.includes('would be overwritten by reset') ?? false;`);
    assert.equal(readGit(repo, 'rev-parse', '--abbrev-ref', 'HEAD').trim(), 'HEAD');
    assert.equal(readFileSync(join(repo, 'x.txt'), 'utf8'), 'mío\n');
  } catch (error) {
    await saveScreenshot(driver, 'details-changed-failure');
    throw error;
  } finally {
    await driver.quit();
  }
}

export const tests = [
  ["failure details: Git's text behind «Ver detalles» of a branch deletion's, a stash's and a clone's card", failuresReadAsSentences, 240000],
  ["failure details: a switch, a creation, a stash pop and a fetch over what is in the way, and a refused rebase abort, said in Spanish", changesInTheWay, 240000],
];
