// Noticing a started application that has ended, so a test waiting for its window fails at
// once with how it ended instead of at the end of its wait.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

export class ApplicationExited extends Error {
  constructor(what, { code, signal, stderr }) {
    const how = signal ? `was killed by ${signal}` : `exited with status ${code}`;
    super(`the application ${how} while waiting for ${what}${stderr ? `; its error output:\n${stderr.trimEnd()}` : ''}`);
    this.name = 'ApplicationExited';
    this.code = code;
    this.signal = signal;
    this.stderr = stderr;
  }
}

// What the application that a driver started through tools/record-exit.sh in `folder` has
// written to its error output so far ('' before it started).
export function recordedErrorOutput(folder) {
  try {
    return readFileSync(join(folder, 'stderr'), 'utf8');
  } catch {
    return '';
  }
}

// The same application: how it ended, or null while it runs (or before it started).
export function recordedExit(folder) {
  const status = join(folder, 'status');
  if (!existsSync(status)) return null;
  const code = Number(readFileSync(status, 'utf8').trim());
  return { code, signal: null, stderr: recordedErrorOutput(folder) };
}
