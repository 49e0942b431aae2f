import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AuthBegin, AuthPoll, SignInCommands } from "../shared/backend/clients";
import { BackendError } from "../shared/backend/errors";
import { panelFailure, runSignIn, type SignInSteps } from "./signInFlow";

type Account = { login: string };

const EXPIRY = "La autorización de GitHub expiró. Inicia la conexión de nuevo.";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

/** Commands whose answers the test gives, recording every call with the time it came. */
function fakeCommands(begin: () => Promise<AuthBegin>, poll: () => Promise<AuthPoll<Account>>) {
  const calls: { name: string; flowId: string; at: number }[] = [];
  const commands: SignInCommands<Account> = {
    begin: (flowId) => {
      calls.push({ name: "begin", flowId, at: Date.now() });
      return begin();
    },
    poll: (flowId) => {
      calls.push({ name: "poll", flowId, at: Date.now() });
      return poll();
    },
    cancel: (flowId) => {
      calls.push({ name: "cancel", flowId, at: Date.now() });
      return Promise.reject("cancel failures are ignored");
    },
    disconnect: () => Promise.resolve(),
  };
  return { commands, calls, named: (name: string) => calls.filter((call) => call.name === name) };
}

/** Steps over a current-flow slot the test can clear, recording what the loop reported. */
function recordingSteps(flowId: string) {
  const slot = { current: flowId as string | null };
  const seen: string[] = [];
  const steps: SignInSteps<Account> = {
    isCurrent: (id) => slot.current === id,
    started: (begin) => seen.push(`started ${begin.verificationUri}`),
    authenticated: (result) => seen.push(`authenticated ${result.user.login}`),
    failed: (failure) => seen.push(`failed ${failure.message}`),
    finished: () => {
      slot.current = null;
      seen.push("finished");
    },
  };
  return { slot, seen, steps };
}

const begun = (expiresInSeconds: number, intervalSeconds: number): AuthBegin => ({
  verificationUri: "https://github.com/login/oauth/authorize?state=s",
  expiresInSeconds,
  intervalSeconds,
});

const pending = (intervalSeconds: number | null): AuthPoll<Account> => ({ status: "pending", intervalSeconds });
const signedIn: AuthPoll<Account> = { status: "authenticated", user: { login: "ana" }, canCreateProjects: false };

