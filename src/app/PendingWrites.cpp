/*
 * Turns the outbox's entries into list-model rows, one per entry and in the outbox's order.
 * rowsNow() takes a snapshot of all entries, and rowFor() derives each row's texts and status from
 * it. It follows an entry's after chain through the whole list to spot a blocked write, and reads
 * a done order's ROL from the stored server answer. The constructor fills m_rows once. After that,
 * each Outbox::changed runs refresh(), which compares the new snapshot with m_rows by key and
 * sends separate remove, insert and change signals. It resets the whole model only when the
 * surviving rows changed order.
 */
#include "app/PendingWrites.h"

#include "api/Outbox.h"
#include "services/PedidoService.h"

#include <QJsonDocument>

#include <optional>

namespace {

// The ROL the server gave a done order, read from its answer as kept.
std::optional<int> rolOf(const OutboxEntry &done)
{
    // The kept answer may parse to an object, an array or neither, unreadable bytes included; the
    // last case becomes an undefined QJsonValue, left for PedidoService::created to accept or
    // throw on.
    const QJsonDocument document = QJsonDocument::fromJson(done.answer);
    const QJsonValue answer = document.isObject()  ? QJsonValue(document.object())
                              : document.isArray() ? QJsonValue(document.array())
                                                   : QJsonValue();
    try {
        const int rol = PedidoService::created(answer).rol;
        // A ROL of zero or below counts as none, so the row just reads "Enviado".
        if (rol > 0)
            return rol;
    } catch (const std::exception &) {
        // An answer without a readable order: the write is done all the same.
    }
    return std::nullopt;
}

std::optional<OutboxEntry> entryIn(const QList<OutboxEntry> &all, const QByteArray &key)
{
    // Linear search by key; the first entry with that key wins.
    for (const OutboxEntry &entry : all) {
        if (entry.key == key)
            return entry;
    }
    return std::nullopt;
}

// Whether the write cannot go until the user acts: somewhere along what it
// waits on is a refused write, or one no longer kept.
bool isBlocked(const OutboxEntry &entry, const QList<OutboxEntry> &all)
{
    // after holds the key of the write this one waits on; when it is empty the write waits on
    // nothing and the loop does not run.
    QByteArray after = entry.after;
    // Each step goes to an earlier write: no chain is longer than the list.
    for (qsizetype steps = 0; !after.isEmpty() && steps <= all.size(); ++steps) {
        const std::optional<OutboxEntry> before = entryIn(all, after);
        // Walking C after B after A: B Waiting moves the walk on to A; A missing or Refused blocks
        // C, while A Done means C only waits for its turn.
        if (!before || before->state == OutboxEntry::State::Refused)
            return true;
        if (before->state == OutboxEntry::State::Done)
            return false;
        after = before->after;
    }
    // Reached when the chain ends at a write that waits on nothing, or when the step bound stops a
    // cycle; neither counts as blocked.
    return false;
}

} // namespace

PendingWrites::PendingWrites(Outbox &outbox, QObject *parent)
    : QAbstractListModel(parent)
    , m_outbox(outbox)
    , m_rows(rowsNow())
{
    // Each outbox change re-reads every entry; the signal carries nothing the model uses.
    connect(&m_outbox, &Outbox::changed, this, &PendingWrites::refresh);
}

int PendingWrites::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PendingWrites::data(const QModelIndex &index, int role) const
{
    // An invalid index, or one with a parent, gives an empty QVariant for every role.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.what;
    case Qt::ToolTipRole:
    case SummaryRole:
        return row.summary;
    case Qt::AccessibleTextRole:
        // Screen readers get headline, time and state as one comma-joined string.
        return QStringList{row.what, row.since, row.state}.join(QStringLiteral(", "));
    case SinceRole:
        return row.since;
    case StateRole:
        return row.state;
    case StatusRole:
        return QVariant::fromValue(row.status);
    case KeyRole:
        return row.key;
    case KindRole:
        return row.kind;
    case CanDiscardRole:
        // Only refused writes can be discarded from the list; waiting, blocked, sending and done
        // ones cannot.
        return row.status == Status::Refused;
    case CanCorrectRole:
        // Only an order has a screen to be corrected on.
        return row.status == Status::Refused && row.kind == QLatin1String("pedido");
    default:
        return {};
    }
}

QHash<int, QByteArray> PendingWrites::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(SummaryRole, "summary");
    names.insert(SinceRole, "since");
    names.insert(StateRole, "state");
    names.insert(StatusRole, "status");
    names.insert(KeyRole, "key");
    names.insert(KindRole, "kind");
    names.insert(CanDiscardRole, "canDiscard");
    names.insert(CanCorrectRole, "canCorrect");
    return names;
}

