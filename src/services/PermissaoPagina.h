#pragma once

#include <QJsonObject>
#include <QString>

// One page permission of one user: "E" edit, "Q" read, "N" or missing none.
struct PermissaoPagina
{
    int codPagina = 0;
    QString flgAcesso; // empty when the answer left it out
    QString nome;      // the page's controller name
    QString desPagina;
    QString desModulo;
    QString createdAt;
    QString updatedAt;
    QString updatedBy;

    static PermissaoPagina fromJson(const QJsonObject &json);
    // The level, "E", "Q" or "N": flags are read without regard to case, "Y"
    // (allowed) is view only, and a missing or unknown flag is none.
    QString level() const { return levelOf(flgAcesso); }
    static QString levelOf(const QString &flag);
    // As a change is written: the level ("N" when missing), the name (the
    // page's when there is none) and the audit fields it has.
    QJsonObject toWriteJson() const;
};
