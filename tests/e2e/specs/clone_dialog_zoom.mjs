// The clone dialog at 1024 × 700 and 1180 × 760, 100 and 140 % zoom: "Clonar repositorio" and
// "Cancelar" are in sight and usable as the dialog opens, without scrolling its form, and stay so
// wherever the form is scrolled.
import assert from 'node:assert/strict';

import { freshEnv } from '../app.mjs';
import { REACHABLE, openCloneDialog, painted, saveScreenshot, setWindowSize, setZoom, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';

// Zoom only grows (setZoom presses «+»).
const CONFIGURATIONS = [[1024, 700, 100], [1180, 760, 100], [1024, 700, 140], [1180, 760, 140]];

// Page code: what keeps the form's buttons from being used where they are.
const BUTTONS_OUT_OF_REACH = `${REACHABLE}
  const modal = document.querySelector('.repository-action-modal.clone');
  return ['Clonar repositorio', 'Cancelar'].flatMap((label) => {
    const button = Array.from(modal.querySelectorAll('button')).find((b) => b.textContent.trim() === label);
    return button ? reachable(button, '«' + label + '»') : ['no «' + label + '»'];
  });`;

async function cloneButtonsInSight() {
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  const found = [];
  try {
    for (const [width, height, percent] of CONFIGURATIONS) {
      const at = `${width}×${height}, ${percent} %`;
      await setZoom(driver, percent);
      await setWindowSize(driver, width, height);
      await openCloneDialog(driver);
      // As it opens, and with its form scrolled to the middle and to the end.
      for (const [where, scroll] of [['top', 0], ['middle', 0.5], ['end', 1]]) {
        await driver.execute(`
          const body = document.querySelector('.repository-action-modal.clone .repository-action-body');
          body.scrollTop = (body.scrollHeight - body.clientHeight) * arguments[0];`, [scroll]);
        await painted(driver);
        await saveScreenshot(driver, `clone-dialog-${where}-${width}x${height}-${percent}`);
        found.push(...(await driver.execute(BUTTONS_OUT_OF_REACH)).map((problem) => `${at}, the form at its ${where}: ${problem}`));
      }
      await until(driver, 'the clone dialog closed', `
        document.querySelector('.repository-action-modal.clone button[aria-label="Cerrar"]')?.click();
        return !document.querySelector('.repository-action-modal');`);
    }
  } finally {
    await driver.quit();
  }
  assert.deepEqual(found, []);
}

export const tests = [['clone dialog: its buttons in sight without scrolling at both sizes and zooms', cloneButtonsInSight, 150000]];
