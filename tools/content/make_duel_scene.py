#!/usr/bin/env python3
"""Writes the duel scene and the two templates it raises at run time:

  content/scenes/Tes.json    the duel: ground, barrier, camera, sun, managers, sound, HUD, panels
  content/healthBar.json     the floating health and stamina bar over a fighter
  content/normalPopup.json   the floating text of hits, blocks and dodges

The screen canvas is laid out for a landscape phone (1280 x 720 reference pixels, scaled by
height, so wider phones get more room between the left and right controls). The bottom strip
stays clear for the ad banner; the controls stand above it.

  python3 tools/content/make_duel_scene.py [--check]

With --check nothing is written; the exit status says whether the files are current.
"""
import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CONTENT = os.path.join(ROOT, "content")

BOLD = "fonts/DejaVuSans-Bold"
INK = [0.07, 0.06, 0.1, 1]
GOLD = [1.0, 0.82, 0.25, 1]
WHITE = [1, 1, 1, 1]


def ladder():
    """The ladder's rungs, first rung first: the enemy records, in order of their names."""
    folder = os.path.join(CONTENT, "records", "Enemies")
    return sorted(f[:-5] for f in os.listdir(folder) if f.endswith(".json"))


# ---- helpers -------------------------------------------------------------------------------

def obj(name, components=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), pivot=None, anchor_max=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor),
         "anchorMax": list(anchor_max if anchor_max else anchor),
         "sizeDelta": list(size), "anchoredPosition": list(pos)}
    r["pivot"] = list(pivot) if pivot else [0.5, 0.5]
    return r


def stretch(lo=(0, 0), hi=(1, 1), inset=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(lo), "anchorMax": list(hi),
            "sizeDelta": [-inset[0] * 2, -inset[1] * 2], "anchoredPosition": [0, 0]}


def picture(sprite=None, color=WHITE, **extra):
    p = {"type": "PictureWidget", "color": color}
    if sprite:
        p["sprite"] = sprite
    p.update(extra)
    return p


def text(t, size, color=WHITE, align="MiddleCenter", outline=3.0, shadow=True, **extra):
    x = {"type": "Text", "text": t, "fontSize": size, "color": color, "alignment": align,
         "font": BOLD, "outline": outline, "outlineColor": INK}
    if shadow:
        x["shadowOffset"] = [0, 4]
        x["shadowColor"] = [0, 0, 0, 0.45]
    x.update(extra)
    return x


def label(name, t, size, anchor=(0.5, 0.5), box=(400, 80), pos=(0, 0), scale=None, **kw):
    extra = {"scale": scale} if scale else {}
    return obj(name, [rect(anchor, box, pos), text(t, size, **kw)], **extra)


def panel(name, children, active=False, dim=0.62, blocks=True):
    """A full-screen group that the screens fade; its dim backdrop takes the touches behind it
    unless the panel lets them through."""
    backdrop = obj("Dim", [stretch(), picture(color=[0.03, 0.02, 0.08, dim], raycastTarget=True)])
    group = {"type": "CanvasGroup", "alpha": 1 if active else 0}
    if not blocks:
        group["blocksRaycasts"] = False
    return obj(name, [stretch(), group], [backdrop] + children, active=active)


def button(name, caption, sprite, size, pos, binding, font=44, anchor=(0.5, 0.5)):
    return obj(name, [rect(anchor, size, pos), picture(sprite),
                      {"type": "Button", "onClick": [binding]}],
               [obj("Label", [stretch(inset=(8, 6)), text(caption, font, outline=3.5)])])


def watch_fight(path, y):
    """A small "watch again" below a panel's box: plays the fight that just ended again (hidden
    where the platform cannot)."""
    b = button("WatchFight", "WATCH AGAIN", "pictures/ui/ButtonAlt", (260, 60), (0, y),
               call(path, "Watch", component="WatchFight"), font=28)
    b["components"].append({"type": "WatchFight"})
    return b


def call(target, method, arg=None, component=None):
    b = {"target": target, "method": method}
    if component:
        b["component"] = component
    if arg is not None:
        b["arg"] = arg
    return b


