// The page `scheduler-report --html` writes, opened from a file in headless
// Chromium and used as a person would: keys and buttons, a link to a tick,
// play and pause, runs compared, an exercise answered. What it shows is held
// to the trace's own lines and to --explain. Run by CTest (see
// tests/CMakeLists.txt) with REPORT, SCHEDULER, CHROMIUM and ARTEFACTS set.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {pathToFileURL} from 'node:url';
import {chromium} from 'playwright-core';

const REPORT = process.env.REPORT;
const SCHEDULER = process.env.SCHEDULER;
// Screenshots stay in ARTEFACTS; the traces and pages of a run go in a
// folder of their own there, removed at the end.
const ARTEFACTS = process.env.ARTEFACTS || fs.mkdtempSync('/tmp/page-test-');
fs.mkdirSync(ARTEFACTS, {recursive: true});
const work = fs.mkdtempSync(path.join(ARTEFACTS, 'work-'));

// Files are named as a person in the scratch folder would name them.
const simulate = (name, args) => {
  const out = fs.openSync(path.join(work, name), 'w');
  execFileSync(SCHEDULER, args, {stdio: ['ignore', out, 'inherit']});
  fs.closeSync(out);
  return name;
};
const report = (args) =>
    execFileSync(REPORT, args, {cwd: work, encoding: 'utf8', maxBuffer: 1 << 28});

// Each trace's ticks and events, read once.
const memo = new Map();
const once = (key, make) => {
  if (!memo.has(key)) memo.set(key, make());
  return memo.get(key);
};

// The trace's ticks: the running process ("P3", or "idle") and the ready
// queue, as the trace's lines give them.
const ticksOf = (trace) => once('ticks ' + trace, () => readTicks(trace));
function readTicks(trace) {
  const ticks = [];
  for (const line of fs.readFileSync(path.join(work, trace), 'utf8').split('\n')) {
    if (line.startsWith('Running Process:')) {
      ticks.push({running: 'P' + line.slice(16), queue: []});
    } else if (line === 'Idle') {
      ticks.push({running: 'idle', queue: []});
    } else if (line.startsWith('Ready Queue:')) {
      ticks[ticks.length - 1].queue =
          line.slice(12).split('|').map((s) => s.trim()).filter(Boolean).map((id) => 'P' + id);
    }
  }
  return ticks;
}

// --explain's events, by tick.
const eventsOf = (trace) => once('events ' + trace, () => readEvents(trace));
function readEvents(trace) {
  const byTick = new Map();
  for (const e of JSON.parse(report(['--explain', '--format', 'json', trace])).events) {
    if (!byTick.has(e.tick)) byTick.set(e.tick, []);
    byTick.get(e.tick).push(e.text);
  }
  return byTick;
}

const fiveProcesses = ['-l', '0:3,2:6,4:4,6:5,8:2'];
let browser;
let rr;
let rrPage;
let fcfs;

before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  rr = simulate('rr.txt', ['-p', 'rr', '-q', '4', ...fiveProcesses]);
  fcfs = simulate('fcfs.txt', ['-p', 'fcfs', ...fiveProcesses]);
  rrPage = 'rr.html';
  report(['--html', rrPage, rr]);
});

after(async () => {
  await browser.close();
  fs.rmSync(work, {recursive: true, force: true});
});

// Opens `file` (with `hash`), collecting every request and every message
// the console gets; `done()` checks that none left the page and none was an
// error.
async function open(file, hash = '') {
  const page = await browser.newPage({viewport: {width: 1200, height: 900}});
  const url = pathToFileURL(path.join(work, file)).href;
  const requests = [];
  const errors = [];
  page.on('request', (r) => requests.push(r.url()));
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', (d) => {
    errors.push('dialog: ' + d.message());
    d.dismiss();
  });
  await page.goto(url + hash);
  await page.waitForFunction(() => document.body.classList.contains('ready'));
  page.done = async () => {
    await page.close();
    assert.deepEqual(requests.filter((r) => r.split('#')[0] !== url), [], 'no request left');
    assert.deepEqual(errors, [], 'the console stays quiet');
  };
  return page;
}

const texts = (page, selector) => page.locator(selector).allTextContents();

// What one run's panel shows: the tick, the running process and the queue.
async function shown(page, run = 0) {
  const now = page.locator('.now').nth(run);
  const running = await now.locator('.running .chip-id').allTextContents();
  return {
    readout: await page.locator('.readout').textContent(),
    running: running.length ? running[0] : 'idle',
    queue: await now.locator('.queue .chip-id').allTextContents(),
    events: await now.locator('.event').allTextContents(),
  };
}

async function expectTick(page, trace, tick, run = 0) {
  const ticks = ticksOf(trace);
  const seen = await shown(page, run);
  assert.equal(seen.readout, 'Tick ' + tick + ' of ' + ticks.length);
  assert.equal(seen.running, ticks[tick].running, 'running at tick ' + tick);
  assert.deepEqual(seen.queue, ticks[tick].queue, 'ready queue at tick ' + tick);
  assert.deepEqual(seen.events, eventsOf(trace).get(tick) || [], 'events at tick ' + tick);
  await page.waitForFunction((hash) => location.hash === hash, '#t=' + tick);
}

