"""cmake --install puts the Python package where the prefix's python3 looks
for it, with a dist-info that importlib.metadata and pip read.

  install_python_site.py CMAKE BUILD PREFIX SITE VERSION

PREFIX is the tree the test fixture installed, SITE the package's folder
under it; the system's prefixes are installed into scratch folders with
DESTDIR, only the Python package."""

import os
import site
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CMAKE, BUILD, PREFIX, SITE, VERSION = sys.argv[1:6]
PYTHON = sys.executable


def clean_environment():
    return {name: value for name, value in os.environ.items()
            if name not in ("PYTHONPATH", "PYTHONHOME", "VEK_LIBRARY", "DESTDIR")}


def run_python(code, *args):
    """python3 without PYTHONPATH, in an empty folder: what a user has."""
    with tempfile.TemporaryDirectory() as elsewhere:
        return subprocess.run([PYTHON, "-c", code, *args], cwd=elsewhere, env=clean_environment(),
                              capture_output=True, text=True)


class InstalledSite(unittest.TestCase):
    def test_each_system_prefix_gets_the_folder_its_python3_reads(self):
        # Debian's python3 reads lib/python3/dist-packages under /usr and
        # lib/python3.X/dist-packages under /usr/local; whichever it names
        # first for the prefix is the one.
        sites = [(str(Path(path).parents[2]), path) for path in site.getsitepackages()]
        for prefix in sorted({prefix for prefix, _ in sites}):
            wanted = next(path for under, path in sites if under == prefix)
            with self.subTest(prefix=prefix), tempfile.TemporaryDirectory() as root:
                env = clean_environment()
                env["DESTDIR"] = root
                subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix, "--component",
                                "python3_vek"], env=env, check=True, stdout=subprocess.DEVNULL)
                staged = Path(root + wanted)
                self.assertTrue((staged / "vek" / "__init__.py").is_file(), sorted(Path(root).rglob("*")))
                self.assertTrue((staged / f"vek-{VERSION}.dist-info" / "METADATA").is_file())

    def test_metadata_answers_with_the_prefix_on_the_path(self):
        # A prefix python3 does not read is added as /usr/local is, by
        # site.addsitedir.
        got = run_python("import importlib.metadata, site, sys\n"
                         "site.addsitedir(sys.argv[1])\n"
                         "import vek\n"
                         "print(importlib.metadata.version('vek'), vek.__file__)\n"
                         "print(importlib.metadata.metadata('vek')['Name'])",
                         str(Path(PREFIX) / SITE))
        self.assertEqual(got.returncode, 0, got.stderr)
        self.assertEqual(got.stdout.split(), [VERSION, str(Path(PREFIX) / SITE / "vek" / "__init__.py"),
                                              "vek"])

    def test_pip_show_knows_it(self):
        env = clean_environment()
        env["PYTHONPATH"] = str(Path(PREFIX) / SITE)
        got = subprocess.run([PYTHON, "-m", "pip", "show", "vek"], env=env, capture_output=True,
                             text=True)
        if "No module named pip" in got.stderr:
            self.skipTest("no pip for " + PYTHON)
        self.assertEqual(got.returncode, 0, got.stderr)
        fields = dict(line.split(": ", 1) for line in got.stdout.splitlines() if ": " in line)
        self.assertEqual((fields["Name"], fields["Version"]), ("vek", VERSION))

    def test_record_lists_every_file_installed(self):
        # pip removes what RECORD lists, and only that.
        where = Path(PREFIX) / SITE
        info = where / f"vek-{VERSION}.dist-info"
        self.assertEqual((info / "INSTALLER").read_text(), "cmake\n")
        recorded = sorted(line.split(",")[0] for line in (info / "RECORD").read_text().splitlines())
        installed = sorted(str(path.relative_to(where)) for path in where.rglob("*")
                           if path.is_file() and (path.parts[len(where.parts)] in ("vek", info.name)
                                                  or path.name.startswith("_vek")))
        self.assertEqual(recorded, installed)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
