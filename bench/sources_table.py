"""Keeps the two tables of bench/README.md that come from the sources benchmark.

    bench/sources_table.py rows     writes the rows table (module, setting, what the row draws)
                                    from bench/support/source_rows.h
    bench/sources_table.py check    fails (status 1) when bench/README.md's rows table differs
                                    from what source_rows.h gives (a ctest test runs this)
    bench/sources_table.py rewrite  writes the lines that come from the figures table (the
                                    settings over 16 ms here and in README.md) anew from it
    bench/sources_table.py figures [--program P] [--cpus LIST] [--repetitions N] [--filter RE]
                                    runs bench_sources pinned to the processors (taskset) and
                                    writes the figures table: each row's median ms per frame
                                    over frames 1..50 and 251..300, their multiples of the cold
                                    copy, the slowest frame, and the run it comes from; the run
                                    is stamped with its date, program, processor model, cores,
                                    processors used and load average before and after.
                                    --json FILE takes a run's Google Benchmark JSON instead.

A run with --filter replaces only the rows it ran; the others keep their figures and their
run's stamp. The settings over a 60 fps frame (16 ms) are named again in README.md, between
its markers, from the same figures.

Each table lies between lines "<!-- NAME: begin -->" and "<!-- NAME: end -->", whose text
this script alone writes.
"""
import argparse
import datetime
import json
import os
import re
import subprocess
import sys
import tempfile
import textwrap

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH_README = os.path.join(ROOT, 'bench', 'README.md')
README = os.path.join(ROOT, 'README.md')
ROWS_HEADER = os.path.join(ROOT, 'bench', 'support', 'source_rows.h')
FRAME_GOAL_MS = 16.0  # a 60 fps frame with nothing left for the mixer
UNIT_MS = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}

TOKEN = re.compile(r'"(?:[^"\\]|\\.)*"|//[^\n]*|[{},]|[^"{},/]+|/')


def unquote(literal):
    return re.sub(r'\\(.)', r'\1', literal[1:-1])


def parse_rows(text):
    """The rows of source_rows(): (name, module, label) each, in their order. A row is a
    brace list at the top of the vector's braces; its first three fields are string literals
    (adjacent literals join, as in C++)."""
    start = text.index('std::vector<source_row> rows = {')
    depth = 0
    rows = []
    fields, literal = None, None
    for token in TOKEN.findall(text, start + len('std::vector<source_row> rows = ')):
        if token.startswith('//'):
            continue
        if token == '{':
            depth += 1
            if depth == 2:
                fields, literal = [], ''
        elif token == '}':
            if depth == 2:
                if literal is not None:
                    fields.append(literal)
                if len(fields) < 3:
                    raise ValueError(f'row without its three names: {fields}')
                rows.append(tuple(fields[:3]))
                fields = None
            depth -= 1
            if depth == 0:
                return rows
        elif depth == 2 and fields is not None and len(fields) < 3:
            if token == ',':
                if literal is not None:
                    fields.append(literal)
                literal = None if len(fields) >= 3 else ''
            elif token.startswith('"'):
                literal = (literal or '') + unquote(token)
    raise ValueError('the rows list does not end')


def cell(text):
    return text.replace('|', '\\|')


def rows_table(rows):
    lines = ['| module | setting | what the row draws (its label) |', '|---|---|---|']
    for name, _, label in rows:
        module, setting = name.split('/', 1)
        lines.append(f'| {cell(module)} | {cell(setting)} | {cell(label)} |')
    return '\n'.join(lines)


def between(text, marker):
    """The span of the text between the marker's begin line and its end line."""
    begin, end = f'<!-- {marker}: begin -->\n', f'<!-- {marker}: end -->'
    i = text.find(begin)
    j = text.find(end, i + len(begin)) if i >= 0 else -1
    if i < 0 or j < 0 or text[j - 1] != '\n':
        raise ValueError(f'no lines "<!-- {marker}: begin -->" and "<!-- {marker}: end -->"')
    return i + len(begin), j


