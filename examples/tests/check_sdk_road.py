#!/usr/bin/env python3
"""Checks the example host's SDK road against the zones' geometry and conditions.

usage: check_sdk_road.py HOST ZONES.json TRACK.csv
       check_sdk_road.py --day HOST LOG.jsonl EXPECTED.json
       check_sdk_road.py --seams HOST ZONES.json

The geometry replay of the same pair (HOST ZONES.json TRACK.csv) says which fences the track
enters and when. The SDK road (HOST with no files) must check into exactly those fences whose
zone's time-of-day windows allow the entry, each check-in inside its zone's windows. Fences
without an area (lines and points) are left out: the replay counts the segment travelled between
two fixes as hitting them, while the SDK's fence tracker checks in only where a fix lies inside a
fence.

With --day, HOST --playback LOG.jsonl plays a recorded day; each check-in and check-out that
EXPECTED.json lists (fence and minutes after midnight, from and to) must be heard exactly once
within its span, and nothing else.

With --seams, short logs made here around one high-accuracy circle fence of ZONES.json with a
message and no conditions are played back (HOST --playback), and what decides a check-in and a
check-out must show: a fix coarser than the trigger accuracy checks the fence in at no time, a
device standing on the fence's edge with GPS noise is checked in once per visit and shown the
zone's message once per check-in, and the configured check-out distance (--checkout-distance)
moves the check-out further away.

Each way the in-process backend must have received one trigger-event notification for each
check-in and check-out the delegate heard, each exactly once. The SDK road must also show each
message and open each URL of a zone's actions exactly once for each check-in into that zone, and
nothing else. The backend's record of the runs
(HOST --record) must show what the SDK got from the other parts of the road: every notification
names the authenticated application (projectId), every request after authentication but the
event API's carries its id ("ql-application-id"), every trigger event's last rule update lies
between the first fix (when the rules were first downloaded) and the event, and its location
permission is what the simulator reported (HOST --authorization). With --seams, a zone whose
check-in/out action does not notify the application (HOST --quiet-zone) is told to the host
neither at check-in nor at check-out, while its events still reach the backend. Exits 1 with the
differences.
"""
import datetime
import json
import math
import os
import re
import subprocess
import sys
import tempfile
from collections import Counter

ENTERED = re.compile(r"^\s+-> entered (\S+)")
FIX = re.compile(r"^(\d\d):(\d\d):(\d\d)  ")
CHECK_IN = re.compile(r"^(\d\d):(\d\d):(\d\d)  check-in   (\S+) \(.*\), zone (.*?)(,|$)")
CHECK_OUT = re.compile(r"^(\d\d):(\d\d):(\d\d)  check-out  (\S+) ")
SHOWN = re.compile(r'^\d\d:\d\d:\d\d  notification shown  alert "(.*)": (.*)$')
OPENED = re.compile(r"^\d\d:\d\d:\d\d  URL opened +(\S+)$")
RECEIVED = re.compile(r"^Trigger-event notifications received by the backend: (\d+), (.*)$")
APPLICATION = re.compile(r"^Backend: in-process \(application (\S+)\)", re.M)
FIRST_FIX = re.compile(r"^Rule set: .* fixes from (\S+) to \S+$", re.M)
# The permission texts of the simulator's statuses, as trigger events carry them.
PERMISSIONS = {"authorizedAlways": "always", "authorizedWhenInUse": "while_using"}


def windows_of(condition):
    """The zone's time windows as the host's rule set reads them; [] for none."""

    def one(c):
        if isinstance(c, dict) and set(c) == {"timeActive"}:
            try:
                return [(int(c["timeActive"]["start"]), int(c["timeActive"]["end"]))]
            except (KeyError, ValueError):
                return None
        if isinstance(c, dict) and set(c) == {"or"} and c["or"]:
            found = [one(m) for m in c["or"]]
            if all(f is not None and len(f) == 1 and "timeActive" in m
                   for f, m in zip(found, c["or"])):
                return [f[0] for f in found]
        return None

    if not condition:
        return []
    direct = one(condition)
    if direct is not None:
        return direct
    if isinstance(condition, dict) and set(condition) == {"and"}:
        found = [w for w in (one(m) for m in condition["and"]) if w is not None]
        return found[0] if len(found) == 1 else []
    return []


