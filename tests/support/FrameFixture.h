#pragma once

#include "DrainRequests.h"
#include "api/HttpTransport.h"
#include "app/AppFrame.h"
#include "app/Shell.h"
#include "host/ClientInterface.h"
#include "host/InterfaceHost.h"
#include "host/MainWindow.h"
#include "platform/MemoryKeyValueStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QNetworkCookieJar>
#include <QPushButton>
#include <QTest>

// The real interface in a real window, over a server address, with storage
// that a test can hand to a second fixture to play a restart of the program.
class FrameFixture
{
public:
    explicit FrameFixture(const QString &baseUrl, MemoryKeyValueStore *sharedStorage = nullptr)
        : m_storage(sharedStorage ? sharedStorage : &m_ownStorage)
    {
        ClientServices::Settings settings{baseUrl, 10000, baseUrl, {}, {}};
        // Permission sync stays out of the way unless a test asks for it.
        settings.syncTiming = {std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1)};
        // So does the counter's copy: its reads would mix with what a test scripts.
        settings.counterCopy = false;
        m_host = std::make_unique<InterfaceHost>(*m_storage, m_transport, *qApp, settings, m_window);
        m_window.show();
    }
    // What the interface still has under way (a sign-out's request, a list
    // read) ends while the interface that awaits it lives.
    ~FrameFixture()
    {
        drainRequests(m_transport);
        m_host.reset();
        drainRequests(m_transport);
    }
    FrameFixture(const FrameFixture &) = delete;
    FrameFixture &operator=(const FrameFixture &) = delete;

    MainWindow &window() { return m_window; }
    InterfaceHost &host() { return *m_host; }
    ClientServices &services() { return m_host->services(); }
    MemoryKeyValueStore &storage() { return *m_storage; }
    HttpTransport &transport() { return m_transport; }
    AppFrame *frame() { return m_host->interface().frame(); }
    Shell *shell() { return frame()->shell(); }

    template<typename T = QWidget>
    T *find(const QString &name)
    {
        return m_window.findChild<T *>(name);
    }

    // Fills the sign-in form and submits it with Enter, as a user would.
    void typeCredentials(const QString &company, const QString &user, const QString &password)
    {
        const auto type = [this](const char *name, const QString &text) {
            auto *field = find<QLineEdit>(QLatin1String(name));
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, text);
        };
        type("codigoEmpresa", company);
        type("username", user);
        type("password", password);
        QTest::keyClick(find<QLineEdit>(QStringLiteral("password")), Qt::Key_Return);
    }

    bool signIn(const QString &company, const QString &user, const QString &password)
    {
        typeCredentials(company, user, password);
        return QTest::qWaitFor([this] { return shell() != nullptr && shell()->isVisible(); }, 10000);
    }

private:
    MemoryKeyValueStore m_ownStorage;
    MemoryKeyValueStore *m_storage;
    HttpTransport m_transport{new QNetworkCookieJar, 10000};
    MainWindow m_window;
    std::unique_ptr<InterfaceHost> m_host;
};
