#pragma once

#include <QList>
#include <QString>

// A Code 128 symbol as its dark bars, measured in modules (the narrowest bar's
// width), with code sets chosen by zint and no quiet zone. Drawing it is the
// caller's business, so the same bars serve the screen and the printer.
class Code128
{
public:
    struct Bar
    {
        int start = 0; // modules from the symbol's left edge
        int width = 0; // modules
    };

    // An invalid symbol (error() says why) when zint refuses the text.
    static Code128 encode(const QString &text);

    bool isValid() const { return m_modules > 0; }
    QString error() const { return m_error; }
    QString text() const { return m_text; }
    int modules() const { return m_modules; }
    const QList<Bar> &bars() const { return m_bars; }

private:
    QString m_text;
    QString m_error;
    int m_modules = 0;
    QList<Bar> m_bars;
};
