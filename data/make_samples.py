#!/usr/bin/env python3
"""Writes the NMEA samples of data/: a 1 Hz receiver with a fix in the NMEA 4.10 forms and one in
the NMEA 2.3 forms (RMC of 12 commas, VTG of 8), a receiver without a fix,
a noisy line with corrupted sentences, receivers whose talker is not GP ($GN only, mixed
$GP/$GN, $IN), a 1 Hz receiver with ten sentences an epoch, a 2 Hz receiver with three, and a
1 Hz receiver across local midnight at a year's end whose fix changes and is lost for a while.
Run from anywhere; it rewrites every sample."""

import math
from functools import reduce
from pathlib import Path

HERE = Path(__file__).resolve().parent
KNOTS_PER_KMH = 1 / 1.852
METRES_PER_MINUTE = 1852.0


def sentence(body: str) -> str:
    """'$' + body + '*' + the XOR of the body's characters in two hex digits."""
    checksum = reduce(lambda total, c: total ^ ord(c), body, 0)
    return f"${body}*{checksum:02X}"


def utc(seconds: int) -> str:
    seconds %= 86400
    return f"{seconds // 3600:02d}{seconds // 60 % 60:02d}{seconds % 60:02d}.00"


def latitude(minutes: float) -> str:
    return f"{int(minutes // 60):02d}{minutes % 60:07.4f}"


def longitude(minutes: float) -> str:
    return f"{int(minutes // 60):03d}{minutes % 60:07.4f}"


# Satellites in view: PRN, elevation, azimuth, signal-to-noise ratio.
SKY = [(2, 45, 123, 42), (5, 12, 301, 31), (10, 67, 45, 47), (13, 33, 210, 38),
       (15, 21, 88, 35), (18, 8, 156, 24), (20, 54, 270, 44), (24, 29, 330, 36),
       (29, 71, 178, 49), (30, 5, 12, 19), (32, 16, 240, 29), (12, 38, 99, 40)]


def gsv(sky, snr: bool, signal: bool = True):
    """Three $GPGSV sentences for twelve satellites; with `signal` in the NMEA 4.10 form that
    ends on the signal (1 = L1 C/A)."""
    out = []
    for part in range(3):
        fields = [f"GPGSV,3,{part + 1},{len(sky):02d}"]
        for prn, elevation, azimuth, ratio in sky[part * 4:part * 4 + 4]:
            fields.append(f"{prn:02d},{elevation:02d},{azimuth:03d},{ratio:02d}" if snr
                          else f"{prn:02d},,,")
        out.append(sentence(",".join(fields) + (",1" if signal else "")))
    return out


class Track:
    """A vehicle driving at about 36 km/h; one step is one second."""

    def __init__(self, lat_min, lon_min, height, geoid, variation):
        self.lat, self.lon, self.height, self.geoid = lat_min, lon_min, height, geoid
        self.variation = variation

    def step(self, n: int):
        self.kmh = 36.0 + 0.8 * math.sin(n / 7)
        self.course = 72.5 + 3.0 * math.sin(n / 11)
        metres = self.kmh / 3.6
        self.lat += metres * math.cos(math.radians(self.course)) / METRES_PER_MINUTE
        self.lon += (metres * math.sin(math.radians(self.course)) / METRES_PER_MINUTE
                     / math.cos(math.radians(self.lat / 60)))
        self.height += 0.1 * math.sin(n / 5)

    def epoch(self, seconds: int, date: str, form: str = "4.10", fix=("1", "09", "0.9")):
        """GGA, GSA, three GSV, RMC and VTG of one second with a 3D fix, in the sentence forms
        of `form`: "4.10" (RMC of 13 commas, navigational status last; VTG of 9, mode last) or
        "2.3" (RMC of 12 commas, mode last; VTG in its older form of 8 commas, K last); `fix`
        is GGA's fix quality, satellites used and HDOP."""
        t = utc(seconds)
        knots = self.kmh * KNOTS_PER_KMH
        magnetic = self.course - self.variation
        rmc_tail, vtg_tail = (",A,V", ",K,A") if form == "4.10" else (",A", ",K")
        gsa_tail = ",1" if form == "4.10" else ""
        quality, used, hdop = fix
        return [
            sentence(f"GPGGA,{t},{latitude(self.lat)},N,{longitude(self.lon)},E,{quality},"
                     f"{used},{hdop},{self.height:.1f},M,{self.geoid:.1f},M,,"),
            sentence("GPGSA,A,3,02,05,10,13,15,20,24,29,12,,,,1.6,0.9,1.3" + gsa_tail),
            *gsv(SKY, snr=True, signal=form == "4.10"),
            sentence(f"GPRMC,{t},A,{latitude(self.lat)},N,{longitude(self.lon)},E,{knots:.3f},"
                     f"{self.course:.2f},{date},{self.variation:.1f},E{rmc_tail}"),
            sentence(f"GPVTG,{self.course:.2f},T,{magnetic:.2f},M,{knots:.3f},N,{self.kmh:.3f}"
                     f"{vtg_tail}"),
        ]


