#pragma once

#include "features/pedidoDetalhes/ReceiptPrinter.h"
#include "services/EmpresaConfig.h"
#include "services/Pedido.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDialog>

#include <functional>

class EmpresaConfigService;
class QLabel;
class QPushButton;
class QTextBrowser;
class Theme;

// The service receipt of an order: a preview headed with the company's
// details, printing through the system print dialog, and saving as PDF.
class ComprovanteServicoDialog final : public QDialog
{
    Q_OBJECT

public:
    enum class State { Idle, Printing, Success, Error };
    using Scheduler = std::function<void(int delayMs, QObject *context, std::function<void()> callback)>;
    using FileChooser = std::function<QString(QWidget *parent)>;
    using Clock = std::function<QDateTime()>;

    ComprovanteServicoDialog(Pedido pedido, EmpresaConfigService &empresaConfig, Theme &theme,
                             QWidget *parent = nullptr);
    ~ComprovanteServicoDialog() override;

    // Seams: where prints go, the file a PDF is saved to, timers and the time.
    void setDestination(PrintDestination destination) { m_destination = std::move(destination); }
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setScheduler(Scheduler scheduler) { m_schedule = std::move(scheduler); }
    void setClock(Clock clock) { m_now = std::move(clock); }

    State state() const { return m_state; }
    bool companyLoaded() const { return m_companyLoaded; }
    QString previewHtml() const;
    void print();
    // Saves the printed document as a PDF where the user chooses; false when
    // nothing was saved.
    bool saveAsPdf();

Q_SIGNALS:
    void stateChanged(State state);

private:
    QCoro::Task<> loadCompany(EmpresaConfigService &service);
    void setState(State state);

    Pedido m_pedido;
    EmpresaConfig m_empresa;
    bool m_companyLoaded = false;
    State m_state = State::Idle;
    PrintDestination m_destination;
    FileChooser m_chooseFile;
    Scheduler m_schedule;
    Clock m_now;
    QTextBrowser *m_preview;
    QLabel *m_status;
    QPushButton *m_print;
    QPushButton *m_savePdf;
};
