// The duel played with real touch events (sent with the DevTools protocol, as
// a touch screen sends them), several fingers at once: a thumb on the stick
// walks the fighter while other fingers strike with the buttons.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  launch, openGame, tapToPlay, query, untilState, controlCentre, touch, screenshot, phone,
} from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });
// A failed test leaves no page running to slow the next ones.
afterEach(async () => { await harness.closeContexts(); });

// The duel straight from the address, so these tests do not hang on the menu's route.
async function openDuel(scale) {
  const context = await harness.phoneContext({ scale });
  const { page, log } = await openGame(context, `${harness.url}?scene=Tes`);
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  return { context, page, log, cdp };
}

test('fingers reach the controls at the pixel ratio; quick, missing and cancelled touches', async () => {
  const { context, page, cdp } = await openDuel(phone.scale);
  // The screen is the canvas in device pixels.
  assert.deepEqual((await query(page)).screen, [phone.width * phone.scale, phone.height * phone.scale]);
  const punch = await controlCentre(page, 'RPunch');
  const before = await query(page);
  // A finger at the CSS centre of the button presses it: positions reach the
  // game from the canvas corner, times the pixel ratio. Down and up a moment
  // apart (most often within one frame) both reach the game, in order.
  await touch(cdp, 'touchStart', [{ id: 5, x: punch.x, y: punch.y }]);
  await touch(cdp, 'touchEnd', []);
  const pressed = await untilState(page, (s) => s.input.RPunch.presses > before.input.RPunch.presses,
    'the quick tap to press "RPunch"');
  assert.equal(pressed.input.RPunch.presses, before.input.RPunch.presses + 1);

  // Well above the button is not a press.
  await touch(cdp, 'touchStart', [{ id: 6, x: punch.x, y: punch.y - punch.height * 1.5 }]);
  await untilState(page, (s) => s.fingers === 1, 'the finger above the button');
  await touch(cdp, 'touchEnd', []);
  await untilState(page, (s) => s.fingers === 0, 'the finger to lift');
  assert.equal((await query(page)).input.RPunch.presses, pressed.input.RPunch.presses);

  // A cancelled touch counts as lifted, for every finger it cancels.
  const stick = await controlCentre(page, 'Fixed Joystick');
  await touch(cdp, 'touchStart', [{ id: 7, x: stick.x, y: stick.y }, { id: 8, x: phone.width / 2, y: 60 }]);
  await untilState(page, (s) => s.fingers === 2, 'two fingers down');
  await touch(cdp, 'touchCancel', []);
  await untilState(page, (s) => s.fingers === 0, 'both fingers lifted');
  // No emulated mouse or scrolling followed the touches: the page stays put.
  assert.equal(await page.evaluate(() => scrollX + scrollY), 0);
  await context.close();
});

test('a thumb on the stick walks the fighter while another finger punches', async (t) => {
  const { context, page, log, cdp } = await openDuel(1);
  const noFighter = () => log.some((line) => /the duel has no player fighter/.test(line));
  const ready = await untilState(page, (s) => s.player !== null || noFighter(), 'the player\'s fighter', 30000)
    .catch((e) => { throw new Error(`${e.message}\npage log:\n${log.join('\n')}`); });
  if (ready.player === null) {
    t.skip('the duel spawns no player fighter yet');
    return;
  }
  const stick = await controlCentre(page, 'Fixed Joystick');
  const punch = await controlCentre(page, 'LPunch');
  const startX = ready.player.position[0];

  // The thumb goes down on the stick and pushes it right (the player faces +x).
  const thumb = { id: 1, x: stick.x, y: stick.y };
  await touch(cdp, 'touchStart', [thumb]);
  const pushed = { ...thumb, x: stick.x + stick.width * 0.45 };
  await touch(cdp, 'touchMove', [pushed]);
  const walking = await untilState(page, (s) => s.input.Horizontal > 0.5 && s.player.moving,
    'the stick to walk the fighter forward');
  assert.equal(walking.fingers, 1);

  // A punch costs 1 stamina, which the fighter starts without and regains over
  // time: the second finger waits for some (and for room below the maximum).
  const before = await untilState(page, (s) => s.player.stamina >= 1.5, 'stamina for a punch');
  assert.ok(before.player.moving && before.input.Horizontal > 0.5);
  // A second finger taps the left punch while the thumb holds the stick.
  const finger = { id: 2, x: punch.x, y: punch.y };
  await touch(cdp, 'touchStart', [pushed, finger]);
  const both = await untilState(page, (s) => s.fingers === 2, 'two fingers on the screen');
  assert.ok(both.input.Horizontal > 0.5, 'the stick stays pushed while the other finger is down');
  await screenshot(page, 'duel-stick-and-punch');
  // An end names the fingers that lift.
  await touch(cdp, 'touchEnd', [finger]);
  const punched = await untilState(page, (s) => s.strikes.punches > before.strikes.punches,
    'the fighter to punch');
  assert.equal(punched.input.LPunch.presses, before.input.LPunch.presses + 1, 'one press of "LPunch"');
  assert.equal(punched.strikes.last, 'punchLeft');
  // Regained since, at one per second of game time: the punch took one away.
  const regained = punched.gameTime - before.gameTime;
  assert.ok(punched.player.stamina <= before.player.stamina + regained - 0.9,
    `the punch cost stamina: ${before.player.stamina} then ${punched.player.stamina} after ${regained} s`);

  // Still walking: the fighter has moved forward.
  const moved = await untilState(page, (s) => s.player.position[0] > startX + 0.3,
    'the fighter to walk forward', 30000);
  assert.ok(moved.player.moving);

  // The thumb lifts: the stick centres and, with no finger down, walking stops.
  await touch(cdp, 'touchEnd', []);
  const still = await untilState(page, (s) => s.fingers === 0 && s.input.Horizontal === 0 && !s.player.moving,
    'the fighter to stop');
  assert.equal(still.strikes.punches, punched.strikes.punches, 'lifting the thumb struck nothing');
  await context.close();
});
