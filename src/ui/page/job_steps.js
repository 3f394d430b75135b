// The steps a running job goes through, as the progress display lists them.
// The engine reports only a phase sentence; each step names the phases that
// make it current. Pure data and functions, shared with the tests.

// A step is current while the phase matches one of its patterns; a step
// without patterns is never matched and only turns done with the whole job.
function jobStep(label, ...patterns) {
  return { label, patterns };
}

// Phases that end a job, whatever its kind: every step counts as done.
const kJobEndPhases = [/Done/, /Cancelled/, /not responding/];

// The erase methods that record samples, let the drive erase itself and
// compare the samples afterwards report the same phases for those steps.
const kRecordSamplesStep = jobStep('Record sample data', /Recording/, /Starting/);
const kEraseItselfStep = jobStep('Drive erases itself', /erasing itself/);
const kEraseVerifyStep = jobStep('Verify', /Verifying/);

const kSelfTestSteps = [
  jobStep('Drive is testing itself', /self-test/, /Starting/),
  jobStep('Result'),
];

function readTestSteps(mode) {
  return [
    jobStep('Sequential read', /Sequential/),
    jobStep('Random 4K', /Random/),
    jobStep(
      mode === 'full' ? 'Surface scan (full)' : 'Surface scan (sampled)',
      /surface/,
      /Surface/,
      /fake capacity \(read/,
    ),
    jobStep('Verdict', /^$/),
  ];
}

function partitionStep(label) {
  return [jobStep(label)];
}

const kJobStepLists = {
  'fake-spot': [
    jobStep('Save original data', /Saving/),
    jobStep('Write test patterns', /Writing test/),
    jobStep('Verify', /^Verifying$/),
    jobStep('Wraparound check', /wraparound/),
    jobStep('Restore data', /Restoring/),
  ],
  'fake-full': [
    jobStep('Write every sector', /Writing every/),
    jobStep('Verify every sector', /Verifying every/),
    jobStep('Blank the drive', /Blanking/),
  ],
  'selftest-short': kSelfTestSteps,
  'selftest-extended': kSelfTestSteps,
  bench: [
    jobStep('Prepare test data', /Preparing/, /Starting/),
    jobStep('Read tests', /^Read /),
    jobStep('Write tests', /^Write /),
  ],
  'part-delete': partitionStep('Delete partition'),
  'part-format': partitionStep('Format partition'),
  'part-clear': partitionStep('Remove all partitions'),
  'part-create': partitionStep('Create and format partition'),
  'part-prepare': partitionStep('Remove partitions, create one and format'),
  burnin: [
    jobStep(
      'Write → verify → random reads, repeated',
      /Writing test/,
      /Verifying/,
      /Random/,
      /Starting/,
    ),
    jobStep('Result'),
  ],
  refresh: [
    jobStep('Read and rewrite every block', /Refreshing/, /Starting/),
    jobStep('Compare health before/after'),
  ],
  'erase-sanitize': [
    kRecordSamplesStep,
    jobStep('Drive sanitizes itself', /sanitiz/, /erasing itself/),
    kEraseVerifyStep,
  ],
  sustain: [
    jobStep('Write a long stream', /Writing a long/, /Starting/),
    jobStep('Delete test data', /Cleaning/),
  ],
  'surface-sampled': [
    jobStep('Read 200 areas across the drive', /Reading across/, /Starting/),
    jobStep('Result'),
  ],
  'surface-full': [jobStep('Read every byte', /Reading across/, /Starting/), jobStep('Result')],
  'erase-ata': [
    kRecordSamplesStep,
    jobStep('Temporary password + prepare', /password/, /Preparing/),
    kEraseItselfStep,
    kEraseVerifyStep,
  ],
  'erase-overwrite': [
    jobStep('Overwrite every sector', /Overwriting/, /Starting/),
    jobStep('Verify', /Verifying/),
    jobStep('Discard blocks (TRIM)', /TRIM/),
  ],
  'erase-crypto': [kRecordSamplesStep, kEraseItselfStep, kEraseVerifyStep],
};

// The step list of a job mode; the read test's for "quick", "full" and any
// mode without a list of its own.
export function jobStepList(mode) {
  return Object.hasOwn(kJobStepLists, mode) ? kJobStepLists[mode] : readTestSteps(mode);
}

// [{label, state: 'done' | 'active' | 'pending'}] for a job in `phase`. The
// first step whose pattern matches is current and those before it are done;
// a phase no step knows makes the first step current.
export function jobStepStates(mode, phase) {
  const steps = jobStepList(mode);
  const text = phase ?? '';
  let current;
  if (kJobEndPhases.some((pattern) => pattern.test(text))) {
    current = steps.length;
  } else {
    current = steps.findIndex((step) => step.patterns.some((pattern) => pattern.test(text)));
    if (current < 0) current = 0;
  }
  return steps.map((step, index) => ({
    label: step.label,
    state: index < current ? 'done' : index === current ? 'active' : 'pending',
  }));
}
