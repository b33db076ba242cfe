/*
 * Debounces typed text with a single-shot timer and runs the fetcher when it fires. Each setText
 * or cancel bumps a generation counter, and run() drops any answer whose generation no longer
 * matches, so only the result or error for the current text is stored.
 */
#include "components/SearchQuery.h"

#include "api/ApiError.h"

#include <QPointer>

SearchQuery::SearchQuery(Fetcher fetcher, QObject *parent)
    : QObject(parent)
    , m_fetcher(std::move(fetcher))
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    connect(&m_delay, &QTimer::timeout, this, [this] { run(); });
}

void SearchQuery::setText(const QString &text)
{
    m_text = text;
    // Any run() still awaiting an answer now belongs to an older text.
    ++m_generation;
    m_searching = false;
    m_answered = false;
    m_options.clear();
    m_error.clear();
    // Text shorter than kMinChars after trimming starts no search, so it is never answered.
    if (text.trimmed().size() >= kMinChars)
        m_delay.start();
    else
        m_delay.stop();
    Q_EMIT changed();
}

void SearchQuery::cancel()
{
    ++m_generation;
    m_delay.stop();
    m_searching = false;
}

QString SearchQuery::status() const
{
    if (m_text.trimmed().size() < kMinChars)
        return kMinChars == 1 ? tr("Digite pelo menos 1 caractere")
                              : tr("Digite pelo menos %1 caracteres").arg(kMinChars);
    if (m_searching || !m_answered)
        return tr("Buscando...");
    if (!m_error.isEmpty())
        return m_error;
    if (m_options.isEmpty())
        return tr("Nenhum resultado");
    return tr("%1 resultado(s)").arg(m_options.size());
}

QCoro::Task<> SearchQuery::run()
{
    const quint64 generation = m_generation;
    QPointer<SearchQuery> self(this);
    m_searching = true;
    Q_EMIT changed();
    SelectOptions options;
    QString error;
    try {
        options = co_await m_fetcher(m_text.trimmed());
    } catch (const ApiError &failure) {
        options.clear();
        error = failure.message().isEmpty() ? tr("Erro na busca") : failure.message();
    }
    // The query may be gone, or the text changed, while the fetcher ran.
    if (!self || generation != m_generation)
        co_return;
    m_options = std::move(options);
    m_error = error;
    m_searching = false;
    m_answered = true;
    Q_EMIT changed();
}
