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

// The application that a driver started through tools/record-exit.sh in `folder`: how it
// ended, or null while it runs (or before it started).
export function recordedExit(folder) {
  const status = join(folder, 'status');
  if (!existsSync(status)) return null;
  const code = Number(readFileSync(status, 'utf8').trim());
  let stderr = '';
  try {
    stderr = readFileSync(join(folder, 'stderr'), 'utf8');
  } catch {
    // Nothing written.
  }
  return { code, signal: null, stderr };
}
