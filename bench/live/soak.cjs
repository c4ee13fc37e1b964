// Mixed abuse of a served live run for SECONDS: a TCP source offering 10 MB/s, pastes of 40 KB
// every 50 ms, a dozen slow clients (one header line every 500 ms), 40 more that send a head a
// byte at a time and reconnect the moment they are answered, a dozen that send two
// Content-Length headers (65536, then 0) and then a byte every 1.5 s, POSTs without a length,
// header floods, event streams opened and dropped, speed changes and pause/resume from the
// driving page. Prints "soak-figures RSS_MB PAUSE_P99_MS EXIT_MS PAUSES ANSWERED_PERCENT": the
// peak resident memory of the board, the 99th percentile of the answer time of the pauses
// answered 200 (a refusal is no answer), the time from Ctrl-C to the end of the process, the
// pauses asked and the share of them answered 200.
// Exits 1 when the run failed outright: it died, a pause went unanswered for 5 s, fewer than
// 90 % of the pauses were answered 200, the driving page lost its stream, it did not end within
// 5 s of Ctrl-C, or its memory passed 200 MB, the bound of its queues (the times' goals are the
// bench's business, not this script's).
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

// A head a byte every 100 ms, and at once again when answered: with more of them than the
// server has workers, whoever reconnects fastest would hold them all.
function reconnectingSlowClient(port) {
  return new Promise((resolve) => {
    const head = 'GET / HTTP/1.1\r\nX-Slow: 1\r\n';
    let sent = 0;
    const s = net.connect(port, '127.0.0.1');
    const timer = setInterval(() => { if (sent < head.length) s.write(head[sent++]); }, 100);
    s.on('data', () => s.destroy());
    s.on('error', () => {});
    s.on('close', () => { clearInterval(timer); resolve(); });
  });
}

// Two lengths that disagree, then a byte every 1.5 s: a reader that takes the first waits on
// a body that never comes.
function twoLengths(port) {
  return new Promise((resolve) => {
    const s = net.connect(port, '127.0.0.1', () => s.write('POST /api/pause HTTP/1.1\r\n' +
      'Host: localhost\r\nContent-Length: 65536\r\nContent-Length: 0\r\n\r\n'));
    const timer = setInterval(() => s.write('x'), 1500);
    s.on('data', () => s.destroy());
    s.on('error', () => {});
    s.on('close', () => { clearInterval(timer); resolve(); });
    setTimeout(() => s.destroy(), 10000);
  });
}

// A POST whose body has no length: refused at once, holding no worker.
function postWithoutLength(port) {
  return new Promise((resolve) => {
    const s = net.connect(port, '127.0.0.1', () =>
      s.write('POST /api/nmea HTTP/1.1\r\nHost: localhost\r\n\r\n$GPGGA,1*00\r\n'));
    s.on('data', () => s.destroy());
    s.on('error', () => {});
    s.on('close', resolve);
    setTimeout(() => s.destroy(), 3000);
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
  for (let i = 0; i < 200 && !port && !ended; ++i) {
    const m = /serving the board on http:\/\/[^:]+:(\d+)\//.exec(err);
    if (m) port = Number(m[1]); else await sleep(25);
  }
  if (!port) { console.error('soak: the board did not serve:', err); process.exit(1); }
  const driver = await openDriver(port);
  const token = { 'X-Driver-Token': driver.token };
  if (await request(port, 'POST', '/api/control', '', token) !== 200) failures.push('no control');
  // Without its stream the page no longer drives: every later request would be refused.
  driver.req.on('close', () => { if (running) failures.push('the driving page lost its stream'); });

  let peak = 0;
  const pauses = [];
  const refusals = new Map(); // status -> count, of the pauses not answered 200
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
      if (status === 200) pauses.push(ms);
      else refusals.set(status, (refusals.get(status) || 0) + 1);
      if (status === 0) failures.push(`a pause unanswered after ${ms.toFixed(0)} ms`);
      await sleep(50);
      await request(port, 'POST', '/api/resume', '', token);
    }),
  ];
  for (let i = 0; i < 12; ++i) loops.push(every(0, () => slowClient(port)));
  for (let i = 0; i < 40; ++i) loops.push(every(0, () => reconnectingSlowClient(port)));
  for (let i = 0; i < 12; ++i) loops.push(every(0, () => twoLengths(port)));
  loops.push(every(100, () => postWithoutLength(port)));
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
  const asked = pauses.length + [...refusals.values()].reduce((a, b) => a + b, 0);
  const answered = asked ? (100 * pauses.length) / asked : 0;
  if (answered < 90) failures.push(`${answered.toFixed(1)} % of ${asked} pauses answered 200`);
  for (const [status, n] of refusals) console.error(`soak: ${n} pauses answered ${status}`);
  console.log(`soak-figures ${peak.toFixed(1)} ${p99.toFixed(1)} ${exitMs.toFixed(1)} ${asked} ${answered.toFixed(1)}`);
  for (const f of failures) console.error(`soak: ${f}`);
  process.exit(failures.length ? 1 : 0);
})();
