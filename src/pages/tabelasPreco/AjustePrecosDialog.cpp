/*
 * Builds a modal dialog in which the user picks a direction (up or down) and a percentage for a
 * batch of prices. Every change to the direction or the percentage ends in refresh(). refresh()
 * restyles the two direction buttons and recomputes the preview totals through
 * PriceAdjustment::preview. Aplicar emits applied with the signed value in hundredths and then
 * accepts. It is enabled only while that value is nonzero. m_increase starts true, so the dialog
 * opens on Aumentar.
 */
#include "pages/tabelasPreco/AjustePrecosDialog.h"

#include "pages/tabelasPreco/PriceAdjustment.h"
#include "pages/tabelasPreco/TabelaProdutosModel.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AjustePrecosDialog::AjustePrecosDialog(QList<Money> prices, QWidget *parent)
    : QDialog(parent)
    , m_prices(std::move(prices))
{
    setObjectName(QStringLiteral("ajustePrecosDialog"));
    // The dialog deletes itself once closed, so its result must be taken from the applied signal,
    // not read from the object afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(tr("Ajustar Preços em Lote"));
    resize(420, 420);
    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(tr("Ajustar Preços em Lote"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    titles->addWidget(title);
    // The count is fixed at construction from the prices handed in.
    auto *count = new QLabel(tr("%1 produtos selecionados").arg(m_prices.size()), this);
    count->setObjectName(QStringLiteral("muted"));
    titles->addWidget(count);
    head->addLayout(titles, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setToolTip(tr("Fechar"));
    // With auto-default off, Enter does not fire this button when it has focus. Only Aplicar keeps
    // auto-default.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);

    auto *direction = new QHBoxLayout;
    m_up = new QPushButton(tr("Aumentar"), this);
    m_up->setObjectName(QStringLiteral("aumentar"));
    m_up->setCheckable(true);
    m_up->setAutoDefault(false);
    // Clicking a checkable button toggles it. Because refresh() then sets both checked states from
    // m_increase, clicking the already chosen button leaves it checked.
    connect(m_up, &QPushButton::clicked, this, [this] { setIncrease(true); });
    direction->addWidget(m_up);
    m_down = new QPushButton(tr("Diminuir"), this);
    m_down->setObjectName(QStringLiteral("diminuir"));
    m_down->setCheckable(true);
    m_down->setAutoDefault(false);
    connect(m_down, &QPushButton::clicked, this, [this] { setIncrease(false); });
    direction->addWidget(m_down);
    layout->addLayout(direction);

    m_label = new QLabel(this);
    layout->addWidget(m_label);
    m_percent = new QDoubleSpinBox(this);
    m_percent->setObjectName(QStringLiteral("porcentagem"));
    // The 0 to 100 range with two decimals matches what hundredthsOf accepts. For example, 12.35
    // becomes 1235.
    m_percent->setRange(0, 100);
    m_percent->setDecimals(2);
    m_percent->setSingleStep(0.5);
    m_percent->setSuffix(QStringLiteral("%"));
    // valueChanged fires for typed values and for the quick buttons, so setPercent needs no
    // refresh of its own.
    connect(m_percent, &QDoubleSpinBox::valueChanged, this, &AjustePrecosDialog::refresh);
    layout->addWidget(m_percent);
    auto *quick = new QHBoxLayout;
    for (const int value : {5, 10, 15, 20}) {
        auto *button = new QPushButton(QStringLiteral("%1%").arg(value), this);
        button->setObjectName(QStringLiteral("rapido%1").arg(value));
        button->setAutoDefault(false);
        // value is captured by copy, so each button keeps its own percentage.
        connect(button, &QPushButton::clicked, this, [this, value] { setPercent(value); });
        quick->addWidget(button);
    }
    layout->addLayout(quick);

    auto *preview = new QFormLayout;
    m_current = new QLabel(this);
    m_current->setObjectName(QStringLiteral("totalAtual"));
    preview->addRow(tr("Preço Total Atual:"), m_current);
    m_differenceLabel = new QLabel(this);
    m_difference = new QLabel(this);
    m_difference->setObjectName(QStringLiteral("diferenca"));
    preview->addRow(m_differenceLabel, m_difference);
    m_next = new QLabel(this);
    m_next->setObjectName(QStringLiteral("novoTotal"));
    m_next->setStyleSheet(QStringLiteral("font-weight: 700;"));
    preview->addRow(tr("Novo Total:"), m_next);
    layout->addLayout(preview);
    layout->addStretch();

    auto *footer = new QHBoxLayout;
    footer->addStretch();
    auto *cancel = new QPushButton(tr("Cancelar"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    m_apply = new QPushButton(tr("Aplicar"), this);
    m_apply->setObjectName(QStringLiteral("aplicarAjuste"));
    m_apply->setProperty("variant", QStringLiteral("primary"));
    // The signal goes out before accept(), while every widget still exists.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        Q_EMIT applied(signedHundredths());
        accept();
    });
    footer->addWidget(m_apply);
    layout->addLayout(footer);
    // refresh() runs once at the end, after every widget it touches exists, so the labels and
    // checked states are filled before the dialog is first shown.
    refresh();
}

int AjustePrecosDialog::signedHundredths() const
{
    // For example, 10 % down gives hundredthsOf(10.0) = 1000, returned as -1000.
    const int magnitude = PriceAdjustment::hundredthsOf(m_percent->value());
    return m_increase ? magnitude : -magnitude;
}

void AjustePrecosDialog::setIncrease(bool increase)
{
    m_increase = increase;
    refresh();
}

void AjustePrecosDialog::setPercent(double percent)
{
    m_percent->setValue(percent);
}

void AjustePrecosDialog::refresh()
{
    m_up->setChecked(m_increase);
    m_down->setChecked(!m_increase);
    // The chosen direction stands out: green up, red down.
    m_up->setStyleSheet(m_increase ? QStringLiteral("border: 2px solid #16a34a; color: #16a34a; font-weight: 700;")
                                   : QString());
    m_down->setStyleSheet(!m_increase ? QStringLiteral("border: 2px solid #dc2626; color: #dc2626; font-weight: 700;")
                                      : QString());
    // Reads, for example, "Porcentagem (+)".
    m_label->setText(tr("Porcentagem (") + (m_increase ? u'+' : u'-') + u')');
    const PriceAdjustment::Preview preview = PriceAdjustment::preview(m_prices, signedHundredths());
    m_current->setText(TabelaProdutosModel::moneyText(preview.current));
    m_differenceLabel->setText((m_increase ? tr("Aumento") : tr("Redução")) + u':');
    // Only a non-negative difference gets the leading "+", so a zero difference shows as "+ R$ "
    // followed by its text.
    m_difference->setText(preview.difference.isNegative()
                              ? QStringLiteral(" R$ ") + preview.difference.toDecimalText()
                              : QStringLiteral("+ R$ ") + preview.difference.toDecimalText());
    m_next->setText(TabelaProdutosModel::moneyText(preview.next));
    // At 0 %, or with a value hundredthsOf rejects, nothing would change, so Aplicar is disabled.
    m_apply->setEnabled(signedHundredths() != 0);
}
