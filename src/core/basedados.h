#pragma once
// The shared database data module `dm`: the three Firebird connections of the program (current
// year, previous year, the court's chart of accounts), the shared one-off queries, the client
// record, the logo, the entity locks and the session values of the run.

#include "platform/fb/database.h"
#include "platform/fb/transaction.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace fb {
class Statement;
}
namespace data {
class ClientDataSet;
class Provider;
class ReconcileError;
enum class ReconcileAction;
}
class TCadCli;
class ConsultaSQL;

// ---- connection ---------------------------------------------------------------------------

// A database connection that connects on first use. Before each connect it runs its
// before-connect handler, which sets the database location and may refuse by throwing.
// Statements outside an explicit transaction run in a transaction of their own, committed when
// they end (commands at once, reads when closed).
class ConexaoSQL : public QObject {
    Q_OBJECT
public:
    explicit ConexaoSQL(const QString &nome, QObject *owner = nullptr);
    ~ConexaoSQL() override;

    // The database location as the Firebird client takes it ("host:path" or a local file).
    QString DataBase;
    // User, password (never shown or logged), role and character set.
    fb::ConnectParams Params;
    std::function<void(ConexaoSQL &)> BeforeConnect;

    bool Connected() const;
    void SetConnected(bool conectado) { conectado ? Open() : Close(); }
    // Runs the before-connect handler and attaches; nothing happens when already connected.
    void Open();
    // Closes every query on it, rolls back an explicit transaction and detaches.
    void Close();

    // The attachment, connecting first when needed.
    fb::Database &database();
    // The same object without connecting: for providers created before the first connection.
    // Whoever opens a dataset through such a provider opens the connection first.
    fb::Database &banco() { return db_; }

    // An explicit transaction (read committed, waiting on locks) in which the queries of this
    // connection run until Commit or Rollback.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // The explicit transaction; null when none is active.
    fb::Transaction *transacaoExplicita() const;

    // A new transaction with the connection's settings (read committed, waiting on locks).
    std::unique_ptr<fb::Transaction> novaTransacao(bool somenteLeitura = false);

    // Runs one statement without parameters, committed at once (outside an explicit transaction).
    void ExecuteDirect(const QString &sql);

signals:
    // Emitted before the attachment goes away: statements on it must let go.
    void fechando();

private:
    fb::Database db_;
    std::unique_ptr<fb::Transaction> explicita_;
};

// A field of the current row of a query.
class CampoSQL {
public:
    CampoSQL(const fb::Statement *st, int indice) : st_(st), i_(indice) {}
    bool IsNull() const;
    // Text as the program shows it: dates as dd/mm/yyyy, decimals with a comma; NULL is empty.
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    QDate AsDate() const;
    QVariant Value() const;

private:
    const fb::Statement *st_;
    int i_;
};

// A one-off query on a connection: set the SQL (parameters as :NAME or ?), then open and read
// forward, or execute.
class ConsultaSQL : public QObject {
    Q_OBJECT
public:
    ConsultaSQL(ConexaoSQL *conexao, const QString &nome, QObject *owner = nullptr);
    ~ConsultaSQL() override;

    ConexaoSQL *conexao() const { return conexao_; }

    // Closes the query and takes the new text; parameters are cleared.
    void setSQL(const QString &sql);
    QString sql() const { return sql_; }

    // Parameters: by name (every occurrence) or by position (counted from 0).
    void ParamByName(const QString &nome, const QVariant &valor);
    void setParam(int indice, const QVariant &valor);
    QStringList nomesParametros() const { return nomes_; }

    // Opens the cursor on its first row.
    void Open();
    void Close();
    bool Active() const;
    bool Eof() const;
    bool IsEmpty() const { return Eof(); }
    void Next();

    int FieldCount() const;
    // Throws "<query>: Field '<name>' not found" when the column is not in the result.
    CampoSQL FieldByName(const QString &nome) const;
    // Null-safe lookup: -1 when absent.
    int IndiceCampo(const QString &nome) const;
    CampoSQL Fields(int indice) const;

    // Runs a command; outside an explicit transaction it is committed at once.
    void ExecSQL();
    quint64 RowsAffected() const { return linhasAfetadas_; }

private:
    void solta();
    void prepara(fb::Transaction &tx);

    ConexaoSQL *conexao_;
    QString sql_;
    QString sqlFb_;
    QStringList nomes_;          // parameter name of each position ("" for ?)
    std::vector<QVariant> valores_;
    std::unique_ptr<fb::Transaction> propria_;
    std::unique_ptr<fb::Statement> st_;
    bool aberta_ = false;
    bool eof_ = true;
    quint64 linhasAfetadas_ = 0;
};

