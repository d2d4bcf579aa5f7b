#!/usr/bin/env python3
"""Writes the example host's bundled data: zones.json (a zone page as the product API sends it)
and track.csv (a recorded ride through the city that enters and leaves several zones).

Deterministic: running it again writes the same files. Not part of the build.
    python3 examples/data/generate.py
"""
import json
import math
import os
import random
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
ORIGIN = (13.3777, 52.5163)  # longitude, latitude of the ride's start
METRES_PER_DEGREE = 111320.0
rng = random.Random(20260601)


def offset(lon, lat, east, north):
    """The point `east` and `north` metres away (small distances, flat approximation)."""
    return (round(lon + east / (METRES_PER_DEGREE * math.cos(math.radians(lat))), 6),
            round(lat + north / METRES_PER_DEGREE, 6))


def along(east, north):
    return offset(ORIGIN[0], ORIGIN[1], east, north)


def zone_id(n):
    return str(uuid.UUID(int=rng.getrandbits(128), version=4))


def circle(centre, radius):
    return {"type": "Circle", "coordinates": list(centre), "radius": radius}


def polygon(centre, radius, corners, turn=0.0):
    ring = []
    for k in range(corners):
        angle = turn + 2 * math.pi * k / corners
        ring.append(list(offset(centre[0], centre[1], radius * math.sin(angle),
                                radius * math.cos(angle))))
    ring.append(ring[0])
    return {"type": "Polygon", "coordinates": [ring]}


def box(centre, half_width, half_height):
    sw = offset(centre[0], centre[1], -half_width, -half_height)
    ne = offset(centre[0], centre[1], half_width, half_height)
    ring = [[sw[0], sw[1]], [ne[0], sw[1]], [ne[0], ne[1]], [sw[0], ne[1]], [sw[0], sw[1]]]
    return {"type": "Polygon", "coordinates": [ring]}


def line(start, end):
    return {"type": "LineString", "coordinates": [[list(start), list(end)]]}


def point(p):
    return {"type": "Point", "coordinates": list(p)}


def fence(fid, name, geometry, accuracy="low", approximation=None):
    info = {"accuracy": accuracy}
    if approximation is not None:
        info["nativeApproximation"] = approximation
    return {"type": "fence", "geoFeatureId": fid, "name": name, "geometry": geometry,
            "fence": info}


def beacon(fid, name, position, major, minor, proximity="near"):
    return {"type": "beacon", "geoFeatureId": fid, "name": name, "geometry": point(position),
            "beacon": {"proximityUuid": "f7826da6-4fa2-4e98-8024-bc5b71e0893e", "major": major,
                       "minor": minor, "range": 2.5, "proximity": proximity}}


ALWAYS = {"and": []}
NEVER = {"never": {}}
IN_SEASON = {"dateRange": {"startDate": "2024-01-01T00:00:00+0100",
                           "endDate": "2099-12-31T23:59:59+0100"}}
OFFICE_HOURS = {"timeActive": {"start": "0800", "end": "1900"}}
LATE_NIGHT = {"timeActive": {"start": "2200", "end": "0600"}}


def message(title, text):
    return {"type": "message", "title": title, "message": text}


def url(u):
    return {"type": "url", "url": u}


def zone(name, geofeatures, enablement=ALWAYS, entry=ALWAYS, dwell=None, exit_=True,
         actions=(), tags=(), custom=None):
    return {
        "zoneId": zone_id(name),
        "name": name,
        "tags": list(tags),
        "zoneEnablement": enablement,
        "triggerOnEntryConditions": entry,
        "triggerOnDwellConditions": dwell or {"dwellTime": {"interval": 300}},
        "triggerOnExit": exit_,
        "geofeatures": list(geofeatures),
        "actions": list(actions),
        "customData": custom or {},
    }


# The ride: waypoints in metres east and north of the origin.
WAYPOINTS = [(0, 0), (600, 40), (1100, 380), (1500, 900), (1450, 1500), (900, 1850),
             (300, 1700), (-200, 1250), (-350, 600), (-100, 150), (0, 0)]


def ride_point(fraction):
    """A point on the ride at `fraction` (0..1) of its length."""
    lengths = [math.dist(a, b) for a, b in zip(WAYPOINTS, WAYPOINTS[1:])]
    target = fraction * sum(lengths)
    for (a, b), length in zip(zip(WAYPOINTS, WAYPOINTS[1:]), lengths):
        if target <= length:
            t = target / length
            return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
        target -= length
    return WAYPOINTS[-1]


