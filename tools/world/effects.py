"""Small shared prefabs: explosion, water splash, smoke trail, route marker, mission systems."""
from airplanes import plane_paths
from wlib import audio, box_collider, camera, comp, obj, part, particles


def explosion_prefab():
    # Its sound is the sound manager's crash sound, which obeys the effects switch.
    return {"root": obj("Explosion", comps=[comp("destroyThis")], children=[
        obj("Fire", (0, 0, 0), (-90, 0, 0), comps=[particles(
            emitting=True, rate=0, burst=70, lifetime=1.4, speed=14, spread=180, gravity=-2,
            sizeStart=1.5, sizeEnd=6, colorStart=[1, 0.6, 0.15, 1], colorEnd=[0.6, 0.1, 0.02, 0],
            worldSpace=True)]),
        obj("Smoke", (0, 1, 0), (-90, 0, 0), comps=[particles(
            emitting=True, rate=8, burst=30, lifetime=4, speed=4, spread=35, gravity=-1.5,
            sizeStart=3, sizeEnd=12, colorStart=[0.2, 0.2, 0.2, 0.8], colorEnd=[0.3, 0.3, 0.3, 0],
            worldSpace=True)]),
        obj("Debris", (0, 0.5, 0), (-90, 0, 0), comps=[particles(
            emitting=True, rate=0, burst=25, lifetime=2, speed=18, spread=70, gravity=9.8,
            sizeStart=0.5, sizeEnd=0.4, colorStart=[0.15, 0.12, 0.1, 1], colorEnd=[0.15, 0.12, 0.1, 0.6],
            worldSpace=True)]),
        part("Flash", "sphere", (0, 0, 0), (5, 5, 5), (1, 0.8, 0.4, 0.6), unlit=True, transparent=True,
             emission=[1, 0.7, 0.3, 1])])}


def splash_prefab():
    return {"root": obj("Splash", comps=[audio("sounds/splash.wav", play_on_awake=True, spatial=1.0),
                                         comp("destroyThis")],
                        children=[
        obj("Spray", (0, 0, 0), (-90, 0, 0), comps=[particles(
            emitting=True, rate=0, burst=80, lifetime=1.8, speed=16, spread=30, gravity=9.8,
            sizeStart=1.2, sizeEnd=3.5, colorStart=[0.9, 0.95, 1, 0.9], colorEnd=[0.8, 0.9, 1, 0],
            worldSpace=True)]),
        obj("Mist", (0, 0.5, 0), (-90, 0, 0), comps=[particles(
            emitting=True, rate=0, burst=30, lifetime=3, speed=5, spread=80, gravity=0.5,
            sizeStart=3, sizeEnd=10, colorStart=[1, 1, 1, 0.5], colorEnd=[1, 1, 1, 0], worldSpace=True)]),
        part("Ring", "cylinder", (0, 0.05, 0), (10, 0.05, 10), (1, 1, 1, 0.5), unlit=True, transparent=True)])}


def smoke_trail_prefab():
    """Black smoke streaming back from the engine after the bird strike."""
    return {"root": obj("SmokeTrail", (0, 0, 0), (0, 180, 0), comps=[particles(
        emitting=True, rate=40, lifetime=2.5, speed=3, spread=12, gravity=-0.5, sizeStart=0.8,
        sizeEnd=4, colorStart=[0.12, 0.12, 0.12, 0.85], colorEnd=[0.35, 0.35, 0.35, 0], worldSpace=True)],
        children=[obj("Sparks", comps=[particles(
            emitting=True, rate=6, lifetime=0.5, speed=5, spread=30, sizeStart=0.3, sizeEnd=0.1,
            colorStart=[1, 0.6, 0.2, 1], colorEnd=[1, 0.3, 0.1, 0], worldSpace=True)])])}


MARKER_SIZE = 14.0
MARKER_COLOR = (1.0, 0.72, 0.1, 1)


