// Drives Debian's Chromium (headless) against the web server of a browser test and prints what
// the page shows as "key value" lines for the test to judge. Usage: SCENARIO URL
'use strict';
const chromium = require('./headless_chromium.cjs');

const fs = require('fs');
const path = require('path');

const [scenario, url, downloads] = process.argv.slice(2);
const out = (key, value) => process.stdout.write(`${key} ${value}\n`);
const CONTROLS = ['pause', 'resume', 'pace', 'speed-choice', 'sample', 'play-sample', 'nmea',
                  'send-nmea', 'nmea-file'];
const SENTENCES = ['$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47',
                   '$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48',
                   '$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A'];
// Lines a real log holds beside its sentences: two ran together, and a line that is none.
const TOO_LONG = SENTENCES[1] + SENTENCES[1];
const NOT_A_SENTENCE = 'GPS log started';

// Waits for the reply to a send and reports it, then waits until the run's log shows every
// sentence as USART0 received it.
async function reportSend(page) {
  await page.waitForFunction(() => /queued|sent in|sentence|MB/.test(
      document.getElementById('send-result').textContent));
  out('reply', JSON.stringify(await page.$eval('#send-result', (e) => e.textContent)));
  await page.waitForFunction((s) => s.every((x) => document.getElementById('log').textContent
                                                      .includes('USART0 RX ' + x)), {}, SENTENCES);
  out('log-shows-all', 'yes');
}

async function open(browser) {
  const page = await browser.newPage();
  await page.goto(url, { waitUntil: 'load' });
  return page;
}
const waitDriving = (page) => page.waitForFunction(() => window.gpsView.drives);

// Presses Enter on the element with `id`, reached with the Tab key alone.
async function press(page, id, key = 'Enter') {
  await tabTo(page, id);
  await page.keyboard.press(key);
}

// Saves the frame with the page's button into `downloads` and tells whether the file decodes
// to the canvas's pixels.
async function savePng(page) {
  const dir = fs.mkdtempSync(path.join(downloads, 'gps-web-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  await press(page, 'save-png');
  const file = path.join(dir, 'gps-display.png');
  for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
  const png = fs.readFileSync(file).toString('base64');
  fs.rmSync(dir, { recursive: true });
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const copy = document.createElement('canvas');
    copy.width = img.width; copy.height = img.height;
    const cctx = copy.getContext('2d');
    cctx.drawImage(img, 0, 0);
    const screen = document.getElementById('screen');
    const a = cctx.getImageData(0, 0, copy.width, copy.height).data;
    const b = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    return { size: `${img.width}x${img.height}`, same: a.length === b.length && a.every((v, i) => v === b[i]) };
  }, png);
}

// Moves the focus with the Tab key alone until the element with `id` has it.
async function tabTo(page, id) {
  for (let i = 0; i < 40; ++i) {
    if (await page.evaluate(() => document.activeElement && document.activeElement.id) === id) return;
    await page.keyboard.press('Tab');
  }
  throw new Error(`Tab never reached #${id}`);
}

