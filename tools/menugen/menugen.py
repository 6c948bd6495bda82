#!/usr/bin/env python3
"""menugen: writes the splash and menu scenes (assets/scenes/Splash.json, MainMenu.json).

The menu is a 1280 x 720 reference canvas built from flat rectangles and text, so it needs no
artwork. Run it from anywhere; the output is deterministic (same input, same bytes):

    python3 tools/menugen/menugen.py            # writes into the repository's assets/scenes/
    python3 tools/menugen/menugen.py OUT_DIR    # writes elsewhere (to compare)
"""
import json
import os
import sys

# ---- palette ----
BG = "#0B0F1A"
BAR = "#121829"
PANEL = "#151B2B"
CARD = "#1E2638"
TILE = "#232C40"
RED = "#E63946"
RED_DARK = "#9B1D27"
ORANGE = "#F77F00"
GOLD = "#FFC300"
GOLD_DARK = "#C99700"
GREEN = "#2EB872"
GREEN_DARK = "#1E7D4D"
WHITE = "#F1F1F1"
MUTED = "#8A93A6"
LOCKED = "#2A3142"
LOCK_ICON = "#5C6579"
DIM = "#000000C0"

AVATAR_COLOURS = ["#E63946", "#3A86FF", "#2EB872", "#8338EC", "#F77F00", "#14B8A6"]
LEVELS = 40
COLUMNS = 10
SIGN_UP_REWARD = 500


class Ids:
    def __init__(self):
        self.next = 1

    def take(self):
        i = self.next
        self.next += 1
        return i


ids = Ids()


def ref(obj):
    return {"ref": obj["id"]}


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}
    return {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def comp(type_, fields=None):
    return {"type": type_, "id": ids.take(), "fields": fields or {}}


def node(name, r=None, comps=(), children=(), active=True, rotation=None):
    o = {"name": name, "id": ids.take()}
    if not active:
        o["active"] = False
    if rotation is not None:
        o["transform"] = {"rotation": [0, 0, rotation]}
    cs = []
    if r is not None:
        cs.append(comp("RectTransformData", r))
    cs.extend(comps)
    if cs:
        o["components"] = cs
    if children:
        o["children"] = list(children)
    return o


def image(color, raycast=False):
    return comp("Image", {"color": color, "raycastTarget": raycast})


def text(s, size, color=WHITE, align="MiddleCenter"):
    return comp("Text", {"text": s, "fontSize": size, "color": color, "alignment": align,
                         "horizontalOverflow": "Overflow"})


def call(target, component, operation, arg=None):
    b = {"target": ref(target), "component": component, "operation": operation}
    if arg is not None:
        b["arg"] = arg
    return b


def button(on_click, interactable=True):
    return comp("Button", {"onClick": on_click, "interactable": interactable,
                           "pressedColor": "#B0B0B0", "disabledColor": "#FFFFFF59"})


def label(name, s, size, pos=(0, 0), box=(400, 60), color=WHITE, align="MiddleCenter", anchor=(0.5, 0.5),
          pivot=(0.5, 0.5)):
    return node(name, rect(pos, box, anchor, pivot), [text(s, size, color, align)])


def box(name, color, pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5), children=(),
        raycast=False, active=True, rotation=None):
    return node(name, rect(pos, size, anchor, pivot), [image(color, raycast)], children, active, rotation)


def fancy_button(name, caption, size, pos, color, shade, on_click, anchor=(0.5, 0.5), pivot=(0.5, 0.5),
                 caption_size=34, extra=()):
    """A raised button: a darker edge under a coloured face with its caption."""
    w, h = size
    face = node(name, rect((0, 4), (w, h - 8)), [image(color, True), button(on_click)],
                [label("Caption", caption, caption_size, box=(w, h - 8))] + list(extra))
    return node(name + "Frame", rect(pos, size, anchor, pivot), [image(shade)], [face])


def coin_icon(name, pos, size=30):
    inner = box("Inner", GOLD_DARK, size=(size * 0.55, size * 0.55))
    return box(name, GOLD, pos, (size, size), children=[inner], rotation=45)


