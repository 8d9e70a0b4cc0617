"""bench/sources_table.py on small fixtures: the rows it reads from a source_rows.h, the check
of a README's rows table, and the figures table a partial run leaves."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'bench'))
import sources_table  # noqa: E402

HEADER = r'''
inline std::vector<source_row> source_rows()
{
    std::vector<source_row> rows = {
        {"black/defaults", "black", "black"},
        // a comment with "quotes" and {braces}
        {"copper/busy", "copper", "every key at its maximum",
         {"bar_cnt,20000", "x,1"}},
        {"copper/trails", "copper", "32 bars"},
        {"genetron/wide", "genetron", "boxes of twice the busy row's size, "
         "the longest chains", {"pic2,1"}, nullptr, nullptr, 0, true},
        {"picliner/towers", "picliner", "over the photo picliner\\towers.tga | a bar",
         {"photo,picliner\\towers.tga"}},
    };
    return rows;
}
'''

ROWS = [
    ('black/defaults', 'black', 'black'),
    ('copper/busy', 'copper', 'every key at its maximum'),
    ('copper/trails', 'copper', '32 bars'),
    ('genetron/wide', 'genetron', "boxes of twice the busy row's size, the longest chains"),
    ('picliner/towers', 'picliner', 'over the photo picliner\\towers.tga | a bar'),
]

README = '''# Benchmarks

<!-- rows: begin -->
<!-- rows: end -->

<!-- figures: begin -->
<!-- figures: end -->
'''


def benchmark(name, early, late, cpu, late_cpu, slowest=30.0):
    return {'run_name': name + '/iterations:1/manual_time', 'real_time': early, 'time_unit': 'ms',
            'late_ms': late, 'cpu_ms': cpu, 'late_cpu_ms': late_cpu, 'x_memcpy': early * 2,
            'x_memcpy_late': late * 2, 'max_ms': slowest}


class SourcesTableTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.header = os.path.join(self.folder.name, 'source_rows.h')
        self.readme = os.path.join(self.folder.name, 'README.md')
        self.top = os.path.join(self.folder.name, 'TOP.md')
        sources_table.write(self.header, HEADER)
        sources_table.write(self.readme, README)
        sources_table.write(self.top, 'Limits:\n<!-- over-goal: begin -->\n<!-- over-goal: end -->\n')

    def tearDown(self):
        self.folder.cleanup()

    def test_rows_are_read_with_joined_literals_escapes_and_comments(self):
        self.assertEqual(sources_table.parse_rows(HEADER), ROWS)

    def test_check_passes_on_the_written_table_and_names_a_changed_row(self):
        readme = sources_table.replaced(README, 'rows', sources_table.rows_table(ROWS))
        sources_table.write(self.readme, readme)
        self.assertEqual(sources_table.check(self.readme, self.header), [])
        self.assertIn('| picliner | towers | over the photo picliner\\towers.tga \\| a bar |', readme)

        sources_table.write(self.readme, readme.replace('| copper | busy |', '| copper | busier |'))
        self.assertEqual(sources_table.check(self.readme, self.header),
                         ['not in README.md: | copper | busy | every key at its maximum |',
                          'not in source_rows.h: | copper | busier | every key at its maximum |'])

    def test_check_fails_on_rows_out_of_order_or_missing(self):
        lines = sources_table.rows_table(ROWS).splitlines()
        swapped = lines[:2] + [lines[3], lines[2]] + lines[4:]
        sources_table.write(self.readme, sources_table.replaced(README, 'rows', '\n'.join(swapped)))
        self.assertEqual(sources_table.check(self.readme, self.header),
                         ['the rows are in another order than source_rows.h gives'])
        sources_table.write(self.readme, sources_table.replaced(README, 'rows', '\n'.join(lines[:-1])))
        self.assertEqual(len(sources_table.check(self.readme, self.header)), 1)

    def test_a_partial_run_replaces_its_rows_and_keeps_the_others_with_their_run(self):
        first = sources_table.figures_of({'benchmarks': [
            benchmark('black/defaults', 0.04, 0.05, 0.04, 0.05), benchmark('copper/busy', 3.0, 3.5, 3.0, 3.5),
            benchmark('genetron/wide', 20.0, 12.0, 17.0, 12.0), benchmark('picliner/towers', 19.0, 9.5, 9.0, 9.5)]})
        sources_table.write_figures(first, 'the first run', self.readme, self.top, ROWS)
        second = sources_table.figures_of({'benchmarks': [
            benchmark('copper/busy', 2.5, 17.25, 2.5, 16.5), benchmark('copper/trails', 40, 0.5, 31, 0.5, 50),
            {'run_name': 'picliner/towers/iterations:1/manual_time', 'error_occurred': True}]})
        sources_table.write_figures(second, 'the second run', self.readme, self.top, ROWS)

        text = sources_table.read(self.readme)
        i, j = sources_table.between(text, 'figures')
        self.assertEqual(text[i:j].splitlines(), [
            '- run 1: the first run',
            '- run 2: the second run',
            '',
            'Over 16 ms of processor time a frame (early or late) here: copper (busy, trails); genetron',
            '(wide).',
            '',
            '| module | setting | early ms | late ms | early cpu ms | late cpu ms | x copy | x copy late | '
            'slowest ms | run |',
            '|---|---|---|---|---|---|---|---|---|---|',
            '| black | defaults | 0.040 | 0.050 | 0.040 | 0.050 | 0.1 | 0.1 | 30.0 | 1 |',
            '| copper | busy | 2.50 | **17.2** | 2.50 | **16.5** | 5.0 | 34.5 | 30.0 | 2 |',
            '| copper | trails | **40.0** | 0.500 | **31.0** | 0.500 | 80.0 | 1.0 | 50.0 | 2 |',
            '| genetron | wide | **20.0** | 12.0 | **17.0** | 12.0 | 40.0 | 24.0 | 30.0 | 1 |',
            '| picliner | towers | **19.0** | 9.50 | 9.00 | 9.50 | 38.0 | 19.0 | 30.0 | 1 |',
        ])
        self.assertIn("- Over 16 ms a frame (`bench/README.md`'s figures): 2 copper settings, genetron wide.",
                      sources_table.read(self.top))

    def test_a_run_stamp_no_row_uses_any_more_is_dropped(self):
        rows = ROWS[:1]
        sources_table.write_figures({'black/defaults': (1, 1, 1, 1, 1, 1, 1)}, 'old', self.readme, None, rows)
        sources_table.write_figures({'black/defaults': (2, 2, 2, 2, 2, 2, 2)}, 'new', self.readme, None, rows)
        text = sources_table.read(self.readme)
        self.assertNotIn('old', text)
        self.assertIn('- run 2: new', text)
        self.assertIn('No setting takes over 16 ms of processor time a frame', text)


if __name__ == '__main__':
    unittest.main()
