#pragma once

#include "services/PermissaoService.h"
#include "session/SessionUser.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>

// The page permissions of one user without their widgets: the rows as read,
// the level buttons, "Conceder acesso", and the save of the changed rows only.
class PermissoesEditor final : public QObject
{
    Q_OBJECT

public:
    enum class Button
    {
        Read,
        Edit,
        None
    };

    PermissoesEditor(PermissaoService &permissoes, int idUsuario, QObject *parent = nullptr);

    const QList<PermissaoPagina> &rows() const { return m_rows; }
    bool isChanged(int codPagina) const { return m_changed.contains(codPagina); }
    int changedCount() const { return static_cast<int>(m_changed.size()); }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool canSave() const { return !m_changed.isEmpty() && !m_saving; }
    // Some row gives no access: "Conceder acesso" is offered.
    bool hasRowWithoutAccess() const;

    // Reads the rows; the page "Permissões" is added from the signed-in
    // user's own tree when the answer lacks it.
    QCoro::Task<> load(std::optional<SessionUser> signedIn);
    void click(int row, Button button);
    void grantRead();
    // True when the changed rows were saved, false when there was nothing to
    // save; a refusal fails with the message for the user.
    QCoro::Task<bool> save();

    static QString nextLevel(const QString &current, Button button);

Q_SIGNALS:
    void changed();
    void rowChanged(int row);
    // The levels could not be read.
    void failed(const QString &message);

private:
    void ensurePermissoesPage(const std::optional<SessionUser> &signedIn);

    PermissaoService &m_permissoes;
    int m_idUsuario;
    QList<PermissaoPagina> m_rows;
    QSet<int> m_changed;
    bool m_loading = false;
    bool m_saving = false;
};
