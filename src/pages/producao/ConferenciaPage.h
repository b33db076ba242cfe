/*
 * Declares the conference page widget. It takes the screen context, two services held by reference
 * and an optional clock for deadline calculations, and exposes its models and main widgets through
 * accessors. selecionar, cancelar, ler and finalizar are the public entry points that picker,
 * queue cards, scan field and footer buttons also use.
 */
#pragma once

#include "pages/ScreenContext.h"
#include "pages/producao/PrazoPedido.h"

#include <QCoroTask>
#include <QWidget>

class ChecklistModel;
class ConferenciaChecklist;
class EtapaService;
class FilaCartoes;
class FilaPedidosModel;
class PagePermissions;
class PedidoPicker;
class PedidoService;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class ScanField;
struct Pedido;

// The page "Conferência": the last check of an order before it leaves the
// shop. Each finished piece is checked by a scanned or typed code (the label's
// own barcode text included) and set to "Pronto"; once every finished piece is
// checked the order is handed out.
class ConferenciaPage final : public QWidget
{
    Q_OBJECT

public:
    // The services are held by reference, so they must outlive the page.
    struct Services
    {
        PedidoService &pedidos;
        EtapaService &etapas;
    };

    // The clock goes to the queue model, which the page also asks for the current time when
    // colouring the deadline.
    ConferenciaPage(const ScreenContext &context, Services services, QWidget *parent = nullptr,
                    PrazoPedido::Clock clock = {});
    ~ConferenciaPage() override;

    Toaster &toaster() { return m_context.toaster; }
    FilaPedidosModel &fila() { return *m_fila; }
    ConferenciaChecklist &checklist() { return *m_checklist; }
    PedidoPicker *picker() const { return m_picker; }
    FilaCartoes *cartoes() const { return m_cartoes; }
    ScanField *scanField() const { return m_scan; }
    QPushButton *finishButton() const { return m_finish; }
    // True from the start of an order load until its answer is shown or the load is cancelled.
    bool isLoadingPedido() const { return m_loadingPedido; }

    void selecionar(int rol);
    void cancelar();
    void ler(const QString &codigo);
    QCoro::Task<> finalizar();

private:
    QWidget *buildEmpty();
    QWidget *buildLoading();
    QWidget *buildLoaded();
    QWidget *buildInfoStrip();
    QWidget *buildLists();
    QWidget *buildFooter();
    QCoro::Task<> lerFila();
    QCoro::Task<> lerPedido(int rol);
    QCoro::Task<> conferir(int rol, int indice, int item);
    void showPedido(const Pedido &pedido);
    void refresh();
    void refreshProgress();

    ScreenContext m_context;
    Services m_services;
    PagePermissions *m_permissions;
    FilaPedidosModel *m_fila;
    ConferenciaChecklist *m_checklist;
    ChecklistModel *m_pendentes;
    ChecklistModel *m_conferidos;
    ChecklistModel *m_producao;
    QTimer *m_highlight;
    // Picker in its loading state while the queue is read.
    bool m_loadingFila = false;
    bool m_loadingPedido = false;
    // Set while the order's status change is in flight; blocks choosing, cancelling and finishing
    // again.
    bool m_finishing = false;
    // Raised by each load and each cancel; a load whose answer comes back with an older value
    // drops it.
    int m_generation = 0;

    // Shows either the no-permission notice or the page content.
    QStackedWidget *m_access;
    PedidoPicker *m_picker;
    QList<QWidget *> m_states; // no order, loading, loaded
    FilaCartoes *m_cartoes;
    QLabel *m_cliente;
    QLabel *m_rol;
    QLabel *m_prazo;
    QLabel *m_entrega;
    QLabel *m_pagamento;
    ScanField *m_scan;
    QLabel *m_percent;
    QLabel *m_counts;
    QProgressBar *m_progress;
    QLabel *m_pendentesTitle;
    QLabel *m_conferidosTitle;
    QListView *m_pendentesView;
    QListView *m_conferidosView;
    QLabel *m_pendentesEmpty;
    QLabel *m_conferidosEmpty;
    QListView *m_tiles;
    QWidget *m_producaoBox;
    QLabel *m_producaoTitle;
    QLabel *m_footerHint;
    QPushButton *m_cancel;
    QPushButton *m_finish;
};
