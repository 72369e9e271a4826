"""The README's conversions of paletrix's records to colorsys's conventions,
run as the README shows them, against colorsys itself over a table of
colours: greys, primaries and secondaries, ties, navy and random ones. The
lines of the block that end in `# value` print that value.

    PALETRIX_LIBRARY=build/native/bin/libpaletrix.so.0 python3 test_conventions.py README.md
"""

import colorsys
import os
import random
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import paletrix  # noqa: E402

README = None  # from the command line

COLOURS = [(0, 0, 0), (7, 7, 7), (128, 128, 128), (255, 255, 255),
           (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255),
           (16, 32, 58), (200, 100, 100), (100, 200, 100), (100, 100, 200), (255, 0, 1), (1, 0, 0)]
_random = random.Random(58)
COLOURS += [tuple(_random.randrange(256) for _ in range(3)) for _ in range(3000)]


def python_block(text, key):
    """The README's first python block that holds key."""
    for block in re.findall(r"^```python\n(.*?)^```$", text, re.M | re.S):
        if key in block:
            return block
    raise AssertionError("the README has no python block with " + key)


def hue_apart(a, b):
    """How far apart two hues on 0..1 are, the way round the circle."""
    return abs((a - b + 0.5) % 1.0 - 0.5)


class Conventions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(README) as readme:
            cls.block = python_block(readme.read(), "def colorsys_hsv(")
        cls.names = {}
        exec(cls.block, cls.names)

    def test_the_printed_values(self):
        shown = [line for line in self.block.splitlines()
                 if re.match(r"[a-z][\w.]*\(.*\)\s+# ", line)]
        self.assertTrue(shown)
        for line in shown:
            expression, value = re.match(r"(.*?)\s+# (.*)", line).groups()
            self.assertEqual(repr(eval(expression, self.names)), value, line)

    def test_hsb_as_colorsys_hsv(self):
        for rgb in COLOURS:
            h, s, v = self.names["colorsys_hsv"](paletrix.rgb_to_hsb(*rgb))
            peer_h, peer_s, peer_v = colorsys.rgb_to_hsv(*(channel / 255 for channel in rgb))
            if peer_s == 0:
                self.assertEqual((h, s, v), (peer_h, peer_s, peer_v), rgb)
                continue
            # Whole degrees rounded, but those that round to 360 are 359.
            self.assertLessEqual(hue_apart(h, peer_h), (1.0 if h == 359 / 360 else 0.5) / 360 + 1e-12, rgb)
            self.assertLessEqual(abs(s - peer_s), 0.5 / 255 + 1e-12, rgb)
            self.assertEqual(v, peer_v, rgb)

    def test_yiq_as_colorsys_yiq(self):
        # colorsys's coefficients are rounded otherwise (0.30 red, 0.59 green, ...).
        worst = 0.0
        for rgb in COLOURS:
            ours = self.names["colorsys_yiq"](paletrix.rgb_to_yiq(*rgb))
            peer = colorsys.rgb_to_yiq(*(channel / 255 for channel in rgb))
            worst = max(worst, *(abs(a - b) for a, b in zip(ours, peer)))
        self.assertLess(worst, 0.005)


if __name__ == "__main__":
    README = sys.argv.pop(1)
    unittest.main()
