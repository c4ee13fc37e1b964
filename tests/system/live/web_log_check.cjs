// Drives Debian's Chromium (headless, puppeteer-core) against gps-display-sim --serve to play a
// receiver's log and the bundled samples through the page, and prints what the page shows as
// "key value" lines for the test to judge. Usage:
//   log URL LOG_FILE ROWS_FILE   send LOG_FILE as a file, then wait until the text rows are
//                                those in ROWS_FILE (one a line)
//   samples URL                  the first sample offered; then the GN-only sample played and
//                                what the page says of its white screen
'use strict';
const chromium = require('../../sim/web/headless_chromium.cjs');
const fs = require('fs');

const [scenario, url, logFile, rowsFile] = process.argv.slice(2);
const out = (key, value) => process.stdout.write(`${key} ${value}\n`);

const scenarios = {
  async log(page) {
    const rows = fs.readFileSync(rowsFile, 'utf8').replace(/\n$/, '');
    await (await page.$('#nmea-file')).uploadFile(logFile);
    await page.waitForFunction(() => /sent in|queued/.test(document.getElementById('send-result').textContent),
                               { timeout: 100000 });
    out('reply', JSON.stringify(await page.$eval('#send-result', (e) => e.textContent)));
    await page.waitForFunction((r) => document.getElementById('text-rows').textContent === r,
                               { timeout: 100000, polling: 200 }, rows);
    out('last-page-as-nmea', 'yes');
  },
  async samples(page) {
    await page.waitForFunction(() => document.getElementById('sample').options.length > 1);
    out('first-sample', await page.$eval('#sample', (e) => e.value));
    await page.select('#sample', 'gn-only');
    await page.click('#play-sample');
    await page.waitForFunction(() => !document.getElementById('unseen').hidden, { timeout: 30000 });
    out('unseen', JSON.stringify(await page.$eval('#unseen', (e) => e.textContent)));
  },
};

(async () => {
  const browser = await chromium.launch();
  try {
    const page = await browser.newPage();
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.gpsView.drives);
    await scenarios[scenario](page);
  } finally {
    await browser.close();
  }
})().catch((e) => {
  process.stderr.write(`web_log_check ${scenario}: ${e.stack || e}\n`);
  process.exit(1);
});
