#pragma once

#include "features/etiquetas/EtiquetaPedido.h"
#include "components/PrintDestination.h"

#include <QCoroTask>
#include <QDialog>

#include <functional>
#include <optional>

class EtiquetasPreview;
class PedidoService;
class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;
class Theme;

// The identification labels of one order: a preview at physical size in one
// of three sizes, and printing one label per page for a roll label printer.
// The screen that opens it keeps it, so the chosen size stays chosen.
class EtiquetasPedidoModal final : public QDialog
{
    Q_OBJECT

public:
    enum class PrintState { Idle, Printing, Success, Error };
    using Scheduler = std::function<void(int delayMs, QObject *context, std::function<void()> callback)>;

    EtiquetasPedidoModal(PedidoService &pedidos, Theme &theme, QWidget *parent = nullptr);
    ~EtiquetasPedidoModal() override;

    // Reads the order each time it opens.
    void openForRol(int rol);
    // Uses the order as given.
    void openForPedido(const Pedido &pedido);

    // Seams: where prints go, and timers.
    void setDestination(PrintDestination destination) { m_destination = std::move(destination); }
    void setScheduler(Scheduler scheduler) { m_schedule = std::move(scheduler); }

    PrintState printState() const { return m_printState; }
    const QList<EtiquetaPedido> &etiquetas() const { return m_labels; }
    const EtiquetaFormato &formato() const { return *m_format; }
    void setFormato(EtiquetaFormato::Tamanho tamanho);
    void print();

    void reject() override;

Q_SIGNALS:
    void printStateChanged(PrintState state);
    void loaded();

private:
    enum class Body { Loading, Empty, Labels };

    QWidget *buildHeader();
    QWidget *buildSettings();
    QWidget *buildBody();
    QWidget *buildFooter();
    void paintIcons(const Theme &theme);
    QCoro::Task<> load(int rol);
    void showPedido(const std::optional<Pedido> &pedido);
    void showBody(Body body);
    void setPrintState(PrintState state);
    void updateCounts();

    PedidoService &m_pedidos;
    PrintDestination m_destination;
    Scheduler m_schedule;
    const EtiquetaFormato *m_format;
    QList<EtiquetaPedido> m_labels;
    std::optional<int> m_rol;
    bool m_readByRol = false;
    int m_loadGeneration = 0;
    PrintState m_printState = PrintState::Idle;

    QLabel *m_titleIcon = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QToolButton *m_closeButton = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_settingsButton = nullptr;
    QWidget *m_settings = nullptr;
    QButtonGroup *m_sizes = nullptr;
    QStackedWidget *m_body = nullptr;
    EtiquetasPreview *m_preview = nullptr;
    QWidget *m_footer = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_print = nullptr;
    QWidget *m_printSpinner = nullptr;
};
