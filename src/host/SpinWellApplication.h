#pragma once

#include <QApplication>

#include <functional>

// The application object. Exceptions must not cross Qt's event loop: one that
// escapes a widget's event handling is caught here and handed to the
// interface's error catchers instead of ending the program.
class SpinWellApplication final : public QApplication
{
    Q_OBJECT

public:
    using FailureHandler = std::function<bool(QObject *where, const QString &message)>;

    SpinWellApplication(int &argc, char **argv);

    void setFailureHandler(FailureHandler handler) { m_failureHandler = std::move(handler); }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    FailureHandler m_failureHandler;
};
