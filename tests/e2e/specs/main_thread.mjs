// The window keeps answering while a command waits on the network: a branch deletion whose
// push a remote's pre-receive hook holds until the test lets it go runs on a worker, and
// meanwhile the page's calls are answered and the window paints.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, painted, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

// A work tree whose remote holds every push in its pre-receive hook until `release` exists;
// the hook writes `started` first.
function heldRemote() {
  const base = scratchDir('held-push-');
  const remote = join(base, 'remote.git');
  const work = join(base, 'work');
  const started = join(base, 'started');
  const release = join(base, 'release');
  git(base, 'init', '-q', '--bare', '-b', 'main', remote);
  git(base, 'init', '-q', '-b', 'main', work);
  git(work, 'commit', '-q', '--allow-empty', '-m', 'uno');
  git(work, 'remote', 'add', 'origin', remote);
  git(work, 'push', '-q', 'origin', 'main', 'main:tema');
  // The hook gives up when the scratch folder goes, so a failed run leaves no process behind.
  writeFileSync(join(remote, 'hooks', 'pre-receive'),
    `#!/bin/sh\ncat >/dev/null\n: >'${started}'\nwhile [ ! -e '${release}' ] && [ -d '${base}' ]; do sleep 0.05; done\n`, { mode: 0o755 });
  return { remote, work, started, release };
}

const remoteBranches = (remote) => execFileSync('git', ['for-each-ref', '--format=%(refname)', 'refs/heads'], { cwd: remote, encoding: 'utf8' })
  .trim().split('\n');

async function aHeldPushLeavesTheWindowAnswering() {
  const { remote, work, started, release } = heldRemote();
  const driver = await startMain(freshEnv());
  try {
    await driver.execute(
      `window.__heldDelete = null;
       window.__TARNWICK__.invoke('delete_remote_branch', arguments[0]).then(
         (value) => { window.__heldDelete = { value }; },
         (error) => { window.__heldDelete = { error: error.message }; });`,
      [{ repoPath: work, remoteName: 'origin', branchName: 'tema' }]);
    await waitFor('the push held by the hook', () => existsSync(started));

    // A trivial call, counted in animation frames from its sending to its answer, while the
    // push is still held: with the push on the window's thread it would never answer.
    const probe = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       let frames = 0;
       let counting = true;
       const tick = () => { if (counting) { frames++; requestAnimationFrame(tick); } };
       requestAnimationFrame(tick);
       window.__TARNWICK__.invoke('oauth_broker_configured', {}).then(
         (value) => { counting = false; done({ value, frames, held: window.__heldDelete === null }); },
         (error) => done({ error: error.message }));`);
    assert.equal(probe.error, undefined, probe.error);
    assert.equal(typeof probe.value, 'boolean');
    assert.equal(probe.held, true, 'the push ended before the call was answered');
    console.log(`     a call answered within ${probe.frames} frame(s) while the push was held`);
    // The window paints: frames pass and a picture of it is taken, the push still held.
    await painted(driver);
    assert.ok((await driver.screenshot()).length > 0);
    assert.equal(await driver.execute('return window.__heldDelete'), null);
    assert.deepEqual(remoteBranches(remote), ['refs/heads/main', 'refs/heads/tema']);

    writeFileSync(release, '');
    const answer = await until(driver, 'the deletion answered', 'return window.__heldDelete');
    assert.equal(answer.error, undefined, answer.error);
    assert.deepEqual(remoteBranches(remote), ['refs/heads/main']);
  } finally {
    writeFileSync(release, '');
    await driver.quit();
  }
}

export const tests = [
  ['a push held by the remote leaves the window answering and painting', aHeldPushLeavesTheWindowAnswering, 120000],
];