def at(fraction, east=0.0, north=0.0):
    x, y = ride_point(fraction)
    return along(x + east, y + north)


def zones():
    z = []
    z.append(zone("Gate Square", [fence("gate-square", "Gate Square", circle(at(0.02), 120))],
                  actions=[message("Welcome", "You are at the gate square.")],
                  tags=["landmark"], custom={"category": "square"}))
    z.append(zone("Parliament Lawn",
                  [fence("parliament-lawn", "Parliament Lawn", polygon(at(0.07, 0, 60), 170, 6),
                         "high")],
                  entry={"speed": {"minimum": 0, "maximum": 8}},
                  actions=[url("https://example.com/visit/parliament")], tags=["landmark"]))
    z.append(zone("Riverside Walk",
                  [fence("riverside-walk", "Riverside Walk", line(at(0.10), at(0.16)))],
                  entry={"travelDirection": {"fromAngle": 20, "toAngle": 120}},
                  actions=[message("Riverside", "Mind the cyclists.")], tags=["path"]))
    z.append(zone("Central Station",
                  [beacon("station-hall-a", "Hall A", at(0.19, 10, 5), 100, 1),
                   fence("central-station", "Central Station", box(at(0.19), 180, 110)),
                   beacon("station-hall-b", "Hall B", at(0.19, -20, -10), 100, 2, "immediate")],
                  enablement=IN_SEASON,
                  entry={"or": [OFFICE_HOURS, {"speed": {"minimum": 0, "maximum": 3}}]},
                  actions=[message("Trains", "Departures on the screen."),
                           url("zanthe-example://station/departures")],
                  tags=["transport", "indoor"], custom={"operator": "city rail", "floor": "0"}))
    z.append(zone("Harbour Market", [fence("harbour-market", "Harbour Market",
                                           circle(at(0.26, 40, 0), 90), "high")],
                  entry={"and": [OFFICE_HOURS, {"retriggerTime": {"interval": 3600}}]},
                  actions=[message("Market", "Fresh fish until noon.")], tags=["shopping"]))
    z.append(zone("Museum Quarter",
                  [fence("museum-quarter", "Museum Quarter", polygon(at(0.33), 260, 8, 0.3),
                         approximation=circle(at(0.33), 260))],
                  entry={"and": [{"or": [OFFICE_HOURS, LATE_NIGHT]},
                                 {"speed": {"minimum": 0, "maximum": 10}}]},
                  dwell={"dwellTime": {"interval": 900}},
                  actions=[url("https://example.com/museums")], tags=["culture"]))
    z.append(zone("Closed Gallery", [fence("closed-gallery", "Closed Gallery",
                                           circle(at(0.36, 30, 0), 80))],
                  enablement=NEVER, tags=["culture"], custom={"reason": "renovation"}))
    z.append(zone("North Bridge", [fence("north-bridge", "North Bridge", circle(at(0.41), 60),
                                         "high")],
                  entry={"travelPath": {"minimumGeofeaturesCrossed": 2, "sequential": True,
                                        "timeOutSeconds": 600}},
                  exit_=False, tags=["bridge"]))
    z.append(zone("Tower Plaza",
                  [fence("tower-plaza", "Tower Plaza", box(at(0.47), 140, 140)),
                   beacon("tower-lobby", "Tower lobby", at(0.47), 7, 65535, "far")],
                  actions=[message("Tower", "The lift to the view deck is on the left.")],
                  tags=["landmark"]))
    z.append(zone("Old Town Gate", [fence("old-town-gate", "Old Town Gate",
                                          point(at(0.53)))],
                  tags=["landmark"]))
    z.append(zone("Park Loop",
                  [fence("park-north", "Park north", circle(at(0.58, 0, 60), 150)),
                   fence("park-south", "Park south", circle(at(0.62, 0, -60), 150))],
                  entry={"or": []}, dwell={"and": [{"dwellTime": {"interval": 600}},
                                                   OFFICE_HOURS]},
                  actions=[message("Park", "Dogs on leads, please.")], tags=["park"]))
    z.append(zone("Stadium", [fence("stadium", "Stadium", polygon(at(0.70, 250, 0), 200, 5),
                                    "high")],
                  enablement={"or": [{"speed": {"minimum": 0, "maximum": 1}},
                                     {"retriggerTime": {"interval": 60}}]},
                  actions=[url("https://example.com/tickets?event=derby&seat=all")],
                  tags=["sport"]))
    z.append(zone("University", [fence("university", "University",
                                       polygon(at(0.76), 220, 4, math.pi / 4))],
                  entry={"dateRange": {"startDate": "2025-09-01T08:00:00+02:00",
                                       "endDate": "2026-07-31T18:00:00+02:00"}},
                  tags=["education"]))
    z.append(zone("Canal Lock", [fence("canal-lock", "Canal Lock", circle(at(0.82), 70))],
                  entry={"travelDirection": {"fromAngle": 300, "toAngle": 60}},
                  tags=["path"], custom={"depth": "4m"}))
    z.append(zone("Home Stretch", [fence("home-stretch", "Home Stretch",
                                         line(at(0.88), at(0.95)), "high")],
                  tags=["path"]))
    z.append(zone("Gate Square evening", [fence("gate-square-evening", "Gate Square",
                                                circle(at(0.02), 120))],
                  entry=LATE_NIGHT, actions=[message("Evening", "Concert tonight at eight.")],
                  tags=["landmark", "events"]))
    # Places the ride passes by without entering.
    names = ["Bakery Corner", "Library", "Swimming Hall", "Zoo Entrance", "Cathedral",
             "Opera House", "Flea Market", "Botanic Garden", "City Hall", "Fire Station",
             "Cinema", "Observatory", "Ferry Pier", "Ice Rink", "Sculpture Garden"]
    for k, name in enumerate(names):
        fraction = (k + 0.5) / len(names)
        side = 1 if k % 2 else -1
        centre = at(fraction, side * (500 + 40 * k), side * 120)
        fid = name.lower().replace(" ", "-")
        if k % 3 == 0:
            geometry = circle(centre, 60 + 10 * k)
        elif k % 3 == 1:
            geometry = polygon(centre, 90, 5 + k % 4, 0.2 * k)
        else:
            geometry = box(centre, 70, 50)
        features = [fence(fid, name, geometry, "high" if k % 4 == 0 else "low")]
        if k % 5 == 2:
            features.append(beacon(fid + "-entrance", name + " entrance", centre, 200 + k, k))
        z.append(zone(name, features,
                      enablement=IN_SEASON if k % 4 == 1 else ALWAYS,
                      entry=OFFICE_HOURS if k % 2 else ALWAYS,
                      actions=[message(name, "Nearby: " + name + ".")] if k % 2 == 0 else [],
                      tags=["nearby"]))
    return z


