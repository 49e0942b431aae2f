// Checks that every file of the backend includes only its own layer and the layers below it,
// as scripts/layers.txt orders them, and prints the include graph between layers.
// usage: node check-layers.mjs [--root DIR] [--layers FILE] [--graph | --dot]
//   --root    the repository (default: this script's parent folder); its src/ is checked
//   --layers  the layer list (default: ROOT/scripts/layers.txt)
//   --graph   prints each layer and the layers it includes, with the number of includes
//   --dot     the same graph in Graphviz DOT
// Exits 1 naming every include that breaks the order, 2 on a usage error, 0 otherwise.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, normalize, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

function usage(message) {
  console.error(`check-layers: ${message}`);
  console.error('usage: node check-layers.mjs [--root DIR] [--layers FILE] [--graph | --dot]');
  process.exit(2);
}

const options = { root: resolve(dirname(fileURLToPath(import.meta.url)), '..'), layers: null, mode: 'check' };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i++) {
  const arg = argv[i];
  if (arg === '--root' || arg === '--layers') {
    if (i + 1 >= argv.length) usage(`${arg} needs a value`);
    options[arg.slice(2)] = resolve(argv[++i]);
  } else if (arg === '--graph' || arg === '--dot') {
    options.mode = arg.slice(2);
  } else {
    usage(`unknown argument ${arg}`);
  }
}
const layersFile = options.layers ?? join(options.root, 'scripts', 'layers.txt');
const srcRoot = join(options.root, 'src');
if (!existsSync(layersFile)) usage(`no layer list at ${layersFile}`);
if (!existsSync(srcRoot)) usage(`no src folder in ${options.root}`);

// folder -> { layer: the layer's name, level: its line's index }
function readLayers(file) {
  const folders = new Map();
  const layers = [];
  let level = 0;
  readFileSync(file, 'utf8')
    .split('\n')
    .forEach((raw, index) => {
      const line = raw.replace(/#.*/, '').trim();
      if (line === '') return;
      for (const layer of line.split(/\s+/)) {
        for (const folder of layer.split('+')) {
          if (!/^[A-Za-z0-9_]+$/.test(folder)) usage(`${file}:${index + 1}: bad folder name "${folder}"`);
          if (folders.has(folder)) usage(`${file}:${index + 1}: ${folder} is listed twice`);
          folders.set(folder, { layer, level });
        }
        layers.push({ layer, level });
      }
      level++;
    });
  return { folders, layers };
}

function sourceFiles(folder) {
  const out = [];
  for (const entry of readdirSync(folder).sort()) {
    const path = join(folder, entry);
    if (statSync(path).isDirectory()) out.push(...sourceFiles(path));
    else if (/\.(h|hpp|c|cc|cpp)$/.test(entry)) out.push(path);
  }
  return out;
}

// The folder of src/ a file belongs to ("main" for the files directly in src/), or null
// outside src/.
function folderOf(path) {
  const rel = relative(srcRoot, path);
  if (rel.startsWith('..') || rel === '') return null;
  const parts = rel.split(sep);
  return parts.length === 1 ? 'main' : parts[0];
}

// The file an include names: the project's includes are rooted at src/ ("git/runner.h");
// a name that is no file there is taken beside the including file ("../x.h"). A missing file
// under a layer's folder still counts as that layer's; any other name is no file of src/ (a
// generated or system header) and gives null.
function includedFile(name, from, folders) {
  const rooted = normalize(join(srcRoot, name));
  if (existsSync(rooted)) return rooted;
  const beside = normalize(join(dirname(from), name));
  if (existsSync(beside)) return beside;
  return name.includes('/') && folders.has(name.split('/')[0]) ? rooted : null;
}

const { folders, layers } = readLayers(layersFile);
const violations = [];
const edges = new Map(); // "from\tto" -> count
const include = /^\s*#\s*include\s*"([^"]+)"/;

for (const file of sourceFiles(srcRoot)) {
  const shown = relative(options.root, file);
  const folder = folderOf(file);
  const own = folders.get(folder);
  if (!own) {
    violations.push(`${shown}: the folder "${folder}" is in no layer of ${relative(options.root, layersFile)}`);
    continue;
  }
  readFileSync(file, 'utf8')
    .split('\n')
    .forEach((line, index) => {
      const match = include.exec(line);
      if (!match) return;
      const target = includedFile(match[1], file, folders);
      if (target === null) return;
      const targetFolder = folderOf(target);
      if (targetFolder === null) return;
      const other = folders.get(targetFolder);
      const where = `${shown}:${index + 1}: #include "${match[1]}"`;
      if (!other) {
        violations.push(`${where}: the folder "${targetFolder}" is in no layer`);
        return;
      }
      if (other.layer === own.layer) return;
      const key = `${own.layer}\t${other.layer}`;
      edges.set(key, (edges.get(key) ?? 0) + 1);
      if (other.level < own.level) return;
      const why =
        other.level === own.level
          ? `${own.layer} and ${other.layer} are peers and do not include each other`
          : `${own.layer} may not include ${other.layer}, a higher layer`;
      violations.push(`${where}: ${why}`);
    });
}

if (options.mode === 'graph') {
  const byLayer = new Map(layers.map(({ layer }) => [layer, []]));
  for (const [key, count] of edges) {
    const [from, to] = key.split('\t');
    byLayer.get(from).push([to, count]);
  }
  const levelOf = new Map(layers.map(({ layer, level }) => [layer, level]));
  for (const { layer, level } of [...layers].reverse()) {
    const targets = byLayer
      .get(layer)
      .sort((a, b) => levelOf.get(b[0]) - levelOf.get(a[0]) || a[0].localeCompare(b[0]))
      .map(([to, count]) => `${to} (${count})`);
    console.log(`${String(level).padStart(2)} ${layer.padEnd(24)} -> ${targets.length ? targets.join(', ') : '(nothing)'}`);
  }
} else if (options.mode === 'dot') {
  console.log('digraph layers {\n  rankdir=BT;\n  node [shape=box];');
  const byLevel = new Map();
  for (const { layer, level } of layers) byLevel.set(level, [...(byLevel.get(level) ?? []), layer]);
  for (const names of byLevel.values()) console.log(`  { rank=same; ${names.map((n) => `"${n}"`).join('; ')}; }`);
  for (const [key, count] of [...edges].sort()) {
    const [from, to] = key.split('\t');
    console.log(`  "${from}" -> "${to}" [label=${count}];`);
  }
  console.log('}');
}

if (violations.length > 0) {
  for (const v of violations) console.error(v);
  console.error(`check-layers: ${violations.length} include(s) break the layers of ${relative(options.root, layersFile)}`);
  process.exit(1);
}
