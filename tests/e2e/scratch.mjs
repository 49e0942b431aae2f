// Folders and files the tests make live below the scratch folder scripts/test.sh sets and
// removes (TARNWICK_TEST_SCRATCH); run.mjs makes and removes one when run on its own.
import { mkdtempSync } from 'node:fs';
import { join } from 'node:path';

export function scratchRoot() {
  const root = process.env.TARNWICK_TEST_SCRATCH;
  if (!root) throw new Error('TARNWICK_TEST_SCRATCH is not set; run the tests through tests/e2e/run.mjs');
  return root;
}

// A new empty folder below the scratch folder whose name starts with `prefix`.
export const scratchDir = (prefix) => mkdtempSync(join(scratchRoot(), prefix));
