#!/usr/bin/env python3
"""menugen: writes the splash and menu scenes (assets/scenes/Splash.json, MainMenu.json).

The menu is a 1280 x 720 reference canvas of flat rectangles and text over a 3-D showroom (a stage
with lights, a floor and a camera where the chosen bike turns on a turntable), so it needs no
artwork. Each screen of the navigator is built by its own function below (`home_screen`,
`career_screen`, `garage_screen`, ...), each taking the shared `Menu` context: a screen adds its
widgets there and wires them to the menu's components through the context, so one screen can be
extended without touching the others. Run it from anywhere; the output is deterministic (same
input, same bytes):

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
CARD_EDGE = "#0E1322"
TILE = "#232C40"
RED = "#E63946"
RED_DARK = "#9B1D27"
ORANGE = "#F77F00"
GOLD = "#FFC300"
GOLD_DARK = "#C99700"
GREEN = "#2EB872"
GREEN_DARK = "#1E7D4D"
BLUE = "#3A86FF"
WHITE = "#F1F1F1"
MUTED = "#8A93A6"
LOCKED = "#2A3142"
LOCK_ICON = "#5C6579"
DIM = "#000000C0"
WARN = "#FF6B6B"

AVATAR_COLOURS = ["#E63946", "#3A86FF", "#2EB872", "#8338EC", "#F77F00", "#14B8A6"]
LEVELS = 40
COLUMNS = 10
SIGN_UP_REWARD = 500
# The garage's bikes, by stored bike index, as the race scenes' data loader names them.
BIKE_NAMES = ["Roadster", "Streetfighter", "Tourer", "Supermoto", "CafeRacer"]
BIKE_TITLES = ["ROADSTER", "STREETFIGHTER", "TOURER", "SUPERMOTO", "CAFE RACER"]
STORE_LINK = "https://play.google.com/store/apps/details?id=com.redline.motorbike"

# Screen numbers: the index of each panel in the navigator's GamePanels. 2, 3, 6, 8 and 9 are the
# ones the game's code opens itself; the others are reached from buttons only.
HOME, CAREER, GARAGE, SETTINGS, STORE, HELP, RIDER, ABOUT, HELMET, READY = range(10)


class Ids:
    def __init__(self):
        self.next = 1

    def take(self):
        i = self.next
        self.next += 1
        return i


ids = Ids()


def ref(obj):
    """A reference to an object, or to a component when given one (a component field)."""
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


def node3d(name, position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1), comps=(), children=()):
    o = {"name": name, "id": ids.take(),
         "transform": {"position": list(position), "rotation": list(rotation), "scale": list(scale)}}
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def image(color, raycast=False):
    return comp("Image", {"color": color, "raycastTarget": raycast})


def text(s, size, color=WHITE, align="MiddleCenter", wrap=False):
    """wrap: False runs past the box, True breaks lines, "shrink" draws a long line smaller."""
    overflow = "Shrink" if wrap == "shrink" else "Wrap" if wrap else "Overflow"
    return comp("Text", {"text": s, "fontSize": size, "color": color, "alignment": align,
                         "horizontalOverflow": overflow})


def call(target, component, operation, arg=None):
    b = {"target": ref(target), "component": component, "operation": operation}
    if arg is not None:
        b["arg"] = arg
    return b


def button(on_click, interactable=True):
    return comp("Button", {"onClick": on_click, "interactable": interactable,
                           "pressedColor": "#B0B0B0", "disabledColor": "#FFFFFF59"})


def label(name, s, size, pos=(0, 0), box=(400, 60), color=WHITE, align="MiddleCenter", anchor=(0.5, 0.5),
          pivot=(0.5, 0.5), wrap=False, active=True):
    return node(name, rect(pos, box, anchor, pivot), [text(s, size, color, align, wrap)], active=active)


def outlined(lbl, color="#000000C0"):
    """A label drawn over the showroom: a dark outline keeps it readable on a bright bike."""
    lbl["components"][1]["fields"]["outlineColor"] = color
    return lbl


def box(name, color, pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5), children=(),
        raycast=False, active=True, rotation=None):
    return node(name, rect(pos, size, anchor, pivot), [image(color, raycast)], children, active, rotation)


def fancy_button(name, caption, size, pos, color, shade, on_click, anchor=(0.5, 0.5), pivot=(0.5, 0.5),
                 caption_size=34, extra=(), caption_pos=(0, 0)):
    """A raised button: a darker edge under a coloured face with its caption."""
    w, h = size
    face = node(name, rect((0, 4), (w, h - 8)), [image(color, True), button(on_click)],
                [label("Caption", caption, caption_size, caption_pos, (w, h - 8))] + list(extra))
    return node(name + "Frame", rect(pos, size, anchor, pivot), [image(shade)], [face])


def face_of(frame):
    """The pressable face of a fancy button."""
    return frame["children"][0]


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


def name_field(pos, size, colour):
    """The box a rider's name is typed into, drawn in a colour that stands out from what is behind it."""
    return node("NameInput", rect(pos, size), [
        image(colour, True),
        comp("InputField", {"placeholder": "Type your name", "characterLimit": 16, "fontSize": 28,
                            "textColor": WHITE, "placeholderColor": "#5C6579"}),
    ])


def dim_overlay(name, children, active=False, comps=()):
    return node(name, rect(stretch=True), [image(DIM, True)] + list(comps), children, active)


