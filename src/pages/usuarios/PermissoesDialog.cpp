/*
 * Shows one user's page permissions as rows of widgets, built from a PermissoesEditor that holds
 * all the state; the dialog only mirrors it. The constructor lays out a loading label, a "Conceder
 * acesso" box, a scrolling list of rows and an empty label. It wires EditorFrame's save and
 * changes check to the editor, then starts the editor's load in a coroutine and builds the rows
 * when the load ends. After that, editor signals drive the view: changed refreshes visibility and
 * the save button, and rowChanged restyles one row. m_rowWidgets keeps the editor's row order, so
 * one index names the same row in both.
 */
#include "pages/usuarios/PermissoesDialog.h"

#include "components/Toaster.h"
#include "ui/PageIcons.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The badge text and colour shown for one access level.
struct LevelLook
{
    QString badge;
    QString color;
};

// "E" and "Q" have their own looks. Any other value, "N" included, falls back to "Sem acesso" in
// grey.
LevelLook lookOf(const QString &level)
{
    if (level == u"E")
        return {QObject::tr("Edição"), QStringLiteral("#16a34a")};
    if (level == u"Q")
        return {QObject::tr("Consulta"), QStringLiteral("#2563eb")};
    return {QObject::tr("Sem acesso"), QStringLiteral("#6b7280")};
}

// Strong (2) for the current level, light (1) for the level it includes.
void styleButton(QPushButton *button, const QString &color, int strength)
{
    // The strength is kept as a dynamic property, so it can be read back from the button after
    // styling.
    button->setProperty("strength", strength);
    // Strength 0 clears the stylesheet so the button returns to its default look.
    if (strength == 0) {
        button->setStyleSheet(QString());
        return;
    }
    // Strength 1 keeps the hue at alpha 60 of 255. HexArgb puts the alpha into the name, so
    // "#16a34a" at strength 1 becomes "#3c16a34a", while the border keeps the opaque colour.
    QColor fill(color);
    if (strength == 1)
        fill.setAlpha(60);
    button->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2;").arg(fill.name(QColor::HexArgb), color));
}
} // namespace

