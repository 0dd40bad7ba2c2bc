// The page: it loads with a progress bar, draws the game's first scene behind
// "Tap to play", goes on to the menu, fills a phone's screen at its full pixel
// ratio, asks to be turned in portrait, and carries a manifest for full-screen
// landscape.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import {
  launch, openGame, tapToPlay, query, untilScene, untilState, controlCentre, screenshot, record, phone, site,
  buildScenes,
} from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });
// A failed test leaves no page running to slow the next ones.
afterEach(async () => { await harness.closeContexts(); });

test('loads, shows the first scene behind "Tap to play", then the menu', async () => {
  const context = await harness.phoneContext({ scale: phone.scale });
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
  // The build's version, for bug reports, as the desktop game's --version prints it.
  const version = await page.evaluate(() => window.ragfightPage.version);
  assert.match(version, /^[A-Za-z0-9.+~_-]+$/);
  assert.ok((await page.textContent('#start')).includes(`Version ${version}`));
  // Nothing doubled over the game's own frame: no page title, and the prompt clear of the menu's
  // buttons (the game runs behind it and is on its menu by now).
  assert.equal(await page.locator('#start .title').count(), 0, 'the page adds no title of its own');
  if (buildScenes.includes('Menu')) {
    await untilScene(page, 'Menu');
    const ratio = await page.evaluate(() => devicePixelRatio);
    const prompt = await page.locator('#start .tap').boundingBox();
    for (const control of ['Duel', 'Rumble', 'Shop']) {
      const r = await query(page, `control:${control}`);
      if (!r) continue;
      const apart = prompt.x >= (r.x + r.width) / ratio || prompt.x + prompt.width <= r.x / ratio ||
        prompt.y >= (r.y + r.height) / ratio || prompt.y + prompt.height <= r.y / ratio;
      assert.ok(apart, `"Tap to play" ${JSON.stringify(prompt)} covers "${control}" ${JSON.stringify(r)} at ratio ${ratio}`);
    }
  }
  await screenshot(page, 'page-tap-to-play');

  // The start-up scene is the build's first, and the screen is the canvas's
  // drawing buffer: the phone's CSS size times its pixel ratio.
  const first = await query(page);
  assert.equal(first.scenesShown[0], buildScenes[0]);
  assert.deepEqual(first.screen, [phone.width * phone.scale, phone.height * phone.scale]);
  // Only the canvas swallows gestures; the rest of the page keeps them.
  const touchAction = await page.evaluate(() => [
    getComputedStyle(document.getElementById('canvas')).touchAction,
    getComputedStyle(document.body).touchAction,
  ]);
  assert.deepEqual(touchAction, ['none', 'auto']);

  await tapToPlay(page);
  assert.ok(await page.isHidden('#start'));
  // Sound runs after the tap.
  const audio = await page.evaluate(() => Object.values(AL.contexts).map((c) => c.audioCtx.state));
  assert.deepEqual(audio, ['running']);
  // The start-up scene hands over to the menu, with its controls on screen.
  if (buildScenes.includes('Menu')) {
    await untilScene(page, 'Menu');
    for (const control of ['Duel', 'Shop']) {
      assert.notEqual(await query(page, `control:${control}`), null, `the menu shows "${control}"`);
    }
  }
  await page.waitForTimeout(500);
  await screenshot(page, 'page-menu');

  const sizes = {};
  for (const name of Object.keys(timing.downloaded)) {
    const bytes = await readFile(path.join(site, name));
    sizes[name] = { bytes: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
  }
  await record({
    'load to first frame (ms)': Math.round(timing.firstFrameMs),
    'load to runtime ready (ms)': Math.round(timing.runtimeReadyMs),
    'download (bytes)': sizes,
    'download total (bytes, gzip)': Object.values(sizes).reduce((n, s) => n + s.gzip, 0),
  });
  await context.close();
});

test('asks to turn the phone in portrait, and follows the turn', async () => {
  const context = await harness.phoneContext({ width: phone.height, height: phone.width });
  const { page } = await openGame(context, harness.url);
  assert.ok(await page.isVisible('#rotate'));
  assert.match(await page.textContent('#rotate'), /Turn your phone/);
  await screenshot(page, 'page-portrait');
  await page.setViewportSize({ width: phone.width, height: phone.height });
  await page.waitForFunction(() => getComputedStyle(document.getElementById('rotate')).display === 'none');
  // The game's screen follows the rotation.
  await untilState(page, (s) => s.screen[0] === phone.width && s.screen[1] === phone.height,
    'the landscape screen size');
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

test('a scene asked for in the address starts the game there, unless the build lacks it', async () => {
  const context = await harness.phoneContext();
  const wanted = buildScenes[buildScenes.length - 1];
  const { page } = await openGame(context, `${harness.url}?scene=${encodeURIComponent(wanted)}`);
  assert.equal((await query(page)).scene, wanted);
  await page.close();
  const other = await openGame(context, `${harness.url}?scene=..%2Fbuild`);
  assert.equal((await query(other.page)).scenesShown[0], buildScenes[0]);
  assert.ok(other.log.some((line) => /not in the build/.test(line)), other.log.join('\n'));
  await context.close();
});

test('a desktop browser\'s mouse clicks the menu, however quick the click',
  { skip: !['Menu', '1_Tutorial'].every((s) => buildScenes.includes(s)) && 'the build has no menu and tutorial yet' },
  async () => {
    // No touch screen, and a pixel ratio the cursor must be scaled by.
    const context = await harness.browser.newContext({ viewport: { width: 1000, height: 500 }, deviceScaleFactor: 2 });
    const { page } = await openGame(context, harness.url);
    await page.click('#start');
    await untilScene(page, 'Menu');
    const duel = await controlCentre(page, 'Duel');
    // Down and up at once: no frame sees the button held.
    await page.mouse.click(duel.x, duel.y);
    // A new player's duel starts with the tutorial.
    await untilScene(page, '1_Tutorial');
    await context.close();
  });
