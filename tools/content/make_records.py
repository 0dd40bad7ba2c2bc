#!/usr/bin/env python3
"""Writes the duel's data records into content/records/ from the tables below:

  records/Body/      the four striking limbs (BodyTransform)
  records/Skills/    the enemy moves (SkillData); each name is an animation state
  records/Enemies/   the ladder, one EnemyData per level, in ladder order by name
  records/Muscles/   one MuscleSetting per puppet muscle, in muscle order by name
  records/Cards/DataCards.json   a template holding the upgrade catalogue (DataCards)
  records/Audio/AudioManager.json  a template of the sound service with every clip of
                                   content/sounds and four audio sources

  python3 tools/content/make_records.py            # writes the records
  python3 tools/content/make_records.py --check    # fails if the written files are stale
"""
import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import rig  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CONTENT = os.path.join(ROOT, "content")
OUT = os.path.join(CONTENT, "records")

# ---- the striking limbs -----------------------------------------------------------------------

LIMBS = {
    "HandL": "Hand.L",
    "HandR": "Hand.R",
    "FootL": "Foot.L",
    "FootR": "Foot.R",
}

# ---- the enemy moves --------------------------------------------------------------------------
# name: (stamina, transitionTime, offsetTime, force (x toward the player), limb, description)
# The cross-fade and the start offset are fractions of the move's clip; the limb stays armed
# for 0.85 s from the start, so every strike lands inside that window.
SKILLS = {
    "Jab": (1.0, 0.10, 0.04, (2.5, 0.3, 0), "HandL", "A quick lead-hand jab to the face."),
    "Cross": (1.0, 0.10, 0.04, (2.5, 0.4, 0), "HandR", "The rear hand thrown straight behind the hips."),
    "Hook": (1.5, 0.10, 0.05, (2.0, 0.3, 0), "HandR", "A looping rear hook to the side of the head."),
    "Uppercut": (1.5, 0.08, 0.05, (1.8, 0.8, 0), "HandL", "A rising lead uppercut from a deep crouch."),
    "FrontKick": (1.5, 0.10, 0.04, (1.5, 0.5, 0), "FootR", "A push kick with the sole to the chest."),
    "LowKick": (1.5, 0.10, 0.04, (2.0, 0.4, 0), "FootR", "A round kick chopping at the thigh."),
    "HighKick": (2.0, 0.08, 0.03, (1.0, 1.0, 0), "FootR", "A round kick to the head; a hop carries it in."),
    "SpinKick": (2.5, 0.06, 0.02, (0.5, 0.5, 0), "FootR", "A spinning back kick; the turn hurls the body forward."),
    "Haymaker": (3.0, 0.08, 0.0, (3.5, 0.5, 0), "HandR", "A huge wind-up, then a wild swing with all the weight behind it."),
    "HammerFist": (3.0, 0.08, 0.0, (1.5, 0.5, 0), "HandR", "Both fists raised high and smashed down with a hop."),
    "AxeKick": (3.0, 0.08, 0.0, (1.0, 0.5, 0), "FootR", "The straight leg swung over the head and chopped down."),
}
BOSS_MOVES = {"Haymaker", "HammerFist", "AxeKick"}

# The fighter each rung brings in (content/Fighters); the bosses' own templates are heavier.
LADDER_MODELS = {
    "01": "Thug", "02": "Brawler", "03": "Kickboxer", "04": "Thug", "05": "Brute",
    "06": "Kickboxer", "07": "Kickboxer", "08": "Brawler", "09": "Thug", "10": "Titan",
    "11": "Kickboxer", "12": "Brawler", "13": "Brawler", "14": "Kickboxer", "15": "Colossus",
}

