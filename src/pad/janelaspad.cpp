/*
 * Ties three navigation keys to factories; each factory call builds a new form without a parent,
 * so the caller has to see to its lifetime.
 */
#include "pad/janelaspad.h"

#include "pad/ucadastro.h"
#include "pad/ugeraarquivotxt.h"
#include "pad/uparametros.h"

#include "core/navregistry.h"

void RegistraJanelasPAD()
{
    nav::registerWindow(QString::fromLatin1(nav::kSiapcGerarArquivos), [] { return new TfrmGeraArquivoTXT; });
    nav::registerWindow(QString::fromLatin1(nav::kConfigParametros), [] { return new TFrmParametros; });
    nav::registerWindow(QString::fromLatin1(nav::kCadastroArqSuplementares), [] { return new TFrmCadastro; });
}
