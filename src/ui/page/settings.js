// The settings object belongs to the page; the engine stores it whole.

// Whatever the engine answered (nothing, an array, an old file), the page
// works on an object with a per-drive override table.
export function normalizeSettings(answer) {
  const settings = answer && typeof answer === 'object' && !Array.isArray(answer) ? answer : {};
  if (!settings.drives || typeof settings.drives !== 'object' || Array.isArray(settings.drives)) {
    settings.drives = {};
  }
  return settings;
}

// Switches that default to on: only a stored false turns them off.
export function settingOn(settings, key) {
  return settings[key] !== false;
}
