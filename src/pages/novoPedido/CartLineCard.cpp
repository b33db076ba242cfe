/*
 * Draws one cart line as an editable card and keeps it in step with CartModel. The constructor
 * builds three parts: a header with the position badge, title and the duplicate and remove
 * buttons; a field row with service, colour and swatch, weight, price per kg and price; and a
 * bottom row with brand, photo controls and colour description. bind(row) reads the line's
 * CartItem and the model's text roles into those widgets, and the owner must call it whenever the
 * line changes. It swaps between the piece layout and the lot layout only when the kind of line
 * changes. Edits go back in two ways: the selects, the brand and the colour description write to
 * the model at once, while the amount fields commit when the field is left and then bind again to
 * show the model's formatted value. The buttons emit signals carrying m_row, so bind must run
 * before any edit.
 */
#include "pages/novoPedido/CartLineCard.h"

#include "components/AmountReading.h"
#include "components/CustomSelect.h"
#include "components/PhotoWithPlaceholder.h"
#include "pages/novoPedido/CartModel.h"
#include "services/PedidoCodes.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {
// Stacks a caption over a field. The hint is added as a faded span after the label, and both are
// escaped because the caption is rich text.
QWidget *labelled(const QString &label, const QString &hint, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *caption = new QLabel(hint.isEmpty() ? label : QStringLiteral("%1  <span style='opacity:0.6'>%2</span>")
                                                              .arg(label.toHtmlEscaped(), hint.toHtmlEscaped()),
                               box);
    caption->setObjectName(QStringLiteral("filterLabel"));
    caption->setTextFormat(Qt::RichText);
    layout->addWidget(caption);
    layout->addWidget(field);
    return box;
}

// The four service codes in menu order; each label comes from PedidoCodes::tipoServico.
SelectOptions servicoOptions()
{
    SelectOptions options;
    for (const char *code : {"LS", "SE", "AP", "LP"})
        options.append({QLatin1String(code), PedidoCodes::tipoServico(QLatin1String(code))});
    return options;
}

// Colour options in the order PedidoCodes::coresPeca lists them; the same list drives the swatch
// and the colour chosen by duplicate.
SelectOptions corOptions()
{
    SelectOptions options;
    for (const PedidoCodes::CorPeca &cor : PedidoCodes::coresPeca())
        options.append({cor.code, cor.label});
    return options;
}

// Swatch colour for a colour code, or a neutral grey when the code is not in the list, for example
// an empty one.
QString swatchOf(const QString &code)
{
    for (const PedidoCodes::CorPeca &cor : PedidoCodes::coresPeca()) {
        if (cor.code == code)
            return cor.swatch;
    }
    return QStringLiteral("#999999");
}
} // namespace

