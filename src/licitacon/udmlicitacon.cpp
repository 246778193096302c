/*
 * Creates a private TdmGeralLumadex along with the module and deletes it when the module goes.
 */
#include "licitacon/udmlicitacon.h"

#include "core/udmgerallumadex.h"

// Null until assigned from outside: the constructor does not set it.
TdmLicitacon *dmLicitacon = nullptr;

TdmLicitacon::TdmLicitacon(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmLicitacon"));
    DataModuleCreate();
}

TdmLicitacon::~TdmLicitacon()
{
    DataModuleDestroy();
}

void TdmLicitacon::DataModuleCreate()
{
    FdmGeral = new TdmGeralLumadex(this);
}

void TdmLicitacon::DataModuleDestroy()
{
    delete FdmGeral;
    FdmGeral = nullptr;
}