def mesh(kind, color, specular=0.2, **extra):
    m = {"type": "MeshRenderer", "mesh": kind, "color": color, "specular": specular}
    m.update(extra)
    return m


# ---- the stage -----------------------------------------------------------------------------

def stage():
    """A long dojo floor along x (the fight drifts as fighters push and back off), a back wall
    with pillars for a sense of movement, and the endless ground collider."""
    out = []
    out.append(obj("Ground", [{"type": "PlaneCollider", "friction": 0.8}], layer="Ground",
                   children=[
                       # The mat's top is the ground plane, a little above the backdrop's floor.
                       obj("Mat", [mesh("Box", [0.8, 0.66, 0.42, 1], 0.12, checker=1.0)],
                           position=[40, -0.02, 0.4], scale=[200, 0.04, 3.4]),
                       obj("EdgeFront", [mesh("Box", [0.32, 0.16, 0.1, 1], 0.3)],
                           position=[40, -0.015, -1.35], scale=[200, 0.05, 0.12]),
                       obj("EdgeBack", [mesh("Box", [0.32, 0.16, 0.1, 1], 0.3)],
                           position=[40, -0.015, 2.15], scale=[200, 0.05, 0.12]),
                   ], position=[0, 0.012, 0]))
    wall = [obj("Wall", [mesh("Box", [0.86, 0.8, 0.68, 1], 0.05)],
                position=[40, 2.25, 3.4], scale=[200, 4.5, 0.2]),
            obj("Skirting", [mesh("Box", [0.36, 0.2, 0.12, 1], 0.2)],
                position=[40, 0.15, 3.28], scale=[200, 0.3, 0.06]),
            obj("Beam", [mesh("Box", [0.36, 0.2, 0.12, 1], 0.2)],
                position=[40, 3.1, 3.25], scale=[200, 0.22, 0.14])]
    for i, x in enumerate(range(-12, 121, 6)):
        wall.append(obj("Pillar%d" % i, [mesh("Box", [0.42, 0.24, 0.14, 1], 0.25)],
                        position=[x, 2.25, 3.22], scale=[0.3, 4.5, 0.26]))
        # A hanging scroll between every other pair of pillars.
        if i % 2 == 0:
            wall.append(obj("Scroll%d" % i, [mesh("Box", [0.62, 0.12, 0.12, 1], 0.1)],
                            position=[x + 3, 2.05, 3.28], scale=[0.62, 1.5, 0.02], children=[
                                obj("Paper", [mesh("Box", [0.95, 0.92, 0.84, 1], 0.05)],
                                    position=[0, -0.02, -0.6], scale=[0.8, 0.86, 0.5]),
                                obj("Sign", [mesh("Sphere", [0.72, 0.14, 0.12, 1], 0.1)],
                                    position=[0, 0.08, -1.2], scale=[0.42, 0.2, 0.4]),
                                obj("Rod", [mesh("Cylinder", [0.28, 0.16, 0.1, 1], 0.3)],
                                    position=[0, 0.52, -0.5], rotation=[0, 0, 90], scale=[0.06, 0.42, 1.5])]))
    out.append(obj("Backdrop", children=wall))
    # Behind the player's start: the player cannot back out of the picture. Enemies are made to
    # ignore it, so a knocked-back enemy never catches on it.
    out.append(obj("Barrier", [{"type": "BoxCollider", "size": [0.4, 4, 6]}], position=[-3.2, 2, 0.3]))
    return out


# ---- the screen canvas ---------------------------------------------------------------------

# The bottom strip belongs to the ad banner (75 reference pixels high, in the middle): the
# thumbs' controls stand above it, so no control covers it or sits beside it at the screen's
# foot, whatever the screen's width.
BANNER_TOP = 75
STICK_Y = BANNER_TOP + 30            # the stick's lower edge
KICK_Y = BANNER_TOP + 30 + 78 + 34   # the kicks' centres: lower edge and caption clear the strip

