// Short notices at the bottom of the window.

import { byId, el } from './dom.js';

const kToastMillis = 3500;

export function toast(text) {
  const item = el('div', { className: 'toast' }, text);
  byId('toasts').append(item);
  setTimeout(() => item.remove(), kToastMillis);
}
