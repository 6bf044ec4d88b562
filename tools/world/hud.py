"""The mission HUD (prefabs/HUD.json) and the loading layer shared with the menu
(prefabs/Loading.json), with their clips. Reference resolution 1280 x 720."""
import math

from wlib import (HIT_AREA, animation, button, clip, comp, image, label, obj, panel, place, track, ui)

ICON = "textures/icons/%s.png"
GREEN = (0.2, 0.75, 0.3, 1)
RED_BG = (0.6, 0.08, 0.05, 0.85)
GOLD = (1, 0.8, 0.2, 1)
BTN = (0.08, 0.12, 0.2, 0.75)
PINK = (1, 0.45, 0.45, 1)
# Dialogs hide what lies behind them.
DIALOG_BG = (0.06, 0.09, 0.16, 1)

# Where the controls rest (the game_play clip slides them in from off screen). The canvas is
# 1108 x 831 units on a 4:3 screen and 1467 x 629 on a 21:9 one, so the controls hang from the
# corners and keep clear of each other between those two: the throttle stands on the bottom edge
# below the fuel gauge, the small buttons run along the top, and the landing buttons sit in a
# 2 x 2 block in the right edge above the stick (whose top is at 0.11 H + 0.15 W).
THROTTLE_POS = (40, 60)
THROTTLE_H = 340
# The airplane's overlay speed dial takes 0.45 .. 0.6 of the screen's width at the bottom, so the
# speed readout stands left of it and the attitude indicator right of it, at 0.69 of the width
# (clear of the stick, which starts at 0.78, on every screen shape from 4:3 to 21:9).
SPEED_POS = (-200, 16)
ATTITUDE_ANCHOR = (0.69, 0)
ATTITUDE_POS = (0, 16)
FUEL_POS = (20, -20)
PAD_Y = 300  # lower row of the landing buttons
# The top centre, below the house banner (at most 58 units tall at 4:3), holds the route: the
# arrow to the next marker with the marker counter and the distance under it; the timer and the
# alerts stand below that, the life balance under the level label at the top left.
ROUTE_Y = -62
LIFE_POS = (190, -72)
TIMER_Y = -216
ROUTE_ALERT_Y = -262
ALTITUDE_ALERT_Y = -342
AREA_Y = ROUTE_ALERT_Y
HINT_FROM, HINT_TO = (85, THROTTLE_POS[1] + 40), (85, THROTTLE_POS[1] + THROTTLE_H - 40)

# Where the mission's behaviours live (prefabs/MissionSystems.json placed as "MissionSystems").
GAME_MANAGER = "/MissionSystems/GameManager"
ACTIVATOR = "/MissionSystems/PlaneActivator"


def call(target, cls, op):
    return {"target": target, "class": cls, "op": op}


def on_click(btn, *ops, target=GAME_MANAGER, cls="Game_Manager"):
    """Binds a button to operations of the mission manager (or of another target)."""
    for c in btn["components"]:
        if c["class"] == "Button":
            c["onClick"].extend(call(target, cls, op) for op in ops)
            return btn
    raise ValueError("%s has no Button" % btn["name"])


def for_airplane(btn, *ops):
    """One HUD serves every airplane: a control is bound to the activator, which passes the
    press on to the chosen airplane only."""
    return on_click(btn, *ops, target=ACTIVATOR, cls="plane_activator")


