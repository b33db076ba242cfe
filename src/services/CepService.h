#pragma once

#include <QCoroTask>
#include <QString>

class HttpTransport;

// The public postal-code lookup: GET /ws/{cep}/json/ on its host, without the
// session's cookies.
class CepService
{
public:
    struct Address
    {
        QString logradouro;
        QString bairro;
        QString localidade;
        QString uf;
    };

    CepService(HttpTransport &transport, QString host);

    // Fails with the message to show beside the field.
    QCoro::Task<Address> lookup(QString cepDigits);

private:
    HttpTransport &m_transport;
    QString m_host;
};