// ---- settings of the installation -----------------------------------------------------------

// The database account of the suite, from [Lumadex] USUARIO_BD / SENHA_BD of VURM.INI in the
// executable's folder, with the suite's values as defaults.
fb::ConnectParams ParametrosConexaoPadrao();

// Whether the Firebird client library can be loaded: the named file when given, else the
// system's libfbclient.
bool BibliotecaClienteDisponivel(const QString &dll);

// A database location as the client library takes it: in local mode (no server in the
// configuration) the path of this file system.
QString LocalizacaoBanco(const QString &local);

// ---- session values -------------------------------------------------------------------------

extern int QtdeErrosGravacao;
extern QString UsuarioLogin;
extern QString UsuarioNome;
extern QString NivelAcesso;

// What the suite's main module hands over on the command line:
//   lumadex <login> [<developer switch>] [--usuario-nome=<name>] [--nivel=<level>]
// Positional arguments are those not starting with "--"; the first is the login and the second
// the developer switch.
struct ValoresLancamento {
    QString login;
    QString nome;
    QString nivel;
    QStringList posicionais; // the positional arguments in order (without the program)
};
ValoresLancamento LeLinhaComando(const QStringList &argumentos);
const ValoresLancamento &Lancamento();
void DefineLancamento(const ValoresLancamento &valores);
// The n-th positional argument (1 = the login, 2 = the developer switch); empty when absent.
QString ArgumentoPosicional(int n);

// ---- the data module ------------------------------------------------------------------------

class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(QObject *owner = nullptr);
    ~Tdm() override;

    ConexaoSQL *Conexao;
    ConexaoSQL *ConexaoAnt;
    ConexaoSQL *ConexaoPCASP;
    ConsultaSQL *qrAux;
    ConsultaSQL *qrAtualiza;

    // The client record CADCLI ("SELECT *  FROM CADCLI"; readers open it when closed).
    data::Provider *dspCliente;
    data::ClientDataSet *qrCliente;
    data::ClientDataSet *cdsCliente; // the same rows, for the report layouts
    // The logo of the reports (LOGO, shown when MOSTRA is "S").
    data::Provider *dspLogo;
    data::ClientDataSet *cdsLogo;
    // The entities with their lock dates.
    data::Provider *DspTravaEntidade;
    data::ClientDataSet *CdsTravaEntidade;

    // The exercise year as text (CADCLI.MEXER); set by the export windows.
    QString Mexer;
    TCadCli *Cadcli = nullptr;

    // Before-connect handlers. When the database cannot be opened they show their message and
    // refuse the connect with OperacaoAbortada (a data::Aborted, which the application's handler
    // does not report again): for the current year's database and the chart of accounts the
    // program then ends; without last year's database the caller works from last year's files.
    void ConexaoBeforeConnect(ConexaoSQL &conexao);
    void ConexaoAntBeforeConnect(ConexaoSQL &conexao);
    void ConexaoPCASPBeforeConnect(ConexaoSQL &conexao);

    // Whether last year's database VURM<AnoANT>.FDB exists in last year's folder and opens;
    // PathAnoANT is the year suffix of the directory code. MostraMSG has no effect.
    bool AbreConexaoAnoAnterior(const QString &AnoANT, const QString &PathAnoANT, bool MostraMSG);

    // A reconcile-error handler for datasets that want the error translator's boxes.
    void cdsParamReconcileError(data::ClientDataSet &DataSet, data::ReconcileError &E, data::ReconcileAction &Action);

private:
    void DataModuleCreate();
    void DataModuleDestroy();
};

extern Tdm *dm;

// The schema-version gate: false (after the message, when asked) below the script the program
// needs.
bool VerificaVersaoBanco(bool ShowMessage);
inline constexpr int kScriptMinimo = 16365;

// Whether FileName in the location of a directory code (its first "D" read as "B") opens.
bool TestaConexaoBanco(const QString &FileName, const QString &Code);

// Moves an entity's lock date forward: Kind "TDO" the journal lock TRAVADIARIO, "TRA" the lock
// TRAVA. A date earlier than the stored one, an invalid date, another kind or an unknown entity
// change nothing.
void TravaEntidade(const QString &Kind, const QString &Entity, const QDate &Data);
// Clears the entity's lock date of that kind.
void DestravaEntidade(const QString &Kind, const QString &Entity);

// dm->Cadcli->FiltraDB when the data module and its client record exist, else empty.
QString FiltraDBCliente(const QString &ALIAS, const QString &TPFILTRO);