# ---- the ladder -------------------------------------------------------------------------------
# name: (maxHP, maxSTM, mvSpeed, attackDamage, attackRange, attackCD, attackRate, scale, moves)
# Sized for a player fighter of about 100 health hitting for about 10, who lands at most one
# strike a second: the first enemy takes fifteen hits (a new player needs 20 to 40 s), the
# last boss eighty. Health carries over between levels (a heal may be chosen instead of a
# card), so an ordinary enemy takes a share of it and a boss can take all of it.
# Every fifth level is a boss: bigger, with much more health, hitting much harder, and with
# heavy moves of its own. Its range stays short enough that it stands and fights, and it is
# not so tall that its blows pass over the player's head; low kicks reach down.
LADDER = [
    ("01_Rookie", 150, 3, 5.5, 2.0, 1.00, 1.5, 2.0, 1.0, ["Jab", "Cross"]),
    ("02_Brawler", 190, 3.5, 6.0, 2.5, 1.00, 1.4, 1.8, 1.0, ["Jab", "Cross", "FrontKick"]),
    ("03_Kickboxer", 230, 4, 6.5, 3.0, 1.05, 1.3, 1.6, 1.0, ["Jab", "LowKick", "FrontKick"]),
    ("04_Scrapper", 270, 4, 6.5, 3.0, 1.00, 1.2, 1.5, 1.0, ["Jab", "Cross", "Hook", "Uppercut"]),
    ("05_Boss_Brute", 420, 6, 5.5, 11.0, 1.00, 1.5, 1.3, 1.15, ["Haymaker", "HammerFist", "Hook", "LowKick"]),
    ("06_Striker", 320, 5, 7.0, 3.0, 1.05, 1.1, 1.35, 1.0, ["Jab", "Cross", "Hook", "LowKick"]),
    ("07_Dancer", 350, 5, 8.0, 3.0, 1.10, 1.0, 1.25, 1.0, ["Jab", "FrontKick", "LowKick", "HighKick"]),
    ("08_Bruiser", 390, 5.5, 7.0, 3.5, 1.00, 1.0, 1.2, 1.05, ["Cross", "Hook", "Uppercut", "LowKick"]),
    ("09_Veteran", 420, 6, 7.5, 3.5, 1.05, 0.9, 1.1, 1.0, ["Jab", "Cross", "Hook", "HighKick", "SpinKick"]),
    ("10_Boss_Titan", 480, 8, 6.5, 8.5, 1.05, 1.2, 1.0, 1.2,
     ["AxeKick", "HammerFist", "SpinKick", "Haymaker", "LowKick", "FrontKick"]),
    ("11_Assassin", 470, 6.5, 8.5, 4.0, 1.10, 0.8, 1.0, 1.0, ["Jab", "Uppercut", "HighKick", "SpinKick"]),
    ("12_Champion", 500, 7, 8.5, 4.0, 1.10, 0.75, 0.95, 1.0, ["Cross", "Hook", "Uppercut", "LowKick", "HighKick"]),
    ("13_Enforcer", 540, 7, 8.0, 4.5, 1.05, 0.7, 0.9, 1.1, ["Jab", "Hook", "Uppercut", "FrontKick", "LowKick"]),
    ("14_Master", 580, 8, 9.0, 4.5, 1.10, 0.6, 0.8, 1.0,
     ["Jab", "Cross", "Hook", "Uppercut", "LowKick", "HighKick", "SpinKick"]),
    ("15_Boss_Colossus", 850, 10, 7.5, 15.0, 1.10, 0.9, 0.7, 1.25,
     ["AxeKick", "HammerFist", "Haymaker", "SpinKick", "LowKick", "FrontKick"]),
]
DESCRIPTIONS = {
    "01_Rookie": "First time in the ring: jabs and crosses, and lots of waiting.",
    "02_Brawler": "Swings more than he thinks, and has found a push kick.",
    "03_Kickboxer": "Keeps you out with the legs.",
    "04_Scrapper": "Hooks and uppercuts up close.",
    "05_Boss_Brute": "Slow and huge. Stay out of the haymaker.",
    "06_Striker": "Clean combinations and a low kick.",
    "07_Dancer": "Light on the feet, kicks to the head.",
    "08_Bruiser": "Walks through punches to land his own.",
    "09_Veteran": "Has seen it all, including the spinning kick.",
    "10_Boss_Titan": "A giant with an axe kick that falls from the sky.",
    "11_Assassin": "Fast and sudden.",
    "12_Champion": "Everything, thrown well.",
    "13_Enforcer": "Heavy hands and no patience.",
    "14_Master": "Every move of the ring, with hardly a pause.",
    "15_Boss_Colossus": "The last wall. Bigger, harder, faster.",
}

# ---- the puppet's muscles, in muscle order (the rig's bone order) -----------------------------
# bone: (MappingWeight, PinWeight, MuscleWeight, MuscleDamper). The striking ends (hands and
# feet) and the hips pin hard, so strikes land where the animation puts them; the arms and the
# head pin lightly, so hits throw them about.
MUSCLES = {
    "Torso": (1.0, 1.0, 1.0, 1.0),
    "Chest": (1.0, 0.8, 1.0, 1.0),
    "Head": (1.0, 0.6, 0.9, 0.8),
    "Arm.L": (1.0, 0.5, 1.0, 0.8),
    "Forearm.L": (1.0, 0.7, 1.0, 0.7),
    "Hand.L": (1.0, 1.0, 1.0, 0.6),
    "Arm.R": (1.0, 0.5, 1.0, 0.8),
    "Forearm.R": (1.0, 0.7, 1.0, 0.7),
    "Hand.R": (1.0, 1.0, 1.0, 0.6),
    "Thigh.L": (1.0, 0.6, 1.0, 1.0),
    "Calve.L": (1.0, 0.8, 1.0, 1.0),
    "Foot.L": (1.0, 1.0, 1.0, 1.0),
    "Thigh.R": (1.0, 0.6, 1.0, 1.0),
    "Calve.R": (1.0, 0.8, 1.0, 1.0),
    "Foot.R": (1.0, 1.0, 1.0, 1.0),
}

# ---- the upgrade catalogue, in upgrade order: max health, attack, stamina, speed, critical,
# dodge, block --------------------------------------------------------------------------------
CARDS = [
    ("+1 Max HP", "Take more hits", "0_MaxHP"),
    ("+1 Attack", "Every blow hurts more", "1_Attack"),
    ("+1 Stamina", "One more strike in a flurry", "2_Stamina"),
    ("+1 Speed", "Close in and back off faster", "3_Speed"),
    ("+10% Critical", "Double damage more often", "4_Crit"),
    ("+10% Dodge", "Slip more of their blows", "5_Dodge"),
    ("+10% Block", "Catch more on the guard", "6_Block"),
]

