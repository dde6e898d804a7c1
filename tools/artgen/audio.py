"""Sound effects and music, synthesised with numpy.

Effects are 44100 Hz mono; the two music loops are 22050 Hz mono and loop seamlessly:
every note is rendered into a buffer of exactly the loop's length and whatever rings
past the end is folded back onto the start.
"""
import math

import numpy as np

SFX_RATE = 44100
MUSIC_RATE = 22050


# --- building blocks -----------------------------------------------------------

def _t(dur, rate):
    return np.arange(int(dur * rate)) / rate


def env_adsr(n, rate, a=0.005, d=0.05, s=0.6, r=0.05):
    t = np.arange(n) / rate
    dur = n / rate
    e = np.where(t < a, t / max(a, 1e-6),
                 np.where(t < a + d, 1 - (1 - s) * (t - a) / max(d, 1e-6), s))
    rel = np.clip((dur - t) / max(r, 1e-6), 0, 1)
    return e * rel


def env_exp(n, rate, decay, attack=0.002):
    t = np.arange(n) / rate
    return np.minimum(t / attack, 1.0) * np.exp(-t / decay)


def sweep_phase(f0, f1, n, rate, curve="exp"):
    t = np.linspace(0, 1, n, endpoint=False)
    if curve == "exp":
        f = f0 * (f1 / f0) ** t
    else:
        f = f0 + (f1 - f0) * t
    return 2 * math.pi * np.cumsum(f) / rate


def _poly_blep(t, dt):
    out = np.zeros_like(t)
    m = t < dt
    x = t[m] / dt
    out[m] = x + x - x * x - 1
    m2 = t > 1 - dt
    x = (t[m2] - 1) / dt
    out[m2] = x * x + x + x + 1
    return out


def saw(freq, n, rate, phase0=0.0):
    """A band-limited sawtooth (PolyBLEP)."""
    dt = freq / rate
    ph = (phase0 + dt * np.arange(n)) % 1.0
    return 2 * ph - 1 - _poly_blep(ph, dt)


def pulse(freq, n, rate, duty=0.25):
    dt = freq / rate
    ph = (dt * np.arange(n)) % 1.0
    a = 2 * ph - 1 - _poly_blep(ph, dt)
    ph2 = (ph + (1 - duty)) % 1.0
    b = 2 * ph2 - 1 - _poly_blep(ph2, dt)
    return (a - b) * 0.5


def triangle(freq, n, rate):
    ph = (freq / rate * np.arange(n)) % 1.0
    return 4 * np.abs(ph - 0.5) - 1


def noise(n, seed):
    return np.random.default_rng(seed).uniform(-1, 1, n)


def lowpass(x, cutoff, rate):
    """A gentle low-pass (second-order roll-off), applied in the frequency domain."""
    n = len(x)
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(n, 1 / rate)
    spectrum /= 1 + (f / cutoff) ** 2
    return np.fft.irfft(spectrum, n)


def bandnoise(n, rate, lo, hi, seed):
    """Noise limited to lo..hi Hz, shaped in the frequency domain."""
    spectrum = np.fft.rfft(noise(n, seed))
    f = np.fft.rfftfreq(n, 1 / rate)
    spectrum[(f < lo) | (f > hi)] = 0
    out = np.fft.irfft(spectrum, n)
    return out / max(1e-9, np.abs(out).max())


def normalise(x, peak=0.85):
    m = np.abs(x).max()
    return x * (peak / m) if m > 0 else x


def fade(x, rate, tail=0.004):
    n = min(len(x), int(tail * rate))
    if n:
        x[-n:] *= np.linspace(1, 0, n)
    return x


def note_hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


# --- effects ------------------------------------------------------------------

def eat(k):
    """A short bubbly pop; k = 0..3 picks the pitch."""
    rate = SFX_RATE
    base = [620, 740, 880, 990][k]
    n = int(0.13 * rate)
    ph = sweep_phase(base * 1.9, base, n, rate)
    tone = np.sin(ph) + 0.25 * np.sin(2 * ph)
    x = tone * env_exp(n, rate, 0.035, 0.001)
    click = bandnoise(n, rate, 2000, 8000, 10 + k) * env_exp(n, rate, 0.004, 0.0005) * 0.3
    return fade(normalise(x + click, 0.7), rate)


def boost():
    rate = SFX_RATE
    n = int(0.6 * rate)
    ph = sweep_phase(180, 1400, n, rate)
    x = np.sin(ph) + 0.35 * np.sin(2 * ph + 0.5) + 0.2 * np.sin(3 * ph)
    trem = 0.75 + 0.25 * np.sin(2 * math.pi * 18 * np.arange(n) / rate)
    e = env_adsr(n, rate, a=0.02, d=0.2, s=0.7, r=0.15)
    whoosh = bandnoise(n, rate, 800, 6000, 3) * np.linspace(0.0, 0.5, n) * e
    return fade(normalise(x * trem * e + whoosh * 0.5, 0.75), rate)