describe("sign-in loop", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(0);
  });
  afterEach(() => vi.useRealTimers());

  it("polls one interval after begin, then at the interval each answer gives", async () => {
    const answers = [pending(3), pending(null), signedIn];
    const fake = fakeCommands(() => Promise.resolve(begun(900, 5)), () => Promise.resolve(answers.shift()!));
    const { seen, steps } = recordingSteps("f1");
    const done = runSignIn(fake.commands, "f1", EXPIRY, steps);
    await vi.advanceTimersByTimeAsync(4999);
    expect(fake.named("poll")).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(20000);
    await done;
    // 5 s from begin, then the answered 3 s, then 3 s again when an answer carries no interval.
    expect(fake.named("poll").map((call) => call.at)).toEqual([5000, 8000, 11000]);
    expect(fake.calls.every((call) => call.flowId === "f1")).toBe(true);
    expect(fake.named("cancel")).toHaveLength(0);
    expect(seen).toEqual(["started https://github.com/login/oauth/authorize?state=s", "authenticated ana", "finished"]);
  });

  it("stops at the lifetime: at most 180 polls for 900 s at 5 s, then cancel and the expiry message", async () => {
    const fake = fakeCommands(() => Promise.resolve(begun(900, 5)), () => Promise.resolve(pending(5)));
    const { seen, steps } = recordingSteps("f1");
    const done = runSignIn(fake.commands, "f1", EXPIRY, steps);
    await vi.advanceTimersByTimeAsync(1_000_000);
    await done;
    expect(fake.named("poll")).toHaveLength(180);
    expect(fake.named("cancel")).toEqual([{ name: "cancel", flowId: "f1", at: 900_000 }]);
    expect(seen.slice(1)).toEqual([`failed ${EXPIRY}`, "finished"]);
  });

  it.each([
    ["a pending answer", () => Promise.resolve(pending(2)), []],
    ["a rejection", () => Promise.reject("La autorización no se completó."), []],
    ["an authenticated answer", () => Promise.resolve(signedIn), ["authenticated ana"]],
  ])("after a cancel during a poll, applies only %s that says authenticated", async (_, answer, expected) => {
    const inFlight = deferred<void>();
    const fake = fakeCommands(
      () => Promise.resolve(begun(900, 5)),
      () => inFlight.promise.then(answer),
    );
    const { slot, seen, steps } = recordingSteps("f1");
    const done = runSignIn(fake.commands, "f1", EXPIRY, steps);
    await vi.advanceTimersByTimeAsync(5000);
    expect(fake.named("poll")).toHaveLength(1);
    slot.current = null; // "Cancelar"
    inFlight.resolve();
    await vi.advanceTimersByTimeAsync(60000);
    await done;
    expect(fake.named("poll")).toHaveLength(1);
    expect(fake.named("cancel")).toHaveLength(0);
    expect(seen.slice(1)).toEqual(expected);
  });

  it("makes no further call once cancelled during a wait", async () => {
    const fake = fakeCommands(() => Promise.resolve(begun(900, 5)), () => Promise.resolve(pending(5)));
    const { slot, seen, steps } = recordingSteps("f1");
    const done = runSignIn(fake.commands, "f1", EXPIRY, steps);
    await vi.advanceTimersByTimeAsync(7000);
    slot.current = null;
    await vi.advanceTimersByTimeAsync(60000);
    await done;
    expect(fake.named("poll")).toHaveLength(1);
    expect(seen).toHaveLength(1);
  });

  it("cancels a flow whose begin answered after it was abandoned, and reports nothing", async () => {
    const late = deferred<AuthBegin>();
    const fake = fakeCommands(() => late.promise, () => Promise.resolve(pending(5)));
    const { slot, seen, steps } = recordingSteps("f1");
    const done = runSignIn(fake.commands, "f1", EXPIRY, steps);
    slot.current = "f2"; // a second connect took over
    late.resolve(begun(900, 5));
    await done;
    expect(fake.calls.map((call) => `${call.name} ${call.flowId}`)).toEqual(["begin f1", "cancel f1"]);
    expect(seen).toEqual([]);
    expect(slot.current).toBe("f2");
  });

  it.each([
    ["begin", () => Promise.reject("No se pudo iniciar la conexión segura. Comprueba tu conexión a internet."), () => Promise.resolve(pending(5)), "No se pudo iniciar la conexión segura. Comprueba tu conexión a internet."],
    ["poll", () => Promise.resolve(begun(900, 5)), () => Promise.reject(new Error("El servicio OAuth devolvió un estado desconocido.")), "El servicio OAuth devolvió un estado desconocido."],
    ["poll with a value that is no text", () => Promise.resolve(begun(900, 5)), () => Promise.reject({ code: 7 }), "No se pudo completar la solicitud."],
  ])("a failed %s of the current flow shows its message and cancels the flow", async (_, begin, poll, message) => {
    const fake = fakeCommands(begin, poll);
    const { seen, steps } = recordingSteps("f1");
    const done = runSignIn(fake.commands, "f1", EXPIRY, steps);
    await vi.advanceTimersByTimeAsync(5000);
    await done;
    expect(fake.named("cancel").map((call) => call.flowId)).toEqual(["f1"]);
    expect(seen.filter((entry) => !entry.startsWith("started"))).toEqual([`failed ${message}`, "finished"]);
  });
});

describe("panel failure", () => {
  it.each([
    ["a text", "La autorización no se completó.", "La autorización no se completó.", "other"],
    ["an error", new Error("Fallo."), "Fallo.", "other"],
    ["a refusal keeps its kind", new BackendError("Sin red.", "offline"), "Sin red.", "offline"],
    ["a number", 42, "No se pudo completar la solicitud.", "other"],
    ["nothing", undefined, "No se pudo completar la solicitud.", "other"],
  ])("reads %s", (_, value, message, kind) => {
    const failure = panelFailure(value);
    expect([failure.message, failure.kind]).toEqual([message, kind]);
  });
});
