// Replays on the page: the session is recorded and kept with the saves, so
// after a reload `?replay=last` plays the same fight again.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  launch, openGame, tapToPlay, query, untilState, tapControl, skipToDuel, setHidden, savesIdle, stored, screenshot,
} from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });
afterEach(async () => { await harness.closeContexts(); });

// A session up to the duel with some strikes, hidden so its replay is kept; its last state.
async function playSession(context) {
  const { page } = await openGame(context, harness.url);
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  await skipToDuel(page, cdp);
  await untilState(page, (s) => s.player !== null, 'the fighter');
  for (const button of ['RPunch', 'LPunch', 'RPunch']) {
    await tapControl(page, cdp, button);
    await page.waitForTimeout(400);
  }
  await setHidden(page, true);
  const played = await query(page);
  await savesIdle(page);
  return { page, played };
}

test('the session is kept as a replay and plays the same fight again after a reload', async () => {
  const context = await harness.phoneContext();
  const { page, played } = await playSession(context);
  const kept = JSON.parse(await stored(page, '/save/replays/last.json'));
  assert.equal(kept.frames, played.frames);
  assert.equal(played.replaying, false);

  await page.goto(harness.url + '?replay=last');
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  const watched = await untilState(page, (s) => s.replaying && s.framesPlayed >= kept.frames,
    'the replay to end', 60000);
  await screenshot(page, 'replay-end');
  assert.deepEqual(watched.scenesShown, played.scenesShown);
  assert.deepEqual(watched.strikes, played.strikes);
  assert.deepEqual(watched.input, played.input);
  assert.deepEqual(watched.player.position, played.player.position);
  assert.ok((await page.evaluate(() => window.ragfightPage.notices)).some((n) => n.startsWith('The replay is over')));
  // Watching kept the recording as it was.
  assert.equal(JSON.parse(await stored(page, '/save/replays/last.json')).frames, kept.frames);
  await context.close();
});

test('"watch again" in the settings starts the page over on the session so far', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  await skipToDuel(page, cdp);
  await tapControl(page, cdp, 'Pause');
  await tapControl(page, cdp, 'PauseSettings');
  await tapControl(page, cdp, 'WatchAgain');
  await page.waitForURL(/\?replay=last$/);
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  const watched = await untilState(page, (s) => s.replaying && s.scene === 'Tes', 'the replay to reach the duel', 30000);
  assert.deepEqual(watched.scenesShown.slice(0, 3), ['Start', 'Menu', '1_Tutorial']);
  await context.close();
});

test('a replay on the page pauses and plays at double speed by touch', async () => {
  const context = await harness.phoneContext();
  const { page } = await playSession(context);

  await page.goto(harness.url + '?replay=last');
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  assert.equal(await page.isVisible('#replay-controls'), true);
  await tapToPlay(page);
  await untilState(page, (s) => s.replaying && s.framesPlayed > 30, 'the replay to play');

  await page.tap('#replay-pause');
  const paused = await query(page);
  assert.equal(paused.replayPaused, true);
  await page.waitForTimeout(500);
  const still = await query(page);
  assert.ok(still.frames > paused.frames + 5, 'the page kept running');
  assert.equal(still.framesPlayed, paused.framesPlayed, 'a paused replay moved on');
  assert.equal(await page.getAttribute('#replay-pause', 'aria-pressed'), 'true');

  await page.tap('#replay-pause');
  await page.tap('#replay-speed');
  const fast = await query(page);
  assert.equal(fast.replayPaused, false);
  assert.equal(fast.replaySpeed, 2);
  await page.waitForTimeout(500);
  const later = await query(page);
  // Two replay frames a page frame; the page frame under way when the speed changed may count
  // one of its two either side of the first reading.
  const played = later.framesPlayed - fast.framesPlayed;
  const pageFrames = later.frames - fast.frames;
  assert.ok(Math.abs(played - 2 * pageFrames) <= 1, `${played} replay frames in ${pageFrames} page frames`);
  await screenshot(page, 'replay-controls');

  await page.tap('#replay-speed');
  assert.equal((await query(page)).replaySpeed, 1);
  await context.close();
});
