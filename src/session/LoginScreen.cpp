/*
 * Builds the sign-in screen from a brand panel and a form panel side by side, with a busy overlay
 * laid over the form panel. Submitting validates the fields through LoginForm, shows one message
 * under each bad field and, when all pass, starts a sign-in coroutine on AuthStore. The store's
 * changed signal drives refresh, which disables the inputs, shows the overlay and puts the store's
 * error in the alert box. Editing any field clears that field's message and the store's error.
 * Theme changes repaint every icon through refreshIcons.
 */
#include "session/LoginScreen.h"

#include "api/ApiError.h"
#include "platform/AppResources.h"
#include "session/AuthStore.h"
#include "session/LoginForm.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"
#include "ui/ThemeStore.h"

#include <QAction>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

LoginScreen::LoginScreen(AuthStore &store, Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_theme(theme)
{
    setObjectName(QStringLiteral("loginScreen"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch factors 3 and 2 give the brand panel three fifths of the width and the form two
    // fifths.
    layout->addWidget(createBrandPanel(), 3);
    layout->addWidget(createFormPanel(), 2);

    // The overlay is a child of the form panel, so it covers only the form. It can be made only
    // here, because createFormPanel must first set m_formPanel.
    m_busyLayer = new QWidget(m_formPanel);
    m_busyLayer->setObjectName(QStringLiteral("busyLayer"));
    m_busyLayer->setAttribute(Qt::WA_StyledBackground);
    m_busyLayer->hide();

    // Both refreshes run once at construction so the enabled state matches the store and the
    // actions, created with empty icons, get their first icons.
    connect(&m_store, &AuthStore::changed, this, &LoginScreen::refresh);
    connect(&m_theme, &Theme::changed, this, &LoginScreen::refreshIcons);
    refresh();
    refreshIcons();
}

QWidget *LoginScreen::createBrandPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("loginBrand"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(56, 48, 56, 32);

    auto *brand = new QHBoxLayout;
    auto *logo = new QLabel(panel);
    // The logo is the window icon drawn at 48 by 48 pixels.
    logo->setPixmap(AppResources::windowIcon().pixmap(48, 48));
    brand->addWidget(logo);
    auto *name = new QLabel(QStringLiteral("SpinWell"), panel);
    name->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 700;"));
    brand->addWidget(name);
    brand->addStretch();
    layout->addLayout(brand);
    layout->addStretch();

    auto *heading = new QLabel(tr("Gerencie sua lavanderia de forma simples"), panel);
    heading->setObjectName(QStringLiteral("brandHeading"));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto *text =
        new QLabel(tr("Pedidos, clientes, pagamentos e relatórios — tudo em um só lugar. Organize suas "
                      "operações e acompanhe resultados em tempo real."),
                   panel);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto *highlights = new QHBoxLayout;
    // Each title and subtitle pair becomes a column of a bold line over a plain one.
    for (const auto &[title, subtitle] :
         {std::pair(tr("Pedidos"), tr("Controle total")), std::pair(tr("Financeiro"), tr("Visão clara"))}) {
        auto *box = new QVBoxLayout;
        auto *top = new QLabel(title, panel);
        top->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
        box->addWidget(top);
        box->addWidget(new QLabel(subtitle, panel));
        highlights->addLayout(box);
    }
    highlights->addStretch();
    layout->addSpacing(24);
    layout->addLayout(highlights);
    layout->addStretch();
    // The year comes from the date at construction, so it stays the same while the screen is open.
    layout->addWidget(
        new QLabel(QStringLiteral("© %1 SpinWell v1.0").arg(QDate::currentDate().year()), panel));
    return panel;
}

QWidget *LoginScreen::createFormPanel()
{
    // addField, the busy overlay and resizeEvent all rely on this member, so it must be set before
    // any of them runs.
    m_formPanel = new QWidget(this);
    m_formPanel->setObjectName(QStringLiteral("loginForm"));
    m_formPanel->setAttribute(Qt::WA_StyledBackground);
    auto *outer = new QVBoxLayout(m_formPanel);
    outer->setContentsMargins(48, 24, 48, 24);

    auto *top = new QHBoxLayout;
    top->addStretch();
    m_themeButton = new QToolButton(m_formPanel);
    m_themeButton->setObjectName(QStringLiteral("themeButton"));
    // The button does not change its own icon; refreshIcons, connected to Theme::changed, does
    // that.
    connect(m_themeButton, &QToolButton::clicked, this, [this] { m_theme.store().toggle(); });
    top->addWidget(m_themeButton);
    outer->addLayout(top);
    outer->addStretch();

    auto *heading = new QLabel(tr("Bem-vindo de volta"), m_formPanel);
    heading->setObjectName(QStringLiteral("loginHeading"));
    outer->addWidget(heading);
    auto *subtitle = new QLabel(tr("Digite suas credenciais para acessar o sistema"), m_formPanel);
    subtitle->setObjectName(QStringLiteral("muted"));
    outer->addWidget(subtitle);
    outer->addSpacing(16);

    m_company = addField(outer, tr("Código da Empresa"), QStringLiteral("building-2"), tr("Ex: DEMO"),
                         &m_companyError);
    m_company->setObjectName(QStringLiteral("codigoEmpresa"));
    // textEdited fires only for the user's edits and not for setText, so this handler does not
    // call itself again. The cursor is saved because setText moves it to the end; typing in the
    // middle of "DMO" keeps it after the new letter.
    connect(m_company, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = m_company->cursorPosition();
        m_company->setText(text.toUpper());
        m_company->setCursorPosition(cursor);
    });
    m_username = addField(outer, tr("Usuário"), QStringLiteral("user"), tr("Digite seu nome de usuário"),
                          &m_usernameError);
    m_username->setObjectName(QStringLiteral("username"));
    m_password =
        addField(outer, tr("Senha"), QStringLiteral("lock"), tr("Digite sua senha"), &m_passwordError);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    // The action starts with no icon; refreshIcons draws the eye or eye-off icon for it.
    m_revealPassword = m_password->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_revealPassword->setCheckable(true);
    m_revealPassword->setToolTip(tr("Mostrar senha"));
    // Checking the action shows the password in plain text; unchecking it masks the password
    // again. The icon follows through refreshIcons.
    connect(m_revealPassword, &QAction::toggled, this, [this](bool shown) {
        m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        m_revealPassword->setToolTip(shown ? tr("Ocultar senha") : tr("Mostrar senha"));
        refreshIcons();
    });

    m_submit = new QPushButton(tr("Entrar"), m_formPanel);
    m_submit->setObjectName(QStringLiteral("submit"));
    m_submit->setProperty("variant", QStringLiteral("primary"));
    // Return in any field also submits, through the returnPressed connection made in addField.
    m_submit->setDefault(true);
    connect(m_submit, &QPushButton::clicked, this, &LoginScreen::submit);
    outer->addWidget(m_submit);

    // The server's answer shows below the button in room kept for two lines
    // whether or not there is one, so the form never moves under the pointer.
    outer->addSpacing(8);
    m_alert = new QFrame(m_formPanel);
    m_alert->setObjectName(QStringLiteral("loginAlert"));
    auto *alertLayout = new QHBoxLayout(m_alert);
    alertLayout->setContentsMargins(10, 6, 10, 6);
    m_alertIcon = new QLabel(m_alert);
    alertLayout->addWidget(m_alertIcon, 0, Qt::AlignTop);
    m_alertText = new QLabel(m_alert);
    m_alertText->setObjectName(QStringLiteral("loginError"));
    m_alertText->setWordWrap(true);
    alertLayout->addWidget(m_alertText, 1);
    // The height is two text lines plus 16: the 6 px top and bottom margins leave 4 px spare. With
    // a line spacing of 17 this gives 2 * 17 + 16 = 50 px.
    m_alert->setFixedHeight(2 * m_alertText->fontMetrics().lineSpacing() + 16);
    QSizePolicy kept = m_alert->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    m_alert->setSizePolicy(kept);
    outer->addWidget(m_alert);

    auto *help = new QLabel(tr("Em caso de problemas, entre em contato com o administrador"), m_formPanel);
    help->setObjectName(QStringLiteral("hint"));
    help->setAlignment(Qt::AlignCenter);
    help->setWordWrap(true);
    outer->addSpacing(4);
    outer->addWidget(help);
    outer->addStretch();
    return m_formPanel;
}

QLineEdit *LoginScreen::addField(QLayout *layout, const QString &label, const QString &icon,
                                 const QString &placeholder, QLabel **error)
{
    // The caption is made the field's buddy, so its text names the field.
    auto *caption = new QLabel(label, m_formPanel);
    layout->addWidget(caption);
    auto *field = new QLineEdit(m_formPanel);
    field->setPlaceholderText(placeholder);
    caption->setBuddy(field);
    // The leading action is stored with its icon name so refreshIcons can paint it in the current
    // theme's colour.
    m_fieldIcons.append({field->addAction(QIcon(), QLineEdit::LeadingPosition), icon});
    layout->addWidget(field);
    *error = new QLabel(m_formPanel);
    (*error)->setObjectName(QStringLiteral("fieldError"));
    // Its line is kept while hidden: a message never moves the fields below.
    QSizePolicy kept = (*error)->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    (*error)->setSizePolicy(kept);
    (*error)->ensurePolished();
    (*error)->setFixedHeight((*error)->fontMetrics().lineSpacing() + 2);
    (*error)->hide();
    layout->addWidget(*error);
    // Editing a field clears only that field's message and asks the store to drop its server
    // error.
    connect(field, &QLineEdit::textEdited, this, [this, field, label = *error] {
        showFieldError(field, label, {});
        m_store.clearError();
    });
    // Return in any of the three fields submits the whole form.
    connect(field, &QLineEdit::returnPressed, this, &LoginScreen::submit);
    return field;
}

void LoginScreen::showFieldError(QLineEdit *field, QLabel *label, const QString &message)
{
    label->setText(message);
    label->setVisible(!message.isEmpty());
    // Style sheets do not pick up a dynamic property change until the widget is re-polished.
    // Without these two calls the field would keep its old invalid look.
    field->setProperty("invalid", !message.isEmpty());
    field->style()->unpolish(field);
    field->style()->polish(field);
}

void LoginScreen::submit()
{
    // A second Return or click while a sign-in is loading does nothing.
    if (m_store.isLoading())
        return;
    // The earlier server message is dropped before a new attempt.
    m_store.clearError();
    const LoginForm form{m_company->text(), m_username->text(), m_password->text()};
    const LoginForm::Errors errors = form.validate();
    // All three fields are set on every submit. Empty messages hide the labels left over from the
    // last attempt.
    showFieldError(m_company, m_companyError, errors.codigoEmpresa);
    showFieldError(m_username, m_usernameError, errors.username);
    showFieldError(m_password, m_passwordError, errors.password);
    // The returned task is not awaited. The coroutine runs by itself, and the screen follows its
    // progress only through the store's changed signal.
    if (!errors.any())
        signIn();
}

QCoro::Task<> LoginScreen::signIn()
{
    const LoginForm form{m_company->text(), m_username->text(), m_password->text()};
    try {
        // The credentials are passed trimmed, with the company code in upper case and the password
        // as typed.
        co_await m_store.login(form.credentials());
    } catch (const ApiError &) {
        // The store keeps the message; refresh() shows it.
    }
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is not in any layout, so it must be resized by hand to keep covering the whole
    // form panel.
    m_busyLayer->setGeometry(m_formPanel->rect());
}

void LoginScreen::refresh()
{
    const bool busy = m_store.isLoading();
    // The theme button is disabled along with the inputs while a sign-in is loading.
    for (QWidget *widget : {static_cast<QWidget *>(m_company), static_cast<QWidget *>(m_username),
                            static_cast<QWidget *>(m_password), static_cast<QWidget *>(m_submit),
                            static_cast<QWidget *>(m_themeButton)})
        widget->setEnabled(!busy);
    m_submit->setText(busy ? tr("Entrando...") : tr("Entrar"));
    // The geometry is set again here because refresh also runs from the constructor, before any
    // resize event.
    m_busyLayer->setGeometry(m_formPanel->rect());
    m_busyLayer->setVisible(busy);
    // raise keeps the overlay above its siblings inside the form panel.
    m_busyLayer->raise();
    m_alertText->setText(m_store.error());
    // When there is no error the alert is hidden, but the room it keeps does not change.
    m_alert->setVisible(!m_store.error().isEmpty());
}

void LoginScreen::refreshIcons()
{
    // The SVG colour is fixed when an icon is made, so every icon is made again with the current
    // theme's colours.
    const QColor muted = m_theme.color(QStringLiteral("muted-foreground"));
    for (const auto &[action, icon] : std::as_const(m_fieldIcons))
        action->setIcon(SvgIcons::icon(icon, muted, 16));
    // While the action is checked the password is visible, so the icon offers eye-off.
    m_revealPassword->setIcon(SvgIcons::icon(
        m_revealPassword->isChecked() ? QStringLiteral("eye-off") : QStringLiteral("eye"), muted, 16));
    m_alertIcon->setPixmap(
        SvgIcons::pixmap(QStringLiteral("circle-alert"), m_theme.color(QStringLiteral("destructive")), 18));
    const bool dark = m_theme.isDark();
    // A dark theme shows a sun, which offers light mode; a light theme shows a moon.
    m_themeButton->setIcon(SvgIcons::icon(dark ? QStringLiteral("sun") : QStringLiteral("moon"),
                                          m_theme.color(QStringLiteral("foreground")), 18));
    m_themeButton->setToolTip(dark ? tr("Mudar para modo claro") : tr("Mudar para modo escuro"));
}
