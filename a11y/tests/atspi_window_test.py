#!/usr/bin/python3
"""The program's window as a screen reader reads it over AT-SPI.

Run inside a private session bus (dbus-run-session): starts a private X server, the
accessibility bus launcher and a loopback query service that says "leaked", then the program;
reads its accessible tree with pyatspi, toggles "Show password" and presses the check button
through their actions, and hears the verdict's text change and announcement. Without an
accessibility bus the program loads no bridge and prints nothing.
Usage: atspi_window_test.py PROGRAM
"""

import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PROGRAM = None
TITLE = "Qelmor Online Password Check"
DIGEST_OF_ABC = "900150983CD24FB0D6963F7D28E17F72"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class LeakedService(http.server.BaseHTTPRequestHandler):
    """Answers every query with "leaked"."""

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        time.sleep(1)  # long enough to see the query under way
        body = json.dumps({"data": {"info": [{"report": {"trust": "no"}}]}}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def wait_for(condition, seconds=10.0, pump=None):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if pump:
            pump()
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return condition()


class Desktop:
    """A private X server and a private home for the program."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="checkpass-atspi-")
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.display = ":" + pipe.readline().strip()
        self.env = dict(os.environ)
        for name in ("AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE", "GTK_MODULES"):
            self.env.pop(name, None)
        self.env.update({
            "DISPLAY": self.display, "HOME": self.home, "LC_ALL": "en_US.UTF-8",
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_STATE_HOME": os.path.join(self.home, "state"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "CHECKPASS_LOCK_DIR": os.path.join(self.home, "lock"),
        })
        # The program leaves its query object to the end of the process, as the other
        # tests of the whole program note: a leak checker would turn that into exit code 1.
        self.env["ASAN_OPTIONS"] = self.env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        os.makedirs(self.env["CHECKPASS_LOCK_DIR"], mode=0o700)
        os.environ["DISPLAY"] = self.display

    def start_program(self, service_port):
        env = dict(self.env, CHECKPASS_SERVER="127.0.0.1:%d" % service_port)
        return subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env, check=True)

    def close(self):
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def finish(program, desktop):
    """Ends the program by Escape; its exit code and what it printed."""
    desktop.xdotool("key", "Escape")
    try:
        out, err = program.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        program.kill()
        out, err = program.communicate()
    return program.returncode, out + err


def maps_of(pid):
    with open("/proc/%d/maps" % pid) as maps:
        return maps.read()


class WithoutAccessibilityBus(unittest.TestCase):
    def test_no_bridge_is_loaded_and_nothing_is_printed(self):
        desktop = Desktop()
        try:
            program = desktop.start_program(9)
            self.assertTrue(wait_for(lambda: subprocess.run(
                ["xdotool", "search", "--name", TITLE], env=desktop.env,
                stdout=subprocess.DEVNULL).returncode == 0), "no window")
            time.sleep(0.5)
            maps = maps_of(program.pid)
            self.assertNotIn("checkpass-a11y", maps)
            self.assertNotIn("libatk", maps)
            code, printed = finish(program, desktop)
            self.assertEqual(code, 0, printed)
            self.assertEqual(printed, b"")
        finally:
            desktop.close()


class OnTheAccessibilityBus(unittest.TestCase):
    # One desktop and one accessibility bus for the class: the screen reader's side of
    # pyatspi keeps its connection to the bus it met first.
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        cls.launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"],
                                        env=cls.desktop.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        # The launcher owns org.a11y.Bus on the session bus once its bus runs; its address
        # is what a desktop session may hand its programs.
        cls.address = wait_for(cls.bus_address)
        cls.service = http.server.HTTPServer(("127.0.0.1", 0), LeakedService)
        threading.Thread(target=cls.service.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.service.shutdown()
        cls.launcher.terminate()
        cls.launcher.wait()
        cls.desktop.close()

    @classmethod
    def bus_address(cls):
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=cls.desktop.env,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return reply.stdout.decode().strip() if reply.returncode == 0 else ""

    def setUp(self):
        self.assertTrue(self.address, "the accessibility bus launcher started no bus")
        self.desktop.env.pop("AT_SPI_BUS_ADDRESS", None)

    def test_found_on_the_session_bus(self):
        """As on a desktop whose session starts the accessibility bus (GNOME)."""
        self.reads_and_works_the_window()

    def test_named_in_the_environment(self):
        self.desktop.env["AT_SPI_BUS_ADDRESS"] = self.address
        self.reads_and_works_the_window()

    def reads_and_works_the_window(self):
        import pyatspi
        from gi.repository import GLib

        context = GLib.MainContext.default()

        def pump():
            while context.iteration(False):
                pass

        events = []

        def listener(event):
            # Events of a program that has ended meanwhile name a source that is gone.
            try:
                role = event.source.getRoleName() if event.source else ""
            except GLib.GError:
                return
            events.append((event.type, role,
                           str(event.any_data) if event.any_data is not None else ""))

        pyatspi.Registry.registerEventListener(
            listener, "object:text-changed", "object:announcement", "object:state-changed")

        program = self.desktop.start_program(self.service.server_address[1])

        def find_frame():
            desktop = pyatspi.Registry.getDesktop(0)
            for app in desktop:
                if app is None:
                    continue
                for child in app:
                    if child is not None and child.name == TITLE:
                        return child
            return None

        frame = wait_for(find_frame, pump=pump)
        self.assertIsNotNone(frame, "no window named %r on the bus" % TITLE)
        self.assertEqual(frame.getRole(), pyatspi.ROLE_FRAME)

        def control(role, name):
            for child in frame:
                if child.getRole() == role and child.name == name:
                    return child
            self.fail("no control of role %s named %r among %r" % (
                role, name, [(c.getRoleName(), c.name) for c in frame]))

        password = control(pyatspi.ROLE_PASSWORD_TEXT, "Password")
        digest = control(pyatspi.ROLE_ENTRY, "MD5")
        show = control(pyatspi.ROLE_CHECK_BOX, "Show password")
        button = control(pyatspi.ROLE_PUSH_BUTTON, "Check")
        messages = [c for c in frame if c.getRole() == pyatspi.ROLE_STATUS_BAR]
        self.assertEqual(len(messages), 1, "one message area")
        message = messages[0]
        self.assertIn("never sends the password", message.queryText().getText(0, -1))

        # Typing goes to the password box: the digest is readable, the password is not.
        self.desktop.xdotool("type", "--delay", "40", "abc")
        self.assertTrue(wait_for(lambda: digest.queryText().getText(0, -1) == DIGEST_OF_ABC,
                                 pump=pump), "the digest box does not show the digest")
        text = password.queryText()
        self.assertEqual(text.characterCount, 3)
        self.assertEqual(text.getText(0, -1), "\u2022" * 3)
        for offset in range(3):
            self.assertNotIn(text.getText(offset, offset + 1), ("a", "b", "c"))
        self.assertTrue(password.getState().contains(pyatspi.STATE_FOCUSED))

        # "Show password" toggles through its action; the password stays hidden here.
        action = show.queryAction()
        self.assertEqual(action.getName(0), "toggle")
        self.assertFalse(show.getState().contains(pyatspi.STATE_CHECKED))
        action.doAction(0)
        self.assertTrue(wait_for(lambda: show.getState().contains(pyatspi.STATE_CHECKED),
                                 pump=pump), "the toggle action did not check the box")
        self.assertEqual(password.queryText().getText(0, -1), "\u2022" * 3)

        # Tab moves the focus; the new owner says so.
        del events[:]
        self.desktop.xdotool("key", "Tab")
        self.assertTrue(wait_for(lambda: digest.getState().contains(pyatspi.STATE_FOCUSED),
                                 pump=pump), "the digest box did not take the focus")
        self.assertTrue(wait_for(lambda: any(
            e[0] == "object:state-changed:focused" and e[1] == "entry" for e in events),
            pump=pump), "no focus event: %r" % events)

        # The button's press action runs the query; the verdict is heard.
        del events[:]
        press = button.queryAction()
        self.assertEqual(press.getName(0), "press")
        press.doAction(0)
        self.assertTrue(wait_for(lambda: not button.getState().contains(pyatspi.STATE_ENABLED),
                                 pump=pump), "the button is not disabled during the query")
        verdict = lambda: "exposed" in message.queryText().getText(0, -1)
        self.assertTrue(wait_for(verdict, pump=pump), "no verdict in the message area")
        self.assertTrue(wait_for(lambda: any(
            e[0].startswith("object:text-changed:insert") and "exposed" in e[2]
            for e in events), pump=pump), "no text change event: %r" % events)
        self.assertTrue(any(e[0] == "object:announcement" and "exposed" in e[2]
                            for e in events), "no announcement: %r" % events)
        self.assertTrue(wait_for(lambda: button.getState().contains(pyatspi.STATE_ENABLED),
                                 pump=pump), "the button stays disabled after the query")

        pyatspi.Registry.deregisterEventListener(
            listener, "object:text-changed", "object:announcement", "object:state-changed")
        code, printed = finish(program, self.desktop)
        self.assertEqual(code, 0, printed)
        self.assertEqual(printed, b"")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    for tool in ("Xvfb", "xdotool", "dbus-send"):
        if shutil.which(tool) is None:
            print("skipped: %s is missing" % tool)
            sys.exit(77)
    if not os.access(BUS_LAUNCHER, os.X_OK):
        print("skipped: at-spi2-core is missing")
        sys.exit(77)
    # Without a bus first, before anything on the session bus has started one.
    loader = unittest.TestLoader()
    suite = unittest.TestSuite([loader.loadTestsFromTestCase(WithoutAccessibilityBus),
                                loader.loadTestsFromTestCase(OnTheAccessibilityBus)])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