def health(name, side):
    """A fighter's health at the top of the screen: its name over a bar 26 px high (about
    14 CSS pixels on a landscape phone). The player's bar is on the left, the enemy's on the
    right, each draining toward the middle."""
    left = side == "left"
    corner = (0, 1) if left else (1, 1)
    x = 28 if left else -28
    fill = [0.42, 0.95, 0.36, 1] if left else [1.0, 0.42, 0.3, 1]
    low = [0.12, 0.62, 0.2, 1] if left else [0.72, 0.14, 0.1, 1]
    return obj(name, [rect(corner, (380, 72), (x, -18), pivot=corner)], [
        obj("Name", [stretch((0, 0.5), (1, 1)),
                     text("", 28, align="MiddleLeft" if left else "MiddleRight", outline=3, shadow=False)]),
        obj("Bar", [stretch((0, 0), (1, 0.5), inset=(0, 5)), picture(color=[0.05, 0.04, 0.12, 0.8], cornerRadius=6),
                    {"type": "Slider", "fillRect": "Canvas/HUD/%s/Bar/Fill" % name,
                     "direction": "LeftToRight" if left else "RightToLeft"}],
            [obj("Fill", [stretch(inset=(3, 3)), picture(color=fill, gradient=True, bottomColor=low, cornerRadius=4)])]),
    ])


def hud():
    title = obj("Title", [rect((0.5, 1), (440, 112), (0, -16), pivot=(0.5, 1)),
                          text("LEVEL 1", 54, outline=5, lineSpacing=0.9)])
    bars = [health("PlayerHealth", "left"), health("EnemyHealth", "right")]
    gems = obj("Gems", [rect((1, 1), (170, 58), (-28, -96), pivot=(1, 1)),
                        picture(color=[0.05, 0.04, 0.12, 0.55], cornerRadius=36)],
               [obj("Icon", [rect((0, 0.5), (60, 60), (34, 2)), picture("pictures/ui/Gem", preserveAspect=True)]),
                obj("Count", [stretch((0.4, 0), (1, 1)),
                              text("0", 34, align="MiddleLeft", outline=3),
                              {"type": "GetPlayerPref", "val": "gem"}])])

    stick = obj("Fixed Joystick",
                [rect((0, 0), (270, 270), (56, STICK_Y), pivot=(0, 0)),
                 picture("pictures/ui/StickBase", color=[1, 1, 1, 0.85]),
                 {"type": "FixedJoystick", "handle": "Canvas/HUD/GamePad/Fixed Joystick/Handle",
                  "axisOptions": "Horizontal", "horizontalAxis": "Horizontal", "verticalAxis": "",
                  "deadZone": 0.15, "handleRange": 0.8}],
                [obj("Handle", [rect(size=(124, 124)), picture("pictures/ui/StickKnob")])])

    def strike(name, sprite, pos, caption):
        return obj(name, [rect((1, 0), (156, 156), pos), picture(sprite),
                          {"type": "Button", "virtualButton": name}],
                   [obj("Caption", [rect((0.5, 0), (156, 30), (0, -2), pivot=(0.5, 1)),
                                    text(caption, 22, outline=2.5, shadow=False)])])

    # Punches on the upper row, kicks below; left limbs on the left. The left-handed layout
    # mirrors the stick and the strikes to the other sides.
    pad = obj("GamePad", [stretch(), {"type": "ControlsLayout", "controls": [
        "Canvas/HUD/GamePad/" + n for n in ("Fixed Joystick", "LPunch", "RPunch", "LKick", "RKick")]}], [
        stick,
        strike("LPunch", "pictures/ui/ButtonLPunch", (-292, KICK_Y + 190), "PUNCH"),
        strike("RPunch", "pictures/ui/ButtonRPunch", (-118, KICK_Y + 190), "PUNCH"),
        strike("LKick", "pictures/ui/ButtonLKick", (-292, KICK_Y), "KICK"),
        strike("RKick", "pictures/ui/ButtonRKick", (-118, KICK_Y), "KICK"),
    ])
    # Starts invisible: the first frame fades it in.
    readout = {"type": "HealthHud", "playerBar": "Canvas/HUD/PlayerHealth/Bar",
               "enemyBar": "Canvas/HUD/EnemyHealth/Bar", "playerName": "Canvas/HUD/PlayerHealth/Name",
               "enemyName": "Canvas/HUD/EnemyHealth/Name"}
    return obj("HUD", [stretch(), {"type": "CanvasGroup", "alpha": 0}, readout], [title] + bars + [gems, pad])


