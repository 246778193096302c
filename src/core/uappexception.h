#pragma once
// The application-wide handler of unhandled exceptions: every exception that an event handler
// lets through reaches TfrmAppException::AppException, which shows a Portuguese message for it.

#include "core/trataerrobanco.h"

#include "platform/data/dataseterror.h"

#include <QObject>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

// Thrown where the user has already been told why an operation stops (like a silent abort):
// the application handler shows nothing for it.
class OperacaoAbortada : public data::Aborted {
public:
    explicit OperacaoAbortada(const char *motivo = "operação abortada") : motivo_(motivo) {}
    const char *what() const noexcept override { return motivo_; }

private:
    const char *motivo_;
};

// How the handler groups the exceptions it meets.
enum class ClasseExcecao {
    ErroDataset, // errors of the client datasets and of the data-access layer's database errors
    Conversao,   // a text that is not a number or a date
    Outra,       // everything else, the errors of the Firebird layer among them
};

struct TraducaoExcecao {
    std::optional<CaixaErro> caixa;
    bool reconecta = false; // the connection to the current year's database is to be reopened
};

// The box (if any) for an exception of the given class and message.
TraducaoExcecao TraduzExcecao(ClasseExcecao classe, const QString &M);

class TfrmAppException : public QObject {
    Q_OBJECT
public:
    explicit TfrmAppException(QObject *owner = nullptr);

    // Shows the message for the exception. When the error is a lost connection, the current
    // year's connection is reopened once; an error of that attempt shows its own box and is not
    // retried.
    void AppException(QObject *Sender, std::exception_ptr E);

private:
    void trata(std::exception_ptr E, bool permiteReconectar);
};

// Creates the handler on first use (owned by the application) and makes it the application's
// exception handler. Safe to call any number of times.
void InstalaTratadorExcecoes();

// The installed handler, or nullptr before the first installation.
TfrmAppException *TratadorExcecoesInstalado();

// Entry point of the application object: hands an exception caught around event delivery to the
// installed handler (or, before installation, shows its text). Never throws.
void TrataExcecaoNaoTratada(QObject *receptor, std::exception_ptr E);

// The message text and class of an exception, as the handler sees it. Nullopt for the silent ones.
struct DescricaoExcecao {
    ClasseExcecao classe;
    QString mensagem;
};
std::optional<DescricaoExcecao> DescreveExcecao(std::exception_ptr E);

// Asks the application to end once control returns to its event loop (or at once, when the
// program body checks before entering the loop).
void SolicitaTerminoAplicacao(int codigo = 0);
bool TerminoSolicitado();
int CodigoTerminoSolicitado();
// Forgets an earlier request (the program body, when it starts).
void LimpaTerminoSolicitado();
