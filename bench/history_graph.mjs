// The commit graph's computations on large histories, in node (no window needed):
//   node bench/history_graph.mjs [runs]        (default 11 runs)
// The interface's graph module is bundled once with the interface's own Vite into a temporary
// folder and loaded from there, so the code measured is the code the page runs. Prints the
// median and the spread of `layoutCommitGraph` on 100,000 and 500 entries (remote-only commits
// left out, as the history view does) and of `computeRemoteHistoryLanes` on the same histories.
import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { performance } from 'node:perf_hooks';

const runs = Number(process.argv[2] ?? 11);
const ui = join(dirname(fileURLToPath(import.meta.url)), '..', 'ui');
const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

async function loadGraphModule() {
  const { build } = await import(pathToFileURL(join(ui, 'node_modules', 'vite', 'dist', 'node', 'index.js')).href);
  const out = mkdtempSync(join(tmpdir(), 'history-graph-bench-'));
  try {
    await build({
      root: ui,
      configFile: false,
      logLevel: 'silent',
      build: {
        outDir: out,
        emptyOutDir: true,
        minify: false,
        lib: { entry: join(ui, 'src', 'history', 'graph', 'layout.ts'), formats: ['es'], fileName: () => 'layout.mjs' },
      },
    });
    return await import(pathToFileURL(join(out, 'layout.mjs')).href);
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

// A busy repository in topological order, newest first: a main line where every tenth commit
// merges a feature branch of three commits, a long-lived branch that runs beside main for a few
// hundred commits and is merged back, tags and remote-tracking branches, and at the top a
// remote branch two commits ahead of the local one plus a second remote branch of its own.
function syntheticHistory(size) {
  const entries = [];
  // Hashes as Git's look, differing from their first characters on.
  const hex = (n) => createHash('sha1').update(String(n)).digest('hex');
  let next = 0;
  const fresh = () => hex(next++);
  const remoteHead = fresh();
  const remoteMiddle = fresh();
  const otherRemote = fresh();
  const head = fresh();
  entries.push({ hash: remoteHead, parents: [remoteMiddle], refs: ['origin/main'] });
  entries.push({ hash: remoteMiddle, parents: [head], refs: [] });
  let main = head;
  let longLived = null;
  let longLivedTip = null;
  let index = 0;
  const later = [];
  while (entries.length < size) {
    const parent = fresh();
    if (index === 3) entries.push({ hash: otherRemote, parents: [main], refs: ['origin/review'] });
    const refs = main === head ? ['HEAD -> main', 'tag: v9'] : index % 400 === 7 ? [`tag: v${index}`] : [];
    if (index % 10 === 0) {
      // A merge: the feature's three commits follow it, then main goes on.
      const side = [fresh(), fresh(), fresh()];
      entries.push({ hash: main, parents: [parent, side[0]], refs });
      entries.push({ hash: side[0], parents: [side[1]], refs: index % 5000 === 0 ? [`feature-${index}`, `origin/feature-${index}`] : [] });
      entries.push({ hash: side[1], parents: [side[2]], refs: [] });
      entries.push({ hash: side[2], parents: [parent], refs: [] });
    } else if (index % 300 === 5) {
      // A long-lived branch is merged here; its commits come every few rows further down.
      longLived = fresh();
      longLivedTip = longLived;
      entries.push({ hash: main, parents: [parent, longLived], refs });
      later.push(longLivedTip);
    } else if (longLived !== null && index % 300 < 201 && index % 4 === 3) {
      const older = fresh();
      entries.push({ hash: longLived, parents: [older], refs: longLived === longLivedTip ? ['develop-old'] : [] });
      entries.push({ hash: main, parents: [parent], refs });
      longLived = older;
    } else if (longLived !== null && index % 300 === 201) {
      // The long-lived branch started from main here.
      entries.push({ hash: longLived, parents: [parent], refs: [] });
      entries.push({ hash: main, parents: [parent], refs });
      longLived = null;
    } else {
      entries.push({ hash: main, parents: [parent], refs });
    }
    main = parent;
    index += 1;
  }
  entries.length = size;
  return entries;
}

function measure(fn) {
  const times = [];
  let result;
  for (let run = 0; run < runs; run++) {
    const start = performance.now();
    result = fn();
    times.push(performance.now() - start);
  }
  return { times, result };
}

const describe = ({ times }) =>
  `median ${ms(median(times))} (min ${ms(Math.min(...times))}, max ${ms(Math.max(...times))}; all ${times.map((x) => x.toFixed(0)).join(', ')})`;

const graph = await loadGraphModule();
console.log(`node ${process.version}; ${cpus().length} × ${cpus()[0].model.trim()}; ${runs} runs each after one warm-up run`);
for (const size of [100_000, 500]) {
  const history = syntheticHistory(size);
  const remoteNames = ['origin'];
  const remote = () => graph.computeRemoteHistoryLanes(history, 'main', 'origin/main', remoteNames);
  const leaveOut = remote().remoteOnlyHashes;
  for (const colorMode of ['branch', 'lane']) {
    const layout = () => graph.layoutCommitGraph(history, { colorMode, currentBranch: 'main', remoteNames }, leaveOut);
    layout();
    const timing = measure(layout);
    console.log(`layoutCommitGraph, ${size.toLocaleString('en')} entries, colour mode "${colorMode}" (${timing.result.laneCount} lanes, ${leaveOut.size} left out): ${describe(timing)}`);
  }
  remote();
  console.log(`computeRemoteHistoryLanes, ${size.toLocaleString('en')} entries: ${describe(measure(remote))}`);
}
