#pragma once

#include "pages/ScreenContext.h"
#include "pages/producao/PrazoPedido.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class EtapaService;
class FilaCartoes;
class FilaPedidosModel;
class ListShortcuts;
class PecasProducaoModel;
class PedidoPicker;
class PedidoService;
class QButtonGroup;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QTimer;
class PecaCardDelegate;

// The page "Painel de Produção": the workshop picks one order in the shop and
// moves each of its pieces one stage forward, by click or by the arrows and
// Enter. The focus mode fills the whole screen for a workshop display.
class PainelProducaoPage final : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        PedidoService &pedidos;
        EtapaService &etapas;
    };

    PainelProducaoPage(const ScreenContext &context, Services services, QWidget *parent = nullptr,
                       PrazoPedido::Clock clock = {});
    ~PainelProducaoPage() override;

    Toaster &toaster() { return m_context.toaster; }
    FilaPedidosModel &fila() { return *m_fila; }
    PecasProducaoModel &pecas() { return *m_pecas; }
    PedidoPicker *picker() const { return m_picker; }
    FilaCartoes *cartoes() const { return m_cartoes; }
    QListView *pecasView() const { return m_view; }
    bool isFocusMode() const { return m_focusMode; }
    bool isLoadingPedido() const { return m_loadingPedido; }

    void selecionar(int rol);
    void limparSelecao();
    void avancar(int row);
    void setFocusMode(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildEmpty();
    QWidget *buildLoading();
    QWidget *buildLoaded();
    QCoro::Task<> lerFila();
    QCoro::Task<> lerPedido(int rol);
    QCoro::Task<> enviarAvanco(int rol, int item, QString proximaEtapa);
    void refresh();
    void refreshFilterBar();
    void scrollToFocus();
    void showFocusedCard(bool announce);
    void placeOverlay();

    ScreenContext m_context;
    Services m_services;
    FilaPedidosModel *m_fila;
    PecasProducaoModel *m_pecas;
    ListShortcuts *m_shortcuts;
    bool m_loadingFila = false;
    bool m_loadingPedido = false;
    int m_generation = 0; // the order read that counts
    bool m_focusMode = false;
    bool m_wasMaximized = false;
    int m_spinnerAngle = 90;

    QPointer<QWidget> m_body; // leaves the page while in focus mode
    QLabel *m_focusBadge;
    QLabel *m_subtitle;
    QPushButton *m_focusButton;
    PedidoPicker *m_picker;
    QStackedWidget *m_states;
    FilaCartoes *m_cartoes;
    QLabel *m_produtosTitle;
    QLabel *m_produtosDetail;
    QPushButton *m_reload;
    QList<QPushButton *> m_filterButtons;
    QLabel *m_filterHint;
    QListView *m_view;
    PecaCardDelegate *m_delegate;
    QTimer *m_spinner; // turns the spinners while pieces are being sent
    QLabel *m_noneAtStage;
    QPointer<QWidget> m_overlayParent;
};