def death():
    rate = SFX_RATE
    n = int(0.7 * rate)
    ph = sweep_phase(240, 45, n, rate)
    body = np.sin(ph) * env_exp(n, rate, 0.18, 0.002)
    thud = bandnoise(n, rate, 40, 500, 4) * env_exp(n, rate, 0.06, 0.001)
    wob = np.sin(sweep_phase(520, 130, n, rate)) * env_exp(n, rate, 0.12) * 0.3
    return fade(normalise(body + thud * 0.7 + wob, 0.85), rate)


def _notes(seq, rate, step, voice, decay=0.2, gain=1.0):
    total = int((len(seq) * step + decay * 4) * rate)
    out = np.zeros(total)
    for i, m in enumerate(seq):
        if m is None:
            continue
        n = int((step + decay * 3) * rate)
        start = int(i * step * rate)
        x = voice(note_hz(m), n, rate) * env_exp(n, rate, decay, 0.003)
        out[start:start + n] += x * gain
    return out


def _sum(*parts):
    """Adds (signal, offset in samples) pairs into one buffer long enough for all."""
    n = max(len(x) + o for x, o in parts)
    out = np.zeros(n)
    for x, o in parts:
        out[o:o + len(x)] += x
    return out


def _bell(f, n, rate):
    t = np.arange(n) / rate
    return (np.sin(2 * math.pi * f * t) + 0.4 * np.sin(2 * math.pi * f * 2.76 * t) * np.exp(-t / 0.08)
            + 0.2 * np.sin(2 * math.pi * f * 5.4 * t) * np.exp(-t / 0.04))


def _chip(f, n, rate):
    return pulse(f, n, rate, 0.25) * 0.6 + triangle(f, n, rate) * 0.4


def revive():
    rate = SFX_RATE
    x = _sum((_notes([72, 76, 79, 84, 88], rate, 0.07, _chip, decay=0.15), 0),
             (_notes([96], rate, 0.07, _bell, decay=0.3) * 0.5, int(0.28 * rate)))
    return fade(normalise(x, 0.8), rate)


def click():
    rate = SFX_RATE
    n = int(0.05 * rate)
    t = np.arange(n) / rate
    x = np.sin(2 * math.pi * 1800 * t) * env_exp(n, rate, 0.008, 0.0005)
    x += bandnoise(n, rate, 1500, 9000, 5) * env_exp(n, rate, 0.003, 0.0003) * 0.5
    return fade(normalise(x, 0.6), rate)


def tick():
    rate = SFX_RATE
    n = int(0.07 * rate)
    t = np.arange(n) / rate
    x = (np.sin(2 * math.pi * 1250 * t) + 0.5 * np.sin(2 * math.pi * 2630 * t)) * env_exp(n, rate, 0.014, 0.0005)
    return fade(normalise(x, 0.6), rate)


def coin():
    rate = SFX_RATE
    first = int(0.07 * rate)
    n = int(0.45 * rate)
    f = np.where(np.arange(n) < first, note_hz(83), note_hz(88))
    ph = 2 * math.pi * np.cumsum(f) / rate
    x = np.sign(np.sin(ph)) * 0.25 + np.sin(ph) * 0.75
    x = x * env_exp(n, rate, 0.18, 0.001)
    return fade(normalise(lowpass(x, 7000, rate), 0.7), rate)


def win():
    rate = SFX_RATE
    lead = _notes([72, 76, 79, 84, None, 79, 84, 88], rate, 0.11, _chip, decay=0.12)
    tail = int(1.2 * rate)
    chord = np.zeros(tail)
    for m in (72, 76, 79, 84):
        chord += _chip(note_hz(m), tail, rate) * env_adsr(tail, rate, 0.01, 0.3, 0.5, 0.6) * 0.3
    start = int(0.11 * 8 * rate)
    out = np.zeros(max(len(lead), start + tail))
    out[:len(lead)] += lead
    out[start:start + tail] += chord
    return fade(normalise(out, 0.8), rate)


def lose():
    rate = SFX_RATE
    seq = [67, 66, 65, 64]
    out = np.zeros(int(1.8 * rate))
    for i, m in enumerate(seq):
        dur = 0.32 if i < 3 else 0.9
        n = int(dur * rate)
        t = np.arange(n) / rate
        vib = 1 + (0.012 * np.sin(2 * math.pi * 5.5 * t) if i == 3 else 0)
        ph = 2 * math.pi * np.cumsum(note_hz(m - 12) * vib) / rate
        x = (np.sin(ph) + 0.5 * np.sin(2 * ph) + 0.3 * np.sin(3 * ph)) * env_adsr(n, rate, 0.02, 0.1, 0.7, 0.12)
        start = int(i * 0.34 * rate)
        out[start:start + n] += x[:len(out) - start]
    return fade(normalise(lowpass(out, 2500, rate), 0.8), rate)