PermissoesDialog::PermissoesDialog(PermissaoService &permissoes, Theme &theme, const PageIcons &icons,
                                   Toaster &toaster, const Usuario &usuario, std::optional<SessionUser> signedIn,
                                   QWidget *parent)
    : EditorFrame(toaster,
                  {.caption = tr("Permissões"),
                   .title = usuario.nome.isEmpty() ? tr("Novo Usuário") : usuario.nome,
                   .subtitle = tr("Gerencie as permissões de acesso do usuário"),
                   .save = tr("Salvar Alterações")},
                  parent)
    , m_editor(new PermissoesEditor(permissoes, usuario.idUsuario, this))
    , m_theme(theme)
    , m_icons(icons)
    , m_toaster(toaster)
{
    setObjectName(QStringLiteral("permissoesDialog"));
    resize(640, 640);
    QVBoxLayout *layout = body();
    m_loading = new QLabel(tr("Carregando permissões..."), this);
    m_loading->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_loading);

    m_grant = new QWidget(this);
    m_grant->setObjectName(QStringLiteral("concederBox"));
    m_grant->setStyleSheet(QStringLiteral("#concederBox { background: rgba(37, 99, 235, 0.08); border-radius: 8px; }"));
    auto *grant = new QHBoxLayout(m_grant);
    auto *grantText = new QVBoxLayout;
    auto *grantTitle = new QLabel(tr("Conceder acesso de consulta"), m_grant);
    grantTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    grantText->addWidget(grantTitle);
    auto *grantHint = new QLabel(tr("Permite que o usuário visualize todas as páginas do sistema. Você pode ajustar "
                                    "permissões individuais abaixo."),
                                 m_grant);
    grantHint->setWordWrap(true);
    grantText->addWidget(grantHint);
    grant->addLayout(grantText, 1);
    auto *grantButton = new QPushButton(tr("Conceder acesso"), m_grant);
    grantButton->setObjectName(QStringLiteral("concederAcesso"));
    grantButton->setAutoDefault(false);
    // The button calls the editor directly; the dialog reacts to the signals the editor then
    // emits, not to the click itself.
    connect(grantButton, &QPushButton::clicked, m_editor, &PermissoesEditor::grantRead);
    grant->addWidget(grantButton);
    layout->addWidget(m_grant);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *rows = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    // The trailing stretch keeps the rows packed at the top; buildRows inserts every line before
    // it.
    m_rowsLayout->addStretch();
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    m_empty = new QLabel(tr("Nenhuma permissão encontrada"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty);

    saveButton()->setObjectName(QStringLiteral("salvarPermissoes"));
    // Enter chooses levels here, it never saves.
    saveButton()->setDefault(false);
    saveButton()->setAutoDefault(false);
    // The lambdas capture the editor pointer, not the dialog. savedOutcome is static and turns the
    // editor's bool into an EditorFrame outcome.
    setSave([editor = m_editor] { return savedOutcome(editor->save()); });
    // Unsaved changes exist exactly when the editor has changed codPagina entries.
    setChangesCheck([editor = m_editor] { return editor->changedCount() > 0; });

    connect(m_editor, &PermissoesEditor::changed, this, &PermissoesDialog::refresh);
    connect(m_editor, &PermissoesEditor::rowChanged, this, &PermissoesDialog::refreshRow);
    connect(m_editor, &PermissoesEditor::failed, this, [this](const QString &message) { m_toaster.error(message); });
    // Sets the visibilities before the load begins. The load itself emits changed at its start and
    // end, and each emission calls refresh again.
    refresh();
    // The QPointer lets the coroutine notice that the dialog was destroyed during the load. It is
    // checked after the await, before buildRows touches the dialog.
    QPointer<PermissoesDialog> self(this);
    // The lambda takes its values as parameters, not captures, so they live in the coroutine
    // frame. Captures would dangle once the temporary lambda object is destroyed while the task is
    // still suspended.
    [](QPointer<PermissoesDialog> dialog, std::optional<SessionUser> user) -> QCoro::Task<> {
        co_await dialog->m_editor->load(std::move(user));
        if (dialog)
            dialog->buildRows();
    }(self, std::move(signedIn));
}

// Runs once after the load. Each line gets a badge named "nivel_<codPagina>" and three buttons
// named "<ler|editar|nenhum>_<codPagina>", and levelButton looks up those names.
void PermissoesDialog::buildRows()
{
    const QList<PermissaoPagina> &rows = m_editor->rows();
    QWidget *parent = m_rowsLayout->parentWidget();
    for (int index = 0; index < rows.size(); ++index) {
        const PermissaoPagina &row = rows.at(index);
        auto *line = new QWidget(parent);
        auto *box = new QHBoxLayout(line);
        auto *icon = new QLabel(line);
        icon->setPixmap(SvgIcons::pixmap(m_icons.iconFor(row.desPagina), m_theme.color(QStringLiteral("foreground"))));
        box->addWidget(icon);
        auto *names = new QVBoxLayout;
        auto *page = new QLabel(row.desPagina, line);
        page->setStyleSheet(QStringLiteral("font-weight: 700;"));
        names->addWidget(page);
        auto *module = new QLabel(row.desModulo, line);
        module->setObjectName(QStringLiteral("muted"));
        names->addWidget(module);
        box->addLayout(names, 1);
        // The brace order must match the RowWidgets fields: badge, read, edit, none.
        RowWidgets widgets{new QLabel(line), new QPushButton(line), new QPushButton(line), new QPushButton(line)};
        widgets.badge->setObjectName(QStringLiteral("nivel_%1").arg(row.codPagina));
        box->addWidget(widgets.badge);
        const QList<std::tuple<QPushButton *, QString, QString, QString, PermissoesEditor::Button>> buttons{
            {widgets.read, QStringLiteral("eye"), tr("Acesso de consulta (Q)"), QStringLiteral("ler"),
             PermissoesEditor::Button::Read},
            {widgets.edit, QStringLiteral("pencil"), tr("Acesso de edição (E)"), QStringLiteral("editar"),
             PermissoesEditor::Button::Edit},
            {widgets.none, QStringLiteral("ban"), tr("Sem acesso (N)"), QStringLiteral("nenhum"),
             PermissoesEditor::Button::None}};
        for (const auto &[button, iconName, tip, name, which] : buttons) {
            button->setObjectName(QStringLiteral("%1_%2").arg(name).arg(row.codPagina));
            button->setIcon(SvgIcons::icon(iconName, m_theme.color(QStringLiteral("foreground")), 16));
            button->setToolTip(tip);
            button->setAutoDefault(false);
            button->setFixedWidth(36);
            // The handler captures the row index, not codPagina, so it relies on the editor's rows
            // keeping their order after they are built. The init-capture copies which, because a
            // structured binding cannot be captured directly before C++20.
            connect(button, &QPushButton::clicked, this, [this, index, which = which] { m_editor->click(index, which); });
            box->addWidget(button);
        }
        box->setSpacing(4);
        m_rowWidgets.append(widgets);
        // Inserting at count() - 1 places the line before the trailing stretch, so lines appear in
        // the editor's row order.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, line);
        // Styles the new line from its loaded level.
        refreshRow(index);
    }
    // With the rows in place, refresh updates the empty label and the grant box to match them.
    refresh();
}

