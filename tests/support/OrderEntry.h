#pragma once

#include "FrameFixture.h"
#include "app/PageHost.h"
#include "pages/novoPedido/CartView.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "pages/novoPedido/NovoPedidoPage.h"
#include "pages/novoPedido/PedidoDraftKeeper.h"

#include <QCoroTask>
#include <QLineEdit>

// The order entry with a customer picked and one piece of a product in the
// cart, as the clerk leaves it before saving; none when a step did not come.
inline NovoPedidoPage *openOrderEntry(FrameFixture &fixture, int codCliente, int codProduto)
{
    fixture.shell()->pageHost().show(QStringLiteral("Novo Pedido"));
    if (!QTest::qWaitFor([&] { return fixture.find<NovoPedidoPage>(QStringLiteral("novoPedidoPage")) != nullptr; }))
        return nullptr;
    NovoPedidoPage *page = fixture.find<NovoPedidoPage>(QStringLiteral("novoPedidoPage"));
    // Whatever an earlier case left on the server is not offered here.
    if (!QTest::qWaitFor([page] { return !page->drafts().isLoading(); }, 10000))
        return nullptr;
    if (page->drafts().offer())
        QCoro::waitFor(page->drafts().decline());
    page->pickCliente(codCliente);
    if (!QTest::qWaitFor([page] { return page->form().canAddProducts(); }, 10000))
        return nullptr;
    QLineEdit *search = page->cartView()->searchField();
    search->setFocus();
    QTest::keyClicks(search, QString::number(codProduto));
    QTest::keyClick(search, Qt::Key_Return);
    if (!QTest::qWaitFor([page] { return page->form().cart().rowCount() == 1; }, 10000))
        return nullptr;
    return page;
}