def throttle():
    w, h = 90, THROTTLE_H
    kids = [
        ui("Background", stretch=True, comps=[image(None, (0.05, 0.08, 0.12, 0.7))]),
        # The slider sets the fill's vertical anchors (0 .. value) and the handle's (value).
        obj("Fill", comps=[{"class": "RectTransform", "anchorMin": [0.17, 0], "anchorMax": [0.83, 0],
                            "pivot": [0.5, 0], "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},
                           image(None, (0.2, 0.7, 0.3, 0.55))]),
        ui("Handle", "bottom", (0, 6), (w - 10, 26), pivot=(0.5, 0.5), comps=[image(None, (0.9, 0.9, 0.9, 0.95))]),
        # A dark plate keeps the caption readable over the white runway markings.
        ui("LabelPlate", "bottom", (0, -28), (120, 26), comps=[image(None, (0.05, 0.08, 0.12, 0.7))]),
        label("Label", "THROTTLE", "bottom", (0, -26), (140, 24), 16, bold=True),
        # Above the handle's highest place, on a plate of its own, so a full throttle leaves it seen.
        ui("MaxPlate", "top", (0, 30), (70, 24), comps=[image(None, (0.05, 0.08, 0.12, 0.7))]),
        label("Max", "MAX", "top", (0, 30), (70, 22), 15, bold=True),
    ]
    return ui("Throttle", "bottomleft", THROTTLE_POS, (w, h), pivot=(0, 0), comps=[
        image(None, HIT_AREA, raycast=True),
        comp("Slider", minValue=0, maxValue=1, value=0, wholeNumbers=False, interactable=True,
             direction="BottomToTop", fillRect="Fill", handleRect="Handle", onValueChanged=[])],
        children=kids)


def throttle_hint():
    return [ui("HandleAnim", "bottomleft", HINT_FROM, (64, 64), pivot=(0, 0.5), active=False,
               comps=[image("textures/handle.png", (1, 1, 1, 0.85))]),
            ui("Hand", "bottomleft", (HINT_FROM[0] + 70, HINT_FROM[1]), (56, 56), pivot=(0, 0.5), active=False,
               comps=[image(ICON % "arrow_up", (1, 0.95, 0.6, 1))])]


def speedometer():
    # The needle's rest angle (185 degrees) sits on the dial's zero mark: the dial is turned by 50.
    return ui("Speedometer", "bottom", SPEED_POS, (200, 200), pivot=(0.5, 0), children=[
        ui("Dial", stretch=True, rot=(0, 0, 50), comps=[image("textures/dial.png", (1, 1, 1, 0.95))]),
        ui("SpeedNeedle", stretch=True, rot=(0, 0, 185), comps=[image("textures/needle.png", (1, 0.3, 0.2, 1))]),
        # Both inside the ring of marks (its long marks reach in to about 66 below the centre).
        label("SpeedText", "000", "center", (0, -32), (120, 34), 26, bold=True),
        label("Unit", "KM/H", "center", (0, -55), (100, 16), 13),
        # The overlay dial's readout (the body speed physics gives the airplane, 0 in flight)
        # is kept but not drawn; the altimeter stands in its place.
        label("DialReadout", "0.000", "center", (0, 34), (110, 20), 14, (0.8, 0.85, 0.95, 1), enabled=False),
        label("Altitude", "ALT 0 m", "center", (0, 36), (130, 24), 18, (0.8, 0.9, 1, 1), bold=True)],
        comps=[comp("Altimeter", readout="Altitude")])


def attitude():
    return ui("Attitude", ATTITUDE_ANCHOR, ATTITUDE_POS, (170, 170), pivot=(0.5, 0), children=[
        ui("AngleMeter", "center", (0, 0), (150, 150), comps=[image("textures/attitude.png")]),
        ui("AttitudeMark", stretch=True, comps=[image("textures/attitude_mark.png")])])


def fuel_gauge():
    # 12 step marks from full (right, -65 degrees) to empty (left, +70), one per fuel step.
    steps = []
    for i in range(12):
        a = -65 + i * (135.0 / 11)
        r = 58
        x, y = -math.sin(math.radians(a)) * r, math.cos(math.radians(a)) * r
        col = (0.9, 0.2, 0.1, 1) if i >= 9 else (0.9, 0.9, 0.9, 1)
        steps.append(ui("Step%d" % i, "center", (x, y), (6, 14), rot=(0, 0, a), comps=[image(None, col)]))
    return ui("FuelGauge", "topleft", FUEL_POS, (150, 150), pivot=(0, 1), children=[
        ui("Face", stretch=True, comps=[image("textures/ring.png", (0.05, 0.08, 0.12, 0.7))]),
        ui("Steps", stretch=True, children=steps),
        ui("FuelIcon", "center", (0, -34), (34, 34), comps=[image(ICON % "fuel", (1, 0.85, 0.3, 1))]),
        label("Full", "F", "center", (58, 2), (20, 20), 14, bold=True),
        label("Empty", "E", "center", (-58, 2), (20, 20), 14, (1, 0.3, 0.2, 1), bold=True),
        ui("FuelNeedle", "center", (0, 0), (130, 130), rot=(0, 0, -65),
           comps=[image("textures/needle.png", (1, 0.85, 0.3, 1))])])


def gameplay():
    right = dict(anchor="bottomright", pivot=(1, 0))
    pad = [(-20, PAD_Y + 106), (-126, PAD_Y + 106), (-20, PAD_Y), (-126, PAD_Y)]  # boost, hold, brake, gear
    kids = [throttle()] + throttle_hint() + [
        speedometer(), attitude(), fuel_gauge(), life_balance(), route_guide(), ghost_split(), edge_pointer(),
        ui("LevelLabel", "topleft", (190, -24), (220, 40), pivot=(0, 1), children=[
            label("Caption", "LEVEL", "left", (0, 0), (100, 40), 24, bold=True, pivot=(0, 0.5)),
            label("Number", "1", "left", (104, 0), (60, 40), 28, GOLD, "MiddleLeft", bold=True, pivot=(0, 0.5))]),
        label("Timer", "Time Left : ", "top", (0, TIMER_Y), (360, 40), 30, (1, 1, 1, 1), bold=True, active=False),
        label("TimeEnd", "TIME IS OVER", "center", (0, 140), (600, 60), 44, (1, 0.3, 0.2, 1), bold=True,
              active=False),
        ui("RouteAlert", "top", (0, ROUTE_ALERT_Y), (600, 74), pivot=(0.5, 1), active=False,
           comps=[image(None, RED_BG)], children=[
               label("Message", "YOU ARE OUT OF ROUTE!", "center", (0, 12), (580, 36), 28, bold=True),
               label("Counter", "", "center", (0, -20), (200, 30), 24, GOLD, bold=True)]),
        # Above the airplane (which the chase view keeps at the centre), with the way back under it.
        label("AreaWarning", "", "top", (0, AREA_Y), (760, 44), 30, (1, 0.35, 0.2, 1), bold=True,
              enabled=False, pivot=(0.5, 1)),
        area_way(),
        ui("AltitudeAlert", "top", (0, ALTITUDE_ALERT_Y), (520, 60), pivot=(0.5, 1), active=False,
           comps=[image(None, (0.7, 0.4, 0.05, 0.85))], children=[
               label("Message", "TOO HIGH! BRING IT DOWN", "center", (0, 0), (500, 50), 26, bold=True)]),
        on_click(button("Pause", "topright", (-20, -20), (80, 80), ICON % "pause", pivot=(1, 1)), "onPauseClick"),
        for_airplane(button("Camera", "topright", (-112, -20), (80, 80), ICON % "camera", pivot=(1, 1)),
                     "button_click_sound", "switch_camera"),
        for_airplane(button("Reload", "topright", (-204, -20), (80, 80), ICON % "reload", pivot=(1, 1)),
                     "button_click_sound", "reloadScene"),
        ui("BoostHolder", right["anchor"], pad[0], (96, 96), pivot=right["pivot"], children=[
            for_airplane(button("Boost", "center", (0, 0), (96, 96), children=[
                ui("X1", "center", (0, 0), (70, 70), comps=[image(ICON % "boost_x1")]),
                ui("XX", "center", (0, 0), (70, 70), active=False, comps=[image(ICON % "boost_x2", GOLD)])]),
                         "button_click_sound", "boostButton")]),
        hold_button(button("Hold", right["anchor"], pad[1], (96, 96), ICON % "hold", pivot=right["pivot"],
               pointer=True, children=[
                   ui("HoldIndicator", "top", (0, 22), (96, 26), active=False,
                      comps=[image(None, (0.9, 0.2, 0.1, 0.9))],
                      children=[label("Caption", "HOLD", "center", (0, 0), (96, 26), 16, bold=True)])])),
        ui("BrakeHolder", right["anchor"], pad[2], (96, 96), pivot=right["pivot"],
           comps=[animation(["brake_anim"])], children=[
               # The brake has no handler of its own: held, it brakes as the hold control does.
               hold_button(button("Brake", "center", (0, 0), (96, 96), ICON % "brake", active=False,
                                  pointer=True))]),
        ui("GearHolder", right["anchor"], pad[3], (96, 96), pivot=right["pivot"],
           comps=[animation(["landing_gear_btn", "landing_gear_btn_blink"])], children=[
               for_airplane(button("Gear", "center", (0, 0), (96, 96), active=False, children=[
                   ui("Pressed", "center", (0, 4), (66, 66), comps=[image(ICON % "gear", (0.4, 1, 0.5, 1))]),
                   ui("Unpressed", "center", (0, 10), (56, 56), active=False,
                      comps=[image(ICON % "gear", (0.7, 0.7, 0.7, 1))]),
                   label("UnpressedText", "GEAR UP", "bottom", (0, 4), (96, 22), 14, bold=True,
                         active=False, pivot=(0.5, 0))]), "landing_DownGear")]),
    ]
    return ui("GamePlay", stretch=True, active=False,
              comps=[animation(["game_play", "throttle_slide"])], children=kids)


def life_balance():
    """Life, the balance a mission's first entry asks for, shown after its fixed "CASH: " label:
    the heart and the caption say which balance it is. Wide enough for seven digits."""
    return ui("LifeBalance", "topleft", LIFE_POS, (300, 40), pivot=(0, 1), children=[
        ui("Icon", "left", (0, 0), (32, 32), pivot=(0, 0.5), comps=[image(ICON % "life", PINK)]),
        label("Caption", "LIFE", "left", (36, 0), (56, 40), 18, PINK, "MiddleLeft", bold=True, pivot=(0, 0.5)),
        label("Value", "CASH: ", "left", (94, 0), (206, 40), 22, GOLD, "MiddleLeft", bold=True, pivot=(0, 0.5))])


def route_guide():
    """The arrow to the next marker (then to the landing zone), how many markers are collected
    and how far the next one is. The RouteGuide also moves the edge pointer."""
    def readout(name, caption, x):
        return ui(name, "top", (x, -100), (150, 50), pivot=(0.5, 1), children=[
            label("Caption", caption, "top", (0, 0), (150, 16), 14, (0.85, 0.9, 1, 1), bold=True, pivot=(0.5, 1)),
            label("Value", "", "top", (0, -16), (150, 34), 26, GOLD, bold=True, pivot=(0.5, 1))])
    return ui("RouteGuide", "top", (0, ROUTE_Y), (320, 150), pivot=(0.5, 1), comps=[
        comp("RouteGuide", route="/Route", landing="/LandingZone", counter="Markers/Value",
             distance="Distance/Value", arrow="Arrow", pointer="../EdgePointer", top=-ROUTE_Y + 160)], children=[
        ui("Arrow", "top", (0, -48), (96, 96), pivot=(0.5, 0.5), comps=[image(ICON % "arrow_up", (0.3, 1, 0.4, 1))]),
        readout("Markers", "MARKERS", -80), readout("Distance", "NEXT", 80)])


def ghost_split():
    """At each marker, the time against the best run's ghost ("−2.4 s" green, "+1.1 s" red). Tagged
    "Ghost": it is drawn for the player and is no part of the run's state."""
    split = label("GhostSplit", "", "top", (250, -104), (200, 44), 30, (1, 1, 1, 1), bold=True, pivot=(0.5, 1))
    split["tag"] = "Ghost"
    split["components"].append(comp("GhostSplits", label="."))
    return split


def area_way():
    """While the airplane is outside the mission area: the way back and the seconds left."""
    return ui("AreaWay", "top", (0, AREA_Y - 48), (520, 56), pivot=(0.5, 1), comps=[
        comp("AreaGuide", arrow="Arrow", countdown="Countdown")], children=[
        ui("Arrow", "left", (28, 0), (56, 56), pivot=(0.5, 0.5), active=False,
           comps=[image(ICON % "arrow_up", (1, 0.35, 0.2, 1))]),
        label("Countdown", "", "left", (64, 0), (456, 44), 26, GOLD, "MiddleLeft", bold=True, pivot=(0, 0.5))])


def edge_pointer():
    """Where the next marker is when it is off the screen or far: moved by the RouteGuide."""
    return ui("EdgePointer", "bottomleft", (0, 0), (84, 84), pivot=(0.5, 0.5), active=False,
              comps=[image(ICON % "arrow_up", (1, 0.72, 0.1, 1))])


def hold_button(btn):
    """The hold control brakes while a finger is on it: pointer down and up go to the activator."""
    for c in btn["components"]:
        if c["class"] == "PointerEvents":
            c["onPointerDown"].append(call(ACTIVATOR, "plane_activator", "pressed"))
            c["onPointerUp"].append(call(ACTIVATOR, "plane_activator", "notpressed"))
    return btn


def dialog_title(t, color=(1, 1, 1, 1)):
    return label("Title", t, "top", (0, -20), (580, 60), 40, color, bold=True, pivot=(0.5, 1))


def dialogs():
    pause = panel("PauseDialog", (560, 360), DIALOG_BG, active=False, children=[
        dialog_title("PAUSED"),
        on_click(button("Resume", "center", (0, 20), (260, 80), ICON % "play", "RESUME", back=(0.15, 0.55, 0.25, 0.95)), "onResumeClick"),
        on_click(button("Menu", "center", (-90, -100), (150, 80), ICON % "menu", "MENU"), "onMenuClick"),
        on_click(button("Restart", "center", (90, -100), (150, 80), ICON % "restart", "RESTART"), "onRestartClick")])
    stars = []
    for i in range(3):
        x = (i - 1) * 110
        y = 10 if i == 1 else -10
        stars.append(ui("StarSlot%d" % (i + 1), "center", (x, y), (96, 96), comps=[image(ICON % "star_empty", (1, 1, 1, 0.5))]))
    for i in range(3):
        x = (i - 1) * 110
        y = 10 if i == 1 else -10
        stars.append(ui("Star%d" % (i + 1), "center", (x, y), (96, 96), active=False,
                        comps=[image(ICON % "star", GOLD)]))
    complete = panel("CompleteDialog", (680, 560), DIALOG_BG, active=False, children=[
        dialog_title("MISSION COMPLETE", GOLD),
        ui("Stars", "top", (0, -90), (400, 120), children=stars),
        ui("Rewards", "center", (0, 0), (600, 90), children=[
            ui("CashIcon", "center", (-230, 18), (40, 40), comps=[image(ICON % "cash", GOLD)]),
            label("CashTitle", "CASH EARNED", "center", (-125, 18), (150, 40), 19, bold=True),
            label("CashEarned", "0", "center", (40, 18), (160, 40), 30, GOLD, bold=True),
            ui("LifeIcon", "center", (-230, -26), (40, 40), comps=[image(ICON % "life", (1, 0.4, 0.4, 1))]),
            label("LifeTitle", "LIFE EARNED", "center", (-125, -26), (150, 40), 19, bold=True),
            label("LifeCash", "0", "center", (40, -26), (160, 40), 30, (1, 0.5, 0.5, 1), bold=True),
            on_click(button("Share", "center", (220, 0), (72, 72), ICON % "share"), "fbShare")]),
        on_click(button("Continue", "bottom", (0, 140), (300, 76), ICON % "play", "CONTINUE",
                        back=(0.15, 0.55, 0.25, 0.95), pivot=(0.5, 0.5)), "Continue"),
        on_click(button("Menu", "bottom", (-243, 50), (150, 70), ICON % "menu", "MENU", pivot=(0.5, 0.5)),
                 "onMenuClick"),
        on_click(button("Next", "bottom", (-81, 50), (150, 70), ICON % "next", "NEXT", pivot=(0.5, 0.5)),
                 "onNextClick"),
        on_click(button("Restart", "bottom", (81, 50), (150, 70), ICON % "restart", "RESTART", pivot=(0.5, 0.5)),
                 "onRestartClick"),
        on_click(button("WatchReplay", "bottom", (243, 50), (150, 70), ICON % "camera", "REPLAY", pivot=(0.5, 0.5)),
                 "onWatchReplayClick")])
    failed = panel("FailedDialog", (640, 440), DIALOG_BG, active=False, children=[
        dialog_title("MISSION FAILED", (1, 0.35, 0.25, 1)),
        ui("WrongLanding", "center", (0, 40), (560, 80), active=False, comps=[image(None, RED_BG)], children=[
            label("Text", "WRONG LANDING!", "center", (0, 0), (540, 70), 34, bold=True)]),
        # What ended the flight, in a sentence the mission manager writes.
        label("Reason", "", "center", (0, -40), (600, 40), 24, (1, 0.85, 0.8, 1)),
        ui("FuelEnd", "center", (0, 40), (560, 80), active=False, comps=[image(None, (0.65, 0.4, 0.05, 0.9))],
           children=[ui("Icon", "left", (20, 0), (56, 56), pivot=(0, 0.5), comps=[image(ICON % "fuel")]),
                     label("Text", "OUT OF FUEL!", "center", (20, 0), (460, 70), 34, bold=True)]),
        on_click(button("Menu", "bottom", (-200, 70), (180, 80), ICON % "menu", "MENU", pivot=(0.5, 0.5)),
                 "onMenuClick"),
        on_click(button("WatchReplay", "bottom", (0, 70), (180, 80), ICON % "camera", "REPLAY", pivot=(0.5, 0.5)),
                 "onWatchReplayClick"),
        on_click(button("Restart", "bottom", (200, 70), (180, 80), ICON % "restart", "RESTART",
                        back=(0.15, 0.55, 0.25, 0.95), pivot=(0.5, 0.5)), "onRestartClick")])
    fuel_offer = panel("FuelOffer", (600, 380), DIALOG_BG, active=False, children=[
        dialog_title("LOW FUEL!", (1, 0.75, 0.2, 1)),
        ui("Icon", "center", (0, 40), (90, 90), comps=[image(ICON % "fuel", (1, 0.75, 0.2, 1))]),
        label("Text", "Watch a video for a full tank?", "center", (0, -30), (560, 40), 26),
        on_click(button("Refuel", "bottom", (-100, 70), (220, 80), ICON % "play", "REFUEL",
                        back=(0.15, 0.55, 0.25, 0.95), pivot=(0.5, 0.5)), "Bonus_fuel"),
        on_click(button("Close", "bottom", (130, 70), (160, 80), ICON % "close", "NO", pivot=(0.5, 0.5)),
                 "close_fuel_bonus")])
    countdown = panel("FuelCountdown", (320, 240), (0.05, 0.08, 0.12, 0.8), active=False, children=[
        label("Caption", "RESUMING IN", "top", (0, -20), (300, 40), 26, bold=True, pivot=(0.5, 1)),
        label("Count", "3", "center", (0, -20), (200, 120), 96, GOLD, bold=True)])
    life_offer = panel("LifeOffer", (620, 400), DIALOG_BG, active=False, children=[
        dialog_title("NOT ENOUGH LIFE"),
        ui("Icon", "center", (0, 50), (90, 90), comps=[image(ICON % "life", (1, 0.4, 0.4, 1))]),
        label("Text", "Watch a video to get the life this mission needs.", "center", (0, -25), (580, 60), 24),
        on_click(button("GetLife", "bottom", (-100, 70), (220, 80), ICON % "play", "GET LIFE",
                        back=(0.15, 0.55, 0.25, 0.95), pivot=(0.5, 0.5)), "Bonus_health", "bonus_health_granted"),
        on_click(button("Menu", "bottom", (130, 70), (160, 80), ICON % "menu", "MENU", pivot=(0.5, 0.5)),
                 "onMenuClick")])
    # The countdown counts only while its panel is shown.
    countdown["components"].append(comp("Fuel_count_down", fuel_counter_bg=".", count_down_text="Count"))
    return [pause, complete, failed, fuel_offer, countdown, life_offer]


def hud_prefab():
    # The stick's base stands still under the knob over its whole travel; the handle places it
    # and draws it only while the handle itself is shown.
    base = obj("JoystickBase", comps=[
        comp("ScreenImage", enabled=False, texture="textures/stick_base.png", color=[0.5, 0.5, 0.5, 0.5],
             pixelInset=[902.4, -16.8, 384, 384])])
    joystick = obj("Joystick", active=False, comps=[
        comp("ScreenImage", texture="textures/handle.png", color=[0.5, 0.5, 0.5, 0.5],
             pixelInset=[998.4, 79.2, 192, 192]),
        # Places the handle at 0.78 W, 0.11 H (0.15 W square) when it starts; travel half its size.
        comp("Aircraft_Handle", base="../JoystickBase", maximumOffset=0.5)])
    kids = [gameplay(), base, joystick] + dialogs() + [place("prefabs/Loading.json", "LoadingLayer")]
    return {"root": obj("HUD", comps=[comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=0.5,
                                           sortOrder=0)], children=kids)}