def card(name, size, title, children, pos=(0, 0), title_size=36, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    w, h = size
    return box(name, PANEL, pos, size, anchor, pivot, children=[
        box("Accent", RED, (0, h / 2 - 4), (w, 8)),
        label("Title", title, title_size, (0, h / 2 - 46), (w - 40, 50)),
    ] + list(children), raycast=True)


def close_button(on_click):
    return node("CloseButton", rect((-14, -14), (56, 56), (1, 1), (1, 1)), [image(RED, True), button(on_click)],
                [label("X", "X", 30, box=(56, 56))])


def canvas_root(name, children, sorting=0):
    return node(name, None, [comp("RectTransformData", rect(stretch=True)),
                             comp("Canvas", {"uiScaleMode": "ScaleWithScreenSize",
                                             "referenceResolution": [1280, 720],
                                             "screenMatchMode": "Expand",
                                             "matchWidthOrHeight": 0.5, "sortingOrder": sorting})],
                children)


def backdrop():
    """The full-screen background with speed stripes behind the screens that hide the showroom."""
    stripes = []
    for i, (x, w, c) in enumerate([(420, 70, RED), (520, 26, ORANGE), (600, 120, RED), (760, 18, GOLD)]):
        stripes.append(box("Stripe%d" % i, c + "30", (x, 0), (w, 1400), rotation=-28))
    return node("Backdrop", rect(stretch=True), [image(BG, True)], [
        node("Stripes", rect(stretch=True), [], stripes),
        box("Ground", "#0F1524", (0, 0), (1280, 120), (0.5, 0), (0.5, 0)),
        box("Kerb", RED, (0, 120), (1280, 6), (0.5, 0), (0.5, 0)),
        box("KerbWhite", WHITE + "40", (0, 126), (1280, 2), (0.5, 0), (0.5, 0)),
    ])


def progress_bar(name, pos, width):
    """A loading bar: a track and a fill the loading code widens from 0 to 1."""
    fill = node("Fill", rect((0, 0), (width, 10)), [comp("Image", {
        "color": RED, "raycastTarget": False, "type": "Filled", "fillMethod": "Horizontal", "fillOrigin": 0,
        "fillAmount": 0})])
    return box(name, CARD, pos, (width, 10), children=[fill]), fill


# ------------------------------------------------------------------ splash


def splash_scene():
    ids.__init__()
    bar, fill = progress_bar("Track", (0, -14), 420)
    loading_text = label("LoadingText", "LOADING 0%", 26, (0, 30), (600, 40), MUTED)
    loading = node("Loading", rect((0, 110), (600, 100), (0.5, 0), (0.5, 0)), [], [loading_text, bar],
                   active=False)
    title = node("Title", rect((0, 40), (900, 300)), [], [
        label("Redline", "REDLINE", 140, (0, 40), (900, 170), WHITE),
        box("Underline", RED, (0, -50), (460, 12)),
        label("Subtitle", "MOTORBIKE RACING", 30, (0, -95), (900, 50), MUTED),
    ])
    ui = canvas_root("SplashCanvas", [backdrop(), title, loading])
    # The run's advertising wrapper and analytics logger: they stay for every later scene.
    ads = node("KavoAds", None, [comp("KavoAds", {}), comp("AnalyticsCall", {})])
    # The graphics quality tier is decided here, at boot, before any scene draws.
    splash = node("SplashManager", None, [
        comp("Splashmanager", {"LoadingoBJ": ref(loading), "LoadingFill": ref(fill["components"][1]),
                               "LoadingText": ref(loading_text["components"][1])}),
        comp("RamChecker", {})])
    return {"objects": [ads, ui, splash]}


# ------------------------------------------------------------------ menu


class Menu:
    """What the screens share: the menu's components, the labels they keep up to date and the
    helpers that bind buttons to them."""

    def __init__(self):
        self.managers = node("Managers")  # components added at the end, once every widget exists
        self.sound_obj = node("SoundHandler", None, [])
        self.navigator = comp("MainMenu12")
        self.profile = comp("PlayerProfileManager")
        self.career = comp("CareerManager")
        self.store = comp("StoreManager")
        self.ram = comp("RamChecker", {})
        self.quality = comp("QualitySetting")
        self.showroom = comp("Showroom")
        self.coin_labels, self.name_labels, self.avatar_images = [], [], []
        self.panels = [None] * 10
        self.overlays = []
        self.quick_obj = node("QuickPlay", None, [])  # UIManager's object, filled by quick_play

    # ---- bindings ----
    def snd(self, name="Button"):
        return call(self.sound_obj, "SoundXYZ", "PlayButtonSound", name)

    def nav(self, operation, arg=None):
        return call(self.managers, "MainMenu12", operation, arg)

    def go(self, screen, sound="Button"):
        return [self.snd(sound), self.nav("SetScreen", screen)]

    def back(self, operation="OpenPreviousScreenScreen", arg=None):
        return [self.snd("BackButtonSound"), self.nav(operation, arg)]

    def profile_op(self, operation, arg=None):
        return call(self.managers, "PlayerProfileManager", operation, arg)

    # ---- shared widgets ----
    def coin_pill(self, name, pos, anchor=(1, 1)):
        """The coin total with a "+" that opens the store."""
        plus = node("FreeCoins", rect((-6, 0), (48, 48), (1, 0.5), (1, 0.5)),
                    [image(GREEN, True), button(self.go(STORE))], [label("Plus", "+", 36, (0, 2), (48, 48))])
        # Beside the coin icon, never over it: a total of any length shrinks to fit.
        coins = label("Coins", "0", 30, (-66, 0), (132, 50), GOLD, "MiddleRight", (1, 0.5), (1, 0.5), wrap="shrink")
        self.coin_labels.append(coins)
        return box(name, CARD, pos, (250, 60), anchor, (1, 1),
                   children=[coin_icon("CoinIcon", (-100, 0)), coins, plus])

    def top_bar(self, title, back_click, coins=True):
        """A screen's top bar: the back control on the left, the title, the coin total."""
        # The strip above the controls stays clear for the banner the garage brings up (320 x 50
        # at the top, kept for the rest of the menu).
        kids = [
            box("TopBar", BAR + "E8", (0, 0), (1280, 122), (0.5, 1), (0.5, 1)),
            box("TopBarEdge", RED, (0, -122), (1280, 3), (0.5, 1), (0.5, 1)),
            fancy_button("BackButton", "<  BACK", (190, 64), (30, -46), CARD, CARD_EDGE, back_click,
                         (0, 1), (0, 1), 24),
            label("Title", title, 40, (0, -80), (600, 56), WHITE, anchor=(0.5, 1)),
        ]
        if coins:
            kids.append(self.coin_pill("CoinsPill", (-30, -48)))
        return kids

    def screen(self, index, name, children, opaque=True):
        """A full-screen panel; an opaque one hides the showroom behind a backdrop."""
        panel = node(name, rect(stretch=True), [], ([backdrop()] if opaque else []) + list(children),
                     active=False)
        self.panels[index] = panel
        return panel


def menu_tile(name, caption, sub, pos, on_click, accent=RED, size=(290, 74)):
    """One entry of the home screen's menu column: caption, a line under it and a coloured edge."""
    w, h = size
    return node(name, rect(pos, size, (0, 0.5), (0, 0.5)), [image(CARD + "E6", True), button(on_click)], [
        box("Edge", accent, (0, 0), (8, h), (0, 0.5), (0, 0.5)),
        label("Caption", caption, 28, (28, 12), (w - 40, 34), WHITE, "MiddleLeft", (0, 0.5), (0, 0.5)),
        label("Sub", sub, 15, (28, -16), (w - 40, 22), MUTED, "MiddleLeft", (0, 0.5), (0, 0.5)),
        label("Arrow", ">", 30, (-18, 0), (30, 40), MUTED, "MiddleRight", (1, 0.5), (1, 0.5)),
    ])


def next_button(name, caption, on_click, sub=None, pos=(-40, 30)):
    """The bottom-right forward control of a screen in the race set-up flow."""
    extra = [label("Sub", sub, 16, (0, -28), (320, 22), "#D9FFE9")] if sub else []
    return fancy_button(name, caption, (320, 92), pos, GREEN, GREEN_DARK, on_click, (1, 0), (1, 0), 38,
                        extra, (0, 8) if sub else (0, 0))


def info_card(name, title, lines, pos, size=(360, 140), anchor=(0.5, 0.5)):
    """A plain card with a title and a wrapped line, for the screens whose content comes later."""
    w, h = size
    return box(name, PANEL + "E6", pos, size, anchor, anchor, children=[
        box("Accent", RED, (0, h / 2 - 3), (w, 6)),
        label("Title", title, 24, (0, h / 2 - 34), (w - 40, 34), WHITE),
        label("Body", lines, 20, (0, -18), (w - 50, h - 74), MUTED, "UpperCenter", wrap=True),
    ])


# ---- screen 0: home ----
def home_screen(m):
    avatar_frame, home_avatar = avatar("AvatarFrame", (-128, 0), 76)
    m.avatar_images.append(home_avatar)
    home_name = label("PlayerName", "NoName", 28, (52, 14), (220, 36), WHITE, "MiddleLeft", wrap="shrink")
    m.name_labels.append(home_name)
    profile_card = node("ProfileButton", rect((30, -44), (360, 92), (0, 1), (0, 1)),
                        [image(CARD + "E6", True), button([m.snd(), m.profile_op("OpenProfile", True)])],
                        [avatar_frame, home_name,
                         label("Edit", "Tap to edit profile", 17, (52, -18), (220, 30), MUTED, "MiddleLeft")])
    # Below the banner's strip at the top (see top_bar).
    logo = node("Logo", rect((0, -52), (420, 96), (0.5, 1), (0.5, 1)), [], [
        label("Redline", "REDLINE", 56, (0, 12), (420, 64), WHITE),
        box("Underline", RED, (0, -22), (230, 6)),
        label("Subtitle", "MOTORBIKE RACING", 16, (0, -38), (420, 22), MUTED),
    ])
    column = node("MenuColumn", rect((30, 10), (300, 380), (0, 0.5), (0, 0.5)), [], [
        menu_tile("GarageButton", "GARAGE", "Bikes and upgrades", (0, 135), m.go(GARAGE)),
        menu_tile("RiderButton", "RIDER", "Rider and helmet", (0, 45), m.go(RIDER), BLUE),
        menu_tile("StoreButton", "STORE", "Free coins", (0, -45), m.go(STORE), GOLD),
        menu_tile("SettingsButton", "SETTINGS", "Sound, steering, graphics", (0, -135), m.go(SETTINGS), MUTED),
    ])
    bike_name = outlined(label("BikeName", BIKE_TITLES[0], 30, (90, 118), (420, 40), WHITE, anchor=(0.5, 0)))
    bike_caption = outlined(label("BikeCaption", "YOUR BIKE", 15, (90, 92), (420, 22), GOLD, anchor=(0.5, 0)))
    m.showroom["fields"]["BikeNameText"] = ref(bike_name["components"][1])
    play = fancy_button("PlayButton", "PLAY", (360, 112), (-40, 34), RED, RED_DARK,
                        m.go(CAREER), (1, 0), (1, 0), 56, caption_pos=(0, 10),
                        extra=[label("Mode", "CAREER MODE", 17, (0, -36), (360, 24), "#FFD6D9")])
    quick = fancy_button("QuickPlayButton", "QUICK PLAY", (360, 70), (-40, 160), BLUE, CARD_EDGE,
                         [m.snd(), call(m.quick_obj, "UIManager", "EnableMainMenu")], (1, 0), (1, 0), 30)
    rate = fancy_button("RateButton", "RATE US", (180, 60), (30, 34), CARD, CARD_EDGE,
                        [m.snd(), m.nav("RateUs")], (0, 0), (0, 0), 22)
    exit_ = fancy_button("ExitButton", "EXIT", (130, 60), (226, 34), CARD, CARD_EDGE,
                         [m.snd("BackButtonSound"), m.nav("exit")], (0, 0), (0, 0), 22)
    return m.screen(HOME, "HomeScreen", [
        box("TopBar", BAR + "B0", (0, 0), (1280, 152), (0.5, 1), (0.5, 1)),
        profile_card, m.coin_pill("CoinsPill", (-30, -60)), logo, column, bike_caption, bike_name,
        play, quick, rate, exit_,
        label("Version", "v1.0", 14, (0, 8), (200, 20), MUTED, "LowerCenter", (0.5, 0), (0.5, 0)),
    ], opaque=False)


# ---- screen 1: career board ----
def career_screen(m):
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
        # The padlock sits in the tile's top-right corner, clear of the level number.
        lock = box("Lock", LOCK_ICON, (33, 31), (18, 14), children=[
            box("ShackleL", LOCK_ICON, (-6, 10), (3, 9)),
            box("ShackleR", LOCK_ICON, (6, 10), (3, 9)),
            box("ShackleTop", LOCK_ICON, (0, 14), (15, 3)),
            box("Keyhole", LOCKED, (0, 0), (3, 6)),
        ])
        d = box("Disabled", LOCKED, size=(size, size), children=[lock])
        num = label("Number", str(i + 1), 34, (0, 6), (size, 44))
        p = label("Progress", "Locked", 13, (0, -32), (size, 22), WHITE)
        tile = node("Tile", rect((0, 0), (size, size)), [image(TILE, True), button(
            [call(m.managers, "CareerManager", "LevelButton", i)])], [u, d, num, p])
        tiles.append(node("Level%d" % (i + 1), rect((x, y), (size + 14, size + 14)), [], [g, tile]))
        disabled.append(d)
        progress.append(p)
        glow.append(g)
        unlock.append(u)
    race = fancy_button("RaceButton", "RACE", (300, 88), (-40, 24), GREEN, GREEN_DARK,
                        [call(m.managers, "CareerManager", "SelectLevel")], (1, 0), (1, 0), 44)
    locked = label("LockedNotice", "", 19, (40, 84), (860, 30), WARN, "MiddleLeft", (0, 0), (0, 0), active=False)
    m.career["fields"].update({
        "DisabledImages": [ref(o) for o in disabled],
        "ProgressText": [ref(o["components"][1]) for o in progress],
        "GlowImage": [ref(o) for o in glow],
        "UnlockImage": [ref(o) for o in unlock],
        "SelectButton": ref(face_of(race)["components"][2]),
        "LockedText": ref(locked["components"][1]),
    })
    return m.screen(CAREER, "CareerScreen", m.top_bar("CAREER", m.back("SetScreen", HOME)) + [
        node("Board", rect((0, -8), (1180, 470)), [], tiles),
        locked,
        label("Hint", "Pick a level and press RACE. Win a level to unlock the next one.", 19,
              (40, 48), (800, 30), MUTED, "MiddleLeft", (0, 0), (0, 0)),
        race,
    ])


# ---- screen 2: garage ----
def bike_catalogue():
    """The garage's bikes from assets/content/bikes.json, in stored bike index order."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "assets", "content", "bikes.json"), encoding="utf-8") as f:
        bikes = json.load(f)["bikes"]
    assert [b["name"] for b in bikes] == BIKE_NAMES, "bikes.json lists the race scenes' bikes in their order"
    return bikes


def padlock(name, pos, colour=GOLD):
    return box(name, colour, pos, (20, 16), children=[
        box("ShackleL", colour, (-7, 11), (4, 10)), box("ShackleR", colour, (7, 11), (4, 10)),
        box("ShackleTop", colour, (0, 16), (18, 4)), box("Keyhole", CARD, (0, 0), (4, 7)),
    ])


def stat_bar(name, caption, top, pos):
    """One attribute bar of the garage: caption, a track and the fill its slider widens."""
    fill = node("Fill", {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
                         "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}, [image(GOLD)])
    slider = comp("Slider", {"minValue": 0, "maxValue": top, "wholeNumbers": True, "interactable": False,
                             "fillRect": ref(fill["components"][0])})
    # A bar is as tall as a finger (it is a slider, switched off); its track is the thin line.
    bar = node("Bar", rect((0, -14), (210, 48)), [slider], [box("Track", LOCKED, size=(210, 14), children=[fill])])
    return node(name, rect(pos, (210, 60)), [], [
        label("Caption", caption, 18, (0, 14), (210, 26), MUTED, "MiddleLeft"), bar]), slider


def garage_screen(m):
    bikes = bike_catalogue()
    g = m.garage = comp("GarageHandler")
    stands = m.bike_stands = [node3d("Stand%d" % i) for i in range(len(bikes))]
    for stand in stands:
        stand["active"] = False

    # The bike list: a tile per bike, its padlock and price while locked, a gold frame while shown.
    tiles, records = [], []
    for i, b in enumerate(bikes):
        # The second line reads OWNED; a locked bike's padlock and price cover it.
        owned_tag = label("Owned", "OWNED", 15, (22, -16), (120, 22), GREEN, "MiddleLeft", (0, 0.5), (0, 0.5))
        lock = box("Lock", CARD, (16, -16), (200, 26), (0, 0.5), (0, 0.5), children=[
            padlock("Padlock", (-88, -2), MUTED),
            coin_icon("Coin", (-62, 0), 16),
            label("Price", str(b["price"]), 18, (-50, 0), (120, 26), GOLD, "MiddleLeft", (0.5, 0.5), (0, 0.5)),
        ])
        glow_ = node("Highlight", rect(stretch=True), [], [
            box("Top", GOLD, (0, 35), (250, 4)), box("Bottom", GOLD, (0, -35), (250, 4)),
            box("Left", GOLD, (-123, 0), (4, 74)), box("Right", GOLD, (123, 0), (4, 74)),
            box("Edge", RED, (-115, 0), (8, 66)),
        ], active=False)
        tile = node("Bike%d" % i, rect((0, 184 - i * 92), (250, 74)), [image(CARD, True), button(
            [m.snd(), call(m.managers, "GarageHandler", "ChangeCurrntBike", i)])], [
            label("Name", BIKE_TITLES[i], 22, (22, 12), (220, 32), WHITE, "MiddleLeft", (0, 0.5), (0, 0.5)),
            owned_tag, lock, glow_])
        tiles.append(tile)
        records.append({
            "SpeedValue": b["speed"], "BreakingValue": b["braking"], "HandlingValue": b["handling"],
            "TorqueValue": b["torque"], "LockedStatus": 1 if b["owned"] else 0,
            "BikeModel": ref(stands[i]), "LockImage": ref(lock), "SelectedBikeImage": ref(glow_),
            "BikeName": BIKE_TITLES[i], "BikePrice": b["price"], "UpgradePrice": b["upgradePrice"],
            "MaxSpeed": b["maxSpeed"], "MaxBreaking": b["maxBraking"], "MaxHandling": b["maxHandling"],
            "MaxTorque": b["maxTorque"], "SpeedLevel": 1, "BreakingLevel": 1, "handlingLevel": 1,
            "TorqueLevel": 1, "CurrentTire": 0, "CurrentRim": 0, "CurrentBikeSkin": 0,
            "BikeUnlockAdtext": "FREE WITH A VIDEO"})
    bike_list = node("BikeList", rect((30, -14), (250, 460), (0, 0.5), (0, 0.5)), [], tiles)

    # The shown bike's name and lock state, over the showroom's upper right, clear of the bike and
    # its rider on the turntable.
    name = label("BikeName", BIKE_TITLES[0], 38, (-40, -156), (440, 56), WHITE, "MiddleRight", (1, 1), (1, 0.5))
    lock_state = label("LockStatus", "UnLocked", 18, (0, 0), (120, 30), MUTED)
    heading = node("Heading", rect((-40, -196), (160, 30), (1, 1), (1, 0.5)), [], [
        box("DotL", RED, (-70, 0), (8, 8), rotation=45), lock_state, box("DotR", RED, (70, 0), (8, 8), rotation=45)])
    # The list and the heading make way for the upgrade panel while it is open.
    showcase = node("Showcase", rect(stretch=True), [comp("MenuPanel", {})], [bike_list, name, heading])

    # The four bars, each slider's range the largest maximum of the catalogue.
    tops = {k: max(b[k] for b in bikes) for k in ("maxSpeed", "maxBraking", "maxHandling", "maxTorque")}
    help_button = node("HelpButton", rect((-8, -12), (48, 48), (1, 1), (1, 1)), [image(TILE, True), button(
        [m.snd(), call(m.managers, "GarageHandler", "ShowWarningPnl")])], [label("Q", "?", 26, box=(48, 48))])
    speed_bar, speed_slider = stat_bar("Speed", "TOP SPEED", tops["maxSpeed"], (-115, 30))
    speed = label("SpeedText", "%dKm/h" % bikes[0]["speed"], 20, (0, 14), (210, 26), GOLD, "MiddleRight")
    speed_bar["children"].append(speed)
    braking_bar, braking_slider = stat_bar("Braking", "BRAKING", tops["maxBraking"], (115, 30))
    handling_bar, handling_slider = stat_bar("Handling", "HANDLING", tops["maxHandling"], (-115, -40))
    torque_bar, torque_slider = stat_bar("Torque", "TORQUE", tops["maxTorque"], (115, -40))
    stats = box("Stats", PANEL + "E6", (-100, 24), (500, 160), (0.5, 0), (0.5, 0), children=[
        box("Accent", RED, (0, 77), (500, 6)), speed_bar, braking_bar, handling_bar, torque_bar, help_button])
    bike_image = stats["components"][1]

    # What the player can do with the shown bike: buy it (or have it free with a video), or upgrade
    # and ride it.
    price = label("Price", "0", 24, (-26, -22), (120, 30), "#3A2A00", "MiddleLeft", (0.5, 0.5), (0, 0.5))
    unlock = fancy_button("UnlockButton", "UNLOCK", (320, 92), (-40, 30), GOLD, GOLD_DARK,
                          [call(m.managers, "GarageHandler", "UnlockBike")], (1, 0), (1, 0), 36,
                          [coin_icon("Coin", (-44, -22), 22), price], (0, 12))
    for caption in face_of(unlock)["children"][:1]:
        caption["components"][1]["fields"]["color"] = "#3A2A00"
    free = fancy_button("FreeUnlockButton", "FREE WITH A VIDEO", (320, 60), (0, 12), CARD, CARD_EDGE,
                        [m.snd(), call(m.managers, "StoreManager", "UnlockByAdButton")], (0.5, 1), (0.5, 0), 22)
    unlock["children"].append(free)
    show_stored = call_self("Showroom", "ShowStoredBike")  # the stage is built later
    m.stage_bindings = [show_stored]
    select = next_button("SelectButton", "SELECT", [
        m.snd(), call(m.managers, "GarageHandler", "SelectBike"), show_stored, m.nav("HelmetScreen")],
        "CHOOSE HELMET")
    upgrade = fancy_button("UpgradeButton", "UPGRADE", (320, 60), (0, 12), BLUE, "#1F4FA0", [
        call(m.managers, "GarageHandler", "UpgradeButton"), call(showcase, "MenuPanel", "Close")],
        (0.5, 1), (0.5, 0), 26)
    select["children"].append(upgrade)

    # The upgrade panel: a row per attribute with its step, price and button; the bars stay in view.
    rows, buttons, prices = [], {}, {}
    for j, (key, operation, caption, step) in enumerate([("Speed", "SpeedUpgrade", "TOP SPEED", "+2 Km/h a step"),
                                                         ("Braking", "BreakingUpgrade", "BRAKING", "+1 a step"),
                                                         ("Handling", "HandlingUpgrade", "HANDLING", "+1 a step"),
                                                         ("Torque", "TorqueUpgrade", "TORQUE", "+1 a step")]):
        cost = label("Price", "0", 20, (4, -15), (70, 26), WHITE, "MiddleLeft", (0.5, 0.5), (0, 0.5))
        go = fancy_button("Upgrade", "UPGRADE", (160, 74), (-12, 0), GREEN, GREEN_DARK,
                          [call(m.managers, "GarageHandler", operation)], (1, 0.5), (1, 0.5), 20,
                          [coin_icon("Coin", (-12, -15), 16), cost], (0, 12))
        rows.append(box(key + "Row", TILE, (0, 140 - j * 96), (400, 84), children=[
            label("Caption", caption, 22, (18, 14), (210, 30), WHITE, "MiddleLeft", (0, 0.5), (0, 0.5)),
            label("Step", step, 15, (18, -16), (210, 22), MUTED, "MiddleLeft", (0, 0.5), (0, 0.5)), go]))
        buttons[key] = face_of(go)["components"][2]
        prices[key] = cost["components"][1]
    done = fancy_button("CloseButton", "DONE", (400, 64), (0, -240), CARD, CARD_EDGE, [
        m.snd("BackButtonSound"), call(m.managers, "GarageHandler", "DeactiveUpgradePnl"),
        call(showcase, "MenuPanel", "Open")], caption_size=26)
    upgrade_card = card("Card", (440, 580), "UPGRADES", rows + [
        label("Hint", "Every step of this bike costs the same", 16, (0, 222), (400, 24), MUTED), done],
        (-30, 18), 32, (1, 0), (1, 0))
    upgrade_panel = node("UpgradePnll", {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                         "anchoredPosition": [0, -56], "sizeDelta": [0, -112]},
                         [], [upgrade_card], active=False)

    warning = dim_overlay("WarningPnl", [card("Card", (600, 320), "HOW UPGRADES WORK", [
        label("Body", "TOP SPEED is your bike's limit on the track: every step adds 2 Km/h. HANDLING is "
              "its grip in the bends: every step takes them faster. Braking and torque show the "
              "bike's class. Each step of a bike costs the same coins.",
              20, (0, 10), (540, 130), MUTED, "UpperCenter", wrap=True),
        fancy_button("OkButton", "OK", (200, 64), (0, -110), GREEN, GREEN_DARK,
                     [m.snd("CrossButtonSound"), call(m.managers, "GarageHandler", "HideWarninngPnl")],
                     caption_size=28),
    ])])

    g["fields"].update({
        "_playerProfileHandler": ref(m.profile),
        "speedBar": ref(speed_slider), "handlingBar": ref(handling_slider),
        "breakingBar": ref(braking_slider), "torqueBar": ref(torque_slider),
        "bikeAttributes": records,
        "SelectBikeButton": ref(select), "UnlockBikeButton": ref(unlock), "UpgradeBikeButton": ref(upgrade),
        "BikeName": ref(name["components"][1]), "LockStatus": ref(lock_state["components"][1]),
        "PriceText": ref(price["components"][1]),
        "currentBike": 0, "selectedBike": 0, "CurrentSelectedBike": 0,
        "UpgradePnll": ref(upgrade_panel),
        "SpeedPriceText": ref(prices["Speed"]), "HandlingPriceText": ref(prices["Handling"]),
        "breakingpriceText": ref(prices["Braking"]), "torquePriceText": ref(prices["Torque"]),
        "BikeImage": ref(bike_image), "speedText": ref(speed["components"][1]),
        "SpeedUpgradeButton": ref(buttons["Speed"]), "BrakingUpgrade": ref(buttons["Braking"]),
        "torqueUpgrade": ref(buttons["Torque"]), "handlingUpgrade": ref(buttons["Handling"]),
        "WarningObject": ref(warning),
    })
    # Leaving the garage puts the bike that races back on the turntable.
    back = [m.snd("BackButtonSound"), call(m.managers, "GarageHandler", "ShowSelectedBike"), m.nav("SetScreen", HOME)]
    panel = m.screen(GARAGE, "GarageScreen", m.top_bar("GARAGE", back) + [
        showcase, stats, unlock, select, upgrade_panel, warning,
    ], opaque=False)
    # However the garage is left (back, the coin total's "+", GET COINS), its upgrade view closes.
    panel["components"].append(comp("MenuPanel", {"onHide": [call(m.managers, "GarageHandler", "DeactiveUpgradePnl"),
                                                             call(showcase, "MenuPanel", "Open")]}))
    return panel


# ---- screen 3: settings ----
def switch_row(m, name, caption, key, is_music, y):
    """A sound or music switch (a SoundManager): `OFF` shows while the setting is on and switches
    it off when pressed; `ON` shows while it is off and switches it on."""
    on_state = node("OFF", rect((0, 0), (130, 56)), [image(GREEN, True), button(
        [call_self("SoundManager", "ONButton", key)])], [
        label("State", "ON", 24, (-22, 0), (70, 56)),
        box("Knob", WHITE, (37, 0), (48, 44)),
    ])
    off_state = node("ON", rect((0, 0), (130, 56)), [image(LOCKED, True), button(
        [call_self("SoundManager", "OFFButton", key), m.snd()])], [
        label("State", "OFF", 24, (22, 0), (70, 56), MUTED),
        box("Knob", MUTED, (-37, 0), (48, 44)),
    ], active=False)
    switch = node("Switch", rect((-24, 0), (130, 56), (1, 0.5), (1, 0.5)), [comp("SoundManager", {
        "ON": ref(off_state), "OFF": ref(on_state), "isMusic": is_music})], [on_state, off_state])
    for state in (on_state, off_state):
        for binding in state["components"][2]["fields"]["onClick"]:
            if binding["target"] is None:
                binding["target"] = ref(switch)
    return box(name, CARD, (0, y), (340, 80), children=[
        label("Caption", caption, 24, (20, 0), (200, 40), WHITE, "MiddleLeft", (0, 0.5), (0, 0.5)),
        switch,
    ])


def call_self(component, operation, arg=None):
    """A binding whose target is filled in once its object exists."""
    b = {"target": None, "component": component, "operation": operation}
    if arg is not None:
        b["arg"] = arg
    return b


def option(name, caption, sub, pos, size, on_click, mark_name):
    """A choice on the settings screen; its mark (a gold frame and a tick) shows it is chosen."""
    w, h = size
    mark = node(mark_name, rect(stretch=True), [], [
        box("Top", GOLD, (0, h / 2 - 2), (w, 4)), box("Bottom", GOLD, (0, -h / 2 + 2), (w, 4)),
        box("Left", GOLD, (-w / 2 + 2, 0), (4, h)), box("Right", GOLD, (w / 2 - 2, 0), (4, h)),
        box("Tick", GOLD, (-16, 16), (24, 24), (1, 0), (0.5, 0.5), [label("V", "OK", 11, box=(24, 24), color=BG)]),
    ], active=False)
    kids = [label("Caption", caption, 24, (0, 10 if sub else 0), (w - 20, 32))]
    if sub:
        kids.append(label("Sub", sub, 16, (0, -18), (w - 20, 22), MUTED))
    return node(name, rect(pos, size), [image(TILE, True), button(on_click)], kids + [mark]), mark


def settings_screen(m):
    audio = card("AudioCard", (380, 400), "AUDIO", [
        switch_row(m, "SoundRow", "SOUND FX", 1, False, 60),
        switch_row(m, "MusicRow", "MUSIC", 2, True, -40),
        label("Note", "The same switches are on the race's pause screen.", 15, (0, -140), (340, 40), MUTED,
              wrap=True),
    ], (-410, 2))
    buttons, button_mark = option("ButtonsOption", "BUTTONS", "Steer with on-screen arrows", (0, 50), (320, 100),
                                  [call_self("Setting_Manager", "ControlBtn", 0)], "Selected")
    tilt, tilt_mark = option("TiltOption", "TILT", "Steer by tilting the phone", (0, -70), (320, 100),
                             [call_self("Setting_Manager", "ControlBtn", 1)], "Selected")
    steering = card("SteeringCard", (380, 400), "STEERING", [buttons, tilt], (0, 2))
    tiers, marks = [], []
    for tier, (caption, sub) in enumerate([("LOW", "Fastest"), ("MEDIUM", "Effects"),
                                           ("HIGH", "Far view"), ("ULTRA", "Crowds too")], 1):
        o, mk = option("Quality%d" % tier, caption, sub, (0, 100 - (tier - 1) * 74), (320, 64),
                       [call_self("Setting_Manager", "QualityBtn", tier)], "Selected")
        # Small options: caption and line side by side.
        o["children"][0]["components"][0]["fields"].update(
            {"anchoredPosition": [-70, 0], "sizeDelta": [150, 32]})
        o["children"][1]["components"][0]["fields"].update(
            {"anchoredPosition": [70, 0], "sizeDelta": [170, 22]})
        tiers.append(o)
        marks.append(mk)
    graphics = card("GraphicsCard", (380, 400), "GRAPHICS", tiers, (410, 2))
    settings = comp("Setting_Manager", {"TiltImgae": ref(tilt_mark), "ButtonImage": ref(button_mark),
                                        "QualityMarks": [ref(mk) for mk in marks], "Quality": ref(m.quality)})
    links = [
        fancy_button("HelpButton", "HOW TO PLAY", (240, 60), (-130, 30), CARD, CARD_EDGE, m.go(HELP),
                     (0.5, 0), (0.5, 0), 22),
        fancy_button("AboutButton", "ABOUT", (240, 60), (130, 30), CARD, CARD_EDGE, m.go(ABOUT),
                     (0.5, 0), (0.5, 0), 22),
    ]
    panel = m.screen(SETTINGS, "SettingsScreen", m.top_bar("SETTINGS", m.back(), coins=False) +
                     [audio, steering, graphics] + links)
    panel["components"].append(settings)
    for o in [buttons, tilt] + tiers:
        for binding in o["components"][2]["fields"]["onClick"]:
            if binding["target"] is None:
                binding["target"] = ref(panel)
    return panel


# ---- screen 4: store ----
def store_screen(m):
    watch = fancy_button("WatchButton", "WATCH", (240, 72), (0, -120), GREEN, GREEN_DARK,
                         [m.snd(), call(m.managers, "StoreManager", "ShowRewardedAd")], caption_size=32)
    m.store["fields"]["DoubleRewardButton"] = ref(face_of(watch)["components"][2])
    free = card("FreeCoinsCard", (420, 400), "FREE COINS", [
        coin_icon("Coin", (-80, 40), 64),
        label("Amount", "+50", 60, (70, 40), (200, 80), GOLD, "MiddleLeft"),
        label("Body", "Watch a short video and the coins are yours.", 19, (0, -44), (360, 50), MUTED, wrap=True),
        watch,
    ], (-230, 0))
    earn = card("EarnCard", (420, 400), "WIN RACES", [
        label("Trophy", "1ST", 64, (0, 40), (300, 80), GOLD),
        label("Body", "Win your furthest level to earn its prize, and double it with a video.", 19, (0, -44),
              (360, 60), MUTED, wrap=True),
        fancy_button("CareerButton", "TO THE CAREER", (280, 72), (0, -120), RED, RED_DARK, m.go(CAREER),
                     caption_size=26),
    ], (230, 0))
    return m.screen(STORE, "StoreScreen", m.top_bar("STORE", m.back()) + [free, earn])


# ---- screen 5: how to play ----
def help_screen(m):
    cards = []
    for i, (title, body) in enumerate([
            ("RIDE", "Hold the right pedal to open the throttle; the left pedal brakes and, when stopped, reverses."),
            ("STEER", "Tap the arrows, or tilt the phone (Settings > Steering). Lean into the bends."),
            ("BOOST", "Press NITRO on a straight for a burst of speed. Mind the next bend."),
            ("WIN", "Finish first on your furthest level to earn coins and unlock the next one.")]):
        cards.append(info_card("Card%d" % i, title, body, (-285 + (i % 2) * 570, 90 - (i // 2) * 200),
                               (540, 170)))
    cards.append(label("Keys", "On a computer: the arrow keys or WASD ride and steer, Shift boosts.", 18,
                       (0, 40), (900, 30), MUTED, anchor=(0.5, 0)))
    return m.screen(HELP, "HelpScreen", m.top_bar("HOW TO PLAY", m.back("SetScreen", SETTINGS), coins=False) + cards)


# ---- screens 6 and 8: the wardrobe's riders and helmets ----
# By rider index: name, price, leathers (the race scenes' rider looks have the same colours).
RIDERS = [("ACE", 0, [0.86, 0.1, 0.1, 1]), ("BLAZE", 150, [0.97, 0.5, 0.05, 1]),
          ("NOVA", 250, [0.1, 0.35, 0.9, 1]), ("VIPER", 400, [0.1, 0.65, 0.25, 1]),
          ("STORM", 600, [0.55, 0.2, 0.85, 1])]
# By helmet index: name, price, shape (the helmet model's look), shell, stripe, detail; as the bike
# templates' rider models wear them.
HELMETS = [("CLASSIC", 0, 0, [0.95, 0.95, 0.95, 1], [0.86, 0.1, 0.1, 1], [0.08, 0.08, 0.1, 1]),
           ("RACER", 100, 1, [0.98, 0.8, 0.1, 1], [0.08, 0.08, 0.1, 1], [0.86, 0.1, 0.1, 1]),
           ("MOTOCROSS", 150, 2, [0.25, 0.8, 0.3, 1], [0.95, 0.95, 0.95, 1], [0.1, 0.1, 0.12, 1]),
           ("ROCKET", 200, 3, [0.9, 0.2, 0.55, 1], [0.95, 0.95, 0.95, 1], [0.08, 0.08, 0.1, 1]),
           ("RETRO", 350, 4, [0.9, 0.85, 0.7, 1], [0.45, 0.28, 0.15, 1], [0.35, 0.2, 0.1, 1])]
RIDER_PANEL_SHADE = 0.32  # the leathers' panels, as the race look's grey panels under its colour


def helmet_model(name, index, position=(0, 0, 0), scale=(1, 1, 1)):
    _, _, look, shell, stripe, detail = HELMETS[index]
    o = node3d(name, position, scale=scale, comps=[comp("ProceduralModel", {
        "kind": "Helmet", "look": look, "primaryColor": detail, "secondaryColor": stripe, "accentColor": shell})])
    o["active"] = False
    return o


def rider_model(index):
    """A rider sitting on the showroom's bike, bare-headed, with one helmet model per helmet."""
    _, _, suit = RIDERS[index]
    panel = [c * RIDER_PANEL_SHADE for c in suit[:3]] + [1]
    helmets = [helmet_model("Helmet%d" % h, h, (0, 1.36, 0.23)) for h in range(len(HELMETS))]
    # Sparks in the rider's colour rising round the bike while the rider is shown.
    stars = node3d("Stars", (0, 0.1, 0), (-90, 0, 0), comps=[comp("ParticleSystem", {
        "main": {"startLifetime": 1.8, "startSpeed": 0.8, "startSize": 0.11, "startColor": suit[:3] + [0.9],
                 "maxParticles": 80, "endSizeMultiplier": 0.2, "endAlphaMultiplier": 0},
        "emission": {"enabled": True, "rateOverTime": 30},
        "shape": {"shapeType": "Cone", "angle": 8, "radius": 1.2}})])
    stars["active"] = False
    o = node3d("Rider%d" % index, comps=[comp("ProceduralModel", {
        "kind": "Rider", "look": 1, "primaryColor": suit, "secondaryColor": panel,
        "accentColor": [0.9, 0.9, 0.9, 1]})], children=helmets + [stars])
    o["active"] = False
    return o, helmets, stars


def shelf_controls(m, title, back_click, component, count, next_sub):
    """A rider or helmet screen's widgets: the browse arrows, the shown item's name and padlocks,
    the select button (forward) and the purchase button with its price, at the same place."""
    def shelf(operation):
        return call_self(component, operation)  # the screen's panel, once it exists

    def arrow(name, caption, x, operation):
        return fancy_button(name, caption, (96, 120), (x, 10), CARD + "E6", CARD_EDGE,
                            [m.snd(), shelf(operation), shelf("OnMovementEnd")], caption_size=56)

    def corner_button(name, colour, shade, on_click, children, active=True):
        # The whole raised button is the control, so hiding it hides its edge too.
        face = box("Face", colour, (0, 4), (320, 84), children=children)
        return node(name, rect((-40, 30), (320, 92), (1, 0), (1, 0)), [image(shade, True), button(on_click)], [face],
                    active)

    name = outlined(label("ItemName", "", 40, (90, 140), (420, 50), WHITE, anchor=(0.5, 0)))
    caption = outlined(label("ItemCaption", title, 15, (90, 110), (420, 22), GOLD, anchor=(0.5, 0)))
    select = corner_button("SelectButton", GREEN, GREEN_DARK, [shelf("NextButton")], [
        label("Caption", "NEXT", 38, (0, 8), (320, 50)), label("Sub", next_sub, 16, (0, -28), (320, 22), "#D9FFE9")])
    price = label("Price", "0", 30, (40, -22), (160, 36), GOLD, "MiddleLeft")
    purchase = corner_button("PurchaseButton", GOLD, GOLD_DARK, [shelf("UnlockWeapon")], [
        label("Caption", "BUY", 38, (0, 14), (320, 46), BG),
        box("CoinPlate", BG + "C0", (0, -22), (170, 38), children=[coin_icon("Coin", (-60, 0), 26)]), price,
    ], active=False)
    left = arrow("LeftButton", "<", -560, "LeftBtn")
    right = arrow("RightButton", ">", 560, "RightBtn")
    # A locked item's padlock, left of its name.
    locks = []
    for i in range(count):
        locks.append(box("Padlock%d" % i, GOLD, (-150, 140), (40, 32), (0.5, 0), children=[
            box("ShackleL", GOLD, (-13, 22), (6, 16)), box("ShackleR", GOLD, (13, 22), (6, 16)),
            box("ShackleTop", GOLD, (0, 30), (32, 6)), box("Keyhole", BG, (0, 0), (6, 14)),
        ], active=False))
    fields = {
        "playerProfileHandler": ref(m.profile), "CurrentCharacter": 0,
        "SelectButton": ref(select["components"][2]), "PurchaseButton": ref(purchase["components"][2]),
        "PriceText": ref(price["components"][1]), "PlayerName": ref(name["components"][1]), "CurrentHelmet": 0,
        "WarningObject": None, "LeftButton": ref(left), "RightButton": ref(right), "Previousid": 0,
    }
    widgets = m.top_bar(title, back_click) + [caption, name] + locks + [left, right, select, purchase]
    return widgets, fields, locks


def shelf_screen(m, index, name, widgets, manager):
    panel = m.screen(index, name, widgets, opaque=False)
    panel["components"].append(manager)
    # The not-enough-coins panel is the menu's overlay, built after the screens.
    m.__dict__.setdefault("shelves", []).append(manager)

    def target_panel(o):
        for c in o.get("components", []):
            for binding in c["fields"].get("onClick", []):
                if binding["target"] is None:
                    binding["target"] = ref(panel)
        for kid in o.get("children", []):
            target_panel(kid)
    target_panel(panel)
    return panel


# ---- screen 6: rider ----
def rider_screen(m):
    widgets, fields, locks = shelf_controls(m, "RIDER", m.back(), "CharacterManager", len(RIDERS), "READY TO RACE")
    models = [rider_model(i) for i in range(len(RIDERS))]
    m.rider_models = [o for o, _, _ in models]
    specs = []
    for i, ((title, price, _), (model, helmets, stars)) in enumerate(zip(RIDERS, models)):
        specs.append({"CharacterName": title, "Price": price, "CharacterModel": ref(model),
                      "LockStatus": 1 if price == 0 else 0, "LockImage": ref(locks[i]),
                      "Helmets": [ref(h) for h in helmets], "StarParticle": ref(stars["components"][0])})
    fields.update({"_CharacteSpecification": specs, "Particals": None})
    # The shown rider sits on the showroom's bike (filled in by the showroom).
    m.rider_screen_manager = comp("CharacterManager", fields)
    return shelf_screen(m, RIDER, "RiderScreen", widgets, m.rider_screen_manager)


# ---- screen 7: about ----
def about_screen(m):
    return m.screen(ABOUT, "AboutScreen", m.top_bar("ABOUT", m.back("SetScreen", SETTINGS), coins=False) + [
        label("Redline", "REDLINE", 90, (0, 90), (900, 110), WHITE),
        box("Underline", RED, (0, 30), (360, 8)),
        label("Subtitle", "MOTORBIKE RACING  -  VERSION 1.0", 22, (0, -10), (900, 36), MUTED),
        label("Body", "40 levels on 4 circuits against up to 5 rivals. Built with SDL2, Filament, Bullet, "
              "OpenAL Soft, SQLite and Dear ImGui.", 19, (0, -90), (760, 70), MUTED, wrap=True),
    ])


# ---- screen 8: helmet ----
def helmet_screen(m):
    widgets, fields, locks = shelf_controls(m, "HELMET", m.back("HelmetBackButton"), "HelmetManager", len(HELMETS),
                                            "CHOOSE RIDER")
    # Shown large on the display stand beside the bike (placed by the showroom).
    m.helmet_models = [helmet_model("Helmet%d" % i, i, scale=(2.2, 2.2, 2.2)) for i in range(len(HELMETS))]
    specs = [{"CharacterName": title, "Price": price, "CharacterModel": ref(model),
              "LockStatus": 1 if price == 0 else 0, "LockImage": ref(lock)}
             for (title, price, *_), model, lock in zip(HELMETS, m.helmet_models, locks)]
    fields["_CharacteSpecification"] = specs
    return shelf_screen(m, HELMET, "HelmetScreen", widgets, comp("HelmetManager", fields))


# ---- screen 9: the end of the race set-up ----
def ready_screen(m):
    return m.screen(READY, "ReadyScreen", m.top_bar("READY TO RACE", m.back("SetScreen", RIDER)) + [
        info_card("SetUp", "ALL SET", "Your bike, helmet and rider go into every career race. "
                  "Pick a level to race.", (40, 0), (380, 170), (0, 0.5)),
        next_button("NextButton", "CHOOSE LEVEL", m.go(CAREER), "CAREER MODE"),
    ], opaque=False)


# ---- overlays ----
def overlays(m):
    not_enough = dim_overlay("NotEnoughCoinsPnl", [card("Card", (560, 340), "NOT ENOUGH COINS", [
        coin_icon("Coin", (0, 40), 48),
        label("Body", "Win races or watch a video for free coins.", 22, (0, -20), (520, 40), MUTED),
        fancy_button("OkButton", "OK", (200, 64), (-115, -110), CARD, CARD_EDGE,
                     [m.snd("CrossButtonSound"), call_self("MenuPanel", "Close")], caption_size=28),
        fancy_button("GetCoinsButton", "GET COINS", (200, 64), (115, -110), GREEN, GREEN_DARK,
                     [call_self("MenuPanel", "Close")] + m.go(STORE), caption_size=26),
    ])], comps=[comp("MenuPanel", {})])
    for frame in not_enough["children"][0]["children"][-2:]:
        for binding in face_of(frame)["components"][2]["fields"]["onClick"]:
            if binding["target"] is None:
                binding["target"] = ref(not_enough)

    sign_up = dim_overlay("SignUpRewardPnl", [card("Card", (580, 360), "WELCOME, RIDER!", [
        label("Body", "Here are %d coins to start your career." % SIGN_UP_REWARD, 22, (0, 50), (540, 40),
              MUTED),
        # The coin stands left of the amount, clear of its first digit.
        coin_icon("Coin", (-62, -14), 44),
        label("Amount", str(SIGN_UP_REWARD), 48, (76, -14), (200, 60), GOLD, "MiddleLeft"),
        fancy_button("ClaimButton", "CLAIM %d" % SIGN_UP_REWARD, (300, 76), (0, -112), GREEN, GREEN_DARK,
                     [m.snd("BuySuccessSound"), m.profile_op("ClaimSignUpReward")], caption_size=32),
    ])])

    profile_frame, profile_avatar = avatar("AvatarFrame", (-210, 24), 150)
    m.avatar_images.append(profile_avatar)
    name_input = name_field((110, 24), (380, 66), BG)  # on the card
    name_hint = label("NameHint", "Shown to your rivals on the track", 16, (110, -24), (380, 24), MUTED,
                      "MiddleLeft")
    profile = dim_overlay("ProfilePnl", [card("Card", (720, 420), "RIDER PROFILE", [
        profile_frame,
        fancy_button("ChangeAvatar", "CHANGE AVATAR", (200, 56), (-210, -100), CARD, CARD_EDGE,
                     [m.snd(), m.profile_op("OpenAvatarPnl", True)], caption_size=20),
        label("NameLabel", "YOUR NAME", 18, (110, 78), (380, 26), MUTED, "MiddleLeft"),
        name_input,
        name_hint,
        fancy_button("SaveButton", "SAVE", (380, 70), (110, -100), GREEN, GREEN_DARK,
                     [m.snd(), m.profile_op("ConfirmProfile")], caption_size=32),
        close_button([m.snd("CrossButtonSound"), m.profile_op("OpenProfile", False)]),
    ])])

    choices = []
    for i, colour in enumerate(AVATAR_COLOURS):
        x = (i - (len(AVATAR_COLOURS) - 1) / 2) * 124
        face = box("Face", colour, size=(104, 104), children=helmet(104))
        choices.append(node("Avatar%d" % i, rect((x, -20), (112, 112)), [image(GOLD_DARK, True), button(
            [m.snd("CrossButtonSound"), m.profile_op("SetPlayerAvatar", i), m.profile_op("OpenAvatarPnl", False)])],
            [face]))
    chooser = dim_overlay("AvatarChoosePnl", [card("Card", (820, 330), "CHOOSE YOUR AVATAR", choices + [
        label("Hint", "Tap a rider to wear it on your profile", 18, (0, -118), (700, 30), MUTED),
        close_button([m.snd("CrossButtonSound"), m.profile_op("OpenAvatarPnl", False)]),
    ])])

    loading = node("LoadingScreen", rect(stretch=True), [image(BG, True)], [
        label("Title", "REDLINE", 90, (0, 60), (900, 120), WHITE),
        box("Underline", RED, (0, 0), (360, 8)),
        label("Text", "LOADING RACE...", 26, (0, -50), (600, 40), MUTED),
        box("Track", CARD, (0, -100), (420, 10), children=[box("Fill", RED, (-60, 0), (300, 10))]),
    ], active=False)

    notice_text = label("Text", "", 19, (0, 0), (640, 56), WHITE, wrap=True)
    notice = box("RateUsNotice", BAR + "F2", (30, -160), (680, 64), (0.5, 1), (0.5, 1),
                 children=[box("Edge", GOLD, (0, 0), (6, 64), (0, 0.5), (0, 0.5)), notice_text], active=False)

    m.profile["fields"].update({
        "AvatarChoosePnl": ref(chooser),
        "ProfilePnl": ref(profile),
        "NameInput": ref(name_input["components"][2]),
        "SignUpRewardPnl": ref(sign_up),
        "NotEnoughCoinsPnl": ref(not_enough),
        "NameHintText": ref(name_hint["components"][1]),
    })
    m.career["fields"]["LoadingScreen"] = ref(loading)
    m.navigator["fields"].update({"RateUsNotice": ref(notice), "RateUsNoticeText": ref(notice_text["components"][1])})
    m.overlays = [profile, sign_up, chooser, not_enough, notice, loading]


# ---- the 3-D showroom behind the screens ----
def lit(color, roughness=0.5, metallic=0.0):
    return {"shader": "Lit", "color": color, "roughness": roughness, "metallic": metallic}


def glow(color):
    return {"shader": "Unlit", "color": color}


def shape(name, primitive, material, position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1), shadows=True):
    return node3d(name, position, rotation, scale, [
        comp("MeshFilter", {"sharedMesh": primitive}),
        comp("MeshRenderer", {"sharedMaterial": material, "shadowCastingMode": "On" if shadows else "Off",
                              "receiveShadows": True}),
    ])


