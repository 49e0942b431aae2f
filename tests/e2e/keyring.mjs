// An unlocked, empty credential store on the test's session bus, so the sign-in status
// commands read "nothing stored" instead of failing to reach a store. The daemon ends with the
// test's processes. The unlock password comes from a file: a pipe written from here would not
// be flushed while the synchronous wait below holds the event loop.
import { execFileSync } from 'node:child_process';
import { closeSync, mkdirSync, openSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { spawnTracked } from './processes.mjs';
import { scratchDir } from './scratch.mjs';

export function emptyKeyring() {
  const home = scratchDir('keyring-');
  mkdirSync(join(home, '.local', 'share'), { recursive: true });
  const password = join(home, 'password');
  writeFileSync(password, 'prueba-e2e');
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, '.local', 'share') };
  const input = openSync(password, 'r');
  try {
    spawnTracked('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], { env, stdio: [input, 'ignore', 'ignore'] });
  } finally {
    closeSync(input);
  }
  execFileSync('gdbus', ['wait', '--session', '--timeout', '20', 'org.freedesktop.secrets'], { env, stdio: 'ignore' });
}