def loading_prefab():
    images = [ui("Image%d" % i, "center", ((i - 1) * 90, -40), (64, 64), active=(i == 0),
                 comps=[image(ICON % "plane", (1, 1, 1, 0.9))]) for i in range(3)]
    loading = ui("Loading", stretch=True, active=False, comps=[image(None, (0.03, 0.06, 0.12, 1), raycast=True)],
                 children=[
        label("Title", "TOUCHDOWN", "center", (0, 160), (800, 90), 64, GOLD, bold=True),
        ui("Images", "center", (0, 0), (300, 100), children=images),
        ui("Spinner", "center", (0, 60), (90, 90), comps=[image("textures/ring.png", (1, 1, 1, 0.8),
                                                                 fillMethod="Radial360", fillAmount=0.3),
                                                           comp("rotateloading", loadingtitle_img="../LoadingTitle")]),
        label("LoadingTitle", "LOADING...", "center", (0, -120), (400, 50), 34, bold=True),
        label("Tip", "Tip: lower the gear before you touch down.", "bottom", (0, 110), (900, 40), 22,
              (0.8, 0.85, 0.95, 1))])
    slider = obj("SliderMgr", comps=[loading_slider_manager()])
    return {"root": ui("LoadingLayer", stretch=True, children=[loading, slider])}


