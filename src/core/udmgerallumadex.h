#pragma once
// The court-file data module: entity filters, text helpers of the court's files, the lists and
// saves of the code-mapping forms, the lists of what was sent to the court's LicitaCon system
// with their marks, and the SQL of the statutory reports.
//
// It opens nothing by itself. Its datasets work on the current year's connection; the mapping
// services take what the user chose on the form as arguments and leave the rows in cdsAux for
// the form's grid.

#include "core/sqlrelatorios.h"
#include "core/tcetexto.h"
#include "platform/data/clientdataset.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QAbstractButton;
class QPlainTextEdit;

namespace data {
class Provider;
}
namespace fb {
class Database;
}

class TdmGeralLumadex : public QObject {
    Q_OBJECT
public:
    explicit TdmGeralLumadex(QObject *owner = nullptr);
    ~TdmGeralLumadex() override;

    // The entity filter on "TABEMPRESA.", beginning with " AND " (one entity, or a group's OR-list
    // in brackets); set by the owner before the sent lists are used.
    QString FILTRO_EMPRESA;
    // Why the last release of a sent mark failed.
    QString MsgErro;
    // The exercise year, set by the report data modules.
    QString ano;

    data::ClientDataSet *cdsAux;
    data::ClientDataSet *cdsRelaciona; // CODIGO, NOME: the choices of the mapping forms
    data::ClientDataSet *cdsLic;       // procurements sent to the court
    data::ClientDataSet *cdsContratos; // contracts sent to the court

    // The connection the module works on. Until one is given it is the shared data module's
    // current-year connection.
    void setConexao(fb::Database *db);
    fb::Database &Conexao();

    // ---- court-file text helpers ---------------------------------------------------------------
    QString TIRACARACTERTCE(const QString &valor) const { return ::TIRACARACTERTCE(valor); }
    QString STRZEROTCE(const QString &Texto, int Casas) const { return ::STRZEROTCE(Texto, Casas); }
    QString NUMERICOTCE(const QString &CAMPO, int Zeros) const { return ::NUMERICOTCE(CAMPO, Zeros); }
    QString NUMERICOXTCE(const QString &campo, int Zeros) const { return ::NUMERICOXTCE(campo, Zeros); }

    // "(A.EMPRESA=1 OR A.EMPRESA=4)" for the members of group GRUPO with TABELA "A.", empty for a
    // group without members. A group code that is not a whole number raises ConversionError.
    QString ACHA_GRUPO(const QString &TABELA, const QString &GRUPO);

    // ---- code-mapping forms ----------------------------------------------------------------------
    // somenteVazios is the forms' "Mostrar Somente os NÃO preenchidos".
    void AbreTabela_RelacionaEntUniOrcam(bool somenteVazios);
    void AbreTabela_RelacionaUniOrcam(bool somenteVazios);
    void AbreTabela_RelacionaRecUniOrcam(bool somenteVazios);
    // The budget units to choose from, "code - name" per line; also written to the memo when given.
    QStringList CarregaMemo_RelacionaEntUniOrcam(QPlainTextEdit *memoRelaciona = nullptr);
    QStringList CarregaMemo_RelacionaRecUniOrcam(QPlainTextEdit *memoRelaciona = nullptr);
    // Units of measure. filtro is the index of "Descrição" (0) or "UN" (1) in the form's list, texto
    // the search text (empty: every unit).
    void AbreTabela_CadastroMaterial(int filtro, const QString &texto);

    // Saves every pending change of cdsAux in one transaction and says so ("Salvo com sucesso!"
    // or "Erro ao Gravar o Registro!"). A failed save keeps every change pending, so the user can
    // correct the refused row and save again.
    bool Grava();
    // The units-of-measure save: as Grava, then on success the form's close button is enabled as
    // "Fechar" and the list is reloaded with the last filter.
    bool Grava_CadastroMaterial(QAbstractButton *BtnFechar = nullptr);

