"""The layer check (tools/target-graph) on this build's description, and on copies of it with one
fault planted in each: it passes on the build as it is and prints every target, and fails on each
plant, naming it.
   test_target_graph.py BUILD_DIR"""
import itertools
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "tools" / "target-graph"
REPLY = pathlib.Path(".cmake/api/v1/reply")
BUILD = pathlib.Path(sys.argv.pop(1))


def check(build):
    return subprocess.run([sys.executable, str(CHECK), str(build)], capture_output=True, text=True)


def shown(result):
    return "exit code %d\n%s%s" % (result.returncode, result.stdout, result.stderr)


class Description:
    """A copy of the build's description (CMake's file API reply) in a folder of its own, where
    a target can get a source or a link it does not have."""

    def __init__(self, folder):
        self.folder = folder
        self.planted = itertools.count()
        shutil.copytree(BUILD / REPLY, folder / REPLY)
        index = json.loads(max((folder / REPLY).glob("index-*.json")).read_text())
        codemodel = json.loads((folder / REPLY / index["reply"]["codemodel-v2"]["jsonFile"]).read_text())
        entries = codemodel["configurations"][0]["targets"]
        self.files = {t["name"]: folder / REPLY / t["jsonFile"] for t in entries}
        self.ids = {t["name"]: t["id"] for t in entries}

    def change(self, name, edit):
        target = json.loads(self.files[name].read_text())
        edit(target)
        self.files[name].write_text(json.dumps(target))

    def add_source(self, name, text):
        path = self.folder / ("Planted%d.cpp" % next(self.planted))
        path.write_text(text)
        self.change(name, lambda target: target["sources"].append({"path": str(path)}))

    def add_link(self, name, library):
        def edit(target):
            graph = target["backtraceGraph"]
            linking = graph["commands"].index("target_link_libraries")
            node = next(i for i, n in enumerate(graph["nodes"]) if n.get("command") == linking)
            target["dependencies"].append({"id": self.ids[library], "backtrace": node})
        self.change(name, edit)


class TargetGraph(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.built = check(BUILD)  # also writes the description where the build has none yet

    def test_the_build_passes_and_every_target_of_ours_is_printed(self):
        self.assertEqual(self.built.returncode, 0, shown(self.built))
        with tempfile.TemporaryDirectory() as folder:
            description = Description(pathlib.Path(folder))
            ours = {name for name, path in description.files.items()
                    if not pathlib.Path(json.loads(path.read_text())["paths"]["source"]).is_absolute()}
        printed = {line.split()[0] for line in self.built.stdout.splitlines()}
        self.assertEqual(printed, ours, shown(self.built))
        self.assertIn("installer", printed)

    def test_each_planted_fault_fails_the_check_and_is_named(self):
        cases = [
            ("a layer's file that includes from the layer above",
             lambda d: d.add_source("cvplatform", '#include "transport/Datagram.h"\n'),
             ":1: cvplatform includes transport/Datagram.h of cvtransport"),
            ("a test that links a layer it does not test", lambda d: d.add_link("platform_tests", "cvsender"),
             "platform_tests links cvsender, which it does not test (it tests cvplatform)"),
            ("a tool that includes from a library it does not link",
             lambda d: d.add_source("wininspect", '#include "platform/Window.h"\n'),
             ":1: wininspect includes platform/Window.h of cvplatform"),
            ("the setup's helper that includes the sender's settings",
             lambda d: d.add_source("setuphelper", '// the settings\n#include "sender/CVRConfig.h"\n'),
             ":2: setuphelper includes sender/CVRConfig.h of cvsender"),
        ]
        for name, plant, fault in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                description = Description(pathlib.Path(folder))
                plant(description)
                result = check(folder)
                self.assertEqual(result.returncode, 1, shown(result))
                self.assertIn(fault, result.stderr, shown(result))


if __name__ == "__main__":
    unittest.main()
