// Holds every command body against its row: each argument a body reads (through `args.str`,
// `opt_str`, `flag`, `uint`, `opt_uint`, `json` or `repo`, in the body or in a helper it hands
// its context or arguments to) must be a key its row declares, read through the accessor of
// the key's type. The rows' keys and types come from the served table (`tarnwick-invoke
// --table`); which functions a row names, and what they read, from the sources under src/.
// usage: node check-command-keys.mjs TARNWICK_INVOKE [SOURCE_ROOT]
// Exits 1 naming every misread (command, function, key and file), 2 on a usage error.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const [invoke, sourceRoot = join(dirname(fileURLToPath(import.meta.url)), '..')] = process.argv.slice(2);
if (!invoke || process.argv.length > 4) {
  console.error('usage: node check-command-keys.mjs TARNWICK_INVOKE [SOURCE_ROOT]');
  process.exit(2);
}

// The table's argument types each accessor reads.
const ACCESSOR_TYPES = {
  str: ['string', 'repo', 'gone-repo'],
  opt_str: ['string?'],
  flag: ['bool', 'bool?'],
  uint: ['u16', 'u64'],
  opt_uint: ['u8?', 'u64?'],
  json: ['plan', 'record'],
  repo: ['repo', 'gone-repo'],
  resolved_repo: ['gone-repo'],
};
const ACCESSORS = Object.keys(ACCESSOR_TYPES).join('|');

// The arguments a function's text reads: through `args` (a context's, or a parameter of that
// name) or through a name it binds to an `Args&`.
function readsIn(text) {
  const names = new Set(['args', ...[...text.matchAll(/\bArgs\s*&\s*(\w+)\s*[=;,)]/g)].map((m) => m[1])]);
  const read = new RegExp(`(?<![\\w])(?:${[...names].join('|')})\\s*\\.\\s*(${ACCESSORS})\\s*\\(\\s*([^)]*)\\)`, 'g');
  return [...text.matchAll(read)].map((m) => ({ accessor: m[1], key: m[2].trim() }));
}

function cppFiles(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return cppFiles(path);
    return entry.name.endsWith('.cpp') ? [path] : [];
  });
}

// The text with comments blanked out (string literals kept, their braces hidden).
function code(text) {
  return text.replace(/\/\/[^\n]*|\/\*[\s\S]*?\*\/|"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'/g, (match) => {
    if (match.startsWith('/')) return match.replace(/[^\n]/g, ' ');
    return match.replace(/[{}()]/g, ' ');
  });
}

// The brace blocks at namespace level: each with the text before it (since the previous
// statement) and where it starts and ends.
function topLevelBlocks(text) {
  const blocks = [];
  let depth = 0;
  let headerStart = 0;
  let blockStart = -1;
  let namespaces = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '{') {
      if (depth === 0 && /\bnamespace\b[\w:\s]*$/.test(text.slice(headerStart, i))) {
        namespaces += 1;
        headerStart = i + 1;
        continue;
      }
      if (depth === 0) blockStart = i;
      depth += 1;
    } else if (c === '}') {
      if (depth === 0) {
        namespaces -= 1;
        headerStart = i + 1;
        continue;
      }
      depth -= 1;
      if (depth === 0) {
        blocks.push({ header: text.slice(headerStart, blockStart), start: blockStart, end: i + 1 });
        headerStart = i + 1;
      }
    } else if (c === ';' && depth === 0) {
      headerStart = i + 1;
    }
  }
  return blocks;
}

