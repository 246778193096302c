#include "core/udmgerallumadex.h"

TdmGeralLumadex *dmGeralLumadex = nullptr;

TdmGeralLumadex::TdmGeralLumadex(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmGeralLumadex"));
}
