/*
 * Draws one checklist row in a layout fixed per delegate by Estilo, reading the item number, name,
 * colour, SKU, stage and highlight from ChecklistModel's roles. Checked rows strike out their text
 * and show a tick. Pending rows show the SKU at the right. In-production rows use two lines, with
 * the stage opposite the item number.
 */
#include "pages/producao/ChecklistDelegate.h"

#include "pages/producao/ChecklistModel.h"
#include "ui/Theme.h"

#include <QPainter>

ChecklistDelegate::ChecklistDelegate(Theme &theme, Estilo estilo, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_theme(theme)
    , m_estilo(estilo)
{
}

QSize ChecklistDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The in-production layout is taller because it draws two lines, in the top and bottom halves
    // of the box.
    return m_estilo == Estilo::EmProducao ? QSize(220, 52) : QSize(300, 42);
}

void ChecklistDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool dark = m_theme.isDark();
    // The 2px inset on every side leaves a gap between neighbouring rows.
    const QRect box = option.rect.adjusted(2, 2, -2, -2);
    const bool destaque = index.data(ChecklistModel::DestaqueRole).toBool();
    QColor fill = m_theme.color(QStringLiteral("muted"));
    // The highlighted entry gets its own fill, which differs between the dark and light themes.
    if (destaque)
        fill = dark ? QColor(16, 185, 129, 70) : QColor(0xd1fae5);
    // In production the fill, highlighted or not, is drawn at 60% opacity.
    if (m_estilo == Estilo::EmProducao)
        fill.setAlphaF(0.6f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(box, 6, 6);

    const QColor text = m_theme.color(m_estilo == Estilo::EmProducao ? QStringLiteral("muted-foreground")
                                                                      : QStringLiteral("foreground"));
    const QColor muted = m_theme.color(QStringLiteral("muted-foreground"));
    QFont bold = option.font;
    bold.setWeight(QFont::Bold);
    bold.setStrikeOut(m_estilo == Estilo::Conferido);
    QFont normal = option.font;
    normal.setStrikeOut(m_estilo == Estilo::Conferido);
    const QString item = index.data(ChecklistModel::ItemRole).toString();
    const QString cor = index.data(ChecklistModel::CorRole).toString();
    QString nome = index.data().toString();
    // Only pending rows add the colour: "Camisa" with cor "Azul" shows "Camisa (Azul)".
    if (!cor.isEmpty() && m_estilo == Estilo::Pendente)
        nome += QStringLiteral(" (%1)").arg(cor);

    if (m_estilo == Estilo::EmProducao) {
        painter->setFont(bold);
        painter->setPen(text);
        const QRect top = box.adjusted(10, 6, -10, -box.height() / 2);
        painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter, item);
        painter->drawText(top, Qt::AlignRight | Qt::AlignVCenter, index.data(ChecklistModel::EtapaRole).toString());
        painter->setFont(normal);
        const QRect bottom = box.adjusted(10, box.height() / 2, -10, -6);
        painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(normal).elidedText(nome, Qt::ElideRight, bottom.width()));
        // This layout finishes here, so it restores the painter before the early return to keep
        // save/restore balanced.
        painter->restore();
        return;
    }
    painter->setFont(bold);
    painter->setPen(m_estilo == Estilo::Conferido ? muted : text);
    painter->drawText(box.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, item);
    // right is the right edge of the space still free; the SKU or the tick claims room from it.
    int right = box.right() - 10;
    if (m_estilo == Estilo::Pendente) {
        QFont small = option.font;
        small.setPixelSize(12);
        painter->setFont(small);
        painter->setPen(muted);
        const QString sku = index.data(ChecklistModel::SkuRole).toString();
        const int width = QFontMetrics(small).horizontalAdvance(sku);
        painter->drawText(QRect(right - width, box.top(), width, box.height()), Qt::AlignVCenter, sku);
        // For example, in a 300px cell the box starts at x=2 with width 296, so right starts at
        // 287. A SKU 70px wide then takes 217–287, and right becomes 205.
        right -= width + 12;
    } else {
        painter->setPen(dark ? QColor(0x34d399) : QColor(0x059669));
        painter->setFont(bold);
        painter->drawText(QRect(right - 20, box.top(), 20, box.height()), Qt::AlignCenter, QStringLiteral("✓"));
        right -= 28;
    }
    painter->setFont(normal);
    painter->setPen(m_estilo == Estilo::Conferido ? muted : text);
    // The name starts 46px in, past the item number, and ends at right. Continuing the example, it
    // spans 48 to 205 (157px), and a longer name is elided.
    const QRect nameRect(box.left() + 46, box.top(), right - box.left() - 46, box.height());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(normal).elidedText(nome, Qt::ElideRight, nameRect.width()));
    painter->restore();
}
