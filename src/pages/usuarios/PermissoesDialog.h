/*
 * Declares the permissions dialog, which owns its PermissoesEditor and keeps one RowWidgets entry
 * per editor row, in the same order. levelButton finds buttons by object name, so it returns them
 * only after the rows are built.
 */
#pragma once

#include "components/EditorFrame.h"
#include "pages/usuarios/PermissoesEditor.h"
#include "services/Usuario.h"

class PageIcons;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Theme;
class Toaster;

// The page permissions of one user, one row per page with its level and
// three level buttons; saves the changed rows only.
class PermissoesDialog final : public EditorFrame
{
    Q_OBJECT

public:
    PermissoesDialog(PermissaoService &permissoes, Theme &theme, const PageIcons &icons, Toaster &toaster,
                     const Usuario &usuario, std::optional<SessionUser> signedIn, QWidget *parent = nullptr);

    PermissoesEditor &editor() { return *m_editor; }
    QPushButton *levelButton(int codPagina, PermissoesEditor::Button button) const;

private:
    // One row's badge and buttons, kept so refreshRow can restyle them without a search.
    struct RowWidgets
    {
        QLabel *badge;
        QPushButton *read;
        QPushButton *edit;
        QPushButton *none;
    };
    void buildRows();
    void refreshRow(int row);
    void refresh();
    static QCoro::Task<std::optional<Outcome>> savedOutcome(QCoro::Task<bool> saving);

    PermissoesEditor *m_editor;
    Theme &m_theme;
    const PageIcons &m_icons;
    Toaster &m_toaster;
    QLabel *m_loading;
    QWidget *m_grant;
    QVBoxLayout *m_rowsLayout;
    QLabel *m_empty;
    QList<RowWidgets> m_rowWidgets;
};
