// What a duel frame costs the browser's main thread at the desktop game's
// fixed frame time (1/60 s of game time per frame), drawn and headless, so it
// can be set beside `ragfight --headless --scene Tes`. Recorded in
// figures.json; software WebGL's own drawing time is not in it.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openGame, tapToPlay, untilState, record } from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });
afterEach(async () => { await harness.closeContexts(); });

// Mean main-thread milliseconds of 120 duel frames once the fighters stand.
async function duelFrameMs(address) {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, `${harness.url}?scene=Tes&dt=${1 / 60}${address}`);
  await tapToPlay(page);
  const ready = await untilState(page, (s) => s.player !== null, 'the player\'s fighter', 30000);
  const cost = () => page.evaluate(() => [Module._ragfight_frames(), Module._ragfight_frame_ms_total()]);
  await untilState(page, (s) => s.frames >= ready.frames + 10, 'the fighters to settle');
  const [framesBefore, msBefore] = await cost();
  const done = await untilState(page, (s) => s.frames >= framesBefore + 120, '120 duel frames', 90000);
  const [framesAfter, msAfter] = await cost();
  // Every frame played the fixed time, however slowly the page drew.
  assert.ok(Math.abs(done.gameTime - done.frames / 60) < 0.05, `${done.gameTime} s in ${done.frames} frames`);
  assert.equal(done.scene, 'Tes');
  await context.close();
  return Number(((msAfter - msBefore) / (framesAfter - framesBefore)).toFixed(3));
}

test('a duel frame at 1/60 s of game time, drawn and headless', async () => {
  const drawn = await duelFrameMs('');
  const headless = await duelFrameMs('&headless=1');
  await record({ 'duel frame at 1/60 s, drawn (ms, main thread)': drawn,
                 'duel frame at 1/60 s, headless (ms, main thread)': headless });
});
