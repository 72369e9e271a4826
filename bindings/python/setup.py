"""The wheel: with the native library beside the module (which the build
puts there) it is a wheel for this platform only, any Python 3; without
one, a pure wheel that finds the library as the module documents."""

import os

from setuptools import setup

try:
    from wheel.bdist_wheel import bdist_wheel
except ImportError:  # no wheel package: sdist and in-place use only
    bdist_wheel = None

HERE = os.path.dirname(os.path.abspath(__file__))
CARRIES_LIBRARY = any(os.path.exists(os.path.join(HERE, "paletrix", name))
                      for name in ("libpaletrix.so.0", "paletrix.dll"))
commands = {}

if bdist_wheel and CARRIES_LIBRARY:
    class PlatformWheel(bdist_wheel):
        # ctypes loads the library: no extension, so any Python 3 of the
        # platform, but only that platform.
        def finalize_options(self):
            super().finalize_options()
            self.root_is_pure = False

        def get_tag(self):
            return ("py3", "none", super().get_tag()[2])

    commands["bdist_wheel"] = PlatformWheel

setup(cmdclass=commands)
