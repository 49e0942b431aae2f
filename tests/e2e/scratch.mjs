// Folders and files the tests make live below one scratch folder: the one scripts/test.sh sets
// and removes (TARNWICK_TEST_SCRATCH), or, when the tests or a benchmark run on their own, one
// made here on first use and removed when the process ends.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function scratchRoot() {
  if (!process.env.TARNWICK_TEST_SCRATCH) {
    const made = mkdtempSync(join(tmpdir(), 'tarnwick-e2e-'));
    process.env.TARNWICK_TEST_SCRATCH = made;
    process.on('exit', () => rmSync(made, { recursive: true, force: true }));
  }
  return process.env.TARNWICK_TEST_SCRATCH;
}

// A new empty folder below the scratch folder whose name starts with `prefix`.
export const scratchDir = (prefix) => mkdtempSync(join(scratchRoot(), prefix));