CartLineCard::CartLineCard(CartModel &cart, Theme &theme, QWidget *parent)
    : QFrame(parent)
    , m_cart(cart)
    , m_theme(theme)
{
    setObjectName(QStringLiteral("card"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    auto *head = new QHBoxLayout;
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("cartPosition"));
    // Together with the 13-pixel radius set in bind, the fixed 26×26 size turns the position
    // number into a circle.
    m_position->setFixedSize(26, 26);
    m_position->setAlignment(Qt::AlignCenter);
    head->addWidget(m_position);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::RichText);
    m_title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_caption = new QLabel(tr("Conjunto de roupas cobrado por peso total"), this);
    m_caption->setObjectName(QStringLiteral("hint"));
    titles->addWidget(m_title);
    titles->addWidget(m_caption);
    head->addLayout(titles, 1);
    // The muted colour tints both the duplicate icon and the camera icon.
    const QColor muted = theme.color(QStringLiteral("muted-foreground"));
    m_duplicate = new QToolButton(this);
    m_duplicate->setIcon(SvgIcons::icon(QStringLiteral("plus"), muted, 16));
    m_duplicate->setToolTip(tr("Duplicar peça com outra cor"));
    m_duplicate->setAccessibleName(tr("Duplicar peça com outra cor"));
    m_duplicate->setAutoRaise(true);
    m_remove = new QToolButton(this);
    m_remove->setIcon(SvgIcons::icon(QStringLiteral("trash-2"), theme.color(QStringLiteral("destructive")), 16));
    m_remove->setToolTip(tr("Remover peça"));
    m_remove->setAccessibleName(tr("Remover peça"));
    m_remove->setAutoRaise(true);
    head->addWidget(m_duplicate);
    head->addWidget(m_remove);
    layout->addLayout(head);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(8);
    m_servico = new CustomSelect(theme, this);
    m_servico->setOptions(servicoOptions());
    m_servico->setPlaceholder(tr("Selecione"));
    m_servico->setCompact(true);
    // Every service name shows whole; the other fields give way.
    m_servico->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_servico->setMinimumWidth(m_servico->wholeLabelWidth());
    fields->addWidget(labelled(tr("Serviço"), QStringLiteral("F1"), m_servico, this), 4);

    m_corBox = new QWidget(this);
    auto *corRow = new QHBoxLayout(m_corBox);
    corRow->setContentsMargins(0, 0, 0, 0);
    corRow->setSpacing(4);
    m_swatch = new QLabel(m_corBox);
    m_swatch->setFixedSize(18, 18);
    m_cor = new CustomSelect(theme, m_corBox);
    m_cor->setOptions(corOptions());
    m_cor->setPlaceholder(tr("Cor"));
    m_cor->setCompact(true);
    m_cor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // With the Ignored policy the colour select takes whatever width it is given, but never less
    // than 72 pixels.
    m_cor->setMinimumWidth(72);
    corRow->addWidget(m_swatch);
    corRow->addWidget(m_cor, 1);
    fields->addWidget(labelled(tr("Cor"), QStringLiteral("F2 / TAB"), m_corBox, this), 3);

    m_marca = new QLineEdit(this);
    m_marca->setPlaceholderText(tr("Opcional"));
    // On the row below, by the photo, so the service name has the room.
    m_marcaBox = labelled(tr("Marca"), QStringLiteral("F3 / TAB"), m_marca, this);
    // A fixed width keeps the brand box from taking room from the photo controls and the colour
    // description beside it.
    m_marcaBox->setFixedWidth(180);

    // Weight has no currency prefix; the placeholder has three decimals, the same form pesoText
    // produces.
    m_peso = amountField(QStringLiteral("0.000"), false);
    m_pesoBox = labelled(tr("Peso (kg)"), {}, m_peso, this);
    fields->addWidget(m_pesoBox, 2);
    m_precoKg = amountField(QStringLiteral("0,00"), true);
    m_precoKgBox = labelled(tr("R$/kg"), {}, m_precoKg, this);
    m_precoKgBox->layout()->addWidget(new AmountReading(m_precoKg, m_precoKgBox));
    fields->addWidget(m_precoKgBox, 2);

    m_preco = amountField(QStringLiteral("0,00"), true);
    QWidget *precoBox = labelled(tr("Preço"), QStringLiteral("F4 / TAB"), m_preco, this);
    // The caption is kept so bind can change it between "Preço" and "Preço Total" for lots.
    m_precoLabel = precoBox->findChild<QLabel *>();
    precoBox->layout()->addWidget(new AmountReading(m_preco, precoBox));
    fields->addWidget(precoBox, 2);
    layout->addLayout(fields);

    m_bottom = new QWidget(this);
    auto *bottom = new QHBoxLayout(m_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    // The brand box was first made as a child of the card; it moves into the bottom row, so hiding
    // that row for a lot hides the brand too.
    m_marcaBox->setParent(m_bottom);
    bottom->addWidget(m_marcaBox, 0, Qt::AlignBottom);
    m_fotoButton = new QPushButton(SvgIcons::icon(QStringLiteral("camera"), muted, 16), tr("Foto"), m_bottom);
    m_fotoButton->setObjectName(QStringLiteral("dashedButton"));
    m_fotoButton->setStyleSheet(QStringLiteral("border-style: dashed;"));
    m_foto = new PhotoWithPlaceholder(theme, QSize(48, 48), m_bottom);
    m_foto->setAccessibleName(tr("Foto da peça"));
    m_removeFoto = new QToolButton(m_bottom);
    m_removeFoto->setText(QStringLiteral("×"));
    m_removeFoto->setToolTip(tr("Remover foto"));
    m_removeFoto->setAutoRaise(true);
    bottom->addWidget(m_fotoButton, 0, Qt::AlignBottom);
    bottom->addWidget(m_foto, 0, Qt::AlignBottom);
    bottom->addWidget(m_removeFoto, 0, Qt::AlignBottom);
    m_descricaoCor = new QLineEdit(m_bottom);
    m_descricaoCor->setPlaceholderText(tr("Ex: Azul com listras brancas"));
    m_descricaoCorBox = labelled(tr("Descrição da cor"), {}, m_descricaoCor, m_bottom);
    bottom->addWidget(m_descricaoCorBox, 1, Qt::AlignBottom);
    bottom->addStretch();
    layout->addWidget(m_bottom);
    // The brand keeps its place in the Tab order (service, colour, brand,
    // price): moving it within the card leaves the focus chain as it was.

    connect(m_duplicate, &QToolButton::clicked, this, [this] { Q_EMIT duplicateRequested(m_row); });
    // Each button sends the row bound at the moment of the click; the owner decides what to do
    // with it.
    connect(m_remove, &QToolButton::clicked, this, [this] { Q_EMIT removeRequested(m_row); });
    connect(m_fotoButton, &QPushButton::clicked, this, [this] { Q_EMIT photoRequested(m_row); });
    // Removing the photo stores an empty URL for the line.
    connect(m_removeFoto, &QToolButton::clicked, this, [this] { m_cart.setFoto(m_row, QString()); });
    // An empty choice is stored as "LS" by CartModel::setServico.
    connect(m_servico, &CustomSelect::valueChosen, this, [this](const QString &code) { m_cart.setServico(m_row, code); });
    connect(m_cor, &CustomSelect::valueChosen, this, [this](const QString &code) { m_cart.setCor(m_row, code); });
    // textEdited fires only for the user's typing, not for setText, so bind writing the model's
    // text into the field does not write it back.
    connect(m_marca, &QLineEdit::textEdited, this, [this](const QString &text) { m_cart.setMarca(m_row, text); });
    connect(m_descricaoCor, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_cart.setDescricaoCor(m_row, text); });
    // Each field commits through a plain function: a member-function pointer
    // carried into the slot was read past its stack slot under GCC 12.
    using Apply = std::function<bool(CartModel &model, int row, const QString &text)>;
    // Connects an amount field to a commit function that takes the model, the row and the text.
    const auto commit = [this](QLineEdit *field, Apply apply) {
        connect(field, &QLineEdit::editingFinished, this, [this, field, apply = std::move(apply)] {
            // Qt sets isModified only when the user types, so leaving a field without typing
            // commits nothing.
            if (!field->isModified())
                return;
            // The flag is cleared first so that showText, called through bind, may replace the
            // typed text with the model's value.
            field->setModified(false);
            // A refused text is dropped: the field shows the value again.
            apply(m_cart, m_row, field->text());
            // bind shows the stored value in its canonical form. Example: typing "1,5" in the
            // weight field is stored as 1500 grams and shown as "1.500".
            bind(m_row);
        });
    };
    commit(m_preco, [](CartModel &model, int row, const QString &text) { return model.commitPreco(row, text); });
    commit(m_peso, [](CartModel &model, int row, const QString &text) { return model.commitPeso(row, text); });
    commit(m_precoKg, [](CartModel &model, int row, const QString &text) { return model.commitPrecoKg(row, text); });
    // Enter in the price field also ends editing, so editingFinished commits the price besides
    // this signal being sent.
    connect(m_preco, &QLineEdit::returnPressed, this, &CartLineCard::precoConfirmed);
}

