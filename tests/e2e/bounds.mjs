// How long the end-to-end tests wait. One generous bound for every wait, which a slow, busy
// machine (two cores under full load) meets; TARNWICK_E2E_TIME_SCALE multiplies every bound,
// for slower machines still. A test's overall bound (run.mjs) grows by each wait's bound, so it
// never ends a test whose waits are all within theirs.
export const TIME_SCALE = Number(process.env.TARNWICK_E2E_TIME_SCALE) > 0 ? Number(process.env.TARNWICK_E2E_TIME_SCALE) : 1;
export const WAIT_MS = 60000 * TIME_SCALE;

let waited = 0;

// A wait of at most limitMs started in the running test.
export function waitStarted(limitMs) {
  waited += limitMs;
}

// The sum of the bounds of the waits started since the last call, which resets it.
export function takeWaited() {
  const sum = waited;
  waited = 0;
  return sum;
}