def allowed(windows, seconds):
    """Strictly inside a window's minutes, as the zone page means (the run is in UTC)."""
    if not windows:
        return True
    now = seconds // 3600 * 100 + seconds % 3600 // 60
    return any((s < now < e) if s < e else (s > e and (now > s or now < e)) for s, e in windows)


def run(args):
    # The host's file log goes to its temporary folder: one of the check's own, removed after.
    with tempfile.TemporaryDirectory() as scratch:
        env = dict(os.environ, TMPDIR=scratch)
        done = subprocess.run(args, capture_output=True, text=True, timeout=600, env=env)
    return done.returncode, done.stdout, done.stderr


def run_road(host, *args, authorization="authorizedAlways", clock_start=None):
    """An SDK road of HOST with `args`, the simulator reporting `authorization`: its exit code,
    output, error output and the faults of the backend's record of it (`wire_faults`)."""
    with tempfile.TemporaryDirectory() as folder:
        record = os.path.join(folder, "record.jsonl")
        code, road, err = run([host, *args, "--record", record, "--authorization", authorization])
        wire = wire_faults(road, record, authorization, clock_start) if code == 0 else []
    return code, road, err, wire


def backend_faults(road, heard):
    received = [RECEIVED.match(line) for line in road.splitlines()]
    received = [r for r in received if r]
    if not received:
        return ["no count of the backend's notifications"]
    faults = []
    count, how = int(received[-1][1]), received[-1][2]
    if count != heard:
        faults.append(f"the backend received {count} notifications for {heard} "
                      "check-ins and check-outs")
    if how != "each once":
        faults.append(f"the backend received notifications {how}")
    return faults


def utc(text):
    """A UTC time text ("...Z", with or without milliseconds) as a datetime; None if it is none."""
    try:
        return datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
    except (AttributeError, ValueError):
        return None


def wire_faults(road, record_path, authorization, clock_start=None):
    """What reached the backend (HOST --record) against what the road says of itself. The SDK's
    clock starts at `clock_start` (by default the first fix), when it downloads its first rules."""
    application = APPLICATION.search(road)
    first_fix = FIRST_FIX.search(road)
    if not application or not first_fix:
        return ["the road names no in-process application or first fix"]
    application = application[1]
    first_download = utc(clock_start or first_fix[1])
    with open(record_path, encoding="utf-8") as f:
        requests = [json.loads(line) for line in f if line.strip()]
    faults = []
    authenticated = [i for i, r in enumerate(requests) if r["path"] == "/authenticate"]
    if not authenticated:
        return ["the backend received no authentication"]
    # The event API's client names the application in the notification itself (projectId).
    for request in requests[authenticated[0] + 1:]:
        if request["path"] == "/events":
            continue
        ids = [v for n, v in request["headers"] if n.lower() == "ql-application-id"]
        if ids != [application]:
            faults.append(f"{request['method']} {request['path']} after authentication carried "
                          f"ql-application-id {ids}, expected [{application!r}]")
    events = [json.loads(r["body"]) for r in requests if r["path"] == "/events"]
    if not events:
        faults.append("no notification reached the event API: the wire went untested")
    permission = PERMISSIONS[authorization]
    for body in events:
        if body.get("projectId") != application:
            faults.append(f"a notification's projectId is {body.get('projectId')!r}, "
                          f"expected {application!r}")
        for event in body.get("triggerEvents", []):
            state = event.get("applicationState", {})
            updated, at = state.get("lastRuleUpdate"), event.get("eventTime")
            if not (utc(updated) and utc(at) and first_download <= utc(updated) <= utc(at)):
                faults.append(f"a {event.get('eventType')} event at {at} says the rules were last "
                              f"updated {updated!r}, not between the first download "
                              f"({first_download.isoformat()}) and the event")
            if state.get("locationPermission") != permission:
                faults.append(f"a {event.get('eventType')} event says the location permission is "
                              f"{state.get('locationPermission')!r}, expected {permission!r}")
    return sorted(set(faults))


