"""Where things are in the shared world: islands, hills, airfields. x runs east, z north, y up;
sea level is 0. Every mission scene places its route and landing zone on this map."""
import math

# Land strips: centre (x, z), heading of the strip (degrees, 0 = north), length, width, look.
# Every top surface is at y = 1.0, where the wheels touch with the airplane's origin at 2.
RUNWAYS = {
    "HomeRunway": dict(c=(0, 0), heading=0, len=360, wid=24, look="paved"),
    "GullStrip": dict(c=(650, 820), heading=60, len=240, wid=20, look="paved"),
    "ValleyField": dict(c=(-452, -710), heading=226, len=220, wid=22, look="grass"),
    "CoastRunway": dict(c=(330, -520), heading=270, len=280, wid=22, look="paved"),
    "CanyonField": dict(c=(-807, 807), heading=307, len=220, wid=22, look="dirt"),
    "FarRunway": dict(c=(1200, 1250), heading=45, len=500, wid=30, look="paved"),
}
PIER = dict(c=(560, -100), heading=270, len=260, wid=22)
CARRIER = dict(c=(-700, -1150), heading=0, len=190, wid=36)

ISLANDS = [
    dict(name="Home", c=(-200, -150), r=(640, 480), seed=3),
    dict(name="Southwest", c=(-430, -560), r=(330, 260), rot=40, seed=5),
    dict(name="Massif", c=(-500, 560), r=(480, 360), seed=7),
    dict(name="Cape", c=(380, -480), r=(220, 120), seed=9),
    dict(name="Gull", c=(650, 820), r=(230, 170), rot=-30, seed=13),
    dict(name="Far", c=(1200, 1250), r=(320, 250), rot=-45, seed=17),
    dict(name="IsletEast", c=(930, -720), r=(80, 60), seed=19),
    dict(name="IsletWest", c=(-1150, -250), r=(150, 120), seed=21),
    dict(name="IsletNorth", c=(250, 1150), r=(90, 70), seed=23),
]

HILLS = [
    dict(name="Mount", c=(-540, -130), r=170, h=115),
    dict(name="EastHill", c=(260, -320), r=60, h=26),
    dict(name="GullHill", c=(560, 905), r=50, h=24),
    dict(name="FarHill", c=(1330, 1115), r=70, h=38),
    dict(name="WestHill", c=(-1150, -250), r=80, h=45),
]

# Level3's valley: the floor runs from VALLEY_A to VALLEY_B between two ridges.
VALLEY_A = (-60, -330)
VALLEY_B = (-380, -640)
VALLEY_HALF = 50


def _norm(dx, dz):
    L = math.hypot(dx, dz)
    return dx / L, dz / L


_vd = _norm(VALLEY_B[0] - VALLEY_A[0], VALLEY_B[1] - VALLEY_A[1])
RIDGES = [dict(a=(VALLEY_A[0] - 40 * _vd[0], VALLEY_A[1] - 40 * _vd[1]),
               b=(VALLEY_B[0] + 70 * _vd[0], VALLEY_B[1] + 70 * _vd[1]),
               off=135, w=55, h=85)]

# Level5's canyon through the massif: its floor follows the path.
CANYON_HALF = 55
CANYON = dict(
    path=[(-40, 300), (-120, 330), (-360, 400), (-560, 620), (-720, 740), (-807, 807), (-960, 924)],
    massif=dict(c=(-500, 560), r=(480, 360), h=80),
)

TOWN = dict(c=(-290, 110), heading=0, len=200, wid=170)
HARBOUR = dict(c=(385, -100), heading=90, len=130, wid=160)


def _flats():
    out = []
    for name, r in RUNWAYS.items():
        out.append(dict(name=name, c=r["c"], heading=r["heading"], len=r["len"] + 120,
                        wid=r["wid"] + 160, blend=50))
    out.append(dict(name="Town", c=TOWN["c"], heading=0, len=TOWN["len"], wid=TOWN["wid"],
                    blend=50, h=1.2))
    out.append(dict(name="Harbour", c=HARBOUR["c"], heading=90, len=HARBOUR["len"],
                    wid=HARBOUR["wid"], blend=30))
    return out


FLATS = _flats()

# ---- the missions' geometry ---------------------------------------------------------------
# start: airplane origin and heading; markers: (x, y, z) in route order; land: the strip whose
# landing zone completes the mission. Ground starts sit at y = 2 (the ground roll height).


def _valley(d, y):
    return (VALLEY_A[0] + d * _vd[0], y, VALLEY_A[1] + d * _vd[1])


ROUTES = {
    "Level1": dict(start=(0, 2, -165), heading=0, fly=False, land="HomeRunway",
                   markers=[(0, 22, 150), (160, 30, 230), (170, 30, -130), (130, 24, -330)]),
    "Level2": dict(start=(0, 2, 100), heading=0, fly=False, land="GullStrip",
                   markers=[(40, 28, 420), (170, 34, 540), (290, 30, 620), (421, 18, 688)]),
    "Level3": dict(start=(0, 2, -110), heading=180, fly=False, land="ValleyField",
                   markers=[_valley(40, 28), _valley(160, 25), _valley(280, 22), _valley(380, 14)]),
    "Level4": dict(start=(1000, 55, -300), heading=240, fly=True, land="CoastRunway",
                   markers=[(840, 45, -400), (730, 35, -470), (630, 25, -510), (540, 15, -520)]),
    "Level5": dict(start=(0, 2, -60), heading=0, fly=False, land="CanyonField",
                   markers=[(-200, 30, 353), (-360, 30, 400), (-470, 28, 521), (-620, 18, 665)]),
    "Level6": dict(start=(1250, 50, 120), heading=250, fly=True, land="Pier",
                   markers=[(1080, 40, 20), (960, 30, -60), (860, 20, -95), (760, 10, -100)]),
    "Level7": dict(start=(0, 2, -165), heading=0, fly=False, land="HomeRunway",
                   markers=[(-18, 22, 100), (18, 26, 210), (-18, 30, 320), (18, 32, 430),
                            (140, 32, 520), (230, 28, 400), (40, 20, 440)]),
    "Level8": dict(start=(-560, 50, -1750), heading=345, fly=True, land="CarrierDeck",
                   markers=[(-610, 42, -1620), (-670, 32, -1500), (-695, 22, -1400),
                            (-700, 12, -1310)]),
    "Level9": dict(start=(0, 2, -165), heading=0, fly=False, land="FarRunway",
                   markers=[(60, 40, 450), (330, 60, 700), (620, 50, 820), (917, 20, 967)]),
}


def strip(name):
    """Centre, heading, length and width of any landing surface by name."""
    if name == "Pier":
        return PIER
    if name == "CarrierDeck":
        return CARRIER
    return RUNWAYS[name]


def route_points(level):
    """The flight path on the ground plane: start, markers, then the landing strip's middle."""
    r = ROUTES[level]
    s = strip(r["land"])
    pts = [(r["start"][0], r["start"][2])] + [(m[0], m[2]) for m in r["markers"]]
    pts.append(s["c"])
    return pts
