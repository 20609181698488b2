"""The vek package for pip and Python's build front ends: a wheel that needs
nothing else. _vek, its answers built in C, has libvek compiled into it
from the project's own sources beside this folder (the package loads
libvek from _vek), and the package holds vek's data, which it opens by
default. _vek stays optional: without a compiler or Python's headers the
package still installs, and then needs a libvek of the system's.

    python3 -m pip wheel --no-build-isolation --no-deps python/
    python3 -m build --no-isolation --wheel python/
"""

import re
import shutil
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py

HERE = Path(__file__).resolve().parent
TOP = HERE.parent
# vek.h, for the layout of libvek's answers, and libvek's own code.
INCLUDE, SOURCE = TOP / "include", TOP / "src"
# libvek's objects: its own and those of vek's number, data and platform code.
LIBRARY_FOLDERS = ("libvek", "refdata", "number", "platform")
# Of the platform code, each system's file: Linux's, else the one for none,
# beside what POSIX has in common.
if sys.platform == "win32":
    SYSTEM, FAMILY = "windows", "windows"
else:
    SYSTEM, FAMILY = ("linux" if sys.platform.startswith("linux") else "none"), "posix"
OTHER_SYSTEMS = {"linux", "none", "windows", "posix"} - {SYSTEM, FAMILY}


def library_sources() -> list[Path]:
    """libvek's sources for this system; what libvek does not call of the
    platform code is left in the archive by the linker."""
    found = []
    for folder in LIBRARY_FOLDERS:
        for path in sorted((SOURCE / folder).glob("*.cc")):
            if path.stem.rpartition("_")[2] not in OTHER_SYSTEMS:
                found.append(path)
    return found


def data_files() -> list[str]:
    """The data vek ships, as data/CMakeLists.txt names it."""
    text = (TOP / "data" / "CMakeLists.txt").read_text(encoding="utf-8")
    names = []
    for variable in ("VEK_DATA_FILES", "VEK_DATA_README"):
        names += re.search(rf"^set\({variable} ([^)$]+)\)", text, re.M).group(1).split()
    return names


class BuildPy(build_py):
    """The package, with vek's data in vek/data, where it opens it."""

    def run(self) -> None:
        super().run()
        folder = Path(self.build_lib) / "vek" / "data"
        folder.mkdir(parents=True, exist_ok=True)
        for name in data_files():
            self.copy_file(str(TOP / "data" / name), str(folder / name))


class BuildExt(build_ext):
    """_vek with libvek compiled in, a static archive of the project's own
    sources: nothing of libvek is needed when it runs."""

    def build_extension(self, ext: Extension) -> None:
        if self.compiler.compiler_type == "unix" and SOURCE.is_dir():
            self.with_libvek(ext)
        super().build_extension(ext)

    def with_libvek(self, ext: Extension) -> None:
        temp = Path(self.build_temp) / "libvek"
        version = self.distribution.get_version()
        objects = self.compiler.compile(
            [str(path) for path in library_sources()], output_dir=str(temp),
            macros=[("VEK_VERSION", f'"{version}"'), ("VEK_STATIC", None)],
            include_dirs=[str(INCLUDE), str(SOURCE)], depends=ext.depends,
            extra_postargs=["-std=c++20", "-fvisibility=hidden"])
        # libvek's own objects, whole; of the rest, what they call.
        own = str(SOURCE / "libvek")
        ext.extra_objects += [path for path, source in zip(objects, library_sources())
                              if str(source.parent) == own]
        self.compiler.create_static_lib([path for path in objects if path not in ext.extra_objects],
                                        "vek_inside", output_dir=str(temp))
        ext.define_macros.append(("VEK_LIBVEK_INSIDE", "1"))
        ext.library_dirs.append(str(temp))
        ext.libraries.append("vek_inside")
        # The C++ runtime too, and only PyInit__vek and libvek's vek_* seen
        # from outside, for ctypes.
        ext.extra_link_args += ["-static-libstdc++", "-static-libgcc",
                                f"-Wl,--version-script={HERE / '_vek.map'}"]
        ext.language = "c++"


def depends() -> list[str]:
    """Every header _vek and libvek are built from: a change to one builds again."""
    return [str(path) for path in sorted(INCLUDE.rglob("*.h")) + sorted(SOURCE.rglob("*.h"))]


# Run by the build front ends; imported by check-wheel for the data's names.
if __name__ == "__main__":
    setup(ext_modules=[Extension("_vek", ["_vek.c"], include_dirs=[str(INCLUDE)],
                                 depends=depends() + [str(path) for path in library_sources()]
                                 + [str(HERE / "_vek.map"), str(HERE / "setup.py")],
                                 optional=True)],
          cmdclass={"build_py": BuildPy, "build_ext": BuildExt})
