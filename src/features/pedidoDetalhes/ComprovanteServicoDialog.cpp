/*
 * Shows an order's service receipt as HTML, and prints it or saves it as a PDF. The constructor
 * builds the window and renders the preview with an empty company record. It then starts
 * loadCompany, which re-renders the preview once the company settings arrive. print and saveAsPdf
 * each build a fresh ServiceReceipt from the order and the company record, and send its HTML
 * through ReceiptPrinter. The State value drives the print button, the status line and the
 * stateChanged signal, always through setState.
 */
#include "features/pedidoDetalhes/ComprovanteServicoDialog.h"

#include "features/pedidoDetalhes/ServiceReceipt.h"
#include "services/EmpresaConfigService.h"
#include "services/PedidoCodes.h"
#include "ui/DialogBackdrop.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcReceipt, "spinwell.receipt")

ComprovanteServicoDialog::ComprovanteServicoDialog(Pedido pedido, EmpresaConfigService &empresaConfig,
                                                   Theme &theme, QWidget *parent)
    : QDialog(parent)
    , m_pedido(std::move(pedido))
    , m_destination(PrintDestinations::systemDialog(tr("Impressão de Comprovante")))
    , m_chooseFile([](QWidget *owner) {
        // A cancelled dialog yields an empty path, which saveAsPdf treats as nothing saved.
        return QFileDialog::getSaveFileName(owner, tr("Salvar comprovante"), QString(), tr("PDF (*.pdf)"));
    })
    , m_schedule([](int delayMs, QObject *context, std::function<void()> callback) {
        // With a context object, the callback is dropped if the dialog is destroyed before the
        // timer fires.
        QTimer::singleShot(delayMs, context, std::move(callback));
    })
    , m_now([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("comprovanteDialog"));
    setModal(true);
    DialogBackdrop::closeOnPress(this);
    setWindowTitle(tr("Comprovante de Serviço"));
    resize(520, 680);

    auto *root = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(SvgIcons::pixmap(QStringLiteral("receipt"), QColor(QStringLiteral("#16a34a")), 26));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(tr("Comprovante de Serviço"));
    title->setObjectName(QStringLiteral("cardValue"));
    titles->addWidget(title);
    auto *subtitle = new QLabel(tr("ROL %1 • %2").arg(PedidoCodes::rolPadded(m_pedido.rol), m_pedido.nomeCliente));
    subtitle->setObjectName(QStringLiteral("muted"));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *close = new QPushButton(SvgIcons::icon(QStringLiteral("x"), theme.color(QStringLiteral("foreground"))), {});
    close->setFlat(true);
    close->setToolTip(tr("Fechar"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    root->addLayout(header);

    m_preview = new QTextBrowser;
    m_preview->setObjectName(QStringLiteral("receiptPreview"));
    m_preview->setStyleSheet(QStringLiteral("QTextBrowser { background:white; color:black; }"));
    root->addWidget(m_preview, 1);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("printStatus"));
    m_status->hide();
    root->addWidget(m_status);

    auto *footer = new QHBoxLayout;
    // The total is computed once, from the order with an empty company record. It is not refreshed
    // when the company loads.
    auto *total = new QLabel(tr("Total: %1").arg(ServiceReceipt(m_pedido, {}).total().toString()));
    total->setObjectName(QStringLiteral("cardValue"));
    footer->addWidget(total);
    footer->addStretch();
    const QColor foreground = theme.color(QStringLiteral("foreground"));
    m_savePdf = new QPushButton(SvgIcons::icon(QStringLiteral("file-down"), foreground), tr("Salvar PDF"));
    m_savePdf->setObjectName(QStringLiteral("saveReceiptPdf"));
    connect(m_savePdf, &QPushButton::clicked, this, &ComprovanteServicoDialog::saveAsPdf);
    footer->addWidget(m_savePdf);
    m_print = new QPushButton(SvgIcons::icon(QStringLiteral("printer"), theme.color(QStringLiteral("primary-foreground"))),
                              tr("Imprimir Comprovante"));
    m_print->setObjectName(QStringLiteral("printReceipt"));
    m_print->setProperty("variant", QStringLiteral("primary"));
    connect(m_print, &QPushButton::clicked, this, &ComprovanteServicoDialog::print);
    footer->addWidget(m_print);
    root->addLayout(footer);

    // The preview is shown at once, without company details, and is replaced when loadCompany
    // finishes.
    m_preview->setHtml(previewHtml());
    // The returned task is not awaited here; the constructor does not wait for the company
    // settings.
    loadCompany(empresaConfig);
}

ComprovanteServicoDialog::~ComprovanteServicoDialog() = default;

QCoro::Task<> ComprovanteServicoDialog::loadCompany(EmpresaConfigService &service)
{
    // Guards against the dialog being deleted while the request is pending, in which case nothing
    // is written.
    QPointer<ComprovanteServicoDialog> self(this);
    // Never fails: without settings the record is empty and the header reads LAVANDERIA.
    const EmpresaConfig empresa = co_await service.get();
    if (!self)
        co_return;
    m_empresa = empresa;
    // Lets callers know when the preview includes the company details.
    m_companyLoaded = true;
    m_preview->setHtml(previewHtml());
}

QString ComprovanteServicoDialog::previewHtml() const
{
    return ServiceReceipt(m_pedido, m_empresa).html(ServiceReceipt::Kind::Preview, m_now());
}

void ComprovanteServicoDialog::setState(State state)
{
    m_state = state;
    m_print->setEnabled(state != State::Printing);
    m_print->setText(state == State::Printing ? tr("Imprimindo...") : tr("Imprimir Comprovante"));
    // The status line is hidden in Idle and Printing. Its text and colour change only for Success
    // and Error.
    m_status->setVisible(state == State::Success || state == State::Error);
    if (state == State::Success) {
        m_status->setText(tr("Comprovante enviado para impressão!"));
        m_status->setStyleSheet(QStringLiteral("color:#16a34a;"));
    } else if (state == State::Error) {
        m_status->setText(tr("Erro ao imprimir. Tente novamente."));
        m_status->setStyleSheet(QStringLiteral("color:#dc2626;"));
    }
    Q_EMIT stateChanged(state);
}

void ComprovanteServicoDialog::print()
{
    // Ignores a second click while a print is pending.
    if (m_state == State::Printing)
        return;
    setState(State::Printing);
    const ServiceReceipt receipt(m_pedido, m_empresa);
    // The HTML and its timestamp are fixed at the click and captured by value, so a later clock
    // value does not change what prints.
    const QString html = receipt.html(ServiceReceipt::Kind::Printed, m_now());
    // A moment for the window to settle before the system dialog takes over.
    m_schedule(500, this, [this, html, title = receipt.title()] {
        const PrintOutcome outcome = ReceiptPrinter::print(html, title, m_destination, this);
        // A cancelled dialog returns to Idle without any message.
        if (outcome == PrintOutcome::Cancelled) {
            setState(State::Idle);
            return;
        }
        if (outcome == PrintOutcome::Failed) {
            qCWarning(lcReceipt) << "Erro ao imprimir:" << title;
            setState(State::Error);
            return;
        }
        setState(State::Success);
        // Clears the success message after 3 s, but only if nothing has changed the state since.
        m_schedule(3000, this, [this] {
            if (m_state == State::Success)
                setState(State::Idle);
        });
    });
}

bool ComprovanteServicoDialog::saveAsPdf()
{
    QString path = m_chooseFile(this);
    if (path.isEmpty())
        return false;
    // The check ignores case, so "recibo.PDF" is kept as it is and "recibo" becomes "recibo.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const ServiceReceipt receipt(m_pedido, m_empresa);
    // Saving always uses a PDF-file destination, never m_destination. It never enters Printing,
    // and it changes the state only on failure.
    const bool saved = ReceiptPrinter::print(receipt.html(ServiceReceipt::Kind::Printed, m_now()), receipt.title(),
                                             PrintDestinations::pdfFile(path), this) == PrintOutcome::Printed;
    if (!saved) {
        qCWarning(lcReceipt) << "Erro ao salvar PDF:" << path;
        setState(State::Error);
    }
    return saved;
}
