// The drive-change watcher's decisions. A plug or an unplug takes a moment
// to settle (a dock brings its drive up after its own start), so the page
// rescans only once the same new presence signature was read twice in a row,
// and never while a job runs: a rescan then would read health data from
// drives that are busy being tested.

// state: {lastSig: the signature of the last scan, pendingSig: a new
// signature read once, waiting: the "will refresh later" toast was shown}.
// Answers the next state and what to do: "none", "notifyWaiting" (show that
// toast) or "scan".
export function watchStep(state, sig, anyRunning) {
  if (sig === state.lastSig) {
    return { state: { ...state, pendingSig: null, waiting: false }, action: 'none' };
  }
  if (anyRunning) {
    if (state.waiting) return { state, action: 'none' };
    return { state: { ...state, waiting: true }, action: 'notifyWaiting' };
  }
  if (sig === state.pendingSig) {
    return { state: { ...state, pendingSig: null }, action: 'scan' };
  }
  return { state: { ...state, pendingSig: sig }, action: 'none' };
}
