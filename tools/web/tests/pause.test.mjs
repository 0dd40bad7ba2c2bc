// A hidden page pauses the game: no frames run, game time stands still, the
// sound is suspended, and the time spent away is not played when the page
// comes back.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openGame, tapToPlay, query, untilState, setHidden, screenshot } from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });
// A failed test leaves no page running to slow the next ones.
afterEach(async () => { await harness.closeContexts(); });

const audioStates = (page) =>
  page.evaluate(() => Object.values(AL.contexts).map((c) => c.audioCtx.state));

test('hiding the page pauses and mutes; showing it resumes without a jump', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  await tapToPlay(page);
  const running = await untilState(page, (s) => s.frames > 5 && s.gameTime > 0, 'the game to run');
  assert.deepEqual(await audioStates(page), ['running']);

  await setHidden(page, true);
  const hidden = await query(page);
  assert.equal(hidden.paused, true);
  assert.equal(hidden.timePaused, true, 'game time is held by the same pause as the menu and the ads');
  await page.waitForFunction(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'suspended'));
  await page.waitForTimeout(1500);
  const still = await query(page);
  assert.equal(still.frames, hidden.frames, 'no frames ran');
  assert.equal(still.gameTime, hidden.gameTime, 'game time stood still');
  assert.equal(still.scene, running.scene);
  await screenshot(page, 'pause-hidden');

  await setHidden(page, false);
  const shown = await query(page);
  assert.equal(shown.paused, false);
  assert.equal(shown.timePaused, false);
  const back = await untilState(page, (s) => s.frames > still.frames + 3, 'frames to run again');
  await page.waitForFunction(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'running'));
  // The 1.5 s away were skipped, not caught up: the first frame back plays no
  // time, and each later one at most a quarter of a second.
  const gained = back.gameTime - still.gameTime;
  assert.ok(gained < 0.25 * (back.frames - still.frames), `played ${gained.toFixed(3)} s in ${back.frames - still.frames} frames`);
  await context.close();
});

test('a page hidden before the tap plays once shown and tapped', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  await setHidden(page, true);
  assert.equal((await query(page)).paused, true);
  await setHidden(page, false);
  assert.equal((await query(page)).paused, false);
  await tapToPlay(page);
  await page.waitForFunction(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'running'));
  const frames = (await query(page)).frames;
  await untilState(page, (s) => s.frames > frames + 3, 'frames after the tap');
  await context.close();
});

test('pagehide pauses too', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true })));
  assert.equal((await query(page)).paused, true);
  await context.close();
});
