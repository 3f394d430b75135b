// The "Complete drive information" panel of the selected drive: a drawing of
// its form, its title, everything known about it in groups, and all of it as
// text for a listing or a message to a buyer.

import { el } from './dom.js';
import {
  driveInfoGroups,
  driveInfoText,
  driveInfoTitle,
  formDrawingKind,
  formDrawingName,
  imageSearchUrl,
  shownForm,
} from './drive_info_rows.js';
import { formDrawing } from './form_drawings.js';
import { toast } from './toasts.js';

async function copyDriveInfo(drive, settings) {
  try {
    await navigator.clipboard.writeText(driveInfoText(drive, settings));
    toast('Drive information copied');
  } catch {
    toast('Could not copy – your browser blocked it');
  }
}

function formFigureOf(drive, settings) {
  const kind = formDrawingKind(drive, shownForm(drive, settings));
  const name = formDrawingName(kind);
  return el(
    'figure',
    { className: 'form-figure' },
    formDrawing(kind, `Generic ${name}`),
    el(
      'figcaption',
      { className: 'muted' },
      `Generic ${name} – not a photo of this exact model. `,
      el(
        'a',
        { href: imageSearchUrl(drive, settings), target: '_blank', rel: 'noopener' },
        'Search for pictures of this model',
      ),
    ),
  );
}

function driveInfoGroup(group) {
  return el(
    'section',
    { className: 'info-group' },
    el('h4', {}, group.name),
    el(
      'dl',
      { className: 'facts' },
      group.rows.flatMap((row) => [
        el(
          'dt',
          { className: row.help ? 'has-help' : undefined, title: row.help || undefined },
          row.label,
        ),
        el('dd', { title: row.help || undefined }, row.value),
      ]),
    ),
  );
}

export function driveInfoPanel(drive, model) {
  const { settings } = model;
  return el(
    'section',
    { className: 'card drive-info' },
    el(
      'div',
      { className: 'drive-info-head' },
      el('h3', {}, 'Complete drive information'),
      el(
        'button',
        {
          className: 'button small',
          type: 'button',
          onclick: () => copyDriveInfo(drive, settings),
        },
        'Copy all as text',
      ),
    ),
    el(
      'div',
      { className: 'drive-info-top' },
      formFigureOf(drive, settings),
      el('p', { className: 'drive-info-title' }, driveInfoTitle(drive, settings)),
    ),
    el('div', { className: 'info-groups' }, driveInfoGroups(drive, settings).map(driveInfoGroup)),
  );
}
