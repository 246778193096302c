#include "pad/udmpad.h"

#include "core/udmgerallumadex.h"

TdmPAD *dmPAD = nullptr;

TdmPAD::TdmPAD(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmPAD"));
    DataModuleCreate();
}

TdmPAD::~TdmPAD()
{
    DataModuleDestroy();
}

void TdmPAD::DataModuleCreate()
{
    FdmGeral = new TdmGeralLumadex(this);
}

void TdmPAD::DataModuleDestroy()
{
    delete FdmGeral;
    FdmGeral = nullptr;
}
