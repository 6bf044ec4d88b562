"""The splash scene and the menu scene (main panel, store with the turntable, level carousel,
settings, quit, more games, life dialog, loading) and the menu's panel clips."""
from airplanes import AIRPLANES, plane_name
from wlib import (HIT_AREA, animation, audio, button, camera, clip, comp, image, label, obj, panel, part, place, sound_manager,
                  track, ui)

ICON = "textures/icons/%s.png"
GOLD = (1, 0.8, 0.2, 1)
GREEN_BTN = (0.15, 0.55, 0.25, 0.95)
PANEL = (0.06, 0.09, 0.16, 0.92)


def horizontal_band(name, height, img):
    """A band along the bottom of the screen, as wide as the screen."""
    o = ui(name, "bottom", (0, 0), (0, height), pivot=(0.5, 0), comps=[img])
    o["components"][0].update(anchorMin=[0, 0], anchorMax=[1, 0])
    return o


def splash_scene():
    canvas = obj("Canvas", comps=[comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=0.5)],
                 children=[
        ui("Background", stretch=True, comps=[image(None, (0.04, 0.08, 0.16, 1))]),
        horizontal_band("Horizon", 260, image(None, (0.08, 0.2, 0.35, 1))),
        label("Title", "TOUCHDOWN", "center", (0, 200), (900, 110), 92, GOLD, bold=True),
        label("Subtitle", "take off  -  follow the route  -  land", "center", (0, 120), (900, 40), 26,
              (0.8, 0.87, 1, 1)),
        # The loading ring: a faint full ring, the gold fill over it, the airplane in the middle.
        ui("Progress", "center", (0, -70), (220, 220), children=[
            ui("RingBack", stretch=True, comps=[image("textures/ring.png", (1, 1, 1, 0.15))]),
            ui("ProgressRing", stretch=True, comps=[
                image("textures/ring.png", GOLD, fillMethod="Radial360", fillAmount=0, fillOrigin=2,
                      fillClockwise=True)]),
            ui("PlaneIcon", "center", (0, 0), (96, 96), comps=[image(ICON % "plane", (1, 1, 1, 0.95))])]),
        label("Loading", "LOADING", "center", (0, -210), (300, 40), 24, (0.8, 0.87, 1, 1), bold=True)])
    return {"objects": [
        obj("SplashCamera", (0, 0, -10), comps=[camera(True, 60, 0.3, 100),
                                                comp("AudioListener")]),
        obj("Splash", comps=[comp("SplashManager", circularSilder="/Canvas/Progress/ProgressRing")]),
        obj("Systems", children=[obj("AdsManager", comps=[comp("AdsManager")])]),
        canvas]}


# ---- menu pieces ----------------------------------------------------------------------------

BALANCE_W = 170


def top_bar(name, y, height, margin=0, comps=None, children=None):
    """A bar across the top of the screen, as wide as the screen less `margin` on each side."""
    o = ui(name, "top", (0, y), (-2 * margin, height), pivot=(0.5, 1), comps=comps, children=children)
    o["components"][0].update(anchorMin=[0, 1], anchorMax=[1, 1])
    return o


def balance(name, icon, icolor, anchor, pos, value="0"):
    return ui(name, anchor, pos, (BALANCE_W, 50), pivot=(1, 1) if "right" in anchor else (0, 1), comps=[
        image(None, (0, 0, 0, 0.45))], children=[
        ui("Icon", "left", (8, 0), (38, 38), pivot=(0, 0.5), comps=[image(ICON % icon, icolor)]),
        label("Value", value, "left", (52, 0), (BALANCE_W - 56, 44), 26, GOLD if icon == "cash" else (1, 0.6, 0.6, 1),
              "MiddleLeft", bold=True, pivot=(0, 0.5))])


# Counts as the menu spells them.
COUNT_WORDS = ["no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
               "twelve"]


def count_words(n):
    return COUNT_WORDS[n] if n < len(COUNT_WORDS) else str(n)


