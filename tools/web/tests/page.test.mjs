// The page: it loads with a progress bar, draws the first frame, offers
// "Tap to play", fills a phone's screen at its full pixel ratio, asks to be
// turned in portrait, and carries a manifest for full-screen landscape.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openGame, tapToPlay, call, until, screenshot, record, phone } from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });

test('loads, shows the first frame behind "Tap to play", then runs', async () => {
  const context = await harness.phoneContext();
  const page = await context.newPage();
  const bars = [];
  // The loading bar's width while files arrive.
  await page.exposeFunction('noteBar', (w) => bars.push(w));
  await page.addInitScript(() => {
    addEventListener('DOMContentLoaded', () => {
      const fill = document.getElementById('loading-fill');
      new MutationObserver(() => window.noteBar(fill.style.width)).observe(fill, { attributes: true });
    });
  });
  await page.goto(harness.url);
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null,
    null, { timeout: 30000 });
  const timing = await page.evaluate(() => ({
    runtimeReadyMs: window.ragfightPage.runtimeReadyAt,
    firstFrameMs: window.ragfightPage.firstFrameAt,
    downloaded: window.ragfightPage.downloaded,
  }));
  assert.ok(bars.length > 0, 'the loading bar moved');
  assert.ok(await page.isHidden('#loading'), 'the loading screen is gone after the first frame');
  assert.ok(await page.isVisible('#start'), '"Tap to play" is offered');
  assert.match(await page.textContent('#start'), /Tap to play/);
  await screenshot(page, 'page-tap-to-play');

  // The drawing buffer covers the screen in device pixels.
  assert.equal(await call(page, 'probe_canvas_width'), phone.width * phone.scale);
  assert.equal(await call(page, 'probe_canvas_height'), phone.height * phone.scale);
  // Only the canvas swallows gestures; the rest of the page keeps them.
  const touchAction = await page.evaluate(() => [
    getComputedStyle(document.getElementById('canvas')).touchAction,
    getComputedStyle(document.body).touchAction,
  ]);
  assert.deepEqual(touchAction, ['none', 'auto']);

  // Nothing moves before the player taps.
  assert.equal(await call(page, 'probe_steps'), 0);
  await tapToPlay(page);
  assert.ok(await page.isHidden('#start'));
  await until(page, 'probe_steps', (n) => n > 60);
  // The box fell from 6 m and came to rest on the ground (its half height).
  const restY = await until(page, 'probe_box_y', (y) => Math.abs(y - 0.5) < 0.05, 15000);
  assert.ok(restY < 1);
  // Sound runs after the tap.
  const audio = await page.evaluate(() => Object.values(AL.contexts).map((c) => c.audioCtx.state));
  assert.deepEqual(audio, ['running']);
  await screenshot(page, 'page-running');
  // Frame cost, averaged over two seconds of frames once the box rests.
  await until(page, 'ragfight_frames', (n) => n > 150);
  await record({ 'load to first frame (ms)': Math.round(timing.firstFrameMs),
                 'load to runtime ready (ms)': Math.round(timing.runtimeReadyMs),
                 'frame cost (ms, main thread)': Number((await call(page, 'ragfight_frame_ms')).toFixed(3)),
                 'downloaded (bytes, uncompressed)': timing.downloaded });
  await context.close();
});

test('asks to turn the phone in portrait', async () => {
  const context = await harness.phoneContext({ width: phone.height, height: phone.width });
  const { page } = await openGame(context, harness.url);
  assert.ok(await page.isVisible('#rotate'));
  assert.match(await page.textContent('#rotate'), /Turn your phone/);
  await screenshot(page, 'page-portrait');
  await page.setViewportSize({ width: phone.width, height: phone.height });
  await page.waitForFunction(() => getComputedStyle(document.getElementById('rotate')).display === 'none');
  // The canvas follows the rotation.
  await until(page, 'probe_canvas_width', (w) => w === phone.width * phone.scale);
  await context.close();
});

test('the manifest asks for full-screen landscape with icons that exist', async () => {
  const context = await harness.phoneContext();
  const page = await context.newPage();
  await page.goto(harness.url);
  const href = await page.getAttribute('link[rel=manifest]', 'href');
  const manifest = await (await page.request.get(new URL(href, harness.url).href)).json();
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'landscape');
  assert.equal(manifest.start_url, './');
  for (const icon of manifest.icons) {
    const response = await page.request.get(new URL(icon.src, harness.url).href);
    assert.equal(response.status(), 200, icon.src);
    assert.equal(response.headers()['content-type'], 'image/png');
  }
  // Safe areas reach the overlays (and, through the probe element, the game).
  assert.match(await page.evaluate(() => document.querySelector('meta[name=viewport]').content), /viewport-fit=cover/);
  await context.close();
});

test('a missing game file shows an error with a way to try again', async () => {
  const context = await harness.phoneContext();
  const page = await context.newPage();
  await page.route('**/game.wasm*', (route) => route.fulfill({ status: 404, body: 'gone' }));
  await page.goto(harness.url);
  await page.waitForSelector('#failed:not([hidden])');
  assert.match(await page.textContent('#failed'), /could not start.*game\.wasm.*404/s);
  assert.ok(await page.isVisible('#failed .retry'));
  await context.close();
});
