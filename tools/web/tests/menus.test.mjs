// The front end by touch on a phone: the pause control in the duel holds game time still and
// lets it go, the settings change the layout of the thumbs' controls, and the menu's settings
// and the shop's tiles work under a finger. Screenshots at 844x390 (pixel ratio 3) and portrait.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  launch, openGame, tapToPlay, query, untilScene, untilState, tapControl, controlCentre, screenshot, phone,
  buildScenes,
} from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });
afterEach(async () => { await harness.closeContexts(); });

const routed = ['Menu', '1_Tutorial', 'Tes', 'purchase'].every((s) => buildScenes.includes(s));

test('pause in the duel stops game time; the settings move the stick for the left hand', { skip: !routed && 'no duel yet' }, async () => {
  const context = await harness.phoneContext({ scale: phone.scale });
  const { page } = await openGame(context, harness.url);
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  await untilScene(page, 'Menu');
  await screenshot(page, 'menu');
  await tapControl(page, cdp, 'Duel');
  await untilScene(page, '1_Tutorial');
  await tapControl(page, cdp, 'Skip');
  await untilScene(page, 'Tes');
  await untilState(page, (s) => s.gameTime > 1, 'the duel to run');
  await screenshot(page, 'duel');
  const stickBefore = await controlCentre(page, 'Fixed Joystick');

  await tapControl(page, cdp, 'Pause');
  const paused = await untilState(page, (s) => s.timePaused, 'the pause');
  // Frames go on (the panel works) while game time stands.
  const still = await untilState(page, (s) => s.frames > paused.frames + 5, 'frames while paused');
  assert.equal(still.gameTime, paused.gameTime, 'game time stands while paused');
  await screenshot(page, 'duel-paused');

  await tapControl(page, cdp, 'PauseSettings');
  await controlCentre(page, 'SettingsBack');
  await tapControl(page, cdp, 'LeftHanded');
  await page.waitForTimeout(150);
  await screenshot(page, 'settings');
  await tapControl(page, cdp, 'SettingsBack');
  await tapControl(page, cdp, 'Resume');
  await untilState(page, (s) => !s.timePaused && s.gameTime > still.gameTime, 'time to run again');
  const stickAfter = await controlCentre(page, 'Fixed Joystick');
  assert.ok(stickBefore.x < phone.width / 2 && stickAfter.x > phone.width / 2, 'the stick went to the right');
  await screenshot(page, 'duel-left-handed');
  await context.close();
});

test('the shop under a finger, and portrait asks to turn the phone', { skip: !routed && 'no shop yet' }, async () => {
  const context = await harness.phoneContext({ scale: phone.scale });
  const { page } = await openGame(context, harness.url);
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  await untilScene(page, 'Menu');
  await tapControl(page, cdp, 'Shop');
  await untilScene(page, 'purchase');
  await tapControl(page, cdp, 'Fighters');
  await controlCentre(page, 'Back');
  await page.waitForTimeout(200);
  await screenshot(page, 'shop');
  await context.close();

  const portrait = await harness.phoneContext({ width: phone.height, height: phone.width, scale: phone.scale });
  const opened = await openGame(portrait, harness.url);
  assert.ok(await opened.page.isVisible('#rotate'), 'portrait asks to turn the phone');
  await screenshot(opened.page, 'portrait');
  await portrait.close();
});