def main_menu(missions):
    # Below the turntable, so that the airplane on it stays in view above Play.
    buttons = ui("Buttons", "center", (0, -140), (420, 420), children=[
        button("Play", "center", (0, 120), (360, 110), ICON % "play", "PLAY", back=GREEN_BTN, fsize=30),
        button("Store", "center", (-95, 0), (170, 90), ICON % "store", "STORE"),
        button("Settings", "center", (95, 0), (170, 90), ICON % "settings", "SETTINGS"),
        button("MoreGames", "center", (-95, -110), (170, 90), ICON % "more_games", "MORE"),
        button("Share", "center", (95, -110), (170, 90), ICON % "share", "SHARE")])
    return ui("MainMenu", stretch=True, comps=[animation(["menu_anim"], auto=True)], children=[
        ui("Title", "top", (0, -40), (900, 140), pivot=(0.5, 1), children=[
            label("Name", "TOUCHDOWN", "center", (0, 20), (620, 100), 84, GOLD, bold=True),
            label("Tagline", "%s missions, one sky" % count_words(len(missions)), "center", (0, -48), (620, 36), 26, (0.8, 0.87, 1, 1))]),
        buttons,
        # Life in the left corner, cash in the right: the title fits between them on a 4:3 screen.
        top_bar("CashBar", -20, 50, 20, children=[
            balance("Life", "life", (1, 0.4, 0.4, 1), "topleft", (0, 0)),
            balance("Cash", "cash", GOLD, "topright", (0, 0))]),
        button("DevCash", "bottomleft", (10, 10), (40, 40), back=(0, 0, 0, 0.05), active=False, pivot=(0, 0))])


def header_items(title, fsize):
    """Back on the left with the title beside it, the balances on the right."""
    return [button("Back", "left", (20, 0), (80, 70), ICON % "arrow_left", pivot=(0, 0.5)),
            label("Title", title, "left", (120, 0), (420, 60), fsize, GOLD, "MiddleLeft", bold=True,
                  pivot=(0, 0.5)),
            balance("Cash", "cash", GOLD, "topright", (-20, -20)),
            balance("Life", "life", (1, 0.4, 0.4, 1), "topright", (-30 - BALANCE_W, -20))]


def store_panel():
    specs = []
    for i, plane in enumerate(AIRPLANES):
        specs.append(ui("Spec%d" % i, stretch=True, active=(i == 0), children=[
            label("Name", plane["name"].upper(), "top", (0, -16), (300, 44), 34, GOLD, bold=True, pivot=(0.5, 1)),
            label("Description", plane["description"], "top", (0, -70), (300, 70), 18, (0.85, 0.9, 1, 1),
                  pivot=(0.5, 1)),
            ui("Bars", "top", (0, -160), (280, 110), pivot=(0.5, 1), children=[
                ui("Row%d" % k, "top", (0, -k * 36), (280, 30), pivot=(0.5, 1), children=[
                    label("Caption", cap, "left", (0, 0), (110, 30), 16, pivot=(0, 0.5), align="MiddleLeft"),
                    ui("Track", "left", (110, 0), (160, 12), pivot=(0, 0.5), comps=[image(None, (1, 1, 1, 0.15))],
                       children=[ui("Value", "left", (0, 0), (160 * val, 12), pivot=(0, 0.5),
                                    comps=[image(None, GOLD)])])])
                for k, (cap, val) in enumerate(zip(("SPEED", "HANDLING", "RANGE"), plane["bars"]))])]))
    header = top_bar("Header", 0, 90, comps=[image(None, (0, 0, 0, 0.5))], children=header_items("HANGAR", 44) + [
        button("LifeButton", "topright", (-40 - 2 * BALANCE_W, -20), (50, 50), ICON % "life",
               back=(0.5, 0.1, 0.1, 0.8), pivot=(1, 1))])
    footer = ui("Footer", "bottom", (0, 20), (900, 110), pivot=(0.5, 0), children=[
        ui("PriceContainer", "center", (-200, 0), (460, 96), active=False, comps=[image(None, (0, 0, 0, 0.55))], children=[
            ui("Icon", "left", (16, 0), (46, 46), pivot=(0, 0.5), comps=[image(ICON % "cash", GOLD)]),
            label("Price", "0", "left", (70, 0), (180, 60), 34, GOLD, "MiddleLeft", bold=True, pivot=(0, 0.5)),
            button("Buy", "right", (-10, 0), (170, 76), None, "BUY", back=GREEN_BTN, pivot=(1, 0.5), fsize=28)]),
        ui("Owned", "center", (-200, 0), (200, 70), comps=[image(None, (0.1, 0.45, 0.2, 0.85))], children=[
            label("Text", "OWNED", "center", (0, 0), (200, 60), 30, bold=True)]),
        button("SelectToLevel", "center", (290, 0), (300, 96), ICON % "play", "SELECT MISSION", back=GREEN_BTN,
               fsize=24)])
    # One button per airplane, 105 apart and centred.
    n = len(AIRPLANES)
    plane_buttons = ui("PlaneButtons", "bottom", (0, 150), (n * 105 + 20, 80), pivot=(0.5, 0), children=[
        button(plane_name(i), "center", ((i - (n - 1) / 2) * 105, 0), (90, 70), ICON % "plane", str(i + 1),
               fsize=18)
        for i in range(n)])
    alert = ui("AlertCash", "center", (0, 40), (520, 90), active=False, comps=[image(None, (0.6, 0.08, 0.05, 0.9))],
               children=[label("Text", "Not Enough Cash !", "center", (0, 0), (500, 80), 34, bold=True)])
    return ui("Store", stretch=True, active=False, comps=[animation(["store_anim"], auto=True)], children=[
        header,
        ui("Specs", "right", (-20, 0), (320, 320), pivot=(1, 0.5), comps=[image(None, PANEL)], children=specs),
        button("Previous", "left", (30, 0), (90, 110), ICON % "arrow_left", pivot=(0, 0.5), active=False),
        button("Next", "right", (-350, 0), (90, 110), ICON % "arrow_right", pivot=(1, 0.5)),
        plane_buttons, footer, alert])