def page():
    return {"zones": zones(),
            "pageInfo": {"geometry": circle(along(600, 900), 5000),
                         "ruleDownloadInterval": 3600}}


def bearing(a, b):
    lon1, lat1, lon2, lat2 = map(math.radians, (a[0], a[1], b[0], b[1]))
    y = math.sin(lon2 - lon1) * math.cos(lat2)
    x = math.cos(lat1) * math.sin(lat2) - math.sin(lat1) * math.cos(lat2) * math.cos(lon2 - lon1)
    return (math.degrees(math.atan2(y, x)) + 360) % 360


def track(fixes=360, start_unix=1780300800, step=5):
    """A ride of `fixes` samples, one every `step` seconds, with realistic noise."""
    import datetime
    rows = []
    previous = None
    for k in range(fixes):
        fraction = k / (fixes - 1)
        x, y = ride_point(fraction)
        accuracy = rng.choice([5, 8, 10, 12, 16, 20, 30, 48, 65])
        if 0.44 < fraction < 0.47:  # a stretch under tall buildings
            accuracy = rng.choice([100, 140, 200])
        noise = accuracy / 4
        lon, lat = along(x + rng.gauss(0, noise), y + rng.gauss(0, noise))
        time = datetime.datetime.fromtimestamp(start_unix + k * step, datetime.timezone.utc)
        if previous is None:
            speed, course = -1, -1
        else:
            metres = math.dist(ride_point(fraction), ride_point((k - 1) / (fixes - 1)))
            speed = round(metres / step + rng.uniform(-0.3, 0.3), 2)
            heading = bearing(along(*ride_point((k - 1) / (fixes - 1))), along(x, y))
            course = round((heading + rng.gauss(0, 4)) % 360, 1)
        rows.append((time.strftime("%Y-%m-%dT%H:%M:%SZ"), lon, lat, accuracy, speed, course))
        previous = (lon, lat)
    return rows


def main():
    with open(os.path.join(HERE, "zones.json"), "w") as f:
        json.dump(page(), f, indent=2)
        f.write("\n")
    with open(os.path.join(HERE, "track.csv"), "w") as f:
        f.write("time,longitude,latitude,horizontalAccuracy,speed,course\n")
        for row in track():
            f.write("%s,%.6f,%.6f,%g,%g,%g\n" % row)


if __name__ == "__main__":
    main()