const scenarios = {
  // Pause from the keyboard, then report what the canvas and the text rows show.
  async paused(browser) {
    const page = await open(browser);
    await waitDriving(page);
    await page.waitForFunction(() => window.gpsView.draws.filter((d) => Number.isFinite(d.latencyMs)).length > 3);
    await tabTo(page, 'pause');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.gpsView.paused &&
                               window.gpsView.drawnVersion === window.gpsView.statusFrameVersion);
    const rgb = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let hex = '';
      for (let i = 0; i < data.length; i += 4)
        for (let k = 0; k < 3; ++k) hex += data[i + k].toString(16).padStart(2, '0');
      return hex;
    });
    out('version', await page.evaluate(() => window.gpsView.drawnVersion));
    // Frames drawn after the clock offset was known carry a latency; it can only be a number.
    // (Its size depends on how well the offset was measured on a loaded machine: the benchmark
    // reports it, the test does not judge it.)
    out('latencies-measured', await page.evaluate(() => {
      const timed = window.gpsView.draws.filter((d) => !Number.isNaN(d.latencyMs));
      return timed.length > 0 && timed.every((d) => Number.isFinite(d.latencyMs))
        ? 'yes' : 'no';
    }));
    out('rgb', rgb);
    for (const row of (await page.$eval('#text-rows', (e) => e.textContent)).split('\n'))
      out('row', JSON.stringify(row));
    out('css-rendering', await page.$eval('#screen', (e) => getComputedStyle(e).imageRendering));
    out('css-size', await page.$eval('#screen', (e) => `${e.clientWidth}x${e.clientHeight}`));
    const png = await savePng(page);
    out('png-size', png.size);
    out('png-equals-canvas', png.same ? 'yes' : 'no');
  },

  // Every control from the keyboard: pace and speed one step down their lists, the second
  // sample played, pause and resume; the run's pace shown once it has changed.
  async controls(browser) {
    const page = await open(browser);
    await waitDriving(page);
    await page.waitForFunction(() => document.getElementById('sample').options.length === 2);
    await press(page, 'pace', 'ArrowDown');
    await page.waitForFunction(() => window.gpsView.pace === 'line');
    await press(page, 'speed-choice', 'ArrowDown');
    await press(page, 'sample', 'ArrowDown');
    await press(page, 'play-sample');
    await press(page, 'pause');
    await page.waitForFunction(() => window.gpsView.paused);
    await press(page, 'resume');
    await page.waitForFunction(() => !window.gpsView.paused);
    out('pace-shown', await page.$eval('#pace', (e) => e.value));
    out('speed-shown', await page.$eval('#speed', (e) => e.textContent));
  },

  // Paste three sentences between lines that are none with the keyboard and send them; report
  // the reply and the log.
  async paste(browser) {
    const page = await open(browser);
    await waitDriving(page);
    await tabTo(page, 'nmea');
    await page.keyboard.type([NOT_A_SENTENCE, ...SENTENCES, TOO_LONG].join('\n'));
    await tabTo(page, 'send-nmea');
    await page.keyboard.press('Enter');
    await reportSend(page);
  },

  // Choose a log file with binary bytes and an over-long line among its sentences (CR LF line
  // ends, as a receiver writes them); report the reply and the log.
  async upload(browser) {
    const page = await open(browser);
    await waitDriving(page);
    const dir = fs.mkdtempSync(path.join(downloads, 'gps-upload-'));
    const file = path.join(dir, 'receiver.nmea');
    fs.writeFileSync(file, Buffer.concat([
      Buffer.from(SENTENCES[0] + '\r\n'), Buffer.from([0xb5, 0x62, 0x01, 0x07, 0x0d, 0x0a]),
      Buffer.from(SENTENCES.slice(1).join('\r\n') + '\r\n' + TOO_LONG + '\r\n')]));
    const input = await page.$('#nmea-file');
    await input.uploadFile(file);
    await reportSend(page);
    fs.rmSync(dir, { recursive: true });
  },

  // A 1 MB log of an RTK receiver (100-character lines) with one line of 3,000 characters,
  // chosen as a file while the run is paused: it goes in parts as USART0's queue takes them. Reports the reply, how
  // often a part waited, whether the page kept to the window's width once the long line was
  // in the log, and the file (kept for the test to compare with what the run received).
  async 'long-log'(browser) {
    const page = await open(browser);
    await page.setViewport({ width: 1280, height: 900 });
    await waitDriving(page);
    const file = path.join(fs.mkdtempSync(path.join(downloads, 'gps-long-')), 'rtk.nmea');
    const lines = [];
    for (let i = 0, size = 0; size < 1024 * 1024; ++i) {
      const line = `$GNGGA,${String(120000 + i % 60).padStart(6, '0')}.00,` +
                   `${String(i).padStart(8, '0')},`.repeat(10).slice(0, 84) + '\r\n';
      lines.push(i === 500 ? '$GPTXT,' + 'x'.repeat(3000) + '\r\n' : line);
      size += lines[lines.length - 1].length;
    }
    fs.writeFileSync(file, lines.join(''));
    // Paused, the run's line holds what it has: the page must wait for room, then go on.
    await press(page, 'pause');
    await page.waitForFunction(() => window.gpsView.paused);
    await (await page.$('#nmea-file')).uploadFile(file);
    await page.waitForFunction(() => window.gpsView.sendWaits > 0);
    await press(page, 'resume');
    await page.waitForFunction(() => /sent in/.test(document.getElementById('send-result').textContent),
                               { timeout: 60000 });
    out('reply', JSON.stringify(await page.$eval('#send-result', (e) => e.textContent)));
    out('waited', await page.evaluate(() => window.gpsView.sendWaits > 0 ? 'yes' : 'no'));
    await page.waitForFunction(() => document.getElementById('log').textContent.includes('xxxxxxxx'));
    out('page-width', await page.evaluate(() =>
      document.documentElement.scrollWidth <= window.innerWidth ? 'within the window' : 'wider'));
    out('file', file);
  },

  // A log over 8 MB: refused whole, with the command line's way to play it.
  async 'too-long-log'(browser) {
    const page = await open(browser);
    await waitDriving(page);
    const file = path.join(fs.mkdtempSync(path.join(downloads, 'gps-huge-')), 'huge.nmea');
    fs.writeFileSync(file, Buffer.alloc(8 * 1024 * 1024 + 1, '$GPGGA,1*00\r\n'));
    await (await page.$('#nmea-file')).uploadFile(file);
    await page.waitForFunction(() => /--nmea/.test(document.getElementById('send-result').textContent));
    out('reply', JSON.stringify(await page.$eval('#send-result', (e) => e.textContent)));
    fs.rmSync(path.dirname(file), { recursive: true });
  },

  // Sentences of a talker the image leaves out: the page says why its screen stays white.
  async unseen(browser) {
    const page = await open(browser);
    await waitDriving(page);
    out('before', await page.$eval('#unseen', (e) => e.hidden ? 'hidden' : e.textContent));
    await tabTo(page, 'nmea');
    await page.keyboard.type('$GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*74');
    await press(page, 'send-nmea');
    await page.waitForFunction(() => !document.getElementById('unseen').hidden);
    out('after', JSON.stringify(await page.$eval('#unseen', (e) => e.textContent)));
  },

  // Two pages: the first drives, the second watches with its controls disabled and says why;
  // when the first goes, the second takes over.
  async 'two-pages'(browser) {
    const first = await open(browser);
    await waitDriving(first);
    const second = await open(browser);
    await second.waitForFunction(() => /Another page/.test(
        document.getElementById('control-state').textContent));
    for (const [name, page] of [['first', first], ['second', second]]) {
      const disabled = await page.evaluate((ids) => ids.map((id) =>
          document.getElementById(id).disabled), CONTROLS);
      out(`${name}-disabled`, disabled.join(','));
    }
    out('second-told', JSON.stringify(await second.$eval('#control-state', (e) => e.textContent)));
    for (const id of [...CONTROLS, 'save-png']) {
      const node = await first.accessibility.snapshot({ root: await first.$('#' + id) });
      out('label', `${id}=${JSON.stringify(node ? node.name : '')}`);
    }
    await first.close();
    await second.waitForFunction(() => window.gpsView.drives, { timeout: 10000 });
    out('second-drives-after-first-left', 'yes');
  },
};

(async () => {
  const browser = await chromium.launch();
  try {
    await scenarios[scenario](browser);
  } finally {
    await browser.close();
  }
})().catch((e) => {
  process.stderr.write(`browser_check ${scenario}: ${e.stack || e}\n`);
  process.exit(1);
});
