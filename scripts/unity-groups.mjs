// Which .cpp files the build compiles together (unity builds, CMakeLists.txt).
// Usage: node scripts/unity-groups.mjs --batch N [--headers FOLDER]... FILE...
//   Prints one line per file: its group, a tab and the file. A file compiled on its own gets
//   the group "-". The headers under each FOLDER (where includes are also looked for) tell what
//   an include declares and what a using-directive brings in.
//
// Files compiled together share one translation unit, so what one of them defines for itself
// (a helper in an anonymous namespace, a static function, a constant, a type, an alias, a
// using-declaration or -directive, a macro) is seen by the files after it: a second definition
// of the name fails the build, and worse, a call in another file could silently reach the
// helper instead of the function it meant. So two files go together only when neither defines
// for itself a name the other uses (unless both define it alike: the same using-declaration or
// alias) or a name the other's headers declare, and neither's using-directives bring in a name
// the other uses. A file that includes Xlib's headers, whose macros take plain names (Status,
// None, Bool, Success, ...), is compiled on its own. The files of one folder
// are taken in order, each into the folder's first group that has room and no such conflict; the
// groups do not depend on files of other folders.
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

// The code without comments, string and character literals (raw strings, escapes and digit
// separators read as C++ reads them), and its preprocessor lines apart.
export function strip(text) {
  let code = '';
  const directives = [];
  let i = 0;
  let lineStart = true;
  while (i < text.length) {
    const c = text[i];
    if (lineStart && (c === ' ' || c === '\t')) {
      code += c;
      i++;
    } else if (lineStart && c === '#') {
      let line = '';
      while (i < text.length && text[i] !== '\n') {
        if (text[i] === '\\' && text[i + 1] === '\n') {
          line += ' ';
          i += 2;
        } else line += text[i++];
      }
      directives.push(line);
    } else if (c === '\n') {
      lineStart = true;
      code += c;
      i++;
    } else {
      lineStart = false;
      if (c === '/' && text[i + 1] === '/') {
        while (i < text.length && text[i] !== '\n') i++;
      } else if (c === '/' && text[i + 1] === '*') {
        const end = text.indexOf('*/', i + 2);
        i = end < 0 ? text.length : end + 2;
        code += ' ';
      } else if (c === '"' && /(^|[^\w])(u8|u|U|L)?R$/.test(text.slice(Math.max(0, i - 3), i))) {
        const open = text.indexOf('(', i + 1);
        const delimiter = text.slice(i + 1, open);
        const end = text.indexOf(`)${delimiter}"`, open);
        i = end < 0 ? text.length : end + delimiter.length + 2;
        code += '"';
      } else if (c === '"' || (c === "'" && !/[0-9a-fA-F]/.test(text[i - 1] ?? ''))) {
        i++;
        while (i < text.length && text[i] !== c && text[i] !== '\n') i += text[i] === '\\' ? 2 : 1;
        i++;
        code += c === '"' ? '"' : "'";
      } else {
        code += c;
        i++;
      }
    }
  }
  return { code, directives };
}

const TOKEN = /[A-Za-z_]\w*|::|->|[{}()[\];=<>,.]|\S/g;
const identifier = (word) => /^[A-Za-z_]\w*$/.test(word ?? '');
// The last component of a namespace's name: "tw::gittest" and "gittest" are read alike.
const lastPart = (name) => name.replace(/^.*::/, '');

