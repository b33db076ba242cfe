#pragma once

#include <QObject>

class QWidget;

// Reports, once the window has painted its first frame, the monotonic clock
// reading and the peak resident memory, then ends the program:
//   first-frame-ns <n>
//   peak-rss-kb <n>
class FirstFrameProbe final : public QObject
{
    Q_OBJECT

public:
    explicit FirstFrameProbe(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_reported = false;
};
