#pragma once
// The program body with every data module of the program: what main() runs, and what the
// start-up tests run in their own application object.

#include "core/programa.h"
#include "licitacon/udmlicitacon.h"
#include "pad/janelaspad.h"
#include "pad/udmpad.h"

#include <QCoreApplication>

// dmLicitacon and then dmPAD, after the core's dm and dmGeralLumadex.
inline ModulosSuperiores ModulosDoPrograma()
{
    return {[] {
                dmLicitacon = new TdmLicitacon(QCoreApplication::instance());
                dmPAD = new TdmPAD(QCoreApplication::instance());
                RegistraJanelasPAD();
            },
            [] {
                delete dmPAD;
                dmPAD = nullptr;
                delete dmLicitacon;
                dmLicitacon = nullptr;
            }};
}

inline int runProgram(const QStringList &argumentos, const FabricaJanelaPrincipal &fabrica)
{
    return CorpoPrograma(argumentos, ModulosDoPrograma(), fabrica);
}