// What a file defines for itself at namespace scope (name -> how: "own", or the text of a
// using-declaration or alias, which two files may share), its macros, its using-directives,
// the names it uses unqualified, every name it mentions (for macros), and every name it declares
// in each namespace (for the headers a using-directive brings in).
export function scan(text) {
  const { code, directives: preprocessor } = strip(text);
  const tokens = code.match(TOKEN) ?? [];
  const defines = new Map();
  const macros = new Set();
  const usingDirectives = new Set();
  const includes = [];
  let alone = false;
  const uses = new Set();
  const words = new Set();
  const declared = new Map();
  for (const line of preprocessor) {
    const define = /^#\s*define\s+([A-Za-z_]\w*)/.exec(line);
    if (define) macros.add(define[1]);
    const include = /^#\s*include\s*"([^"]+)"/.exec(line);
    if (include) includes.push(include[1]);
    if (/^#\s*include\s*<(X11\/|gdk\/gdkx\.h|gdk\/x11)/.test(line)) alone = true;
  }
  tokens.forEach((token, i) => {
    if (!identifier(token)) return;
    words.add(token);
    if (!['.', '->', '::'].includes(tokens[i - 1])) uses.add(token);
  });

  // Each open brace belongs to a namespace (its name, '' when anonymous) or to something else.
  const scopes = [];
  let head = [];
  const atNamespaceScope = () => scopes.every((scope) => scope !== null);
  const define = (name, how, local) => {
    const namespace = scopes.length ? scopes[scopes.length - 1] : '';
    if (!declared.has(namespace)) declared.set(namespace, new Set());
    declared.get(namespace).add(name);
    if (local) defines.set(name, defines.has(name) && defines.get(name) !== how ? 'own' : how);
  };

  const declare = (all) => {
    // Past any template heads.
    let start = 0;
    while (all[start] === 'template' && all[start + 1] === '<') {
      let depth = 0;
      let j = start + 1;
      for (; j < all.length; j++) {
        if (all[j] === '<') depth++;
        else if (all[j] === '>' && --depth === 0) break;
      }
      start = j + 1;
    }
    const w = all.slice(start);
    if (w.length === 0 || ['namespace', 'extern', 'friend', 'static_assert', 'typedef'].includes(w[0])) {
      if (w[0] === 'typedef' && identifier(w[w.length - 1])) define(w[w.length - 1], 'own', true);
      return;
    }
    const anonymous = scopes.includes('');
    if (w[0] === 'using') {
      if (w[1] === 'namespace') {
        usingDirectives.add(lastPart(w.slice(2).join('')));
      } else if (w[2] === '=') {
        define(w[1], `using ${w.slice(1).join(' ')}`, true);
      } else if (identifier(w[w.length - 1])) {
        define(w[w.length - 1], `using ${w.slice(1).join(' ')}`, true);
      }
      return;
    }
    const paren = w.indexOf('(');
    const equals = w.indexOf('=');
    const typeAt = w.findIndex((word, k) => /^(class|struct|union|enum)$/.test(word) && (paren < 0 || k < paren));
    if (typeAt >= 0) {
      let k = typeAt + 1;
      while (/^(class|struct)$/.test(w[k]) || w[k] === '[') {
        if (w[k] === '[') while (k < w.length && w[k] !== ']') k++;
        k++;
      }
      // A forward declaration or a definition: either way the name is the file's own.
      if (identifier(w[k]) && w[k + 1] !== '::') define(w[k], 'own', true);
      return;
    }
    const local = anonymous || w.includes('static');
    if (paren >= 0 && (equals < 0 || paren < equals)) {
      // A function, or a variable made with parentheses: the name before the parenthesis. One
      // with external linkage is declared in a header its callers include anyway; operators
      // are chosen by their operands' types; a macro's use (TEST(...)) defines nothing.
      const name = w[paren - 1];
      if (!identifier(name) || w[paren - 2] === '::' || w.includes('operator') || /^[A-Z][A-Z0-9_]*$/.test(name)) return;
      define(name, 'own', local);
      return;
    }
    // A variable: the name before its initialiser or its size; one in a named namespace is the
    // file's own when it is constant.
    let k = w.length - 1;
    const bracket = w.indexOf('[');
    if (equals >= 0) k = equals - 1;
    if (bracket >= 0 && (equals < 0 || bracket < equals)) k = bracket - 1;
    if (!identifier(w[k]) || w[k - 1] === '::') return;
    define(w[k], 'own', local || w.includes('const') || w.includes('constexpr'));
  };

  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    if (token === '{') {
      if (!atNamespaceScope()) {
        scopes.push(null);
      } else if (head[0] === 'namespace' || (head[0] === 'inline' && head[1] === 'namespace')) {
        scopes.push(lastPart(head.slice(head.indexOf('namespace') + 1).join('')));
        head = [];
      } else if (head[0] === 'extern' && !head.includes('(')) {
        scopes.push(scopes.length ? scopes[scopes.length - 1] : '');
        head = [];
      } else {
        // A body or an initialiser: what it declares is known from the head; skip to its end,
        // and past the ';' after a class's or an initialiser's closing brace.
        declare(head);
        head = [];
        let depth = 1;
        while (depth > 0 && ++i < tokens.length) {
          if (tokens[i] === '{') depth++;
          else if (tokens[i] === '}') depth--;
        }
        if (tokens[i + 1] === ';') i++;
      }
    } else if (token === '}') {
      scopes.pop();
      head = [];
    } else if (token === ';') {
      if (atNamespaceScope()) declare(head);
      head = [];
    } else if (atNamespaceScope()) {
      head.push(token);
    }
  }
  return { defines, macros, usingDirectives, includes, alone, uses, words, declared };
}

