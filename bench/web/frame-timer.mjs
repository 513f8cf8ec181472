// The page's own clock of its frames, for the web benchmarks: installed before any script of the
// page (context.addInitScript), it times every requestAnimationFrame callback while
// window.__frameTimes.on is set, with when each began, and keeps what the player did last
// (window.__markMoment) to tell at which moment a long frame came.
export function timeAnimationFrames() {
  const raf = window.requestAnimationFrame.bind(window);
  const rec = { on: false, frames: [] };
  window.__frameTimes = rec;
  // Named, so that a profile's samples inside a frame can be told from those between frames.
  window.requestAnimationFrame = (callback) => raf(function tileTimedFrame(t) {
    const start = performance.now();
    try {
      callback(t);
    } finally {
      if (rec.on) {
        const end = performance.now();
        rec.frames.push(end - start);
        rec.starts.push(start);
      }
    }
  });
  // What the player did last, for telling at which moment a long frame came.
  rec.marks = [];
  rec.starts = [];
  window.__markMoment = (what) => { if (rec.on) rec.marks.push([performance.now(), what]); };
}
