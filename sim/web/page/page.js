// The page's live side: draws frames from the server's event stream onto the canvas and sends
// the driver's requests. Frames arrive as runs of changed rows, RGB565 little-endian, base64;
// the screen's size comes with the stream's first event.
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
  // connection (server clock minus page clock, ms, within half a round trip).
  const view = window.gpsView = { token: '', drives: false, drawnVersion: 0, statusFrameVersion: 0,
                                  paused: false, pace: '', targetSpeed: NaN, clockOffsetMs: NaN, draws: [] };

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
  $('send-nmea').addEventListener('click', () => post('/api/nmea', $('nmea').value).then(report));
  // A log file goes as its bytes: the server takes it line by line, as a paste.
  $('nmea-file').addEventListener('change', (e) => {
    const file = e.target.files[0];
    if (!file) return;
    post('/api/nmea', file).then(report);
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
