// The engine's JSON API. Every POST says it carries JSON, also one without a
// body: the engine refuses state-changing requests that do not, so another
// web site cannot send them as a plain form.

export class ApiError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

let accessLost = () => {};

// Called once when the engine no longer knows this page (it was restarted,
// or the page was opened from an old bookmark).
export function onAccessLost(handler) {
  accessLost = handler;
}

async function request(path, options) {
  const response = await fetch(path, { cache: 'no-store', credentials: 'same-origin', ...options });
  if (response.status === 401) accessLost();
  const text = await response.text();
  let body = null;
  try {
    body = text ? JSON.parse(text) : null;
  } catch {
    body = null;
  }
  if (!response.ok) {
    throw new ApiError(
      response.status,
      body?.error || `${response.status} ${response.statusText}`.trim(),
    );
  }
  return body;
}

export function getJSON(path) {
  return request(path, { method: 'GET' });
}

export function postJSON(path, body = {}) {
  return request(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
}

// The browser is opened on the address with this start's token; the engine
// trades it for a session cookie. The token then leaves the address bar, so
// it ends up in no bookmark and no history. A reload has no token and uses
// the cookie it already has; a page without either meets 401 at its first
// call and shows so. Answers false when the engine refused the token (an
// address of an earlier start).
export async function openSession() {
  const params = new URLSearchParams(location.search);
  const token = params.get('token');
  if (token === null) return true;
  params.delete('token');
  const query = params.toString();
  history.replaceState(
    history.state,
    '',
    `${location.pathname}${query ? `?${query}` : ''}${location.hash}`,
  );
  const response = await fetch('/api/session', {
    method: 'POST',
    cache: 'no-store',
    credentials: 'same-origin',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ token }),
  });
  return response.status !== 401 && response.status !== 403;
}
