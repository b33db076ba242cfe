/*
 * Declares the sign-in widget. It holds the auth store and the theme by reference, so both must
 * outlive it. The pointer members are child widgets made in the create and addField methods, and
 * m_fieldIcons pairs each field's leading action with the icon name repainted on theme change.
 */
#pragma once

#include <QCoroTask>
#include <QWidget>

class AuthStore;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QToolButton;
class Theme;

// The sign-in screen: a decorative panel and the form with company code, user
// name and password.
class LoginScreen final : public QWidget
{
    Q_OBJECT

public:
    LoginScreen(AuthStore &store, Theme &theme, QWidget *parent = nullptr);

    // Validates the fields and starts a sign-in unless one is already loading; the button and each
    // field's Return call it.
    void submit();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *createBrandPanel();
    QWidget *createFormPanel();
    QLineEdit *addField(QLayout *layout, const QString &label, const QString &icon, const QString &placeholder,
                        QLabel **error);
    void showFieldError(QLineEdit *field, QLabel *label, const QString &message);
    void refresh();
    void refreshIcons();
    // Awaits the store's login; an ApiError is swallowed because the store keeps its message.
    QCoro::Task<> signIn();

    AuthStore &m_store;
    Theme &m_theme;
    QWidget *m_formPanel = nullptr;
    QWidget *m_busyLayer = nullptr;
    QToolButton *m_themeButton = nullptr;
    QLineEdit *m_company = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QAction *m_revealPassword = nullptr;
    QLabel *m_companyError = nullptr;
    QLabel *m_usernameError = nullptr;
    QLabel *m_passwordError = nullptr;
    QFrame *m_alert = nullptr;
    QLabel *m_alertText = nullptr;
    QLabel *m_alertIcon = nullptr;
    QPushButton *m_submit = nullptr;
    // Each field's leading action paired with the name of its SVG icon.
    QList<std::pair<QAction *, QString>> m_fieldIcons;
};
