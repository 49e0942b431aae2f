// Watches the X display for a list drawn on the screen, as a user sees it:
//   node bench/screen_rows.mjs [MIN_ROWS] [FRAME_FILE]
// Captures the whole screen (xwd) every 30 ms and looks for a list: at least MIN_ROWS (10)
// lines of text stacked at one even pitch in one column band of the screen, as the rows of a
// history or a changes list are, and as no empty window, menu bar, tool bar or start-up card
// is. Prints one JSON line {at, rows} at the first capture that shows one (`at`: the epoch ms
// at which that capture began) and exits; FRAME_FILE keeps that capture (xwd format; look at
// it with `convert xwd:FRAME_FILE out.png`). Runs as its own process so that the bench can pin
// it to other cores than the program measured.
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';

const minRows = Number(process.argv[2] ?? 10);
const frameFile = process.argv[3] ?? null;
const periodMs = 30;
const bands = 6;

// The pixels of an XWD capture (32 bits per pixel, ZPixmap): its header is big-endian.
export function readXwd(buffer) {
  const word = (i) => buffer.readUInt32BE(i * 4);
  const headerSize = word(0);
  const [width, height] = [word(4), word(5)];
  const littleEndian = word(7) === 0;
  const bitsPerPixel = word(11);
  const bytesPerLine = word(12);
  const [redMask, greenMask, blueMask] = [word(14), word(15), word(16)];
  const colours = word(19);
  if (bitsPerPixel !== 32) throw new Error(`xwd: ${bitsPerPixel} bits per pixel`);
  const start = headerSize + colours * 12;
  const shift = (mask) => Math.max(0, 31 - Math.clz32(mask) - 7);
  const [rs, gs, bs] = [shift(redMask), shift(greenMask), shift(blueMask)];
  // Luma (0..255) of pixel (x, y).
  const luma = (x, y) => {
    const at = start + y * bytesPerLine + x * 4;
    const p = littleEndian ? buffer.readUInt32LE(at) : buffer.readUInt32BE(at);
    return (((p >>> rs) & 255) * 3 + ((p >>> gs) & 255) * 6 + ((p >>> bs) & 255)) / 10;
  };
  return { width, height, luma };
}

// The longest run of text lines at one even pitch in the band [x0, x1).
function rowsInBand(image, x0, x1) {
  const samples = 15;
  const inky = [];
  for (let y = 0; y < image.height; y++) {
    const sampled = [];
    for (let i = 0; i < samples; i++) sampled.push(image.luma(x0 + Math.floor(((x1 - x0 - 1) * i) / (samples - 1)), y));
    sampled.sort((a, b) => a - b);
    const ground = sampled[samples >> 1];
    let ink = 0;
    for (let x = x0; x < x1; x++) if (Math.abs(image.luma(x, y) - ground) > 48) ink++;
    inky.push(ink >= 2 && ink <= (x1 - x0) / 2);
  }
  const centres = [];
  for (let y = 0; y < inky.length; ) {
    if (!inky[y]) { y++; continue; }
    let end = y;
    while (end < inky.length && inky[end]) end++;
    if (end - y >= 4 && end - y <= 30) centres.push((y + end) / 2);
    y = end;
  }
  let best = centres.length > 0 ? 1 : 0;
  let run = 1;
  for (let i = 1; i < centres.length; i++) {
    const pitch = centres[i] - centres[i - 1];
    const even = i >= 2 && Math.abs(pitch - (centres[i - 1] - centres[i - 2])) <= 1.5 && pitch >= 12 && pitch <= 60;
    run = even ? run + 1 : pitch >= 12 && pitch <= 60 ? 2 : 1;
    best = Math.max(best, run);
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

if (import.meta.url === `file://${process.argv[1]}`) await watch();
