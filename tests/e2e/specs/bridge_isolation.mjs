// The page bridge keeps its key and its calls to the page's own runtime: page code that
// wraps the built-ins before a call learns neither the key nor a way to add items to an
// answer, and a frame inside the page, even of the same origin, gets no answer of its own.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

import { binary, freshEnv } from '../app.mjs';
import { git, startMain } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';

// A work tree whose status is long enough to reach the page in runs ahead of its answer.
function repositoryWithManyFiles(count) {
  const repo = scratchDir('isolation-');
  git(repo, 'init', '-q');
  for (let i = 0; i < count; i++) {
    const file = join(repo, `carpeta ${i % 7}`, `archivo ${i}.txt`);
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, 'x\n');
  }
  return repo;
}

const statusOf = (path) =>
  JSON.parse(execFileSync(join(dirname(binary), 'tarnwick-invoke'), ['inspect_repository', JSON.stringify({ path })], { encoding: 'utf8' })).ok;

// Page code wraps what the runtime could use (JSON.stringify, a toJSON on every object, the
// Map methods), makes a long call, and while it runs tries every door it found: the run
// receiver of old, the runtime's run notice, the records it saw. Then it posts straight to
// the handler with every key it saw.
async function pageCodeCannotReadTheKeyNorAddItems() {
  const repo = repositoryWithManyFiles(3000);
  const driver = await startMain(freshEnv());
  try {
    const seen = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       const path = arguments[0];
       const t = window.__TARNWICK__;
       const objects = [];
       const keep = (v) => { if (v !== null && typeof v === 'object') objects.push(v); };
       const stringify = JSON.stringify;
       const mapGet = Map.prototype.get;
       const mapSet = Map.prototype.set;
       JSON.stringify = function (value, ...rest) { keep(value); return stringify.call(this, value, ...rest); };
       Object.defineProperty(Object.prototype, 'toJSON', { configurable: true, get() { keep(this); return undefined; } });
       Map.prototype.get = function (k) { const v = mapGet.call(this, k); keep(v); return v; };
       Map.prototype.set = function (k, v) { keep(v); return mapSet.call(this, k, v); };
       const restore = () => {
         JSON.stringify = stringify;
         delete Object.prototype.toJSON;
         Map.prototype.get = mapGet;
         Map.prototype.set = mapSet;
       };
       const fake = { path: 'inyectado.txt', oldPath: null, status: 'untracked', staged: false };
       let answer;
       try {
         answer = t.invoke('inspect_repository', { path });
         const calls = objects.filter((o) => typeof o.call === 'string').map((o) => o.call);
         for (const call of calls) {
           if (typeof window.__TARNWICK_RUN__ === 'function') window.__TARNWICK_RUN__([call, 'files', [fake]]);
           if (typeof t.__runs === 'function') t.__runs(call);
         }
         for (const o of objects) if (Array.isArray(o.items)) o.items.push(fake);
       } finally {
         restore();
       }
       const keys = [...new Set(objects.filter((o) => typeof o.key === 'string').map((o) => o.key))];
       const h = window.webkit.messageHandlers.tarnwick;
       answer
         .then((value) => Promise.allSettled(keys.map((key) => h.postMessage(JSON.stringify({ cmd: 'startup_ready', args: {}, key }))))
           .then((posts) => done({ files: value.files, keys: keys.length, posts: posts.map((p) => p.status) })))
         .catch((error) => done({ error: String(error) }));`,
      [repo]);
    assert.equal(seen.error, undefined, seen.error);
    assert.deepEqual({
      keysRead: seen.keys,
      postsAnswered: seen.posts.filter((status) => status === 'fulfilled').length,
      itemsAdded: seen.files.filter((file) => file.path === 'inyectado.txt').length,
    }, { keysRead: 0, postsAnswered: 0, itemsAdded: 0 });
    assert.equal(seen.files.length, 3000);
    assert.deepEqual(seen.files, statusOf(repo).files, 'items were added to the answer');
  } finally {
    await driver.quit();
  }
}

// A frame of the page's own origin reaches the handler of its own window object; it has no
// runtime, and what the top page's built-ins show it during a call carries no key: its
// message is refused, with the shell's refusal as it stands before a runtime reads it.
async function aSameOriginFrameGetsNoAnswer() {
  const driver = await startMain(freshEnv());
  try {
    const frame = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       const iframe = document.createElement('iframe');
       iframe.style.display = 'none';
       document.body.appendChild(iframe);
       const fw = iframe.contentWindow;
       const h = fw.webkit && fw.webkit.messageHandlers && fw.webkit.messageHandlers.tarnwick;
       // What a frame's code can do to its parent: wrap its JSON.stringify during a call.
       let stolen = null;
       const stringify = JSON.stringify;
       window.JSON.stringify = function (value, ...rest) {
         if (value && typeof value === 'object' && typeof value.key === 'string') stolen = value.key;
         return stringify.call(this, value, ...rest);
       };
       const call = window.__TARNWICK__.invoke('startup_ready', {});
       window.JSON.stringify = stringify;
       call.then(() => {
         if (!h) return done({ handler: false, runtime: typeof fw.__TARNWICK__ });
         return h.postMessage(stringify({ cmd: 'startup_ready', args: {}, key: stolen === null ? 'none' : stolen }))
           .then((answer) => ({ answer }), (error) => ({ refused: error.message }))
           .then((result) => done({ handler: true, runtime: typeof fw.__TARNWICK__, stole: stolen !== null, ...result }));
       }, (error) => done({ error: String(error) }));`);
    assert.equal(frame.error, undefined, frame.error);
    assert.equal(frame.handler, true, 'the frame has no handler to post to: nothing to test');
    assert.equal(frame.runtime, 'undefined');
    assert.deepEqual({ stole: frame.stole, answer: frame.answer, refused: frame.refused }, {
      stole: false,
      answer: undefined,
      refused: JSON.stringify({ message: 'call rejected: invalid key', kind: 'validation', fromGit: false }),
    });
  } finally {
    await driver.quit();
  }
}

export const tests = [
  ['page code wrapping the built-ins before a call reads no key and adds no items to a run', pageCodeCannotReadTheKeyNorAddItems, 90000],
  ['a same-origin frame gets no answer from the bridge', aSameOriginFrameGetsNoAnswer],
];