// The project's headers: for each path, what it declares (every name, and by namespace: the
// last part of its name) and what it includes.
export function headerTable(headers) {
  const table = new Map();
  for (const [path, text] of headers) {
    const { declared, includes } = scan(text);
    table.set(normalize(path), { declared, includes });
  }
  return table;
}

// The names each namespace of the headers declares, by the last part of its name.
function namespaceNames(table) {
  const names = new Map();
  for (const { declared } of table.values()) {
    for (const [namespace, declaredThere] of declared) {
      if (!names.has(namespace)) names.set(namespace, new Set());
      for (const name of declaredThere) names.get(namespace).add(name);
    }
  }
  return names;
}

// Every name the headers a file includes declare, through the headers they include in turn: an
// include is looked for beside the including file, then in each root.
function visibleNames(file, includes, table, roots) {
  const names = new Set();
  const seen = new Set();
  const visit = (from, included) => {
    for (const include of included) {
      const path = [dirname(from), ...roots].map((base) => normalize(join(base, include))).find((candidate) => table.has(candidate));
      if (!path || seen.has(path)) continue;
      seen.add(path);
      const header = table.get(path);
      for (const declaredThere of header.declared.values()) for (const name of declaredThere) names.add(name);
      visit(path, header.includes);
    }
  };
  visit(file, includes);
  return names;
}

// Whether a's own definitions or using-directives could change what a name of b means.
function reaches(a, b, names) {
  for (const [name, how] of a.defines) {
    if (b.uses.has(name) && (how === 'own' || b.defines.get(name) !== how)) return true;
    if (b.visible.has(name) && !a.visible.has(name)) return true;
  }
  for (const macro of a.macros) if (b.words.has(macro)) return true;
  for (const directive of a.usingDirectives) {
    if (b.usingDirectives.has(directive) || directive.endsWith('_literals')) continue;
    const brought = names.get(directive);
    if (!brought) return true;
    for (const name of brought) if (b.uses.has(name)) return true;
  }
  return false;
}

const conflicts = (a, b, names) => a.alone || b.alone || reaches(a, b, names) || reaches(b, a, names);

// The groups of the files, folder by folder: [[file, ...], ...]. `headers`: [path, text] of the
// project's headers; `roots`: the folders includes are looked for in.
export function groups(files, batch, headers = [], roots = [], read = (file) => readFileSync(file, 'utf8')) {
  const table = headerTable(headers);
  const names = namespaceNames(table);
  const byFolder = new Map();
  for (const file of [...files].sort()) {
    const folder = dirname(file);
    if (!byFolder.has(folder)) byFolder.set(folder, []);
    const scanned = scan(read(file));
    byFolder.get(folder).push({ file, ...scanned, visible: visibleNames(file, scanned.includes, table, roots) });
  }
  const result = [];
  for (const members of byFolder.values()) {
    const folderGroups = [];
    for (const member of members) {
      const room = folderGroups.find((group) => group.length < batch && group.every((other) => !conflicts(member, other, names)));
      if (room) room.push(member);
      else folderGroups.push([member]);
    }
    result.push(...folderGroups.map((group) => group.map(({ file }) => file)));
  }
  return result;
}

function headersUnder(folder) {
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile() && /\.(h|hpp)$/.test(entry.name))
    .map((entry) => join(entry.parentPath ?? entry.path, entry.name))
    .map((path) => [path, readFileSync(path, 'utf8')]);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const files = [];
  const headers = [];
  const roots = [];
  let batch = 8;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--batch') batch = Number(args[++i]);
    else if (args[i] === '--headers') {
      roots.push(args[++i]);
      headers.push(...headersUnder(args[i]));
    } else files.push(args[i]);
  }
  if (!(batch > 0)) {
    console.error('unity-groups: --batch takes a number above 0');
    process.exit(2);
  }
  const out = [];
  for (const group of groups(files, batch, headers, roots)) {
    const name = group.length > 1 ? group[0].replace(/^.*?(src|tests|tools|bench)\//, '$1/').replace(/\.cpp$/, '').replace(/[^A-Za-z0-9]+/g, '_') : '-';
    for (const file of group) out.push(`${name}\t${file}`);
  }
  process.stdout.write(out.length ? `${out.join('\n')}\n` : '');
}
