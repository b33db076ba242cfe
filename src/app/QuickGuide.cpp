/*
 * Builds a small pop-up of the most used shortcuts, each label set beside its key caps from
 * KeyCaps::row, with a close button and a last line pointing to the full guide. As a Qt::Popup it
 * also closes on a click outside, and it deletes itself when closed.
 */
#include "app/QuickGuide.h"

#include "ui/KeyCaps.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

QuickGuide::QuickGuide(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("quickGuide"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The outside click that closes the pop-up is not replayed to the widget under it, so pressing
    // the guide button to close the guide does not reopen it at once.
    setAttribute(Qt::WA_NoMouseReplay);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(tr("Guia Rápido"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    top->addWidget(title, 1);
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("✕"));
    close->setToolTip(tr("Fechar"));
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    top->addWidget(close);
    layout->addLayout(top);

    const QList<std::pair<QString, QStringList>> rows{
        {tr("Trocar Abas"), {QStringLiteral("[Ctrl + Tab]")}},
        {tr("Navegar Menu"), {QStringLiteral("[Ctrl + 1..9]")}},
        {tr("Navegar Listas"), {QStringLiteral("[↑]"), QStringLiteral("[↓]")}},
        {tr("Visualizar / Ação"), {QStringLiteral("[Enter]")}},
        {tr("Ações da Linha"), {QStringLiteral("[Menu]"), tr("ou"), QStringLiteral("[Shift + F10]")}},
        {tr("Formulário Novo"), {QStringLiteral("[Alt + N]")}},
        {tr("Cobrança Rápida"), {QStringLiteral("[F2]")}},
    };
    for (const auto &[text, keys] : rows) {
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(text, this);
        // Only the row whose first key is "[F2]" gets the "highlight" object name, which style
        // sheets can match.
        if (keys.constFirst() == QLatin1String("[F2]"))
            label->setObjectName(QStringLiteral("highlight"));
        row->addWidget(label, 1);
        row->addLayout(KeyCaps::row(this, keys));
        layout->addLayout(row);
    }
    layout->addLayout(KeyCaps::row(this, {tr("Pressione"), QStringLiteral("[Shift]"), QStringLiteral("+"),
                                          QStringLiteral("[?]"), tr("para ver o guia completo.")}));
}
