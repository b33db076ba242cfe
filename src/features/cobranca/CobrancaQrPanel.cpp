/*
 * Shows the PIX step of a charge: the QR image and the amount, read from the flow's current
 * charge, a button that copies the PIX code, and a way over to manual confirmation. The
 * constructor builds the layout once. refresh, called on each flow change, updates only what
 * depends on the charge and the amount, and copyPixCode gives brief feedback on the button itself.
 */
#include "features/cobranca/CobrancaQrPanel.h"

#include "components/CustomSelect.h"
#include "components/PhotoWithPlaceholder.h"
#include "components/StatusTag.h"
#include "features/cobranca/CobrancaFlow.h"
#include "features/cobranca/CobrancaKit.h"
#include "services/StatusPagamento.h"
#include "ui/Spinner.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

CobrancaQrPanel::CobrancaQrPanel(CobrancaFlow &flow, Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_theme(theme)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(tr("Escaneie o QR Code"), this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addWidget(heading);
    // A white backing behind the QR image, whatever the theme colours are.
    auto *white = new QFrame(this);
    white->setStyleSheet(QStringLiteral("background: white; border-radius: 8px;"));
    auto *whiteLayout = new QVBoxLayout(white);
    m_qrImage = new PhotoWithPlaceholder(m_theme, QSize(192, 192), white);
    m_qrImage->setObjectName(QStringLiteral("qrCodePix"));
    m_qrImage->setAccessibleDescription(tr("QR Code PIX"));
    whiteLayout->addWidget(m_qrImage, 0, Qt::AlignCenter);
    layout->addWidget(white, 0, Qt::AlignCenter);
    m_qrAmount = CobrancaKit::largeAmount(this, QStringLiteral("qrAmount"));
    layout->addWidget(m_qrAmount);
    m_copy = new QPushButton(tr("Copiar código PIX"), this);
    m_copy->setObjectName(QStringLiteral("copiarPix"));
    m_copy->setAutoDefault(false);
    m_copy->setIcon(SvgIcons::icon(QStringLiteral("copy"), m_theme.color(QStringLiteral("foreground"))));
    connect(m_copy, &QPushButton::clicked, this, &CobrancaQrPanel::copyPixCode);
    layout->addWidget(m_copy);
    auto *waiting = new QHBoxLayout;
    auto *clock = new QLabel(this);
    clock->setPixmap(
        SvgIcons::pixmap(QStringLiteral("clock"), m_theme.color(QStringLiteral("muted-foreground")), 16));
    waiting->addStretch();
    waiting->addWidget(clock);
    waiting->addWidget(new QLabel(tr("Aguardando confirmação do pagamento..."), this));
    waiting->addStretch();
    layout->addLayout(waiting);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    layout->addWidget(rule);
    layout->addWidget(new QLabel(tr("Já recebeu o PIX? Confirme manualmente:"), this));
    auto *manual = new QPushButton(tr("Confirmar Recebimento Manual"), this);
    manual->setObjectName(QStringLiteral("confirmarManualPix"));
    manual->setAutoDefault(false);
    // Hands over to the flow's manual confirmation screen, for a PIX the customer has already
    // paid.
    connect(manual, &QPushButton::clicked, &m_flow, &CobrancaFlow::showManualConfirmation);
    layout->addWidget(manual);
}

void CobrancaQrPanel::refresh()
{
    // With no charge yet, the image and the copy button keep their last state and only the amount
    // is updated.
    if (m_flow.charge()) {
        const QString source = m_flow.charge()->qrCode.value_or(QString());
        // The last source is kept as a widget property, so the image reloads only when the
        // charge's QR code changes, not on every refresh.
        if (m_qrImage->property("source").toString() != source) {
            m_qrImage->setProperty("source", source);
            m_qrImage->setSource(source);
        }
        // Copy is offered only when the charge has a non-empty PIX code text.
        m_copy->setVisible(!m_flow.charge()->qrCodeTexto.value_or(QString()).isEmpty());
    }
    m_qrAmount->setText(m_flow.amount().toString());
}

void CobrancaQrPanel::copyPixCode()
{
    // Guarded as well, because visibility alone does not cover a click made before any charge
    // exists.
    if (!m_flow.charge() || !m_flow.charge()->qrCodeTexto)
        return;
    QGuiApplication::clipboard()->setText(*m_flow.charge()->qrCodeTexto);
    m_copy->setText(tr("Copiado!"));
    m_copy->setIcon(SvgIcons::icon(QStringLiteral("check"), QColor(QStringLiteral("#16a34a"))));
    // After two seconds the label and icon go back; with the button as the context, the call is
    // dropped if the button is deleted first.
    QTimer::singleShot(2000, m_copy, [this] {
        m_copy->setText(tr("Copiar código PIX"));
        m_copy->setIcon(SvgIcons::icon(QStringLiteral("copy"), m_theme.color(QStringLiteral("foreground"))));
    });
}