LEVELS_PER_PAGE = 3  # the level panel's pages: three levels side by side
PAGE = 1280  # a page fills the width, so only the current one is on screen


def page_count(missions):
    return (len(missions) + LEVELS_PER_PAGE - 1) // LEVELS_PER_PAGE


def page_of(n):
    """The page (from 1) that holds level n."""
    return (n - 1) // LEVELS_PER_PAGE + 1


def button_x(n):
    """Where level n's button stands on its page: left, middle or right of the centre."""
    return 640 + ((n - 1) % LEVELS_PER_PAGE - 1) * 230


TILE = (0.1, 0.16, 0.28, 0.9)
LOCKED_GREY = (0.32, 0.33, 0.36, 0.88)


def padlock(name):
    """A padlock badge in a tile's upper right corner, drawn the same wherever a lock shows."""
    return ui(name, "topright", (-10, -10), (56, 56), pivot=(1, 1), comps=[image(ICON % "lock", (0.95, 0.95, 0.95, 1))])


def level_button(n, title):
    # The two looks the menu marks within a page are one tile colour; the gold highlight is the
    # chosen mission's, on whichever page it is, and a locked mission is greyed with a padlock.
    return button("Level%d" % n, "left", (button_x(n), 0), (210, 240), pivot=(0.5, 0.5),
                  back=HIT_AREA, children=[
        ui("Unselected", stretch=True, active=(n != 1), comps=[image(None, TILE)]),
        ui("Selected", stretch=True, active=(n == 1), comps=[image(None, TILE)]),
        ui("Highlight", stretch=True, active=(n == 1), comps=[image(None, (0.75, 0.55, 0.1, 0.95))]),
        label("Number", str(n), "center", (0, 30), (200, 110), 86, bold=True),
        label("Title", title.upper(), "bottom", (0, 30), (205, 40), 17, bold=True, pivot=(0.5, 0)),
        ui("Locked", stretch=True, active=False, comps=[image(None, LOCKED_GREY)], children=[padlock("Padlock")])])


def lock_name(m):
    """The name of the lock overlay a mission clears, "LockedLevelK" for its lock_overlay K - 1."""
    return "LockedLevel%d" % (m["lock_overlay"] + 1)