def helmet(scale):
    """A rider's helmet drawn over an avatar's colour: dome, shell, visor, stripe."""
    s = scale
    return [
        box("Dome", WHITE, (0, s * 0.26), (s * 0.42, s * 0.1)),
        box("Shell", WHITE, (0, s * 0.04), (s * 0.6, s * 0.36)),
        box("Visor", BG, (s * 0.08, s * 0.04), (s * 0.44, s * 0.14)),
        box("Chin", "#C8CCD4", (0, -s * 0.19), (s * 0.6, s * 0.1)),
        box("Neck", "#00000055", (0, -s * 0.3), (s * 0.34, s * 0.08)),
    ]


def avatar(name, pos, size, colour=AVATAR_COLOURS[0]):
    """A gold frame and the avatar image; returns (frame object, avatar image object)."""
    pic = box("Avatar", colour, size=(size - 8, size - 8), children=helmet(size - 8))
    return box(name, GOLD, pos, (size, size), children=[pic]), pic


def coin_pill(name, pos, anchor, extra=()):
    right = -66 if extra else -18
    coins = label("Coins", "0", 30, (right, 0), (150, 50), GOLD, "MiddleRight", (1, 0.5), (1, 0.5))
    pill = box(name, CARD, pos, (250, 60), anchor, (1, 1),
               children=[coin_icon("CoinIcon", (-100, 0)), coins] + list(extra))
    return pill, coins


def dim_overlay(name, children, active=False, comps=()):
    o = node(name, rect(stretch=True), [image(DIM, True)] + list(comps), children, active)
    return o


def card(name, size, title, children):
    w, h = size
    return box(name, PANEL, size=size, children=[
        box("Accent", RED, (0, h / 2 - 4), (w, 8)),
        label("Title", title, 36, (0, h / 2 - 52), (w - 40, 50)),
    ] + list(children), raycast=True)


def canvas_root(name, children, sorting=0):
    return node(name, None, [comp("RectTransformData", rect(stretch=True)),
                             comp("Canvas", {"uiScaleMode": "ScaleWithScreenSize",
                                             "referenceResolution": [1280, 720],
                                             "matchWidthOrHeight": 0.5, "sortingOrder": sorting})],
                children)


def backdrop():
    """The full-screen background with speed stripes behind every screen."""
    stripes = []
    for i, (x, w, c) in enumerate([(420, 70, RED), (520, 26, ORANGE), (600, 120, RED), (760, 18, GOLD)]):
        stripes.append(box("Stripe%d" % i, c + "30", (x, 0), (w, 1400), rotation=-28))
    return node("Backdrop", rect(stretch=True), [image(BG, True)], [
        node("Stripes", rect(stretch=True), [], stripes),
        box("Ground", "#0F1524", (0, 0), (1280, 120), (0.5, 0), (0.5, 0)),
        box("Kerb", RED, (0, 120), (1280, 6), (0.5, 0), (0.5, 0)),
        box("KerbWhite", WHITE + "40", (0, 126), (1280, 2), (0.5, 0), (0.5, 0)),
    ])


# ------------------------------------------------------------------ splash


def splash_scene():
    ids.__init__()
    loading = node("Loading", rect((0, 110), (600, 100), (0.5, 0), (0.5, 0)), [], [
        label("LoadingText", "LOADING...", 26, (0, 30), (600, 40), MUTED),
        box("Track", CARD, (0, -14), (420, 10), children=[
            box("Fill", RED, (-60, 0), (300, 10)),
        ]),
    ], active=False)
    title = node("Title", rect((0, 40), (900, 300)), [], [
        label("Redline", "REDLINE", 140, (0, 40), (900, 170), WHITE),
        box("Underline", RED, (0, -50), (460, 12)),
        label("Subtitle", "MOTORBIKE RACING", 30, (0, -95), (900, 50), MUTED),
    ])
    ui = canvas_root("SplashCanvas", [backdrop(), title, loading])
    ads = node("KavoAds", None, [comp("KavoAds", {})])
    splash = node("SplashManager", None, [comp("Splashmanager", {"LoadingoBJ": ref(loading)})])
    return {"objects": [ads, ui, splash]}


