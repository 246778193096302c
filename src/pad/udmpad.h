#pragma once
// The PAD data module: run state of the SIAPC/PAD export, the entity filter, the checks before
// a run, the run driver and the services that every PAD writer uses (status row, line count,
// error list). It reads the user's choices and shows its progress through IPadRunView.

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class IPadRunView;
class TdmGeralLumadex;

namespace data { class ClientDataSet; }
namespace fb { class Database; }

class TdmPAD : public QObject {
    Q_OBJECT
public:
    explicit TdmPAD(QObject *owner = nullptr);
    ~TdmPAD() override;

    // ---- wiring ---------------------------------------------------------------------------
    void setView(IPadRunView *view) { view_ = view; }
    IPadRunView *view() const { return view_; }
    // The current year's database. Until one is set, the shared data module's connection.
    void setConexao(fb::Database *db) { conexao_ = db; }
    fb::Database &Conexao();

    // The private court-file data module.
    TdmGeralLumadex *dmGeral() const { return _dmGeralLumadex; }
    TdmGeralLumadex *_dmGeralLumadex = nullptr;

    // ---- run state ------------------------------------------------------------------------
    QString zeros;
    QString sDtIni, sDtFim; // dd.mm.yyyy
    QDate DtIni, DtFim;
    int Mes_Inicio = 0, Mes_Fim = 0;
    QString ANO;
    QString FILTRO_EMPRESA; // " AND (TABEMPRESA.EMPRESA = '5') " or " AND (TABEMPRESA.EMPRESA=1 OR ...)"
    QString CNPJ;
    QString NOMEENTIDADE;
    QString CODIGO_REMESSA;
    QString PREFIXO;
    QString CaminhoTXT;
    QString CaminhoTXTAnt;
    int TIPO_ENTIDADE = 0;
    QString TipoEntidade; // "E" or "G"
    int CodGrpEnt = 0;
    int vCount = 0;
    bool ARQUIVOEXPORTAR = false;
    int ilst = -1; // status row of the file being written
    bool lResult = false;
    bool Parar = false;
    bool ImpArqAntTabela = false;
    QString PerIncorpBalVer, Mensagem;
    QVariant vRetorno;

    // The run's error list: SEQ, STATUS, TIPO, ID, ERRO, SOLUCAO and CORRIGIR.
    data::ClientDataSet *cdsXML_Erros = nullptr;

    // ---- checks and run -------------------------------------------------------------------
    bool ValidaGerarPADPor();
    // Sets FILTRO_EMPRESA, CNPJ and NOMEENTIDADE; false (with the three cleared) when the
    // entity or the group's entities are not found.
    bool CarregarCNPJ();
    // "(<TABELA>EMPRESA=1 OR <TABELA>EMPRESA=4)" for the members of a group; empty when it has
    // none. GRUPO must be a whole number.
    QString ACHA_GRUPO(const QString &TABELA, const QString &GRUPO);
    bool TEM_ERRO();
    bool CHECA_SEQ_SAGRES();
    void GERA_PAD();

    // ---- services of the writers ----------------------------------------------------------
    void ATUALIZA_STATUS_ARQUIVO(const QString &nome, const QString &status);
    int CONTA_LINHAS(const QString &arquivo);
    void ADICIONA_ERRO(data::ClientDataSet &dataset, const QString &SEQ, const QString &TIPO,
                       const QString &ID, const QString &ERRO, const QString &SOLUCAO);
    void FECHA_TABELAS();
    // A writer's dataset that FECHA_TABELAS closes at the end of a run.
    void registraTabelaEscritor(std::function<void()> fecha);

    // FILTRO_EMPRESA with "TABEMPRESA" replaced by the writer's alias.
    QString filtro(const QString &alias) const;

    // Where the last run saved LOG_ERROS_LUMADEXR.XML (empty before the first run).
    QString caminhoLogErros() const { return caminhoLogErros_; }

    // The unit values taken from Lumadex_PARAM (defaults first, then the row when there is one).
    void LeParametros();

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    IPadRunView &tela() const;
    void recriaListaErros();
    void salvaListaErros();
    void reparaDados();
    void restauraTela();
    void mostraResultado();
    void executaItens();

    IPadRunView *view_ = nullptr;
    fb::Database *conexao_ = nullptr;
    std::vector<std::function<void()>> tabelasEscritores_;
    QString caminhoLogErros_;
    QString erroEntidade_; // why the last CarregarCNPJ found no entity
};

// The process-wide instance, created at start-up.
extern TdmPAD *dmPAD;

// An error row was added during this run (only ADICIONA_ERRO sets it).
extern bool ERROS_GERADOS;
extern QString SQL_CONTA_DISP;
extern QString CAD_RELAC_FICHA;
extern QString RUBZEROS;
extern QString MUNICIPIO;
extern QString SQL_NUMERO_CONTRATO;
