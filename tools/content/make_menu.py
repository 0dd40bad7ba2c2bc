#!/usr/bin/env python3
"""Writes the main menu:

  content/scenes/Menu.json   the ring with the player's fighter, the routes to the modes, the shop,
                             the settings and the sandbox, and the list of the last fights

The screen canvas is laid out for a landscape phone (1280 x 720 reference pixels, scaled by
height, so wider phones get more room at the sides). The bottom strip stays clear for the ad
banner, but for the two small controls in its corners.

  python3 tools/content/make_menu.py [--check]

With --check nothing is written; the exit status says whether the file is current.
"""
import argparse
import os
import sys

from make_duel_scene import CONTENT, WHITE, obj, rect, stretch, picture, text, call, write

# ---- the stage ---------------------------------------------------------------------------------

def mesh_part(name, kind, position, scale, color, specular):
    return obj(name, [{"type": "MeshRenderer", "mesh": kind, "color": color, "specular": specular}],
               position=list(position), scale=list(scale))


def ring():
    """A boxing ring behind the fighter: apron, mat, four posts and two ropes on three sides."""
    parts = [mesh_part("Apron", "Box", (0, 0.2, 2.6), (5.4, 0.4, 5.4), [0.42, 0.1, 0.14, 1], 0.3),
             mesh_part("RingMat", "Box", (0, 0.41, 2.6), (4.8, 0.02, 4.8), [0.86, 0.84, 0.78, 1], 0.1)]
    corners = [(-2.4, 0.2), (2.4, 0.2), (-2.4, 5.0), (2.4, 5.0)]
    for i, (x, z) in enumerate(corners):
        parts.append(mesh_part("Post%d" % i, "Cylinder", (x, 0.95, z), (0.12, 0.55, 0.12), [0.85, 0.85, 0.9, 1], 0.8))
    for i, (y, color) in enumerate([(0.85, [0.9, 0.15, 0.15, 1]), (1.25, [0.95, 0.95, 0.95, 1])]):
        parts += [mesh_part("RopeBack%d" % i, "Box", (0, y, 5.0), (4.8, 0.04, 0.04), color, 0.3),
                  mesh_part("RopeLeft%d" % i, "Box", (-2.4, y, 2.6), (0.04, 0.04, 4.8), color, 0.3),
                  mesh_part("RopeRight%d" % i, "Box", (2.4, y, 2.6), (0.04, 0.04, 4.8), color, 0.3)]
    return obj("Ring", children=parts)


def bag(name, x):
    """A punching bag hanging on its chain beside the ring."""
    return obj(name, children=[
        mesh_part("Chain", "Cylinder", (x, 3.0, 3.2), (0.03, 1.0, 0.03), [0.3, 0.3, 0.32, 1], 0.9),
        mesh_part("Bag", "Capsule", (x, 1.5, 3.2), (0.55, 0.5, 0.55), [0.72, 0.12, 0.1, 1], 0.4),
        mesh_part("Band", "Cylinder", (x, 1.85, 3.2), (0.57, 0.05, 0.57), [0.12, 0.1, 0.1, 1], 0.3)])


def stage():
    """The ring around the fighter: camera, light, ground, ring, bags, the router of the menu's
    routes, the fighter and the settings panel."""
    return [
        {"template": "records/Audio/AudioManager"},
        obj("Main Camera", [{"type": "Camera", "fieldOfView": 55}], tag="MainCamera",
            position=[0, 2.0, -3.2], rotation=[14, 0, 0]),
        obj("Sun", [{"type": "DirectionalLight", "intensity": 1.1}], rotation=[45, -35, 0]),
        obj("Ground", [{"type": "PlaneCollider"}], layer="Ground"),
        ring(), bag("Left Bag", -3.6), bag("Right Bag", 3.6),
        obj("Router", [{"type": "GameManager"}], active=False),
        obj("RingFloor", [{"type": "BoxCollider", "size": [4.8, 0.42, 4.8]}], position=[0, 0.21, 2.6]),
        obj("RingFighter", [{"type": "MenuFighter"}], position=[-1.9, 0.42, 1.4], rotation=[0, 150, 0]),
        obj("Settings", [{"type": "SettingsPanel"}]),
    ]


# ---- the menu's controls -------------------------------------------------------------------

LINE = [0.15, 0.05, 0.1, 1]
DARK = [0.05, 0.03, 0.08, 0.85]


