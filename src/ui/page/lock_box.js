// The box of a protected drive (it boots or holds Windows): tests on it stay
// locked until the user unlocks it for this session by typing UNLOCK.

import { postJSON } from './api.js';
import { driveFingerprint, driveIdentityLine, isUnlockAnswer } from './confirm_code.js';
import { el } from './dom.js';
import { redraw } from './views.js';

// The volume Windows runs from, as the user knows it from Explorer.
function bootVolumeLetter(drive) {
  const volumes = drive.volumes ?? [];
  const boot = volumes.find((volume) => volume.isBoot && volume.letter);
  return (boot ?? volumes.find((volume) => volume.letter))?.letter ?? 'C';
}

function askUnlock(drive, settings) {
  const answer = prompt(
    [
      'Unlock the boot drive for this session?',
      driveIdentityLine(drive, settings),
      'Windows runs from this drive. Unlocking allows the read-only tests on it; ' +
        'Kelvarnite still never writes to it or erases it.',
      'Type UNLOCK to confirm:',
    ].join('\n\n'),
  );
  if (answer === null || answer.trim() === '') return false;
  if (isUnlockAnswer(answer)) return true;
  alert('Not unlocked – type UNLOCK to confirm.');
  return false;
}

async function changeLock(drive, settings, unlock, button) {
  if (unlock && !askUnlock(drive, settings)) return;
  button.disabled = true;
  let answer;
  try {
    answer = await postJSON('/api/lock', {
      disk: drive.number,
      unlock,
      confirm: unlock ? 'UNLOCK' : '',
      fp: driveFingerprint(drive),
    });
  } catch (error) {
    alert(error.message);
    button.disabled = false;
    return;
  }
  // The engine changed its drive list too; the page need not scan again.
  drive.unlocked = Boolean(answer?.unlocked);
  redraw();
}

export function lockBox(drive, settings) {
  const unlocked = Boolean(drive.unlocked);
  const button = el(
    'button',
    { className: 'button small', type: 'button' },
    unlocked ? 'Lock it again' : 'Unlock for this session…',
  );
  button.addEventListener('click', () => changeLock(drive, settings, !unlocked, button));
  return el(
    'div',
    { className: `tool-box lock-box${unlocked ? ' unlocked' : ''}`, role: 'group' },
    el(
      'b',
      { className: 'lock-title' },
      unlocked ? '🔓 Boot drive – unlocked for this session' : '🔒 Boot drive – protected',
    ),
    el(
      'p',
      { className: 'lock-text' },
      unlocked
        ? 'Tests may run on it until you lock it again or close Kelvarnite. ' +
            'It is still never written to or erased.'
        : `Windows runs from this drive (${bootVolumeLetter(drive)}:). ` +
            'Testing it is locked so that nothing is started on it by accident.',
    ),
    button,
  );
}