def light(name, kind, color, intensity, position, rotation=(0, 0, 0), range_=10, angle=30, shadows="None"):
    return node3d(name, position, rotation, comps=[comp("Light", {
        "type": kind, "color": color, "intensity": intensity, "range": range_, "spotAngle": angle,
        "shadows": shadows})])


def showroom(m):
    """The stage: a dark floor, a turntable with a glowing rim, a back wall with light strips, a key
    light with shadows and two coloured rim lights, and the camera looking at the bike from the front
    right, framed so the bike stands clear of the home screen's menu column."""
    stands = getattr(m, "bike_stands", [])
    # The rider screen's riders sit on the bike: they stand where the bike stands and turn with it.
    bike_set_pos = node3d("BikeSetPos", (0, 0.08, 0), children=stands + getattr(m, "rider_models", []))
    if hasattr(m, "rider_screen_manager"):
        m.rider_screen_manager["fields"]["CharacterPostion"] = ref(bike_set_pos)
    # A soft dark patch under the bike, turning with it, in place of a shadow map: the sun's
    # shadows cost the menu as much as the rest of its frame on a software GPU.
    contact = shape("ContactShadow", "Cylinder", {"shader": "TransparentVertexColor", "color": [0, 0, 0, 0.5]},
                    (0, 0.0825, 0), scale=(0.75, 0.001, 2.3), shadows=False)
    turntable = node3d("Turntable", (0, 0, 0), (0, 20, 0), children=[
        shape("Disc", "Cylinder", lit([0.16, 0.17, 0.2, 1], 0.35, 0.6), (0, 0.04, 0), scale=(2.9, 0.04, 2.9)),
        shape("Top", "Cylinder", lit([0.09, 0.1, 0.12, 1], 0.8), (0, 0.081, 0), scale=(2.7, 0.002, 2.7)),
        shape("Stripe", "Cube", glow([0.9, 0.22, 0.27, 1]), (0, 0.083, 0), scale=(2.6, 0.002, 0.05),
              shadows=False),
        contact,
        bike_set_pos,
    ])
    # A sideways drag turns the turntable round (it eases back once let go); the garage moves the
    # whole stand, rim and all, between its two markers.
    spinner = node3d("Drag", (0, 0, 0), (0, 180, 0), comps=[comp("SmoothgRotation", {"newRotation1": 180})],
                     children=[turntable])
    bike_parent = node3d("BikeParent", children=[
        shape("Rim", "Cylinder", glow([0.9, 0.22, 0.27, 1]), (0, 0.01, 0), scale=(3.04, 0.01, 3.04), shadows=False),
        spinner])
    original = node3d("OriginalBikesPosition")
    upgrade_spot = node3d("UpgradePosition", (-1.15, 0, 0.1))
    stage = [
        shape("Floor", "Plane", lit([0.05, 0.06, 0.08, 1], 0.6), (0, 0, 0), scale=(6, 1, 6)),
        bike_parent, original, upgrade_spot,
        shape("BackWall", "Cube", lit([0.07, 0.08, 0.11, 1], 0.9), (0, 4, 7), scale=(30, 8, 0.2), shadows=False),
    ]
    for i, x in enumerate([-6, -2, 2, 6]):
        stage.append(shape("LightStrip%d" % i, "Cube", glow([0.95, 0.3, 0.32, 1] if i % 3 == 0 else
                                                              [0.85, 0.88, 0.95, 1]),
                           (x, 2.6, 6.85), scale=(0.12, 4.4, 0.05), shadows=False))
    # The helmet screen's stand, left of the turntable: a plinth with a glowing top.
    stage.append(node3d("HelmetStand", (-2.3, 0, 0.9), (0, 150, 0), children=[
        shape("Plinth", "Cylinder", lit([0.16, 0.17, 0.2, 1], 0.35, 0.6), (0, 0.35, 0), scale=(0.7, 0.35, 0.7)),
        shape("PlinthTop", "Cylinder", glow([0.9, 0.22, 0.27, 1]), (0, 0.705, 0), scale=(0.72, 0.005, 0.72),
              shadows=False),
        node3d("HelmetSetPos", (0, 0.68, 0), children=getattr(m, "helmet_models", [])),
    ]))
    stage.append(shape("WallBand", "Cube", glow([0.9, 0.22, 0.27, 1]), (0, 0.45, 6.85), scale=(30, 0.06, 0.05),
                       shadows=False))
    stage += [
        light("KeyLight", "Directional", [1, 0.96, 0.9, 1], 1.6, (0, 6, -4), (50, 25, 0)),
        light("RedRim", "Point", [1, 0.25, 0.3, 1], 14, (-3, 2.2, 2.5), range_=9),
        light("BlueRim", "Point", [0.35, 0.55, 1, 1], 10, (3.2, 2.0, 2.0), range_=9),
        light("TopSpot", "Spot", [1, 1, 1, 1], 30, (0, 5, 0), (90, 0, 0), range_=9, angle=60),
    ]
    post = comp("MobilePostProcessing", {"bloom": True, "bloomIntensity": 0.12, "vignette": True, "vignetteIntensity": 0.35,
                                         "fxaa": True, "colorGrading": True, "contrast": 1.08, "saturation": 1.1})
    camera = comp("Camera", {"fieldOfView": 30, "nearClipPlane": 0.1, "farClipPlane": 400,
                             "clearFlags": "SolidColor", "backgroundColor": [0.035, 0.045, 0.07, 1]})
    cam = node3d("ShowroomCamera", (-1.35, 1.75, -5.9), (10, 8, 0), comps=[camera, post])
    sky = comp("SkySettings", {"skyColor": [0.04, 0.05, 0.08, 1], "horizonColor": [0.07, 0.08, 0.12, 1],
                               "ambientLight": [0.45, 0.48, 0.58, 1], "ambientIntensity": 0.9, "fog": True,
                               "fogColor": [0.035, 0.045, 0.07, 1], "fogDensity": 0.05})
    m.showroom["fields"].update({
        "BikeNames": BIKE_NAMES, "BikeTitles": BIKE_TITLES, "ResourceFolder": "PlayerVehicles/",
        "Turntable": ref(turntable), "BikeSetPos": ref(bike_set_pos), "turnSpeed": 14,
    })
    m.quality["fields"].update({"AllCams": [ref(camera)]})
    room = node3d("Showroom", comps=[sky, m.showroom], children=stage + [cam])
    m.showroom["fields"]["BikeModels"] = [ref(o) for o in stands]
    # The stored rider sits on the bike from the start, not only once the rider screen has opened.
    m.showroom["fields"]["RiderModels"] = [ref(o) for o in getattr(m, "rider_models", [])]
    if hasattr(m, "garage"):
        m.garage["fields"].update({"OriginalBikesPosition": ref(original), "BikeParent": ref(bike_parent),
                                   "UpgradePosition": ref(upgrade_spot)})
    for binding in getattr(m, "stage_bindings", []):
        binding["target"] = ref(room)
    return room


