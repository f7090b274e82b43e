'use strict';
// The WebDriver peer of velmora_bench: the click and read cases, done the WebDriver way (find by
// class, id or XPath, then click or read) by WebKitWebDriver driving MiniBrowser, on the pages
// that `velmora_bench --serve-pages` serves. Prints one JSON line per case and size:
// {"case", "size", "webdriver_ms", "webdriver_p10_ms", "webdriver_p90_ms", "runs"}.
//
//   node peer.js --base=http://127.0.0.1:PORT/ [--sizes=1000,10000,100000] [--runs=30]
//                [--warmup=5] [--driver=PATH] [--browser=PATH]
const {Builder, By} = require('selenium-webdriver');
const {spawn} = require('child_process');
const net = require('net');

const options = {
  sizes: '1000,10000,100000',
  runs: '30',
  warmup: '5',
  driver: '/usr/bin/WebKitWebDriver',
  browser: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
};
for (const arg of process.argv.slice(2)) {
  const match = /^--([a-z]+)=(.*)$/.exec(arg);
  if (!match) throw new Error('unknown argument ' + arg);
  options[match[1]] = match[2];
}

// Waits, untimed, as velmora_bench does between two runs, until the page has drawn its next
// frame (a task after its animation frame callbacks), or 100 ms.
const settle = 'const done = arguments[arguments.length - 1];' +
    'requestAnimationFrame(() => setTimeout(done, 0)); setTimeout(done, 100);';

function chooseOther(driver, run) {
  return driver.findElement(By.xpath("//*[@class='bench-list']/option[" + (2 + run % 2) + ']'))
      .then(e => e.click());
}

// The same cases as velmora_bench's, by the same names; inspect-point has no WebDriver command.
const cases = [
  ['click-first', d => d.findElement(By.className('bench-first')).then(e => e.click())],
  ['click-last', d => d.findElement(By.className('bench-last')).then(e => e.click())],
  ['click-have', d => d.findElement(By.xpath(
      "//*[normalize-space(@class)='send-btn5' and contains(., '开始升级')]")).then(e => e.click())],
  // Each run chooses the other of the list's second and third options, so each pays for a change.
  ['select-last', (d, run) => chooseOther(d, run)],
  // The same, timed until the page has handled it and drawn its next frame.
  ['select-ready', (d, run) => chooseOther(d, run).then(() => d.executeAsyncScript(settle))],
  ['read-innertext', d => d.findElement(By.id('bench-text')).then(e => e.getText())],
  ['queued-update-level', d => d.findElement(By.className('bench-level'))
      .then(e => e.getAttribute('title'))],
];


// As in velmora_bench, the runs begin a while after the page has loaded, once it has drawn.
const afterLoadMs = 2000;

// Nearest-rank percentiles, as velmora_bench takes them.
function spread(samples) {
  samples.sort((a, b) => a - b);
  const at = f => samples[Math.round(f * (samples.length - 1))];
  const ms = f => Number(at(f).toFixed(3));
  return {median: ms(0.5), p10: ms(0.1), p90: ms(0.9)};
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function main() {
  const port = await freePort();
  const driverProcess = spawn(options.driver, ['--port=' + port], {stdio: 'ignore'});
  try {
    const driver = await new Builder()
        .usingServer('http://127.0.0.1:' + port)
        .withCapabilities({
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': {binary: options.browser, args: ['--automation']},
        })
        .build();
    try {
      for (const size of options.sizes.split(',').map(Number)) {
        await driver.get(options.base + 'bench-' + size + '.html');
        await new Promise(resolve => setTimeout(resolve, afterLoadMs));
        for (const [name, run] of cases) {
          const samples = [];
          for (let i = 0; i < Number(options.warmup) + Number(options.runs); ++i) {
            const start = performance.now();
            await run(driver, i);
            const elapsed = performance.now() - start;
            if (i >= Number(options.warmup)) samples.push(elapsed);
            await driver.executeAsyncScript(settle);
          }
          const s = spread(samples);
          console.log(JSON.stringify({case: name, size, webdriver_ms: s.median,
                                      webdriver_p10_ms: s.p10, webdriver_p90_ms: s.p90,
                                      runs: samples.length}));
        }
      }
    } finally {
      await driver.quit();
    }
  } finally {
    driverProcess.kill();
  }
}

main().catch(error => {
  console.error('peer.js: ' + (error.stack || error));
  process.exit(1);
});
