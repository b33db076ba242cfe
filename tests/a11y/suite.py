"""The program driven through its accessibility tree, as a screen reader
user goes: every control of every menu screen has a name, and an order goes
its whole road by keyboard alone. Run by tests/a11y/run."""

import datetime
import json
import os
import re
import sys
import time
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
PRAZO = datetime.date.today() + datetime.timedelta(days=7)

server = program = app = None
# What the road's order left for the steps after it: its ROL.
ROAD = {}
STAGES = {"R": "Recebido", "L": "Lavando", "S": "Secando", "A": "Passando", "P": "Pronto"}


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
    atspi.activate(app)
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


def assert_named(where):
    """No control shown lacks a name; polled, as a list may still be filling,
    and the last look is what fails."""
    last = {}

    def probe():
        last["controls"], last["unnamed"] = atspi.unnamed_controls(app)
        return not last["unnamed"]
    try:
        wait_for(probe, "every control named", 5)
    except atspi.Timeout:
        pass
    print(f"{where}: {last['controls']} controls, {len(last['unnamed'])} unnamed", file=sys.stderr)
    if last["unnamed"]:
        raise AssertionError(f"{where}: unnamed: " + "; ".join(last["unnamed"]))
    if last["controls"] <= 2:
        raise AssertionError(f"{where}: only {last['controls']} controls seen")


class Names(unittest.TestCase):
    def assertNamed(self, where):
        assert_named(where)

    def test_1_sign_in_and_every_menu_screen(self):
        find(app, pyatspi.ROLE_PUSH_BUTTON, "Entrar", deadline=60)
        self.assertNamed("Entrar")
        sign_in()
        for index, name in enumerate(MENU):
            with self.subTest(screen=name):
                open_page(index)
                self.assertNamed(name)


def focus_is(role, name, exact=True):
    def probe():
        now = atspi.focused(app)
        return now is not None and now.getRole() == role and (
            now.name == name if exact else (now.name or "").startswith(name)) and now
    try:
        return wait_for(probe, f"the focus on {pyatspi.Role(role)} \"{name}\"")
    except atspi.Timeout as timeout:
        raise atspi.Timeout(f"{timeout}; it is on {atspi.describe(atspi.focused(app))}") from None


def dialog(title):
    window = wait_for(lambda: next((w for w in atspi.windows(app) if w.name == title), None),
                      f"the dialog {title}")
    atspi.activate(app, window)
    assert_named(title)
    return window


def close_dialog(title):
    """Escape, as a keyboard user closes a dialog."""
    window = next((w for w in atspi.windows(app) if w.name == title), None)
    if window is None:
        return
    atspi.activate(app, window)
    key("Escape")
    wait_for(lambda: all(w.name != title for w in atspi.windows(app)), f"the dialog {title} closed")


def choose_order(rol, search):
    """The order picker of the production screens: Space opens it, the ROL
    typed in its search filters it, Enter chooses."""
    tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Selecione um pedido", exact=False)
    key("space")
    focus_is(pyatspi.ROLE_TEXT, search, exact=False)
    type_text(str(rol))
    key("Return")
    find(app, pyatspi.ROLE_PUSH_BUTTON, f"ROL #{rol} -", exact=False)


def cards():
    """The piece cards of the production panel, by their spoken names."""
    return [node for window in atspi.windows(app) for node in atspi.walk(window)
            if node.getRole() == pyatspi.ROLE_LIST_ITEM and (node.name or "").startswith("Item ")]


def stage(rol, item):
    piece = next(p for p in server.order(rol)["lstProdutos"] if p["item"] == item)
    return piece.get("flgEtapa") or "R"


def highlighted():
    """The highlighted card: the one the tree reports focused."""
    return next((card for card in cards() if card.getState().contains(pyatspi.STATE_FOCUSED)), None)


def highlight(item):
    """↓/↑ until the card of the item is highlighted; each move is told to
    the screen reader as the focus on the card reached."""
    prefix = f"Item {item:02d},"
    for _ in range(10):
        now = wait_for(highlighted, "a highlighted card")
        if now.name.startswith(prefix):
            return now
        shown = [card.name for card in cards()]
        target = next(i for i, text in enumerate(shown) if text.startswith(prefix))
        at = shown.index(now.name)
        key("Down" if at < target else "Up")
        focus_is(pyatspi.ROLE_LIST_ITEM, shown[at + 1] if at < target else shown[at - 1])
    raise AssertionError(f"the card of item {item} was never highlighted")


