/*
 * Carries one run of the application from the command line to the exit code. CorpoPrograma stores
 * the session values before anything else is created, because the main windows copy them from
 * Lancamento. The data modules live in a local object declared before the window, so each later
 * return frees them, and frees them after the window.
 */
#include "core/programa.h"

#include "core/basedados.h"
#include "core/trataerros.h"
#include "core/udmgerallumadex.h"
#include "core/uappexception.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>

namespace {

// The process-wide data modules, owned by the application and freed, newest first, when the
// program body ends.
struct ModulosDados {
    explicit ModulosDados(const ModulosSuperiores &superiores) : superiores_(superiores)
    {
        dm = new Tdm(qApp);
        dmGeralLumadex = new TdmGeralLumadex(qApp);
        if (superiores_.cria) superiores_.cria();
    }
    ~ModulosDados()
    {
        if (superiores_.libera) superiores_.libera();
        delete dmGeralLumadex;
        dmGeralLumadex = nullptr;
        delete dm;
        dm = nullptr;
    }
    const ModulosSuperiores &superiores_;
};

// For endings before the message loop: a requested code of 3 stays 3, while a requested 0, or no
// request, becomes 1.
int codigoDeTermino()
{
    return CodigoTerminoSolicitado() != 0 ? CodigoTerminoSolicitado() : 1;
}

} // namespace

QWidget *JanelaPrincipalSimples()
{
    auto *w = new QMainWindow;
    w->setObjectName(QStringLiteral("FrmPrincipalRS"));
    w->setWindowTitle(QString::fromUtf8(kTituloJanelaPrincipal));
    const ValoresLancamento &l = Lancamento();
    UsuarioLogin = l.login;
    UsuarioNome = l.nome;
    NivelAcesso = l.nivel;
    return w;
}

int CorpoPrograma(const QStringList &argumentos, const ModulosSuperiores &superiores,
                  const FabricaJanelaPrincipal &fabrica)
{
    QCoreApplication::setApplicationName(QStringLiteral("ZUD-ER"));
    LimpaTerminoSolicitado();
    setExceptionHandlerInstaller(&InstalaTratadorExcecoes);
    DefineLancamento(LeLinhaComando(argumentos));

    ModulosDados modulos(superiores);

    bool versaoOk = false;
    try {
        versaoOk = VerificaVersaoBanco(true);
    } catch (...) {
        TrataExcecaoNaoTratada(nullptr, std::current_exception());
        return codigoDeTermino();
    }
    if (!versaoOk || TerminoSolicitado()) {
        dm->Conexao->Close();
        return codigoDeTermino();
    }

    std::unique_ptr<QWidget> janela;
    try {
        janela.reset(fabrica ? fabrica() : JanelaPrincipalSimples());
        janela->show();
    } catch (...) {
        TrataExcecaoNaoTratada(nullptr, std::current_exception());
        return codigoDeTermino();
    }
    if (TerminoSolicitado()) return codigoDeTermino();
    const int codigo = QApplication::exec();
    // The window is destroyed before the result is chosen, so a termination requested during its
    // destruction still decides the exit code.
    janela.reset();
    return TerminoSolicitado() ? CodigoTerminoSolicitado() : codigo;
}
