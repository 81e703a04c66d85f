"""Listens to what a screen reader hears (AT-SPI events) while keys are pressed, and
writes one line per event: "type|role|name|detail". Keys go with xdotool from a GLib
timeout, once the listener is registered.
usage: a11y_events.py OUTPUT KEY..."""
import subprocess
import sys

import pyatspi
from gi.repository import GLib

out = open(sys.argv[1], "w")
keys = sys.argv[2:]


def heard(event):
    try:
        out.write("%s|%s|%s|%d\n" % (event.type, event.source.getRoleName(), event.source.name, event.detail1))
    except Exception as error:  # an object gone meanwhile
        out.write("%s|?|%s|0\n" % (event.type, error))
    out.flush()


def press():
    if not keys:
        pyatspi.Registry.stop()
        return False
    key = keys.pop(0)
    out.write("key|%s||0\n" % key)
    out.flush()
    subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=False)
    return True


pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused", "object:text-caret-moved", "focus:",
                                 "object:property-change:accessible-name")
GLib.timeout_add(500, lambda: (GLib.timeout_add(700, press), False)[1])
GLib.timeout_add(30000, pyatspi.Registry.stop)
pyatspi.Registry.start()
