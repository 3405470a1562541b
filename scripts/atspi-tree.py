#!/usr/bin/python3
"""Prints the accessibility tree (AT-SPI) of a running Quillmark window as a screen reader sees it,
then the controls counted and those without a name.

Run where the program runs with an accessibility bus (see scripts/atspi-session.sh):
    atspi-tree.py [WINDOW TITLE]   (the title or a part of it; default: the whole program)
"""
import sys

import pyatspi

# Roles a user acts on or types into: each needs a name of its own.
CONTROLS = {
    "push button", "toggle button", "check box", "radio button", "combo box", "text", "entry",
    "password text", "spin button", "list", "list box", "table", "tree", "tree table", "page tab",
    "slider", "menu item", "tool bar", "progress bar",
}
WINDOWS = {"frame", "dialog", "internal frame", "window"}
# Their items are data, not controls.
CONTAINERS_OF_DATA = {"table", "list", "list box", "tree", "tree table"}


def labelled_by(node):
    try:
        return [r.getTarget(0).name for r in node.getRelationSet()
                if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
    except Exception:
        return []


def walk(node, depth, found, path):
    try:
        role, name = node.getRoleName(), node.name or ""
    except Exception:
        return
    labels = labelled_by(node)
    print("  " * depth + f"{role}: '{name}'" + (f" labelled-by={labels}" if labels else ""))
    here = path + [f"{role} '{name}'" if name else role]
    if role in CONTROLS:
        found.append((role, name, labels, " > ".join(path[-2:])))
    if role in CONTAINERS_OF_DATA:
        return
    for child in node:
        if child is not None:
            walk(child, depth + 1, found, here)


def find_window(node, title, exact):
    try:
        if node.getRoleName() in WINDOWS and (title == node.name if exact else title in (node.name or "")):
            return node
        for child in node:
            if child is not None and (hit := find_window(child, title, exact)):
                return hit
    except Exception:
        pass
    return None


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [a for a in desktop if a and "quillmark" in (a.name or "").lower()]
    if not apps:
        sys.exit("no Quillmark on the accessibility bus")
    root = apps[0]
    if len(sys.argv) > 1:
        root = find_window(root, sys.argv[1], True) or find_window(root, sys.argv[1], False)
        if root is None:
            sys.exit(f"no window titled '{sys.argv[1]}'")
    found = []
    walk(root, 0, found, [])
    unnamed = [f for f in found if not f[1].strip() and not f[2]]
    print(f"controls: {len(found)}, unnamed: {len(unnamed)}")
    for role, _, _, where in unnamed:
        print(f"  unnamed {role} in {where}")


main()