def levels_panel(missions):
    pages = []
    count = page_count(missions)
    for p in range(count):
        on_page = [(n, m) for n, m in enumerate(missions, 1) if page_of(n) == p + 1]
        kids = [level_button(n, m["title"]) for n, m in on_page]
        # Over the level it guards, centred on it as the level buttons are.
        # Its padlock lies exactly on the tile's own, so a lock reads the same on every page.
        kids += [ui(lock_name(m), "left", (button_x(n), 0), (210, 240), pivot=(0.5, 0.5),
                    comps=[image(None, (0, 0, 0, 0))], children=[padlock("Lock")])
                 for n, m in on_page if m["lock_overlay"] >= 0]
        # The carousel reads its position from the content's right end, so page 0 (position 1)
        # is the left end and the later pages follow to the right.
        slot = p
        pages.append(ui("Page%d" % (p + 1), "left", (slot * PAGE + PAGE / 2, 0), (PAGE, 260), pivot=(0.5, 0.5),
                        children=kids))
    # It starts at the carousel's position 0 (the right end): the start-up steps (1, 0.5, 0, 1)
    # then end on page 0.
    content = ui("Content", "right", (0, 0), (count * PAGE, 260), pivot=(1, 0.5), children=pages)
    carousel = ui("Carousel", "top", (0, -110), (PAGE, 270), pivot=(0.5, 1), comps=[
        image(None, HIT_AREA, raycast=True),
        comp("ScrollRect", content="Content", horizontal=True, vertical=False, movementType="Elastic",
             elasticity=0.1, inertia=True, decelerationRate=0.135, onDrag=[], onEndDrag=[])],
        children=[content])
    texts = [label("Mission%d" % n, "", "topleft", (20, -60), (600, 120), 20, (0.9, 0.93, 1, 1),
                   "UpperLeft", pivot=(0, 1)) for n in range(1, len(missions) + 1)]
    briefing = ui("Briefing", "bottom", (0, 20), (1000, 230), pivot=(0.5, 0), comps=[image(None, PANEL)], children=[
        ui("LevelNumberBox", "topleft", (20, -14), (220, 40), pivot=(0, 1), children=[
            label("Caption", "MISSION", "left", (0, 0), (130, 40), 26, GOLD, "MiddleLeft", bold=True, pivot=(0, 0.5)),
            label("LevelNumber", "1", "left", (134, 0), (80, 40), 30, GOLD, "MiddleLeft", bold=True, pivot=(0, 0.5))]),
        label("PriceLine", "", "topleft", (260, -14), (360, 40), 22, (1, 0.6, 0.6, 1), "MiddleLeft", pivot=(0, 1)),
        ui("Missions", stretch=True, children=texts),
        ui("PlaneImages", "right", (-250, 10), (120, 120), pivot=(1, 0.5), children=[
            ui("Image%d" % (k + 1), stretch=True, active=(k == 0),
               comps=[image(ICON % "plane", [GOLD, (0.6, 0.8, 1, 1), (1, 0.6, 0.6, 1)][k])]) for k in range(3)]),
        button("Start", "right", (-20, -40), (200, 90), ICON % "play", "START", back=GREEN_BTN, pivot=(1, 0.5),
               fsize=26),
        button("StartDisabled", "right", (-20, -40), (200, 90), ICON % "lock", "LOCKED",
               back=(0.3, 0.3, 0.3, 0.9), pivot=(1, 0.5), active=False)])
    # The title ends before the advert banner's strip at the top centre, on 15:9 screens too.
    header = top_bar("Header", 0, 90, comps=[image(None, (0, 0, 0, 0.5))],
                     children=header_items("SELECT MISSION", 34))
    return ui("Levels", stretch=True, active=False, comps=[animation(["levels_anim"], auto=True)], children=[
        ui("Backdrop", stretch=True, comps=[image(None, (0.03, 0.06, 0.12, 0.75))]),
        header, carousel,
        # Clear of the current page, which the carousel enlarges 1.2 times. ">" shows the next
        # page, "<" the one before; the first page shows no "<".
        button("PrevPage", "top", (-470, -245), (70, 100), ICON % "arrow_left", active=False),
        button("NextPage", "top", (470, -245), (70, 100), ICON % "arrow_right"),
        briefing])


CAROUSEL = "/Canvas/Levels/Carousel"


def child(o, name):
    return next(c for c in o["children"] if c.get("name") == name)


def snapping_carousel(levels, missions):
    """The level pages as a snapping carousel: the scroll view's drags and the page arrows call
    its ScrollRectSnap, which enlarges the current page and shows only the arrows that step.

    The carousel's NextItem steps towards page 0 and PreviousItem towards the last page, and it
    hides its next control on page 0 and its previous control on the last page: so ">" (on to
    the later missions) is its previous control and "<" its next one."""
    def bind(op):
        return {"target": CAROUSEL, "class": "ScrollRectSnap", "op": op}
    carousel = child(levels, "Carousel")
    for c in carousel["components"]:
        if c["class"] == "ScrollRect":
            c["onDrag"].append(bind("OnDrag"))
            c["onEndDrag"].append(bind("DragEnd"))
    carousel["components"].append(comp(
        "ScrollRectSnap", screens=page_count(missions), snapInH=True, enableScaling=True, scrollSpeed=2,
        levelsPerPage=LEVELS_PER_PAGE, fromRightEnd=True,
        items=["Content/Page%d" % n for n in range(1, page_count(missions) + 1)],
        next_btn="../PrevPage", previous_btn="../NextPage"))
    for name, op in (("PrevPage", "NextItem"), ("NextPage", "PreviousItem")):
        for c in child(levels, name)["components"]:
            if c["class"] == "Button":
                c["onClick"].append(bind(op))
    return levels


