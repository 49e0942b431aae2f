// Driven by bridge_replies.sh: reading commands called from the page of the real window,
// timed inside the page from `invoke` to the parsed answer, against the replayed Git runs of
// each command (bench/git_runs.py, which starts them with posix_spawn), interleaved by round.
//   node bench/bridge_replies.mjs INVOKE WORK RUNS
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

import { freshEnv } from '../tests/e2e/app.mjs';
import { startMain } from '../tests/e2e/main_window.mjs';
import { median, ms } from './window_timing.mjs';

const [invoke, work, runsText] = process.argv.slice(2);
const runs = Number(runsText ?? 11);
// The page's clock counts whole milliseconds: a sample is the mean of this many calls made one
// after the other (and of as many replays of the Git runs), so that its error is a fraction
// of a millisecond on answers that take a few tens of them.
const CALLS = 4;
const here = dirname(fileURLToPath(import.meta.url));
const commands = readFileSync(join(work, 'commands.tsv'), 'utf8').trim().split('\n').map((row) => {
  const [label, name, args] = row.split('\t');
  return { label, name, args: JSON.parse(args) };
});

// The replaying side: one Python process, asked one label at a time.
const replayer = spawn('python3', [join(here, 'git_runs.py'), 'serve', invoke, work], { stdio: ['pipe', 'pipe', 'inherit'] });
const replies = createInterface({ input: replayer.stdout })[Symbol.asyncIterator]();
const nextReply = async () => {
  const { value, done } = await replies.next();
  if (done) throw new Error('git_runs.py ended early');
  return value;
};
if ((await nextReply()) !== 'ready') throw new Error('git_runs.py did not start');
const replay = async (label) => {
  replayer.stdin.write(`${label} ${CALLS}\n`);
  return Number(await nextReply());
};

const TIMED_CALL = `const done = arguments[arguments.length - 1];
  const [name, args, calls] = arguments;
  const start = performance.now();
  let chain = Promise.resolve();
  for (let i = 0; i < calls; i++) chain = chain.then(() => window.__TARNWICK__.invoke(name, args));
  chain.then(
    (answer) => done({ ms: (performance.now() - start) / calls, values: JSON.stringify(answer).length }),
    (error) => done({ error: error.message ?? String(error) }));`;

// Outside the timed rounds: the page's own share, the answer's text parsed again (median of 7).
const PAGE_PARSE = `const done = arguments[arguments.length - 1];
  window.__TARNWICK__.invoke(arguments[0], arguments[1]).then((answer) => {
    const text = JSON.stringify(answer);
    const times = [];
    for (let i = 0; i < 7; i++) {
      const start = performance.now();
      JSON.parse(text);
      times.push(performance.now() - start);
    }
    done(times.sort((a, b) => a - b)[3]);
  }, (error) => done(-1));`;

const driver = await startMain(freshEnv());
const samples = new Map(commands.map(({ label }) => [label, { git: [], window: [], size: 0 }]));
try {
  for (let round = -2; round < runs; round++) {
    for (const { label, name, args } of commands) {
      const git = await replay(label);
      const call = await driver.executeAsync(TIMED_CALL, [name, args, CALLS]);
      if (call.error) throw new Error(`${label}: ${call.error}`);
      if (round < 0) continue;  // two warm-up rounds
      const kept = samples.get(label);
      kept.git.push(git);
      kept.window.push(call.ms);
      kept.size = call.values;
    }
  }
  for (const { label, name, args } of commands) samples.get(label).parse = await driver.executeAsync(PAGE_PARSE, [name, args]);
} finally {
  await driver.quit();
  replayer.stdin.end();
}

console.log(`medians of ${runs} interleaved rounds, each the mean of ${CALLS} calls in a row: the call timed in the page (invoke to parsed answer) against its Git runs replayed`);
let worst = 0;
for (const [label, { git, window, size, parse }] of samples) {
  const ratio = median(window) / median(git);
  worst = Math.max(worst, ratio);
  console.log(`${label.padEnd(20)} answer ${(size / 1024).toFixed(0).padStart(6)} KB  git ${ms(median(git)).padStart(10)}  window ${ms(median(window)).padStart(10)}  ratio ${ratio.toFixed(2)}  (page parse ${ms(parse)})`);
}
console.log(`highest ratio: ${worst.toFixed(2)}`);
