// Starting the real application for end-to-end tests.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { spawnTracked } from './processes.mjs';
import { WAIT_MS } from './bounds.mjs';
import { scratchDir } from './scratch.mjs';

// Tests find the processes of the application they started through this module.
export { descendantsNamed } from './processes.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
// TARNWICK_BUILD_DIR points the tests at another build of the same tree.
const buildDir = process.env.TARNWICK_BUILD_DIR || join(root, 'build');
export const binary = join(buildDir, 'mosslantern');
export const xclose = join(buildDir, 'xclose');

// A fresh data folder per run, so no test sees another's stored state.
export function freshEnv(extra = {}) {
  const data = scratchDir('data-');
  return { ...process.env, XDG_DATA_HOME: data, ...extra };
}

// Runs a program to its end and collects its output.
export function runToEnd(file, args, env, timeoutMs = WAIT_MS) {
  return new Promise((resolvePromise, reject) => {
    const child = spawnTracked(file, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (d) => (stdout += d));
    child.stderr.on('data', (d) => (stderr += d));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`${file} did not end within ${timeoutMs} ms`));
    }, timeoutMs);
    // 'close': it has exited and its output has been read to its end.
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      resolvePromise({ code, signal, stdout, stderr });
    });
  });
}

// Starts the application; returns the child with a promise of its end. Call stop() in a
// finally block so a failed test leaves nothing running.
// exited() tells how it ended, or null while it runs: give the launch as `app` to waitFor so
// a wait for its windows fails at once when it has ended.
export function launch(env, args = []) {
  const child = spawnTracked(binary, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  // It has ended once it has exited and its error output has been read to its end: the last of
  // that output may come after the exit, and how it ended must carry all of it.
  let status = null;
  let errorRead = false;
  let end = null;
  let done;
  const ended = new Promise((r) => (done = r));
  const finish = () => {
    if (end || !status || !errorRead) return;
    end = { ...status, stderr };
    done(end);
  };
  child.on('exit', (code, signal) => { status = { code, signal }; finish(); });
  child.stderr.on('close', () => { errorRead = true; finish(); });
  const stop = () => { if (!end) child.kill('SIGKILL'); };
  // The error output read so far: the last of it may come after the exit.
  return { child, ended, stop, stderrSoFar: () => stderr, exited: () => end && { ...end, stderr } };
}

// Asks the shown window with this title that belongs to process pid to close, as a window
// manager would.
export async function closeWindow(title, pid) {
  const { code } = await runToEnd(xclose, [title, String(pid)], process.env);
  return code === 0;
}

// Whether a window with this title that belongs to process pid is shown.
export async function windowShown(title, pid) {
  const { code } = await runToEnd(xclose, ['-n', title, String(pid)], process.env);
  return code === 0;
}

// Whether process pid holds an inotify watch on this folder (its own inode on its device), as
// /proc/PID/fdinfo tells for every inotify descriptor.
export function watchesFolder(pid, folder) {
  const { ino, dev } = statSync(folder, { bigint: true });
  const wanted = `ino:${ino.toString(16)} `;
  // fdinfo gives the device as the kernel's dev_t in hex: major << 20 | minor.
  const major = (dev >> 8n) & 0xfffn;
  const minor = (dev & 0xffn) | ((dev >> 12n) & 0xfff00n);
  const device = `sdev:${((major << 20n) | minor).toString(16)}`;
  let fds;
  try {
    fds = readdirSync(`/proc/${pid}/fdinfo`);
  } catch {
    return false;  // The process ended meanwhile.
  }
  return fds.some((fd) => {
    try {
      return readFileSync(`/proc/${pid}/fdinfo/${fd}`, 'utf8')
        .split('\n')
        .some((line) => line.startsWith('inotify ') && line.includes(wanted) && line.includes(device));
    } catch {
      return false;
    }
  });
}