def no_fix_epoch(seconds, date):
    """A receiver that tracks satellites but has no fix yet; before it has decoded the time
    (seconds is None) even the time and date fields are empty."""
    t = "" if seconds is None else utc(seconds)
    d = "" if seconds is None else date
    return [
        sentence(f"GPGGA,{t},,,,,0,00,99.99,,,,,,"),
        sentence("GPGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99,1"),
        *gsv(SKY, snr=seconds is not None),
        sentence(f"GPRMC,{t},V,,,,,,,{d},,,N,V"),
        sentence("GPVTG,,,,,,,,,N"),
    ]


def corrupt(text: str, index: int) -> str:
    """One character changed, as a bit error on the line leaves it; the checksum now fails."""
    c = text[index]
    return text[:index] + ("7" if c != "7" else "3") + text[index + 1:]


def write(name: str, lines):
    (HERE / name).write_bytes(b"".join(
        (line.encode("latin-1") if isinstance(line, str) else line) + b"\r\n" for line in lines))


def sample_1hz():
    # Eastwards through Tehran for a minute, across local midnight (20:30 UTC = 00:00 local).
    track = Track(35 * 60 + 41.2, 51 * 60 + 23.5, 1190.3, -17.3, 4.9)
    lines = []
    for n in range(60):
        track.step(n)
        lines += track.epoch(20 * 3600 + 29 * 60 + 30 + n, "221226")
    write("sample-1hz.nmea", lines)


def sample_nmea23():
    # A receiver of the NMEA 2.3 kind, the most common in use: RMC ends on its mode letter (12
    # commas) and VTG on its K unit (8 commas, the form before 2.3), at 1 Hz; south-west out of
    # Mashhad for a minute.
    track = Track(36 * 60 + 17.6, 59 * 60 + 36.4, 985.2, -18.1, 5.2)
    lines = []
    for n in range(60):
        track.step(n)
        lines += track.epoch(12 * 3600 + 44 * 60 + 10 + n, "221226", form="2.3")
    write("nmea23-1hz.nmea", lines)


def sample_no_fix():
    lines = []
    for n in range(30):
        lines += no_fix_epoch(None if n < 5 else 6 * 3600 + 12 * 60 + 5 + n, "221226")
    write("no-fix.nmea", lines)


def sample_noisy():
    # Around Isfahan; the line picks up noise, and the fix is lost in the last second.
    track = Track(32 * 60 + 39.5, 51 * 60 + 40.25, 1574.2, -21.8, 3.7)
    start = 9 * 3600 + 5 * 60 + 10
    lines = [b"0.9,K,A*03"]  # the tail of a sentence cut when the line came up
    for n in range(20):
        track.step(n)
        epoch = track.epoch(start + n, "221226")
        gga, gsa, gsv1, gsv2, gsv3, rmc, vtg = epoch
        if n == 0:
            epoch = epoch[1:]  # the cut tail above stands in its place
        elif n == 2:
            epoch[3] = corrupt(gsv2, 20)
        elif n == 3:
            epoch[5] = corrupt(rmc, 30)
        elif n == 5:
            epoch[0] = b"\xb5\x62\x01\x07\x5c\x00\x8a\xf3" + gga.encode()  # binary glued to a line
        elif n == 7:
            epoch[1] = "~~%%&&$$~~##!!"
        elif n == 9:
            epoch[5] = sentence("GN" + rmc[3:rmc.index("*")])  # another talker
        elif n == 11:
            epoch[6] = "$gpvtg" + vtg[6:]
        elif n == 12:
            epoch[1:3] = [b"\x80\xfe\xff" * 84]  # 252 bytes without white space: two tokens
        elif n == 14:
            epoch[2:4] = [gsv1 + "  " + gsv2]
        elif n == 16:
            epoch[4] = gsv3 + "\r\n\r\n\r"
        elif n == 19:
            # Signal lost: no fix; a bit error in GGA; VTG damaged.
            epoch[0] = corrupt(gga, 25)
            epoch[5] = sentence(f"GPRMC,{utc(start + n)},V,,,,,,,221226,,,N,V")
            epoch[6] = corrupt(vtg, 12)
        lines += epoch
    lines.append(b"$GPGGA,0905")  # cut when the log ended
    write("noisy.nmea", lines)