def dialog(name, clip_name, size, kids):
    comps = [animation([clip_name], auto=True)] if clip_name else []
    return ui(name, stretch=True, active=False, comps=comps, children=[
        ui("Shade", stretch=True, comps=[image(None, (0, 0, 0, 0.5), raycast=True)]),
        panel("Panel", size, children=kids)])


def settings_panel():
    def switch(name, y, on_icon, off_icon):
        return ui(name, "center", (0, y), (460, 90), children=[
            label("Caption", name.upper(), "left", (20, 0), (200, 60), 30, bold=True, pivot=(0, 0.5), align="MiddleLeft"),
            # One place, two faces: each face is its own control and says which state it asks for.
            ui("Toggle", "right", (-20, 0), (90, 80), pivot=(1, 0.5), children=[
                button(name + "On", "center", (0, 0), (90, 80), ICON % on_icon, icon_color=(0.5, 1, 0.6, 1)),
                button(name + "Off", "center", (0, 0), (90, 80), ICON % off_icon, icon_color=(1, 0.5, 0.5, 1),
                       active=False)])])
    # The ghost: the best run of a mission flying beside the player.
    return dialog("Settings", "setting_anim 1", (560, 520), [
        label("Title", "SETTINGS", "top", (0, -20), (500, 60), 40, GOLD, bold=True, pivot=(0.5, 1)),
        switch("Music", 90, "music_on", "music_off"),
        switch("Sound", -10, "sound_on", "sound_off"),
        switch("Ghost", -110, "plane", "plane"),
        button("Back", "bottom", (0, 60), (200, 76), ICON % "arrow_left", "BACK", pivot=(0.5, 0.5))])


def quit_panel():
    return dialog("Quit", "quit_anim", (540, 300), [
        label("Text", "Leave the cockpit?", "top", (0, -40), (500, 60), 36, bold=True, pivot=(0.5, 1)),
        button("Yes", "bottom", (-110, 70), (180, 80), None, "YES", back=(0.6, 0.12, 0.08, 0.95), pivot=(0.5, 0.5)),
        button("No", "bottom", (110, 70), (180, 80), None, "NO", back=GREEN_BTN, pivot=(0.5, 0.5))])


def link_row(name, y, icon, title):
    """A link: its icon at the left and its title beside it."""
    return button(name, "center", (0, y), (440, 64), None, None, children=[
        ui("Icon", "left", (14, 0), (44, 44), pivot=(0, 0.5), comps=[image(ICON % icon)]),
        label("Text", title, "left", (74, 0), (350, 56), 24, align="MiddleLeft", bold=True, pivot=(0, 0.5))])


def toast():
    """What a link or SHARE did, for a moment at the foot of the screen, over every panel."""
    return ui("Toast", "bottom", (0, 40), (620, 64), pivot=(0.5, 0), active=False,
              comps=[image(None, (0, 0, 0, 0.8))],
              children=[label("Text", "", "center", (0, 0), (600, 56), 26, bold=True)])


def more_panel():
    return dialog("MoreGames", None, (600, 460), [
        label("Title", "MORE GAMES", "top", (0, -20), (420, 60), 40, GOLD, bold=True, pivot=(0.5, 1)),
        link_row("AllGames", 80, "more_games", "ALL OUR GAMES"),
        link_row("MoreLink", 5, "more_games", "MORE FROM US"),
        link_row("AirplaneGame", -70, "plane", "AIRPLANE GAME"),
        link_row("SiblingGame", -145, "star", "SISTER GAME"),
        button("Close", "topright", (-10, -10), (60, 60), ICON % "close", pivot=(1, 1))])


def life_dialog():
    return dialog("LifeDialog", None, (620, 400), [
        label("Title", "NEED MORE LIFE", "top", (0, -20), (440, 60), 40, (1, 0.5, 0.5, 1), bold=True, pivot=(0.5, 1)),
        ui("Icon", "center", (0, 55), (90, 90), comps=[image(ICON % "life", (1, 0.4, 0.4, 1))]),
        label("Text", "Watch a video for 10000 life.", "center", (0, -20), (560, 40), 26),
        button("WatchVideo", "bottom", (-100, 70), (240, 80), ICON % "play", "WATCH", back=GREEN_BTN, pivot=(0.5, 0.5)),
        button("Coins", "bottom", (140, 70), (140, 80), ICON % "cash", "COINS", pivot=(0.5, 0.5)),
        button("Close", "topright", (-10, -10), (60, 60), ICON % "close", pivot=(1, 1))])


