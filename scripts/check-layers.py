#!/usr/bin/env python3
"""Checks that the libraries depend one way only and that every file includes only what its
target may use.

    scripts/check-layers.py [repository root]

The layer order is ZANTHE_LAYERS in the top-level CMakeLists.txt; each layer folder's
CMakeLists.txt names its library with zanthe_library(<name> DEPS ... PRIVATE_DEPS ...). The rules:

- a library depends only on libraries of earlier layers (and on packages from outside);
- a library's sources and headers include headers of their own library and of the libraries it
  depends on, directly or through others, and never testing/;
- a folder's tests (*/tests/) may also include testing/; what a testing/ header includes counts
  against the file that includes it, so a fake cannot carry a later layer into a test;
- testing/ may include every library; bench/, examples/ and fuzz/ what their programs link (read
  from their CMakeLists.txt), plus testing/ for the programs that build testing/ sources in;
- every other folder with sources must be a layer in the list, or be listed below as a host of
  the installed library;
- a class or struct is defined under one fully qualified name in one file of the libraries only:
  every program links all libraries, so two definitions of one name are one program breaking the
  one-definition rule, which no compiler or linker reports. Types in anonymous namespaces, types
  nested in a class or a function, tests/ and testing/ are not counted.

Exits 1 and prints one line per fault ("file:line: ...") when a rule is broken.
"""

import os
import re
import sys

# Folders whose programs use the installed library as a host does (every library, no testing/).
HOST_FOLDERS = ("scripts/install-check",)
# Folders of programs built from the tree (benchmarks, the example host, fuzz targets).
PROGRAM_FOLDERS = ("bench", "examples", "fuzz")
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)

# Comments, then string and character literals (raw strings first), then preprocessor lines.
CODE_NOISE = re.compile(
    r'//[^\n]*|/\*.*?\*/'
    r'|R"([^(\s]*)\(.*?\)\1"'
    r'|"(?:\\.|[^"\\\n])*"'
    r"|'(?:\\.|[^'\\\n])*'"
    r'|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*',
    re.DOTALL | re.MULTILINE)
TOKEN = re.compile(r'""|[A-Za-z_]\w*|::|\[\[|\]\]|\S')


def read_cmake(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return re.sub(r"#[^\n]*", "", text)


def calls(text, command):
    """The argument lists of every call of `command` in a CMake text, as token lists."""
    for match in re.finditer(r"\b%s\s*\(([^)]*)\)" % re.escape(command), text):
        yield match.group(1).split()


def layer_list(root):
    text = read_cmake(os.path.join(root, "CMakeLists.txt"))
    for args in calls(text, "set"):
        if args and args[0] == "ZANTHE_LAYERS":
            return args[1:]
    raise SystemExit("check-layers: no ZANTHE_LAYERS in the top-level CMakeLists.txt")


class Layers:
    def __init__(self, root):
        self.root = root
        self.faults = []
        self.folders = layer_list(root)  # in dependency order
        self.target_of_folder = {}
        self.deps = {}  # target -> declared zanthe_ targets
        for folder in self.folders:
            cmake = os.path.join(root, folder, "CMakeLists.txt")
            if not os.path.exists(cmake):
                continue
            for args in calls(read_cmake(cmake), "zanthe_library"):
                target = "zanthe_" + args[0]
                self.target_of_folder[folder] = target
                self.deps[target] = [a for a in args[1:] if a.startswith("zanthe_")]
        self.order = {self.target_of_folder[f]: i for i, f in enumerate(self.folders)
                      if f in self.target_of_folder}
        self.closure = {t: self._closure(t) for t in self.deps}
        self._check_order()

    def _closure(self, target):
        seen, todo = set(), list(self.deps.get(target, []))
        while todo:
            t = todo.pop()
            if t not in seen:
                seen.add(t)
                todo.extend(self.deps.get(t, []))
        return seen | {target}

    def _check_order(self):
        for folder in self.folders:
            target = self.target_of_folder.get(folder)
            if target is None:
                continue
            cmake = os.path.join(folder, "CMakeLists.txt")
            for dep in self.deps[target]:
                if dep not in self.order:
                    self.faults.append(f"{cmake}: {target} depends on {dep}, which is no layer")
                elif self.order[dep] >= self.order[target]:
                    self.faults.append(
                        f"{cmake}: {target} depends on {dep}, which comes later in ZANTHE_LAYERS")

    def folder_of(self, path):
        """The layer folder a repository path lies in (the longest match), or None."""
        best = None
        for folder in self.folders:
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(best):
                    best = folder
        return best


def program_rules(layers, folder):
    """For bench/, examples/ or fuzz/: each source file's allowed targets, from the programs that list it.
    Returns {repository path: (set of targets, testing allowed)}."""
    cmake = os.path.join(layers.root, folder, "CMakeLists.txt")
    rules = {}
    if not os.path.exists(cmake):
        return rules
    text = read_cmake(cmake)
    links = {}
    for args in calls(text, "target_link_libraries"):
        links.setdefault(args[0], []).extend(a for a in args[1:] if a.startswith("zanthe_"))
    for args in calls(text, "add_executable"):
        program, sources = args[0], args[1:]
        allowed = set()
        for target in links.get(program, []):
            allowed |= layers.closure.get(target, {target})
        with_testing = any("/testing/" in s for s in sources) or "zanthe_testing" in links.get(
            program, [])
        for source in sources:
            source = source.replace("${PROJECT_SOURCE_DIR}/", "")
            path = source if "/" in source else f"{folder}/{source}"
            old, old_testing = rules.get(path, (set(), False))
            rules[path] = (old | allowed, old_testing or with_testing)
    return rules


def source_files(root):
    skip = {".git"}
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = [d for d in dirnames if d not in skip and not d.startswith("build")
                       and not (rel == "." and d.startswith("."))]
        for name in filenames:
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel, name))


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        text = f.read()
    for match in INCLUDE.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        yield line, match.group(1)


