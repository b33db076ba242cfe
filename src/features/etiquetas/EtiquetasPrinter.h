#pragma once

#include "features/etiquetas/EtiquetaPedido.h"
#include "components/PrintDestination.h"

#include <QList>
#include <QString>

class QWidget;

// Prints order labels for a roll label printer: each label exactly one page
// of the label's size, with no page margin.
namespace EtiquetasPrinter {

using Outcome = PrintOutcome;

struct Result
{
    Outcome outcome = Outcome::Failed;
    QString error; // why it failed, for the diagnostic log
};

Result print(const QList<EtiquetaPedido> &labels, const EtiquetaFormato &format, const PrintDestination &destination,
             QWidget *parent);

} // namespace EtiquetasPrinter
