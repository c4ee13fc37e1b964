// Drives Debian's Chromium (headless, puppeteer-core) against gps-display-sim --serve while
// the 1 Hz sample plays, and prints what the pages show as "key value" lines for the test to
// judge. Usage: URL LAST_TIME RGB_FILE. The paused canvas goes to RGB_FILE as raw RGB bytes.
'use strict';
const chromium = require('../../sim/web/headless_chromium.cjs');
const fs = require('fs');

const [url, lastTime, rgbFile] = process.argv.slice(2);
const out = (key, value) => process.stdout.write(`${key} ${value}\n`);
const CONTROLS = ['pause', 'resume', 'pace', 'speed-choice', 'sample', 'play-sample', 'nmea',
                  'send-nmea'];
const SENTENCES = ['$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47',
                   '$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48',
                   '$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A'];

async function open(browser) {
  const page = await browser.newPage();
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

(async () => {
  const browser = await chromium.launch();
  try {
    const page = await open(browser);
    await page.waitForFunction(() => window.gpsView.drives);
    // The page of the last epoch, then pause and wait for the last frame to be drawn.
    await page.waitForFunction((t) => document.getElementById('text-rows').textContent
                                          .split('\n')[7].startsWith(t), { timeout: 60000 }, lastTime);
    out('last-epoch-shown', 'yes');
    await page.click('#pause');
    await page.waitForFunction(() => window.gpsView.paused &&
                               window.gpsView.drawnVersion === window.gpsView.statusFrameVersion);
    await new Promise((r) => setTimeout(r, 300));
    const rgb = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const bytes = [];
      for (let i = 0; i < data.length; i += 4) bytes.push(data[i], data[i + 1], data[i + 2]);
      return bytes;
    });
    fs.writeFileSync(rgbFile, Buffer.from(rgb));
    out('canvas-size', await page.$eval('#screen', (e) => `${e.width}x${e.height}`));

    // A paste plays in place of the sample once the run goes on, at poll pace losing nothing
    // to the firmware's drawing: the log shows the firmware reading each sentence.
    await page.select('#pace', 'poll');
    await page.waitForFunction(() => window.gpsView.pace === 'poll');
    await page.focus('#nmea');
    await page.keyboard.type(SENTENCES.join('\n'));
    await page.click('#send-nmea');
    await page.waitForFunction(() => /queued/.test(document.getElementById('send-result').textContent));
    await page.click('#resume');
    // (The first may follow the rest of a sample's line the firmware was reading.)
    await page.waitForFunction((s) => s.every((x) => document.getElementById('log').textContent
                                                        .split('\n').some((l) => /received "/.test(l) &&
                                                                                   l.includes(x))),
                               {}, SENTENCES);
    out('log-shows-pasted', 'yes');

    const second = await open(browser);
    await second.waitForFunction(() => /Another page/.test(
        document.getElementById('control-state').textContent));
    out('second-disabled', await second.evaluate((ids) => ids.map((id) =>
        document.getElementById(id).disabled), CONTROLS));
  } finally {
    await browser.close();
  }
})().catch((e) => {
  process.stderr.write(`web_check: ${e.stack || e}\n`);
  process.exit(1);
});