def box_open():
    rate = SFX_RATE
    n = int(0.9 * rate)
    sw = np.sin(sweep_phase(300, 1200, n, rate)) * env_adsr(n, rate, 0.01, 0.3, 0.3, 0.3) * 0.5
    sparkle = _notes([84, 88, 91, 96, 100], rate, 0.06, _bell, decay=0.18)
    out = np.zeros(max(n, len(sparkle) + int(0.15 * rate)))
    out[:n] += sw
    s0 = int(0.15 * rate)
    out[s0:s0 + len(sparkle)] += sparkle * 0.6
    return fade(normalise(out, 0.8), rate)


def popup():
    rate = SFX_RATE
    n = int(0.18 * rate)
    ph = sweep_phase(300, 700, n, rate)
    x = np.sin(ph) * env_exp(n, rate, 0.06, 0.004)
    x += bandnoise(n, rate, 500, 3000, 7) * env_exp(n, rate, 0.03, 0.01) * 0.3
    return fade(normalise(x, 0.55), rate)


def buy():
    rate = SFX_RATE
    a = coin()
    b = _notes([91], rate, 0.1, _bell, decay=0.25)
    out = np.zeros(max(len(a), int(0.09 * rate) + len(b)))
    out[:len(a)] += a
    s = int(0.09 * rate)
    out[s:s + len(b)] += b * 0.5
    return fade(normalise(out, 0.75), rate)


def shield():
    rate = SFX_RATE
    n = int(0.7 * rate)
    t = np.arange(n) / rate
    x = np.zeros(n)
    for k, f in enumerate((660, 990, 1320, 1760)):
        x += np.sin(2 * math.pi * f * t + k) * (0.5 + 0.5 * np.sin(2 * math.pi * (6 + k) * t)) / (k + 1)
    x *= env_adsr(n, rate, 0.05, 0.2, 0.6, 0.3)
    return fade(normalise(x, 0.6), rate)


# clip name -> (function, arguments)
EFFECTS = {
    "S_Eat_1": (eat, (0,)), "S_Eat_2": (eat, (1,)), "S_Eat_3": (eat, (2,)), "S_Eat_4": (eat, (3,)),
    "S_Boost": (boost, ()), "S_Death": (death, ()), "S_Revive": (revive, ()),
    "S_Click": (click, ()), "S_Tick": (tick, ()), "S_Coin": (coin, ()), "S_Win": (win, ()),
    "S_Lose": (lose, ()), "S_BoxOpen": (box_open, ()), "S_Popup": (popup, ()),
    "S_Buy": (buy, ()), "S_Shield": (shield, ()),
}


def trim(x, rate, floor=2e-3):
    """Cuts the silent tail off a clip, leaving a short fade."""
    loud = np.flatnonzero(np.abs(x) > floor)
    end = min(len(x), (loud[-1] + 1 + int(0.01 * rate)) if len(loud) else len(x))
    return fade(x[:end].copy(), rate, 0.01)


def effect(name):
    fn, args = EFFECTS[name]
    return trim(fn(*args), SFX_RATE)


# --- music --------------------------------------------------------------------

def _kick(n, rate):
    return np.sin(sweep_phase(150, 45, n, rate)) * env_exp(n, rate, 0.08, 0.001)


def _snare(n, rate, seed):
    return (bandnoise(n, rate, 900, 7000, seed) * 0.7 + np.sin(2 * math.pi * 190 * np.arange(n) / rate) * 0.3) \
        * env_exp(n, rate, 0.05, 0.001)


def _hat(n, rate, seed):
    return bandnoise(n, rate, 6000, 10000, seed) * env_exp(n, rate, 0.015, 0.0005)


def _place(buf, x, start):
    """Adds x into buf at start, folding anything past the end back to the beginning."""
    n = len(buf)
    idx = (start + np.arange(len(x))) % n
    np.add.at(buf, idx, x)


