// Measures pages that `scheduler-report --html` wrote, in headless Chromium:
// each page's size, the time from opening it to its chart drawn (the median
// of 5 loads), and the time a step takes, from the key to the next frame
// drawn (the median of 40 steps spread over the run). Not a test: the README
// quotes its figures.
//
//   node tests/browser/measure.js PAGE.html...
import fs from 'node:fs';
import {pathToFileURL} from 'node:url';
import {chromium} from 'playwright-core';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
});
for (const file of process.argv.slice(2)) {
  const url = pathToFileURL(file).href;
  const loads = [];
  let steps = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage({viewport: {width: 1200, height: 900}});
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('chart-drawn').length > 0);
    loads.push(await page.evaluate(() => performance.getEntriesByName('chart-drawn')[0].startTime));
    if (i === 0) {
      // Once the page has settled (its checkpoints made).
      await page.waitForTimeout(1000);
      steps = await page.evaluate(async () => {
        const end = Number(document.querySelector('.slider').max);
        const frame = () =>
            new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
        const times = [];
        for (let k = 0; k < 40; ++k) {
          const at = Math.floor((end * k) / 40);
          location.hash = '#t=' + at;
          await frame();
          const start = performance.now();
          document.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowRight', bubbles: true}));
          await frame();
          times.push(performance.now() - start);
        }
        return times;
      });
    }
    await page.close();
  }
  const size = fs.statSync(file).size;
  console.log(`${file}: ${(size / 1024).toFixed(0)} KiB, chart drawn in ${
      median(loads).toFixed(0)} ms (median of 5 loads), a step in ${
      median(steps).toFixed(
          1)} ms (median of 40; the slowest ${Math.max(...steps).toFixed(1)} ms)`);
}
await browser.close();
