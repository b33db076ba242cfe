#pragma once

#include <QFrame>

#include <QStringList>

// "Atalhos de Teclado": every shortcut of the program, by section. Closed by
// "?", Esc, its button or a click outside.
class ShortcutsDialog final : public QFrame
{
    Q_OBJECT

public:
    explicit ShortcutsDialog(const QStringList &visiblePages, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
