// Steps through the runs the page holds, tick by tick: the chart with a
// cursor, what runs and who waits at that tick as the trace gives it, the
// events of the tick in the report's words, and the table as processes
// finish. With an exercise, the learner's answers first, checked as the
// report checks them. Everything it shows comes from the data block that
// the report wrote beside it; it loads nothing.
(function() {
'use strict';

const data = JSON.parse(document.getElementById('page-data').textContent);

// Colours told apart under the common forms of colour blindness (the
// Okabe and Ito set, without its black); bars of one colour side by side are
// told apart by the gap between them and by their labels.
const PALETTE = ['#E69F00', '#56B4E9', '#009E73', '#F0E442', '#0072B2', '#D55E00', '#CC79A7'];
const colourOf = (id) => PALETTE[(id - 1) % PALETTE.length];
// Dark text on light colours, white on dark ones.
const inkOn = (colour) => {
  const channel = (i) => {
    const c = parseInt(colour.substr(1 + 2 * i, 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
  };
  const light = 0.2126 * channel(0) + 0.7152 * channel(1) + 0.0722 * channel(2);
  return (light + 0.05) / 0.05 >= 1.05 / (light + 0.05) ? '#111' : '#fff';
};

const label = (id) => 'P' + id;
// The figures of a process row, in the order of data.columns, then its
// priority.
const COLUMN = {};
data.columns.forEach((c, i) => COLUMN[c.key] = i);
const PRIORITY = data.columns.length;

// Ready queues are kept as the change from the tick before (see the
// report's tick_log.h); every CHECKPOINT-th queue is kept whole once made.
const CHECKPOINT = 64;
// The rows a table shows at once.
const TABLE_PAGE = 500;

function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

// One run: its processes, segments, queues and events, and what is worked
// out of them for any tick.
class Run {
  constructor(raw) {
    this.raw = raw;
    this.shown = raw.shown;
    this.processes = raw.processes;
    this.segments = [];
    this.rows = raw.processes.map(() => []);
    for (let i = 0; i + 2 < raw.segments.length; i += 3) {
      const s = {id: raw.segments[i], start: raw.segments[i + 1], end: raw.segments[i + 2]};
      this.segments.push(s);
      if (s.id > 0) this.rows[s.id - 1].push(s);
    }
    this.events = new Map();
    for (const [tick, kind, text] of raw.events) {
      if (!this.events.has(tick)) this.events.set(tick, []);
      this.events.get(tick).push({kind, text});
    }
    this.eventTicks = Array.from(this.events.keys()).sort((a, b) => a - b);
    this.checkpoints = [];
    this.lastTick = -1;
    this.lastQueue = null;
    this.last = 0;
    this.raw.processes.forEach((p) => {
      if (p[COLUMN.completion] !== null) this.last = Math.max(this.last, p[COLUMN.completion]);
    });
  }

  // The process that runs tick `t`: its id, 0 when idle, null past the
  // ticks shown.
  runningAt(t) {
    let low = 0;
    let high = this.segments.length - 1;
    while (low <= high) {
      const mid = (low + high) >> 1;
      const s = this.segments[mid];
      if (t < s.start) {
        high = mid - 1;
      } else if (t >= s.end) {
        low = mid + 1;
      } else {
        return s.id;
      }
    }
    return null;
  }

  // Ticks of work process `id` has left as tick `t` starts.
  leftAt(id, t) {
    let ran = 0;
    for (const s of this.rows[id - 1]) {
      if (s.start >= t) break;
      ran += Math.min(s.end, t) - s.start;
    }
    return this.processes[id - 1][COLUMN.burst] - ran;
  }

  static apply(before, change) {
    const queue = [];
    for (const item of change) {
      if (typeof item === 'number') {
        queue.push(item);
      } else if (item[1] > 0) {
        for (let i = 0; i < item[1]; ++i) queue.push(before[item[0] + i]);
      } else {
        for (let i = 0; i < -item[1]; ++i) queue.push(before[item[0] - i]);
      }
    }
    return queue;
  }

  // The ready queue of tick `t` as the trace gives it, ids in order; null
  // past the ticks shown.
  queueAt(t) {
    if (t < 0 || t >= this.shown) return null;
    if (t === this.lastTick) return this.lastQueue;
    let from;
    let queue;
    if (this.lastTick >= 0 && this.lastTick < t && t - this.lastTick <= CHECKPOINT) {
      from = this.lastTick;
      queue = this.lastQueue;
    } else {
      if (this.checkpoints.length === 0) this.checkpoints.push(Run.apply([], this.raw.queues[0]));
      const k = Math.min(Math.floor(t / CHECKPOINT), this.checkpoints.length - 1);
      from = k * CHECKPOINT;
      queue = this.checkpoints[k];
    }
    for (let s = from + 1; s <= t; ++s) {
      queue = Run.apply(queue, this.raw.queues[s]);
      if (s % CHECKPOINT === 0 && this.checkpoints.length === s / CHECKPOINT) {
        this.checkpoints.push(queue);
      }
    }
    this.lastTick = t;
    this.lastQueue = queue;
    return queue;
  }

  // Makes the queues' checkpoints one at a time between the page's other
  // work, so that a jump far into a long run is quick once the page has
  // settled (only for speed).
  prepare() {
    const step = () => {
      const target = this.checkpoints.length * CHECKPOINT;
      if (target >= this.shown) return;
      const saveTick = this.lastTick;
      const saveQueue = this.lastQueue;
      this.lastTick = -1;
      this.queueAt(target);
      this.lastTick = saveTick;
      this.lastQueue = saveQueue;
      setTimeout(step, 0);
    };
    setTimeout(step, 0);
  }
}

const runs = data.runs.map((raw) => new Run(raw));
const end = Math.max(0, ...runs.map((r) => r.shown));
const several = runs.length > 1;

// The page's state: the tick at the cursor, whether it plays, and the ticks
// the charts show: `span` of them from `from` on, every chart alike.
const state = {
  tick: 0,
  playing: null,
  speed: 0,
  span: end,
  from: 0
};
const views = [];
const listeners = [];
let layOutCharts = () => {};

// --- The chart ------------------------------------------------------------

// A canvas drawn at the screen's own resolution.
function sizeCanvas(canvas, width, height) {
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.max(1, Math.round(width * ratio));
  canvas.height = Math.max(1, Math.round(height * ratio));
  canvas.style.width = width + 'px';
  canvas.style.height = height + 'px';
  const context = canvas.getContext('2d');
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  return context;
}

let hatch = null;
function idlePattern(context) {
  if (!hatch) {
    const tile = document.createElement('canvas');
    tile.width = 8;
    tile.height = 8;
    const t = tile.getContext('2d');
    t.fillStyle = '#eceef1';
    t.fillRect(0, 0, 8, 8);
    t.strokeStyle = '#9aa3ad';
    t.lineWidth = 1.5;
    t.beginPath();
    t.moveTo(-2, 10);
    t.lineTo(10, -2);
    t.stroke();
    hatch = tile;
  }
  return context.createPattern(hatch, 'repeat');
}

// The step between numbered ticks on the axis: 1, 2 or 5 times a power of
// ten, the smallest that leaves `room` pixels between the numbers.
function axisStep(pixelsPerTick, room) {
  for (let scale = 1;; scale *= 10) {
    for (const m of [1, 2, 5]) {
      if (m * scale * pixelsPerTick >= room) return m * scale;
    }
  }
}

const FONT = '12px system-ui, -apple-system, "Segoe UI", Roboto, sans-serif';
const BOLD = 'bold ' + FONT;
const GANTT_HEIGHT = 30;
const AXIS_HEIGHT = 20;

// One run's chart: the Gantt chart in one line above the axis, then a row
// per process, the rows drawn only where they are seen (a run may have
// thousands).
class Chart {
  constructor(run, container) {
    this.run = run;
    const n = run.processes.length;
    this.rowHeight = n <= 12 ? 24 : n <= 40 ? 20 : 16;
    this.box = el('div', 'chart');
    this.top = el('canvas', 'gantt');
    this.top.setAttribute('role', 'img');
    this.scroller = el('div', 'rows');
    this.spacer = el('div', 'rows-spacer');
    this.canvas = el('canvas', 'rows-canvas');
    this.canvas.setAttribute('role', 'img');
    this.spacer.appendChild(this.canvas);
    this.scroller.appendChild(this.spacer);
    this.box.appendChild(this.top);
    this.box.appendChild(this.scroller);
    container.appendChild(this.box);
    this.scroller.addEventListener('scroll', () => this.drawRows());
    const jump = (event) => {
      const rect = event.currentTarget.getBoundingClientRect();
      const tick = Math.floor((event.clientX - rect.left - this.left) / this.perTick);
      if (tick >= 0 && tick <= end) go(Math.min(tick, end));
    };
    this.top.addEventListener('click', jump);
    this.canvas.addEventListener('click', jump);
    this.describe();
  }

  describe() {
    const r = this.run.raw;
    this.top.setAttribute(
        'aria-label',
        'Gantt chart of ' + r.label + ': ' +
            this.run.segments.filter((s) => s.start < 400)
                .map((s) => (s.id ? label(s.id) : 'idle') + ' ' + s.start + ' to ' + s.end)
                .join(', '));
    this.canvas.setAttribute(
        'aria-label', 'A row per process: its runs as bars, its waits as a line between them');
  }

  layOut() {
    const context = this.top.getContext('2d');
    context.font = BOLD;
    const widest = '▶ ' + label(this.run.processes.length);
    this.left = Math.ceil(Math.max(context.measureText(widest).width, 36)) + 14;
    this.width = Math.max(320, this.box.clientWidth);
    // Room for the widest tick number, centred on its tick, at the right.
    context.font = FONT;
    this.numberWidth = context.measureText(String(end)).width;
    this.right = this.width - Math.max(16, Math.ceil(this.numberWidth / 2) + 6);
    this.perTick = (this.right - this.left) / Math.max(1, state.span);
    const rows = this.run.processes.length;
    this.fullHeight = rows * this.rowHeight;
    const room = several ? 240 : Math.max(200, Math.min(520, window.innerHeight * 0.55));
    this.viewHeight = this.printing ? this.fullHeight : Math.min(this.fullHeight, room);
    this.scroller.style.height = this.viewHeight + 'px';
    this.spacer.style.height = this.fullHeight + 'px';
    this.topContext = sizeCanvas(this.top, this.width, GANTT_HEIGHT + AXIS_HEIGHT);
    this.rowsContext = sizeCanvas(this.canvas, this.width, this.viewHeight);
  }

  x(t) {
    return this.left + (t - state.from) * this.perTick;
  }

  // The part of the plot the chart shows, to clip what is drawn to it.
  clip(context, y, height) {
    context.beginPath();
    context.rect(this.left - 1, y, this.right - this.left + 2, height);
    context.clip();
  }

  // A bar from tick `from` to `to`, at least a pixel wide, with `text` in it
  // where it fits.
  bar(context, from, to, y, height, fill, text) {
    if (to <= state.from || from >= state.from + state.span) return;
    const x = Math.max(this.x(from), this.left - 1);
    const width =
        Math.max(1, Math.min(this.x(to), this.right + 1) - x - (this.perTick >= 4 ? 1 : 0));
    context.fillStyle = fill;
    context.fillRect(x, y, width, height);
    if (text) {
      const needed = context.measureText(text).width + 6;
      if (width >= needed) {
        context.fillStyle = typeof fill === 'string' ? inkOn(fill) : '#333';
        context.fillText(text, x + width / 2, y + height / 2 + 1);
      }
    }
  }

  cursor(context, y, height) {
    const t = state.tick;
    if (t < end) {
      context.fillStyle = 'rgba(17, 24, 39, 0.14)';
      context.fillRect(this.x(t), y, Math.max(2, this.perTick), height);
    }
    context.fillStyle = '#111';
    context.fillRect(Math.round(this.x(t)) - 1, y, 2, height);
  }

  drawTop() {
    const c = this.topContext;
    const run = this.run;
    c.clearRect(0, 0, this.width, GANTT_HEIGHT + AXIS_HEIGHT);
    c.font = FONT;
    c.textAlign = 'center';
    c.textBaseline = 'middle';
    const y = 3;
    const h = GANTT_HEIGHT - 6;
    c.save();
    this.clip(c, 0, GANTT_HEIGHT);
    for (const s of run.segments) {
      if (s.id === 0) {
        this.bar(c, s.start, s.end, y, h, idlePattern(c), 'idle');
      } else {
        this.bar(c, s.start, s.end, y, h, colourOf(s.id), label(s.id));
      }
    }
    if (run.shown < end) {
      c.fillStyle = '#f6f7f9';
      c.fillRect(this.x(run.shown), y, this.x(end) - this.x(run.shown), h);
    }
    this.cursor(c, 0, GANTT_HEIGHT);
    c.restore();
    c.textAlign = 'right';
    c.fillStyle = '#333';
    c.font = BOLD;
    c.fillText('Gantt', this.left - 8, y + h / 2 + 1);
    // The axis: a number every step, and the last tick.
    c.font = FONT;
    c.textAlign = 'center';
    c.fillStyle = '#333';
    const step = axisStep(this.perTick, this.numberWidth + 16);
    const axisY = GANTT_HEIGHT + AXIS_HEIGHT / 2;
    const last = state.from + state.span;
    for (let t = Math.ceil(state.from / step) * step; t < last; t += step) {
      if (t > state.from && this.x(last) - this.x(t) < this.numberWidth + 12) break;
      c.fillText(String(t), this.x(t), axisY);
      c.fillRect(this.x(t), GANTT_HEIGHT - 3, 1, 4);
    }
    c.fillText(String(last), this.x(last), axisY);
    c.fillRect(this.x(last) - 1, GANTT_HEIGHT - 3, 1, 4);
  }

  drawRows() {
    const c = this.rowsContext;
    const run = this.run;
    const top = this.printing ? 0 : this.scroller.scrollTop;
    const h = this.rowHeight;
    const first = Math.floor(top / h);
    const last = Math.min(run.processes.length, Math.ceil((top + this.viewHeight) / h));
    const t = state.tick;
    const running = run.runningAt(t);
    c.clearRect(0, 0, this.width, this.viewHeight);
    c.save();
    c.translate(0, -top);
    c.font = FONT;
    c.textBaseline = 'middle';
    // The labels, then the plot, clipped to the ticks shown.
    for (let i = first; i < last; ++i) {
      const id = i + 1;
      const y = i * h;
      if (i % 2 === 1) {
        c.fillStyle = 'rgba(120, 135, 155, 0.10)';
        c.fillRect(0, y, this.width, h);
      }
      c.textAlign = 'right';
      c.font = id === running ? BOLD : FONT;
      c.fillStyle = id === running ? '#000' : '#333';
      c.fillText((id === running ? '▶ ' : '') + label(id), this.left - 8, y + h / 2 + 1);
    }
    c.font = FONT;
    this.clip(c, first * h, (last - first) * h);
    // Idle ticks across every row.
    const pattern = idlePattern(c);
    for (const s of run.segments) {
      if (s.id === 0) {
        c.fillStyle = pattern;
        c.fillRect(this.x(s.start), first * h, this.x(s.end) - this.x(s.start), (last - first) * h);
      }
    }
    for (let i = first; i < last; ++i) {
      const id = i + 1;
      const p = run.processes[i];
      const y = i * h;
      // Its wait: from its arrival to its completion, or as far as shown.
      const from = Math.min(p[COLUMN.arrival], run.shown);
      const completion = p[COLUMN.completion];
      const to = completion === null ? run.shown : Math.min(completion, run.shown);
      if (to > from) {
        // It ends where its last bar does, gap and all.
        const gap = this.perTick >= 4 ? 1 : 0;
        c.fillStyle = '#5f6b7a';
        c.fillRect(this.x(from), y + h / 2 - 1.5, this.x(to) - this.x(from) - gap, 3);
      }
      c.textAlign = 'center';
      for (const s of run.rows[i]) {
        this.bar(c, s.start, s.end, y + 3, h - 6, colourOf(id), label(id));
      }
    }
    if (run.shown < end) {
      c.fillStyle = 'rgba(246, 247, 249, 0.9)';
      c.fillRect(this.x(run.shown), first * h, this.x(end) - this.x(run.shown), (last - first) * h);
    }
    this.cursor(c, first * h, (last - first) * h);
    c.restore();
  }

  draw() {
    this.drawTop();
    this.drawRows();
  }

  // Scrolls the rows so that the running process's row is in sight.
  follow() {
    const id = this.run.runningAt(state.tick);
    if (!id || this.printing) return;
    const y = (id - 1) * this.rowHeight;
    const top = this.scroller.scrollTop;
    if (y < top || y + this.rowHeight > top + this.viewHeight) {
      this.scroller.scrollTop = Math.max(0, y - this.viewHeight / 2);
    }
  }
}

// --- What happens at the cursor -------------------------------------------

// The running process, the ready queue and the events of one run at the
// cursor's tick.
class Now {
  constructor(run, container) {
    this.run = run;
    this.box = el('div', 'now');
    const line = (name) => {
      const row = el('div', 'now-line');
      row.appendChild(el('span', 'now-name', name));
      const value = el('div', 'now-value');
      row.appendChild(value);
      this.box.appendChild(row);
      return value;
    };
    this.running = line('Running');
    this.running.classList.add('running');
    this.queue = line('Ready queue');
    this.queue.classList.add('queue');
    this.events = line('Events');
    this.events.classList.add('events');
    container.appendChild(this.box);
    this.showAll = false;
  }

  chip(id, t) {
    const p = this.run.processes[id - 1];
    const chip = el('li', 'chip');
    const swatch = el('span', 'swatch');
    swatch.style.background = colourOf(id);
    chip.appendChild(swatch);
    chip.appendChild(el('span', 'chip-id', label(id)));
    // What the policy ranks by: the priority under the priority policies,
    // the time left under the others.
    const left = this.run.leftAt(id, t);
    const byPriority = /^priority/.test(this.run.raw.policy || '');
    chip.appendChild(
        el('span', 'chip-left', byPriority ? 'priority ' + p[PRIORITY] : left + ' left'));
    let title = label(id) + ': arrives at ' + p[COLUMN.arrival] + ', burst ' + p[COLUMN.burst] +
        ', ' + left + ' left as tick ' + t + ' starts';
    if (this.run.raw.priorities) title += ', priority ' + p[PRIORITY];
    chip.title = title;
    return chip;
  }

  update() {
    const t = state.tick;
    const run = this.run;
    const running = run.runningAt(t);
    this.running.textContent = '';
    this.queue.textContent = '';
    if (running === null) {
      const why = run.raw.warning ? 'nothing more: the trace stops early' :
          t >= run.raw.ticks      ? 'nothing: the run has ended' :
                                    'not shown: the page stops at tick ' + run.shown;
      this.running.appendChild(el('span', 'quiet', why));
    } else if (running === 0) {
      this.running.appendChild(el('span', 'quiet', 'nothing: the processor is idle'));
    } else {
      const list = el('ul', 'chips');
      list.appendChild(this.chip(running, t));
      this.running.appendChild(list);
    }
    const queue = run.queueAt(t);
    if (queue === null) {
      this.queue.appendChild(el('span', 'quiet', '—'));
    } else if (queue.length === 0) {
      this.queue.appendChild(el('span', 'quiet', 'empty'));
    } else {
      const list = el('ol', 'chips');
      const most = this.showAll ? queue.length : Math.min(queue.length, 60);
      for (let i = 0; i < most; ++i) list.appendChild(this.chip(queue[i], t));
      this.queue.appendChild(list);
      if (most < queue.length) {
        const more = el('button', 'more', 'and ' + (queue.length - most) + ' more: show all');
        more.type = 'button';
        more.addEventListener('click', () => {
          this.showAll = true;
          this.update();
        });
        this.queue.appendChild(more);
      }
    }
    this.events.textContent = '';
    const events = run.events.get(t) || [];
    if (events.length === 0) {
      this.events.appendChild(el('span', 'quiet', 'none at tick ' + t));
    } else {
      const list = el('ul', 'event-list');
      for (const e of events) list.appendChild(el('li', 'event ' + e.kind, e.text));
      this.events.appendChild(list);
    }
  }
}

// --- The table --------------------------------------------------------------

// Each process's figures, filled in as the cursor passes the tick that
// settles them; the averages once every process has finished.
class Table {
  constructor(run, container) {
    this.run = run;
    const r = run.raw;
    this.columns = [];
    data.columns.forEach((c, i) => {
      this.columns.push({index: i, heading: c.heading, definition: c.definition, key: c.key});
      if (c.key === 'burst' && r.priorities) {
        this.columns.push({index: PRIORITY, heading: data.priority_heading, key: 'priority'});
      }
    });
    const table = el('table', 'figures');
    if (several) table.appendChild(el('caption', '', r.label));
    const head = el('thead');
    const headRow = el('tr');
    for (const c of this.columns) {
      const th = el('th', '', c.heading);
      th.scope = 'col';
      if (c.definition) th.title = c.definition;
      headRow.appendChild(th);
    }
    head.appendChild(headRow);
    table.appendChild(head);
    this.body = el('tbody');
    this.early = new Set(r.ran_before_arrival);
    this.rows = [];
    this.first = 0;
    const averages = el('tr', 'averages');
    this.averageCells = this.columns.map((c) => {
      const cell = el(c.key === 'id' ? 'th' : 'td');
      if (c.key === 'id') cell.textContent = data.averages_heading;
      averages.appendChild(cell);
      return cell;
    });
    this.averages = averages;
    this.body.appendChild(averages);
    table.appendChild(this.body);
    // A run of many processes shows its table a page of rows at a time: a
    // table of thousands of rows takes longer to lay out again than a step
    // may.
    if (run.processes.length > TABLE_PAGE) {
      const pages = el('div', 'table-pages');
      const back = button('◀ Previous', 'The rows before', null, () => this.page(-1));
      const on = button('Next ▶', 'The rows after', null, () => this.page(1));
      this.pageLabel = el('span', 'quiet');
      pages.appendChild(back);
      pages.appendChild(this.pageLabel);
      pages.appendChild(on);
      container.appendChild(pages);
      this.pageButtons = [back, on];
    }
    const wrap = el('div', 'table-wrap');
    wrap.appendChild(table);
    container.appendChild(wrap);
    this.fill();
    if (r.ran_before_arrival.length > 0) {
      container.appendChild(
          el('p', 'note',
             '* ran before arriving: its waiting and response are negative, as they are'));
    }
  }

  // Makes the rows of the page of the table shown. The id, arrival, burst
  // and priority are known from the start; the others are filled in as the
  // cursor reaches them.
  fill() {
    for (const row of this.rows) row.tr.remove();
    const processes = this.run.processes;
    const last = Math.min(processes.length, this.first + TABLE_PAGE);
    this.rows = processes.slice(this.first, last).map((p) => {
      const tr = el('tr');
      const cells = this.columns.map((c) => {
        const cell = el(c.key === 'id' ? 'th' : 'td');
        if (c.key === 'id') {
          cell.scope = 'row';
          cell.textContent = label(p[0]);
        } else if (c.index <= COLUMN.burst || c.index === PRIORITY) {
          cell.textContent = String(p[c.index]);
        }
        tr.appendChild(cell);
        return cell;
      });
      this.body.insertBefore(tr, this.averages);
      return {tr, cells, p, early: this.early.has(p[0]), seen: -1};
    });
    if (this.pageLabel) {
      this.pageLabel.textContent =
          'Processes ' + (this.first + 1) + ' to ' + last + ' of ' + processes.length;
      this.pageButtons[0].disabled = this.first === 0;
      this.pageButtons[1].disabled = last >= processes.length;
    }
  }

  page(direction) {
    const most = Math.floor((this.run.processes.length - 1) / TABLE_PAGE) * TABLE_PAGE;
    this.first = Math.max(0, Math.min(most, this.first + direction * TABLE_PAGE));
    this.fill();
    this.update();
  }

  // Rewrites only the rows whose state changed since the last tick shown: a
  // step touches a few rows of thousands (only for speed).
  update() {
    const t = state.tick;
    const run = this.run;
    const running = run.runningAt(t);
    for (const row of this.rows) {
      const p = row.p;
      const first = p[COLUMN.first_run];
      const completion = p[COLUMN.completion];
      const started = first !== null && first <= t && first < run.shown;
      const finished = completion !== null && completion <= t && completion <= run.shown;
      const seen = (started ? 1 : 0) | (finished ? 2 : 0) | (p[0] === running ? 4 : 0) |
          (completion === t ? 8 : 0);
      if (seen === row.seen) continue;
      row.seen = seen;
      this.columns.forEach((c, i) => {
        const key = c.key;
        const known = key === 'first_run' || key === 'response'               ? started :
            key === 'completion' || key === 'turnaround' || key === 'waiting' ? finished :
                                                                                null;
        if (known === null) return;
        let text = known ? String(p[c.index]) : '';
        if (known && row.early && (key === 'waiting' || key === 'response')) text += '*';
        row.cells[i].textContent = text;
      });
      row.tr.classList.toggle('is-running', p[0] === running);
      row.tr.classList.toggle('just-finished', completion === t);
    }
    const whole = run.raw.shown >= run.raw.ticks && t >= run.last;
    this.columns.forEach((c, i) => {
      if (c.key === 'id') return;
      const at = c.index - COLUMN.turnaround;
      const value = at >= 0 && whole ? run.raw.averages[at] : null;
      this.averageCells[i].textContent = value === null ? '' : value.toFixed(2);
    });
  }
}

// --- Moving the cursor ------------------------------------------------------

function go(tick, keepPlaying) {
  const t = Math.max(0, Math.min(end, tick));
  if (!keepPlaying) pause();
  state.tick = t;
  // The charts' window follows the cursor, a page at a time.
  if (t < state.from || t >= state.from + state.span) {
    state.from = Math.max(0, Math.min(end - state.span, t - Math.floor(state.span / 5)));
  }
  for (const view of views) view.show();
  for (const listener of listeners) listener();
  keepInAddress();
}

// The address keeps the tick (#t=17), so that a moment can be linked. It is
// written once the cursor rests, not at every step of a run played fast: a
// change of address costs more than the step (only for speed).
let addressTimer = null;
function keepInAddress() {
  clearTimeout(addressTimer);
  addressTimer = setTimeout(() => {
    const hash = '#t=' + state.tick;
    if (location.hash === hash) return;
    try {
      history.replaceState(null, '', hash);
    } catch (e) {
      location.replace(hash);
    }
  }, state.playing ? 250 : 30);
}

// The nearest tick past (or before) the cursor at which any run has an event.
function nextEvent(direction) {
  let best = null;
  for (const run of runs) {
    for (const tick of run.eventTicks) {
      if (tick > end) continue;
      if (direction > 0 && tick > state.tick && (best === null || tick < best)) best = tick;
      if (direction < 0 && tick < state.tick && (best === null || tick > best)) best = tick;
    }
  }
  return best === null ? (direction > 0 ? end : 0) : best;
}

function play() {
  if (state.playing) return;
  if (state.tick >= end) go(0);
  const delay = 1000 / state.speed;
  state.playing = setInterval(() => {
    go(state.tick + 1, true);
    if (state.tick >= end) pause();
  }, delay);
  for (const listener of listeners) listener();
}

function pause() {
  if (!state.playing) return;
  clearInterval(state.playing);
  state.playing = null;
  for (const listener of listeners) listener();
}

function tickFromHash() {
  const match = /^#t=(\d+)$/.exec(location.hash);
  return match ? Math.min(end, parseInt(match[1], 10)) : null;
}

// --- The page -----------------------------------------------------------------

const app = el('main', 'page');
document.body.appendChild(app);

function header() {
  const head = el('header', 'page-head');
  if (data.practice) {
    head.appendChild(el('h1', '', runs[0].raw.title));
  } else if (several) {
    head.appendChild(el('h1', '', runs.length + ' runs side by side'));
    head.appendChild(
        el('p', 'sub',
           data.same_workload ? 'The same processes under each run, on one tick axis.' :
                                'Different processes in each run, on one tick axis.'));
  } else {
    head.appendChild(el('h1', '', runs[0].raw.title));
    head.appendChild(el('p', 'sub', runs[0].raw.file));
  }
  for (const run of runs) {
    const r = run.raw;
    const prefix = several ? r.file + ': ' : '';
    if (r.warning) head.appendChild(el('p', 'notice', prefix + 'Warning: ' + r.warning + '.'));
    if (r.left_out) head.appendChild(el('p', 'notice', prefix + r.left_out));
  }
  if (!several && runs[0].raw.rules) {
    const rules = el('details', 'rules');
    rules.open = data.practice;
    rules.appendChild(el('summary', '', 'The rules of this run'));
    // The report's words, laid out as one paragraph.
    rules.appendChild(el('p', '', runs[0].raw.rules.trim().split(/\s+/).join(' ')));
    head.appendChild(rules);
  }
  app.appendChild(head);
}

function button(text, title, keys, action) {
  const b = el('button', 'control', text);
  b.type = 'button';
  b.title = title;
  if (keys) b.setAttribute('aria-keyshortcuts', keys);
  b.addEventListener('click', action);
  return b;
}

function controls(container) {
  const bar = el('div', 'controls');
  bar.setAttribute('role', 'toolbar');
  bar.setAttribute('aria-label', 'Step through the run');
  const buttons = el('div', 'buttons');
  const start = button('|◀ Start', 'To tick 0 (Home)', 'Home', () => go(0));
  const backEvent = button(
      '◀◀ Event', 'To the previous tick with an event (Shift+Left arrow)', 'Shift+ArrowLeft',
      () => go(nextEvent(-1)));
  const back =
      button('◀ Back', 'One tick back (Left arrow)', 'ArrowLeft', () => go(state.tick - 1));
  const playButton =
      button('▶ Play', 'Play or pause (Space)', 'Space', () => state.playing ? pause() : play());
  playButton.classList.add('play');
  const forward =
      button('Forward ▶', 'One tick forward (Right arrow)', 'ArrowRight', () => go(state.tick + 1));
  const forwardEvent = button(
      'Event ▶▶', 'To the next tick with an event (Shift+Right arrow)', 'Shift+ArrowRight',
      () => go(nextEvent(1)));
  const last = button('End ▶|', 'To the end (End)', 'End', () => go(end));
  for (const b of [start, backEvent, back, playButton, forward, forwardEvent, last]) {
    buttons.appendChild(b);
  }
  bar.appendChild(buttons);

  const speedBox = el('label', 'speed');
  speedBox.appendChild(el('span', '', 'Speed '));
  const speed = el('select');
  const speeds = [1, 2, 5, 10, 20, 50, 100];
  // About twenty seconds for the whole run, at most 10 ticks a second to
  // begin with.
  state.speed = speeds.filter((s) => s <= Math.max(1, Math.min(10, end / 20))).pop();
  for (const s of speeds) {
    const option = el('option', '', s + (s === 1 ? ' tick' : ' ticks') + ' a second');
    option.value = String(s);
    option.selected = s === state.speed;
    speed.appendChild(option);
  }
  speed.addEventListener('change', () => {
    state.speed = parseInt(speed.value, 10);
    if (state.playing) {
      pause();
      play();
    }
  });
  speedBox.appendChild(speed);
  bar.appendChild(speedBox);

  // How many ticks the charts show at once: the whole run, or a window that
  // follows the cursor, where a long run's ticks are wide enough to read.
  const zoomBox = el('label', 'speed');
  zoomBox.appendChild(el('span', '', 'Show '));
  const zoom = el('select');
  const spans = [end].concat([1000, 500, 200, 100, 50, 20].filter((n) => n < end));
  state.span = end <= 150 ? end : 100;
  for (const n of spans) {
    const option = el('option', '', n === end ? 'the whole run' : n + ' ticks');
    option.value = String(n);
    option.selected = n === state.span;
    zoom.appendChild(option);
  }
  zoom.addEventListener('change', () => {
    state.span = Math.max(1, parseInt(zoom.value, 10));
    state.from = end + 1;  // placed anew around the cursor
    layOutCharts();
    go(state.tick, true);
  });
  zoomBox.appendChild(zoom);
  bar.appendChild(zoomBox);

  const slide = el('div', 'slide');
  const slider = el('input', 'slider');
  slider.type = 'range';
  slider.min = '0';
  slider.max = String(end);
  slider.step = '1';
  slider.setAttribute('aria-label', 'Tick');
  slider.addEventListener('input', () => go(parseInt(slider.value, 10)));
  const readout = el('output', 'readout');
  readout.setAttribute('aria-live', 'polite');
  slide.appendChild(slider);
  slide.appendChild(readout);
  bar.appendChild(slide);
  container.appendChild(bar);

  listeners.push(() => {
    slider.value = String(state.tick);
    readout.textContent = state.tick >= end ? 'Tick ' + state.tick + ': the end' :
                                              'Tick ' + state.tick + ' of ' + end;
    playButton.textContent = state.playing ? '‖ Pause' : '▶ Play';
    playButton.setAttribute('aria-pressed', state.playing ? 'true' : 'false');
    back.disabled = start.disabled = backEvent.disabled = state.tick === 0;
    forward.disabled = last.disabled = forwardEvent.disabled = state.tick >= end;
  });
}

function player(container) {
  controls(container);
  const charts = [];
  runs.forEach((run) => {
    const section = el('section', 'run');
    if (several) section.appendChild(el('h2', '', run.raw.label));
    const chart = new Chart(run, section);
    const now = new Now(run, section);
    container.appendChild(section);
    charts.push(chart);
    views.push({
      show() {
        chart.follow();
        chart.draw();
        now.update();
      },
    });
  });
  const tables = el('section', 'tables');
  tables.appendChild(el('h2', '', several ? 'The processes of each run' : 'The processes'));
  runs.forEach((run) => {
    const table = new Table(run, tables);
    views.push({show: () => table.update()});
  });
  container.appendChild(tables);
  const layOut = () => {
    for (const chart of charts) chart.layOut();
  };
  layOutCharts = layOut;
  layOut();
  window.addEventListener('resize', () => {
    layOut();
    for (const chart of charts) chart.draw();
  });
  // Printed, every row of a chart is drawn (up to a size a printer takes).
  window.addEventListener('beforeprint', () => {
    for (const rules of document.querySelectorAll('.rules')) rules.open = true;
    for (const chart of charts) chart.printing = chart.fullHeight <= 6000;
    layOut();
    for (const chart of charts) chart.draw();
  });
  window.addEventListener('afterprint', () => {
    for (const chart of charts) chart.printing = false;
    layOut();
    for (const chart of charts) chart.draw();
  });
  return charts;
}

// The keys: arrows step (with Shift, to the next event), Space plays and
// pauses, Home and End go to either end. Keys meant for a field, a list or
// the slider are theirs.
function keys() {
  document.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const target = event.target;
    const tag = target && target.tagName;
    if (tag === 'INPUT' || tag === 'SELECT' || tag === 'TEXTAREA') {
      if (!(target.type === 'range' && event.key === ' ')) return;
    }
    if (tag === 'BUTTON' && (event.key === ' ' || event.key === 'Enter')) return;
    if (document.querySelector('.player[hidden]')) return;
    let handled = true;
    if (event.key === 'ArrowRight') {
      go(event.shiftKey ? nextEvent(1) : state.tick + 1);
    } else if (event.key === 'ArrowLeft') {
      go(event.shiftKey ? nextEvent(-1) : state.tick - 1);
    } else if (event.key === ' ') {
      state.playing ? pause() : play();
    } else if (event.key === 'Home') {
      go(0);
    } else if (event.key === 'End') {
      go(end);
    } else {
      handled = false;
    }
    if (handled) event.preventDefault();
  });
}

// --- Practice -------------------------------------------------------------------

// A number as an answer may be written: a sign, digits and a decimal point
// ("-3", "+3", "6.5", ".25", "3."), as the report's check reads it; null for
// an empty cell.
function readAnswer(text) {
  const written = text.trim();
  if (written === '') return null;
  const match = /^[-+]?(\d*)(?:\.(\d*))?$/.exec(written);
  if (!match || (match[1] === '' && (match[2] === undefined || match[2] === ''))) {
    return {fault: 'not a number'};
  }
  const whole = match[1].replace(/^0+/, '');
  const fraction = (match[2] || '').replace(/0+$/, '');
  const largest = '2147483647';
  if (whole.length > largest.length || (whole.length === largest.length && whole > largest) ||
      (whole === largest && fraction !== '')) {
    return {fault: 'out of range'};
  }
  return {value: parseFloat(written), whole: fraction === ''};
}

// A learner's Gantt chart, read and compared with the run as the report's
// check does (exercises/gantt.cpp), in its words: stretches such as "P2 1-5"
// or "idle 5-6" separated by commas, right when they are the run's segments
// (a stretch written in pieces counts as one), otherwise wrong at the first
// that is not, saying what the run has there. Empty, it is unanswered.
function checkChart(text, run) {
  const pieces = text.split(',');
  while (pieces.length > 0 && pieces[pieces.length - 1].trim() === '') pieces.pop();
  if (pieces.length === 0) return {mark: 'unanswered'};
  const wrong = (message) => ({mark: 'wrong', message});
  const quoted = (t) => '"' + t + '"';
  const largest = '2147483647';
  const chart = [];
  for (let i = 0; i < pieces.length; ++i) {
    const index = i + 1;
    const piece = pieces[i].replace(/^[ \t]+|[ \t]+$/g, '');
    if (piece === '') {
      return wrong('segment ' + index + ' is empty: expected segments separated by one comma');
    }
    const malformed = wrong(
        'segment ' + index + ' ' + quoted(piece) + ' is not a segment: expected a process or ' +
        'idle and its ticks, such as "P2 1-5" or "idle 5-6"');
    const parts = /^([A-Za-z0-9]*)([ \t].*)?$/.exec(piece);
    if (!parts || parts[2] === undefined) return malformed;
    const name = parts[1];
    let id = 0;
    let who = 'idle';
    if (name.toLowerCase() !== 'idle') {
      const digits = /^[Pp]?([1-9][0-9]*)$/.exec(name);
      if (!digits) {
        return wrong(
            'segment ' + index + ' ' + quoted(piece) +
            ': expected a process (3 or P3) or idle, found ' + quoted(name));
      }
      id = digits[1].length > 9 ? -1 : parseInt(digits[1], 10);
      who = 'P' + digits[1];
    }
    // Then a tick, a dash (or an en dash) and a tick, blanks around the dash.
    let rest = parts[2].replace(/^[ \t]+/, '');
    const tick = () => {
      const number = /^[0-9]*/.exec(rest)[0];
      rest = rest.slice(number.length);
      if (number === '') return malformed;
      const significant = number.replace(/^0+(?=.)/, '');
      if (significant.length > largest.length ||
          (significant.length === largest.length && significant > largest)) {
        return wrong(
            'segment ' + index + ' ' + quoted(piece) + ': ' + quoted(number) +
            ' is out of range: expected a tick from 0 to ' + largest);
      }
      return parseInt(significant, 10);
    };
    const start = tick();
    if (typeof start !== 'number') return start;
    rest = rest.replace(/^[ \t]+/, '');
    if (rest[0] !== '-' && rest[0] !== '\u2013') return malformed;
    rest = rest.slice(1).replace(/^[ \t]+/, '');
    const finish = tick();
    if (typeof finish !== 'number') return finish;
    if (rest !== '') return malformed;
    chart.push({id, who, start, end: finish, text: piece});
  }
  const processes = run.processes.length;
  const named = (i) => 'segment ' + (i + 1) + ' ' + quoted(chart[i].text);
  for (let i = 0; i < chart.length; ++i) {
    const s = chart[i];
    if (s.id < 0 || s.id > processes) {
      return wrong(
          named(i) + ': the trace has no process ' + s.who + ': its processes are P1 to P' +
          processes);
    }
    if (s.end <= s.start) return wrong(named(i) + ' does not end after it starts');
    if (i === 0) continue;
    const before = chart[i - 1];
    if (s.start < before.start) {
      return wrong(
          named(i) + ' is out of order: it starts at ' + s.start + ', before ' + named(i - 1) +
          ', which starts at ' + before.start);
    }
    if (s.start < before.end) {
      return wrong(
          named(i) + ' overlaps ' + named(i - 1) + ': it starts at ' + s.start +
          ', before that one ends at ' + before.end);
    }
  }
  const there = (s) => s.id === 0 ?
      'the run is idle from ' + s.start + ' to ' + s.end :
      'the run has ' + label(s.id) + ' from ' + s.start + ' to ' + s.end;
  let next = 0;
  let current = run.segments[next];
  let at = 0;
  for (let i = 0; i < chart.length; ++i) {
    const s = chart[i];
    if (current && s.start > at) {
      if (current.id === 0 && current.end === s.start) {
        return wrong(
            named(i) + ' leaves out the idle stretch before it: ' + there(current) +
            ', written "idle ' + current.start + '-' + current.end + '"');
      }
      return wrong(
          named(i) + ' leaves a gap: the chart has nothing from ' + at + ' to ' + s.start +
          ', where ' + there(current));
    }
    if (!current || s.end > run.raw.ticks) {
      return wrong(named(i) + ' goes past the end of the run, at tick ' + run.raw.ticks);
    }
    if (s.id !== current.id || s.end > current.end) {
      return wrong(named(i) + ' differs: ' + there(current));
    }
    at = s.end;
    if (s.end < current.end) {
      // A stretch written in pieces: the next piece goes on with it.
      if (i + 1 < chart.length && chart[i + 1].id === s.id) continue;
      return wrong(named(i) + ' differs: ' + there(current));
    }
    current = run.segments[++next];
  }
  if (current) return wrong('the chart stops at tick ' + at + ', where ' + there(current));
  return {mark: 'right'};
}

function practice(container, reveal) {
  const run = runs[0];
  const r = run.raw;
  const section = el('section', 'practice');
  section.appendChild(el('h2', '', 'Your answers'));
  section.appendChild(
      el('p', 'note',
         'Fill in what you worked out (ticks are numbered from 0), then press Check. ' +
             'Whole numbers must be exact; averages count within ' + data.tolerance +
             '. This page holds its answers: it is for practice, not for an exam.'));
  const asked = data.columns.filter((c) => c.definition);
  const table = el('table', 'figures answers');
  const head = el('tr');
  const headings = ['id', 'arrival', 'burst'];
  if (r.priorities) headings.push(data.priority_heading);
  for (const h of headings)
    head.appendChild(el('th', '', data.columns[COLUMN[h]] ? data.columns[COLUMN[h]].heading : h));
  for (const c of asked) {
    const th = el('th', '', c.heading);
    th.title = c.definition;
    head.appendChild(th);
  }
  const thead = el('thead');
  thead.appendChild(head);
  table.appendChild(thead);
  const body = el('tbody');
  const cells = [];
  const input = (name, expected, average) => {
    const td = el('td', 'answer');
    const field = el('input');
    field.type = 'text';
    field.inputMode = 'decimal';
    field.autocomplete = 'off';
    field.setAttribute('aria-label', name);
    const mark = el('span', 'mark');
    td.appendChild(field);
    td.appendChild(mark);
    cells.push({field, mark, expected, average, td});
    return td;
  };
  for (const p of r.processes) {
    const tr = el('tr');
    const id = el('th', '', label(p[0]));
    id.scope = 'row';
    tr.appendChild(id);
    tr.appendChild(el('td', '', String(p[COLUMN.arrival])));
    tr.appendChild(el('td', '', String(p[COLUMN.burst])));
    if (r.priorities) tr.appendChild(el('td', '', String(p[PRIORITY])));
    for (const c of asked) {
      tr.appendChild(input(label(p[0]) + ' ' + c.heading, p[COLUMN[c.key]], false));
    }
    body.appendChild(tr);
  }
  const averages = el('tr', 'averages');
  averages.appendChild(el('th', '', data.averages_heading));
  for (let i = 0; i < headings.length - 1; ++i) averages.appendChild(el('td'));
  for (const c of asked) {
    const at = COLUMN[c.key] - COLUMN.turnaround;
    if (at < 0) {
      averages.appendChild(el('td'));
    } else {
      averages.appendChild(input(data.averages_heading + ' ' + c.heading, r.averages[at], true));
    }
  }
  body.appendChild(averages);
  table.appendChild(body);
  const wrap = el('div', 'table-wrap');
  wrap.appendChild(table);
  section.appendChild(wrap);

  // The chart, in one line, as the answer file's gantt row takes it.
  const chartBox = el('div', 'chart-answer answer');
  const chartLabel = el('label', '', 'Gantt chart');
  chartLabel.htmlFor = 'chart-answer';
  const chartField = el('input');
  chartField.id = 'chart-answer';
  chartField.type = 'text';
  chartField.autocomplete = 'off';
  chartField.spellcheck = false;
  const chartMark = el('span', 'mark');
  chartBox.appendChild(chartLabel);
  chartBox.appendChild(chartField);
  chartBox.appendChild(chartMark);
  section.appendChild(chartBox);
  section.appendChild(
      el('p', 'note',
         'Each stretch of one process as P2 1-5 (ticks 1 to 4), each idle stretch as idle 5-6, ' +
             'in time order, separated by commas.'));

  const actions = el('div', 'actions');
  const check = el('button', 'control primary', 'Check');
  check.type = 'button';
  const show = el('button', 'control', 'Show the run tick by tick');
  show.type = 'button';
  const score = el('p', 'score');
  score.setAttribute('role', 'status');
  actions.appendChild(check);
  actions.appendChild(show);
  section.appendChild(actions);
  section.appendChild(score);
  container.appendChild(section);

  check.addEventListener('click', () => {
    let right = 0;
    let wrong = 0;
    let unanswered = 0;
    for (const cell of cells) {
      const answer = readAnswer(cell.field.value);
      const expected = cell.expected;
      const shown = cell.average ? expected.toFixed(2) : String(expected);
      cell.td.classList.remove('right', 'wrong', 'unanswered');
      if (answer === null) {
        ++unanswered;
        cell.td.classList.add('unanswered');
        cell.mark.textContent = '–';
        cell.mark.title = 'unanswered';
        continue;
      }
      // The slack keeps an answer written to the tolerance's edge right
      // despite the rounding of numbers, as the report's check does.
      const ok = !answer.fault &&
          (cell.average ? Math.abs(answer.value - expected) <= data.tolerance + 1e-9 :
                          answer.whole && answer.value === expected);
      if (ok) {
        ++right;
        cell.td.classList.add('right');
        cell.mark.textContent = '✓ ok';
        cell.mark.title = 'right';
      } else {
        ++wrong;
        cell.td.classList.add('wrong');
        cell.mark.textContent = '✗ ' + (answer.fault || 'wrong') + ' (' + shown + ')';
        cell.mark.title = answer.fault ? answer.fault + '; the right value is ' + shown :
                                         'wrong; the right value is ' + shown;
      }
    }
    const chart = checkChart(chartField.value, run);
    chartBox.classList.remove('right', 'wrong', 'unanswered');
    chartBox.classList.add(chart.mark);
    chartMark.textContent = chart.mark === 'right' ? '✓ ok' :
        chart.mark === 'wrong'                     ? '✗ ' + chart.message :
                                                     '–';
    const wrongCells = wrong;
    if (chart.mark === 'right') ++right;
    if (chart.mark === 'wrong') ++wrong;
    if (chart.mark === 'unanswered') ++unanswered;
    const parts = [];
    if (wrong > 0) parts.push(wrong + ' wrong');
    if (unanswered > 0) parts.push(unanswered + ' unanswered');
    score.textContent = right + ' of ' + (cells.length + 1) + ' right' +
        (parts.length ? ' (' + parts.join(', ') + ')' : '') +
        (wrongCells > 0 ? '. A wrong answer has the right value beside it, in brackets.' : '');
  });
  show.addEventListener('click', () => {
    show.disabled = true;
    reveal();
  });
}

// --- Start --------------------------------------------------------------------

header();
const stage = el('div', 'player');
keys();
let charts = [];
const begin = () => {
  stage.hidden = false;
  if (charts.length === 0) charts = player(stage);
  const wanted = tickFromHash();
  go(wanted === null ? 0 : wanted);
  // Marked as the frame that shows the chart starts: the measure of the
  // page's opening (tests/browser/measure.js).
  requestAnimationFrame(() => performance.mark('chart-drawn'));
  for (const run of runs) run.prepare();
};
if (data.practice) {
  stage.hidden = true;
  practice(app, () => {
    begin();
    stage.scrollIntoView();
  });
  app.appendChild(stage);
} else {
  app.appendChild(stage);
  begin();
}
window.addEventListener('hashchange', () => {
  const wanted = tickFromHash();
  if (wanted !== null && wanted !== state.tick && !stage.hidden) go(wanted);
});
document.body.classList.add('ready');
})();