def sound_handler(m):
    """The interface sounds and the menu music, from the build's synthesised sounds."""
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
    m.sound_obj["components"] = [comp("SoundXYZ", {k: ref(v["components"][1]) for k, v in sources.items()})]
    m.sound_obj["children"] = list(sources.values())


# ------------------------------------------------------------------ quick play
# The second, shorter menu flow: one canvas per screen over the career menu, all run by UIManager.
# Its buttons pair the show and hide operations themselves (a screen's BACK hides that screen).

QP_SORT = 20
QP_BIKES = BIKE_TITLES  # the garage's bikes: the first two are the race scene's
QP_BIKE_COLOURS = ["#E63946", "#3A86FF", "#2EB872", "#F77F00", "#8338EC"]
QP_RIDERS = ["ACE", "BLAZE", "NOVA", "RIOT", "ZED"]
QP_ENVIRONMENTS = [("HARBOUR RING", "Seaside circuit"), ("DESERT", "Coming soon"), ("NIGHT CITY", "Coming soon")]
QP_LEVELS = 4  # the race scene has start points for levels 1 to 4
# The four upgrade kinds: the upgrade screen's tile for each (what it does on its second line) and
# the card the tile opens, which says the same.
QP_UPGRADES = [
    ("SPEED", "SpeedCanvas", "QuickSpeed", "More top speed on the straights.", "EnableSpeedpanel",
     "DisableSpeedpanel"),
    ("BRAKING", "BrakingCanvas", "QuickBraking", "Stop later into the corners.", "EnableBrakingpanel",
     "DisableBrakingpanel"),
    ("HANDLING", "HandlingCanvas", "QuickHandling", "Turn in sharper.", "EnableHandlingpanel",
     "DisableHandlingpanel"),
    ("TORQUE", "TorqueCanvas", "QuickTorque", "Pull harder out of the corners.", "EnableTorquepanel",
     "DisableTorquepanel"),
]
# The screens' forward controls and tab rows stand on the strip under the backdrop's kerb, clear of
# its line.
QP_FOOT = 20  # a forward control's lower edge over the screen's foot
QP_TABS_Y = -300  # a row of tabs' centre under the screen's centre


