#pragma once
// Accessor of the client record CADCLI, of the suite's parameter table CONFIG_VURM and of the
// schema version VERSAO. Every read first checks that its connection is open and otherwise
// gives an empty result: the object is created before the program's first connection.

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

class ConexaoSQL;
class ConsultaSQL;

class TCadCli {
public:
    // _db: the database selector of multi-client databases (-1: none).
    TCadCli(ConexaoSQL *_Conexao, int _db);
    ~TCadCli();
    TCadCli(const TCadCli &) = delete;
    TCadCli &operator=(const TCadCli &) = delete;

    void refreshConnection(int _db);
    void setContextoDB(ConexaoSQL *_Conexao);

    // " <TPFILTRO> <ALIAS>.DB = <selector> " when the schema knows selectors and one is set.
    QString FiltraDB(const QString &ALIAS, const QString &TPFILTRO);
    // VALOR (trimmed) of CONFIG_VURM for the exact pair; the table is read once and kept.
    QString RETORNA_PARAMETRO(const QString &MODULO, const QString &PARAMETRO);
    // The column of the client row as text; a column CADCLI does not have raises an error.
    QString GetCampo(const QString &campo);
    // Stores a value into a column of the client row (an empty text or a null value stores
    // NULL). Only columns of CADCLI are accepted, and the value is bound, never spliced in.
    void SetCampo(const QString &campo, const QVariant &valor);

    int NROSCRIPT() const { return FNROSCRIPT; }
    bool EstruturaDB();
    int DB();

    QString Exercicio, Estado, CNPJ, CLNT1, CIDADE, ENDERECO, Cidade_IBGE;
    bool SEMXML = false, CONTROLE_RESERVA = false, PCASP = false;
    int CICLO_PPA = 0;

    // Lock dates of the client row as dd/mm/yyyy; read once on first use.
    QString TRAVA();
    QString TRAVADIARIO();
    void setTRAVA(const QDate &data);
    void setTRAVADIARIO(const QDate &data);

    // Read on every access.
    QString Empresa();
    QString EmpresaTipo();

private:
    bool conectado() const;
    void carregaCliente();
    QString primeiroValor(const QString &sql);
    QString leTrava(const QString &coluna, QString &guardada);

    ConexaoSQL *FConexao;
    std::unique_ptr<ConsultaSQL> FQuery;
    bool FCacheAberto = false;
    QHash<QString, QString> FParametros; // MODULO + '\n' + PARAMETRO -> VALOR
    int FNROSCRIPT = -1;
    bool FEstruturaDB = false;
    int FSeletor = -1;
    QString FTRAVA, FTRAVADIARIO;
};