def marker_prefab():
    """A route marker: a square frame to fly through. The root is the trigger volume (with
    `destroy_this`; its `this_number` is the scene's); the two arrows below it point on to the
    next marker and blink in turn."""
    s = MARKER_SIZE
    t = 0.9
    frame = obj("Frame", children=[
        part("Top", "box", (0, s / 2, 0), (s + t, t, t), MARKER_COLOR, emission=[0.5, 0.32, 0.02, 1]),
        part("Bottom", "box", (0, -s / 2, 0), (s + t, t, t), MARKER_COLOR, emission=[0.5, 0.32, 0.02, 1]),
        part("Left", "box", (-s / 2, 0, 0), (t, s + t, t), MARKER_COLOR, emission=[0.5, 0.32, 0.02, 1]),
        part("Right", "box", (s / 2, 0, 0), (t, s + t, t), MARKER_COLOR, emission=[0.5, 0.32, 0.02, 1])])
    arrows = obj("Arrows", (0, -s / 2 - 3, 0), children=[
        part("Arrow1", "cone", (0, 0, 2), (1.6, 3, 1.6), (0.2, 1, 0.3, 1), rot=(90, 0, 0),
             emission=[0.1, 0.5, 0.15, 1]),
        part("Arrow2", "cone", (0, 0, 6), (1.6, 3, 1.6), (0.2, 1, 0.3, 1), rot=(90, 0, 0),
             emission=[0.1, 0.5, 0.15, 1])])
    return {"root": obj("Marker", comps=[
        box_collider((s, s, 6), trigger=True),
        comp("SpriteRenderer", texture="textures/marker.png", color=[1, 0.8, 0.2, 0.35], size=[s * 0.6, s * 0.6]),
        audio("sounds/marker.wav", spatial=0.0),
        comp("destroy_this", clip="sounds/marker.wav"),
        comp("animateArrow", Arrow1="Arrows/Arrow1", Arrow2="Arrows/Arrow2")], children=[frame, arrows])}


GP = "/HUD/GamePlay/"


def game_manager():
    """The mission manager, wired to the HUD prefab's instance "/HUD" and the airplanes at
    "/Airplanes". The values that differ per mission (current_Level, isDemo_level,
    isSegull_level, segull, fuel_decrease_rate, squareCheckPoint) are the scenes' overrides."""
    return comp(
        "Game_Manager",
        current_Level=1, fuel_decrease_rate=10,
        current_level_text=GP + "LevelLabel/Number", life_Health=GP + "LifeBalance/Value",
        Player_Collection=plane_paths("/Airplanes/{}"),
        gamePlay="/HUD/GamePlay", pauseDialogue="/HUD/PauseDialog", completeDialogue="/HUD/CompleteDialog",
        failedDialogue="/HUD/FailedDialog", reason_text="/HUD/FailedDialog/Reason", joyStick="/HUD/Joystick", loading="/HUD/LoadingLayer/Loading",
        Camera_Start_anim="../StartCamera", main_Camera="/Airplanes/FollowCamera",
        stars_on_Complete=["/HUD/CompleteDialog/Stars/Star%d" % i for i in (1, 2, 3)],
        cashEarned="/HUD/CompleteDialog/Rewards/CashEarned", lifeCash="/HUD/CompleteDialog/Rewards/LifeCash",
        throtle_Slider=GP + "Throttle", handle_anim=GP + "HandleAnim", hand=GP + "Hand",
        Wrong_Landing="/HUD/FailedDialog/WrongLanding", fuel_end_text="/HUD/FailedDialog/FuelEnd",
        alert_fuel="/HUD/FuelOffer", fuel_Counter_bg="/HUD/FuelCountdown", fuel_audio="FuelAlarm",
        # One entry per step mark of the gauge: more than the 10 steps a refill gives.
        Fuel_needle=GP + "FuelGauge/FuelNeedle", fuel=[GP + "FuelGauge/Steps/Step%d" % i for i in range(12)],
        life_offer="/HUD/LifeOffer")


def plane_activator():
    """Shows the chosen airplane; a timed mission's clock writes the HUD's timer label. The
    HUD's airplane controls are bound here and passed on to the chosen airplane."""
    return comp("plane_activator", players=plane_paths("/Airplanes/{}"),
                Score=GP + "Timer", time_end_text=GP + "TimeEnd")


def mission_systems_prefab():
    """The mission's managers: the mission manager and the plane activator (the hold control's
    target). The other holders get their behaviours as those are written."""
    return {"root": obj("MissionSystems", children=[
        obj("GameManager", comps=[game_manager()], children=[
            obj("FuelAlarm", comps=[audio("sounds/fuel_alarm.wav", loop=True, play_on_awake=True,
                                          mute=True, volume=0.7)])]),
        obj("PlaneActivator", comps=[plane_activator()]),
        obj("AdsManager", comps=[comp("AdsManager")]),
        obj("AudioSettings", comps=[comp("MyAudioSettings")]),
        obj("StartCamera", (0, 30, -60), (15, 0, 0), comps=[camera(False, 55, 0.3, 3000, depth=1)])])}
