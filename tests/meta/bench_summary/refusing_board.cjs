#!/usr/bin/env node
// A stand-in for a served board that lets its page drive and then refuses every pause (403),
// as a board that lost track of its driver would: the soak must count those as no answers.
// Takes (and ignores) the board's arguments; ends on SIGINT like the board.
'use strict';
const http = require('http');

const server = http.createServer((req, res) => {
  if (req.url === '/events') {
    res.writeHead(200, { 'Content-Type': 'text/event-stream' });
    res.write('event: hello\ndata: {"token":"0123456789abcdef"}\n\n');
    return;
  }
  req.resume();
  req.on('end', () => {
    const status = req.url === '/api/pause' ? 403 : 200;
    res.writeHead(status, { 'Content-Type': 'text/plain' });
    res.end(status === 403 ? 'another page drives this run\n' : 'ok\n');
  });
});
server.listen(0, '127.0.0.1', () => {
  process.stderr.write(`gps-display-sim: serving the board on http://127.0.0.1:${server.address().port}/\n`);
});
process.on('SIGINT', () => process.exit(0));