describe('a run stepped through', () => {
  test('keys and buttons step to each tick the trace shows, and back', async () => {
    const page = await open(rrPage);
    await expectTick(page, rr, 0);
    for (let t = 1; t <= 7; ++t) await page.keyboard.press('ArrowRight');
    await expectTick(page, rr, 7);
    await page.screenshot({path: path.join(ARTEFACTS, 'page-rr-tick-7.png')});
    const forward = page.getByRole('button', {name: 'Forward ▶'});
    for (let t = 8; t <= 15; ++t) await forward.click();
    await expectTick(page, rr, 15);
    await page.getByRole('button', {name: '◀ Back'}).click();
    await page.keyboard.press('ArrowLeft');
    await expectTick(page, rr, 13);
    await page.keyboard.press('End');
    assert.equal((await shown(page)).readout, 'Tick 20: the end');
    assert.deepEqual((await shown(page)).events, eventsOf(rr).get(20));
    assert.equal(await page.locator('.figures tr.averages td').nth(4).textContent(), '10.00');
    await page.keyboard.press('Home');
    await expectTick(page, rr, 0);
    await page.done();
  });

  test('the next and previous event are the ticks --explain tells', async () => {
    const page = await open(rrPage, '#t=4');
    const ticks = [...eventsOf(rr).keys()].sort((a, b) => a - b);
    await page.keyboard.press('Shift+ArrowRight');
    await expectTick(page, rr, ticks.find((t) => t > 4));
    await page.getByRole('button', {name: 'Event ▶▶'}).click();
    const second = ticks.filter((t) => t > 4)[1];
    await expectTick(page, rr, second);
    await page.getByRole('button', {name: '◀◀ Event'}).click();
    await expectTick(page, rr, ticks.find((t) => t > 4));
    await page.done();
  });

  test('the table fills in as processes finish', async () => {
    const page = await open(rrPage, '#t=11');
    const row = (i) => texts(page, `.figures tbody tr:nth-child(${i}) > *`);
    // P1 has finished at 3 and P3 at 11; P2 has started but not finished.
    assert.deepEqual(await row(1), ['P1', '0', '3', '0', '3', '3', '0', '0']);
    assert.deepEqual(await row(2), ['P2', '2', '6', '3', '', '', '', '1']);
    assert.deepEqual(await row(3), ['P3', '4', '4', '7', '11', '7', '3', '3']);
    assert.deepEqual(await row(6), ['average', '', '', '', '', '', '', '']);
    await page.done();
  });

  test('a link to a tick opens at it, and the address follows the cursor', async () => {
    const page = await open(rrPage, '#t=12');
    await expectTick(page, rr, 12);
    await page.evaluate(() => location.hash = '#t=3');
    await page.waitForFunction(
        () => document.querySelector('.readout').textContent === 'Tick 3 of 20');
    await expectTick(page, rr, 3);
    const slider = page.getByRole('slider', {name: 'Tick'});
    await slider.fill('17');
    await expectTick(page, rr, 17);
    await page.done();
  });

  test('play moves on by itself until paused', async () => {
    const page = await open(rrPage);
    // Slow enough that the pause lands before the end even on a busy machine.
    await page.getByLabel('Speed').selectOption('10');
    await page.keyboard.press('Space');
    const play = page.locator('button.play');
    assert.equal(await play.getAttribute('aria-pressed'), 'true');
    await page.waitForFunction(
        () => /^Tick [3-9]/.test(document.querySelector('.readout').textContent));
    await play.click();
    assert.equal(await play.getAttribute('aria-pressed'), 'false');
    const paused = (await shown(page)).readout;
    await page.waitForTimeout(150);
    assert.equal((await shown(page)).readout, paused);
    const tick = Number(paused.split(' ')[1]);
    await expectTick(page, rr, tick);
    // Played to the end, it stops there.
    await page.keyboard.press('Space');
    await page.waitForFunction(
        () => document.querySelector('.readout').textContent === 'Tick 20: the end');
    assert.equal(await play.getAttribute('aria-pressed'), 'false');
    await page.done();
  });
});

test('two runs compared step together, each as its trace gives it', async () => {
  const both = 'both.html';
  report(['--html', both, fcfs, rr]);
  const page = await open(both, '#t=9');
  assert.deepEqual(
      await texts(page, '.run h2'),
      ['fcfs.txt (FCFS, textbook rules)', 'rr.txt (RR, quantum 4, textbook rules)']);
  await expectTick(page, fcfs, 9, 0);
  await expectTick(page, rr, 9, 1);
  await page.keyboard.press('ArrowRight');
  await expectTick(page, fcfs, 10, 0);
  await expectTick(page, rr, 10, 1);
  await page.done();
});