class QuickPlay:
    """What the quick-play screens share: UIManager's component, its object and the canvases."""

    def __init__(self, m):
        self.m = m
        self.obj = m.quick_obj
        self.ui = comp("UIManager", {"LevelSelect": 1})
        self.canvases = []

    def op(self, operation, arg=None):
        return call(self.obj, "UIManager", operation, arg)

    def home_again(self, back):
        """Leaving the quick-play hub shows the career home again: its coin totals are read from the
        wallet the quick-play screens paid from."""
        return [self.m.profile_op("ResetCoins")] if back == "DisableMainMenu" else []

    def f(self, name, value):
        self.ui["fields"][name] = value

    def canvas(self, field, name, title, children, back, opaque=True):
        """A quick-play screen: its own canvas (off until shown), a backdrop and a top bar."""
        kids = ([backdrop()] if opaque else [dim_overlay("Dim", [], True)]) + [
            # A screen opened over another hides that one's top bar (title and BACK) under its own.
            box("TopBar", BAR + ("E8" if opaque else ""), (0, 0), (1280, 122), (0.5, 1), (0.5, 1)),
            box("TopBarEdge", BLUE, (0, -122), (1280, 3), (0.5, 1), (0.5, 1)),
            fancy_button("BackButton", "<  BACK", (190, 64), (30, -46), CARD, CARD_EDGE,
                         [self.m.snd("BackButtonSound"), self.op(back)] + self.home_again(back), (0, 1), (0, 1), 24),
            label("Title", title, 40, (0, -80), (600, 56), WHITE, anchor=(0.5, 1)),
        ] + list(children)
        root = canvas_root(name, kids, QP_SORT + len(self.canvases))
        root["active"] = False
        canvas = root["components"][1]
        self.f(field, ref(canvas))
        self.canvases.append(root)
        return root