// Every function that takes a command's context or arguments, by name, with the keys it reads
// and the names it calls; and every row of a command array, with the functions it names.
const functions = new Map();
const rows = new Map();
// The dispatcher (src/app/) and the arguments themselves (src/command/) read every declared key
// by its spec, for any row: they are no body.
const FRAMEWORK = /^src\/(?:app|command)\//;
for (const path of cppFiles(join(sourceRoot, 'src'))) {
  if (FRAMEWORK.test(relative(sourceRoot, path))) continue;
  const original = readFileSync(path, 'utf8');
  const text = code(original);
  if (!/\bCommandContext\b|\bArgs\b/.test(text)) continue;
  const file = relative(sourceRoot, path);
  for (const { header, start, end } of topLevelBlocks(text)) {
    if (/\bCommandDef\b[^=]*=\s*$/.test(header)) {
      for (const row of rowTexts(original.slice(start + 1, end - 1))) {
        const name = /^\s*"([^"]+)"/.exec(row)?.[1];
        if (name) rows.set(name, { file, names: [...row.matchAll(/&(\w+)/g)].map((m) => m[1]) });
      }
      continue;
    }
    const signature = /(\w+)\s*\(([^]*)\)\s*(?:const\s*)?$/.exec(header.trim());
    if (!signature || !/\bCommandContext\b|\bArgs\b/.test(signature[2])) continue;
    const reads = readsIn(original.slice(start - header.length, end));
    const calls = new Set([...text.slice(start, end).matchAll(/(?<![\w.:>])(\w+)\s*\(/g)].map((m) => m[1]));
    functions.set(signature[1], [...(functions.get(signature[1]) ?? []), { file, reads, calls }]);
  }
}

// The items of an array initializer at its first level of braces, as text.
function rowTexts(text) {
  const items = [];
  let depth = 0;
  let start = -1;
  const blanked = code(text);
  for (let i = 0; i < blanked.length; i++) {
    if (blanked[i] === '{') {
      if (depth === 0) start = i;
      depth += 1;
    } else if (blanked[i] === '}') {
      depth -= 1;
      if (depth === 0) items.push(text.slice(start + 1, i));
    }
  }
  return items;
}

// What a function reads, with the helpers it reaches: a name defined in its own file is that
// definition, otherwise every definition of the name.
const reached = new Set();
function readsOf(name, file, seen = new Set()) {
  const definitions = functions.get(name) ?? [];
  const own = definitions.filter((entry) => entry.file === file);
  const out = [];
  for (const entry of own.length > 0 ? own : definitions) {
    const id = `${entry.file}:${name}`;
    if (seen.has(id)) continue;
    seen.add(id);
    reached.add(entry);
    out.push(...entry.reads.map((read) => ({ ...read, where: name, file: entry.file })));
    for (const callee of entry.calls) if (callee !== name) out.push(...readsOf(callee, entry.file, seen));
  }
  return out;
}

const table = JSON.parse(execFileSync(invoke, ['--table'], { encoding: 'utf8' }));
const problems = [];
for (const command of table) {
  const row = rows.get(command.name);
  if (!row) {
    problems.push(`${command.name}: no row of that name found in the sources under src/`);
    continue;
  }
  const declared = new Map(command.args.map((arg) => [arg.key, arg.type]));
  for (const name of row.names) {
    if (!functions.has(name)) continue;
    for (const { accessor, key, where, file } of readsOf(name, row.file)) {
      const literal = /^"([^"]*)"$/.exec(key)?.[1];
      const place = `${file}: ${command.name}: ${where}`;
      if (literal === undefined) {
        problems.push(`${place} reads an argument whose key is not written out (${key})`);
      } else if (!declared.has(literal)) {
        const keys = [...declared.keys()].join(', ') || 'none';
        problems.push(`${place} reads \`${literal}\`, which its row does not declare (it declares ${keys})`);
      } else if (!ACCESSOR_TYPES[accessor].includes(declared.get(literal))) {
        problems.push(`${place} reads \`${literal}\` (${declared.get(literal)}) through args.${accessor}`);
      }
    }
  }
}
// A function that reads arguments but no row reaches is one this check could not follow.
for (const [name, definitions] of functions)
  for (const entry of definitions)
    if (entry.reads.length > 0 && !reached.has(entry))
      problems.push(`${entry.file}: ${name} reads arguments, but no row of the table reaches it`);
for (const problem of problems) console.error(problem);
if (problems.length > 0) process.exit(1);
console.log(`${table.length} commands read only the arguments their rows declare`);
