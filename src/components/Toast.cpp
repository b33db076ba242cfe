#include "components/Toast.h"

#include "components/StatusTagPalette.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

Toast::Toast(const QString &message, const QString &type, Theme &theme, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("toast"));
    setProperty("type", type);
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(360);
    const auto variant = type == QLatin1String("success") ? StatusTagSpec::Variant::Success
                         : type == QLatin1String("error") ? StatusTagSpec::Variant::Danger
                                                          : StatusTagSpec::Variant::Info;
    const QString iconName = type == QLatin1String("success") ? QStringLiteral("circle-check")
                             : type == QLatin1String("error") ? QStringLiteral("circle-alert")
                                                              : QStringLiteral("info");
    const StatusTagPalette::Colors colors = StatusTagPalette::colors(variant, theme.isDark());
    // The type's hue, over the card so that a translucent tint stays readable.
    setStyleSheet(QStringLiteral("QFrame#toast { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                 " QFrame#toast QLabel { color: %3; }")
                      .arg(colors.background.name(QColor::HexArgb), colors.mark.name(), colors.text.name()));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 8, 10);
    auto *icon = new QLabel(this);
    icon->setPixmap(SvgIcons::pixmap(iconName, colors.mark, 18));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("toastMessage"));
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("toastClose"));
    close->setToolTip(tr("Fechar"));
    close->setIcon(SvgIcons::icon(QStringLiteral("x"), colors.text, 14));
    connect(close, &QToolButton::clicked, this, &Toast::closeRequested);
    layout->addWidget(close, 0, Qt::AlignTop);
}

QString Toast::message() const
{
    return findChild<QLabel *>(QStringLiteral("toastMessage"))->text();
}
