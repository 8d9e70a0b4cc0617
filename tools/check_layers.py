#!/usr/bin/env python3
"""Holds the source folders to their layers.

The order of the folders is the first table under "## Layout" in README.md, top layer first,
one folder a row. The second table there names the folders on top of every layer (tools,
tests, ...), which may include anything and are not checked. Fails (exit 1, one line per
fault) when
  - a file in a layered folder includes ("#include "folder/...") a header of a higher
    folder, of a folder on top, or of another source module (sources/<a> and sources/<b>;
    a folder below sources/ with a row of its own in the table, such as sources/kit/, is a
    layer, not a module);
  - a layered folder's library links a library of a higher folder, or the project's
    libraries link in a cycle, or a CMakeLists sets LINK_INTERFACE_MULTIPLICITY;
  - a top-level folder holding code is in neither table.
Usage: check_layers.py [PROJECT_ROOT]   (default: the folder above this script's)
"""
import os
import re
import sys

CODE_SUFFIXES = ('.h', '.hpp', '.c', '.cpp')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
FOLDER_CELL = re.compile(r'`([a-z0-9_/<>.-]+)/`')


def layout_tables(readme):
    """The first two markdown tables under the "## Layout" heading, as lists of first cells."""
    lines = readme.split('\n')
    try:
        start = next(i for i, line in enumerate(lines) if line.strip() == '## Layout')
    except StopIteration:
        return []
    tables, current = [], None
    for line in lines[start + 1:]:
        if line.startswith('## '):
            break
        if line.startswith('|'):
            if current is None:
                current = []
                tables.append(current)
            cells = [c.strip() for c in line.strip().strip('|').split('|')]
            current.append(cells[0])
        else:
            current = None
    # Drop each table's heading row and its |---| rule.
    return [[cell for cell in table[2:]] for table in tables]


def read_layout(root):
    with open(os.path.join(root, 'README.md'), encoding='utf-8') as f:
        tables = layout_tables(f.read())
    if len(tables) < 2:
        raise SystemExit('check_layers: README.md needs the layer table and the table of folders on top under "## Layout"')
    stack = []
    for cell in tables[0]:
        folders = FOLDER_CELL.findall(cell)
        if len(folders) != 1:
            raise SystemExit(f'check_layers: a layer row names one folder, not "{cell}"')
        stack.append(folders[0].replace('/<module>', ''))
    stack.reverse()  # bottom first: the rank of a folder is its index
    on_top = [f for cell in tables[1] for f in FOLDER_CELL.findall(cell)]
    return {folder: rank for rank, folder in enumerate(stack)}, on_top


def folder_of(path, ranks):
    """The layered folder a repository path belongs to (longest prefix), or None."""
    best = None
    for folder in ranks:
        if path == folder or path.startswith(folder + '/'):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def module_of(path, ranks):
    """'sources/<module>' for a path inside a source module's folder, else None. A folder
    below sources/ that the layout table ranks as a layer of its own (the source kit) is no
    module: every module may include it."""
    parts = path.split('/')
    if len(parts) > 2 and parts[0] == 'sources' and folder_of(path, ranks) == 'sources':
        return '/'.join(parts[:2])
    return None


