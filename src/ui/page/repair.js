// List repair: the engine fills empty lists before it answers, but a record
// that reaches the page with a null list must still draw as an empty one, so
// no drawing code has to test for null before it loops.

const kListKeys = new Set([
  'volumes',
  'features',
  'info',
  'counterfeit',
  'fakeReasons',
  'parts',
  'originWhy',
  'attrs',
  'reasons',
  'errors',
  'selfTests',
  'issues',
  'cable',
  'notes',
  'rows',
  'points',
  'details',
  'advice',
  'errOffsets',
  'slowAt',
  'checks',
  'disks',
  'why',
  'installed',
  'bootEntries',
  'users',
  'hubs',
]);

// Deep enough for every record the engine sends; a bound, so a pathological
// answer cannot make the walk run away.
const kRepairDepth = 30;

// Replaces, in place, every null member named like a list by an empty list.
// Returns the value for chaining.
export function repairLists(value, depth = 0) {
  if (depth >= kRepairDepth || value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) {
    for (const element of value) repairLists(element, depth + 1);
    return value;
  }
  for (const [key, member] of Object.entries(value)) {
    if (member === null && kListKeys.has(key)) {
      value[key] = [];
    } else {
      repairLists(member, depth + 1);
    }
  }
  return value;
}