QString PendingWrites::countText(int pending)
{
    // Zero takes the plural form: "0 envios pendentes".
    return pending == 1 ? tr("1 envio pendente") : tr("%1 envios pendentes").arg(pending);
}

QList<PendingWrites::Row> PendingWrites::rowsNow() const
{
    // Each row is built against the full snapshot so it can look at the writes it waits on.
    const QList<OutboxEntry> all = m_outbox.entries();
    QList<Row> rows;
    rows.reserve(all.size());
    for (const OutboxEntry &entry : all)
        rows.append(rowFor(entry, all));
    return rows;
}

PendingWrites::Row PendingWrites::rowFor(const OutboxEntry &entry, const QList<OutboxEntry> &all) const
{
    Row row;
    row.key = entry.key;
    row.kind = entry.kind;
    row.summary = entry.summary;
    // A kind other than "pedido", or a provisional number of zero or less, uses the summary as the
    // headline.
    row.what = entry.kind == QLatin1String("pedido") && entry.provisional > 0
                   ? tr("Pedido provisório P-%1").arg(entry.provisional)
                   : entry.summary;
    // The time is turned to local time before formatting, so it reads in the computer's own zone.
    row.since = entry.createdAt.toLocalTime().toString(QStringLiteral("dd/MM HH:mm"));
    switch (entry.state) {
    case OutboxEntry::State::Done: {
        row.status = Status::Done;
        const std::optional<int> rol =
            entry.kind == QLatin1String("pedido") ? rolOf(entry) : std::optional<int>();
        row.state = rol ? tr("Enviado · ROL #%1").arg(*rol) : tr("Enviado");
        break;
    }
    case OutboxEntry::State::Refused:
        row.status = Status::Refused;
        row.state = tr("Recusado: %1").arg(entry.reason.isEmpty() ? tr("sem motivo informado") : entry.reason);
        break;
    case OutboxEntry::State::Waiting:
        // Sending is checked first: a write already in flight shows as sending whatever its chain
        // holds.
        if (m_outbox.isSending(entry.key)) {
            row.status = Status::Sending;
            row.state = tr("Enviando...");
        } else if (isBlocked(entry, all)) {
            row.status = Status::Blocked;
            // The message names the direct predecessor, even when the refused write lies further
            // back along the chain.
            const std::optional<OutboxEntry> before = entryIn(all, entry.after);
            row.state = before ? tr("Aguardando %1").arg(before->summary)
                               : tr("Aguardando um envio que não está mais guardado");
        } else {
            row.status = Status::Waiting;
            row.state = tr("Aguardando envio");
        }
        break;
    }
    return row;
}

// Rows gone are removed, new ones inserted where they stand and the others
// changed in place, so that a view keeps its place and its focus.
void PendingWrites::refresh()
{
    const QList<Row> now = rowsNow();
    QSet<QByteArray> keysNow;
    for (const Row &row : now)
        keysNow.insert(row.key);
    // Going from the end keeps the indexes still to check valid while rows are removed.
    for (qsizetype at = m_rows.size() - 1; at >= 0; --at) {
        if (!keysNow.contains(m_rows.at(at).key)) {
            beginRemoveRows({}, int(at), int(at));
            m_rows.removeAt(at);
            endRemoveRows();
        }
    }
    // The writes that stay keep their order (the order made); should they
    // not, the list is read again whole.
    qsizetype kept = 0;
    // kept counts how many surviving rows appear in the new list in the same order. Example: old
    // [A,C] against new [A,B,C] gives 2, and B is inserted below; new [C,A] gives 1, so the model
    // is reset.
    for (const Row &row : now) {
        if (kept < m_rows.size() && m_rows.at(kept).key == row.key)
            ++kept;
    }
    if (kept != m_rows.size()) {
        beginResetModel();
        m_rows = now;
        endResetModel();
        return;
    }
    // With the order matched, the two lists are walked in step. A matching key is updated in place
    // only when a field differs. Any other row is new and is inserted at that index, which shifts
    // the rest of m_rows back into line.
    for (qsizetype at = 0; at < now.size(); ++at) {
        if (at < m_rows.size() && m_rows.at(at).key == now.at(at).key) {
            if (!(m_rows.at(at) == now.at(at))) {
                m_rows[at] = now.at(at);
                // dataChanged is sent with no role list, so views re-read every role of the row.
                Q_EMIT dataChanged(index(int(at)), index(int(at)));
            }
            continue;
        }
        beginInsertRows({}, int(at), int(at));
        m_rows.insert(at, now.at(at));
        endInsertRows();
    }
}