// Right-aligned input field. For money, an "R$" label sits inside the field at its left edge, and
// the 22-pixel left text margin keeps typed text clear of it.
QLineEdit *CartLineCard::amountField(const QString &placeholder, bool money)
{
    auto *field = new QLineEdit(this);
    field->setPlaceholderText(placeholder);
    field->setAlignment(Qt::AlignRight);
    if (money) {
        auto *prefix = new QLabel(QStringLiteral("R$"), field);
        prefix->setObjectName(QStringLiteral("hint"));
        prefix->move(8, 8);
        field->setTextMargins(22, 0, 0, 0);
    }
    return field;
}

void CartLineCard::showText(QLineEdit *field, const QString &text)
{
    // What the user is typing stays until the field is left.
    if (!field->isModified() && field->text() != text)
        field->setText(text);
}

// m_row is set before anything else because every slot connected in the constructor reads it.
void CartLineCard::bind(int row)
{
    m_row = row;
    // The index is needed for the text roles, which only the model formats.
    const QModelIndex index = m_cart.index(row);
    const CartItem &item = m_cart.line(row);
    const bool lote = item.isLote();
    const QColor amber(QStringLiteral("#d97706"));
    m_position->setText(QString::number(row + 1));
    m_title->setText(lote ? QStringLiteral("%1  <span style='color:%2'>peso</span>")
                                .arg(item.desProduto.toHtmlEscaped(), amber.name())
                          : item.desProduto.toHtmlEscaped());
    // Kind-dependent widgets are set on the first bind or when the line switches between piece and
    // lot. m_kindShown makes the first bind apply them even for a piece, since m_lote starts
    // false.
    if (lote != m_lote || !m_kindShown) {
        m_lote = lote;
        m_kindShown = true;
        m_caption->setVisible(lote);
        m_position->setStyleSheet(
            QStringLiteral("border-radius: 13px; color: white; font-weight: 700; background: %1;")
                .arg(lote ? amber.name() : m_theme.color(QStringLiteral("primary")).name()));
        // The colour field's parent is its captioned box, so the caption is hidden along with it.
        m_corBox->parentWidget()->setVisible(!lote);
        m_marcaBox->setVisible(!lote);
        m_pesoBox->setVisible(lote);
        m_precoKgBox->setVisible(lote);
        m_bottom->setVisible(!lote);
        m_precoLabel->setText(lote ? tr("Preço Total") : QStringLiteral("%1  <span style='opacity:0.6'>F4 / TAB</span>")
                                                              .arg(tr("Preço")));
    }
    m_servico->setValue(item.flgTipoServico);
    m_cor->setValue(item.cor);
    // The swatch style sheet is rebuilt only when the colour differs from the last one shown.
    if (m_swatchCor != item.cor) {
        m_swatchCor = item.cor;
        m_swatch->setStyleSheet(QStringLiteral("border-radius: 9px; border: 1px solid rgba(0,0,0,0.2); background: %1;")
                                    .arg(swatchOf(item.cor)));
    }
    showText(m_marca, item.marca);
    // For a piece, the weight and price-per-kg roles give empty text while those values are
    // absent.
    showText(m_preco, index.data(CartModel::PrecoTextRole).toString());
    showText(m_peso, index.data(CartModel::PesoTextRole).toString());
    showText(m_precoKg, index.data(CartModel::PrecoKgTextRole).toString());
    const bool outra = item.cor == u"OUTRA";
    // The colour description appears only for a piece whose colour is "OUTRA"; CartModel::setCor
    // clears the text for any other colour.
    m_descricaoCorBox->setVisible(!lote && outra);
    // Skipping setText when the text is equal keeps the cursor where it is while the user types,
    // because setDescricaoCor has already stored the same text.
    if (m_descricaoCor->text() != item.descricaoCor)
        m_descricaoCor->setText(item.descricaoCor);
    const bool hasFoto = !item.urlFoto.isEmpty();
    m_fotoButton->setVisible(!hasFoto);
    m_foto->setVisible(hasFoto);
    // The remove-photo button is shown only when the line has a photo and the card is editable.
    m_removeFoto->setVisible(hasFoto && m_editable);
    // The current URL is kept in a dynamic property, so the same photo is not loaded again on
    // every bind.
    if (hasFoto && m_foto->property("source").toString() != item.urlFoto) {
        m_foto->setProperty("source", item.urlFoto);
        m_foto->setSource(item.urlFoto);
    }
    if (item.highlighted != property("highlighted").toBool()) {
        // A ring from the application's style; only this card is styled again.
        setProperty("highlighted", item.highlighted);
        // Qt style sheets read dynamic properties only at polish time, so the card is unpolished
        // and polished again for the ring to appear or go.
        style()->unpolish(this);
        style()->polish(this);
    }
}

// The flag is stored so that bind also hides the remove-photo button. The service and colour
// selects and the colour description are not in this list.
void CartLineCard::setEditable(bool editable)
{
    m_editable = editable;
    for (QWidget *widget : std::initializer_list<QWidget *>{m_duplicate, m_remove, m_marca, m_peso, m_precoKg, m_preco,
                                                            m_fotoButton, m_removeFoto})
        widget->setEnabled(editable);
}