def turntable():
    kids = [part("Base", "cylinder", (0, 0.3, 0), (10, 0.6, 10), (0.3, 0.32, 0.36, 1)),
            part("Rim", "cylinder", (0, 0.05, 0), (10.8, 0.1, 10.8), (0.9, 0.7, 0.15, 1), emission=[0.3, 0.2, 0.02, 1])]
    for i, plane in enumerate(AIRPLANES):
        y = 0.6 + 1.0
        kids.append(place(plane["model"], plane_name(i), pos=(0, y, 0), rot=(0, 0, 0),
                          active=(i == 0), scale=plane["turntable_scale"]))
    return obj("Turntable", (0, 0, 0), (0, 150, 0), children=kids)


def menu_scene(missions):
    stage = obj("Stage", children=[
        obj("MenuCamera", (0, 3.6, -11.5), (11, 0, 0), tag="MainCamera", comps=[
            camera(True, 50, 0.3, 500, sky=dict(skyTop=[0.3, 0.52, 0.85, 1], skyBottom=[0.78, 0.86, 0.95, 1])),
            comp("AudioListener")]),
        obj("Sun", (0, 20, 0), (40, 30, 0), comps=[comp("Light", color=[1, 0.96, 0.9, 1], intensity=1.1)]),
        obj("RenderSettings", comps=[comp("RenderSettings", ambientColor=[0.5, 0.5, 0.55, 1], fogEnabled=False,
                                          fogColor=[0.55, 0.65, 0.8, 1], fogStart=100, fogEnd=400)]),
        # An apron under an open sky, grass beyond it and a hangar to one side: no wall behind.
        part("Floor", "plane", (0, 0, 0), (120, 1, 120), (0.46, 0.47, 0.48, 1)),
        part("Grass", "plane", (0, -0.05, 0), (1200, 1, 1200), (0.32, 0.5, 0.26, 1)),
        part("Hangar", "box", (-45, 8, 60), (40, 16, 24), (0.62, 0.64, 0.68, 1)),
        turntable()])
    canvas = obj("Canvas", comps=[comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=0.5)],
                 children=[
        # A light veil: the lit apron and the sky show through it.
        ui("MenuBackground", stretch=True, comps=[image(None, (0.04, 0.08, 0.16, 0.12))]),
        ui("StoreBackground", stretch=True, active=False, children=[
            ui("TopShade", "top", (0, 0), (1280, 140), pivot=(0.5, 1), comps=[image(None, (0.02, 0.04, 0.08, 0.6))]),
            ui("BottomShade", "bottom", (0, 0), (1280, 300), pivot=(0.5, 0), comps=[image(None, (0.02, 0.04, 0.08, 0.6))])]),
        main_menu(missions), store_panel(), snapping_carousel(levels_panel(missions), missions), settings_panel(),
        quit_panel(),
        more_panel(),
        life_dialog(), toast(), place("prefabs/Loading.json", "LoadingLayer")])
    systems = obj("Systems", children=[
        # At the menu camera, where the player hears the one-shots from.
        obj("SoundManager", (0, 3.6, -11.5), comps=[sound_manager(music=["Music"])], children=[
            obj("Music", comps=[audio("sounds/music_loop.wav", loop=True, volume=0.4)])]),
        obj("AdsManager", comps=[comp("AdsManager")]), obj("AudioSettings", comps=[comp("MyAudioSettings")])])
    bind_menu(canvas, missions)
    return {"objects": [obj("Main_Menu", comps=[menu_manager(missions)]),
                        obj("StoreManager", comps=[store_manager()]), systems, stage, canvas,
                        place("prefabs/LoadingSlider.json", "LoadingSlider")]}


# ---- the menu's behaviours and their controls ------------------------------------------------

C = "/Canvas"
MENU, STORE, LEVELS = C + "/MainMenu", C + "/Store", C + "/Levels"
SETTINGS, QUIT, MORE, LIFE = C + "/Settings/Panel", C + "/Quit/Panel", C + "/MoreGames/Panel", C + "/LifeDialog/Panel"
BRIEFING = LEVELS + "/Briefing"
MENU_MANAGER, STORE_MANAGER = "/Main_Menu", "/StoreManager"


def level_path(n):
    return "%s/Carousel/Content/Page%d/Level%d" % (LEVELS, page_of(n), n)