def replaced(text, marker, body):
    i, j = between(text, marker)
    return text[:i] + body.rstrip('\n') + '\n' + text[j:]


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def write(path, text):
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def check(readme_path, header_path):
    """The differences between the README's rows table and the header's rows, or []."""
    want = rows_table(parse_rows(read(header_path))).splitlines()
    i, j = between(read(readme_path), 'rows')
    have = read(readme_path)[i:j].splitlines()
    if want == have:
        return []
    missing = [line for line in want if line not in have]
    extra = [line for line in have if line not in want]
    out = [f'not in {os.path.basename(readme_path)}: {line}' for line in missing]
    out += [f'not in {os.path.basename(header_path)}: {line}' for line in extra]
    return out or ['the rows are in another order than source_rows.h gives']


# The figures.

def machine():
    model, flags = 'unknown processor', ''
    with open('/proc/cpuinfo') as f:
        for line in f:
            if line.startswith('model name') and model == 'unknown processor':
                model = line.split(':', 1)[1].strip()
            if line.startswith('flags') and not flags:
                flags = line
    widest = 'AVX-512' if ' avx512bw' in flags else 'AVX2' if ' avx2' in flags else 'SSE2'
    return f'{model}, {os.cpu_count()} cores, {widest}'


def load_average():
    with open('/proc/loadavg') as f:
        return ' '.join(f.read().split()[:3])


def figures_of(data):
    """Row name -> (early ms, late ms, early and late processor ms, x copy early, x copy late,
    slowest ms), medians where the run repeated the rows; a row that failed is left out."""
    out = {}
    for b in data.get('benchmarks', []):
        if b.get('error_occurred') or b.get('aggregate_name', 'median') != 'median':
            continue
        name = b['run_name'].split('/iterations:')[0]
        early = b['real_time'] * UNIT_MS[b.get('time_unit', 'ns')]
        out[name] = (early, b['late_ms'], b['cpu_ms'], b['late_cpu_ms'], b['x_memcpy'], b['x_memcpy_late'],
                     b['max_ms'])
    return out


HEADER_LINE = ('| module | setting | early ms | late ms | early cpu ms | late cpu ms | x copy | x copy late | '
               'slowest ms | run |')
COLUMNS = HEADER_LINE.count('|') - 1
RUN_LINE = re.compile(r'^- run (\d+): (.*)$')


def old_figures(body):
    """The figures table's rows and its runs' stamps as they stand."""
    figures, runs = {}, {}
    last = None
    for line in body.splitlines():
        m = RUN_LINE.match(line)
        if m:
            last = int(m.group(1))
            runs[last] = m.group(2)
            continue
        if line.startswith('  ') and last is not None:  # a stamp's wrapped line
            runs[last] += ' ' + line.strip()
            continue
        last = None
        cells = [c.strip() for c in line.strip('|').split('|')]
        if len(cells) == COLUMNS and cells[-1].isdigit():
            figures[cells[0] + '/' + cells[1]] = (line, int(cells[-1]))
    return figures, runs


def ms(v):
    text = f'{v:.3f}' if v < 1 else f'{v:.2f}' if v < 10 else f'{v:.1f}'
    return f'**{text}**' if v > FRAME_GOAL_MS else text


def figure_line(name, f, run):
    module, setting = name.split('/', 1)
    early, late, cpu, late_cpu, x_early, x_late, slowest = f
    return (f'| {module} | {setting} | {ms(early)} | {ms(late)} | {ms(cpu)} | {ms(late_cpu)} | '
            f'{x_early:.1f} | {x_late:.1f} | {slowest:.1f} | {run} |')


def over_goal(lines):
    """module -> its settings whose early or late processor ms lie over the goal, in table
    order (the wall times of a loaded machine count others' work too)."""
    out = {}
    for line in lines:
        cells = [c.strip() for c in line.strip('|').split('|')]
        if len(cells) == COLUMNS and cells[-1].isdigit() and ('**' in cells[4] or '**' in cells[5]):
            out.setdefault(cells[0], []).append(cells[1])
    return out


def over_goal_text(slow):
    if not slow:
        return 'No setting takes over 16 ms of processor time a frame in these figures.'
    parts = [f'{module} ({", ".join(settings)})' for module, settings in slow.items()]
    return 'Over 16 ms of processor time a frame (early or late) here: ' + '; '.join(parts) + '.'


