#!/usr/bin/env python3
"""Writes day.jsonl, a recorded 24-hour location log (JSON Lines, the playback format of
legacy/engine/QLAndroidLogFileLocationSensor.hpp) of a day among the bundled zones, and
day_expected.json, the check-ins and check-outs the day should give.

The day starts at 00:00 UTC. Between visits the device rests at remote points, one fix every
two minutes; a visit walks in from a point 400 m away, stays 20 minutes at the fence's centre
(one fix a minute, 8 m accuracy) and walks out again. Every leg keeps 60 m clear of all fences
but the one visited. Gate Square is visited by day and at night: its evening twin (the same
circle, open 22:00-06:00) checks in only at night; the zoo entrance (open 08:00-19:00) is
visited at 09:00 and at 20:00 and checks in only the first time. Each check-in is expected
within its visit and its check-out within 30 minutes of leaving.

Deterministic: running it again writes the same files. Not part of the build.
    python3 examples/data/generate_day.py
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
METRES_PER_DEGREE = 111320.0
CLEARANCE = 60.0
ACCURACY = 8.0
DWELL_MINUTES = 20
# Each visit: the fence and when the device reaches it (minutes after midnight).
VISITS = [
    ("bakery-corner", 7 * 60),
    ("zoo-entrance", 9 * 60),
    ("gate-square", 10 * 60 + 30),
    ("harbour-market", 12 * 60),
    ("ferry-pier", 14 * 60),
    ("zoo-entrance", 20 * 60),
    ("gate-square", 23 * 60),
]
# The evening twin of Gate Square shares its circle and is visited with it.
TWINS = {"gate-square": "gate-square-evening"}


def window_of(condition):
    """(start, end) in minutes of a zone whose entry condition is one time window, else None."""
    if isinstance(condition, dict) and set(condition) == {"and"}:
        windowed = [c for c in condition["and"] if isinstance(c, dict) and "timeActive" in c]
        condition = windowed[0] if len(windowed) == 1 else None
    if not isinstance(condition, dict) or set(condition) != {"timeActive"}:
        return None
    start, end = (int(condition["timeActive"][k]) for k in ("start", "end"))
    return start // 100 * 60 + start % 100, end // 100 * 60 + end % 100


def metres(a, b):
    """Flat-earth distance in metres between two (longitude, latitude) points."""
    lat = math.radians((a[1] + b[1]) / 2)
    dx = (b[0] - a[0]) * METRES_PER_DEGREE * math.cos(lat)
    dy = (b[1] - a[1]) * METRES_PER_DEGREE
    return math.hypot(dx, dy)


def offset(p, east, north):
    return (round(p[0] + east / (METRES_PER_DEGREE * math.cos(math.radians(p[1]))), 6),
            round(p[1] + north / METRES_PER_DEGREE, 6))


def reach(geometry):
    """A circle (centre, radius) that holds the shape."""
    kind = geometry["type"]
    if kind == "Circle":
        return tuple(geometry["coordinates"]), geometry["radius"]
    if kind == "Point":
        return tuple(geometry["coordinates"]), 0.0
    points = [tuple(p) for ring in geometry["coordinates"] for p in ring] \
        if kind == "Polygon" else [tuple(p) for part in geometry["coordinates"] for p in part]
    centre = (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points))
    return centre, max(metres(centre, p) for p in points)


def segment_distance(p, a, b):
    """Metres from p to the segment ab (flat approximation around p)."""
    ax, ay = (a[0] - p[0]) * METRES_PER_DEGREE * math.cos(math.radians(p[1])), \
        (a[1] - p[1]) * METRES_PER_DEGREE
    bx, by = (b[0] - p[0]) * METRES_PER_DEGREE * math.cos(math.radians(p[1])), \
        (b[1] - p[1]) * METRES_PER_DEGREE
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, -(ax * dx + ay * dy) / length))
    return math.hypot(ax + t * dx, ay + t * dy)


def main():
    with open(os.path.join(HERE, "zones.json"), encoding="utf-8") as f:
        zones = json.load(f)["zones"]
    shapes = {}
    windows = {}
    for zone in zones:
        for feature in zone["geofeatures"]:
            windows[feature["geoFeatureId"]] = window_of(zone.get("triggerOnEntryConditions"))
            if feature["type"] == "fence":
                shapes[feature["geoFeatureId"]] = reach(feature["geometry"])

    def clear(a, b, allowed):
        return all(segment_distance(c, a, b) > r + CLEARANCE
                   for fid, (c, r) in shapes.items() if fid not in allowed)

    # Points 3 km out from the zones' middle: every leg between two visits leaves through one of
    # them, goes round the ring and comes in through another.
    middle = (13.386557, 52.524385)
    ring = [offset(middle, 3000 * math.sin(2 * math.pi * k / 24),
                   3000 * math.cos(2 * math.pi * k / 24)) for k in range(24)]

    def approach(fence):
        """A point 400 m from the fence with clear legs to its centre and to a ring point."""
        centre, _ = shapes[fence]
        allowed = {fence, TWINS.get(fence)}
        for step in range(32):
            angle = 2 * math.pi * step / 32
            start = offset(centre, 400 * math.sin(angle), 400 * math.cos(angle))
            if not clear(start, centre, allowed):
                continue
            exits = [k for k, w in enumerate(ring) if clear(start, w, set())]
            if exits:
                return start, exits[0]
        raise SystemExit(f"no clear approach to {fence}")

    def route(from_exit, to_exit):
        """Ring points from one exit to another, the short way round."""
        n = len(ring)
        step = 1 if (to_exit - from_exit) % n <= n // 2 else -1
        k, points = from_exit, [ring[from_exit]]
        while k != to_exit:
            k = (k + step) % n
            points.append(ring[k])
        return points

    entries = []
    expected = {"start": "2026-06-01T00:00:00Z", "checkIns": [], "checkOuts": [], "blocked": []}

    def fix(minute, p, speed):
        entries.append({"msOffset": int(minute * 60_000), "type": "location",
                        "latitude": p[1], "longitude": p[0], "accuracy": ACCURACY,
                        "speed": speed})

    minute = 0
    position, position_exit = approach(VISITS[0][0])
    for fence, arrive in VISITS:
        start, start_exit = approach(fence)
        if position != start:
            # Rest where the last leg ended, then go round the ring, one point every 2 minutes.
            legs = route(position_exit, start_exit)
            while minute < arrive - 12 - 2 * len(legs):
                fix(minute, position, 0)
                minute += 2
            for waypoint in legs:
                fix(minute, waypoint, 0)
                minute += 2
            position = start
        while minute < arrive:
            fix(minute, position, 0)
            minute += 2
        minute = arrive
        centre, _ = shapes[fence]
        for k in range(DWELL_MINUTES + 1):
            fix(minute + k, centre, 0)
        leave = minute + DWELL_MINUTES + 1
        for fid in [fence] + ([TWINS[fence]] if fence in TWINS else []):
            window = windows[fid]
            inside = window is None or (
                (window[0] <= arrive < window[1]) if window[0] <= window[1]
                else (arrive >= window[0] or arrive < window[1]))
            visit = {"fence": fid, "from": arrive, "to": arrive + DWELL_MINUTES}
            if inside:
                expected["checkIns"].append(visit)
                expected["checkOuts"].append({"fence": fid, "from": leave, "to": leave + 30})
            else:
                expected["blocked"].append(visit)
        minute = leave
        position, position_exit = start, start_exit
    while minute < 24 * 60:
        fix(minute, position, 0)
        minute += 2

    with open(os.path.join(HERE, "day.jsonl"), "w", encoding="utf-8") as f:
        for entry in entries:
            f.write(json.dumps(entry, separators=(",", ":")) + "\n")
    with open(os.path.join(HERE, "day_expected.json"), "w", encoding="utf-8") as f:
        json.dump(expected, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