def _song(bpm, bars, chords, melody, bass_pattern, drums, lead_duty, seed):
    rate = MUSIC_RATE
    beat = 60.0 / bpm
    step = beat / 2  # eighth notes
    total = int(round(bars * 4 * beat * rate))
    mix = np.zeros(total)
    # melody: list of (eighth index, midi, length in eighths)
    for pos, m, ln in melody:
        n = int(ln * step * rate + 0.08 * rate)
        f = note_hz(m)
        t = np.arange(n) / rate
        vib = 1 + 0.004 * np.sin(2 * math.pi * 5 * t) * np.clip(t / 0.2, 0, 1)
        ph = np.cumsum(f * vib) / rate % 1.0
        # a narrow pulse sits off centre; take its offset out so notes do not thump
        x = (np.where(ph < lead_duty, 1.0, -1.0) - (2 * lead_duty - 1)) * 0.5 + triangle(f, n, rate) * 0.5
        x = lowpass(x, 5000, rate) * env_adsr(n, rate, 0.005, 0.08, 0.55, 0.06)
        _place(mix, x * 0.22, int(pos * step * rate))
    # bass and arpeggio from the chord of each bar
    for bar in range(bars):
        root, quality = chords[bar % len(chords)]
        third = 4 if quality == "M" else 3
        tones = [root, root + third, root + 7, root + 12]
        for i, off in enumerate(bass_pattern):
            if off is None:
                continue
            n = int(step * rate * 0.95)
            m = root - 12 + off
            x = triangle(note_hz(m), n, rate) * env_adsr(n, rate, 0.004, 0.05, 0.8, 0.03)
            _place(mix, x * 0.3, int((bar * 8 + i) * step * rate))
        for i in range(8):
            m = tones[i % 4] + 12
            n = int(step * rate * 0.6)
            osc = pulse(note_hz(m), n, rate, 0.125)
            x = (osc - osc.mean()) * env_exp(n, rate, 0.05, 0.002)
            _place(mix, x * 0.06, int((bar * 8 + i) * step * rate))
        for i, hit in enumerate(drums):
            start = int((bar * 8 + i) * step * rate)
            n = int(0.2 * rate)
            if "k" in hit:
                _place(mix, _kick(n, rate) * 0.45, start)
            if "s" in hit:
                _place(mix, _snare(n, rate, seed + bar * 8 + i) * 0.22, start)
            if "h" in hit:
                _place(mix, _hat(int(0.05 * rate), rate, seed + 1000 + bar * 8 + i) * 0.08, start)
    return normalise(mix - mix.mean(), 0.8)


def _phrase(notes, start):
    """notes: list of (midi or None, eighths) played one after another from eighth start."""
    out, pos = [], start
    for m, ln in notes:
        if m is not None:
            out.append((pos, m, ln))
        pos += ln
    return out


def lobby():
    # C major, I-vi-IV-V, relaxed and bouncy
    chords = [(60, "M"), (57, "m"), (53, "M"), (55, "M")]
    a = [(72, 2), (76, 1), (79, 1), (76, 2), (72, 2), (74, 2), (77, 1), (76, 1), (74, 2), (None, 2),
         (72, 1), (74, 1), (76, 2), (79, 2), (81, 2), (79, 2), (77, 2), (74, 2), (76, 4)]
    b = [(76, 2), (79, 1), (84, 1), (83, 2), (79, 2), (81, 2), (77, 1), (81, 1), (79, 2), (None, 2),
         (77, 1), (76, 1), (74, 2), (72, 2), (74, 2), (76, 2), (74, 2), (71, 2), (72, 4)]
    mel = _phrase(a, 0) + _phrase(b, 32) + _phrase(a, 64) + _phrase(b, 96)
    return _song(128, 16, chords, mel, [0, None, 7, None, 12, None, 7, None],
                 ["kh", "h", "sh", "h", "kh", "kh", "sh", "h"], 0.5, 11)


def playground():
    # G major, driving: I-V-vi-IV
    chords = [(55, "M"), (50, "M"), (52, "m"), (48, "M")]
    a = [(79, 1), (79, 1), (83, 1), (86, 1), (83, 2), (79, 2), (81, 1), (81, 1), (85, 1), (86, 1),
         (81, 4), (83, 1), (84, 1), (83, 1), (79, 1), (76, 2), (79, 2), (79, 1), (81, 1), (79, 1),
         (76, 1), (72, 2), (74, 2)]
    b = [(86, 2), (83, 1), (86, 1), (88, 2), (86, 2), (85, 2), (81, 1), (85, 1), (86, 4), (88, 1),
         (86, 1), (83, 1), (79, 1), (84, 2), (83, 2), (81, 2), (79, 1), (78, 1), (79, 4)]
    mel = _phrase(a, 0) + _phrase(b, 32) + _phrase(a, 64) + _phrase(b, 96)
    return _song(140, 16, chords, mel, [0, 12, 0, 12, 7, 12, 0, 12],
                 ["kh", "h", "sh", "kh", "kh", "h", "sh", "hh"], 0.25, 23)


MUSIC = {"M_Lobby": lobby, "M_Playground": playground}
