"""The README's shares of what comes back unchanged from each model, as the
array functions measure them: over every colour (to the percent) and on a
photograph, scipy's raccoon face (scipy/misc/face.dat, Debian's
python3-scipy; to a tenth of a percent, with the share of the others that
YIQ gives back with red 1 lower). On a mismatch the failure shows the
measured sentence to put in.

    PALETRIX_LIBRARY=build/native/bin/libpaletrix.so.0 \\
    PALETRIX_BATCH_LIBRARY=build/native/bin/libpaletrix_batch.so.0 python3 test_figures.py README.md
"""

import bz2
import importlib.util
import os
import re
import sys
import unittest

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import paletrix  # noqa: E402

README = None  # from the command line

MODELS = [(paletrix.rgb_to_hsb_array, paletrix.hsb_to_rgb_array),
          (paletrix.rgb_to_yiq_array, paletrix.yiq_to_rgb_array),
          (paletrix.rgb_to_hsi_array, paletrix.hsi_to_rgb_array)]

EVERY_COLOUR = ("{} % of the colours come back unchanged through HSB, {} % through YIQ and {} % "
                "through HSI")
PHOTO = ("of the {} pixels of scipy's raccoon face (`scipy/misc/face.dat`), {} % come back unchanged "
         "through HSB, {} % through YIQ ({} % of the others with red 1 lower) and {} % through HSI")


def readme_text():
    """The README with its line breaks as spaces."""
    with open(README, encoding="utf-8") as readme:
        return " ".join(readme.read().split())


def photo():
    """The raccoon face, 768 rows of 1024 RGB pixels, read without scipy."""
    scipy = importlib.util.find_spec("scipy")
    path = os.path.join(scipy.submodule_search_locations[0], "misc", "face.dat")
    with open(path, "rb") as data:
        return numpy.frombuffer(bz2.decompress(data.read()), numpy.uint8).reshape(768, 1024, 3)


def round_trips(pixels):
    """Each model's way there and back of the pixels."""
    return [back(there(pixels, threads=4), threads=4) for there, back in MODELS]


def share(count, total, digits):
    return "%.*f" % (digits, 100 * count / total)


class Figures(unittest.TestCase):
    def assert_shown(self, sentence):
        self.assertTrue(sentence in readme_text(), "the README does not say what was measured: " + sentence)

    def test_every_colour(self):
        every = numpy.arange(1 << 24, dtype=numpy.uint32)
        colours = numpy.stack([every >> 16, (every >> 8) & 255, every & 255], axis=-1).astype(numpy.uint8)
        unchanged = [numpy.count_nonzero((back == colours).all(axis=-1)) for back in round_trips(colours)]
        self.assert_shown(EVERY_COLOUR.format(*(share(n, len(colours), 0) for n in unchanged)))

    def test_photo(self):
        image = photo()
        pixels = image.shape[0] * image.shape[1]
        backs = round_trips(image)
        unchanged = [(back == image).all(axis=-1) for back in backs]
        counts = [numpy.count_nonzero(u) for u in unchanged]
        yiq_moved = ~unchanged[1]
        red_lower = numpy.count_nonzero(yiq_moved & (backs[1][..., 0].astype(int) == image[..., 0].astype(int) - 1))
        self.assert_shown(PHOTO.format(format(pixels, ","), share(counts[0], pixels, 1), share(counts[1], pixels, 1),
                                       share(red_lower, numpy.count_nonzero(yiq_moved), 1),
                                       share(counts[2], pixels, 1)))


if __name__ == "__main__":
    README = sys.argv.pop(1)
    unittest.main()