test('idle ticks and a run of hundreds of processes', async () => {
  const idle = simulate('idle.txt', ['-p', 'srtf', '-l', '2:2,7:1,7:3']);
  const idlePage = 'idle.html';
  report(['--html', idlePage, idle]);
  let page = await open(idlePage, '#t=4');
  await expectTick(page, idle, 4);
  assert.equal((await shown(page)).running, 'idle');
  await page.done();

  const many = simulate('many.txt', ['-p', 'rr', '-q', '1', '-n', '300', '--seed', '11']);
  const manyPage = 'many.html';
  report(['--html', manyPage, many]);
  page = await open(manyPage, '#t=700');
  if (await page.locator('.more').count() > 0) await page.locator('.more').first().click();
  await expectTick(page, many, 700);
  await page.keyboard.press('ArrowLeft');
  await expectTick(page, many, 699);
  await page.screenshot({path: path.join(ARTEFACTS, 'page-300-tick-699.png')});
  await page.done();
});

test('an exercise: answers checked cell by cell, then the run revealed', async () => {
  const exercise = 'exercise.html';
  const sheet = report(['--exercise', '--html', exercise, rr]);
  assert.match(sheet, /^Exercise: RR/);
  const page = await open(exercise);
  assert.equal(await page.locator('.player').isHidden(), true);
  const figures = JSON.parse(report(['--format', 'json', rr]));
  const keys = ['first run', 'completion', 'turnaround', 'waiting', 'response'];
  for (const p of figures.processes) {
    for (const key of keys) {
      const value = p[key.replace(' ', '_')];
      // One answer wrong: P2's completion.
      const answer = p.id === 2 && key === 'completion' ? value + 1 : value;
      await page.getByLabel('P' + p.id + ' ' + key, {exact: true}).fill(String(answer));
    }
  }
  await page.getByLabel('average turnaround').fill('10');
  await page.getByLabel('average waiting').fill('6.0');
  // The response cell left empty, and the chart wrong where P2 comes back.
  const chart = 'P1 0-3, P2 3-7, P3 7-11, P4 11-15, P5 15-17, P5 17-19, P4 19-20';
  await page.getByLabel('Gantt chart').fill(chart);
  await page.getByRole('button', {name: 'Check'}).click();
  assert.equal(
      await page.locator('.score').textContent(),
      '26 of 29 right (2 wrong, 1 unanswered). A wrong answer has the right value ' +
          'beside it, in brackets.');
  assert.deepEqual(await texts(page, 'td.answer.wrong .mark'), ['✗ wrong (17)']);
  assert.equal(await page.locator('td.answer.right').count(), 26);
  // The chart is told wrong in the words of --check.
  fs.writeFileSync(path.join(work, 'chart.csv'), 'id,completion\ngantt,"' + chart + '"\n');
  const checked = spawnSync(REPORT, ['--check', 'chart.csv', rr], {cwd: work, encoding: 'utf8'});
  const verdict = checked.stdout.split('\n').find((line) => line.startsWith('gantt: '));
  assert.equal(
      await page.locator('.chart-answer .mark').textContent(),
      '✗ ' + verdict.slice('gantt: '.length));
  // Averages count within their tolerance; a stretch may be written in pieces.
  await page.getByLabel('average response').fill('3.61');
  await page.getByLabel('P2 completion').fill('17');
  await page.getByLabel('Gantt chart')
      .fill('P1 0-3, P2 3-5, P2 5-7, P3 7-11, P4 11-15, P2 15-17, P5 17-19, P4 19-20');
  await page.getByRole('button', {name: 'Check'}).click();
  assert.equal(await page.locator('.score').textContent(), '29 of 29 right');
  await page.getByRole('button', {name: 'Show the run tick by tick'}).click();
  await expectTick(page, rr, 0);
  await page.keyboard.press('ArrowRight');
  await expectTick(page, rr, 1);
  await page.done();
});

test('no file name gets out of the page, and the page reads well printed', async () => {
  // A name that, put in the page as it is, would end its data, start a
  // script of its own and load an image.
  const hostile = '<img src=x onerror=alert(1)></script><script>alert(2)</script>.txt';
  fs.mkdirSync(path.join(work, path.dirname(hostile)), {recursive: true});
  fs.copyFileSync(path.join(work, rr), path.join(work, hostile));
  const both = 'hostile.html';
  report(['--html', both, hostile, fcfs]);
  const page = await open(both);
  assert.equal(
      await page.locator('.run h2').first().textContent(),
      hostile + ' (RR, quantum 4, textbook rules)');
  // Focus is seen on whatever has it.
  await page.keyboard.press('Tab');
  const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
  assert.equal(outline, 'solid');
  // Printed, the controls give way to the run.
  await page.emulateMedia({media: 'print'});
  assert.equal(await page.locator('.controls .buttons').isVisible(), false);
  assert.equal(await page.locator('.now').first().isVisible(), true);
  await page.done();
});
