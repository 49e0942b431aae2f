// Watches the X display for a list drawn on the screen, as a user sees it:
//   node bench/screen_rows.mjs [MIN_ROWS] [FRAME_FILE]
// Captures the whole screen (xwd) every 30 ms and looks for a list: at least MIN_ROWS (8)
// rows of text stacked at one even pitch in one column band of the screen, as the rows of a
// history or a changes list are (of one line each, or two), and as no empty window, menu bar,
// tool bar or start-up card is. Prints one JSON line {at, rows} at the first capture that shows one (`at`: the epoch ms
// at which that capture began) and exits; FRAME_FILE keeps that capture (xwd format; look at
// it with `convert xwd:FRAME_FILE out.png`). Runs as its own process so that the bench can pin
// it to other cores than the program measured.
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';

const minRows = Number(process.argv[2] ?? 8);
const frameFile = process.argv[3] ?? null;
const periodMs = 30;
const bands = 6;

// The pixels of an XWD capture (24 or 32 bits per pixel, ZPixmap): its header is big-endian.
export function readXwd(buffer) {
  const word = (i) => buffer.readUInt32BE(i * 4);
  const headerSize = word(0);
  const [width, height] = [word(4), word(5)];
  const littleEndian = word(7) === 0;
  const bitsPerPixel = word(11);
  const bytesPerLine = word(12);
  const [redMask, greenMask, blueMask] = [word(14), word(15), word(16)];
  const colours = word(19);
  if (bitsPerPixel !== 32 && bitsPerPixel !== 24) throw new Error(`xwd: ${bitsPerPixel} bits per pixel`);
  const bytes = bitsPerPixel / 8;
  const start = headerSize + colours * 12;
  const shift = (mask) => Math.max(0, 31 - Math.clz32(mask) - 7);
  const [rs, gs, bs] = [shift(redMask), shift(greenMask), shift(blueMask)];
  // The byte of each colour in a pixel, as the masks and the byte order place it.
  const byteOf = (s) => (littleEndian ? s / 8 : bytes - 1 - s / 8);
  const [ri, gi, bi] = [byteOf(rs), byteOf(gs), byteOf(bs)];
  // Luma (0..255) of every pixel, row by row.
  const lumas = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) {
    let at = start + y * bytesPerLine;
    const row = y * width;
    for (let x = 0; x < width; x++, at += bytes) lumas[row + x] = (buffer[at + ri] * 3 + buffer[at + gi] * 6 + buffer[at + bi]) / 10;
  }
  const luma = (x, y) => lumas[y * width + x];
  return { width, height, luma, lumas };
}

// The most rows of a list in the band [x0, x1): the longest run of text lines whose pitch
// repeats, line to line or every second line (a row of a subject over a line of details).
// Columns inked on most lines of the band (a graph's lane, a border) are left out.
function rowsInBand(image, x0, x1) {
  const { width, height, lumas } = image;
  const samples = 15;
  const grounds = new Int16Array(height);
  const columnInk = new Int32Array(x1 - x0);
  const sampled = new Uint8Array(samples);
  for (let y = 0; y < height; y++) {
    const row = y * width;
    for (let i = 0; i < samples; i++) sampled[i] = lumas[row + x0 + Math.floor(((x1 - x0 - 1) * i) / (samples - 1))];
    sampled.sort();
    const ground = sampled[samples >> 1];
    grounds[y] = ground;
    for (let x = x0; x < x1; x++) {
      const d = lumas[row + x] - ground;
      if (d > 48 || d < -48) columnInk[x - x0]++;
    }
  }
  const columns = [];
  for (let x = x0; x < x1; x++) if (columnInk[x - x0] <= height / 3) columns.push(x);
  const inky = [];
  for (let y = 0; y < height; y++) {
    const row = y * width;
    const ground = grounds[y];
    let ink = 0;
    for (let i = 0; i < columns.length; i++) {
      const d = lumas[row + columns[i]] - ground;
      if (d > 48 || d < -48) ink++;
    }
    inky.push(ink >= 3 && ink <= columns.length / 2);
  }
  const centres = [];
  for (let y = 0; y < inky.length; ) {
    if (!inky[y]) { y++; continue; }
    let end = y;
    while (end < inky.length && inky[end]) end++;
    if (end - y >= 4 && end - y <= 30) centres.push((y + end) / 2);
    y = end;
  }
  let best = 0;
  for (const period of [1, 2]) {
    let run = 0;
    for (let i = 2 * period; i < centres.length; i++) {
      const pitch = centres[i] - centres[i - period];
      const even = Math.abs(pitch - (centres[i - 1] - centres[i - 1 - period])) <= 1.5 && pitch >= 12 && pitch <= 120;
      run = even ? run + 1 : 0;
      best = Math.max(best, Math.floor((run + 2 * period) / period));
    }
  }
  return best;
}

// The most list rows drawn in any column band of the screen.
export function listRows(image) {
  let most = 0;
  const width = Math.floor(image.width / bands);
  for (let band = 0; band < bands; band++) most = Math.max(most, rowsInBand(image, band * width, (band + 1) * width));
  return most;
}

async function watch() {
  for (;;) {
    const at = Date.now();
    const shot = spawnSync('xwd', ['-root', '-silent'], { maxBuffer: 64 << 20 });
    if (shot.status === 0) {
      const rows = listRows(readXwd(shot.stdout));
      if (rows >= minRows) {
        if (frameFile) writeFileSync(frameFile, shot.stdout);
        process.stdout.write(`${JSON.stringify({ at, rows })}\n`);
        return;
      }
    }
    await new Promise((r) => setTimeout(r, Math.max(0, at + periodMs - Date.now())));
  }
}

// `node bench/screen_rows.mjs --count FILE.xwd` prints the rows found in a kept capture.
if (import.meta.url === `file://${process.argv[1]}`) {
  if (process.argv[2] === '--count') console.log(listRows(readXwd(readFileSync(process.argv[3]))));
  else await watch();
}