def start_menu():
    """The match's own start screen: a "FIGHT!" call that fades away as play begins. The
    controls under it work from the first frame."""
    return panel("Menu", [label("Fight", "FIGHT!", 150, box=(900, 220), pos=(0, 40), color=GOLD, outline=8)],
                 active=True, dim=0.35, blocks=False)


def complete():
    slots = []
    for i, x in enumerate((-310, 0, 310)):
        slots.append(obj("Slot%d" % i,
                         [rect(size=(270, 338), pos=(x, 0)), picture("pictures/cards/%d_%s" % (i, ("MaxHP", "Attack", "Stamina")[i])),
                          {"type": "Button", "onClick": [call("GameManager", "ChooseStats", i)],
                           "pressedColor": [0.8, 0.8, 0.8, 1]}],
                         # The label band at the foot of the card picture.
                         [obj("Label", [stretch((0.08, 0.085), (0.92, 0.305)),
                                        text("?", 23, outline=2.5, shadow=False, lineSpacing=0.95,
                                             wrap=True)])]))
    return panel("Complete", [
        label("Title", "LEVEL COMPLETE!", 68, anchor=(0.5, 1), box=(1000, 90), pos=(0, -58), color=GOLD, outline=5),
        obj("Prize", [rect((0.5, 1), (420, 56), (0, -136))], [
            obj("Icon", [rect((0.5, 0.5), (56, 56), (-110, 0)), picture("pictures/ui/Gem", preserveAspect=True)]),
            label("Amount", "+10", 40, box=(140, 56), pos=(-20, 0), align="MiddleLeft"),
            label("Hint", "PICK ONE", 30, box=(200, 56), pos=(110, 0), color=[0.85, 0.85, 0.95, 1])]),
        obj("Cards", [rect(size=(900, 340), pos=(0, -80)), {"type": "RandomCards"}], slots),
        # The fourth choice: half the fighter's health back instead of an upgrade.
        button("Heal", "HEAL\n+50%", "pictures/ui/ButtonAlt", (170, 200), (545, -80),
               call("GameManager", "ChooseStats", 3), font=34),
        watch_fight("Canvas/Complete/WatchFight", -300),
    ])


def again():
    """The continue offer after a defeat, while a rewarded video is ready. A countdown in the
    corner declines it when it runs out; every control sits inside the box."""
    return panel("Again", [
        obj("Box", [rect(size=(640, 470), pos=(0, 10)), picture("pictures/ui/Panel")], [
            label("Title", "CONTINUE?", 56, anchor=(0.5, 1), box=(440, 80), pos=(0, -58), color=GOLD, outline=5),
            obj("Countdown", [rect((1, 1), (76, 76), (-80, -78)),
                              picture(color=GOLD, cornerRadius=38),
                              {"type": "ContinueCountdown", "seconds": 5,
                               "label": "Canvas/Again/Box/Countdown/Count"}],
                [obj("Count", [stretch(), text("5", 40, color=INK, outline=0, shadow=False)])]),
            label("Body", "Watch a short video\nto get back in the fight", 30, box=(560, 90), pos=(0, 58),
                  lineSpacing=1.1, outline=2),
            button("Watch", "WATCH VIDEO", "pictures/ui/Button", (360, 100), (0, -52),
                   call("UIManager", "LoadRewardAds"), font=38),
            button("NoThanks", "NO THANKS", "pictures/ui/ButtonRed", (240, 70), (0, -160),
                   call("UIManager", "RestartGame"), font=28),
        ]),
    ])


