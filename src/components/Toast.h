#pragma once

#include <QColor>
#include <QFrame>

class Theme;

// One transient message: an icon and colours by type (success green with a
// check, error red with an alert sign, info blue with an information sign),
// the message and a small close button. The Toaster times it out.
class Toast final : public QFrame
{
    Q_OBJECT

public:
    Toast(const QString &message, const QString &type, Theme &theme, QWidget *parent = nullptr);

    QString message() const;
    // A translucent colour as it looks laid over an opaque one.
    static QColor opaqueOver(const QColor &tint, const QColor &base);

Q_SIGNALS:
    void closeRequested();
};