def menu_text(t, size, color=WHITE, outline=3, outline_color=LINE, shadow=4, **extra):
    x = {"type": "Text", "text": t, "fontSize": size, "color": color, "bold": True, "outline": outline,
         "outlineColor": outline_color}
    if shadow:
        x["shadowOffset"] = [0, shadow]
    x.update(extra)
    return x


def route(name, caption, font, anchor, pos, size, top, bottom, binding, rim_pad=8):
    """A glossy route control on a dark rim: its colour runs from `top` to `bottom`."""
    rim = obj(name + " Rim", [rect(anchor, (size[0] + rim_pad, size[1] + rim_pad),
                                   (pos[0] - (4 if anchor[0] == 0 else 0), pos[1] - (6 if anchor[1] == 0.5 else 2)),
                                   pivot=anchor),
                              picture(color=DARK, cornerRadius=30)])
    control = obj(name, [rect(anchor, size, pos, pivot=anchor),
                         picture(color=top, cornerRadius=26 if anchor[1] == 0.5 else 22, gradient=True, bottomColor=bottom),
                         {"type": "Button", "onClick": [binding]}],
                  [obj("Shine", [rect((0, 0.55), (-16, -8), (0, -4), pivot=(0.5, 1), anchor_max=(1, 1)),
                                 picture(color=[1, 1, 1, 0.18], cornerRadius=20)]),
                   obj("Label", [rect((0, 0), (0, 0), anchor_max=(1, 1)), menu_text(caption, font)])])
    return [rim, control]


def controls():
    """The title, the gem balance, the three routes under the fighter, the settings and the
    sandbox."""
    shade = obj("Shade", [rect((0, 0), (0, 0), anchor_max=(1, 1)),
                          picture(color=[0.05, 0.02, 0.1, 0.55], gradient=True, bottomColor=[0.05, 0.02, 0.1, 0.05])])
    title = obj("Title", [rect((0.5, 1), (1000, 150), (0, -40), pivot=(0.5, 1)),
                          menu_text("RAGFIGHT", 128, color=[1, 0.8, 0.22, 1], outline=6,
                                    outline_color=[0.25, 0.04, 0.08, 1], shadow=8)])
    tagline = obj("Tagline", [rect((0.5, 1), (900, 44), (0, -178), pivot=(0.5, 1)),
                              menu_text("RAGDOLL DUELS", 34, color=[1, 1, 1, 0.92], outline=2,
                                        outline_color=[0.1, 0.05, 0.2, 1], shadow=0)])
    gems = obj("Gems", [rect((1, 1), (210, 66), (-28, -28), pivot=(1, 1)),
                        picture(color=[0.04, 0.03, 0.1, 0.7], cornerRadius=33)], [
        obj("Gem", [rect((0, 0.5), (43.2, 43.2), (40, 0)),
                    picture("pictures/ui/Gem", preserveAspect=True)]),
        obj("Count", [rect((0, 0), (-76, 0), (30, 0), anchor_max=(1, 1)),
                      {"type": "Text", "text": "0", "fontSize": 38, "color": WHITE, "bold": True,
                       "alignment": "MiddleRight"},
                      {"type": "GetPlayerPref", "val": "gem"}])])
    middle = (0.5, 0.5)
    sandbox = obj("Sandbox", [rect((0, 0), (170, 54), (24, 24), pivot=(0, 0)),
                              picture(color=[0.05, 0.03, 0.08, 0.55], cornerRadius=22),
                              {"type": "SceneLink", "sceneName": "Sandbox"},
                              {"type": "Button", "onClick": [call("Canvas/Sandbox", "Load")]}],
                  [obj("Label", [rect((0, 0), (0, 0), anchor_max=(1, 1)),
                                 menu_text("SANDBOX", 24, color=[1, 1, 1, 0.9], outline=2,
                                           outline_color=[0.1, 0.05, 0.2, 1], shadow=0)])])
    return ([shade, title, tagline, gems]
            + route("Duel", "DUEL", 58, middle, (0, -10), (440, 118), [1, 0.62, 0.16, 1], [0.86, 0.2, 0.14, 1],
                    call("Router", "GoPlayDuel"))
            + route("Rumble", "RUMBLE", 36, middle, (-116, -150), (212, 92), [0.36, 0.62, 1, 1], [0.34, 0.2, 0.8, 1],
                    call("Router", "GoPlayRumble"))
            + route("Shop", "SHOP", 36, middle, (116, -150), (212, 92), [0.3, 0.88, 0.5, 1], [0.05, 0.55, 0.42, 1],
                    call("Router", "GoShop"))
            + route("Settings", "SETTINGS", 30, (0, 1), (28, -28), (228, 68), [0.62, 0.62, 0.7, 1],
                    [0.34, 0.34, 0.42, 1], call("Settings", "Open"))
            + [sandbox])


