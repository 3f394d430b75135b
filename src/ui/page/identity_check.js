// Whether the drive on screen is still the drive in the slot. Disk numbers
// move when drives are swapped, so the engine opens the drive and compares
// what the hardware reports now with what the drive list recorded. The
// partitions panel shows the outcome; every action that changes a drive asks
// for a fresh one first.

import { getJSON } from './api.js';
import { driveFingerprint } from './confirm_code.js';

// A check is repeated once it is older than this, so the panel never vouches
// for a drive that was swapped a while ago.
const kIdentityFreshMillis = 60_000;

// result: {ok, reached (the engine answered), checks [{name, expected,
// found, ok}], error, at (milliseconds since 1970)}
export function identityResult(answer, at) {
  return {
    ok: answer?.ok === true,
    reached: true,
    checks: Array.isArray(answer?.checks) ? answer.checks : [],
    error: answer?.error ?? '',
    at,
  };
}

// A failed request proves nothing about the drive, so it counts as not
// verified.
export function unreachedIdentity(error, at) {
  return {
    ok: false,
    reached: false,
    checks: [],
    error: `Kelvarnite could not check the drive: ${error?.message || error}`,
    at,
  };
}

// askEngine(drive, fingerprint) answers the engine's verify record; now()
// gives milliseconds. Each fingerprint is checked once and again when its
// result is older than a minute; a fresh check replaces the cached one.
// watch(listener) calls listener(fingerprint, result) for every new result.
export function createIdentityChecker(askEngine, now) {
  const entries = new Map();
  const watchers = new Set();

  function verify(drive, { fresh = false } = {}) {
    const fingerprint = driveFingerprint(drive);
    const known = entries.get(fingerprint);
    if (known && !fresh && (!known.result || now() - known.result.at < kIdentityFreshMillis))
      return known.promise;
    const entry = { result: null, promise: null };
    entry.promise = Promise.resolve()
      .then(() => askEngine(drive, fingerprint))
      .then(
        (answer) => identityResult(answer, now()),
        (error) => unreachedIdentity(error, now()),
      )
      .then((result) => {
        entry.result = result;
        // An older request that ends after a newer one started says nothing new.
        if (entries.get(fingerprint) === entry) {
          for (const watcher of watchers) watcher(fingerprint, result);
        }
        return result;
      });
    entries.set(fingerprint, entry);
    return entry.promise;
  }

  return {
    verify,
    latest: (drive) => entries.get(driveFingerprint(drive))?.result ?? null,
    expiresAt: (result) => result.at + kIdentityFreshMillis,
    watch: (listener) => watchers.add(listener),
  };
}

export const identityChecker = createIdentityChecker(
  (drive, fingerprint) =>
    getJSON(`/api/verify?disk=${drive.number}&fp=${encodeURIComponent(fingerprint)}`),
  () => Date.now(),
);

// The check of this drive: the cached result while it is fresh, else a new
// one; { fresh: true } always asks the hardware again ("verify first").
export function verifyDrive(drive, options) {
  return identityChecker.verify(drive, options);
}

export function identityTime(at) {
  return new Date(at).toLocaleTimeString('en-US', {
    hour: 'numeric',
    minute: '2-digit',
    second: '2-digit',
  });
}

// What the identity bar shows for a result (null while the first check runs).
export function identityBarState(result) {
  if (!result) return { tone: 'checking', text: 'Checking identity…', title: '' };
  if (result.ok) {
    return {
      tone: 'good',
      text: `✔ Identity verified on the hardware ${identityTime(result.at)}`,
      title: result.checks.map((check) => `${check.name}: ${check.found}`).join('\n'),
    };
  }
  const failed = result.checks
    .filter((check) => !check.ok)
    .map((check) => `${check.name}: expected ${check.expected}, found ${check.found}`);
  return {
    tone: 'bad',
    text: '✖ Identity check FAILED – refresh before changing anything',
    title: result.error || failed.join('\n'),
  };
}
