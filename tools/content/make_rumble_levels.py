#!/usr/bin/env python3
"""Writes the rumble's levels and what the rumble scene adds around its fighters:

  content/records/Levels/Rumble.json        the levels (LevelManagerNew): enemy and count each
  content/Fighters/RumbleBrawlers/<Look>.json  the enemy looks as they fight in the levels: the
                                            fighter's template with its bars and the brawler
  content/Props/PunchingBag.json            the punching bag, hung from a point so it swings
  content/UI/Rumble/EndPanels.json          the "cleared" and defeat panels and their referee

and the objects that the rumble scene "Beta" (tools/content/make_rumble.py) places around its
player: the levels, the match, the bag on its stand and the panels (rumble_objects).

Difficulty rises from level to level by more enemies and stronger looks; within a level the
brawlers' pace and accuracy also rise with the level's index (RumbleBrawler). A level may name a
bare fighter template instead: its enemies then keep their set-up's plain auto punch.

Values chosen for how the rumble plays are all recorded here.

  python3 tools/content/make_rumble_levels.py [--check]

With --check nothing is written; the exit status says whether the files are current.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from make_duel_scene import GOLD, button, call, label, mesh, obj, picture, rect, stretch, watch_fight, write  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CONTENT = os.path.join(ROOT, "content")

LOOKS = "Fighters/Rumble"           # the fighter templates
BRAWLERS = "Fighters/RumbleBrawlers"
LEVELS = "records/Levels/Rumble"
BAG = "Props/PunchingBag"
PANELS = "UI/Rumble/EndPanels"

# How each look fights: walking pace (m/s), the distance between roots it punches from (m),
# seconds between punches on the first level, the wind-up of a strong punch, the share of strong
# punches and the chance a punch waits for its reach. Heavier builds walk slower and hit harder
# (their own attackForce); lighter ones punch more often. A straight punch is armed for its first
# tenth of a second only, and from a brawler's post its fist is still about 0.35 m short of the
# head by then: thrown by the Scrappers, 5 of 143 straight punches at a standing player landed on
# the head in a minute (seeds 1-7), against 33 of 149 strong ones, which stay armed until
# the fist is back. So the enemies throw mostly strong punches: the Scrappers 0.85, the Bruisers
# 0.95, the Lankys 0.75 (with the Bruisers at 0.6 and the Lankys at 0.5, a player who only
# stood outlasted two minutes of levels 2 and 3 on two seeds of seven each; Bruisers at 0.85
# still on one).
BRAWLER = {
    "Scrapper": dict(walkSpeed=1.3, reach=0.75, punchInterval=1.5, windUp=0.4, strongChance=0.85, accuracy=0.6),
    "Lanky": dict(walkSpeed=1.5, reach=0.8, punchInterval=1.3, windUp=0.35, strongChance=0.75, accuracy=0.65),
    "Bruiser": dict(walkSpeed=1.1, reach=0.75, punchInterval=1.4, windUp=0.45, strongChance=0.95, accuracy=0.7),
}
# Each level shortens the punch interval by this share of the first level's pace, and adds this
# much accuracy.
PACE_PER_LEVEL = 0.25
ACCURACY_PER_LEVEL = 0.1

# The levels, first first: (look, copies). Every look punches up over the player's guard and
# beats a player who only stands, yet goes down to one who fights; the heavy Bruisers hit harder,
# the Lankys take more hits, and the last two levels face three Lankys, the last at a faster pace.
# Four Lankys (of 100 health) beat the autoplay bot on five seeds of five. tools/rumble_levels.py
# measures it all.
LEVEL_LIST = [
    ("Scrapper", 2),
    ("Bruiser", 2),
    ("Lanky", 2),
    ("Lanky", 3),
    ("Lanky", 3),
]

# (Built-in capsules and cylinders are 1 m across and 2 m tall before scaling.)
# The bag: health, regeneration (percent of the maximum a second), its body and its hanging point
# above its centre.
BAG_HP = 300
BAG_RECOVERY = 4
BAG_MASS = 30
BAG_RADIUS = 0.28
BAG_HEIGHT = 1.2
BAG_HANG = 0.9
# Where the bag hangs: its centre, in the scene. It stays outside the 5 m disc around the
# player's start in which the enemies spawn, and in the camera's view.
BAG_AT = (4.5, 1.2, 4.0)


def brawler(look):
    b = {"type": "RumbleBrawler", **BRAWLER[look], "pacePerLevel": PACE_PER_LEVEL,
         "accuracyPerLevel": ACCURACY_PER_LEVEL}
    return {"object": {"template": LOOKS + "/" + look, "name": look,
                       "components": [{"type": "Entity", "health": True, "stamina": True}, b]}}


def levels():
    return {"object": obj("Levels", [{"type": "LevelManagerNew", "curLevel": 0,
                                      "levels": [{"enemy": BRAWLERS + "/" + look, "jumlah": n}
                                                 for look, n in LEVEL_LIST]}])}


def bag():
    leather = [0.55, 0.16, 0.12, 1]
    return {"object": obj(
        "PunchingBag",
        [{"type": "Rigidbody", "mass": BAG_MASS, "drag": 0.4, "angularDrag": 2},
         {"type": "CapsuleCollider", "radius": BAG_RADIUS, "height": BAG_HEIGHT},
         # Held at a point above it and free to turn about it: a blow swings it.
         {"type": "ConfigurableJoint", "anchor": [0, BAG_HANG, 0],
          "xMotion": "Locked", "yMotion": "Locked", "zMotion": "Locked"},
         {"type": "Samsak", "HP": BAG_HP, "maxHP": BAG_HP, "HPRecovery": BAG_RECOVERY}],
        [obj("Body", [mesh("Capsule", leather, 0.35)],
             scale=[BAG_RADIUS * 2, BAG_HEIGHT / 2, BAG_RADIUS * 2]),
         obj("Band", [mesh("Cylinder", [0.15, 0.12, 0.1, 1], 0.2)], position=[0, 0.3, 0],
             scale=[BAG_RADIUS * 2.06, 0.04, BAG_RADIUS * 2.06]),
         obj("Chain", [mesh("Cylinder", [0.7, 0.7, 0.72, 1], 0.8)], position=[0, (BAG_HEIGHT / 2 + BAG_HANG) / 2, 0],
             scale=[0.03, (BAG_HANG - BAG_HEIGHT / 2) / 2, 0.03]),
         # A little larger than the bag, so a fist entering it is heard before it lands.
         obj("HitZone", [{"type": "CapsuleCollider", "isTrigger": True, "radius": BAG_RADIUS + 0.06,
                          "height": BAG_HEIGHT + 0.1},
                         {"type": "SamsakHit"}], tag="Samsak")],
        tag="Samsak")}


def end_panel(name, title, colour, controls):
    """A full-screen panel, hidden until the referee shows it; its dim backdrop takes the
    touches behind it."""
    box = obj("Box", [rect(size=(680, 440), pos=(0, 10)), picture("pictures/ui/Panel")], [
        label("Title", title, 60, anchor=(0.5, 1), box=(620, 84), pos=(0, -64), color=colour, outline=5),
        label("Line", "", 30, box=(620, 60), pos=(0, 40), outline=2),
    ] + controls)
    backdrop = obj("Dim", [stretch(), picture(color=[0.03, 0.02, 0.08, 0.62], raycastTarget=True)])
    return obj(name, [stretch()], [backdrop, box, watch_fight(name + "/WatchFight", -265)], active=False)


def panels():
    ref = "."  # the template's root, which carries the referee
    cleared = end_panel("Cleared", "CLEARED!", GOLD, [
        button("Again", "AGAIN", "pictures/ui/ButtonAlt", (200, 96), (-215, -140), call(ref, "Again")),
        button("Next", "NEXT", "pictures/ui/Button", (200, 96), (0, -140), call(ref, "Next")),
        button("Menu", "MENU", "pictures/ui/ButtonRed", (200, 96), (215, -140), call(ref, "Menu")),
    ])
    defeat = end_panel("Defeat", "KNOCKED OUT", [1.0, 0.42, 0.3, 1], [
        button("Again", "AGAIN", "pictures/ui/Button", (240, 96), (-140, -140), call(ref, "Again")),
        button("Menu", "MENU", "pictures/ui/ButtonRed", (240, 96), (140, -140), call(ref, "Menu")),
    ])
    referee = {"type": "RumbleReferee",
               "clearedPanel": "Cleared", "defeatPanel": "Defeat",
               "clearedText": "Cleared/Box/Line", "defeatText": "Defeat/Box/Line",
               "nextControl": "Cleared/Box/Next", "fight": "Fight", "panelDelay": 1.5}
    canvas = obj("EndPanels", [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1,
                        "sortingOrder": 10},
                       {"type": "RectTransform"}, referee],
                 # Active while the fight goes on: the rumble's pause control shows with it.
                 [obj("Fight"), cleared, defeat])
    return {"object": canvas}


# What shows the pause control while the fight goes on (the panels' "Fight" marker).
FIGHT = "EndPanels/Fight"


def rumble_objects(player):
    """The rumble's scene objects around the player's fighter named `player`."""
    match = obj("Match", [{"type": "GameManagerNew",
                           "player": {"ragdoll": player, "iKRigger": player, "actorSetup": player,
                                      "gameObject": player}}])
    hang = (BAG_AT[0], BAG_AT[1] + BAG_HANG, BAG_AT[2])
    stand = obj("BagStand", [], [
        obj("Beam", [mesh("Box", [0.3, 0.22, 0.16, 1], 0.2)], position=[hang[0] - 0.35, hang[1] + 0.05, hang[2]],
            scale=[0.9, 0.1, 0.1]),
        obj("Post", [mesh("Box", [0.3, 0.22, 0.16, 1], 0.2)], position=[hang[0] - 0.8, (hang[1] + 0.1) / 2, hang[2]],
            scale=[0.1, hang[1] + 0.1, 0.1]),
    ])
    return [{"template": LEVELS}, match, {"template": BAG, "position": list(BAG_AT)}, stand,
            {"template": PANELS}]


def files():
    out = {os.path.join(CONTENT, LEVELS + ".json"): levels(),
           os.path.join(CONTENT, BAG + ".json"): bag(),
           os.path.join(CONTENT, PANELS + ".json"): panels()}
    for look in BRAWLER:
        out[os.path.join(CONTENT, BRAWLERS, look + ".json")] = brawler(look)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only check that the files are current")
    args = ap.parse_args()
    return write(files(), "make_rumble_levels.py", args.check)

if __name__ == "__main__":
    sys.exit(main())
