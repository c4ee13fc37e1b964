// Keeps one page open on a served run for SECONDS and prints the median latency from the run
// loop's hand-over of a frame to the page's canvas, in ms, and the number of frames. The
// server's clock is read from the page twenty times and the reading with the shortest round
// trip gives the offset, so a slow first request cannot skew every figure.
// Usage: URL SECONDS
'use strict';
const chromium = require('../../tests/sim/web/headless_chromium.cjs');
const [url, seconds] = process.argv.slice(2);

(async () => {
  const browser = await chromium.launch();
  try {
    const page = await browser.newPage();
    await page.goto(url, { waitUntil: 'load' });
    await new Promise((r) => setTimeout(r, 1000 * Number(seconds)));
    const latencies = await page.evaluate(async () => {
      let best = { rtt: Infinity, offset: NaN };
      for (let i = 0; i < 20; ++i) {
        const before = performance.now();
        const { nowUs } = await (await fetch('/api/clock')).json();
        const after = performance.now();
        if (after - before < best.rtt)
          best = { rtt: after - before, offset: nowUs / 1000 - (before + after) / 2 };
      }
      return window.gpsView.draws.map((d) => d.drawnMs + best.offset - d.publishedUs / 1000)
        .sort((a, b) => a - b);
    });
    const median = latencies.length ? latencies[Math.floor(latencies.length / 2)] : NaN;
    process.stdout.write(`${median.toFixed(1)} ${latencies.length}\n`);
  } finally {
    await browser.close();
  }
})().catch((e) => {
  process.stderr.write(`page-latency: ${e.stack || e}\n`);
  process.exit(1);
});
