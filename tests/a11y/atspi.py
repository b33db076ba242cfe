"""What a screen reader sees and does: controls found by role and name in
the program's AT-SPI tree, keys pressed as a keyboard would, and waiting
with a deadline for the program to get there (never a fixed pause)."""

import time

import pyatspi
from gi.repository import GLib

DEADLINE = 20.0

KEYS = {
    "Tab": 0xFF09, "Return": 0xFF0D, "Escape": 0xFF1B, "BackSpace": 0xFF08, "Delete": 0xFFFF,
    "Left": 0xFF51, "Up": 0xFF52, "Right": 0xFF53, "Down": 0xFF54, "Home": 0xFF50, "End": 0xFF57,
    "space": 0x20, "Menu": 0xFF67,
}
KEYS.update({f"F{n}": 0xFFBE + n - 1 for n in range(1, 13)})
# Modifiers are held by their key codes (those of the virtual display's
# keyboard): a key symbol is always pressed and released at once.
MODIFIERS = {"Control": 37, "Shift": 50, "Alt": 64}
# The interactive roles: each must have a name.
CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LINK,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_COLUMN_HEADER,
}


class Timeout(AssertionError):
    pass


def wait_for(probe, what, deadline=DEADLINE):
    """The first true answer of probe, asked again until the deadline."""
    end = time.monotonic() + deadline
    last_error = None
    while True:
        try:
            answer = probe()
            if answer:
                return answer
        except Exception as error:  # an object gone while read: ask again
            last_error = error
        if time.monotonic() > end:
            raise Timeout(f"timed out waiting for {what}" + (f" ({last_error})" if last_error else ""))
        time.sleep(0.05)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(node, depth=0):
    """Every showing object under node, depth first."""
    if depth > 80:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None or not showing(child):
            continue
        yield child
        yield from walk(child, depth + 1)


def application(name="SpinWell"):
    def probe():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        return None
    return wait_for(probe, f"the application {name} on the accessibility bus", 60)


def activate(app, window=None):
    """A window of the program takes the keyboard (the one on top unless
    told): a virtual display has no window manager to give it, at start or
    when a dialog opens or closes, so a click on its corner does."""
    def active():
        for shown in windows(app):
            if shown.getState().contains(pyatspi.STATE_ACTIVE):
                return shown
        return None
    now = active()
    if window is None:
        if now is not None:
            return now
        shown = windows(app)
        if not shown:
            return None
        window = shown[-1]
    elif now is not None and now.name == window.name:
        return now
    box = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(box.x + 4, box.y + 4, "b1c")
    return wait_for(lambda: window.getState().contains(pyatspi.STATE_ACTIVE) and window,
                    f"the window {window.name} to take the keyboard")


def windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)
            if app.getChildAtIndex(i) is not None and showing(app.getChildAtIndex(i))]


def find_now(app, role, name, exact=True):
    for window in windows(app):
        for node in walk(window):
            if node.getRole() != role:
                continue
            if (node.name == name) if exact else (name in (node.name or "")):
                return node
    return None


def find(app, role, name, exact=True, deadline=DEADLINE):
    return wait_for(lambda: find_now(app, role, name, exact), f"{pyatspi.Role(role)} \"{name}\"", deadline)


# What a screen reader follows: the focus, told by events. A popup (a list,
# a menu) is not among the application's windows, only its focus is told.
_focus = {"node": None}


def _focus_changed(event):
    if event.detail1:
        _focus["node"] = event.source


pyatspi.Registry.registerEventListener(_focus_changed, "object:state-changed:focused")


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def focused(app):
    pump()
    node = _focus["node"]
    try:
        if node is not None and node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    except Exception:
        pass
    for window in windows(app):
        for node in walk(window):
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return node
    return None


def describe(node):
    if node is None:
        return "nothing"
    try:
        return f"{node.getRoleName()} \"{node.name}\""
    except Exception:
        return "an object gone"


def unnamed_controls(app):
    """(controls, the ones without a name) over every showing window."""
    controls, unnamed = 0, []
    for window in windows(app):
        for node in walk(window):
            if node.getRole() in CONTROLS:
                controls += 1
                if not (node.name or "").strip():
                    parent = node.parent
                    unnamed.append(f"{node.getRoleName()} in {describe(parent)} of {window.name!r}")
    return controls, unnamed


def key(name, *modifiers):
    """One key, with modifiers held, as pressed on the keyboard."""
    registry = pyatspi.Registry
    for modifier in modifiers:
        registry.generateKeyboardEvent(MODIFIERS[modifier], None, pyatspi.KEY_PRESS)
    registry.generateKeyboardEvent(KEYS[name] if name in KEYS else ord(name), None, pyatspi.KEY_SYM)
    for modifier in reversed(modifiers):
        registry.generateKeyboardEvent(MODIFIERS[modifier], None, pyatspi.KEY_RELEASE)


def type_text(text):
    for char in text:
        pyatspi.Registry.generateKeyboardEvent(0, char, pyatspi.KEY_STRING)


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return ""


def tab_to(app, role, name, backwards=False, limit=80, exact=True):
    """Tab (or Shift+Tab) until the control with that role and name has the
    focus, as a keyboard user goes; fails when the focus never reaches it."""
    seen = []
    if focused(app) is None:
        activate(app)
    for _ in range(limit):
        now = focused(app)
        try:
            if now is not None and now.getRole() == role and (
                    now.name == name if exact else name in (now.name or "")):
                return now
        except Exception:
            now = None
        seen.append(describe(now))
        before = now
        if backwards:
            key("Tab", "Shift")
        else:
            key("Tab")
        # The focus moved (or there is only one control): read it again.
        try:
            wait_for(lambda: focused(app) != before or before is None, "the focus to move", 3)
        except Timeout:
            pass
    raise AssertionError(f"the focus never reached {pyatspi.Role(role)} \"{name}\"; it went through: "
                         + ", ".join(seen[-25:]))
