#pragma once

#include "components/StatusTagSpec.h"

#include <QWidget>

class QPainter;
class Theme;

// A fully rounded pill: small medium-weight text, a thin inset ring and, before
// the label, the icon in the variant's hue or a 6-pixel dot. Redrawn when the
// theme changes. Grids paint the same pill through paint().
class StatusTag final : public QWidget
{
    Q_OBJECT

public:
    StatusTag(const StatusTagSpec &spec, Theme &theme, QWidget *parent = nullptr);

    const StatusTagSpec &spec() const { return m_spec; }
    void setSpec(const StatusTagSpec &spec);
    QSize sizeHint() const override;

    static QSize pillSize(const StatusTagSpec &spec, const QFont &font);
    // Paints the pill with its top left corner at the origin given.
    static void paint(QPainter &painter, const QPoint &origin, const StatusTagSpec &spec, const QFont &font, bool dark);
    static QFont pillFont(const QFont &base);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StatusTagSpec m_spec;
    Theme &m_theme;
};