def begin_order():
    """Signed in, on Novo Pedido: the customer Ana Paula Ribeiro and one
    "Camisa social" chosen by keyboard."""
    if find_now(app, pyatspi.ROLE_PUSH_BUTTON, "Entrar"):
        sign_in()
    open_page(MENU.index("Novo Pedido"))
    # The customer: the list opens on Space, typing searches, Enter chooses.
    tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Buscar cliente", exact=False)
    key("space")
    focus_is(pyatspi.ROLE_TEXT, "Buscar por nome, código ou documento")
    type_text("Ana Paula")
    focus_is(pyatspi.ROLE_LIST_ITEM, "Ana Paula Ribeiro", exact=False)
    key("Return")
    find(app, pyatspi.ROLE_PUSH_BUTTON, "Ana Paula Ribeiro")
    # A piece: F6 reaches the product search, Enter adds the first found.
    key("F6")
    focus_is(pyatspi.ROLE_TEXT, "Buscar produto")
    type_text("camisa social")
    wait_for(lambda: find_now(app, pyatspi.ROLE_LIST_ITEM, "Camisa social", exact=False), "the product found")
    key("Return")
    find(app, pyatspi.ROLE_PUSH_BUTTON, "Remover peça")


class Road(unittest.TestCase):
    """An order by keyboard alone: taken at the counter (customer, a piece, a
    lot by weight, the delivery date and address), saved, charged in cash, its
    labels listed, then found in the orders list with its details and receipt.
    The server's records say each step was done."""

    def test_2_order_by_keyboard(self):
        begin_order()
        # A lot by weight, and its weight.
        tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Lote por Peso")
        key("space")
        tab_to(app, pyatspi.ROLE_TEXT, "Peso (kg)")
        type_text("2,5")
        key("Tab")
        # The delivery date typed, and delivery at the customer's address.
        prazo = tab_to(app, pyatspi.ROLE_TEXT, "Data de entrega")
        type_text(PRAZO.strftime("%d%m%Y"))
        key("Return")
        wait_for(lambda: atspi.text_of(prazo) == PRAZO.strftime("%d/%m/%Y"), "the delivery date")
        tab_to(app, pyatspi.ROLE_CHECK_BOX, "Entrega")
        key("space")
        find(app, pyatspi.ROLE_PUSH_BUTTON, "Avenida Paulista", exact=False)
        tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Salvar Pedido")
        key("space")
        dialog("Pedido Registrado")
        rol = int(find(app, pyatspi.ROLE_LABEL, "ROL #", exact=False).name.split("#")[1])
        pedido = server.order(rol)
        self.assertEqual(pedido["codCliente"], 1)
        self.assertEqual(pedido["flgFormaEntrega"], "E")
        self.assertEqual(pedido["codEndereco"], 1)
        self.assertTrue(pedido["dtaPrazo"].startswith(PRAZO.isoformat()))
        self.assertEqual(sorted(p["desProduto"] for p in pedido["lstProdutos"])[:1], ["Camisa social"])
        self.assertEqual(len(pedido["lstProdutos"]), 2)

        # Charged: cash, the whole amount (F6), confirmed with Enter twice.
        tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Cobrar Cliente")
        key("space")
        dialog("Realizar Cobrança")
        key("F6")
        focus_is(pyatspi.ROLE_TEXT, "Valor a cobrar")
        key("Return")
        focus_is(pyatspi.ROLE_TEXT, "Observação (opcional)")
        key("Return")
        find(app, pyatspi.ROLE_LABEL, "Pagamento Aprovado")
        self.assertEqual(server.order(rol)["flgSituacaoPagamento"], "C")
        key("Escape")
        wait_for(lambda: not find_now(app, pyatspi.ROLE_LABEL, "Pagamento Aprovado"), "the charging dialog closed")

        # Labels: one per piece, listed before printing.
        dialog("Pedido Registrado")
        tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Imprimir Etiquetas")
        key("space")
        dialog("Etiquetas do Pedido")
        find(app, pyatspi.ROLE_LABEL, f"ROL #{rol} - 2 etiquetas")
        key("Escape")
        wait_for(lambda: not find_now(app, pyatspi.ROLE_LABEL, f"ROL #{rol} - 2 etiquetas"), "the labels closed")
        close_dialog("Pedido Registrado")

        # Details and the service receipt, from the orders list.
        open_page(MENU.index("Pedidos"))
        tab_to(app, pyatspi.ROLE_TEXT, "BUSCAR")
        type_text(str(rol))
        find(app, pyatspi.ROLE_TABLE_CELL, f"{rol}", exact=False)
        # Out of the search field, the list keys work again: Enter opens the focused row.
        tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Atualizar lista", backwards=True)
        key("Return")
        dialog(f"Pedido #{rol}")
        tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Recibo")
        key("space")
        dialog("Comprovante de Serviço")
        find(app, pyatspi.ROLE_LABEL, "• Ana Paula Ribeiro", exact=False)
        close_dialog("Comprovante de Serviço")
        close_dialog(f"Pedido #{rol}")
        ROAD["rol"] = rol

    def road_order(self):
        if "rol" not in ROAD:
            self.skipTest("the order's road did not get this far")
        if find_now(app, pyatspi.ROLE_PUSH_BUTTON, "Entrar"):
            sign_in()
        return ROAD["rol"]

    def test_3_production_by_keyboard(self):
        """Painel de Produção: the order chosen by its ROL, each piece's card
        highlighted with the arrows (the screen reader names the highlighted
        card, its stage and what Enter does) and moved on with Enter: the
        first piece until it is ready, the second until the conference's
        step (one stage before Pronto)."""
        rol = self.road_order()
        open_page(MENU.index("Painel de Produção"))
        choose_order(rol, "Filtrar pedidos")
        wait_for(lambda: len(cards()) == 2, "the order's two cards")
        pieces = sorted(p["item"] for p in server.order(rol)["lstProdutos"])
        for item, until in ((pieces[0], "Concluído!"), (pieces[1], "Enter avança para Pronto")):
            went = [stage(rol, item)]
            for _ in range(len(STAGES)):
                card = highlight(item)
                if card.description == until:
                    print(f"Painel de Produção: item {item} " + " → ".join(went), file=sys.stderr)
                    break
                before = stage(rol, item)
                key("Return")
                after = wait_for(lambda: stage(rol, item) != before and stage(rol, item), f"item {item} moved on")
                # The card tells the new stage, once the server has answered.
                wait_for(lambda: any(c.name.startswith(f"Item {item:02d},") and c.name.endswith(": " + STAGES[after])
                                     and not c.description.startswith("Enviando") for c in cards()),
                         f"item {item}'s card at {STAGES[after]}")
                went.append(after)
            else:
                self.fail(f"item {item} never reached \"{until}\"")
        self.assertEqual(stage(rol, pieces[0]), "P")
        self.assertNotEqual(stage(rol, pieces[1]), "P")
        ROAD["produced"] = True

    def test_4_conference_and_hand_out(self):
        """Conferência: the order chosen by its ROL, the focus in the scan
        field, the label of the piece still to check typed as a scanner does
        (with Enter); then the focus on Finalizar Conferência, and Space
        hands the order out."""
        rol = self.road_order()
        if "produced" not in ROAD:
            self.skipTest("the order's pieces were not produced")
        open_page(MENU.index("Conferência"))
        choose_order(rol, "Buscar por ROL")
        focus_is(pyatspi.ROLE_TEXT, "Escaneie o código", exact=False)
        pending = [p["item"] for p in server.order(rol)["lstProdutos"] if (p.get("flgEtapa") or "R") != "P"]
        self.assertEqual(len(pending), 1)
        for item in pending:
            type_text(f"{rol}-{item:02d}")
            key("Return")
            wait_for(lambda: stage(rol, item) == "P", f"item {item} checked on the server")
        finish = wait_for(lambda: (now := atspi.focused(app)) is not None and now.getRole() == pyatspi.ROLE_PUSH_BUTTON
                          and "Finalizar Conferência" in (now.name or "") and now, "the focus on Finalizar Conferência")
        self.assertTrue(finish.getState().contains(pyatspi.STATE_ENABLED))
        key("space")
        wait_for(lambda: server.order(rol)["flgSituacaoPedido"] == "S", "the order handed out on the server")
        find(app, pyatspi.ROLE_PUSH_BUTTON, "Selecione um pedido para conferir")


    def test_5_other_payment_methods(self):
        """A further order for the same customer, charged by keyboard in
        parts: by credit card, by debit card, by PIX (the server approves it
        after a second) and from the customer's stored credit; each payment
        seen on the server."""
        begin_order()
        prazo = tab_to(app, pyatspi.ROLE_TEXT, "Data de entrega")
        type_text(PRAZO.strftime("%d%m%Y"))
        key("Return")
        wait_for(lambda: atspi.text_of(prazo) == PRAZO.strftime("%d/%m/%Y"), "the delivery date")
        tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Salvar Pedido")
        key("space")
        dialog("Pedido Registrado")
        rol = int(find(app, pyatspi.ROLE_LABEL, "ROL #", exact=False).name.split("#")[1])
        credit = server.get("/api/Clientes/v1/1")[0]["creditos"]

        def payments():
            return [p for p in server.get("/api/Pagamentos/v1?pageSize=100") if p.get("rol") == rol]
        close_dialog("Pedido Registrado")
        # Charged from the orders list, one part at a time: F2 on the order.
        open_page(MENU.index("Pedidos"))
        tab_to(app, pyatspi.ROLE_TEXT, "BUSCAR")
        type_text(str(rol))
        find(app, pyatspi.ROLE_TABLE_CELL, f"{rol}", exact=False)
        wait_for(lambda: len([c for c in atspi.walk(atspi.activate(app)) if c.getRole() == pyatspi.ROLE_TABLE_CELL
                              and c.name == str(rol)]) == 1, "only the new order listed")
        for keys, forma in (("F3", "CREDITO"), ("F4", "DEBITO"), ("F5", "PIX"), ("F7", "SALDO")):
            tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Atualizar lista", backwards=True)
            wait_for(lambda: find_now(app, pyatspi.ROLE_TABLE_CELL, f"{rol}"), "the order listed")
            key("F2")
            dialog("Realizar Cobrança")
            key(keys)
            amount = focus_is(pyatspi.ROLE_TEXT, "Valor a cobrar")
            key("a", "Control")
            type_text("1,00")
            wait_for(lambda: atspi.text_of(amount) == "1,00", "the part typed")
            key("Return")
            if forma != "PIX":
                # A card's focus starts on its type (Débito, Crédito): Enter
                # registers from the note, never from a button.
                tab_to(app, pyatspi.ROLE_TEXT, "Observação (opcional)")
                key("Return")
            # PIX waits for the bank (a second) before it is approved.
            made = wait_for(lambda: [p for p in payments() if p.get("formaPagamento") == forma
                                     and p.get("status") == "APROVADO"], f"the {forma} payment approved")
            self.assertEqual([p["valorPago"] for p in made], [1])
            # Charged from the list, the dialog closes once the part is paid.
            wait_for(lambda: all(w.name != "Realizar Cobrança" for w in atspi.windows(app)), "the charging dialog closed")
            print(f"Realizar Cobrança: {made[0]['desFormaPagamento']} approved", file=sys.stderr)
        self.assertEqual(server.get("/api/Clientes/v1/1")[0]["creditos"], credit - 1)

    def test_6_order_while_the_server_is_away(self):
        """The server stopped: the same order still taken by keyboard, the
        customer and the piece found in the counter's copy, and saved under
        a provisional number with one write waiting; the server started
        again: the order is made on its own and the dialog, still open,
        shows its ROL."""
        if find_now(app, pyatspi.ROLE_PUSH_BUTTON, "Entrar"):
            sign_in()
        server.kill()
        try:
            begin_order()
            tab_to(app, pyatspi.ROLE_PUSH_BUTTON, "Salvar Pedido")
            key("space")
            dialog("Pedido Registrado")
            find(app, pyatspi.ROLE_LABEL, "Pedido provisório P-", exact=False)
            find(app, pyatspi.ROLE_PUSH_BUTTON, "1 envio pendente")
        finally:
            server.start_again()
        def registered():
            for window in atspi.windows(app):
                for node in atspi.walk(window):
                    if node.getRole() == pyatspi.ROLE_LABEL and re.fullmatch(r"ROL #\d+", node.name or ""):
                        return int(node.name[5:])
            return None
        rol = wait_for(registered, "the order's ROL in the dialog", 120)
        pedido = server.order(rol)
        self.assertEqual(pedido["codCliente"], 1)
        self.assertEqual([p["desProduto"] for p in pedido["lstProdutos"]], ["Camisa social"])
        wait_for(lambda: not find_now(app, pyatspi.ROLE_PUSH_BUTTON, "envio pendente", exact=False),
                 "nothing waiting any more")
        close_dialog("Pedido Registrado")


if __name__ == "__main__":
    unittest.main(verbosity=2)
