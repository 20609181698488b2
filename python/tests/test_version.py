"""The package says the version of the libvek it comes with."""

from vek import _library

import vek


def test_version_is_libveks() -> None:
    library, _ = _library.load()
    assert vek.__version__ == library.vek_version().decode("ascii")
