// A hidden page pauses the game: the world stops, the sound is suspended,
// and the time spent away is not played when the page comes back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openGame, tapToPlay, call, until, setHidden, screenshot } from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });

const audioStates = (page) =>
  page.evaluate(() => Object.values(AL.contexts).map((c) => c.audioCtx.state));

test('hiding the page pauses and mutes; showing it resumes without a jump', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  await tapToPlay(page);
  await until(page, 'probe_steps', (n) => n > 20);
  assert.deepEqual(await audioStates(page), ['running']);

  await setHidden(page, true);
  assert.equal(await call(page, 'probe_paused'), 1);
  const stepsHidden = await call(page, 'probe_steps');
  const framesHidden = await call(page, 'ragfight_frames');
  const timeHidden = await call(page, 'probe_simulated');
  await page.waitForFunction(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'suspended'));
  await page.waitForTimeout(1500);
  assert.equal(await call(page, 'probe_steps'), stepsHidden, 'the world stood still');
  assert.equal(await call(page, 'ragfight_frames'), framesHidden, 'no frames ran');
  await screenshot(page, 'pause-hidden');

  await setHidden(page, false);
  assert.equal(await call(page, 'probe_paused'), 0);
  await until(page, 'probe_steps', (n) => n > stepsHidden + 5);
  await page.waitForFunction(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'running'));
  // The 1.5 s away were skipped, not caught up.
  const gained = (await call(page, 'probe_simulated')) - timeHidden;
  assert.ok(gained < 0.75, `simulated ${gained.toFixed(3)} s right after returning`);
  await context.close();
});

test('a page hidden before the tap stays silent and still when shown', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  await setHidden(page, true);
  assert.equal(await call(page, 'probe_paused'), 1);
  await setHidden(page, false);
  assert.equal(await call(page, 'probe_paused'), 0);
  await page.waitForTimeout(300);
  // Not started yet: the world waits for "Tap to play".
  assert.equal(await call(page, 'probe_steps'), 0);
  await tapToPlay(page);
  await until(page, 'probe_steps', (n) => n > 5);
  await context.close();
});

test('pagehide pauses too', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true })));
  assert.equal(await call(page, 'probe_paused'), 1);
  await context.close();
});
