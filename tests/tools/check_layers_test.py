"""The layering check on small project trees made in a temporary folder."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'check_layers.py')

README = '''# A project

## Layout

Top first.

| folder | what it holds |
|---|---|
| `app/` | the program |
| `sources/<module>/` | modules |
| `gfx/` | drawing |
| `core/` | services |

On top:

| folder | what it holds |
|---|---|
| `tests/` | tests |

## Next
'''

# A tree in which every include and link goes down.
SOUND_TREE = {
    'README.md': README,
    'core/CMakeLists.txt': 'wl_library(core)\n',
    'core/log.h': '#pragma once\n',
    'gfx/CMakeLists.txt': 'wl_library(gfx LINKS core Freetype::Freetype)\n',
    'gfx/blit.cpp': '#include "gfx/blit.h"\n#include "core/log.h"\n#include <vector>\n',
    'gfx/blit.h': '#pragma once\n#include "local.h"\n',
    'sources/CMakeLists.txt': 'add_library(sources INTERFACE)\ntarget_link_libraries(sources INTERFACE ${libs})\n',
    'sources/module_procs.h': '#pragma once\n',
    'sources/black/CMakeLists.txt': 'wl_library(source_black LINKS core gfx)\n',
    'sources/black/black.cpp': '#include "sources/module_procs.h"\n#include "sources/black/black.h"\n',
    'sources/black/black.h': '#pragma once\n',
    'sources/plasma/CMakeLists.txt': 'wl_library(source_plasma LINKS core)\n',
    'sources/plasma/plasma.cpp': '#include "gfx/blit.h"\n',
    'app/CMakeLists.txt': 'wl_library(app LINKS sources gfx core\n            EXCLUDE main.cpp)\n',
    'app/main.cpp': '#include "sources/black/black.h"\n',
    'tests/app/main_test.cpp': '#include "app/anything.h"\n',
}


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as f:
            f.write(text)


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, files)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayers(unittest.TestCase):
    def test_a_sound_tree_passes(self):
        code, out = run_check(SOUND_TREE)
        self.assertEqual(code, 0, out)

    def test_faults_fail_the_check(self):
        cases = [
            ('upward include', {'core/log.cpp': '#include "core/log.h"\n#include "gfx/blit.h"\n'},
             'core/log.cpp:2: includes "gfx/blit.h" of gfx/, a layer above core/'),
            ('include of the top folder', {'gfx/fill.cpp': '#  include "app/shell.h"\n'},
             'gfx/fill.cpp:1: includes "app/shell.h" of app/, a layer above gfx/'),
            ('include of a folder on top', {'gfx/fill.cpp': '#include "tests/support/x.h"\n'},
             'includes "tests/support/x.h", which no layered folder may include'),
            ('modules include each other', {'sources/plasma/plasma.cpp': '#include "sources/black/black.h"\n'},
             'sources/plasma/plasma.cpp:1: includes "sources/black/black.h": source modules never include each other'),
            ('upward link', {'core/CMakeLists.txt': 'wl_library(core LINKS gfx)\n'},
             'library core (core/) links gfx (gfx/), a layer above'),
            ('cycle within a layer', {'sources/plasma/CMakeLists.txt': 'wl_library(source_plasma LINKS source_black)\n',
                                      'sources/black/CMakeLists.txt': 'wl_library(source_black LINKS source_plasma)\n'},
             'libraries link in a cycle: source_black -> source_plasma -> source_black'),
            ('link multiplicity', {'gfx/CMakeLists.txt': 'wl_library(gfx LINKS core)\n'
                                                         'set_property(TARGET gfx PROPERTY LINK_INTERFACE_MULTIPLICITY 3)\n'},
             'gfx/CMakeLists.txt: sets LINK_INTERFACE_MULTIPLICITY'),
            ('folder outside the layout', {'extra/thing.cpp': 'int x;\n'},
             "extra/ holds code but is in neither table of the README's layout"),
        ]
        for name, change, fault in cases:
            with self.subTest(name):
                code, out = run_check({**SOUND_TREE, **change})
                self.assertEqual(code, 1, out)
                self.assertIn(fault, out)

    def test_a_kit_below_the_modules_is_a_layer_of_its_own(self):
        kit_readme = README.replace("| `sources/<module>/` | modules |\n",
                                    "| `sources/<module>/` | modules |\n| `sources/kit/` | the modules' kit |\n")
        kit_tree = {**SOUND_TREE, 'README.md': kit_readme,
                    'sources/kit/CMakeLists.txt': 'wl_library(source_kit LINKS gfx core)\n',
                    'sources/kit/kit.h': '#pragma once\n#include "gfx/blit.h"\n',
                    'sources/black/black.cpp': '#include "sources/kit/kit.h"\n',
                    'sources/black/CMakeLists.txt': 'wl_library(source_black LINKS source_kit core gfx)\n',
                    'sources/plasma/plasma.cpp': '#include "sources/kit/kit.h"\n'}
        code, out = run_check(kit_tree)
        self.assertEqual(code, 0, out)

        cases = [
            ('the kit includes a module', {'sources/kit/kit.cpp': '#include "sources/black/black.h"\n'},
             'sources/kit/kit.cpp:1: includes "sources/black/black.h" of sources/, a layer above sources/kit/'),
            ('the kit links a module', {'sources/kit/CMakeLists.txt': 'wl_library(source_kit LINKS source_plasma)\n'},
             'library source_kit (sources/kit/) links source_plasma (sources/), a layer above'),
            ('modules still include each other', {'sources/plasma/plasma.cpp': '#include "sources/black/black.h"\n'},
             'source modules never include each other'),
        ]
        for name, change, fault in cases:
            with self.subTest(name):
                code, out = run_check({**kit_tree, **change})
                self.assertEqual(code, 1, out)
                self.assertIn(fault, out)

        # Without its own row the kit is just another module.
        code, out = run_check({**kit_tree, 'README.md': README})
        self.assertEqual(code, 1, out)
        self.assertIn('sources/black/black.cpp:1: includes "sources/kit/kit.h": source modules never include each other', out)

    def test_an_include_in_a_comment_line_is_not_read(self):
        code, out = run_check({**SOUND_TREE, 'core/log.cpp': '// #include "gfx/blit.h" would go up\n'})
        self.assertEqual(code, 0, out)

    def test_a_readme_without_the_tables_is_refused(self):
        code, out = run_check({**SOUND_TREE, 'README.md': '# A project\n'})
        self.assertNotEqual(code, 0)


if __name__ == '__main__':
    unittest.main()