def write_figures(new, stamp, bench_readme, readme, rows):
    text = read(bench_readme)
    i, j = between(text, 'figures')
    old, runs = old_figures(text[i:j])
    kept = {name: old[name] for name in old if name not in new}
    run = max(runs, default=0) + 1 if new else None
    lines = [HEADER_LINE, '|' + '---|' * COLUMNS]
    used = set()
    for name, _, _ in rows:
        if name in new:
            lines.append(figure_line(name, new[name], run))
            used.add(run)
        elif name in kept:
            lines.append(kept[name][0])
            used.add(kept[name][1])
    if new:
        runs[run] = stamp
    stamps = [wrapped(f'- run {n}: {runs[n]}', '  ') for n in sorted(used)]
    slow = over_goal(lines)
    body = '\n'.join(stamps + ['', wrapped(over_goal_text(slow)), ''] + lines)
    write(bench_readme, replaced(text, 'figures', body))
    if readme and os.path.exists(readme):
        top = read(readme)
        listing = ', '.join(f'{m} {s[0]}' if len(s) == 1 else f'{len(s)} {m} settings'
                            for m, s in slow.items()) or 'none'
        line = f'- Over 16 ms a frame (`bench/README.md`\'s figures): {listing}.'
        write(readme, replaced(top, 'over-goal', wrapped(line, '  ')))


def wrapped(text, indent=''):
    return '\n'.join(textwrap.wrap(text, width=95, subsequent_indent=indent, break_long_words=False,
                                    break_on_hyphens=False))


def run_program(program, cpus, repetitions, pattern, out):
    command = ['taskset', '-c', cpus, program, f'--benchmark_out={out}', '--benchmark_out_format=json']
    if repetitions > 1:
        command += [f'--benchmark_repetitions={repetitions}', '--benchmark_report_aggregates_only=true']
    if pattern:
        command.append(f'--benchmark_filter={pattern}')
    subprocess.run(command, check=True, stdout=sys.stderr)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('mode', choices=['rows', 'check', 'figures', 'rewrite'])
    parser.add_argument('--readme', default=BENCH_README, help='the benchmarks README to write or check')
    parser.add_argument('--header', default=ROWS_HEADER, help='source_rows.h')
    parser.add_argument('--top-readme', default=README, help="the project's README (its over-goal line)")
    parser.add_argument('--program', default=os.path.join(ROOT, 'build', 'bench', 'bin', 'bench_sources'))
    parser.add_argument('--cpus', default='0', help="taskset's processor list (one or two processors)")
    parser.add_argument('--repetitions', type=int, default=1)
    parser.add_argument('--filter', default='', help='the rows to run (a Google Benchmark filter)')
    parser.add_argument('--json', help="a run's JSON output to take in place of running")
    parser.add_argument('--note', default='', help='a few words added to the run\'s stamp')
    args = parser.parse_args(argv)

    if args.mode == 'check':
        differences = check(args.readme, args.header)
        for line in differences:
            print(line)
        if differences:
            print('bench/README.md\'s rows table is out of date: run bench/sources_table.py rows')
        return 1 if differences else 0

    rows = parse_rows(read(args.header))
    if args.mode == 'rows':
        write(args.readme, replaced(read(args.readme), 'rows', rows_table(rows)))
        return 0

    if args.mode == 'rewrite':  # the lines written from the figures, from the table as it stands
        write_figures({}, '', args.readme, args.top_readme, rows)
        return 0

    when = datetime.datetime.now(datetime.timezone.utc).strftime('%Y-%m-%d %H:%M UTC')
    if args.json:
        data = json.loads(read(args.json))
        context = data.get('context', {})
        load = ' '.join(f'{v:.2f}' for v in context.get('load_avg', [])) or 'not recorded'
        when = context.get('date', when)
        stamp = f'{when}, from {args.json}, {machine()}, load average at its start {load}'
    else:
        before = load_average()
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, 'run.json')
            run_program(args.program, args.cpus, args.repetitions, args.filter, out)
            data = json.loads(read(out))
        after = load_average()
        reps = f'median of {args.repetitions} repetitions' if args.repetitions > 1 else 'one repetition'
        program = os.path.abspath(args.program)
        if program.startswith(ROOT + os.sep):
            program = os.path.relpath(program, ROOT)
        stamp = (f'{when}, {program}, {machine()}, pinned to processor(s) '
                 f'{args.cpus}, {reps}, load average (1, 5, 15 min) {before} before and {after} after')
    if args.note:
        stamp += f'; {args.note}'
    new = figures_of(data)
    if not new:
        print('the run gave no figures')
        return 1
    write_figures(new, stamp, args.readme, args.top_readme, rows)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
