// Several fingers at once reach the program through the browser's own touch
// events (sent with the DevTools protocol, as a touch screen sends them), at
// canvas-relative positions in device pixels.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openGame, tapToPlay, call, until, screenshot, phone } from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });

async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 8, radiusY: 8, force: 1 })),
  });
}

test('three fingers down at once, moving and lifting one by one', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  await tapToPlay(page);
  await until(page, 'probe_steps', (n) => n > 30);
  const downsBefore = await call(page, 'probe_touch_downs');
  const boxBefore = await call(page, 'probe_box_y');
  const cdp = await context.newCDPSession(page);

  // A stick thumb on the left, two strike fingers on the right.
  const fingers = [{ id: 1, x: 120, y: 300 }, { id: 2, x: 700, y: 280 }, { id: 3, x: 780, y: 200 }];
  await touch(cdp, 'touchStart', fingers.slice(0, 1));
  await touch(cdp, 'touchStart', fingers.slice(0, 2));
  await touch(cdp, 'touchStart', fingers);
  assert.equal(await until(page, 'probe_touch_active', (n) => n === 3), 3);
  assert.equal(await call(page, 'probe_touch_downs') - downsBefore, 3);
  await page.waitForTimeout(100);
  await screenshot(page, 'touch-three-fingers');

  // Positions are relative to the canvas, times the pixel ratio.
  for (let i = 0; i < 3; ++i) {
    const n = downsBefore + i;
    assert.equal(await call(page, 'probe_touch_down_x', n), fingers[i].x * phone.scale, `finger ${i + 1} x`);
    assert.equal(await call(page, 'probe_touch_down_y', n), fingers[i].y * phone.scale, `finger ${i + 1} y`);
  }

  // The thumb drags while the others stay down.
  const moved = [{ ...fingers[0], x: 180, y: 310 }, fingers[1], fingers[2]];
  await touch(cdp, 'touchMove', moved);
  // Each end lifts the fingers it names; an empty one lifts the rest.
  await touch(cdp, 'touchEnd', [moved[2]]);
  assert.equal(await until(page, 'probe_touch_active', (n) => n === 2), 2);
  await touch(cdp, 'touchEnd', [moved[1]]);
  assert.equal(await until(page, 'probe_touch_active', (n) => n === 1), 1);
  await touch(cdp, 'touchEnd', []);
  assert.equal(await until(page, 'probe_touch_active', (n) => n === 0), 0);
  assert.ok(await call(page, 'probe_touch_most') >= 3);

  // Each finger's touch kicked the box up off the ground.
  assert.equal(await call(page, 'probe_kicks'), 3);
  await until(page, 'probe_box_peak', (y) => y > boxBefore + 0.3, 3000);
  // No emulated mouse or scrolling followed the touches: the page stays put.
  assert.equal(await page.evaluate(() => scrollX + scrollY), 0);
  await context.close();
});

test('a cancelled touch counts as lifted', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  await touch(cdp, 'touchStart', [{ id: 7, x: 400, y: 200 }, { id: 8, x: 500, y: 200 }]);
  await until(page, 'probe_touch_active', (n) => n === 2);
  await touch(cdp, 'touchCancel', []);
  assert.equal(await until(page, 'probe_touch_active', (n) => n === 0), 0);
  await context.close();
});
