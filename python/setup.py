"""_vek, the package's answers built in C, for pip: optional, so that
without a compiler or Python's headers the package still installs, and
builds its answers in Python."""

from pathlib import Path

from setuptools import Extension, setup

# vek.h, for the layout of libvek's answers, from the project's tree.
INCLUDE = Path(__file__).resolve().parent.parent / "include"

setup(ext_modules=[Extension("_vek", ["_vek.c"], include_dirs=[str(INCLUDE)], optional=True)])
