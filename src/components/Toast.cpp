/*
 * Builds a fixed-width, 360-pixel message card coloured by type. "success" maps to the Success
 * variant and a check icon, "error" to Danger and an alert icon, and anything else to Info. The
 * palette for the current theme supplies the colours, which a stylesheet applies once in the
 * constructor, so a later theme change does not restyle an existing toast. The close button only
 * emits closeRequested, and removing the toast is left to whoever listens.
 */
#include "components/Toast.h"

#include "components/StatusTagPalette.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

// Blends each channel by the tint's alpha, and the result is opaque. For example, red 1.0 at alpha
// 0.12 over red 0.0 gives 0.12.
QColor Toast::opaqueOver(const QColor &tint, const QColor &base)
{
    const float alpha = tint.alphaF();
    const auto mix = [alpha](float top, float bottom) { return top * alpha + bottom * (1.0f - alpha); };
    return QColor::fromRgbF(mix(tint.redF(), base.redF()), mix(tint.greenF(), base.greenF()),
                            mix(tint.blueF(), base.blueF()));
}

Toast::Toast(const QString &message, const QString &type, Theme &theme, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("toast"));
    // The type is also a dynamic property that stylesheet attribute selectors can match.
    setProperty("type", type);
    // Asks the style to paint the stylesheet background and border for this frame.
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(360);
    const auto variant = type == QLatin1String("success") ? StatusTagSpec::Variant::Success
                         : type == QLatin1String("error") ? StatusTagSpec::Variant::Danger
                                                          : StatusTagSpec::Variant::Info;
    const QString iconName = type == QLatin1String("success") ? QStringLiteral("circle-check")
                             : type == QLatin1String("error") ? QStringLiteral("circle-alert")
                                                              : QStringLiteral("info");
    const StatusTagPalette::Colors colors = StatusTagPalette::colors(variant, theme.isDark());
    // The type's tint laid over the popover colour, so that nothing behind
    // the toast shows through it.
    setStyleSheet(QStringLiteral("QFrame#toast { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                 " QFrame#toast QLabel { color: %3; background: transparent; }"
                                 " QToolButton#toastClose { background: transparent; border: none; padding: 0; }"
                                 " QToolButton#toastClose:hover { background: %4; }")
                      .arg(opaqueOver(colors.background, theme.color(QStringLiteral("popover"))).name(),
                           colors.mark.name(), colors.text.name(), colors.ring.name(QColor::HexArgb)));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 8, 10);
    auto *icon = new QLabel(this);
    icon->setPixmap(SvgIcons::pixmap(iconName, colors.mark, 18));
    // AlignTop keeps the icon, and later the close button, level with the first line when the
    // message wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("toastMessage"));
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("toastClose"));
    close->setToolTip(tr("Fechar"));
    close->setFixedSize(24, 24);
    close->setIconSize(QSize(14, 14));
    close->setIcon(SvgIcons::icon(QStringLiteral("x"), colors.text, 14));
    connect(close, &QToolButton::clicked, this, &Toast::closeRequested);
    layout->addWidget(close, 0, Qt::AlignTop);
}

QString Toast::message() const
{
    // Looks the label up by the object name given above.
    return findChild<QLabel *>(QStringLiteral("toastMessage"))->text();
}
