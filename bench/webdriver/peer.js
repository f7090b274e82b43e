'use strict';
// The WebDriver peer of velmora_bench: the click and read cases, done the WebDriver way (find by
// class, id or XPath, then click or read) by WebKitWebDriver driving MiniBrowser, on the pages
// that velmora_bench serves. velmora_bench starts it (--webdriver=COMMAND) and takes turns with
// it, run by run, so that a slow spell of the machine falls on every side alike. They talk in
// JSON lines, velmora_bench asking on the peer's standard input and the peer answering on its
// standard output:
//   (no question)               {"cases": [the names of the cases it does]}, once it is ready
//   {"load": URL}               {"loaded": true}, once the page has loaded and drawn
//   {"run": CASE, "i": N,       {"ms": the time of run N of CASE}, once the page has settled;
//    "counted": BOOL}           a run not counted (a warm-up run) is not among the medians
//   {"end": CASE, "size": S}    the medians of the counted runs since the last end, also
//                               appended to the file of --medians: {"case", "size",
//                               "webdriver_ms", "webdriver_p10_ms", "webdriver_p90_ms", "runs"}
// Anything else, or a run that fails, is answered {"error": TEXT}.
//
//   node peer.js [--driver=PATH] [--browser=PATH] [--medians=FILE]
const {Builder, By} = require('selenium-webdriver');
const {spawn} = require('child_process');
const fs = require('fs');
const net = require('net');
const readline = require('readline');

const options = {
  driver: '/usr/bin/WebKitWebDriver',
  browser: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  medians: '',
};
for (const arg of process.argv.slice(2)) {
  const match = /^--([a-z]+)=(.*)$/.exec(arg);
  if (!match || !Object.hasOwn(options, match[1])) throw new Error('unknown argument ' + arg);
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
const cases = {
  'click-first': d => d.findElement(By.className('bench-first')).then(e => e.click()),
  'click-last': d => d.findElement(By.className('bench-last')).then(e => e.click()),
  'click-have': d => d.findElement(By.xpath(
      "//*[normalize-space(@class)='send-btn5' and contains(., '开始升级')]")).then(e => e.click()),
  // Each run chooses the other of the list's second and third options, so each pays for a change.
  'select-last': (d, run) => chooseOther(d, run),
  // The same, timed until the page has handled it and drawn its next frame.
  'select-ready': (d, run) => chooseOther(d, run).then(() => d.executeAsyncScript(settle)),
  'read-innertext': d => d.findElement(By.id('bench-text')).then(e => e.getText()),
  'queued-update-level': d => d.findElement(By.className('bench-level'))
      .then(e => e.getAttribute('title')),
};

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

// Answers the questions of one session, one at a time; samples holds the times of the counted runs
// since the last end.
function answerer(driver) {
  let samples = [];
  const questions = {
    async load(question) {
      await driver.get(question.load);
      await new Promise(resolve => setTimeout(resolve, afterLoadMs));
      await driver.executeAsyncScript(settle);
      return {loaded: true};
    },
    async run(question) {
      if (!Object.hasOwn(cases, question.run)) return {error: 'no case ' + question.run};
      // The browser sat idle while velmora_bench took its turns: a first call wakes it, as
      // velmora_bench's wait after each of its runs keeps its own page awake.
      await driver.executeAsyncScript(settle);
      const start = performance.now();
      await cases[question.run](driver, question.i);
      const ms = performance.now() - start;
      if (question.counted) samples.push(ms);
      await driver.executeAsyncScript(settle);
      return {ms};
    },
    async end(question) {
      if (samples.length === 0) return {error: 'no runs of ' + question.end};
      const s = spread(samples);
      const medians = {case: question.end, size: question.size, webdriver_ms: s.median,
                       webdriver_p10_ms: s.p10, webdriver_p90_ms: s.p90, runs: samples.length};
      samples = [];
      if (options.medians) fs.appendFileSync(options.medians, JSON.stringify(medians) + '\n');
      return medians;
    },
  };
  return async line => {
    try {
      const question = JSON.parse(line);
      const kind = Object.keys(questions).find(k => Object.hasOwn(question, k));
      return kind ? await questions[kind](question) : {error: 'unknown question ' + line};
    } catch (error) {
      return {error: String(error.message || error)};
    }
  };
}

async function main() {
  const port = await freePort();
  const driverProcess = spawn(options.driver, ['--port=' + port], {stdio: 'ignore'});
  // velmora_bench ends a peer that does not end once its input has: the driver goes with it.
  process.on('SIGTERM', () => {
    driverProcess.kill();
    process.exit(1);
  });
  try {
    const driver = await new Builder()
        .usingServer('http://127.0.0.1:' + port)
        .withCapabilities({
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': {binary: options.browser, args: ['--automation']},
        })
        .build();
    try {
      const answer = answerer(driver);
      console.log(JSON.stringify({cases: Object.keys(cases)}));
      for await (const line of readline.createInterface({input: process.stdin})) {
        console.log(JSON.stringify(await answer(line)));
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