# --- Receivers with other talkers: multi-constellation ($GN), mixed $GP/$GN, inertial ($IN) ---
# Each epoch is one of Track's, its sentences re-addressed; every checksum is computed again.

def retalk(text: str, talker: str) -> str:
    """The same sentence from another talker: the two letters after '$' replaced."""
    return sentence(talker + text[3:text.index("*")])


def west(text: str) -> str:
    """The sentence with its longitude (and an RMC's variation) turned west, for the Americas:
    Track's positions and variations count east, so a west variation arrives negative."""
    fields = text[1:text.index("*")].split(",")
    if fields[0].endswith("GGA"):
        fields[5] = "W"
    elif fields[0].endswith("RMC"):
        fields[6] = "W"
        fields[10], fields[11] = fields[10].lstrip("-"), "W"
    return sentence(",".join(fields))


def talker_epoch(track, seconds: int, date: str, talkers):
    """Track's epoch west of Greenwich, each sentence from the talker at its place in `talkers`
    (GGA, GSA, three GSV, RMC, VTG)."""
    return [retalk(west(s), t) for s, t in zip(track.epoch(seconds, date), talkers)]


def talker_sample(name: str, track, first_utc: int, epochs: int, talkers):
    """`epochs` epochs of `track` from `first_utc` (seconds of the day), talkers as in
    talker_epoch."""
    lines = []
    for n in range(epochs):
        track.step(n)
        lines += talker_epoch(track, first_utc + n, "241226", talkers)
    write(name, lines)


def sample_gn_only():
    # A multi-constellation module near New York: combined-solution GN sentences only, GPS and
    # GLONASS satellites in view; across local midnight at -05:00 (05:00 UTC).
    talker_sample("gn-only.nmea", Track(40 * 60 + 42.8, 74 * 60 + 0.4, 10.2, -32.9, -12.9),
                  4 * 3600 + 59 * 60 + 40, 40, ["GN", "GN", "GP", "GL", "GL", "GN", "GN"])


def sample_mixed_talkers():
    # A receiver that sends the fix as GN and the GPS-only sentences as GP, near Chicago.
    talker_sample("mixed-talkers.nmea", Track(41 * 60 + 52.7, 87 * 60 + 37.8, 181.6, -33.7, -3.4),
                  17 * 3600 + 14 * 60 + 5, 20, ["GN", "GN", "GP", "GP", "GP", "GP", "GN"])


def sample_talker_in():
    # An integrated navigation system (talker IN) on a ship off Halifax, before UTC midnight.
    talker_sample("talker-in.nmea", Track(44 * 60 + 38.9, 63 * 60 + 34.2, 4.1, -21.4, -16.8),
                  23 * 3600 + 59 * 60 + 50, 20, ["IN", "IN", "GP", "GP", "GP", "IN", "IN"])

# ---- Receivers that fill the line differently: ten sentences a second, and two epochs a second ----

# Four more satellites in view, so that the sky takes four $GPGSV sentences.
WIDE_SKY = SKY + [(6, 41, 64, 39), (9, 25, 286, 33), (17, 62, 141, 46), (26, 11, 203, 27)]


def utc_hundredths(hundredths: int) -> str:
    seconds = hundredths // 100 % 86400
    return f"{seconds // 3600:02d}{seconds // 60 % 60:02d}{seconds % 60:02d}.{hundredths % 100:02d}"


def gsv_pages(sky):
    """$GPGSV sentences of four satellites each (NMEA 4.10, signal 1 = L1 C/A)."""
    pages = (len(sky) + 3) // 4
    out = []
    for page in range(pages):
        fields = [f"GPGSV,{pages},{page + 1},{len(sky):02d}"]
        for prn, elevation, azimuth, ratio in sky[page * 4:page * 4 + 4]:
            fields.append(f"{prn:02d},{elevation:02d},{azimuth:03d},{ratio:02d}")
        out.append(sentence(",".join(fields) + ",1"))
    return out


