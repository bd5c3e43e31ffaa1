#!/usr/bin/env python3
"""The GL and WGL entry lists of GlFunctionTable, checked against the Khronos
registry (gl.xml, wgl.xml): every entry and extension name exists there, every
entry of a version group is one that version adds, every entry of an extension
group one that extension brings, and the groups said to hold all of a version's
entry points hold exactly those.

    test_gl_entry_names_registry.py gl_entry_lists.h REGISTRY_DIR
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

# Version groups that take every entry point their version adds, with how many.
COMPLETE_VERSIONS = {"GL_VERSION_1_3": 46, "GL_VERSION_1_4": 47, "GL_VERSION_1_5": 19,
                     "GL_VERSION_2_0": 93, "GL_VERSION_2_1": 6}
# GL_ARB_framebuffer_object entries that have no GL_EXT_framebuffer_object name.
NO_EXT_NAME = {"glBlitFramebuffer", "glFramebufferTextureLayer", "glRenderbufferStorageMultisample"}
# Extensions that drivers list but that were never registered, with their entries:
# Microsoft's swap hint of opengl32, and the rectangle-texture name that came
# before GL_ARB_texture_rectangle. Any other name must be the registry's.
UNREGISTERED_GL_EXTENSIONS = {"GL_WIN_swap_hint": {"glAddSwapHintRectWIN"}, "GL_EXT_texture_rectangle": set()}


def read_lists(path):
    """{macro name without ZARNIK_: [the X(...) rows' arguments]}"""
    lists = {}
    current = None
    for line in open(path, encoding="utf-8"):
        define = re.match(r"#define ZARNIK_(\w+)\(X\)", line)
        if define:
            current = lists.setdefault(define.group(1), [])
            continue
        if current is None:
            continue
        row = re.match(r"\s*X\(([^)]*)\)", line)
        if row:
            current.append([part.strip().strip('"') for part in row.group(1).split(",")])
        if not line.rstrip().endswith("\\"):
            current = None
    return lists


class Registry:
    def __init__(self, path, api):
        root = ElementTree.parse(path).getroot()
        self.commands = {proto.findtext("name") for proto in root.iter("proto")}
        self.features = {}
        self.extensions = {}
        self.extended = {}
        for feature in root.iter("feature"):
            if feature.get("api") == api:
                self.features[feature.get("name")] = self._required(feature, api)
        for extension in root.iter("extension"):
            self.extensions.setdefault(extension.get("name"), set()).update(self._required(extension, api))
            # An extension's entries for use with another one (GL_ARB_texture_storage's
            # on GL_EXT_direct_state_access) are listed under the other, marked so.
            for require in extension.findall("require"):
                extended = re.match(r"Extended by (\w+)", require.get("comment", ""))
                if extended and require.get("api") in (None, api):
                    self.extended.setdefault(extended.group(1), set()).update(
                        command.get("name") for command in require.findall("command"))

    @staticmethod
    def _required(element, api):
        # A require block for another API (GL ES) names that API's commands.
        names = set()
        for require in element.findall("require"):
            if require.get("api") in (None, api):
                names.update(command.get("name") for command in require.findall("command"))
        return names


def entry_groups(lists):
    return {group: rows for group, rows in lists.items()
            if not group.endswith(("_FLAGS", "_ROWS", "_FALLBACK", "_ENTRIES"))}


def check(lists, gl, wgl):
    problems = []
    for group, rows in entry_groups(lists).items():
        registry = wgl if group.startswith("WGL_") else gl
        names = [row[1] for row in rows]
        for name in names:
            if name not in registry.commands:
                problems.append(f"{group}: {name} is no entry point of the registry")
        if group in registry.features:
            source = registry.features[group]
            kind = "adds"
        elif group in registry.extensions:
            source = registry.extensions[group] | registry.extended.get(group, set())
            kind = "brings"
        else:
            problems.append(f"{group}: no such version or extension in the registry")
            continue
        for name in names:
            if name in registry.commands and name not in source:
                problems.append(f"{group}: {name} is not among the entry points {group} {kind}")
        if group in COMPLETE_VERSIONS:
            missing = sorted(source - set(names))
            if missing:
                problems.append(f"{group}: lacks {', '.join(missing)}")
            if len(names) != COMPLETE_VERSIONS[group]:
                problems.append(f"{group}: {len(names)} entries, not {COMPLETE_VERSIONS[group]}")
        if len(set(names)) != len(names):
            problems.append(f"{group}: an entry is listed twice")

    fallback = [row[1] for row in lists["GL_EXT_framebuffer_object_FALLBACK"]]
    expected = [name for name in (row[1] for row in lists["GL_ARB_framebuffer_object"]) if name not in NO_EXT_NAME]
    if sorted(fallback) != sorted(expected):
        problems.append("framebuffer fallback: not the GL_ARB_framebuffer_object entries that have EXT names")
    for name in fallback:
        if name + "EXT" not in gl.extensions.get("GL_EXT_framebuffer_object", set()):
            problems.append(f"framebuffer fallback: {name}EXT is not from GL_EXT_framebuffer_object")

    for group, registry in (("GL_EXTENSION_FLAGS", gl), ("WGL_EXTENSION_FLAGS", wgl)):
        for (extension,) in lists[group]:
            if extension not in registry.extensions:
                problems.append(f"{group}: {extension} is no extension of the registry")
    for group, registry in (("GL_EXTENSION_ROWS", gl), ("WGL_EXTENSION_ROWS", wgl)):
        flags = {row[0] for row in lists[group.replace("_ROWS", "_FLAGS")]}
        for listed, flag in lists[group]:
            if listed not in registry.extensions:
                problems.append(f"{group}: {listed} is no extension of the registry")
            if flag not in flags:
                problems.append(f"{group}: {listed} sets has_{flag}, which is no flag")
    return problems


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    lists = read_lists(sys.argv[1])
    try:
        gl = Registry(f"{sys.argv[2]}/gl.xml", "gl")
        wgl = Registry(f"{sys.argv[2]}/wgl.xml", "wgl")
    except OSError as error:
        sys.exit(f"FAILED: no Khronos registry ({error}); scripts/install-deps.sh installs khronos-api")
    for extension, commands in UNREGISTERED_GL_EXTENSIONS.items():
        gl.extensions[extension] = commands
        gl.commands |= commands
    problems = check(lists, gl, wgl)
    for problem in problems:
        print("FAILED:", problem)
    if not problems:
        groups = entry_groups(lists)
        print(f"PASSED: {sum(len(rows) for rows in groups.values())} entries in {len(groups)} groups and "
              f"{len(lists['GL_EXTENSION_ROWS']) + len(lists['WGL_EXTENSION_ROWS'])} extension names agree with the registry")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