def notice_faults(road, actions_of, check_in_zones):
    """The notices and URLs of the road against its check-ins' zone actions, each exactly once."""
    expected = Counter()
    for zone in check_in_zones:
        for action in actions_of.get(zone, []):
            if action["type"] == "message":
                expected[("alert", action["title"], action["message"])] += 1
            elif action["type"] == "url":
                expected[("url", action["url"])] += 1
    shown = Counter()
    for line in road.splitlines():
        m = SHOWN.match(line)
        if m:
            shown[("alert", m[1], m[2])] += 1
        m = OPENED.match(line)
        if m:
            shown[("url", m[1])] += 1
    faults = []
    for notice in sorted(set(expected) | set(shown)):
        if shown[notice] != expected[notice]:
            faults.append(f"{notice} shown {shown[notice]} times for {expected[notice]} check-ins")
    if not expected:
        faults.append("no check-in into a zone with actions: the notices went untested")
    return faults


def report(faults):
    for fault in faults:
        print("FAULT:", fault)
    return 1 if faults else 0


def check_day(host, log_path, expected_path):
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    code, road, err, wire = run_road(host, "--playback", log_path, "--start", expected["start"],
                                     clock_start=expected["start"])
    print(road)
    if code != 0:
        print(f"the SDK road failed ({code}): {err}")
        return 1
    heard = {"check-in": [], "check-out": []}
    for line in road.splitlines():
        for kind, pattern in (("check-in", CHECK_IN), ("check-out", CHECK_OUT)):
            m = pattern.match(line)
            if m:
                heard[kind].append((m[4], int(m[1]) * 60 + int(m[2])))
    faults = []
    for kind, key in (("check-in", "checkIns"), ("check-out", "checkOuts")):
        left = list(heard[kind])
        for want in expected[key]:
            match = [h for h in left if h[0] == want["fence"] and want["from"] <= h[1] <= want["to"]]
            if len(match) != 1:
                faults.append(f"{len(match)} {kind}s of {want['fence']} between minutes "
                              f"{want['from']} and {want['to']}, expected 1")
            for h in match:
                left.remove(h)
        for fence, minute in left:
            faults.append(f"unexpected {kind} of {fence} at minute {minute}")
    faults += backend_faults(road, len(heard["check-in"]) + len(heard["check-out"]))
    faults += wire
    return report(faults)


METRES_PER_DEGREE = 6371000.0 * math.pi / 180.0


def seam_fence(zones):
    """A high-accuracy circle fence whose zone has a message action and no conditions."""
    for zone in zones:
        messages = [a for a in zone.get("actions", []) if a["type"] == "message"]
        if not messages or zone.get("triggerOnEntryConditions") not in (None, {}, {"and": []}):
            continue
        for feature in zone["geofeatures"]:
            geometry = feature["geometry"]
            if geometry["type"] == "Circle" and feature.get("fence", {}).get("accuracy") == "high":
                return feature["geoFeatureId"], zone["name"], geometry, messages[0]
    return None


class Walk:
    """A played-back log, one fix a minute, around a circle fence: each step is how far north of
    the fence's centre the device is (metres; negative: south) and the fix's accuracy."""

    def __init__(self, geometry):
        self.lon, self.lat = geometry["coordinates"]
        self.radius = geometry["radius"]
        self.lines = []

    def at(self, north, accuracy, times=1):
        for _ in range(times):
            self.lines.append(json.dumps({
                "msOffset": len(self.lines) * 60000, "type": "location",
                "latitude": self.lat + north / METRES_PER_DEGREE, "longitude": self.lon,
                "accuracy": accuracy, "speed": 0}))
        return len(self.lines)  # the minute the next fix comes at

    def write(self, folder, name):
        path = os.path.join(folder, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(self.lines) + "\n")
        return path