def menu_manager(missions):
    levels = range(1, len(missions) + 1)
    fields = dict(
        menu=MENU, store_obj=STORE, levelsDialogue=LEVELS, settingDialogue=C + "/Settings",
        quitDialogue=C + "/Quit", More_obj=C + "/MoreGames", loading=C + "/LoadingLayer/Loading",
        ad_life_dialogue=C + "/LifeDialog", bg_Menu_Sprite=C + "/MenuBackground",
        bg_Store_Sprite=C + "/StoreBackground", store_manager_=STORE_MANAGER,
        soundOn=SETTINGS + "/Sound/Toggle/SoundOn", soundOff=SETTINGS + "/Sound/Toggle/SoundOff",
        musicOn=SETTINGS + "/Music/Toggle/MusicOn", musicOff=SETTINGS + "/Music/Toggle/MusicOff",
        ghostOn=SETTINGS + "/Ghost/Toggle/GhostOn", ghostOff=SETTINGS + "/Ghost/Toggle/GhostOff",
        levels_buttons=[level_path(n) + "/Selected" for n in levels],
        levels_disable_buttons=[level_path(n) + "/Unselected" for n in levels],
        plane_images=[BRIEFING + "/PlaneImages/Image%d" % k for k in range(1, 4)],
        missions_Text=BRIEFING + "/PriceLine", level_Number_Text=BRIEFING + "/LevelNumberBox/LevelNumber",
        start=BRIEFING + "/Start", start_disable=BRIEFING + "/StartDisabled")
    # The lock overlays, "locked_levelK" for the overlay K - 1, in their order.
    locks = sorted((m["lock_overlay"], n) for n, m in enumerate(missions, 1) if m["lock_overlay"] >= 0)
    for k, n in locks:
        fields["locked_level%d" % (k + 1)] = "%s/Carousel/Content/Page%d/%s" % (LEVELS, page_of(n),
                                                                               lock_name(missions[n - 1]))
    fields.update(
        mission=[BRIEFING + "/Missions/Mission%d" % n for n in levels],
        levels_highlight=[level_path(n) + "/Highlight" for n in levels],
        levels_locked=[level_path(n) + "/Locked" for n in levels],
        toast=C + "/Toast", toast_Text=C + "/Toast/Text",
        all_objective_text=[m["briefing"] for m in missions],
        # Quicker than one character in five seconds: a briefing types in about ten seconds.
        letterPause=0.04)
    return comp("Menu_Manager", **fields)


def store_manager():
    return comp("Store_Manager",
                players=["/Stage/Turntable/" + plane_name(i) for i in range(len(AIRPLANES))], level=LEVELS,
                plane_specifications=[STORE + "/Specs/Spec%d" % i for i in range(len(AIRPLANES))],
                ad_life_dialogue=C + "/LifeDialog", store_dialogue=STORE,
                select_to_level=STORE + "/Footer/SelectToLevel",
                plane_Price=STORE + "/Footer/PriceContainer/Price", prices_Val=[a["price"] for a in AIRPLANES],
                owned=STORE + "/Footer/Owned", price_container=STORE + "/Footer/PriceContainer",
                cash_Menu=[MENU + "/CashBar/Cash/Value", STORE + "/Header/Cash/Value", LEVELS + "/Header/Cash/Value"],
                alert_cash=STORE + "/AlertCash", cash_not_enough=STORE + "/AlertCash/Text",
                life_cash_menu=MENU + "/CashBar/Life/Value", life_cash_Store=STORE + "/Header/Life/Value",
                life_cash_Levels=LEVELS + "/Header/Life/Value",
                next=STORE + "/Next", previous=STORE + "/Previous")


