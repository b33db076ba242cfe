#pragma once

#include "components/SelectOption.h"

#include <QPointer>
#include <QPushButton>

class QFontMetrics;
class SelectPopup;
class Theme;

// A drop-down: a button showing the chosen option's icon and label (or the
// muted placeholder) and a chevron that turns over while the list is open.
// With the focus on the button, Enter or Space open the list and the arrows
// change the value directly. The open list floats over the window below the
// button, or above it when there is more room there, and stays inside the
// boundary widget (or the window, 8 pixels in). valueChosen is emitted only
// when the user changes the value.
class CustomSelect final : public QPushButton
{
    Q_OBJECT

public:
    explicit CustomSelect(Theme &theme, QWidget *parent = nullptr);
    ~CustomSelect() override;

    void setOptions(const SelectOptions &options);
    const SelectOptions &options() const { return m_options; }
    void setValue(const QString &value);
    const QString &value() const { return m_value; }
    void setPlaceholder(const QString &placeholder);
    void setCompact(bool compact);
    // The width that shows the longest option whole on the button, with its
    // icon and the chevron.
    int wholeLabelWidth() const;
    // The area the open list must stay in; the window when none.
    void setBoundary(QWidget *boundary) { m_boundary = boundary; }

    bool isOpen() const;
    void open();
    void close();
    // The open list, for tests and styling; null while closed.
    SelectPopup *popup() const;

Q_SIGNALS:
    void valueChosen(const QString &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(const QString &value, bool closeList);
    void refresh();
    void place();
    // The widest option's text and icon in the open list.
    int widestOption(const QFontMetrics &metrics) const;

    Theme &m_theme;
    SelectOptions m_options;
    QString m_value;
    QString m_placeholder;
    QPointer<QWidget> m_boundary;
    QPointer<SelectPopup> m_popup;
};