def reward():
    """The end of the run: the level reached, the gem balance, home and retry."""
    return panel("Reward", [
        obj("Box", [rect(size=(640, 470), pos=(0, 10)), picture("pictures/ui/Panel")], [
            label("Title", "KNOCKED OUT", 56, anchor=(0.5, 1), box=(600, 80), pos=(0, -62),
                  color=[1.0, 0.42, 0.3, 1], outline=5),
            label("Reached", "YOU REACHED", 24, box=(560, 40), pos=(0, 92), color=[0.85, 0.85, 0.95, 1], outline=2),
            # The screens write "LEVEL <color=orange><size=35>" + level + ...: the number stands
            # out beside the word, and the scale makes the line the panel's largest.
            label("Level", "LEVEL <color=orange><size=35>1</color></size>", 27, box=(340, 56), pos=(0, 38),
                  outline=2.5, scale=[1.6, 1.6, 1]),
            label("Best", "BEST: LEVEL 1", 24, box=(560, 36), pos=(0, -4), color=GOLD, outline=2),
            obj("Gems", [rect(size=(260, 64), pos=(-110, -58))], [
                obj("Icon", [rect((0, 0.5), (60, 60), (70, 0)), picture("pictures/ui/Gem", preserveAspect=True)]),
                obj("Count", [stretch((0.44, 0), (1, 1)), text("0", 40, align="MiddleLeft"),
                              {"type": "GetPlayerPref", "val": "gem"}])]),
            label("Earned", "+0 THIS RUN", 26, box=(260, 56), pos=(130, -58), color=[0.55, 1.0, 0.55, 1],
                  outline=2, align="MiddleLeft"),
            button("Home", "HOME", "pictures/ui/ButtonAlt", (250, 96), (-140, -150), call("UIManager", "Retry")),
            button("Retry", "RETRY", "pictures/ui/Button", (250, 96), (140, -150), call("UIManager", "GoHome")),
        ]),
        watch_fight("Canvas/Reward/WatchFight", -290),
    ])


def knock_out():
    """The call of a finishing blow, over the fight and outside the HUD (which fades as the
    fight ends); transparent until a fighter falls."""
    return obj("KO", [rect(size=(900, 240), pos=(0, 60)), {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False},
                      {"type": "KnockOutText"}],
               [obj("Label", [stretch(), text("K.O.", 180, color=[1.0, 0.32, 0.22, 1], outline=9)])])


def canvas():
    return obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1},
                          {"type": "RectTransform"}],
               [hud(), knock_out(), start_menu(), complete(), again(), reward()])


# ---- the managers --------------------------------------------------------------------------

def managers():
    return [
        obj("GameManager", [{"type": "GameManager", "normalPopup": "normalPopup", "barrier": "Barrier",
                             "levelMax": 0}]),
        obj("LevelManager", [{"type": "LevelManagerDuel", "curLevel": 0,
                              "levels": ["records/Enemies/" + r for r in ladder()],
                              "textLevel": "Canvas/HUD/Title"}]),
        obj("UIManager", [{"type": "UIManager",
                           "uiHud": "Canvas/HUD", "uiMenu": "Canvas/Menu", "uiAgain": "Canvas/Again",
                           "uiReward": "Canvas/Reward", "uiComplete": "Canvas/Complete",
                           "gamePad": "Canvas/HUD/GamePad",
                           "blevel": "Canvas/Reward/Box/Level",
                           "gem": "Canvas/HUD/Gems/Count",
                           "reward": "Canvas/Reward/Box/Gems/Count",
                           "completeTitle": "Canvas/Complete/Title", "completePrize": "Canvas/Complete/Prize/Amount",
                           "runGems": "Canvas/Reward/Box/Earned", "bestLevel": "Canvas/Reward/Box/Best"}]),
        # The catalogue and the sound service come from their shared records; the duel adds
        # two voices so the card draw's three spinning slots never starve the fight's sounds.
        # The pause control shows while the on-screen controls do, under the player's health bar
        # as the gems sit under the enemy's.
        obj("PauseMenu", [{"type": "PauseMenu", "showWith": "Canvas/HUD/GamePad", "position": [28, -100]}]),
        {"template": "records/Cards/DataCards"},
        {"template": "records/Audio/AudioManager",
         "components": [{"type": "AudioSource"}, {"type": "AudioSource"}]},
    ]