QPushButton *PermissoesDialog::levelButton(int codPagina, PermissoesEditor::Button button) const
{
    // Maps the button to the same object-name prefix that buildRows used.
    const QString name = button == PermissoesEditor::Button::Read   ? QStringLiteral("ler")
                         : button == PermissoesEditor::Button::Edit ? QStringLiteral("editar")
                                                                    : QStringLiteral("nenhum");
    // Returns null when no row has that codPagina or when the rows are not built yet.
    return findChild<QPushButton *>(QStringLiteral("%1_%2").arg(name).arg(codPagina));
}

void PermissoesDialog::refreshRow(int row)
{
    // Ignores indexes that have no widgets, such as signals that arrive before buildRows has made
    // the rows.
    if (row < 0 || row >= m_rowWidgets.size())
        return;
    const QString level = m_editor->rows().at(row).level();
    const LevelLook look = lookOf(level);
    const RowWidgets &widgets = m_rowWidgets.at(row);
    widgets.badge->setText(look.badge);
    widgets.badge->setStyleSheet(
        QStringLiteral("color: %1; border: 1px solid %1; border-radius: 9px; padding: 1px 8px;").arg(look.color));
    // Worked cases: at "Q" read is strong, edit light and none plain; at "E" read is light and
    // edit strong; at "N" only none is strong.
    styleButton(widgets.read, lookOf(QStringLiteral("Q")).color, level == u"Q" ? 2 : level == u"E" ? 1 : 0);
    styleButton(widgets.edit, lookOf(QStringLiteral("E")).color, level == u"E" ? 2 : level == u"Q" ? 1 : 0);
    styleButton(widgets.none, lookOf(QStringLiteral("N")).color, level == u"N" ? 2 : 0);
}

void PermissoesDialog::refresh()
{
    const bool loading = m_editor->isLoading();
    m_loading->setVisible(loading);
    // The grant box shows only after loading, and only when some row gives no access.
    m_grant->setVisible(!loading && m_editor->hasRowWithoutAccess());
    m_empty->setVisible(!loading && m_editor->rows().isEmpty());
    // Saving is allowed only while there are changed rows and no save is running.
    setSaveAllowed(m_editor->canSave());
}

QCoro::Task<std::optional<EditorFrame::Outcome>> PermissoesDialog::savedOutcome(QCoro::Task<bool> saving)
{
    // A false result, meaning there was nothing to save, gives no outcome. An ApiError thrown by
    // the save passes through this co_await to the caller.
    const bool saved = co_await saving;
    if (!saved)
        co_return std::nullopt;
    Outcome outcome;
    outcome.message = tr("Permissões atualizadas com sucesso");
    co_return outcome;
}
