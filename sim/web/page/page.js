// The page's live side: draws frames from the server's event stream onto the canvas and sends
// the driver's requests. Frames arrive as runs of changed rows, RGB565 little-endian, base64;
// the screen's size comes with the stream's first event. A paste or a log file goes to the
// board as it is, in parts, each when USART0's queue has room for it.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const ctx = canvas.getContext('2d');
  let W = 0, H = 0, image = null;
  const controls = ['pause', 'resume', 'pace', 'speed-choice', 'sample', 'play-sample', 'nmea',
                    'send-nmea', 'nmea-file'].map($);
  // What tests and measurements read: the frame version on the canvas and, per drawn frame,
  // the server's hand-over and send times (server clock, us), the page's draw time (ms) and
  // from them the latency from hand-over to canvas (ms), through the clock offset measured at
  // connection (server clock minus page clock, ms, within half a round trip); and how often a
  // send waited for USART0's queue.
  const view = window.gpsView = { token: '', drives: false, drawnVersion: 0, statusFrameVersion: 0,
                                  paused: false, pace: '', targetSpeed: NaN, clockOffsetMs: NaN, draws: [],
                                  sendWaits: 0 };

  async function measureClockOffset() {
    const before = performance.now();
    const { nowUs } = await (await fetch('/api/clock')).json();
    view.clockOffsetMs = nowUs / 1000 - (before + performance.now()) / 2;
  }

  // A black screen of the size the server gives, opaque: frames fill in only changed rows.
  function resize(width, height) {
    if (image && width === W && height === H) return;
    canvas.width = W = width;
    canvas.height = H = height;
    canvas.setAttribute('aria-label', `The ${W} by ${H} display; its text is under Text rows`);
    image = ctx.createImageData(W, H);
    for (let i = 3; i < image.data.length; i += 4) image.data[i] = 255;
    ctx.putImageData(image, 0, 0);
  }

  function drawRuns(runs) {
    const px = image.data;
    for (const [first, count, b64] of runs) {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      for (let i = 0, o = first * W * 4; i < count * W * 2; i += 2, o += 4) {
        const v = bytes[i] | (bytes[i + 1] << 8);
        const r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        // Widen by bit replication, as the board's PNG screenshots do.
        px[o] = (r << 3) | (r >> 2); px[o + 1] = (g << 2) | (g >> 4); px[o + 2] = (b << 3) | (b >> 2);
      }
    }
    ctx.putImageData(image, 0, 0);
  }

  function setDriving(youDrive, someoneDrives) {
    view.drives = youDrive;
    for (const c of controls) c.disabled = !youDrive;
    $('controls').classList.toggle('watching', !youDrive);
    $('control-state').textContent = youDrive
      ? 'You drive this run.'
      : someoneDrives ? 'Another page drives this run: the controls here are disabled, this page only watches.'
                      : 'Nobody drives this run; asking for control…';
    if (!someoneDrives) claim();
  }

  async function post(path, body = '') {
    const res = await fetch(path, { method: 'POST', body, headers: { 'X-Driver-Token': view.token } });
    return { ok: res.ok, text: (await res.text()).trim() };
  }
  const claim = () => post('/api/control');

  function fillSelect(select, names) {
    select.replaceChildren(...names.map((n) => new Option(n, n)));
  }

  function connect() {
    const events = new EventSource('/events');
    events.addEventListener('hello', (e) => {
      const m = JSON.parse(e.data);
      view.token = m.token;
      resize(m.width, m.height);
      measureClockOffset();
      fillSelect($('sample'), m.samples);
      fillSelect($('pace'), m.paces);
      $('connection').textContent = 'connected';
    });
    events.addEventListener('control', (e) => {
      const m = JSON.parse(e.data);
      setDriving(m.youDrive, m.someoneDrives);
    });
    events.addEventListener('frame', (e) => {
      const m = JSON.parse(e.data);
      drawRuns(m.runs);
      view.drawnVersion = m.version;
      const drawnMs = performance.now();
      view.draws.push({ version: m.version, publishedUs: m.publishedUs, sentUs: m.sentUs, drawnMs,
                        latencyMs: drawnMs + view.clockOffsetMs - m.publishedUs / 1000 });
      if (view.draws.length > 1000) view.draws.shift();
    });
    events.addEventListener('status', (e) => {
      const m = JSON.parse(e.data);
      view.paused = m.paused;
      view.statusFrameVersion = m.frameVersion;
      const state = m.halted ? ' (halted by the debugger)' : m.paused ? ' (paused)' : '';
      $('emulated-time').textContent = `${m.emulatedSeconds.toFixed(3)} s${state}`;
      $('speed').textContent = `${m.speed.toFixed(2)}× (asked: ${m.targetSpeed === 0 ? 'as fast as it can' : m.targetSpeed + '×'})`;
      $('cycles').textContent = m.cycles.toLocaleString('en');
      // Follow the run's pace only when it changes, not while someone picks a new one.
      if (m.pace !== view.pace) $('pace').value = view.pace = m.pace;
      $('unseen').textContent = m.unseen ? `The screen stays white for these: ${m.unseen}.` : '';
      $('unseen').hidden = !m.unseen;
      if (m.targetSpeed !== view.targetSpeed) $('speed-choice').value = view.targetSpeed = m.targetSpeed;
    });
    events.addEventListener('text', (e) => {
      $('text-rows').textContent = JSON.parse(e.data).rows.join('\n');
    });
    events.addEventListener('log', (e) => {
      const m = JSON.parse(e.data), log = $('log');
      const atEnd = log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
      log.append(m.lines.join('\n') + '\n');
      if (atEnd) log.scrollTop = log.scrollHeight;
    });
    events.onerror = () => {
      $('connection').textContent = 'connection lost; retrying…';
      for (const c of controls) c.disabled = true;
    };
  }

  const report = (r) => { $('send-result').textContent = r.text; };
  $('pause').addEventListener('click', () => post('/api/pause').then(report));
  $('resume').addEventListener('click', () => post('/api/resume').then(report));
  $('pace').addEventListener('change', (e) => post('/api/pace', e.target.value).then(report));
  $('speed-choice').addEventListener('change', (e) => post('/api/speed', e.target.value).then(report));
  $('play-sample').addEventListener('click', () => post('/api/sample', $('sample').value).then(report));

  // A log goes in parts of at most PART bytes, each cut after its last line end, so that the
  // server never holds more than its queue; a part refused for a full queue (429) is sent
  // again a moment later. Each part says where it begins and how long the whole log is: the
  // server refuses a log longer than it takes, naming the command line's way instead. A new
  // send ends the one under way.
  const PART = 32 * 1024;
  const kb = (n) => n < 1024 * 1024 ? `${(n / 1024).toFixed(0)} KB` : `${(n / 1048576).toFixed(1)} MB`;
  let sending = 0;
  async function sendLog(blob) {
    const mine = ++sending;
    const total = blob.size;
    let offset = 0, parts = 0, reply = '';
    do {
      let bytes = new Uint8Array(await blob.slice(offset, offset + PART).arrayBuffer());
      if (offset + bytes.length < total) {
        const end = bytes.lastIndexOf(10);
        if (end >= 0) bytes = bytes.subarray(0, end + 1);
      }
      const res = await fetch('/api/nmea', { method: 'POST', body: bytes, headers: {
        'X-Driver-Token': view.token, 'X-Nmea-Offset': String(offset), 'X-Nmea-Total': String(total) } });
      const text = (await res.text()).trim();
      if (mine !== sending) return;
      if (res.status === 429) {
        ++view.sendWaits;
        report({ text: `${kb(offset)} of ${kb(total)} sent; waiting for USART0's line` });
        await new Promise((r) => setTimeout(r, 200));
        continue;
      }
      if (!res.ok) return report({ text });
      offset += bytes.length;
      ++parts;
      reply = text;
      if (offset < total) report({ text: `${kb(offset)} of ${kb(total)} sent` });
    } while (offset < total && mine === sending);
    report({ text: parts === 1 ? reply : `${kb(total)} sent in ${parts} parts` });
  }
  // A paste's lines end as a receiver ends them, the last one too.
  $('send-nmea').addEventListener('click', () => {
    const text = $('nmea').value.replace(/\r?\n/g, '\r\n');
    sendLog(new Blob([text && !text.endsWith('\n') ? text + '\r\n' : text]));
  });
  $('nmea-file').addEventListener('change', (e) => {
    const file = e.target.files[0];
    if (!file) return;
    sendLog(file);
    e.target.value = '';
  });
  $('save-png').addEventListener('click', () => {
    canvas.toBlob((blob) => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = 'gps-display.png';
      a.click();
      URL.revokeObjectURL(a.href);
    }, 'image/png');
  });

  for (const c of controls) c.disabled = true;
  connect();
})();