def scene():
    camera = obj("Main Camera", [{"type": "Camera", "fieldOfView": 40},
                                 # The camera frames both fighters between the title and the
                                 # controls (following the player alone where it frames nothing).
                                 {"type": "CameraFollow", "offset": [0.7, 0, 0], "smoothing": 3,
                                  "keepClear": ["Canvas/HUD/Title", "Canvas/HUD/Gems",
                                                "Canvas/HUD/PlayerHealth", "Canvas/HUD/EnemyHealth",
                                                "Canvas/HUD/GamePad/Fixed Joystick",
                                                "Canvas/HUD/GamePad/LPunch", "Canvas/HUD/GamePad/LKick"]}],
                 tag="MainCamera", position=[0.45, 1.7, -5.8], rotation=[4, 0, 0])
    sun = obj("Sun", [{"type": "DirectionalLight", "intensity": 1.15, "shadows": True, "shadowStrength": 0.75}],
              rotation=[52, -28, 0])
    return {"objects": managers() + [camera, sun] + stage() + [canvas()]}


# ---- templates -----------------------------------------------------------------------------

def health_bar():
    """The slider on the root is health; child 2, "staminaBar", is stamina. The fighter hangs
    the bar 1.1 m above its feet, so the pivot lifts the drawing clear of the head."""
    # Narrow enough that two fighters in a clinch show two bars, not one long one.
    w, h, sh = 46, 8, 3.5
    return {"object": obj("healthBar", [
        {"type": "Canvas", "renderMode": "WorldSpace"},
        {"type": "RectTransform", "sizeDelta": [w, h], "pivot": [0.5, -9.0]},
        picture(color=[0.06, 0.05, 0.1, 0.92], cornerRadius=2),
        {"type": "Slider", "fillRect": "Fill"},
        {"type": "healthRotation"},
    ], [
        obj("Fill", [stretch(inset=(0.8, 0.8)), picture(color=[0.42, 0.95, 0.36, 1], gradient=True,
                                                          bottomColor=[0.12, 0.62, 0.2, 1], cornerRadius=1.5)]),
        obj("Shine", [stretch((0, 0.55), (1, 1), inset=(1, 0)), picture(color=[1, 1, 1, 0.16])]),
        obj("staminaBar", [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 1],
             "anchoredPosition": [0, -0.8], "sizeDelta": [0, sh]},
            picture(color=[0.06, 0.05, 0.1, 0.92], cornerRadius=1.5),
            {"type": "Slider", "fillRect": "staminaBar/Fill"},
        ], [obj("Fill", [stretch(inset=(0.7, 0.7)), picture(color=[1.0, 0.8, 0.22, 1], cornerRadius=1)])]),
    ], scale=[0.01, 0.01, 0.01])}


def normal_popup():
    """A word or number that pops up at the struck fighter's head, in front of it: the popup
    grows from its root at the head (it is created 0.25 m to the left and in front of it; the
    label takes the left back). The letters stand about 0.45 m tall, some 35 CSS pixels on a
    landscape phone."""
    return {"object": obj("normalPopup", [{"type": "DamagePopup"}], [
        obj("Label", [
            {"type": "Canvas", "renderMode": "WorldSpace"},
            {"type": "RectTransform", "sizeDelta": [520, 130]},
            text("", 90, color=[1.0, 0.93, 0.45, 1], outline=7, shadow=False),
            {"type": "healthRotation"},
        ], position=[0.25, 0.12, 0], scale=[0.005, 0.005, 0.005]),
    ])}


# ---- output --------------------------------------------------------------------------------

def files():
    return {
        os.path.join(CONTENT, "scenes", "Tes.json"): scene(),
        os.path.join(CONTENT, "healthBar.json"): health_bar(),
        os.path.join(CONTENT, "normalPopup.json"): normal_popup(),
    }


def write(files, script, check):
    """Writes each file whose JSON differs from what is on disk; with `check`, writes nothing
    and names the stale ones. Returns the exit status. Shared by the content generators."""
    stale = []
    for path, data in files.items():
        body = json.dumps(data, indent=1) + "\n"
        old = open(path).read() if os.path.exists(path) else None
        if old == body:
            continue
        if check:
            stale.append(os.path.relpath(path, ROOT))
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(body)
            print(os.path.relpath(path, ROOT))
    if stale:
        print("out of date (run tools/content/%s): " % script + ", ".join(stale))
        return 1
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only check that the files are current")
    args = ap.parse_args()
    return write(files(), "make_duel_scene.py", args.check)

if __name__ == "__main__":
    sys.exit(main())
