#pragma once

#include <QObject>

class QWidget;

// Watches the whole application for the first frame a window paints, then
// reports the monotonic clock reading and the memory, and ends the program at
// once (no teardown, so an instruction count stops at the frame):
//   first-frame-ns <n>
//   peak-rss-kb <n>
//   rss-kb <n>
// With SPINWELL_PROBE_SIGN_IN="company/user/password" it then signs in through
// the sign-in screen, waits for the signed-in frame to settle, and reports
//   signed-in-rss-kb <n>
class FirstFrameProbe final : public QObject
{
    Q_OBJECT

public:
    // Called once the application object exists, before any window is made.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstFrameProbe(QObject *application);
    void firstFrameDone();
    bool signIn();
    void signedInFrameDone();

    enum class Stage { FirstFrame, Reported, SigningIn, SignedIn };
    Stage m_stage = Stage::FirstFrame;
    QByteArray m_signIn;
};