def play(host, log, *extra, authorization="authorizedAlways", notifications=None):
    """The road of a played-back log and its faults: the backend must have received
    `notifications` trigger-event notifications (by default one for each check-in and check-out
    the host heard), each once, and the wire must hold."""
    code, road, err, wire = run_road(host, "--playback", log, *extra, authorization=authorization)
    if code != 0:
        return None, [f"the SDK road on {os.path.basename(log)} failed ({code}): {err}"]
    if notifications is None:
        notifications = sum(1 for line in road.splitlines()
                            if CHECK_IN.match(line) or CHECK_OUT.match(line))
    return road, backend_faults(road, notifications) + wire


def minutes_of(road, pattern, fence):
    found = []
    for line in road.splitlines():
        m = pattern.match(line)
        if m and m[4] == fence:
            found.append(int(m[1]) * 60 + int(m[2]))
    return found


def check_seams(host, zones_path):
    with open(zones_path, encoding="utf-8") as f:
        zones = json.load(f)["zones"]
    chosen = seam_fence(zones)
    if chosen is None:
        return report(["no high-accuracy circle fence with a message and no conditions"])
    fence, zone, geometry, message = chosen
    # Southwards from the centre.
    inside = -geometry["radius"] / 3
    edge = -geometry["radius"]
    away = -geometry["radius"] - 600
    faults = []
    with tempfile.TemporaryDirectory() as folder:
        # Coarse fixes in the middle of the fence, then fine ones.
        walk = Walk(geometry)
        walk.at(away, 8, 3)
        fine = walk.at(inside, 100, 10)
        walk.at(inside, 8, 5)
        road, found = play(host, walk.write(folder, "coarse.jsonl"))
        faults += found
        if road is not None:
            ins = minutes_of(road, CHECK_IN, fence)
            if len(ins) != 1 or ins[0] < fine:
                faults.append(f"coarse fixes: {fence} checked in at minutes {ins}, expected once "
                              f"from minute {fine} on, when the fixes became fine")

        # Standing on the edge with noise, away, and on the edge again.
        walk = Walk(geometry)
        noise = [-6, 5, -3, 6, -5, 2, 4, -6, 3, -2]
        walk.at(away, 8, 3)
        for visit in range(2):
            for i in range(40):
                walk.at(edge + noise[(i + visit) % len(noise)], 8)
            walk.at(away, 8, 8)
        road, found = play(host, walk.write(folder, "edge.jsonl"))
        faults += found
        if road is not None:
            ins = minutes_of(road, CHECK_IN, fence)
            outs = minutes_of(road, CHECK_OUT, fence)
            shown = sum(1 for line in road.splitlines()
                        if (m := SHOWN.match(line)) and m[1] == message["title"]
                        and m[2] == message["message"])
            if len(ins) != 2 or len(outs) != 2 or shown != 2:
                faults.append(f"a noisy edge visited twice: {len(ins)} check-ins, {len(outs)} "
                              f"check-outs and the message shown {shown} times, expected 2 each")
        # The same visits with the zone quiet: the host hears of neither, the backend of both.
        road, found = play(host, os.path.join(folder, "edge.jsonl"), "--quiet-zone", zone,
                           notifications=4)
        faults += found
        if road is not None:
            told = [line for line in road.splitlines() if CHECK_IN.match(line) or
                    CHECK_OUT.match(line)]
            if told:
                faults.append(f"the quiet zone {zone} was told to the host: {told}")

        # In, then a while beyond the default check-out distance, then beyond a configured one.
        walk = Walk(geometry)
        near = walk.at(inside, 8, 6)
        far = walk.at(edge - 150, 8, 10)
        walk.at(edge - 500, 8, 10)
        log = walk.write(folder, "distance.jsonl")
        # The first run's simulator reports the permission to use location only while in use.
        for extra, span, authorization in (
                ((), (near, far), "authorizedWhenInUse"),
                (("--checkout-distance", "300"), (far, far + 10), "authorizedAlways")):
            road, found = play(host, log, *extra, authorization=authorization)
            faults += found
            if road is None:
                continue
            outs = minutes_of(road, CHECK_OUT, fence)
            if len(outs) != 1 or not span[0] <= outs[0] < span[1]:
                faults.append(f"check-out distance {extra[1] if extra else 'by default'}: "
                              f"{fence} checked out at minutes {outs}, expected once in "
                              f"[{span[0]}, {span[1]})")
    return report(faults)


