#pragma once

#include <QLabel>

class Theme;

// A one-line label with an embedded icon before or after its text, drawn in a
// colour of the theme and drawn again when the theme changes. It keeps the
// label's text, styling and size rules, so a chip or a title stays one label.
class IconLabel final : public QLabel
{
    Q_OBJECT

public:
    enum class Side { Before, After };

    IconLabel(Theme &theme, const QString &icon, const QString &colorName, Side side = Side::Before,
              QWidget *parent = nullptr);

    void setIcon(const QString &icon);
    QString icon() const { return m_icon; }
    // The icon's side length, the font's height unless set.
    void setIconSize(int size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int iconSize() const;
    int gap() const;
    void updateIndent();

    Theme &m_theme;
    QString m_icon;
    QString m_colorName;
    Side m_side;
    int m_iconSize = 0;
};
