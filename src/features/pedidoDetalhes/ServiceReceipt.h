#pragma once

#include "services/EmpresaConfig.h"
#include "services/Pedido.h"

#include <QDateTime>
#include <QString>

// The service receipt of an order as a document for 80 mm roll paper, headed
// with the company's details: the printed text, and the on-screen preview
// (deadline as "Prazo:", numbered items, no e-mail and no footer).
class ServiceReceipt
{
public:
    enum class Kind { Printed, Preview };

    ServiceReceipt(Pedido pedido, EmpresaConfig empresa);

    // HTML for a rich-text document; issued is the time printed in the footer.
    QString html(Kind kind, const QDateTime &issued) const;
    // "Comprovante de Serviço - ROL #123".
    QString title() const;
    // valorTotal, else the sum of the lines.
    Money total() const;

    static QString formatCnpj(const QString &cnpj);
    static QString formatCpf(const QString &cpf);

private:
    Pedido m_pedido;
    EmpresaConfig m_empresa;
};
