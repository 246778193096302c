#pragma once
// Translation of database errors met while applying updates into Portuguese message boxes.
//
// The translation itself is a pure function of the error text (plus two database reads, behind
// an interface) so that every rule can be checked without a window; TrataErroBanco shows the
// resulting boxes through the message service.

#include <QList>
#include <QString>

// One message box asked for by the error translators.
struct CaixaErro {
    enum class Icone { Erro, Aviso, Informacao };
    QString texto;
    QString titulo;
    Icone icone = Icone::Erro;
    // On the application window ("Atenção" boxes); otherwise a box without owner window.
    bool naJanelaAplicacao = false;

    bool operator==(const CaixaErro &) const = default;
};

// Letters a..z upper-cased, every other character (accented letters included) unchanged, so a
// position in the result is the same position in the original text.
QString MaiusculasAscii(const QString &texto);

// A line feed followed by the characters of M from position inicio (counted from 1) up to and
// including the next double quote, or to the end of M.
QString TrechoAteAspas(int inicio, const QString &M);

// The two database reads of the translator. Each opens and closes a connection of its own and
// throws when anything fails.
class ConsultasErroBanco {
public:
    struct ParametrosDesconto {
        QString receitaDetalhe; // CONFIG_VURM CONTAS/RECEITA_DETALHE, trimmed
        QString ctaPagDesco;    // CONFIG_VURM CONTAS/CTA_PAG_DESCO, trimmed
    };
    struct Bloqueio {
        QString bloqBanco, bloqNome, bloqMsg; // CADCLI.BLOQBANCO, BLOQNOME, BLOQMSG
    };
    virtual ~ConsultasErroBanco() = default;
    virtual ParametrosDesconto parametrosDesconto() = 0;
    virtual Bloqueio bloqueio() = 0;
};

// The reads above on a separate connection to the current year's database, made from the
// configuration file with the installation's database account.
class ConsultasErroBancoConexao : public ConsultasErroBanco {
public:
    ParametrosDesconto parametrosDesconto() override;
    Bloqueio bloqueio() override;
};

struct TraducaoErroBanco {
    QList<CaixaErro> caixas;          // in the order they are shown
    bool terminaAplicacao = false;    // a deadlock ends the program
};

TraducaoErroBanco TraduzErroBanco(const QString &M, ConsultasErroBanco &consultas);

// Shows the boxes for M (pending events are processed before each box) and, after a deadlock,
// asks the application to end. Always true.
bool TrataErroBanco(const QString &M);
bool TrataErroBanco(const QString &M, ConsultasErroBanco &consultas);

// Shows one box through the message service.
void ExibeCaixaErro(const CaixaErro &caixa);
