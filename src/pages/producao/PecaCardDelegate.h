#pragma once

#include <QStyledItemDelegate>

class Theme;

// Draws one piece card of the production panel from its model row: the stage
// badge, the service type, "ITEM 02", the product, its brand and colour, and
// at the right the button of the next stage (a spinner while it is sent) or
// "Concluído!". The focused card has a thick accent border with a glow. A
// click on the button asks for the piece's advance.
class PecaCardDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit PecaCardDelegate(Theme &theme, QObject *parent = nullptr);

    static constexpr int alturaCartao = 96;
    static constexpr int espaco = 10;
    // The action button, wide enough for the longest verb beside the Enter key cap.
    static constexpr int kButtonWidth = 190;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The turn of the spinners of the pieces being sent, in degrees.
    void setSpinnerAngle(int degrees) { m_spinnerAngle = degrees; }
    // The button of a card drawn in the rectangle (empty when it has none).
    static QRect buttonRect(const QRect &cardRect, const QModelIndex &index);

Q_SIGNALS:
    void avancar(int row);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    Theme &m_theme;
    int m_spinnerAngle = 90;
};
