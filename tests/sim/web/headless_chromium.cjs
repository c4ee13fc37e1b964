// Debian's Chromium, headless, for the scripts that drive the board's page through
// puppeteer-core (found on NODE_PATH): the browser tests and the page-latency benchmark.
'use strict';
const puppeteer = require('puppeteer-core');

exports.launch = () =>
  puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
