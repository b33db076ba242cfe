#pragma once

#include <QObject>

#include <functional>
#include <limits>

// Tells whether a dialog runs its own event loop (a file chooser, the print
// dialog, a question asked with exec()) and holds work back until none does:
// the code after such a loop expects its page, and the dialog it owns, alive,
// and anything deleted later would otherwise be deleted inside that loop.
class DialogLoops final : public QObject
{
    Q_OBJECT

public:
    // The first turn of the event loop after this tells how deep the
    // program's own loop runs; anything deeper is a dialog's.
    explicit DialogLoops(QObject *parent);

    bool anyOpen() const;
    // Runs action at once when no dialog's loop is open, else once the last
    // has ended; nothing when this object has gone by then.
    void afterThem(std::function<void()> action);

private:
    static constexpr int kRetryMs = 50;

    int m_baseLevel = std::numeric_limits<int>::max();
};