# ---- the sound service ------------------------------------------------------------------------
SOUND_FIELDS = [
    ("stepClips", "step"), ("whooshClips", "whoosh"), ("hitClips", "hit"), ("blockClips", "block"),
    ("screamClips", "scream"), ("deadClips", "dead"), ("randomClips", "random"),
    ("clickClips", "click"), ("samsakClips", "samsak"), ("fightClips", "fight"), ("winClips", "win"),
    ("gemClips", "gems"), ("ladderClips", "ladder"),
]
# The music loops, and how loud they play under the effects (0..1).
MUSIC = {"menuMusic": "sounds/music/Menu", "fightMusic": "sounds/music/Fight"}
MUSIC_VOLUME = 0.35
AUDIO_SOURCES = 4


def muscle_file(i, bone):
    return "%02d_%s" % (i, bone.replace(".", ""))


def files():
    out = {}
    for name, bone in LIMBS.items():
        out["Body/%s" % name] = {"record": "BodyTransform", "path": "Marionette/" + rig.path_of(bone)}
    for name, (stamina, blend, offset, force, limb, desc) in SKILLS.items():
        out["Skills/%s" % name] = {
            "record": "SkillData", "stamina": stamina, "transitionTime": blend, "offsetTime": offset,
            "force": list(force), "bodyPath": "records/Body/" + limb, "desc": desc}
    for row in LADDER:
        name, hp, stm, speed, dmg, rng, cd, rate, scale, moves = row
        model = LADDER_MODELS[name[:2]]
        for m in moves:
            assert m in SKILLS, name + ": no move " + m
        out["Enemies/%s" % name] = {
            "record": "EnemyData", "maxHP": hp, "maxSTM": stm, "mvSpeed": speed, "attackDamage": dmg,
            "attackRange": rng, "attackCD": cd, "attackRate": rate, "scale": [scale] * 3,
            "skills": ["records/Skills/" + m for m in moves], "model": "Fighters/" + model,
            "desc": DESCRIPTIONS[name]}
    assert list(MUSCLES) == rig.BONE_NAMES, "muscles must follow the rig's bone order"
    for i, (bone, (mapping, pin, strength, damper)) in enumerate(MUSCLES.items()):
        out["Muscles/" + muscle_file(i, bone)] = {
            "record": "MuscleSetting", "MappingWeight": mapping, "PinWeight": pin,
            "MuscleWeight": strength, "MuscleDamper": damper}
    out["Cards/DataCards"] = {"object": {"name": "DataCards", "components": [{
        "type": "DataCards",
        "dataCards": [{"text": "<b>%s</b>\n<size=-6>%s</size>" % (title, hint), "sprite": "pictures/cards/" + pic}
                      for title, hint, pic in CARDS]}]}}
    manager = {"type": "AudioManager"}
    for field, folder in SOUND_FIELDS:
        d = os.path.join(CONTENT, "sounds", folder)
        clips = sorted(f[:-4] for f in os.listdir(d) if f.endswith(".wav")) if os.path.isdir(d) else []
        assert clips, "no sounds in content/sounds/%s: run tools/content/make_sounds.sh first" % folder
        manager[field] = ["sounds/%s/%s" % (folder, c) for c in clips]
    manager.update(MUSIC)
    manager["music"] = "Music"
    out["Audio/AudioManager"] = {"object": {
        "name": "AudioManager", "components": [manager] + [{"type": "AudioSource"}] * AUDIO_SOURCES,
        "children": [{"name": "Music", "components": [{"type": "AudioSource", "volume": MUSIC_VOLUME}]}]}}
    return out


def dump(doc, indent=0):
    """JSON with one field per line and short lists of numbers or names kept on one line."""
    pad = "  " * indent
    if isinstance(doc, dict):
        if not doc:
            return "{}"
        items = ['%s  %s: %s' % (pad, json.dumps(k), dump(v, indent + 1)) for k, v in doc.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(doc, list):
        if all(not isinstance(v, (dict, list)) for v in doc):
            return json.dumps(doc)
        return "[\n" + ",\n".join("%s  %s" % (pad, dump(v, indent + 1)) for v in doc) + "\n" + pad + "]"
    return json.dumps(doc)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="fail if content/records is not what this writes")
    args = ap.parse_args()
    stale = []
    docs = files()
    for name, doc in sorted(docs.items()):
        path = os.path.join(OUT, name + ".json")
        text = dump(doc) + "\n"
        if args.check:
            if not os.path.exists(path) or open(path).read() != text:
                stale.append(name)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    if args.check:
        if stale:
            print("stale records (run tools/content/make_records.py): " + ", ".join(stale))
            return 1
        return 0
    print("wrote %d records to %s" % (len(docs), os.path.relpath(OUT, ROOT)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
