// Draws the "Drive details" table from the rows of drive_facts.js.

import { el } from './dom.js';

function formControls(form, onForm) {
  return el(
    'div',
    { className: 'form-fixes' },
    form.current &&
      el(
        'button',
        { type: 'button', className: 'link-button', onclick: () => onForm('') },
        `use automatic: ${form.automatic}`,
      ),
    form.corrections.length > 0 &&
      el(
        'div',
        { className: 'form-choices', role: 'group', 'aria-label': 'Correct the form factor' },
        el('span', { className: 'muted' }, 'Wrong? Set it: '),
        form.corrections.map((choice) =>
          el(
            'button',
            {
              type: 'button',
              className: 'form-choice',
              'aria-pressed': String(choice === form.current),
              onclick: () => onForm(choice),
            },
            choice,
          ),
        ),
      ),
  );
}

function factValue(row) {
  if (row.chip) return el('span', { className: `chip ${row.chip.tone}` }, row.chip.text);
  if (row.items?.length) {
    return el(
      'span',
      { className: 'feature-list' },
      row.items.map((item) =>
        el('span', { className: 'feature', title: item.help || undefined }, item.text),
      ),
    );
  }
  if (row.lines) return row.lines.map((line) => el('div', {}, line));
  return row.value;
}

// onForm(form): the user picked a form factor ('' for the automatic one).
export function driveDetailsCard(rows, onForm) {
  return el(
    'section',
    { className: 'card drive-details', 'aria-label': 'Drive details' },
    el('h3', {}, 'Drive details'),
    el(
      'dl',
      { className: 'facts detail-facts' },
      rows.flatMap((row) => [
        el('dt', { title: row.help || undefined }, row.label),
        el(
          'dd',
          { dataset: { fact: row.label } },
          factValue(row),
          row.note && el('span', { className: 'fact-note' }, ` ${row.note}`),
          row.warning && el('div', { className: 'fact-warning' }, `⚠ ${row.warning}`),
          row.form && formControls(row.form, onForm),
        ),
      ]),
    ),
  );
}