# ---- the list of the last fights -----------------------------------------------------------

ROWS = 10            # the fights a player can pick from, newest first, down the left column
ROW = (570, 90)      # one row: its mode and level over how it ended, its length and when
ROW_STEP = 100
BOX = (1200, 610)    # above the banner's strip
BOX_Y = 40


def fights_control():
    """The menu's way to the list: a small control in the bottom right corner, as the sandbox's
    sits in the left one (it hides where the game keeps no fights)."""
    return obj("Fights", [rect((1, 0), (190, 54), (-24, 24), pivot=(1, 0)),
                          picture(color=[0.05, 0.03, 0.08, 0.55], cornerRadius=22),
                          {"type": "Button", "onClick": [call("Canvas/FightList", "Open", component="FightList")]}],
               [obj("Label", [stretch(), text("LAST FIGHTS", 24, color=[1, 1, 1, 0.9], outline=2, shadow=False)])])


def fight_row(i):
    column, line = divmod(i, ROWS // 2)
    x = (column - 0.5) * (ROW[0] + 30)
    y = 2 * ROW_STEP - line * ROW_STEP
    return obj("Row%d" % i, [rect(size=ROW, pos=(x, y)),
                             picture(color=[0.22, 0.2, 0.36, 0.95], cornerRadius=18),
                             {"type": "Button", "onClick": [call("Canvas/FightList", "Play", i, component="FightList")]}],
               [obj("Title", [rect((0, 1), (-40, 46), (0, -6), pivot=(0.5, 1), anchor_max=(1, 1)),
                              text("", 34, align="MiddleLeft", outline=2, shadow=False)]),
                obj("Detail", [rect((0, 0), (-40, 38), (0, 8), pivot=(0.5, 0), anchor_max=(1, 0)),
                               text("", 26, color=[1, 0.86, 0.5, 1], align="MiddleLeft", outline=2, shadow=False)])],
               active=False)


def fight_list():
    """The list itself, over the menu: a title, BACK at its top left, the rows, and a line for
    when no fight is kept yet. FightList fills the rows when it opens."""
    top = BOX[1] / 2 - 40
    box = obj("Box", [rect(size=BOX, pos=(0, BOX_Y)), picture(color=[0.06, 0.04, 0.12, 0.94], cornerRadius=30)], [
        obj("Heading", [rect(size=(600, 60), pos=(0, top)), text("LAST FIGHTS", 48, color=[1.0, 0.82, 0.25, 1], outline=4)]),
        obj("FightsBack", [rect(size=(200, 60), pos=(-BOX[0] / 2 + 130, top)),
                           picture(color=[0.62, 0.62, 0.7, 1], cornerRadius=22, gradient=True,
                                   bottomColor=[0.34, 0.34, 0.42, 1]),
                           {"type": "Button", "onClick": [call("Canvas/FightList", "Close", component="FightList")]}],
            [obj("Label", [stretch(), text("BACK", 30, outline=3)])]),
        obj("Rows", [rect(size=(BOX[0], BOX[1] - 100), pos=(0, -30))], [fight_row(i) for i in range(ROWS)]),
        obj("Empty", [rect(size=(1000, 200), pos=(0, -20)),
                      text("NO FIGHTS YET\nPlay a duel or a rumble: your last ten fights show here,\n"
                           "to watch again.", 34, outline=2, shadow=False, wrap=True)], active=False),
    ])
    dim = obj("Dim", [stretch(), picture(color=[0.03, 0.02, 0.08, 0.7], raycastTarget=True)])
    return obj("FightList", [stretch(),
                             {"type": "FightList", "opener": "Canvas/Fights", "panel": "Canvas/FightList/Panel",
                              "rows": "Canvas/FightList/Panel/Box/Rows", "empty": "Canvas/FightList/Panel/Box/Empty"}],
               [obj("Panel", [stretch()], [dim, box], active=False)])


def scene():
    canvas = obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1},
                            {"type": "RectTransform"}],
                 controls() + [fights_control(), fight_list()])
    return {"objects": stage() + [canvas] + [{"template": "records/Audio/AudioManager"}]}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only check that the file is current")
    args = ap.parse_args()
    return write({os.path.join(CONTENT, "scenes", "Menu.json"): scene()}, "make_menu.py", args.check)


if __name__ == "__main__":
    sys.exit(main())
