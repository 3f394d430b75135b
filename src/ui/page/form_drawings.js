// Small generic drawings of drive forms, so a reseller can tell at a glance
// which kind of drive the page means. They show the form, never a model; the
// panel says so beside them. Colours come from the stylesheet's classes.

const kSvgNamespace = 'http://www.w3.org/2000/svg';

function svgPart(tag, attributes, ...children) {
  const node = document.createElementNS(kSvgNamespace, tag);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  node.append(...children);
  return node;
}

function svgBox(x, y, width, height, className, radius = 0) {
  return svgPart('rect', { x, y, width, height, rx: radius, class: className });
}

function svgDot(cx, cy, r, className) {
  return svgPart('circle', { cx, cy, r, class: className });
}

function svgOutline(points, className) {
  return svgPart('polygon', { points, class: className });
}

// Gold contacts side by side, or one below the other on an edge connector.
function cardContacts(x, y, count, width, height, gap) {
  return Array.from({ length: count }, (_, i) =>
    svgBox(x + i * (width + gap), y, width, height, 'fd-gold', 0.5),
  );
}

function edgePins(x, y, count, width, height, gap) {
  return Array.from({ length: count }, (_, i) =>
    svgBox(x, y + i * (height + gap), width, height, 'fd-gold', 0.5),
  );
}

// An M.2 card of the given length in millimetres (22 mm wide), drawn
// lengthwise with its edge connector on the left and the screw notch right.
function m2Card(lengthMm) {
  const scale = 1.65;
  const width = lengthMm * scale;
  const height = 22 * scale;
  const x = (160 - width) / 2;
  const y = (100 - height) / 2;
  return [
    svgBox(x, y, width, height, 'fd-board', 2),
    ...edgePins(x + 1, y + 2, 5, 6, 3.4, 1.6),
    svgBox(x, y + 27, 7, 3, 'fd-cut'),
    ...edgePins(x + 1, y + 31.5, 1, 6, 3.4, 0),
    svgDot(x + width, y + height / 2, 3.2, 'fd-cut'),
    svgBox(x + 11, y + 8, 14, 14, 'fd-chip', 1.5),
    width > 60 && svgBox(x + 30, y + 6, 18, 24, 'fd-chip', 1.5),
    width > 100 && svgBox(x + 52, y + 6, 18, 24, 'fd-chip', 1.5),
    svgBox(x + 11, y + 26, 10, 6, 'fd-label', 1),
  ].filter(Boolean);
}

// A hard disk seen from above through its lid: the platter on its hub, the
// head arm reaching in from its pivot, a screw in each corner.
// box: [x, y, width, height]; platter: [cx, cy, r]; arm: [pivot x, pivot y,
// head x, head y].
function hardDisk({ box, platter, hubRadius, arm, pivotRadius, screwInset, screwRadius }) {
  const [x, y, width, height] = box;
  const [cx, cy, r] = platter;
  const [pivotX, pivotY, headX, headY] = arm;
  const screwXs = [x + screwInset, x + width - screwInset];
  const screwYs = [y + screwInset, y + height - screwInset];
  return [
    svgBox(x, y, width, height, 'fd-case', 4),
    svgDot(cx, cy, r, 'fd-platter'),
    svgDot(cx, cy, hubRadius, 'fd-metal'),
    svgPart('line', { x1: pivotX, y1: pivotY, x2: headX, y2: headY, class: 'fd-arm' }),
    svgDot(pivotX, pivotY, pivotRadius, 'fd-metal'),
    ...screwYs.flatMap((screwY) =>
      screwXs.map((screwX) => svgDot(screwX, screwY, screwRadius, 'fd-cut')),
    ),
  ];
}

const kDrawings = {
  'usb-stick': () => [
    svgBox(8, 38, 26, 24, 'fd-metal', 1.5),
    svgBox(14, 43, 5, 5, 'fd-cut'),
    svgBox(14, 52, 5, 5, 'fd-cut'),
    svgBox(32, 32, 108, 36, 'fd-case', 8),
    svgBox(52, 41, 56, 18, 'fd-label', 3),
    svgDot(128, 50, 4, 'fd-cut'),
  ],
  sd: () => [
    svgOutline('48,10 100,10 112,22 112,90 48,90', 'fd-case'),
    ...cardContacts(52, 14, 8, 5, 12, 1.8),
    svgBox(56, 42, 48, 38, 'fd-label', 3),
    svgBox(46, 50, 3, 10, 'fd-metal'),
  ],
  microsd: () => [
    svgOutline('62,24 96,24 96,46 92,50 96,56 96,80 62,80 62,36 66,32 62,28', 'fd-case'),
    ...cardContacts(66, 27, 8, 2.6, 9, 1.1),
    svgBox(68, 50, 22, 24, 'fd-label', 2),
  ],
  'm2-2230': () => m2Card(30),
  'm2-2242': () => m2Card(42),
  'm2-2280': () => m2Card(80),
  msata: () => [
    svgBox(38, 25, 84, 50, 'fd-board', 2),
    ...edgePins(39, 29, 8, 6, 4, 1.3),
    svgDot(122, 29, 3, 'fd-cut'),
    svgDot(122, 71, 3, 'fd-cut'),
    svgBox(52, 34, 18, 18, 'fd-chip', 1.5),
    svgBox(76, 34, 18, 32, 'fd-chip', 1.5),
    svgBox(98, 34, 16, 32, 'fd-chip', 1.5),
  ],
  'hdd-25': () =>
    hardDisk({
      box: [38, 22, 84, 58],
      platter: [72, 51, 22],
      hubRadius: 5,
      arm: [110, 70, 82, 44],
      pivotRadius: 4,
      screwInset: 4,
      screwRadius: 1.6,
    }),
  'hdd-35': () =>
    hardDisk({
      box: [20, 12, 120, 80],
      platter: [66, 52, 32],
      hubRadius: 7,
      arm: [122, 78, 80, 40],
      pivotRadius: 5,
      screwInset: 5,
      screwRadius: 2,
    }),
  'usb-external': () => [
    svgBox(36, 16, 80, 68, 'fd-case', 10),
    svgBox(48, 28, 56, 30, 'fd-label', 4),
    svgDot(104, 72, 2.5, 'fd-led'),
    svgBox(116, 44, 14, 12, 'fd-metal', 2),
    svgPart('path', { d: 'M130 50 C 142 50, 144 64, 154 64', class: 'fd-cable' }),
  ],
  'ssd-25': () => [
    svgBox(38, 22, 84, 58, 'fd-case', 4),
    svgBox(48, 32, 64, 30, 'fd-label', 3),
    svgBox(34, 34, 5, 22, 'fd-metal', 1),
    svgBox(34, 60, 5, 10, 'fd-metal', 1),
  ],
};

// kind: a name from formDrawingKind (drive_info_rows.js).
export function formDrawing(kind, title) {
  return svgPart(
    'svg',
    { viewBox: '0 0 160 100', class: 'form-drawing', role: 'img', 'aria-label': title },
    svgPart('title', {}, title),
    ...kDrawings[kind](),
  );
}
