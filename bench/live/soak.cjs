// Mixed abuse of a served live run for SECONDS: a TCP source offering 10 MB/s, pastes of 40 KB
// every 50 ms, a dozen slow clients (one header line every 500 ms), header floods, event streams
// opened and dropped, speed changes and pause/resume from the driving page. Prints the peak
// resident memory of the board, the 99th percentile of the pause's answer time and the time
// from Ctrl-C to the end of the process, then "soak-figures RSS_MB PAUSE_P99_MS EXIT_MS".
// Exits 1 when the run failed outright: it died, a pause went unanswered for 5 s, it did not
// end within 5 s of Ctrl-C, or its memory passed 200 MB, the bound of its queues (the times'
// goals are the bench's business, not this script's).
// Usage: node soak.cjs GPS-DISPLAY-SIM FIRMWARE.elf SECONDS
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');

const [sim, elf, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const failures = [];
let running = true;

// The TCP source: 100 KB every 10 ms while the socket takes it, as a sender that outruns the line.
const source = net.createServer((socket) => {
  const chunk = Buffer.alloc(100 * 1024, '$GPGGA,1*00\r\n');
  const timer = setInterval(() => {
    if (socket.writableLength < chunk.length) socket.write(chunk);
  }, 10);
  socket.on('error', () => {});
  socket.on('close', () => clearInterval(timer));
});

function request(port, method, path, body, headers = {}, timeoutMs = 5000) {
  return new Promise((resolve) => {
    const req = http.request({ host: '127.0.0.1', port, method, path, agent: false, timeout: timeoutMs,
      headers: { 'Content-Type': 'text/plain', ...headers } }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('timeout', () => { req.destroy(); resolve(0); });
    req.on('error', () => resolve(-1));
    req.end(body);
  });
}

// The driving page: its event stream (for the token) held open for the whole run.
function openDriver(port) {
  return new Promise((resolve, reject) => {
    const req = http.get({ host: '127.0.0.1', port, path: '/events', agent: false }, (res) => {
      let seen = '';
      res.on('data', (d) => {
        seen += d;
        const m = /"token":"([^"]+)"/.exec(seen);
        if (m && seen !== null) { resolve({ req, token: m[1] }); seen = null; }
        if (seen !== null && seen.length > 1e6) seen = '';
      });
    });
    req.on('error', reject);
  });
}

function residentMb(pid) {
  try {
    const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) / 1024 : 0;
  } catch { return 0; }
}

async function every(ms, action) {
  while (running) {
    await action();
    await sleep(ms);
  }
}

function slowClient(port) {
  return new Promise((resolve) => {
    const s = net.connect(port, '127.0.0.1', () => s.write('GET / HTTP/1.1\r\n'));
    const timer = setInterval(() => s.write('X-Slow: 1\r\n'), 500);
    s.on('data', () => {});
    s.on('error', () => {});
    s.on('close', () => { clearInterval(timer); resolve(); });
    setTimeout(() => s.destroy(), 4000);
  });
}

function headerFlood(port) {
  return new Promise((resolve) => {
    const s = net.connect(port, '127.0.0.1', () => {
      s.write('GET / HTTP/1.1\r\n' + 'X-Flood: '.padEnd(4000, 'a') + '\r\n');
      for (let i = 0; i < 50 && !s.destroyed; ++i) s.write('X-Flood: '.padEnd(4000, 'a') + '\r\n');
    });
    s.on('data', () => {});
    s.on('error', () => {});
    s.on('close', resolve);
    setTimeout(() => s.destroy(), 3000);
  });
}

function droppedStream(port) {
  return new Promise((resolve) => {
    const req = http.get({ host: '127.0.0.1', port, path: '/events', agent: false }, (res) => {
      res.on('data', () => {});
      setTimeout(() => req.destroy(), 200);
    });
    req.on('error', () => {});
    req.on('close', resolve);
  });
}

(async () => {
  await new Promise((r) => source.listen(0, '127.0.0.1', r));
  const board = spawn(sim, [elf, '--nmea', `tcp:127.0.0.1:${source.address().port}`,
    '--serve', '0', '--speed', '1'], { stdio: ['ignore', 'ignore', 'pipe'] });
  let err = '';
  let ended = null;
  board.stderr.on('data', (d) => { err += d; });
  board.on('exit', (code) => { ended = { code, at: process.hrtime.bigint() }; });
  let port = 0;
  for (let i = 0; i < 200 && !port; ++i) {
    const m = /serving the board on http:\/\/[^:]+:(\d+)\//.exec(err);
    if (m) port = Number(m[1]); else await sleep(25);
  }
  if (!port) { console.error('soak: the board did not serve:', err); process.exit(1); }
  const driver = await openDriver(port);
  const token = { 'X-Driver-Token': driver.token };
  if (await request(port, 'POST', '/api/control', '', token) !== 200) failures.push('no control');

  let peak = 0;
  const pauses = [];
  const sentence = '$GPGGA,202950.00,3541.2307,N,05123.6365,E,1,09,0.9,1191.1,M,-17.3,M,,*77\n';
  const paste = sentence.repeat(Math.floor(40 * 1024 / sentence.length));
  const loops = [
    every(200, async () => { peak = Math.max(peak, residentMb(board.pid)); }),
    every(50, async () => { await request(port, 'POST', '/api/nmea', paste, token); }),
    every(100, async () => { await headerFlood(port); }),
    every(300, async () => { await droppedStream(port); }),
    every(1000, async () => {
      const speed = [0.5, 1, 10, 100][Math.floor(Math.random() * 4)];
      await request(port, 'POST', '/api/speed', String(speed), token);
    }),
    every(100, async () => {
      const start = process.hrtime.bigint();
      const status = await request(port, 'POST', '/api/pause', '', token);
      const ms = Number(process.hrtime.bigint() - start) / 1e6;
      if (status !== 200) failures.push(`pause answered ${status} after ${ms.toFixed(0)} ms`);
      pauses.push(ms);
      await sleep(50);
      await request(port, 'POST', '/api/resume', '', token);
    }),
  ];
  for (let i = 0; i < 12; ++i) loops.push(every(0, () => slowClient(port)));
  await sleep(seconds * 1000);
  running = false;
  if (ended) failures.push(`the board ended early (status ${ended.code}): ${err.slice(-300)}`);

  const signalled = process.hrtime.bigint();
  board.kill('SIGINT');
  for (let i = 0; i < 500 && !ended; ++i) await sleep(10);
  const exitMs = ended ? Number(ended.at - signalled) / 1e6 : Infinity;
  if (!ended) { board.kill('SIGKILL'); failures.push('no end within 5 s of Ctrl-C'); }
  else if (ended.code !== 0) failures.push(`exit status ${ended.code}: ${err.slice(-300)}`);
  driver.req.destroy();
  source.close();
  await Promise.race([Promise.all(loops), sleep(5000)]);

  if (peak > 200) failures.push(`peak resident memory ${peak.toFixed(0)} MB, over 200 MB`);
  pauses.sort((a, b) => a - b);
  const p99 = pauses.length ? pauses[Math.min(pauses.length - 1, Math.floor(pauses.length * 0.99))] : NaN;
  console.log(`soak-figures ${peak.toFixed(1)} ${p99.toFixed(1)} ${exitMs.toFixed(1)} ${pauses.length}`);
  for (const f of failures) console.error(`soak: ${f}`);
  process.exit(failures.length ? 1 : 0);
})();
