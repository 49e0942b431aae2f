// How long interface tests may take, shared by the test runner's configuration and the test
// set-up. Generous on purpose: a loaded two-core machine can be many times slower than an idle
// one, and these limits only decide how long a real failure takes to be reported.

/** The limit of one test, and of one before/after hook. */
export const TEST_TIMEOUT_MS = 60_000;

/** How long findBy… queries and waitFor() keep trying: well below the test's limit. */
export const ASYNC_WAIT_MS = 20_000;