def main():
    if sys.argv[1] == "--day":
        return check_day(*sys.argv[2:5])
    if sys.argv[1] == "--seams":
        return check_seams(*sys.argv[2:4])
    host, zones_path, track_path = sys.argv[1:4]
    with open(zones_path, encoding="utf-8") as f:
        zones = json.load(f)["zones"]
    zone_of = {}
    windows = {}
    actions_of = {zone["name"]: zone.get("actions", []) for zone in zones}
    arealess = set()
    for zone in zones:
        windows[zone["name"]] = windows_of(zone.get("triggerOnEntryConditions"))
        for feature in zone["geofeatures"]:
            zone_of[feature["geoFeatureId"]] = zone["name"]
            if feature["geometry"]["type"] in ("LineString", "Point"):
                arealess.add(feature["geoFeatureId"])

    code, replay, err = run([host, zones_path, track_path])
    if code != 0:
        print(f"geometry replay failed ({code}): {err}")
        return 1
    entries = []
    now = None
    for line in replay.splitlines():
        fix = FIX.match(line)
        if fix:
            now = int(fix[1]) * 3600 + int(fix[2]) * 60 + int(fix[3])
        entered = ENTERED.match(line)
        if entered:
            entries.append((entered[1], now))
    last_fix = now
    entries = [(f, t) for f, t in entries if f not in arealess]
    expected = {f for f, t in entries if allowed(windows[zone_of[f]], t)}
    blocked = {f for f, _ in entries} - expected

    code, road, err, wire = run_road(host)
    print(road)
    if code != 0:
        print(f"the SDK road failed ({code}): {err}")
        return 1
    faults = []
    checked_in = set()
    check_in_zones = []
    check_in_times = set()
    heard = 0
    for line in road.splitlines():
        check_in = CHECK_IN.match(line)
        if check_in:
            heard += 1
            fence, zone = check_in[4], check_in[5]
            checked_in.add(fence)
            check_in_zones.append(zone)
            seconds = int(check_in[1]) * 3600 + int(check_in[2]) * 60 + int(check_in[3])
            check_in_times.add((fence, seconds))
            if not allowed(windows.get(zone, []), seconds):
                faults.append(f"{fence} checked in at {check_in[1]}:{check_in[2]} outside "
                              f"the windows of {zone}")
        elif CHECK_OUT.match(line):
            heard += 1
    if checked_in != expected:
        faults.append(f"fences checked in {sorted(checked_in)}, expected {sorted(expected)} "
                      f"(entered but outside their windows: {sorted(blocked)})")
    # The replay must not end before the SDK has handled the track's last fix.
    for fence, t in entries:
        if t == last_fix and fence in expected and (fence, t) not in check_in_times:
            faults.append(f"{fence}, entered at the last fix, was not checked in then")
    if not blocked:
        faults.append("no entry fell outside a time window: the conditions went untested")
    faults += backend_faults(road, heard)
    faults += notice_faults(road, actions_of, check_in_zones)
    faults += wire
    return report(faults)


if __name__ == "__main__":
    sys.exit(main())
