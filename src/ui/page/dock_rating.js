// How good a USB dock is for testing: Good, Fair or Poor, from what it passes
// through, its chip maker, its transfer mode and the read speed measured
// through it. Pure.

const kRatingOrder = ['Good', 'Fair', 'Poor'];
const kUsb2LimitMBps = 45;
const kSlowUsb3MBps = 150;
const kUsb10GbpsMBps = 700;

function lowerTo(current, rating) {
  return kRatingOrder.indexOf(rating) > kRatingOrder.indexOf(current) ? rating : current;
}

// dock: the drive record's `dock` report; readResult: the read test made for
// this drive, or null. Returns {rating, reasons, speed}.
export function dockRating(dock, readResult) {
  let rating = 'Good';
  const reasons = [...(dock.notes ?? [])];
  if (!dock.passThrough) rating = lowerTo(rating, 'Poor');
  else if (!dock.smartPass) rating = lowerTo(rating, 'Fair');
  if (dock.tier === 'basic') rating = lowerTo(rating, dock.passThrough ? 'Fair' : 'Poor');
  if (dock.tier === 'unknown') rating = lowerTo(rating, 'Fair');
  if (dock.protocol === 'BOT') rating = lowerTo(rating, 'Fair');

  let speed;
  if (!readResult) {
    speed = 'not measured yet – run a test';
  } else if (readResult.readErrors < 0 || !(readResult.seqMBps > 0)) {
    speed = 'not measured (drive stopped responding)';
  } else {
    const mbps = Math.round(readResult.seqMBps);
    if (readResult.seqMBps < kUsb2LimitMBps) {
      rating = lowerTo(rating, 'Poor');
      speed = `${mbps} MB/s (USB 2.0 speed – check the cable/port)`;
      reasons.push('Read speed is at USB 2.0 level');
    } else if (readResult.seqMBps < kSlowUsb3MBps) {
      rating = lowerTo(rating, 'Fair');
      speed = `${mbps} MB/s (slow for USB 3)`;
      reasons.push('Read speed is slow for a USB 3 dock');
    } else {
      const usbClass = readResult.seqMBps > kUsb10GbpsMBps ? 'USB 10 Gbps class' : 'USB 3 class';
      speed = `${mbps} MB/s (${usbClass})`;
    }
  }
  return { rating, reasons, speed };
}
