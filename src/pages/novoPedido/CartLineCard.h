#pragma once

#include <QFrame>

class CartModel;
class CustomSelect;
class PhotoWithPlaceholder;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class Theme;

// One line of the cart drawn as a card: its number, description, the
// duplicate and remove buttons, service, colour, brand or weight, price and
// the photo. It reads its line from the model and writes each edit back;
// typed amounts are sent when the field is left.
class CartLineCard final : public QFrame
{
    Q_OBJECT

public:
    CartLineCard(CartModel &cart, Theme &theme, QWidget *parent = nullptr);

    // The line this card shows; read again whenever the line changes.
    void bind(int row);
    int row() const { return m_row; }
    void setEditable(bool editable);

    CustomSelect *servicoField() const { return m_servico; }
    CustomSelect *corField() const { return m_cor; }
    QLineEdit *marcaField() const { return m_marca; }
    QLineEdit *precoField() const { return m_preco; }
    QLineEdit *pesoField() const { return m_peso; }
    QLineEdit *precoKgField() const { return m_precoKg; }

Q_SIGNALS:
    void duplicateRequested(int row);
    void removeRequested(int row);
    void photoRequested(int row);
    // Enter in the price field: back to the product search.
    void precoConfirmed();

private:
    QLineEdit *amountField(const QString &placeholder, bool money);
    static void showText(QLineEdit *field, const QString &text);

    CartModel &m_cart;
    Theme &m_theme;
    int m_row = -1;
    bool m_lote = false;
    bool m_kindShown = false;
    QString m_swatchCor;
    bool m_editable = true;
    QLabel *m_position;
    QLabel *m_title;
    QLabel *m_caption;
    QToolButton *m_duplicate;
    QToolButton *m_remove;
    CustomSelect *m_servico;
    QWidget *m_corBox;
    QLabel *m_swatch;
    CustomSelect *m_cor;
    QWidget *m_marcaBox;
    QLineEdit *m_marca;
    QWidget *m_pesoBox;
    QLineEdit *m_peso;
    QWidget *m_precoKgBox;
    QLineEdit *m_precoKg;
    QLabel *m_precoLabel;
    QLineEdit *m_preco;
    QWidget *m_bottom;
    QPushButton *m_fotoButton;
    PhotoWithPlaceholder *m_foto;
    QToolButton *m_removeFoto;
    QWidget *m_descricaoCorBox;
    QLineEdit *m_descricaoCor;
};