def code_files(root, folder):
    for base, dirs, files in os.walk(os.path.join(root, folder)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(CODE_SUFFIXES):
                yield os.path.relpath(os.path.join(base, name), root).replace(os.sep, '/')


def check_includes(root, ranks, on_top, faults):
    tops = set(ranks) | set(on_top) | {f.split('/')[0] for f in ranks}
    for folder in sorted(ranks):
        for path in code_files(root, folder):
            if folder_of(path, ranks) != folder:
                continue  # a file of a deeper layered folder (demo/part in demo): its own turn
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                text = f.read()
            for match in INCLUDE.finditer(text):
                target = match.group(1)
                if '/' not in target:
                    continue  # beside the including file
                line = text.count('\n', 0, match.start()) + 1
                where = f'{path}:{line}: includes "{target}"'
                target_folder = folder_of(target, ranks)
                if target_folder is None:
                    if target.split('/')[0] in tops:
                        faults.append(f'{where}, which no layered folder may include')
                    continue
                if ranks[target_folder] > ranks[folder]:
                    faults.append(f'{where} of {target_folder}/, a layer above {folder}/')
                else:
                    own, other = module_of(path, ranks), module_of(target, ranks)
                    if own and other and own != other:
                        faults.append(f'{where}: source modules never include each other')


def cmake_calls(text, command):
    """(first argument, remaining arguments) of every call of command in a CMakeLists text."""
    text = re.sub(r'#[^\n]*', '', text)
    for match in re.finditer(r'\b' + command + r'\s*\(([^)]*)\)', text):
        words = match.group(1).split()
        if words:
            yield words[0], words[1:]


def check_links(root, ranks, faults):
    library_folder = {}
    links = {}
    for folder in sorted(ranks):
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            if 'CMakeLists.txt' not in files:
                continue
            cmake_path = os.path.join(base, 'CMakeLists.txt')
            rel = os.path.relpath(cmake_path, root).replace(os.sep, '/')
            if folder_of(rel, ranks) != folder:
                continue
            with open(cmake_path, encoding='utf-8') as f:
                text = f.read()
            if 'LINK_INTERFACE_MULTIPLICITY' in text:
                faults.append(f'{rel}: sets LINK_INTERFACE_MULTIPLICITY; the libraries must not need it')
            for name, args in cmake_calls(text, 'wl_library'):
                library_folder[name] = folder
                named = []
                keyword = None
                for word in args:
                    if word in ('LINKS', 'SOURCES_GLOB', 'EXCLUDE'):
                        keyword = word
                    elif keyword == 'LINKS':
                        named.append(word)
                links.setdefault(name, []).extend(named)
            for name, _ in cmake_calls(text, 'add_library'):
                library_folder.setdefault(name, folder)
            for name, args in cmake_calls(text, 'target_link_libraries'):
                named = [w for w in args if w not in ('PUBLIC', 'PRIVATE', 'INTERFACE')]
                links.setdefault(name, []).extend(named)

    for name in sorted(links):
        if name not in library_folder:
            continue
        for target in links[name]:
            if target in library_folder and ranks[library_folder[target]] > ranks[library_folder[name]]:
                faults.append(f'library {name} ({library_folder[name]}/) links {target} '
                              f'({library_folder[target]}/), a layer above')

    # Any cycle, also among libraries of one layer.
    graph = {n: [t for t in links.get(n, []) if t in library_folder] for n in library_folder}
    state = {}

    def visit(node, trail):
        state[node] = 'open'
        for nxt in graph[node]:
            if state.get(nxt) == 'open':
                cycle = trail[trail.index(nxt):] + [nxt]
                faults.append('libraries link in a cycle: ' + ' -> '.join(cycle))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = 'done'

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])


def check_unlisted(root, ranks, on_top, faults):
    known = {f.split('/')[0] for f in ranks} | {f.split('/')[0] for f in on_top}
    for entry in sorted(os.listdir(root)):
        if entry.startswith('.') or entry in known or entry == 'build' or not os.path.isdir(os.path.join(root, entry)):
            continue
        if any(True for _ in code_files(root, entry)):
            faults.append(f'{entry}/ holds code but is in neither table of the README\'s layout')


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    ranks, on_top = read_layout(root)
    faults = []
    check_includes(root, ranks, on_top, faults)
    check_links(root, ranks, faults)
    check_unlisted(root, ranks, on_top, faults)
    for fault in faults:
        print(fault)
    if faults:
        print(f'check_layers: {len(faults)} fault(s); the order is the README\'s layout table')
        return 1
    print(f'check_layers: {len(ranks)} layered folders, no include or link goes up, no library cycle')
    return 0


if __name__ == '__main__':
    sys.exit(main())