def blank(match):
    """A literal becomes an empty string token; the rest of the noise only keeps its newlines."""
    text = match.group(0)
    keep = '""' if text.startswith(('"', "R\"")) else " "
    return keep + "\n" * text.count("\n")


def class_definitions(text):
    """(qualified name, line) of each class or struct defined at namespace scope in a C++ text,
    outside anonymous namespaces; nested, local and specialized types are left out."""
    code = CODE_NOISE.sub(blank, text)
    tokens = [(m.group(0), code.count("\n", 0, m.start()) + 1) for m in TOKEN.finditer(code)]
    scopes = []  # per open brace: a namespace name, "" for a transparent block, or None
    found = []
    i = 0

    def at_namespace_scope():
        return all(s is not None for s in scopes)

    while i < len(tokens):
        word = tokens[i][0]
        if word == "namespace":
            j, name = i + 1, []
            while j < len(tokens) and tokens[j][0] not in ("{", ";", "="):
                if tokens[j][0] != "::" and tokens[j][0] != "inline":
                    name.append(tokens[j][0])
                j += 1
            if j < len(tokens) and tokens[j][0] == "{":
                # An anonymous namespace counts as a non-namespace scope: nothing in it is shared.
                scopes.append("::".join(name) if name else None)
                i = j + 1
                continue
            i = j
            continue
        if word == "extern" and i + 2 < len(tokens) and tokens[i + 1][0] == '""' \
                and tokens[i + 2][0] == "{":
            scopes.append("")
            i += 3
            continue
        if word in ("class", "struct") and (i == 0 or tokens[i - 1][0] not in ("enum", "friend")):
            j = i + 1
            while j < len(tokens) and tokens[j][0] in ("alignas", "[["):  # attributes
                close = ")" if tokens[j][0] == "alignas" else "]]"
                while j < len(tokens) and tokens[j][0] != close:
                    j += 1
                j += 1
            if j < len(tokens) and re.match(r"[A-Za-z_]", tokens[j][0]):
                name, line = tokens[j]
                k = j + 1
                if k < len(tokens) and tokens[k][0] == "final":
                    k += 1
                if k < len(tokens) and tokens[k][0] == ":":
                    while k < len(tokens) and tokens[k][0] not in ("{", ";", "(", "="):
                        k += 1
                if k < len(tokens) and tokens[k][0] == "{":
                    if at_namespace_scope():
                        found.append(("::".join(s for s in scopes if s) + "::" + name
                                      if any(scopes) else name, line))
                    scopes.append(None)  # a class body: what it holds is nested
                    i = k + 1
                    continue
            i = j
            continue
        if word == "{":
            scopes.append(None)
        elif word == "}" and scopes:
            scopes.pop()
        i += 1
    return found


