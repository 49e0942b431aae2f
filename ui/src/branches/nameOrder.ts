// The order of branch names in the sidebar: the Spanish collator, ignoring letter case and
// accents, with runs of digits compared as numbers. Sorting thousands of names through the
// collator is slow, so names made only of printable ASCII are sorted by a key string instead:
// one weight per character, read from the collator itself, and each run of digits as its
// length and its digits without leading zeros. The keys are used only after they have been
// seen to order a set of awkward names exactly as the collator does; any other name (accents,
// other scripts) sends its whole list through the collator.

const collator = new Intl.Collator("es", { sensitivity: "base", numeric: true });

/** One comparison for every level: letter case and accents are ignored, numbers compare by value. */
export const compareNames = (left: string, right: string) => collator.compare(left, right);

const FIRST = 0x20;
const END = 0x7f;
const LONGEST_NUMBER = 200;
const isDigit = (code: number) => code >= 0x30 && code <= 0x39;

/** Each printable ASCII character's weight (0: it has none), digits sharing the weight of a run. */
function characterWeights(): Uint16Array {
  const weights = new Uint16Array(END);
  const characters: string[] = [];
  for (let code = FIRST; code < END; code += 1) if (!isDigit(code) || code === 0x30) characters.push(String.fromCharCode(code));
  characters.sort(compareNames);
  let weight = 0;
  characters.forEach((character, index) => {
    // A character the collator passes over entirely gets no weight: names holding it use the collator.
    if (compareNames(character, "") === 0) return;
    if (index === 0 || compareNames(characters[index - 1], character) !== 0) weight += 1;
    weights[character.charCodeAt(0)] = weight;
  });
  for (let code = 0x31; code <= 0x39; code += 1) weights[code] = weights[0x30];
  return weights;
}

function keyOf(name: string, weights: Uint16Array): string | null {
  let key = "";
  let at = 0;
  while (at < name.length) {
    const code = name.charCodeAt(at);
    const weight = code < END ? weights[code] : 0;
    if (weight === 0) return null;
    if (!isDigit(code)) {
      key += String.fromCharCode(weight);
      at += 1;
      continue;
    }
    let end = at;
    while (end < name.length && isDigit(name.charCodeAt(end))) end += 1;
    let start = at;
    while (start < end - 1 && name.charCodeAt(start) === 0x30) start += 1;
    // The collator reads very long runs of digits in pieces: leave those to it.
    if (end - start > LONGEST_NUMBER) return null;
    // The run's weight, then its length and digits: a longer number is a larger one.
    key += String.fromCharCode(weight, end - start) + name.slice(start, end);
    at = end;
  }
  return key;
}

const byKey = (left: string, right: string) => (left < right ? -1 : left > right ? 1 : 0);

// Names where a difference between the keys and the collator would show: every character
// class beside the others, case, leading zeros, numbers of different lengths, prefixes.
function probeNames(): string[] {
  const names = ["", "0", "00", "007", "7", "10", "1.5", "1.10", "a", "A", "ab", "aB", "a-b", "a_b", "a.b", "a/b", "a/B"];
  names.push("tarea-2", "Tarea-10", "tarea-010", "tarea-2b", "tarea-2-b", "tarea2", "v1.2.3", "v1.10.0", "v01.2.3", "x9y", "x10y");
  for (let code = FIRST; code < END; code += 1) {
    const character = String.fromCharCode(code);
    names.push(character, `a${character}`, `a${character}b`, `${character}1`);
  }
  return names;
}

function agreesWithCollator(weights: Uint16Array): boolean {
  const probes = probeNames().map((name) => ({ name, key: keyOf(name, weights) }));
  const keyed = probes.filter((probe): probe is { name: string; key: string } => probe.key !== null);
  if (keyed.length < probes.length / 2) return false;
  keyed.sort((left, right) => compareNames(left.name, right.name));
  // Both orders are total: agreeing on every pair of neighbours, they agree on the whole set.
  for (let index = 1; index < keyed.length; index += 1) {
    const [before, after] = [keyed[index - 1], keyed[index]];
    if (Math.sign(compareNames(before.name, after.name)) !== Math.sign(byKey(before.key, after.key))) return false;
  }
  return true;
}

let checkedWeights: Uint16Array | null | undefined;

/** The character weights, or null when keys built from them would not order names as the collator does. */
function weightsInUse(): Uint16Array | null {
  if (checkedWeights === undefined) {
    const weights = characterWeights();
    checkedWeights = agreesWithCollator(weights) ? weights : null;
  }
  return checkedWeights;
}

/** The sort key of `name`, null when only the collator can place it. */
export function nameKey(name: string): string | null {
  const weights = weightsInUse();
  return weights === null ? null : keyOf(name, weights);
}

/** `items` sorted in place by their names in the order of `compareNames`, equal names keeping their order. */
export function sortByName<T>(items: T[], nameOf: (item: T) => string): T[] {
  if (items.length < 2) return items;
  const weights = weightsInUse();
  const keyed: { key: string; item: T }[] = [];
  if (weights !== null) {
    for (const item of items) {
      const key = keyOf(nameOf(item), weights);
      if (key === null) break;
      keyed.push({ key, item });
    }
  }
  if (keyed.length < items.length) return items.sort((left, right) => compareNames(nameOf(left), nameOf(right)));
  keyed.sort((left, right) => byKey(left.key, right.key));
  keyed.forEach((entry, index) => {
    items[index] = entry.item;
  });
  return items;
}