def qp_tile(name, caption, sub, pos, on_click, accent=BLUE, size=(300, 96), interactable=True):
    w, h = size
    return node(name, rect(pos, size), [image(TILE, True), button(on_click, interactable)], [
        box("Edge", accent, (0, -h / 2 + 3), (w, 6)),
        label("Caption", caption, 28, (0, 12), (w - 20, 36)),
        label("Sub", sub, 16, (0, -20), (w - 20, 22), MUTED, wrap="shrink"),
    ])


def qp_coins(q):
    coins = label("Coins", "0", 30, (-20, 0), (150, 50), GOLD, "MiddleRight", (1, 0.5), (1, 0.5))
    return box("CoinsPill", CARD, (-30, -48), (230, 60), (1, 1), (1, 1),
               children=[coin_icon("CoinIcon", (-90, 0)), coins]), coins


def qp_menu(q):
    """The quick-play hub: the screens, and PLAY into the race set-up."""
    pic = box("ProfilePicture", AVATAR_COLOURS[0], (0, 0), (60, 60), children=helmet(60))
    q.f("playerProfileMain", ref(pic["components"][1]))
    name = label("PlayerName", "RIDER", 24, (80, 0), (220, 36), WHITE, "MiddleLeft", (0, 0.5), (0, 0.5))
    q.f("PlayerName", ref(name["components"][1]))
    tiles = []
    for i, (n, caption, sub, operation) in enumerate([
            ("ProfileButton", "PROFILE", "Name and picture", "EnableProfile"),
            ("RiderButton", "RIDER", "Pick your rider", "EnableCharactere"),
            ("GarageButton", "GARAGE", "Bikes and upgrades", "EnableGarage"),
            ("SettingsButton", "SETTINGS", "Sound", "EnableSetting"),
            ("StoreButton", "STORE", "Coins", "EnableStore"),
            ("GalleryButton", "GALLERY", "All the bikes", "Enablegallary"),
            ("ControlsButton", "CONTROLS", "Buttons or tilt", "EnableControlPanel"),
            ("QuitButton", "QUIT", "Leave the game", "EnableQuitpanel")]):
        click = [q.m.snd(), q.op(operation)]
        if operation == "EnableGarage":
            click.append(q.op("ShowBike1"))
        tiles.append(qp_tile(n, caption, sub, (-480 + (i % 4) * 320, 90 - (i // 4) * 120), click,
                             RED if operation == "EnableQuitpanel" else BLUE))
    play = fancy_button("PlayButton", "RACE", (360, 100), (-40, QP_FOOT - 8), RED, RED_DARK,
                        [q.m.snd(), q.op("EnableEnvironmentpanel")], (1, 0), (1, 0), 50)
    who = box("Who", CARD, (30, 40), (330, 80), (0, 0), (0, 0), children=[
        node("Pic", rect((40, 0), (60, 60), (0, 0.5), (0.5, 0.5)), [], [pic]), name])
    return q.canvas("MainMenuCanvas", "QuickPlayMenu", "QUICK PLAY", tiles + [play, who],
                    "DisableMainMenu")


def qp_profile(q):
    field = name_field((120, 60), (420, 66), TILE)  # on the backdrop
    q.f("PlayerInput", ref(field["components"][2]))
    shown = box("Shown", AVATAR_COLOURS[0], (-300, 60), (150, 150), children=helmet(150))
    q.f("playerProfilePanel", ref(shown["components"][1]))
    pictures, picks = [], []
    for k in range(5):
        pic = node("Picture%d" % (k + 1), rect((-360 + k * 180, -130), (120, 120)),
                   [image(AVATAR_COLOURS[k], True), button([q.m.snd(), q.op("sprite%d" % (k + 1))])],
                   helmet(120))
        pictures.append(ref(pic["components"][1]))
        picks.append(pic)
    q.f("PLayerProfileImages", pictures)
    ok = fancy_button("SaveButton", "SAVE", (240, 66), (120, -20), GREEN, GREEN_DARK,
                      [q.m.snd(), q.op("PlayerNameManager")], caption_size=30)
    return q.canvas("ProfileCanvas", "QuickProfile", "PROFILE", [shown, field, ok] + picks, "DisableProfile")


def qp_rider(q):
    models, pictures, tabs = [], [], []
    for k in range(5):
        c = AVATAR_COLOURS[k]
        model = node("Rider%d" % (k + 1), rect((0, 40), (260, 330)), [], [
            box("Body", c, (0, -40), (150, 200)), box("Head", c, (0, 110), (110, 110), children=helmet(110)),
            label("Name", QP_RIDERS[k], 34, (0, -175), (260, 44))], active=k == 0)
        models.append(model)
        tab = node("RiderTab%d" % (k + 1), rect((-400 + k * 200, QP_TABS_Y), (170, 70)),
                   [image(TILE, True), button([q.m.snd(), q.op("ShowPlayer%d" % (k + 1))])],
                   [label("Caption", QP_RIDERS[k], 24, box=(170, 70))])
        tab["tag"] = "UNLOCK" if k < 2 else "LOCK"
        pictures.append(ref(tab))
        tabs.append(tab)
    q.f("Players", [ref(o) for o in models])
    q.f("PlayerImages", pictures)
    buy = fancy_button("PlayerPurchase", "LOCKED", (260, 70), (-40, 120), LOCKED, CARD_EDGE,
                       [q.m.snd(), q.op("EnableStore")], (1, 0), (1, 0), 28)
    q.f("PlayerPurchase", ref(buy))
    sel = label("Selected", "SELECTED", 30, (-40, 150), (260, 40), GREEN, "MiddleRight", (1, 0), (1, 0))
    q.f("SelectedText", ref(sel["components"][1]))
    return q.canvas("CharacterCanvas", "QuickRider", "RIDER", models + tabs + [buy, sel], "DisableCharacter")


def qp_stat_panel(name, rows, colour, pos, active=True, tag=None):
    kids = []
    for i, (caption, value) in enumerate(rows):
        kids.append(label("Caption%d" % i, caption, 20, (-80, 50 - i * 36), (140, 30), MUTED, "MiddleLeft"))
        kids.append(box("Bar%d" % i, LOCKED, (50, 50 - i * 36), (120, 12), children=[
            box("Fill", colour, (-60 + value * 0.6, 0), (value * 1.2, 12))]))
    o = box(name, PANEL + "E6", pos, (320, 190), children=kids, active=active)
    if tag:
        o["tag"] = tag
    return o


def qp_bike_stats(k, level):
    base = 30 + 10 * k
    return [("SPEED", min(100, base + 15 * level)), ("BRAKING", min(100, base + 5 + 10 * level)),
            ("HANDLING", min(100, base + 10 * level)), ("TORQUE", min(100, base - 5 + 15 * level))]


def qp_bike_model(name, k, pos, size=(420, 220), active=True):
    c = QP_BIKE_COLOURS[k]
    w, h = size
    return node(name, rect(pos, size), [], [
        box("Shadow", "#00000060", (0, -h / 2 + 14), (w * 0.9, 16)),
        box("RearWheel", "#111111", (-w * 0.3, -h * 0.18), (h * 0.46, h * 0.46)),
        box("FrontWheel", "#111111", (w * 0.3, -h * 0.18), (h * 0.46, h * 0.46)),
        box("Frame", c, (0, h * 0.05), (w * 0.6, h * 0.2), rotation=-8),
        box("Tank", c, (-w * 0.05, h * 0.18), (w * 0.28, h * 0.16)),
        box("Seat", "#222222", (-w * 0.2, h * 0.2), (w * 0.2, h * 0.07)),
        box("Fairing", c, (w * 0.24, h * 0.16), (w * 0.14, h * 0.26), rotation=20),
        label("Name", QP_BIKES[k], 26, (0, h / 2 + 6), (w, 36)),
    ], active=active)


def qp_garage(q):
    bikes, stats, images, tabs = [], [], [], []
    kids = []
    for k in range(5):
        bikes.append(qp_bike_model("Bike%d" % (k + 1), k, (-170, 20), active=k == 0))
        stats.append(qp_stat_panel("Stats%d" % (k + 1), qp_bike_stats(k, 0), QP_BIKE_COLOURS[k], (380, 40),
                                   active=k == 0))
        garage = [qp_stat_panel("Level%d" % (i + 1), qp_bike_stats(k, i + 1), GOLD, (380, 40), False, "Inactive")
                  for i in range(3)]
        q.f("Bike%dUpgradeStatsGarage" % (k + 1), [ref(o) for o in garage])
        kids += garage
        tab = node("BikeTab%d" % (k + 1), rect((-480 + k * 160, QP_TABS_Y), (150, 64)),
                   [image(TILE, True), button([q.m.snd(), q.op("ShowBike%d" % (k + 1))])],
                   [label("Caption", QP_BIKES[k], 16, box=(150, 64))])
        tab["tag"] = "UNLOCK" if k == 0 else "LOCK"
        images.append(ref(tab))
        tabs.append(tab)
    q.f("Bikes", [ref(o) for o in bikes])
    q.f("BikesStats", [ref(o) for o in stats])
    q.f("BikesImages", images)
    name = label("BikeName", "Bike1", 30, (380, 170), (320, 40), WHITE)
    status = label("BikeStatus", "UnLock", 22, (380, 140), (320, 30), GOLD)
    q.f("BikeNameText", ref(name["components"][1]))
    q.f("BikeStatusText", ref(status["components"][1]))
    # The menu's one coin label: the wallet, where it is spent.
    pill, coins = qp_coins(q)
    q.f("CoinText", ref(coins["components"][1]))
    upgrade_price = label("Price", "50", 20, (0, -26), (200, 24), "#FFE9A8")
    upgrade = fancy_button("UpgradeButton", "UPGRADE", (240, 80), (250, -170), BLUE, CARD_EDGE,
                           [q.m.snd(), q.op("UpgradeBike"), q.op("EnableBikeUpgradepanel")],
                           caption_size=30, extra=[upgrade_price], caption_pos=(0, 8))
    q.f("UpgradeText", ref(upgrade_price["components"][1]))
    q.f("UpgradeButton", ref(upgrade))
    select = fancy_button("SelectButton", "SELECT", (240, 80), (510, -170), GREEN, GREEN_DARK,
                          [q.m.snd(), q.op("BikeSelection"), q.op("DisableGarage")], caption_size=30)
    q.f("SelectButton", ref(select))
    buy = fancy_button("BuyButton", "BUY 100", (240, 80), (380, -170), GOLD, GOLD_DARK,
                       [q.m.snd("BuySuccessSound"), q.op("PurchaseBike")], caption_size=30)
    q.f("PurchaseButton", ref(buy))
    q.f("PurchaseButtonBike", ref(face_of(buy)))
    return q.canvas("GarageCanvas", "QuickGarage", "GARAGE", bikes + stats + kids + tabs +
                    [name, status, pill, upgrade, select, buy], "DisableGarage")


def qp_upgrade(q):
    models, kids = [], []
    for k in range(5):
        models.append(qp_bike_model("Model%d" % (k + 1), k, (-300, 60), (360, 190), active=False))
        preview = [qp_stat_panel("Preview%d" % (i + 1), qp_bike_stats(k, i + 1), GREEN, (300, 60), False)
                   for i in range(3)]
        q.f("Bike%dUpgradeStats" % (k + 1), [ref(o) for o in preview])
        kids += preview
    q.f("UpgradePanelModel", [ref(o) for o in models])
    kinds = []
    for i, (caption, _, _, does, show, _) in enumerate(QP_UPGRADES):
        kinds.append(qp_tile(caption.capitalize() + "Button", caption, does, (-480 + i * 320, -150),
                             [q.m.snd(), q.op(show)], GOLD, (280, 80)))
    confirm = fancy_button("ConfirmButton", "CONFIRM", (300, 80), (-40, 30), GREEN, GREEN_DARK,
                           [q.m.snd("BuySuccessSound"), q.op("ConfirmUpgradeBike"), q.op("DisableBikeUpgradepanel"),
                            q.op("ShowBike1")], (1, 0), (1, 0), 32)
    # CONFIRM goes back to the garage with the first bike on display (the one the upgrade pays for).
    return q.canvas("BikeUpgradeCanvas", "QuickUpgrade", "UPGRADE", models + kids + kinds + [confirm],
                    "DisableBikeUpgradepanel")


def qp_kind(q, field, name, title, body, back):
    return q.canvas(field, name, title, [
        info_card("Card", title, body, (0, 0), (620, 240))], back, opaque=False)


def qp_simple(q):
    sound = fancy_button("SoundButton", "TEST SOUND", (300, 80), (0, 0), BLUE, CARD_EDGE, [], caption_size=30)
    out = [qp_kind(q, field, name, caption, does, hide) for caption, field, name, does, _, hide in QP_UPGRADES] + [
        q.canvas("SettingCanvas", "QuickSettings", "SETTINGS", [
            info_card("Card", "SOUND", "Sound and music switches are in the career's settings.", (0, 120),
                      (620, 160)), sound], "DisableSetting"),
        q.canvas("StoreCanvas", "QuickStore", "STORE", [
            info_card("Card", "COINS", "Win career races to earn coins: the garage here spends the same wallet.",
                      (0, 0), (620, 200))], "DisableStore"),
        q.canvas("MissioncompleteCanvas", "QuickMissionComplete", "MISSION COMPLETE", [
            info_card("Card", "WELL RIDDEN", "Race again or pick another level.", (0, 0), (620, 200))],
            "DisableMissionCompletepanel"),
    ]
    audio = node("ButtonAudio", None, [comp("MenuSoundClip", {"clip": "audio/checkpoint.wav"}),
                                       comp("AudioSource", {"loop": False, "volume": 1, "playOnAwake": False})])
    sound["children"][0]["children"].append(audio)
    sound["children"][0]["components"][2]["fields"]["onClick"] = [q.op("PlayAudio", ref(audio))]
    return out


def qp_quit(q):
    return q.canvas("QuitCanvas", "QuickQuit", "QUIT", [card("Card", (560, 300), "LEAVE THE GAME?", [
        fancy_button("YesButton", "YES", (200, 76), (-120, -60), RED, RED_DARK,
                     [q.m.snd(), q.op("QuitApplication")], caption_size=32),
        fancy_button("NoButton", "NO", (200, 76), (120, -60), CARD, CARD_EDGE,
                     [q.m.snd("BackButtonSound"), q.op("DisableQuitpanel")], caption_size=32)])],
        "DisableQuitpanel", opaque=False)


def qp_gallery(q):
    return q.canvas("Gallarycanvas", "QuickGallery", "GALLERY", [
        qp_bike_model("Gallery%d" % (k + 1), k, (-420 + (k % 3) * 420, 110 - (k // 3) * 240), (300, 160))
        for k in range(5)], "Disablegallary")


def qp_mark_choice(root, tiles, key, first_value, default_mark=0):
    """Gives a screen's one-of-several tiles a gold SELECTED mark that follows the tapped tile and
    shows the stored choice when the screen opens (a ChoiceMarks on the screen's canvas)."""
    marks = []
    for i, tile in enumerate(tiles):
        w, h = tile["components"][0]["fields"]["sizeDelta"]
        mark = node("Mark", rect((0, 0), (w, h)), [], [
            box("Frame", GOLD, (0, -h / 2 + 5), (w, 10)),
            box("Badge", GOLD, (0, h / 2 - 14), (130, 28), children=[label("Text", "SELECTED", 16, box=(130, 28),
                                                                          color=BG)]),
        ], active=False)
        tile.setdefault("children", []).append(mark)
        marks.append(ref(mark))
        button_comp = next(c for c in tile["components"] if c["type"] == "Button")
        button_comp["fields"]["onClick"].append(call(root, "ChoiceMarks", "Mark", i))
    root["components"].append(comp("ChoiceMarks", {"marks": marks, "prefKey": key, "firstValue": first_value,
                                                   "defaultMark": default_mark}))


def qp_environment(q):
    tiles = []
    for i, (caption, sub) in enumerate(QP_ENVIRONMENTS):
        tiles.append(qp_tile("Environment%d" % (i + 1), caption, sub, (-400 + i * 400, 40),
                             [q.m.snd(), q.op("Environment%d" % (i + 1))], GREEN if i == 0 else LOCKED,
                             (360, 220), interactable=i == 0))
    nxt = next_button("NextButton", "NEXT", [q.m.snd(), q.op("storeEnvironment"), q.op("EnableCareerModepanel")],
                      "CHOOSE LEVEL", (-40, QP_FOOT))
    root = q.canvas("EnvironmentCanvas", "QuickEnvironment", "ENVIRONMENT", tiles + [nxt], "DisableEnvironmentpanel")
    qp_mark_choice(root, tiles[:1], "selectedEnvironment", 0)
    return root


def qp_levels(q):
    tiles = [qp_tile("Level%d" % (i + 1), "LEVEL %d" % (i + 1), ["Start line", "Back straight", "Hairpin",
                                                                 "Last sector"][i],
                     (-480 + i * 320, 40), [q.m.snd(), q.op("Level%d" % (i + 2))], GOLD, (280, 180))
             for i in range(QP_LEVELS)]
    nxt = next_button("NextButton", "NEXT", [q.m.snd(), q.op("storeLevel"), q.op("EnableControlPanel")],
                      "CHOOSE STEERING", (-40, QP_FOOT))
    root = q.canvas("CarrerModeCanvas", "QuickLevels", "LEVEL", tiles + [nxt], "DisableCareerModepanel")
    qp_mark_choice(root, tiles, "selectedLevel", 1)
    return root


def qp_controls(q):
    loading = box("Loading", BG, (0, 0), (1280, 720), children=[label("Text", "LOADING...", 48)], raycast=True,
                  active=False)
    q.f("LoadingImage", ref(loading))
    options = [
        qp_tile("ButtonsOption", "BUTTONS", "Steer with on-screen arrows", (-200, 40),
                [q.m.snd(), q.op("Buttoncontrol")], BLUE, (360, 180)),
        qp_tile("TiltOption", "TILT", "Steer by tilting the phone", (200, 40),
                [q.m.snd(), q.op("DeviceControl")], BLUE, (360, 180)),
    ]
    kids = options + [
        fancy_button("RaceButton", "RACE", (320, 92), (-40, QP_FOOT), RED, RED_DARK,
                     [q.m.snd(), q.op("LoadGameScene")], (1, 0), (1, 0), 40),
        loading,
    ]
    root = q.canvas("ControlCanvas", "QuickControls", "CONTROLS", kids, "DisableControlPanel")
    qp_mark_choice(root, options, "Control", 1)
    return root


def quick_play(m):
    """Builds every quick-play screen; returns (UIManager's object, the canvases in drawing order)."""
    q = QuickPlay(m)
    for build in (qp_menu, qp_profile, qp_rider, qp_garage, qp_upgrade, qp_environment, qp_levels,
                  qp_controls, qp_gallery, qp_quit):
        build(q)
    qp_simple(q)
    q.obj["components"] = [q.ui]
    return q


def menu_scene():
    ids.__init__()
    m = Menu()
    ads = node("KavoAds", None, [comp("KavoAds", {}), comp("AnalyticsCall", {})])
    for build in (home_screen, career_screen, garage_screen, settings_screen, store_screen, help_screen,
                  rider_screen, about_screen, helmet_screen, ready_screen):
        build(m)
    assert all(m.panels), "every screen number has a panel"
    overlays(m)
    quick = quick_play(m)
    for shelf in getattr(m, "shelves", []):
        shelf["fields"]["NotEnoughCoins"] = m.profile["fields"]["NotEnoughCoinsPnl"]
    stage = showroom(m)
    ui = canvas_root("MenuCanvas", m.panels + m.overlays)

    # ---- the menu's components ----
    m.navigator["fields"].update({
        "GamePanels": [ref(p) for p in m.panels],
        "CurrentScreen": HOME,
        "PreviousScreen": HOME,
        "IOSRateUS": "https://apps.apple.com/app/redline-motorbike-racing",
        "PlayStoreRateUS": STORE_LINK,
        "_garageManger": ref(m.garage),
    })
    m.garage["fields"]["NotEnoughCoinsPnl"] = m.profile["fields"]["NotEnoughCoinsPnl"]
    m.profile["fields"].update({
        "_tirmMenu": ref(m.navigator),
        "PlayerNameText": [ref(o["components"][1]) for o in m.name_labels],
        "TotalAvatarImages": [ref(o["components"][1]) for o in m.avatar_images],
        "AvatarSprites": [{"sprite": "", "color": c} for c in AVATAR_COLOURS],
        "CurrentAvataarIcon": [],
        "CoinsText": [ref(o["components"][1]) for o in m.coin_labels],
        "SignUpReward": SIGN_UP_REWARD,
    })
    m.store["fields"].update({"playerProfileHandler": ref(m.profile), "_garrageManager": ref(m.garage)})
    m.managers["components"] = [m.navigator, m.profile, m.career, m.store, m.ram, m.quality, m.garage]
    sound_handler(m)
    return {"objects": [ads, m.sound_obj, stage, ui] + quick.canvases + [m.managers, quick.obj]}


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