# Control path (below the canvas) → (behaviour object, class, operation[, argument]).
def menu_bindings(missions):
    m, s = (MENU_MANAGER, "Menu_Manager"), (STORE_MANAGER, "Store_Manager")
    b = {
        "/MainMenu/Buttons/Play": m + ("play",), "/MainMenu/Buttons/Store": m + ("store_View",),
        "/MainMenu/Buttons/Settings": m + ("setting",), "/MainMenu/Buttons/MoreGames": m + ("show_more_games",),
        "/MainMenu/Buttons/Share": m + ("share",), "/MainMenu/DevCash": m + ("Onclick_1",),
        "/Store/Header/Back": m + ("storeToMenu",), "/Store/Header/LifeButton": s + ("Show_ad_life_dialogue",),
        "/Store/Previous": s + ("Previous_player",), "/Store/Next": s + ("Next_player",),
        "/Store/Footer/PriceContainer/Buy": s + ("buy_plane",),
        "/Store/Footer/SelectToLevel": s + ("select_level_dialogue",),
        "/Levels/Header/Back": m + ("levelToMenu",), "/Levels/Briefing/Start": m + ("load_level",),
        "/Levels/Briefing/StartDisabled": m + ("click_sound",),
        "/Settings/Panel/Music/Toggle/MusicOn": m + ("MenuMusic_click", False),
        "/Settings/Panel/Music/Toggle/MusicOff": m + ("MenuMusic_click", True),
        "/Settings/Panel/Sound/Toggle/SoundOn": m + ("MenuSound_click", False),
        "/Settings/Panel/Sound/Toggle/SoundOff": m + ("MenuSound_click", True),
        "/Settings/Panel/Ghost/Toggle/GhostOn": m + ("MenuGhost_click", False),
        "/Settings/Panel/Ghost/Toggle/GhostOff": m + ("MenuGhost_click", True),
        "/Settings/Panel/Back": m + ("backToMenu",),
        "/Quit/Panel/Yes": m + ("yesButton",), "/Quit/Panel/No": m + ("noButton",),
        "/MoreGames/Panel/AllGames": m + ("OnClick_More",), "/MoreGames/Panel/MoreLink": m + ("more_Link",),
        "/MoreGames/Panel/AirplaneGame": m + ("Onclick_Airplane_icon",),
        "/MoreGames/Panel/SiblingGame": m + ("Onclick_Marvolt",), "/MoreGames/Panel/Close": m + ("Cancel_more",),
        "/LifeDialog/Panel/WatchVideo": s + ("buy_life_From_View_add",),
        "/LifeDialog/Panel/Coins": s + ("buy_Coins_From_View_add",),
        "/LifeDialog/Panel/Close": s + ("close_ad_life_dialogue",),
    }
    for i in range(len(AIRPLANES)):
        b["/Store/PlaneButtons/" + plane_name(i)] = s + ("plane%d_click" % i,)
    for n in range(1, len(missions) + 1):
        b[level_path(n)[len(C):]] = m + ("level%d_Button" % n,)
    return b


def bind_menu(canvas, missions):
    """Binds every button of the menu's canvas; a button left without a binding is an error."""
    def walk(o, path):
        yield path, o
        for ch in o.get("children", []):
            yield from walk(ch, path + "/" + ch["name"])
    wanted = menu_bindings(missions)
    for path, o in walk(canvas, ""):
        path = path[len("/Canvas"):] if path.startswith("/Canvas") else path
        for c in o.get("components", []):
            if c["class"] != "Button":
                continue
            if path not in wanted:
                if c["onClick"]:
                    continue  # bound by its own part (the carousel's arrows)
                raise ValueError("menu button %s has no binding" % path)
            target, cls, op = wanted.pop(path)[:3]
            call = {"target": target, "class": cls, "op": op}
            arg = menu_bindings(missions)[path][3:]
            if arg:
                call["arg"] = arg[0]
            c["onClick"].append(call)
    if wanted:
        raise ValueError("bindings for missing buttons: %s" % ", ".join(sorted(wanted)))


def menu_clips():
    def slide(path, a, b, t0=0.0, t1=0.5):
        return track(path, "anchoredPosition", [[0] + list(a), [t0] + list(a), [t1] + list(b)])

    def pop(path, t0=0.0, t1=0.45, total=0.6):
        return track(path, "uiScale", [[0, 0.3, 0.3], [t0, 0.3, 0.3], [t1, 1.06, 1.06], [total, 1, 1]])
    return [
        clip("menu_anim", 0.8, [slide("Title", (0, 160), (0, -40), 0, 0.5), pop("Buttons", 0.15, 0.6, 0.8),
                                slide("CashBar", (0, 80), (0, -20), 0.2, 0.7)]),
        clip("store_anim", 0.8, [slide("Header", (0, 100), (0, 0), 0, 0.4), slide("Specs", (360, 0), (-20, 0), 0.1, 0.6),
                                 slide("Footer", (0, -140), (0, 20), 0.2, 0.7),
                                 # In place: a finger on an airplane button meets that button,
                                 # never the footer passing over it.
                                 pop("PlaneButtons", 0.1, 0.45, 0.6)]),
        clip("levels_anim", 0.8, [slide("Header", (0, 100), (0, 0), 0, 0.4), pop("Carousel", 0.1, 0.55, 0.7),
                                  slide("Briefing", (0, -260), (0, 20), 0.2, 0.8)]),
        clip("setting_anim 1", 0.6, [pop("Panel")]),
        clip("quit_anim", 0.6, [pop("Panel")]),
    ]
