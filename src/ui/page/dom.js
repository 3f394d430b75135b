// Building elements. Everything a drive reports (model, serial, labels) is
// set as text, never parsed as HTML: a volume label is whatever its last
// owner typed.

// el('div', {className: 'row', onclick: f}, 'text', child, [more, children])
export function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (value === undefined || value === null || value === false) continue;
    if (key === 'className') {
      node.className = value;
    } else if (key === 'dataset') {
      Object.assign(node.dataset, value);
    } else if (key.startsWith('on')) {
      node.addEventListener(key.slice(2), value);
    } else {
      node.setAttribute(key, value === true ? '' : value);
    }
  }
  for (const child of children.flat()) {
    if (child === null || child === undefined || child === false) continue;
    node.append(child instanceof Node ? child : String(child));
  }
  return node;
}

export function byId(id) {
  return document.getElementById(id);
}

// A thin progress bar; the width is set through the style object, never
// through markup.
export function progressBar(percent, className = 'bar') {
  const bar = el(
    'span',
    { className, role: 'progressbar', 'aria-valuemin': 0, 'aria-valuemax': 100 },
    el('i'),
  );
  setProgress(bar, percent);
  return bar;
}

export function setProgress(bar, percent) {
  const clamped = Math.min(100, Math.max(0, percent));
  bar.firstChild.style.width = `${clamped}%`;
  bar.setAttribute('aria-valuenow', String(Math.round(clamped)));
}
