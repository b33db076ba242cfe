"""The program driven through its accessibility tree, as a screen reader
user goes: every control of every menu screen has a name, and an order goes
its whole road by keyboard alone. Run by tests/a11y/run."""

import os
import sys
import unittest

import pyatspi

import atspi
from atspi import find, find_now, key, tab_to, type_text, wait_for
from program import COMPANY, PASSWORD, USER, Program, Server

BUILD = os.environ["SPINWELL_BUILD_DIR"]
# The menu in its order: Ctrl+1..9 reach the first nine, Ctrl+Tab the next.
MENU = ["Dashboard", "Usuários", "Clientes", "Novo Pedido", "Pedidos", "Produtos", "Tabelas de Preço",
        "Painel de Produção", "Conferência", "Pagamentos"]
BUSY = ("Carregando", "Buscando")

server = program = app = None


def setUpModule():
    global server, program, app
    server = Server(BUILD)
    program = Program(BUILD, server.url)
    try:
        app = atspi.application()
        atspi.activate(app)
    except AssertionError:
        print(program.output(), file=sys.stderr)
        raise


def tearDownModule():
    if program:
        program.stop()
    if server:
        server.stop()


def settled():
    """Nothing on screen says it is still loading."""
    for window in atspi.windows(app):
        for node in atspi.walk(window):
            if node.name and node.name.startswith(BUSY):
                return False
    return True


def open_page(index):
    """A menu screen by its shortcut, as the menu tells."""
    name = MENU[index]
    if index < 9:
        key(str(index + 1), "Control")
    else:
        key("9", "Control")
        find(app, pyatspi.ROLE_LABEL, MENU[8])
        key("Tab", "Control")
    find(app, pyatspi.ROLE_LABEL, name)
    wait_for(settled, f"the screen {name} to finish loading")


def sign_in():
    field = tab_to(app, pyatspi.ROLE_TEXT, "Código da Empresa")
    type_text(COMPANY)
    wait_for(lambda: atspi.text_of(field) == COMPANY, "the company code typed")
    tab_to(app, pyatspi.ROLE_TEXT, "Usuário")
    type_text(USER)
    tab_to(app, pyatspi.ROLE_PASSWORD_TEXT, "Senha")
    type_text(PASSWORD)
    key("Return")
    find(app, pyatspi.ROLE_PUSH_BUTTON, "Dashboard", deadline=30)


class Names(unittest.TestCase):
    def assertNamed(self, where):
        # Polled: a list may still be filling; the last look is what fails.
        last = {}

        def probe():
            last["controls"], last["unnamed"] = atspi.unnamed_controls(app)
            return not last["unnamed"]
        try:
            wait_for(probe, "every control named", 5)
        except atspi.Timeout:
            pass
        print(f"{where}: {last['controls']} controls, {len(last['unnamed'])} unnamed", file=sys.stderr)
        self.assertEqual(last["unnamed"], [], where)
        self.assertGreater(last["controls"], 2, where)

    def test_1_sign_in_and_every_menu_screen(self):
        find(app, pyatspi.ROLE_PUSH_BUTTON, "Entrar", deadline=60)
        self.assertNamed("Entrar")
        sign_in()
        for index, name in enumerate(MENU):
            with self.subTest(screen=name):
                open_page(index)
                self.assertNamed(name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
