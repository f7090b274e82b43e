'use strict';
// Turns the results.jsonl files of several runs of bench/run.sh (velmora_bench's JSON lines) into
// the Markdown table of docs/performance.md, one row per case and size with each run's figure in
// turn, and a line per target saying where it was met. Prints to standard output.
//
//   node bench/table.js RUN1/results.jsonl RUN2/results.jsonl RUN3/results.jsonl
const fs = require('fs');

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error('usage: node bench/table.js RESULTS.jsonl...');
  process.exit(2);
}

// Each run's case results by "case size", in the order of the first run.
const runs = files.map(file => {
  const rows = new Map();
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line.startsWith('{')) continue;
    const row = JSON.parse(line);
    if (row.velmora_ms !== undefined) rows.set(row.case + ' ' + row.size, row);
  }
  return rows;
});
const keys = [...new Set(runs.flatMap(rows => [...rows.keys()]))];

const fixed = (value, digits) => value === null || value === undefined ? '-' : value.toFixed(digits);
const webdriverRatio = row => row.webdriver_ms === null ? null : row.webdriver_ms / row.velmora_ms;
const each = (key, cell) => runs.map(rows => rows.has(key) ? cell(rows.get(key)) : '-').join(' / ');

console.log(`| case | elements | Velmora ms median (p10-p90), runs ${runs.map((r, i) => i + 1).join('/')} ` +
            '| floor ms | ratio | calls | WebDriver ms | WebDriver / Velmora | same result |');
console.log('|---|---:|---|---|---|---|---|---|---|');
for (const key of keys) {
  const [name, size] = key.split(' ');
  const cells = [
    each(key, r => `${fixed(r.velmora_ms, 2)} (${fixed(r.velmora_p10_ms, 2)}-${fixed(r.velmora_p90_ms, 2)})`),
    each(key, r => fixed(r.floor_ms, 2)),
    each(key, r => fixed(r.ratio, 2)),
    each(key, r => String(r.round_trips)),
    each(key, r => fixed(r.webdriver_ms, 2)),
    each(key, r => fixed(webdriverRatio(r), 1)),
    each(key, r => r.checked ? 'yes' : 'no'),
  ];
  console.log(`| ${name} | ${size} | ${cells.join(' | ')} |`);
}

// The targets, each a test of one case's result in one run: true (met), false, or null (the
// target does not concern it). A verdict may name how it was met.
const pageWorkDominates = (name, size) =>
  name.startsWith('select-') || (size >= 100000 && (name === 'click-have' || name === 'read-innertext'));
const clicksAndReads = new Set(['click-first', 'click-last', 'click-have', 'select-last',
                                'select-ready', 'read-innertext', 'queued-update-level']);
const targets = [
  {
    title: 'Every case within 1.5× of the least-work floor at every size; within 1.2× where the ' +
        "page's own work dominates (click-have and read-innertext from 100,000 elements, select)",
    test: r => r.ratio <= (pageWorkDominates(r.case, r.size) ? 1.2 : 1.5),
    figure: r => fixed(r.ratio, 2),
  },
  {
    title: 'Every click and read at least 3× faster than WebDriver, or within 1.2× of the floor ' +
        'where the floor itself is not 3× faster',
    test: r => {
      if (!clicksAndReads.has(r.case) || r.webdriver_ms === null) return null;
      if (webdriverRatio(r) >= 3) return true;
      return r.webdriver_ms / r.floor_ms < 3 && r.ratio <= 1.2 ? 'by the floor' : false;
    },
    figure: r => `${fixed(webdriverRatio(r), 1)}×, floor ${fixed(r.webdriver_ms / r.floor_ms, 1)}×, ` +
        `ratio ${fixed(r.ratio, 2)}`,
  },
  {
    title: 'The recorder adds at most 2 ms to a press at 100,000 elements (record-press, all it ' +
        'does before the press goes on)',
    test: r => r.case === 'record-press' && r.size === 100000 ? r.velmora_ms <= 2 : null,
    figure: r => fixed(r.velmora_ms, 2) + ' ms',
  },
  {
    title: 'A proposal takes at most 10 ms at 100,000 elements (the inspector and the proposal ' +
        'together)',
    test: r => r.case.startsWith('inspect-propose-') && r.size === 100000 ? r.velmora_ms <= 10 : null,
    figure: r => fixed(r.velmora_ms, 2) + ' ms',
  },
];

// "case at size, size" for each case, the keys ("case size") grouped by case in their order.
function bySize(keyList) {
  const sizes = new Map();
  for (const key of keyList) {
    const [name, size] = key.split(' ');
    sizes.set(name, [...(sizes.get(name) || []), size]);
  }
  return [...sizes].map(([name, list]) => `${name} at ${list.join(', ')}`).join('; ');
}

console.log('');
for (const target of targets) {
  const met = [], byFloor = [], missed = [];
  for (const key of keys) {
    const verdicts = runs.map(rows => rows.has(key) ? target.test(rows.get(key)) : null);
    if (verdicts.every(v => v === null)) continue;
    const named = `${key.replace(' ', ' at ')} (${each(key, target.figure)})`;
    if (verdicts.some(v => v === false)) {
      missed.push(`${named}, missed in ${verdicts.filter(v => v === false).length} of ${runs.length}`);
    } else if (verdicts.includes('by the floor')) {
      byFloor.push(named);
    } else {
      met.push(key);
    }
  }
  const verdict = missed.length > 0 ? 'not met' : met.length + byFloor.length > 0 ? 'met' : 'not measured';
  console.log(`- **${target.title}: ${verdict}.**`);
  if (met.length > 0) console.log(`  Met in every run: ${bySize(met)}.`);
  if (byFloor.length > 0) console.log(`  Met by the floor's clause: ${byFloor.join('; ')}.`);
  if (missed.length > 0) console.log(`  Not met: ${missed.join('; ')}.`);
}
