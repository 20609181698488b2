"""libvek, found and loaded, with the C types of include/vek/vek.h, and the
names of its answers."""

from __future__ import annotations

import ctypes
import ctypes.util
import functools
import os
import sys
from collections.abc import Callable
from pathlib import Path

#: The environment variable that names the library file to load, before
#: any other place is looked at: a build tree's, say.
LIBRARY_VARIABLE = "VEK_LIBRARY"

if sys.platform == "win32":
    LIBRARY_NAME = "vek.dll"
else:
    LIBRARY_NAME = "libvek.so.1"


class CAnswer(ctypes.Structure):
    """vek_answer."""

    _fields_ = [
        ("verdict", ctypes.c_int),
        ("reasons", ctypes.c_uint),
        ("area", ctypes.c_int),
        ("group", ctypes.c_int),
        ("serial", ctypes.c_int),
        ("place", ctypes.c_void_p),
        ("first_year", ctypes.c_int),
        ("last_year", ctypes.c_int),
    ]


class CDating(ctypes.Structure):
    """vek_dating."""

    _fields_ = [
        ("today", ctypes.c_int),
        ("issued_after", ctypes.c_long),
        ("issued_by", ctypes.c_long),
    ]


def candidates() -> list[str]:
    """Where libvek is looked for, in order."""
    named = os.environ.get(LIBRARY_VARIABLE)
    if named:
        # Named, it is the one wanted: nothing else stands in for it.
        return [named]
    here = Path(__file__).resolve().parent
    found = [here / LIBRARY_NAME]
    # pip's wheel has libvek compiled into _vek, and no libvek.so.1 at all.
    inside = built_in()
    if inside:
        found.insert(0, Path(inside))
    # cmake --install puts the package in <prefix>/lib/python3*/dist-packages
    # and the library in <prefix>/lib (Windows: <prefix>/bin).
    if len(here.parents) > 2:
        lib = here.parents[2]
        found.append(lib.parent / "bin" / LIBRARY_NAME if sys.platform == "win32" else lib / LIBRARY_NAME)
    out = [str(path) for path in found if path.is_file()]
    # Then the system's own search: ld.so's paths, or PATH on Windows.
    system = ctypes.util.find_library("vek") if sys.platform == "win32" else LIBRARY_NAME
    if system:
        out.append(system)
    return out


def built_in() -> str | None:
    """The file of _vek when libvek is compiled into it, else None."""
    try:
        import _vek
    except ImportError:
        return None
    return _vek.__file__ if getattr(_vek, "LIBVEK_INSIDE", 0) else None


@functools.cache
def load() -> tuple[ctypes.CDLL, str]:
    """The first of the candidates that loads, and its path: one library for
    the whole package."""
    tried = []
    for path in candidates():
        try:
            library = ctypes.CDLL(path)
            declare(library)
        except (OSError, AttributeError) as error:
            # AttributeError: a libvek older than this package, without a
            # function it calls.
            tried.append(f"{path} ({error})")
            continue
        return library, path
    raise ImportError(
        f"vek: cannot load libvek ({LIBRARY_NAME}); tried: {'; '.join(tried) or 'nothing'}. "
        f"Install vek's library, or name the file in {LIBRARY_VARIABLE}.")


def declare(library: ctypes.CDLL) -> None:
    """The signatures of vek.h, so that ctypes converts nothing by guessing."""
    void_p, char_p, size_t = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t
    library.vek_open.argtypes = [char_p, char_p, size_t]
    library.vek_open.restype = void_p
    library.vek_close.argtypes = [void_p]
    library.vek_close.restype = None
    library.vek_data_date.argtypes = [void_p]
    library.vek_data_date.restype = char_p
    library.vek_version.argtypes = []
    library.vek_version.restype = char_p
    library.vek_check_many.argtypes = [void_p, char_p, void_p, size_t, void_p, void_p]
    library.vek_check_many.restype = size_t
    library.vek_possible.argtypes = [void_p, void_p]
    library.vek_possible.restype = ctypes.c_int
    for name_of in (library.vek_verdict_name, library.vek_reason_name, library.vek_today_name):
        name_of.argtypes = [ctypes.c_int]
        name_of.restype = char_p


def names(name_of: Callable[[int], bytes | None]) -> list[str]:
    """The names one of vek_verdict_name, vek_reason_name, vek_today_name
    serves, by index, up to the first NULL."""
    out: list[str] = []
    while (name := name_of(len(out))) is not None:
        out.append(name.decode("ascii"))
    return out
