#!/usr/bin/python3
"""Reads what a screen reader sees of a running program through AT-SPI.

The program must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the same
session bus (start both under one `dbus-run-session`) and X display.

Command line (exit status 0 when found, 1 when not, 2 on bad usage):
  atspi_tree.py dump APP
      prints the accessible tree of application APP (its name as AT-SPI
      gives it: the program's file name), one object a line: role, name,
      description and text.
  atspi_tree.py get APP ROLE FIELD [--name REGEX]
      prints FIELD (name, description, text, caret) of the first object
      with role ROLE (as "status bar", "text", "label"), optionally whose
      name matches REGEX.
  atspi_tree.py wait APP ROLE FIELD REGEX [--name REGEX] [--timeout S]
      waits (default 60 s) until such an object's FIELD matches REGEX and
      prints it.
As a module: find_app(name), walk(app), field(obj, name), find(app, role,
name_regex), wait_for(app_name, role, field_name, regex, name_regex, timeout).
"""
import argparse
import re
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find_app(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            return app
    return None


def walk(obj, depth=0):
    """Yields (depth, object) for obj and everything under it."""
    if obj is None:
        return
    yield depth, obj
    try:
        count = obj.get_child_count()
    except Exception:
        return
    for i in range(count):
        try:
            child = obj.get_child_at_index(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def role_of(obj):
    try:
        return obj.get_role_name()
    except Exception:
        return ""


def field(obj, what):
    """An object's name, description, text (all of it) or caret offset."""
    try:
        if what == "name":
            return obj.get_name() or ""
        if what == "description":
            return obj.get_description() or ""
        if "Text" not in obj.get_interfaces():
            return ""
        text = obj
        if what == "text":
            return Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text))
        if what == "caret":
            return str(Atspi.Text.get_caret_offset(text))
    except Exception:
        return ""
    raise ValueError("unknown field " + what)


def find(app, role, name_regex=None):
    for _, obj in walk(app):
        if role_of(obj) != role:
            continue
        if name_regex is not None and not re.search(name_regex, field(obj, "name")):
            continue
        return obj
    return None


def wait_for(app_name, role, what, regex, name_regex=None, timeout=60.0):
    """The value of `what` once it matches `regex`, or None after `timeout`."""
    end = time.monotonic() + timeout
    last = None
    while time.monotonic() < end:
        app = find_app(app_name)
        if app is not None:
            for _, obj in walk(app):
                if role_of(obj) != role:
                    continue
                if name_regex is not None and not re.search(name_regex, field(obj, "name")):
                    continue
                last = field(obj, what)
                if re.search(regex, last):
                    return last
        time.sleep(0.2)
    if last is not None:
        sys.stderr.write("last %s of %s: %r\n" % (what, role, last))
    return None


def dump(app):
    for depth, obj in walk(app):
        parts = [role_of(obj), repr(field(obj, "name"))]
        description = field(obj, "description")
        if description:
            parts.append("description=" + repr(description))
        text = field(obj, "text")
        if text:
            parts.append("text=" + repr(text))
        print("  " * depth + " ".join(parts))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("dump")
    p.add_argument("app")
    p.add_argument("--timeout", type=float, default=30.0)
    p = sub.add_parser("get")
    for a in ("app", "role", "field"):
        p.add_argument(a)
    p.add_argument("--name")
    p = sub.add_parser("wait")
    for a in ("app", "role", "field", "regex"):
        p.add_argument(a)
    p.add_argument("--name")
    p.add_argument("--timeout", type=float, default=60.0)
    args = parser.parse_args()

    if args.command == "dump":
        end = time.monotonic() + args.timeout
        app = find_app(args.app)
        while app is None and time.monotonic() < end:
            time.sleep(0.2)
            app = find_app(args.app)
        if app is None:
            sys.stderr.write("no application %r on the accessibility bus\n" % args.app)
            return 1
        dump(app)
        return 0
    if args.command == "get":
        app = find_app(args.app)
        obj = find(app, args.role, args.name) if app is not None else None
        if obj is None:
            return 1
        print(field(obj, args.field))
        return 0
    value = wait_for(args.app, args.role, args.field, args.regex, args.name, args.timeout)
    if value is None:
        return 1
    print(value)
    return 0


if __name__ == "__main__":
    sys.exit(main())