# ------------------------------------------------------------------ menu


def menu_scene():
    ids.__init__()
    managers = node("Managers")  # components filled in at the end, once every widget exists
    menu_target = managers

    def snd(name="Button"):
        return call(sound_obj, "SoundXYZ", "PlayButtonSound", name)

    sound_obj = node("SoundHandler", None, [])
    ads = node("KavoAds", None, [comp("KavoAds", {})])

    coin_labels, name_labels, avatar_images = [], [], []

    # ---- screen 0: home ----
    avatar_frame, home_avatar = avatar("AvatarFrame", (-128, 0), 76)
    avatar_images.append(home_avatar)
    home_name = label("PlayerName", "NoName", 28, (52, 14), (220, 36), WHITE, "MiddleLeft")
    name_labels.append(home_name)
    profile_card = node("ProfileButton", rect((30, -20), (360, 92), (0, 1), (0, 1)),
                        [image(CARD, True), button([snd(), call(menu_target, "PlayerProfileManager",
                                                                "OpenProfile", True)])],
                        [avatar_frame, home_name,
                         label("Edit", "Tap to edit profile", 17, (52, -18), (220, 30), MUTED, "MiddleLeft")])
    free_coins = node("FreeCoins", rect((-6, 0), (48, 48), (1, 0.5), (1, 0.5)), [image(GREEN, True)],
                      [label("Plus", "+", 36, (0, 2), (48, 48))])
    home_pill, home_coins = coin_pill("CoinsPill", (-30, -36), (1, 1), [free_coins])
    coin_labels.append(home_coins)
    title = node("Title", rect((0, 104), (900, 260)), [], [
        label("Redline", "REDLINE", 124, (0, 30), (900, 150), WHITE),
        box("Underline", RED, (0, -46), (440, 10)),
        label("Subtitle", "MOTORBIKE RACING CAREER", 26, (0, -86), (900, 40), MUTED),
    ])
    facts = label("Facts", "40 LEVELS   |   4 CIRCUITS   |   UP TO 5 RIVALS", 20, (0, -52), (900, 30), GOLD)
    play = fancy_button("PlayButton", "PLAY", (420, 118), (0, -150), RED, RED_DARK,
                        [snd(), call(menu_target, "MainMenu12", "SetScreen", 1)], caption_size=58,
                        extra=[label("Mode", "CAREER MODE", 18, (0, -38), (420, 24), "#FFD6D9")])
    play["children"][0]["children"][0]["components"][0]["fields"]["anchoredPosition"] = [0, 10]
    rate = fancy_button("RateButton", "RATE US", (210, 64), (40, 36), CARD, "#0E1322",
                        [snd(), call(menu_target, "MainMenu12", "RateUs")], (0, 0), (0, 0), 24)
    exit_ = fancy_button("ExitButton", "EXIT", (170, 64), (-40, 36), CARD, "#0E1322",
                         [snd("BackButtonSound"), call(menu_target, "MainMenu12", "exit")], (1, 0), (1, 0), 24)
    home = node("HomeScreen", rect(stretch=True), [], [
        box("TopBar", BAR + "E0", (0, 0), (1280, 132), (0.5, 1), (0.5, 1)),
        profile_card, home_pill, title, facts, play, rate, exit_,
        label("Version", "v1.0", 16, (0, 20), (200, 24), MUTED, "LowerCenter", (0.5, 0), (0.5, 0)),
    ], active=False)

    # ---- screen 1: career board ----
    disabled, progress, glow, unlock = [], [], [], []
    tiles = []
    size, step = 96, 114
    left = -(COLUMNS - 1) * step / 2
    top = 1.5 * step + 6
    for i in range(LEVELS):
        col, row = i % COLUMNS, i // COLUMNS
        x, y = left + col * step, top - row * step
        g = box("Glow", GOLD, size=(size + 14, size + 14), active=False)
        u = box("Unlocked", RED, size=(size, size), children=[
            box("Shine", "#FFFFFF22", (0, size * 0.25), (size, size * 0.5)),
        ], active=False)
        # The lock sits under the level number, so both show on a locked tile.
        lock = box("Lock", LOCK_ICON, (0, -6), (24, 18), children=[
            box("ShackleL", LOCK_ICON, (-8, 13), (4, 12)),
            box("ShackleR", LOCK_ICON, (8, 13), (4, 12)),
            box("ShackleTop", LOCK_ICON, (0, 19), (20, 4)),
            box("Keyhole", LOCKED, (0, 0), (4, 8)),
        ])
        d = box("Disabled", LOCKED, size=(size, size), children=[lock])
        num = label("Number", str(i + 1), 32, (0, 26), (size, 40))
        p = label("Progress", "Locked", 13, (0, -32), (size, 22), WHITE)
        tile = node("Tile", rect((0, 0), (size, size)), [image(TILE, True), button(
            [call(menu_target, "CareerManager", "LevelButton", i)])], [u, d, num, p])
        tiles.append(node("Level%d" % (i + 1), rect((x, y), (size + 14, size + 14)), [], [g, tile]))
        disabled.append(d)
        progress.append(p)
        glow.append(g)
        unlock.append(u)
    career_pill, career_coins = coin_pill("CoinsPill", (-30, -24), (1, 1))
    coin_labels.append(career_coins)
    back = fancy_button("BackButton", "<  BACK", (190, 64), (30, -22), CARD, "#0E1322",
                        [snd("BackButtonSound"), call(menu_target, "MainMenu12", "OpenPreviousScreenScreen")],
                        (0, 1), (0, 1), 24)
    race = fancy_button("RaceButton", "RACE", (300, 88), (-40, 24), GREEN, GREEN_DARK,
                        [call(menu_target, "CareerManager", "SelectLevel")], (1, 0), (1, 0), 44)
    race_button = race["children"][0]
    career = node("CareerScreen", rect(stretch=True), [], [
        box("TopBar", BAR + "E0", (0, 0), (1280, 108), (0.5, 1), (0.5, 1)),
        back, label("Title", "CAREER", 46, (0, -54), (500, 60), WHITE, anchor=(0.5, 1)),
        career_pill,
        node("Board", rect((0, 6), (1180, 470)), [], tiles),
        label("Hint", "Pick a level and press RACE. A podium finish unlocks the next one.", 19,
              (40, 48), (800, 30), MUTED, "MiddleLeft", (0, 0), (0, 0)),
        race,
    ], active=False)

    # ---- screens 2 to 9: garage, settings and the race set-up flow (built elsewhere) ----
    others = [node(n, rect(stretch=True), [], [], active=False) for n in
              ["GarageScreen", "SettingsScreen", "Screen4", "Screen5", "Screen6", "Screen7", "HelmetScreen",
               "Screen9"]]
    panels = [home, career] + others

    # ---- overlays ----
    not_enough = dim_overlay("NotEnoughCoinsPnl", [card("Card", (560, 320), "NOT ENOUGH COINS", [
        coin_icon("Coin", (0, 30), 48),
        label("Body", "Win races or watch an ad for free coins.", 22, (0, -34), (520, 40), MUTED),
        fancy_button("OkButton", "OK", (220, 64), (0, -110), RED, RED_DARK,
                     [snd("CrossButtonSound"), {"target": None, "component": "MenuPanel", "operation": "Close"}],
                     caption_size=28),
    ])], comps=[comp("MenuPanel", {})])
    ok_face = not_enough["children"][0]["children"][-1]["children"][0]
    ok_face["components"][2]["fields"]["onClick"][1]["target"] = ref(not_enough)

    sign_up = dim_overlay("SignUpRewardPnl", [card("Card", (580, 360), "WELCOME, RIDER!", [
        label("Body", "Here are %d coins to start your career." % SIGN_UP_REWARD, 22, (0, 50), (540, 40),
              MUTED),
        coin_icon("Coin", (-70, -14), 44),
        label("Amount", str(SIGN_UP_REWARD), 48, (30, -14), (200, 60), GOLD, "MiddleLeft"),
        fancy_button("ClaimButton", "CLAIM %d" % SIGN_UP_REWARD, (300, 76), (0, -112), GREEN, GREEN_DARK,
                     [snd("BuySuccessSound"), call(menu_target, "PlayerProfileManager", "ClaimSignUpReward")],
                     caption_size=32),
    ])])

    profile_frame, profile_avatar = avatar("AvatarFrame", (-210, 24), 150)
    avatar_images.append(profile_avatar)
    name_input = node("NameInput", rect((110, 24), (380, 66)), [
        image("#0B0F1A", True),
        comp("InputField", {"placeholder": "Type your name", "characterLimit": 16, "fontSize": 28,
                            "textColor": WHITE, "placeholderColor": "#5C6579"}),
    ])
    profile = dim_overlay("ProfilePnl", [card("Card", (720, 420), "RIDER PROFILE", [
        profile_frame,
        fancy_button("ChangeAvatar", "CHANGE AVATAR", (200, 56), (-210, -100), CARD, "#0E1322",
                     [snd(), call(menu_target, "PlayerProfileManager", "OpenAvatarPnl", True)],
                     caption_size=20),
        label("NameLabel", "YOUR NAME", 18, (110, 78), (380, 26), MUTED, "MiddleLeft"),
        name_input,
        label("NameHint", "Shown to your rivals on the track", 16, (110, -24), (380, 24), MUTED, "MiddleLeft"),
        fancy_button("SaveButton", "SAVE", (380, 70), (110, -100), GREEN, GREEN_DARK,
                     [snd(), call(menu_target, "PlayerProfileManager", "SetPlayerName"),
                      call(menu_target, "PlayerProfileManager", "OpenProfile", False)], caption_size=32),
        node("CloseButton", rect((-14, -14), (56, 56), (1, 1), (1, 1)), [image(RED, True), button(
            [snd("CrossButtonSound"), call(menu_target, "PlayerProfileManager", "OpenProfile", False)])],
             [label("X", "X", 30, box=(56, 56))]),
    ])])

    choices = []
    for i, colour in enumerate(AVATAR_COLOURS):
        x = (i - (len(AVATAR_COLOURS) - 1) / 2) * 124
        face = box("Face", colour, size=(104, 104), children=helmet(104))
        choices.append(node("Avatar%d" % i, rect((x, -20), (112, 112)), [image(GOLD_DARK, True), button(
            [snd("CrossButtonSound"), call(menu_target, "PlayerProfileManager", "SetPlayerAvatar", i),
             call(menu_target, "PlayerProfileManager", "OpenAvatarPnl", False)])], [face]))
    chooser = dim_overlay("AvatarChoosePnl", [card("Card", (820, 330), "CHOOSE YOUR AVATAR", choices + [
        label("Hint", "Tap a rider to wear it on your profile", 18, (0, -118), (700, 30), MUTED),
        node("CloseButton", rect((-14, -14), (56, 56), (1, 1), (1, 1)), [image(RED, True), button(
            [snd("CrossButtonSound"), call(menu_target, "PlayerProfileManager", "OpenAvatarPnl", False)])],
             [label("X", "X", 30, box=(56, 56))]),
    ])])

    loading = node("LoadingScreen", rect(stretch=True), [image(BG, True)], [
        label("Title", "REDLINE", 90, (0, 60), (900, 120), WHITE),
        box("Underline", RED, (0, 0), (360, 8)),
        label("Text", "LOADING RACE...", 26, (0, -50), (600, 40), MUTED),
        box("Track", CARD, (0, -100), (420, 10), children=[box("Fill", RED, (-60, 0), (300, 10))]),
    ], active=False)

    ui = canvas_root("MenuCanvas", [backdrop()] + panels + [profile, sign_up, chooser, not_enough, loading])

    # ---- the menu's components ----
    mm = comp("MainMenu12", {
        "GamePanels": [ref(p) for p in panels],
        "CurrentScreen": 0,
        "PreviousScreen": 0,
        "IOSRateUS": "https://apps.apple.com/app/redline-motorbike-racing",
        "PlayStoreRateUS": "https://play.google.com/store/apps/details?id=com.redline.motorbike",
        "_garageManger": None,
    })
    ppm = comp("PlayerProfileManager", {
        "_tirmMenu": ref(managers),
        "AvatarChoosePnl": ref(chooser),
        "ProfilePnl": ref(profile),
        "NameInput": ref(name_input),
        "PlayerNameText": [ref(o) for o in name_labels],
        "TotalAvatarImages": [ref(o) for o in avatar_images],
        "AvatarSprites": [{"sprite": "", "color": c} for c in AVATAR_COLOURS],
        "CurrentAvataarIcon": [],
        "SignUpRewardPnl": ref(sign_up),
        "CoinsText": [ref(o) for o in coin_labels],
        "NotEnoughCoinsPnl": ref(not_enough),
        "SignUpReward": SIGN_UP_REWARD,
    })
    cm = comp("CareerManager", {
        "DisabledImages": [ref(o) for o in disabled],
        "ProgressText": [ref(o) for o in progress],
        "GlowImage": [ref(o) for o in glow],
        "UnlockImage": [ref(o) for o in unlock],
        "SelectButton": ref(race_button),
        "LoadingScreen": ref(loading),
    })
    store = comp("StoreManager", {
        "playerProfileHandler": ref(ppm),
        "DoubleRewardButton": ref(free_coins),
        "_garrageManager": None,
    })
    managers["components"] = [mm, ppm, cm, store]
    free_coins["components"].append(button([snd(), call(managers, "StoreManager", "ShowRewardedAd")]))
    # The interface sounds and the menu music, from the build's synthesised sounds.
    sources = {}
    for field, clip, volume, loop in [("BackGroundMusic", "music_2", 0.45, True), ("Button", "checkpoint", 1, False),
                                      ("BackButtonSound", "gear_change", 1, False),
                                      ("GarrageBackSound", "gear_change", 1, False),
                                      ("BuySuccessSound", "countdown_go", 1, False),
                                      ("NotEnoughCoinsSound", "countdown_1", 1, False),
                                      ("CrossButtonSound", "countdown_3", 0.8, False)]:
        src = node(field, None, [comp("MenuSoundClip", {"clip": "audio/%s.wav" % clip}),
                                 comp("AudioSource", {"loop": loop, "volume": volume, "playOnAwake": False,
                                                      "ignoreListenerPause": True})])
        sources[field] = src
    sound_obj["components"] = [comp("SoundXYZ", {k: ref(v) for k, v in sources.items()})]
    sound_obj["children"] = list(sources.values())
    return {"objects": [ads, sound_obj, ui, managers]}


def dump(o, depth=0):
    """One object (name, components) per line group: readable diffs without a huge file."""
    pad = " " * depth
    if isinstance(o, dict) and "name" in o and "id" in o:
        head = {k: v for k, v in o.items() if k != "children"}
        line = pad + json.dumps(head, separators=(", ", ": "))
        if "children" not in o:
            return line
        kids = ",\n".join(dump(c, depth + 1) for c in o["children"])
        return line[:-1] + ', "children": [\n' + kids + "\n" + pad + "]}"
    return pad + json.dumps(o, separators=(", ", ": "))


def write(path, scene):
    body = ",\n".join(dump(o, 1) for o in scene["objects"])
    with open(path, "w", encoding="utf-8") as f:
        f.write('{"objects": [\n' + body + "\n]}\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "scenes")
    write(os.path.join(out, "Splash.json"), splash_scene())
    write(os.path.join(out, "MainMenu.json"), menu_scene())


if __name__ == "__main__":
    main()