def ten_sentence_epoch(track: Track, seconds: int, date: str):
    """GGA, GSA, four GSV, GLL, RMC, VTG and ZDA of one second with a 3D fix."""
    gga, gsa, _, _, _, rmc, vtg = track.epoch(seconds, date)
    t = utc(seconds)
    day, month, year = date[0:2], date[2:4], "20" + date[4:6]
    return [
        gga, gsa, *gsv_pages(WIDE_SKY),
        sentence(f"GPGLL,{latitude(track.lat)},N,{longitude(track.lon)},E,{t},A,A"),
        rmc, vtg,
        sentence(f"GPZDA,{t},{day},{month},{year},00,00"),
    ]


def sample_ten_sentences():
    # North out of Tabriz for a minute; the receiver sends about 65 % of each second at 9600 baud.
    track = Track(38 * 60 + 4.6, 46 * 60 + 17.9, 1352.8, -12.6, 5.4)
    lines = []
    for n in range(60):
        track.step(n)
        lines += ten_sentence_epoch(track, 7 * 3600 + 45 * 60 + n, "221226")
    write("ten-sentences-1hz.nmea", lines)


def fast_epoch(track: Track, lat: float, lon: float, hundredths: int):
    """GGA, RMC and VTG of a receiver that sends nothing else, at (lat, lon)."""
    t = utc_hundredths(hundredths)
    knots = track.kmh * KNOTS_PER_KMH
    return [
        sentence(f"GPGGA,{t},{latitude(lat)},N,{longitude(lon)},E,1,08,1.1,"
                 f"{track.height:.1f},M,{track.geoid:.1f},M,,"),
        sentence(f"GPRMC,{t},A,{latitude(lat)},N,{longitude(lon)},E,{knots:.3f},"
                 f"{track.course:.2f},221226,{track.variation:.1f},E,A,V"),
        sentence(f"GPVTG,{track.course:.2f},T,{track.course - track.variation:.2f},M,"
                 f"{knots:.3f},N,{track.kmh:.3f},K,A"),
    ]


def sample_2hz():
    # Around Shiraz for thirty seconds, a fix every half second; the half-second fixes lie
    # halfway between the whole-second ones.
    track = Track(29 * 60 + 36.7, 52 * 60 + 32.1, 1486.5, -23.9, 2.6)
    start = 100 * (15 * 3600 + 10 * 60 + 40)
    track.step(0)
    lines = []
    for n in range(30):
        lat, lon = track.lat, track.lon
        lines += fast_epoch(track, lat, lon, start + 100 * n)
        track.step(n + 1)
        lines += fast_epoch(track, (lat + track.lat) / 2, (lon + track.lon) / 2,
                            start + 100 * n + 50)
    write("sample-2hz.nmea", lines)

def void(text: str) -> str:
    """An RMC sentence with its status V (void) instead of A, its checksum made again."""
    fields = text[1:text.index("*")].split(",")
    fields[2] = "V"
    return sentence(",".join(fields))


def sample_month_end():
    # Out of Tabriz across local midnight into a new year (20:30 UTC on 31 December is 00:00
    # local), for the status page: a differential fix first, then an autonomous one with fewer
    # satellites, then seven seconds in which the receiver calls its fix void and sends the
    # position it dead-reckons, then the fix again.
    track = Track(38 * 60 + 4.6, 46 * 60 + 17.9, 1351.2, -12.4, 5.6)
    lines = []
    for n in range(40):
        track.step(n)
        fix = ("2", "11", "0.8") if n < 12 else ("1", "06", "2.4") if n < 20 else ("1", "04", "6.3")
        epoch = track.epoch(20 * 3600 + 29 * 60 + 45 + n, "311226", fix=fix)
        if 24 <= n < 31:
            epoch = [void(line) if line.startswith("$GPRMC") else line for line in epoch]
        lines += epoch
    write("month-end-1hz.nmea", lines)


if __name__ == "__main__":
    sample_1hz()
    sample_nmea23()
    sample_no_fix()
    sample_noisy()
    sample_gn_only()
    sample_mixed_talkers()
    sample_talker_in()
    sample_ten_sentences()
    sample_2hz()
    sample_month_end()