def loading_slider_manager():
    """"SliderMgr": the three loading images take turns; a started level shows the slider root."""
    return comp("sliderMgr", loadingSlider="/LoadingSlider",
                loading_images=["../Loading/Images/Image%d" % i for i in range(3)])


def loading_slider_prefab():
    """The loading slider: a root of its own (over every canvas) so that it survives the load it
    starts; its fill, a disabled SplashManager, runs once "SliderMgr" switches it on."""
    bar = ui("Bar", "bottom", (0, 60), (640, 26), children=[
        ui("Background", stretch=True, comps=[image(None, (0.15, 0.18, 0.25, 0.9))]),
        ui("Fill", stretch=True, comps=[image(None, GREEN, fillMethod="Horizontal", fillAmount=0, fillOrigin=0)])])
    return {"root": obj("LoadingSlider", active=False, comps=[
        comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=0.5, sortOrder=20),
        comp("SplashManager", enabled=False, circularSilder="Bar/Fill")], children=[bar])}


# ---- clips ---------------------------------------------------------------------------------

def hud_clips():
    L = 0.6
    slide = lambda path, a, b, t=0.45: track(path, "anchoredPosition", [[0] + list(a), [t] + list(b)])
    pop = lambda path, t0=0.1, t1=0.45: track(path, "uiScale", [[0, 0, 0], [t0, 0, 0], [t1, 1.15, 1.15], [L, 1, 1]])
    game_play = clip("game_play", L, [
        slide("Throttle", (-160, THROTTLE_POS[1]), THROTTLE_POS),
        slide("Speedometer", (SPEED_POS[0], -240), SPEED_POS),
        slide("Attitude", (ATTITUDE_POS[0], -240), ATTITUDE_POS),
        slide("FuelGauge", (-200, FUEL_POS[1]), FUEL_POS),
        pop("Pause"), pop("Camera"), pop("Reload"), pop("BoostHolder"), pop("Hold")])
    throttle_slide = clip("throttle_slide", 1.6, [
        track("HandleAnim", "anchoredPosition", [[0] + list(HINT_FROM), [1.2] + list(HINT_TO), [1.6] + list(HINT_TO)]),
        track("Hand", "anchoredPosition", [[0, HINT_FROM[0] + 70, HINT_FROM[1]], [1.2, HINT_TO[0] + 70, HINT_TO[1]],
                                           [1.6, HINT_TO[0] + 70, HINT_TO[1]]]),
        track("HandleAnim", "color", [[0, 1, 1, 1, 0.9], [1.2, 1, 1, 1, 0.9], [1.6, 1, 1, 1, 0]])])
    gear_btn = clip("landing_gear_btn", 1.0, [
        track("Gear", "anchoredPosition", [[0, 0, -160], [0.5, 0, 12], [0.7, 0, 0]]),
        track("Gear", "uiScale", [[0, 0.3, 0.3], [0.5, 1.1, 1.1], [0.7, 1, 1]])])
    blink = clip("landing_gear_btn_blink", 1.0, [
        track("Gear", "color", [[0] + list(BTN), [0.5, 0.2, 0.7, 0.3, 0.95], [1.0] + list(BTN)])])
    blink["wrapMode"] = "Loop"
    brake = clip("brake_anim", 0.67, [
        track("Brake", "anchoredPosition", [[0, 0, -160], [0.45, 0, 10], [0.67, 0, 0]]),
        track("Brake", "uiScale", [[0, 0.3, 0.3], [0.45, 1.1, 1.1], [0.67, 1, 1]])])
    return [game_play, throttle_slide, gear_btn, blink, brake]
