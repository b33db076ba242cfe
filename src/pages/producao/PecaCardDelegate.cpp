/*
 * Paints each row of the pieces list as a rounded card and turns a left click on its action button
 * into the avancar signal carrying the row. The card's place comes from cardArea, and the button's
 * place comes from buttonRect, which reads the same inset together with the model's
 * ProximaEtapaRole. Both paint and editorEvent call buttonRect, so the button that is drawn and
 * the area that takes clicks always match. Every value shown is read from PecasProducaoModel
 * roles. The spinner angle is the only state set from outside, and the view must repaint for a new
 * angle to show.
 */
#include "pages/producao/PecaCardDelegate.h"

#include "components/StatusTag.h"
#include "pages/producao/PecasProducaoModel.h"
#include "services/Etapas.h"
#include "services/PedidoCodes.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QFontMetrics>
#include <QPainterPath>

namespace {

// Insets the row by 8 px at each side and by half the gap above and below. A 400x106 row at (0,0)
// becomes x 8..391 and y 5..100, which is a card 96 px high with 5 px of gap on each side.
QRect cardArea(const QRect &rect)
{
    return rect.adjusted(8, PecaCardDelegate::espaco / 2, -8, -PecaCardDelegate::espaco / 2);
}

} // namespace

PecaCardDelegate::PecaCardDelegate(Theme &theme, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_theme(theme)
{
}

// Option and index are ignored, so every row has the same height, 96 + 10 = 106 px, and cardArea
// splits the gap evenly above and below each card.
QSize PecaCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {400, alturaCartao + espaco};
}

// It works from the unshrunk card area, so the button keeps its place whether or not the card is
// focused. For the 400x106 row, the right edge 391 gives left 391 - 20 - 190 = 181, and the centre
// y of 52 gives top 30.
QRect PecaCardDelegate::buttonRect(const QRect &cardRect, const QModelIndex &index)
{
    if (index.data(PecasProducaoModel::ProximaEtapaRole).toString().isEmpty())
        return {};
    const QRect card = cardArea(cardRect);
    return {card.right() - 20 - kButtonWidth, card.center().y() - 22, kButtonWidth, 44};
}

void PecaCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool dark = m_theme.isDark();
    const bool focado = index.data(PecasProducaoModel::FocadoRole).toBool();
    QRect card = cardArea(option.rect);
    if (!focado)
        card.adjust(6, 2, -6, -2); // the focused card stands slightly larger
    const QColor primary = m_theme.color(QStringLiteral("primary"));
    if (focado) {
        // Draws three rings from the outside in. Ring 3 has alpha 0.08 and a 6 px pen, ring 2 has
        // 0.16 and 4 px, and ring 1 has 0.24 and 2 px, so the glow grows stronger toward the
        // border.
        for (int ring = 3; ring >= 1; --ring) {
            QColor glow = primary;
            glow.setAlphaF(0.08f * static_cast<float>(4 - ring));
            painter->setPen(QPen(glow, ring * 2.0));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(card.adjusted(-ring, -ring, ring, ring), 12, 12);
        }
    }
    painter->setPen(focado ? QPen(primary, 3) : QPen(m_theme.color(QStringLiteral("border")), 1));
    painter->setBrush(m_theme.color(QStringLiteral("card")));
    painter->drawRoundedRect(card, 10, 10);

    const QString etapa = index.data(PecasProducaoModel::EtapaRole).toString();
    const QString servico = index.data(PecasProducaoModel::TipoServicoRole).toString();
    const QString proxima = index.data(PecasProducaoModel::ProximaEtapaRole).toString();
    const bool avancando = index.data(PecasProducaoModel::AvancandoRole).toBool();
    const QRect button = buttonRect(option.rect, index);
    // The right limit for the name and details text sits 16 px left of the button. When there is
    // no button it sits left of the same slot, so the text never runs under the "Concluído!" box
    // either.
    const int right = (button.isEmpty() ? card.right() - 20 - kButtonWidth : button.left()) - 16;

    // First line: stage badge, service type, item number.
    int x = card.left() + 18;
    const int top = card.top() + 12;
    const StatusTagSpec badge = Etapas::etapaBadge(etapa);
    StatusTag::paint(*painter, {x, top}, badge, option.font, dark);
    // Pills are laid out left to right, and x advances by each pill's width plus 8 px, so the item
    // label starts after whichever pills were drawn.
    x += StatusTag::pillSize(badge, option.font).width() + 8;
    if (!servico.isEmpty()) {
        const StatusTagSpec code{servico, StatusTagSpec::Variant::Info, {}, false};
        StatusTag::paint(*painter, {x, top}, code, option.font, dark);
        x += StatusTag::pillSize(code, option.font).width() + 8;
    }
    QFont small = option.font;
    small.setPixelSize(12);
    small.setWeight(QFont::DemiBold);
    painter->setFont(small);
    painter->setPen(m_theme.color(QStringLiteral("muted-foreground")));
    // The item number is padded to two digits, so 2 becomes "ITEM 02" while 123 stays "ITEM 123",
    // because rightJustified does not truncate by default.
    painter->drawText(QRect(x, top, 120, 22), Qt::AlignLeft | Qt::AlignVCenter,
                      tr("ITEM %1").arg(QString::number(index.data(PecasProducaoModel::ItemRole).toInt())
                                            .rightJustified(2, QLatin1Char('0'))));

    // The product on one line, then brand and colour.
    QFont large = option.font;
    large.setPixelSize(18);
    large.setWeight(QFont::Bold);
    painter->setFont(large);
    painter->setPen(m_theme.color(QStringLiteral("foreground")));
    const QRect nameRect(card.left() + 18, top + 26, right - card.left() - 18, 26);
    // A name too long for the space up to `right` is cut with an ellipsis instead of running into
    // the button.
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(large).elidedText(index.data(PecasProducaoModel::NomeRole).toString(),
                                                     Qt::ElideRight, nameRect.width()));
    // Brand and colour are each added only when present and are joined by three spaces. With
    // neither present the line is drawn blank.
    QStringList details;
    const QString marca = index.data(PecasProducaoModel::MarcaRole).toString();
    const QString cor = index.data(PecasProducaoModel::CorRole).toString();
    if (!marca.isEmpty())
        details << tr("Marca: %1").arg(marca);
    if (!cor.isEmpty())
        details << tr("Cor: %1").arg(PedidoCodes::corPeca(cor));
    QFont detailFont = option.font;
    detailFont.setPixelSize(13);
    painter->setFont(detailFont);
    painter->setPen(m_theme.color(QStringLiteral("muted-foreground")));
    painter->drawText(QRect(card.left() + 18, top + 54, right - card.left() - 18, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      details.join(QStringLiteral("   ")));

    // The action at the right.
    QFont action = option.font;
    action.setPixelSize(15);
    action.setWeight(QFont::DemiBold);
    painter->setFont(action);
    // With no next stage the done box fills the button's slot. It is never clickable, because
    // buttonRect is empty for this piece.
    if (button.isEmpty()) {
        const QRect done(card.right() - 20 - kButtonWidth, card.center().y() - 22, kButtonWidth, 44);
        const QColor green = dark ? QColor(0x34d399) : QColor(0x047857);
        QColor fill = QColor(0x10b981);
        fill.setAlphaF(dark ? 0.15f : 0.12f);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(done, 8, 8);
        painter->setPen(green);
        painter->drawText(done, Qt::AlignCenter, QStringLiteral("✓ ") + tr("Concluído!"));
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(avancando ? m_theme.color(QStringLiteral("muted")) : primary);
        painter->drawRoundedRect(button, 8, 8);
        if (avancando) {
            // A quarter ring: the answer is on its way.
            painter->setPen(QPen(primary, 3, Qt::SolidLine, Qt::RoundCap));
            // drawArc takes sixteenths of a degree. The arc starts at m_spinnerAngle and spans 270
            // degrees, so changing the angle turns it. Clicks are ignored while the advance is
            // pending.
            painter->drawArc(QRect(button.center().x() - 10, button.center().y() - 10, 20, 20), m_spinnerAngle * 16,
                             270 * 16);
        } else {
            const QColor onPrimary = m_theme.color(QStringLiteral("primary-foreground"));
            const QString text = Etapas::getVerboAcaoEtapa(proxima) + QStringLiteral("  →");
            QRect textRect = button.adjusted(12, 0, -12, 0);
            // The key cap's width follows the small font's advance for "Enter" plus 12 px. The
            // text rectangle then stops 8 px before the cap and is left-aligned, while an
            // unfocused card centres its text across the button.
            if (focado) {
                // The Enter key cap at the right, the action's text beside it, never over it.
                const QString key = tr("Enter");
                const int capWidth = QFontMetrics(small).horizontalAdvance(key) + 12;
                const QRect cap(button.right() - 10 - capWidth, button.center().y() - 10, capWidth, 20);
                QColor capFill = onPrimary;
                capFill.setAlphaF(0.2f);
                painter->setPen(Qt::NoPen);
                painter->setBrush(capFill);
                painter->drawRoundedRect(cap, 4, 4);
                painter->setFont(small);
                painter->setPen(onPrimary);
                painter->drawText(cap, Qt::AlignCenter, key);
                textRect.setRight(cap.left() - 8);
                painter->setFont(action);
            }
            painter->setPen(onPrimary);
            painter->drawText(textRect, focado ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter,
                              QFontMetrics(action).elidedText(text, Qt::ElideRight, textRect.width()));
        }
    }
    // Pairs with save() so the fonts, pens and antialiasing set here do not carry over into the
    // view's other painting.
    painter->restore();
}

bool PecaCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    // Only a left-button release inside the button of a piece not already advancing emits avancar
    // and consumes the event. Every other event goes to the base class.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect, index).contains(mouse->position().toPoint()) &&
            !index.data(PecasProducaoModel::AvancandoRole).toBool()) {
            Q_EMIT avancar(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