def check_one_definition(root, layers, paths, faults):
    """Faults for each class or struct defined under one name in two files of the libraries."""
    first = {}
    for path in paths:
        if "/tests/" in "/" + path or layers.folder_of(path) is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name, line in class_definitions(text):
            where = f"{path}:{line}"
            if name in first and not first[name].startswith(path + ":"):
                faults.append(f"{where}: {name} is defined again; it is also defined at "
                              f"{first[name]}, and every program links both")
            else:
                first.setdefault(name, where)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    layers = Layers(root)
    faults = layers.faults
    everything = set(layers.deps)
    programs = {}
    for folder in PROGRAM_FOLDERS:
        programs.update(program_rules(layers, folder))
    top_folders = {f.split("/")[0] for f in layers.folders} | {"testing", *PROGRAM_FOLDERS}

    def owner_of_header(header):
        """'testing', a target, or None for a header outside the repository's folders."""
        if header.startswith("testing/"):
            return "testing"
        folder = layers.folder_of(header)
        return layers.target_of_folder.get(folder) if folder else None

    def rule_for(path):
        """(allowed targets, testing allowed, what the file is) or None when it is not checked."""
        if path.startswith("testing/"):
            return everything, True, "testing/"
        if path.startswith(tuple(f + "/" for f in PROGRAM_FOLDERS)):
            if path in programs:
                allowed, with_testing = programs[path]
                return allowed, with_testing, "its program"
            if path.endswith(".cpp"):
                faults.append(f"{path}: built by no program in its folder's CMakeLists.txt")
                return None
            # A header of the folder: whatever the folder's programs may use.
            folder = path.split("/")[0]
            allowed = set().union(*[a for p, (a, _) in programs.items()
                                    if p.startswith(folder + "/")] or [set()])
            return allowed, False, f"{folder}/"
        if path.startswith(HOST_FOLDERS):
            return everything, False, "a host program"
        folder = layers.folder_of(path)
        if folder is None:
            if path.split("/")[0] not in ("scripts", "cmake"):
                faults.append(f"{path}: its folder is no layer in ZANTHE_LAYERS")
            return None
        target = layers.target_of_folder.get(folder)
        if target is None:
            faults.append(f"{path}: layer folder {folder} has no zanthe_library CMakeLists.txt")
            return None
        is_test = "/tests/" in "/" + path
        return layers.closure[target], is_test, (f"tests of {target}" if is_test else target)

    for path in sorted(source_files(root)):
        rule = rule_for(path)
        if rule is None:
            continue
        allowed, testing_allowed, what = rule
        # Includes of testing/ headers are followed: theirs count against this file.
        todo, seen = [(path, line, h) for line, h in includes(root, path)], set()
        while todo:
            origin, line, header = todo.pop()
            if (origin, header) in seen:
                continue
            seen.add((origin, header))
            if not os.path.exists(os.path.join(root, header)):
                local = os.path.join(os.path.dirname(origin), header)
                if os.path.exists(os.path.join(root, local)):
                    header = os.path.normpath(local)
                elif header.split("/")[0] in top_folders:
                    faults.append(f"{origin}:{line}: includes \"{header}\", which does not exist")
                    continue
                else:
                    continue  # a header from outside the repository
            where = f"{origin}:{line}" + ("" if origin == path else f" (reached from {path})")
            owner = owner_of_header(header)
            if owner == "testing":
                if not testing_allowed:
                    faults.append(f"{where}: includes \"{header}\"; {what} may not use testing/")
                    continue
                if origin == path or origin.startswith("testing/"):
                    todo.extend((header, l, h) for l, h in includes(root, header))
            elif owner is not None and owner not in allowed:
                faults.append(f"{where}: includes \"{header}\" of {owner}, "
                              f"which {what} does not depend on")
    check_one_definition(root, layers, sorted(source_files(root)), faults)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} fault(s)")
        return 1
    print(f"check-layers: {len(layers.deps)} libraries in order, includes one way, "
          "one definition per class name")
    return 0


if __name__ == "__main__":
    sys.exit(main())