    // ---- sent-to-court lists ---------------------------------------------------------------------
    // Reopens cdsLic and cdsContratos with FILTRO_EMPRESA, their search filters switched on.
    void AbreTabela_SelecaoLicit();
    // Search filters of the lists, one condition per filled argument. Dates are dd/mm/yyyy; an
    // unreadable date or a code that must be a number raises ConversionError.
    void pesquisa_licitacao(const QString &CodTCE, const QString &DtEnvioDe, const QString &DtEnvioAte,
                            const QString &Licitacao, const QString &Ano, const QString &Modalidade,
                            const QString &NroModalidade, const QString &ProcAdm, const QString &ProcAno,
                            const QString &Desc, const QString &Situacao);
    void pesquisa_contrato(const QString &Contrato, const QString &ContratoDet, const QString &DtEnvioDe,
                           const QString &DtEnvioAte, const QString &Licitacao, const QString &Desc);
    // Release the current row's sent mark, in the procurement and its process together. False
    // leaves the reason in MsgErro and the rows as they were. The list is reopened in every case.
    bool desbloqueiaLicitacao();
    bool desbloqueiaContrato();
    // A click on the column Campo of the current row: on ENVIOU_TCE of a procurement marked "S"
    // the mark becomes "X" in the procurement and its process (nothing when either fails); the
    // contract's mark stays as it is.
    void atualizaStatusLicitacao(const QString &Campo);
    void atualizaStatusContrato(const QString &Campo);

    // ---- report SQL ------------------------------------------------------------------------------
    QString getFiltroEntidade(const QString &alias, const QString &entidade) const
    { return ::getFiltroEntidade(alias, entidade); }
    QString getFiltroReceita_Anexos(const QString &dtIni, const QString &dtFim, const QString &anexo) const
    { return ::getFiltroReceita_Anexos(dtIni, dtFim, anexo); }
    QString getFiltroGastosComAposentadorias(const QString &dtIni, const QString &dtFim) const
    { return ::getFiltroGastosComAposentadorias(dtIni, dtFim); }
    QString getFiltroRemuneracaoVereadores(const QString &dtIni, const QString &dtFim) const
    { return ::getFiltroRemuneracaoVereadores(dtIni, dtFim); }
    QString getSQLReceita_Anexos(const QString &entidade, const QString &dtIni, const QString &dtFim,
                                 const QString &anexo) const
    { return ::getSQLReceita_Anexos(entidade, dtIni, dtFim, anexo); }
    QString getSQLReceitaFonte_Anexos(const QString &entidade, const QString &dtIni, const QString &dtFim,
                                      const QString &anexo) const
    { return ::getSQLReceitaFonte_Anexos(entidade, dtIni, dtFim, anexo); }
    QString getSQLDespesa_Anexos(const QString &entidade, const QString &dtIni, const QString &dtFim,
                                 const QString &anexo) const
    { return ::getSQLDespesa_Anexos(entidade, dtIni, dtFim, anexo); }
    QString getSQLDespesaLiqComRendimentos(const QString &entidade, const QString &dtIni, const QString &dtFim,
                                           const QString &anexo) const
    { return ::getSQLDespesaLiqComRendimentos(entidade, dtIni, dtFim, anexo); }
    QString getSQLRetornoFUNDEB(const QString &entidade, const QString &dtIni, const QString &dtFim) const
    { return ::getSQLRetornoFUNDEB(entidade, dtIni, dtFim); }
    QString getSQLReceitaTotalMunicipio(const QString &dtIni, const QString &dtFim, const QString &anexo) const
    { return ::getSQLReceitaTotalMunicipio(dtIni, dtFim, anexo); }
    QString getSQLRemuneracaoVereadoes(const QString &entidade, const QString &dtIni, const QString &dtFim,
                                       const QString &tipo) const
    { return ::getSQLRemuneracaoVereadoes(entidade, dtIni, dtFim, tipo); }

private:
    data::Provider &provider(std::unique_ptr<data::Provider> &p);
    void prepara();
    void abre(data::ClientDataSet *cds, const QString &sql, const std::vector<data::Value> &params = {});
    void reabre(data::ClientDataSet *cds);
    bool salvaAux(int maxErros);
    QStringList carregaUnidades(QPlainTextEdit *memo);
    QString filtroEmpresa(const QString &alias) const;

    fb::Database *conexao_ = nullptr;
    std::unique_ptr<data::Provider> dspAux_, dspRelaciona_, dspLic_, dspContratos_;
    int filtroMaterial_ = 0;
    QString textoMaterial_;
    QString sqlLic_, sqlContratos_;
};

// The process-wide instance, created at start-up.
extern TdmGeralLumadex *dmGeralLumadex;
