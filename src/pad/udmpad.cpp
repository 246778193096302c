/*
 * Checks an export request, runs the marked writers one after another and reports the result to
 * the export window. ValidaGerarPADPor settles the entity or group, then TEM_ERRO derives the
 * period, the folders and the entity filter, and GERA_PAD runs on those members, so the three
 * belong in that order. Writers report back through ATUALIZA_STATUS_ARQUIVO and ADICIONA_ERRO; the
 * latter fills cdsXML_Erros and raises ERROS_GERADOS, which decides the closing message. Each
 * database read opens a short transaction of its own, while the entity repair keeps its steps in a
 * single one.
 */
#include "pad/udmpad.h"

#include "pad/paditems.h"
#include "pad/padframe.h"
#include "pad/padrunview.h"
#include "pad/pesquisaspad.h"

#include "core/basedados.h"
#include "core/funcoes.h"
#include "core/udmgerallumadex.h"
#include "core/trataerros.h"
#include "platform/clock.h"
#include "platform/data/clientdataset.h"
#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/ui/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <stdexcept>

TdmPAD *dmPAD = nullptr;

bool ERROS_GERADOS = false;
// SQL fragments and options that LeParametros replaces from Lumadex_PARAM. The fragment ends in a
// comma because it is meant to stand in a select list before another column.
QString SQL_CONTA_DISP = QStringLiteral("a.CONTA,");
QString CAD_RELAC_FICHA = QStringLiteral("N");
QString RUBZEROS = QStringLiteral("0");
QString MUNICIPIO;
QString SQL_NUMERO_CONTRATO;

namespace {

const QString kGrupoSemEmpresa = QStringLiteral("Nenhuma Empresa foi Encontrada Nesse Grupo(\"Consolidado\")!");
const QString kNomeLogErros = QStringLiteral("LOG_ERROS_LUMADEXR.XML");

// Text of the entity's CNPJ without its mask, as the header wants it.
const QString kSelectEntidade = QStringLiteral(
    "select NOME, REPLACE(REPLACE(REPLACE(CGC,'.',''),'-',''),'/','') CNPJ from TABEMPRESA ");

fb::TransactionOptions leitura()
{
    fb::TransactionOptions o;
    o.readOnly = true;
    return o;
}

// One statement in a transaction of its own: a read (committed when done) or a command.
class Consulta {
public:
    // The constructor only prepares the statement; the caller binds the parameters and executes
    // it. A command needs somenteLeitura = false and an explicit commit().
    Consulta(fb::Database &db, const QString &sql, bool somenteLeitura = true)
        : tx_(db, somenteLeitura ? leitura() : fb::TransactionOptions{}), st_(tx_)
    {
        st_.prepare(sql);
    }
    fb::Statement &operator*() { return st_; }
    fb::Statement *operator->() { return &st_; }
    void commit() { tx_.commit(); }

private:
    // Declared before st_ because the statement is built on this transaction; members are
    // destroyed in reverse order, so the statement also goes first.
    fb::Transaction tx_;
    fb::Statement st_;
};

// A folder as typed, without its trailing separator (else trimmed).
QString semSeparadorFinal(const QString &pasta)
{
    // At most one separator is removed: "C:\PAD\" becomes "C:\PAD". TEM_ERRO and GERA_PAD append
    // their own backslash afterwards, so one left here would be doubled.
    if (pasta.endsWith(u'\\') || pasta.endsWith(u'/')) return pasta.left(pasta.size() - 1);
    return pasta.trimmed();
}


QString tamanhoArquivo(const QString &caminho)
{
    // The size is in units of 1024 bytes with Brazilian separators: 1536 bytes give "1,50 Kb". A
    // file that does not exist gives the fixed text "1 Kb".
    const QFileInfo info(nativePath(caminho));
    if (!info.exists()) return QStringLiteral("1 Kb");
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    return brasil.toString(double(info.size()) / 1024.0, 'f', 2) + QStringLiteral(" Kb");
}

// Field values of the error list, cut to the list's field sizes.
QString cabe(const QString &valor, int tamanho)
{
    return valor.left(tamanho);
}

bool mesmoTexto(const QString &a, const QString &b)
{
    // Trailing blanks are ignored because values of fixed-length fields can come back padded, and
    // so is case: "Conta  " equals "CONTA". Leading blanks still count.
    auto semBrancosFinais = [](const QString &s) {
        qsizetype n = s.size();
        while (n > 0 && s[n - 1] == u' ') --n;
        return s.left(n);
    };
    return semBrancosFinais(a).compare(semBrancosFinais(b), Qt::CaseInsensitive) == 0;
}

} // namespace

TdmPAD::TdmPAD(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmPAD"));
    DataModuleCreate();
    cdsXML_Erros = new data::ClientDataSet(QStringLiteral("cdsXML_Erros"), this);
    // CORRIGIR repeats the first 250 characters of the memo SOLUCAO, which is the size
    // recriaListaErros gives the field. It is written only in the InternalCalc state, so other
    // calculation passes leave it alone.
    cdsXML_Erros->onCalcFields = [](data::ClientDataSet &ds) {
        if (ds.state() == data::DataSetState::InternalCalc)
            ds.field(u"CORRIGIR").setAsString(ds.field(u"SOLUCAO").asString().left(250));
    };
}

TdmPAD::~TdmPAD()
{
    DataModuleDestroy();
}

void TdmPAD::DataModuleCreate()
{
    ImpArqAntTabela = false;
    _dmGeralLumadex = new TdmGeralLumadex(this);
}

void TdmPAD::DataModuleDestroy()
{
    // The pointer is cleared after the delete, so a second call does nothing.
    delete _dmGeralLumadex;
    _dmGeralLumadex = nullptr;
}

fb::Database &TdmPAD::Conexao()
{
    // A connection of the module's own takes precedence over the one of the global dm; with
    // neither, the call throws instead of returning an invalid reference.
    if (conexao_) return *conexao_;
    if (dm && dm->Conexao) return dm->Conexao->database();
    throw std::logic_error("TdmPAD: no database connection");
}

IPadRunView &TdmPAD::tela() const
{
    if (!view_) throw std::logic_error("TdmPAD: no export window");
    return *view_;
}

QString TdmPAD::filtro(const QString &alias) const
{
    // FILTRO_EMPRESA names the table TABEMPRESA, which a query that aliases the table cannot use.
    // With alias "b", " AND (TABEMPRESA.EMPRESA = '5') " becomes " AND (b.EMPRESA = '5') ". An
    // empty filter stays empty and would let a query cover every entity, so callers test for that
    // first.
    QString f = FILTRO_EMPRESA;
    f.replace(QStringLiteral("TABEMPRESA"), alias);
    return f;
}

// ---- checks --------------------------------------------------------------------------------

bool TdmPAD::ValidaGerarPADPor()
{
    // Here lResult = true means the choice is valid, while TEM_ERRO uses the same member with true
    // meaning that errors were found. TipoEntidade is cleared first, so after a refused choice
    // CarregarCNPJ finds neither "G" nor "E" and fails too.
    IPadRunView &v = tela();
    TipoEntidade.clear();
    CodGrpEnt = 0;
    lResult = true;
    const bool grupo = v.geraPadPor() == 1;
    const QString texto = (grupo ? v.grupo() : v.empresa()).trimmed();
    QString problema;
    const std::optional<int> codigo = pad::codigoDigitado(texto);
    if (texto.isEmpty())
        problema = grupo ? QStringLiteral("Informe o Grupo de Entidade Contábil!")
                         : QStringLiteral("Informe a Entidade Contábil!");
    else if (!codigo)
        problema = (grupo ? QStringLiteral("O código do Grupo de Entidade Contábil (%1) não é um número válido!")
                          : QStringLiteral("O código da Entidade Contábil (%1) não é um número válido!"))
                       .arg(texto);
    if (!problema.isEmpty()) {
        lResult = false;
        ExibeMensagem(problema, ui::MessageKind::Information);
        v.adicionaLinhaErro(problema);
        return lResult;
    }
    TipoEntidade = grupo ? QStringLiteral("G") : QStringLiteral("E");
    // The dereference relies on the checks above: a text without a valid number has already set
    // problema and returned.
    CodGrpEnt = *codigo;
    return lResult;
}

QString TdmPAD::ACHA_GRUPO(const QString &TABELA, const QString &GRUPO)
{
    // Builds a condition over the group's members. TABELA must bring its own dot: "TABEMPRESA."
    // with members 1 and 3 gives "(TABEMPRESA.EMPRESA=1 OR TABEMPRESA.EMPRESA=3)". The parentheses
    // keep the ORs together when the caller puts AND in front. A group without members gives an
    // empty string, and a code that is not a number throws ConversionError.
    const std::optional<int> grupo = pad::codigoDigitado(GRUPO.trimmed());
    if (!grupo) throw ConversionError(QStringLiteral("'%1' não é um código de grupo válido").arg(GRUPO));
    Consulta q(Conexao(), QStringLiteral("select EMPRESA from TABEMPREL WHERE GRUPO = ? ORDER BY EMPRESA"));
    q->setInt32(0, *grupo);
    q->execute();
    QStringList membros;
    while (q->fetch()) membros << TABELA + QStringLiteral("EMPRESA=") + QString::number(q->asInt64(0));
    if (membros.isEmpty()) return QString();
    return QStringLiteral("(") + membros.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

bool TdmPAD::CarregarCNPJ()
{
    // Fills the header data and FILTRO_EMPRESA from TipoEntidade and CodGrpEnt, so
    // ValidaGerarPADPor must have run. On failure the filter stays empty and erroEntidade_ holds
    // the text that TEM_ERRO adds to the error list.
    FILTRO_EMPRESA.clear();
    CNPJ.clear();
    NOMEENTIDADE.clear();
    erroEntidade_.clear();

    if (TipoEntidade == u"G") {
        const QString membros = ACHA_GRUPO(QStringLiteral("TABEMPRESA."), QString::number(CodGrpEnt));
        if (!membros.isEmpty()) {
            const QString filtroGrupo = QStringLiteral(" AND ") + membros;
            // Two passes choose whose name and CNPJ head the export: the lowest EMPRESA with tipo
            // 1, and only without one the lowest of the other types. With members 2 (tipo 2) and 5
            // (tipo 1), entity 5 is taken. The filter still covers the whole group in both cases.
            for (const QString &tipo : {QStringLiteral("where tipo = 1 "), QStringLiteral("where tipo <> 1 ")}) {
                Consulta q(Conexao(), kSelectEntidade + tipo + filtroGrupo + QStringLiteral(" ORDER BY EMPRESA"));
                q->execute();
                if (q->fetch()) {
                    NOMEENTIDADE = q->asString(0);
                    CNPJ = q->asString(1);
                    FILTRO_EMPRESA = filtroGrupo;
                    return true;
                }
            }
        }
        erroEntidade_ = kGrupoSemEmpresa;
    } else if (TipoEntidade == u"E") {
        Consulta q(Conexao(), kSelectEntidade + QStringLiteral("where empresa = ?"));
        q->setInt32(0, CodGrpEnt);
        q->execute();
        if (q->fetch()) {
            NOMEENTIDADE = q->asString(0);
            CNPJ = q->asString(1);
            // The filter starts with AND, so it can only be appended to a query that already has a
            // WHERE condition.
            FILTRO_EMPRESA = QStringLiteral(" AND (TABEMPRESA.EMPRESA = '%1') ").arg(CodGrpEnt);
            return true;
        }
        erroEntidade_ = QStringLiteral("Nenhuma Entidade Contábil foi Encontrada com o Código %1!").arg(CodGrpEnt);
    } else {
        erroEntidade_ = tela().geraPadPor() == 1 ? QStringLiteral("Informe o Grupo de Entidade Contábil!")
                                                 : QStringLiteral("Informe a Entidade Contábil!");
        return false;
    }
    ExibeMensagem(erroEntidade_, ui::MessageKind::Information);
    return false;
}

bool TdmPAD::CHECA_SEQ_SAGRES()
{
    // True when at least one entry up to the end date, with ie from 2 to 34, has no SEQ_SAGRES. It
    // reads the end date from sDtFim, which TEM_ERRO fills only when a month is chosen; an empty
    // text is no valid date and gives false. The inner joins leave out entries whose account is
    // missing from CONPLA_TCE.
    const QDate fim = QDate::fromString(sDtFim, QStringLiteral("dd.MM.yyyy"));
    if (!fim.isValid()) return false;
    Consulta q(Conexao(),
               QStringLiteral("SELECT coalesce(count(1),0) AS qtde_registros from CONDIA_TCE a "
                              "inner join TABEMPRESA b on b.EMPRESA = a.UG "
                              "inner join CONPLA_TCE c on c.BALCO = a.BALCO "
                              "where a.SEQ_SAGRES is null and (a.ie >= 2 and a.ie <= 34) and (a.DATAE <= ?)")
                   + filtro(QStringLiteral("b")));
    q->setDate(0, fim);
    q->execute();
    return q->fetch() && q->asInt64(0) > 0;
}

bool TdmPAD::TEM_ERRO()
{
    IPadRunView &v = tela();
    // Nothing of an earlier check may survive into this one: a stale entity filter would
    // write another entity's data under this entity's header.
    sDtIni.clear();
    sDtFim.clear();
    DtIni = DtFim = QDate();
    Mes_Inicio = Mes_Fim = 0;
    FILTRO_EMPRESA.clear();
    CNPJ.clear();
    NOMEENTIDADE.clear();

    // From here true means that something is wrong. The checks do not stop at the first problem:
    // each one adds its line, so the user sees them together, and the result is returned at the
    // end.
    lResult = false;
    auto erro = [&](const QString &mensagem, const QString &linha) {
        lResult = true;
        if (!mensagem.isEmpty()) ExibeMensagem(mensagem, ui::MessageKind::Information);
        v.adicionaLinhaErro(linha);
    };

    v.limpaErros();
    bool algumItem = false;
    for (int i = 0; i < pad::kItemCount && !algumItem; ++i) algumItem = v.itemMarcado(i);
    if (!algumItem) {
        lResult = true;
        ui::messageBox(QStringLiteral("Atenção"), QStringLiteral("Marque pelo menos um Arquivo para Gerar!"),
                       ui::Icon::Information);
        v.adicionaLinhaErro(QStringLiteral("Marque pelo menos um Arquivo para Gerar"));
    }
    v.mostraGerador();

    {
        Consulta q(Conexao(), QStringLiteral("SELECT MEXER FROM CADCLI"));
        q->execute();
        // Without a row in CADCLI the year is empty and fails the four-character check below.
        ANO = q->fetch() ? q->asString(0).trimmed() : QString();
    }
    // The month is an index from 0, so December is 11 and a negative value means that none is
    // chosen.
    const int mes = v.mes();
    if (mes < 0) erro(QStringLiteral("Informe o Mês de Referência !"), QStringLiteral("Informe o Mês de Referência"));
    if (ANO.size() != 4) {
        const QString m = QStringLiteral("O Exercício (%1) não é Válido!").arg(ANO);
        erro(m, m);
    }

    // Period, folders and the run's own output folder (year, month and entity or group).
    CaminhoTXTAnt = semSeparadorFinal(v.caminhoAnt());
    DtIni = v.dataInicial();
    DtFim = v.dataFinal();

    const bool grupo = v.geraPadPor() == 1;
    const QString codigoTexto = (grupo ? v.grupo() : v.empresa()).trimmed();
    const bool codigoValido = pad::codigoDigitado(codigoTexto).has_value();
    QString pasta = semSeparadorFinal(v.caminho());
    if (pasta.isEmpty()) {
        const QString m = QStringLiteral("Informe o Diretório onde os Arquivos serão Gravados!");
        erro(m, m);
    } else {
        if (mes >= 0) {
            // Gives each period and entity a folder of its own: "C:\PAD" for March 2024 and entity
            // 5 becomes "C:\PAD\2024_MES_03\UG_5", and for group 5 it ends in "GRUPO_5". Without a
            // month the typed folder is used as it stands.
            pasta += QStringLiteral("\\%1_MES_%2\\").arg(DtIni.year()).arg(DtIni.month(), 2, 10, QLatin1Char('0'))
                + (grupo ? QStringLiteral("GRUPO_") : QStringLiteral("UG_")) + (codigoValido ? codigoTexto : QString());
        }
        if (!VerificaDiretorio(pasta, true)) {
            const QString m = QStringLiteral("Não foi possível criar o diretório %1!").arg(pasta);
            erro(m, m);
        }
    }

    bool anteriores = false;
    // Only items 21 to 24 require the folder of the earlier files, so a missing one is no error
    // when none of them is marked.
    for (int i = 21; i <= 24; ++i) anteriores = anteriores || v.itemMarcado(i);
    if (anteriores && (CaminhoTXTAnt.isEmpty() || !VerificaDiretorio(CaminhoTXTAnt, false))) {
        const QString m = QStringLiteral("Diretório %1não encontrado ou inacessível!").arg(CaminhoTXTAnt);
        erro(m, m);
        v.focaCaminhoAnt();
    }
    // The window now holds the run's folder with its closing backslash. ATUALIZA_STATUS_ARQUIVO
    // joins v.caminho() and the file name directly, so without it the name would run into the
    // folder's name.
    if (!pasta.isEmpty()) v.setCaminho(pasta + QStringLiteral("\\"));

    if (mes >= 0) {
        // The month is cut out of the text at position 3: "01.03.2024" gives "03" and so 3.
        // Without a month the texts stay empty, which also switches off the invoice check below.
        sDtIni = DtIni.toString(QStringLiteral("dd.MM.yyyy"));
        sDtFim = DtFim.toString(QStringLiteral("dd.MM.yyyy"));
        Mes_Inicio = sDtIni.mid(3, 2).toInt();
        Mes_Fim = sDtFim.mid(3, 2).toInt();
    }

    // The message is empty because CarregarCNPJ shows its own where one is due; only the line for
    // the list is added here. It must run before the two checks below, since both need
    // FILTRO_EMPRESA.
    if (!CarregarCNPJ()) erro(QString(), erroEntidade_);

    // The court accepts one invoice per liquidation.
    if (!sDtFim.isEmpty() && !FILTRO_EMPRESA.isEmpty()) {
        // The LEFT JOIN yields one row per invoice of a liquidation, and a single row where there
        // is none. A liquidation with two invoices therefore counts 2 and passes HAVING COUNT(*) >
        // 1, while one with a single invoice or none does not.
        Consulta q(Conexao(),
                   QStringLiteral("SELECT   p.NEMPG, a.PKEMP, a.NUMSUB, COUNT(*) as QTD FROM VIEWLIQ A "
                                  "  INNER JOIN DESPES P    ON P.PKEMP = A.PKEMP "
                                  "  INNER JOIN DESDIS B    ON B.FICHA = P.FICHA "
                                  "  INNER JOIN DESFOR C    ON C.CODIF = P.CODIF "
                                  "  INNER JOIN VINCODIGO V ON V.VINGRUPO = B.VINGRUPO AND V.VINCODIGO = B.VINCODIGO "
                                  "  LEFT JOIN NOTA N       ON N.PKEMP = A.PKEMP AND N.NUMSUB = A.NUMSUB "
                                  "WHERE  (A.DATAE <= ?) "
                                  "AND ((B.EXTRA = 'N') OR ((B.EXTRA = 'S') AND (B.BALCO LIKE '3211%' OR B.BALCO LIKE '3212%'))) "
                                  " AND (P.REFORCO <> 'S' OR P.REFORCO IS NULL) "
                                  " AND (A.VADEM <> 0.00) ")
                       + filtro(QStringLiteral("B"))
                       + QStringLiteral(" GROUP BY 1,2,3 HAVING COUNT(*) > 1 ORDER BY 1,2,3"));
        q->setDate(0, DtFim);
        q->execute();
        // Only the first liquidation found is listed, without a message box; others show up when
        // the check runs again after this one is settled.
        if (q->fetch()) {
            lResult = true;
            v.adicionaLinhaErro(QStringLiteral("ERRO: Empenho/Liquidação: %1/%2 com mais de uma nota informada.")
                                    .arg(q->asString(0).trimmed(), q->asString(2).trimmed()));
            v.adicionaLinhaErro(QString());
        }
    }

    if (v.itemMarcado(26) && !FILTRO_EMPRESA.isEmpty() && CHECA_SEQ_SAGRES()) {
        const QString m = QStringLiteral(
            "O registro TCE_4111, esta marcado para geração, porém existem lançamentos sem Sequêncial Contábil "
            "gerado, acesse Menu Principal -> Configuração -> Sequência Contábil!");
        erro(m, m);
    }
    return lResult;
}

// ---- the run -------------------------------------------------------------------------------

void TdmPAD::recriaListaErros()
{
    // Closes the set, drops its rows and fields and builds it anew. The sizes here must match the
    // cuts made in ADICIONA_ERRO (10, 60, 60 and 256); SOLUCAO is a memo and is stored uncut.
    data::ClientDataSet &ds = *cdsXML_Erros;
    ds.close();
    ds.clearFields();
    ds.addField(data::FieldDef::fixedChar(QStringLiteral("SEQ"), 10));
    ds.addField(data::FieldDef::fixedChar(QStringLiteral("STATUS"), 1));
    ds.addField(data::FieldDef::fixedChar(QStringLiteral("TIPO"), 60));
    ds.addField(data::FieldDef::fixedChar(QStringLiteral("ID"), 60));
    ds.addField(data::FieldDef::fixedChar(QStringLiteral("ERRO"), 256));
    ds.addField(data::FieldDef::memo(QStringLiteral("SOLUCAO")));
    data::FieldDef corrigir = data::FieldDef::string(QStringLiteral("CORRIGIR"), 250);
    corrigir.kind = data::FieldKind::InternalCalc;
    ds.addField(corrigir);
    ds.createDataSet();
}

// The list is saved beside the executable as the suite's other tools expect; where that folder
// cannot be written (a program folder of a standard installation) it goes to the user's data
// folder instead, so that a locked-down installation can still export.
void TdmPAD::salvaListaErros()
{
    // Stays empty when neither folder can be written, so a path here means that the save
    // succeeded.
    caminhoLogErros_.clear();
    const QString aoLado = QDir(executableFolder()).filePath(kNomeLogErros);
    try {
        cdsXML_Erros->saveToFile(aoLado);
        caminhoLogErros_ = aoLado;
        return;
    } catch (const std::exception &) {
    }
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dados.isEmpty() || !QDir().mkpath(dados)) return;
    const QString noUsuario = QDir(dados).filePath(kNomeLogErros);
    try {
        cdsXML_Erros->saveToFile(noUsuario);
        caminhoLogErros_ = noUsuario;
    } catch (const std::exception &) {
        // Nothing reads the file back: a run is not refused for want of it.
    }
}

void TdmPAD::reparaDados()
{
    fb::Database &db = Conexao();
    {
        // A read looks for missing codes first, so a writing transaction is opened only when there
        // is something to fill. The new code is a 9 in front of CODRE: 1112 becomes 91112.
        Consulta q(db, QStringLiteral("select first 1 CODRE from RECORC_DEDUCOES where COD_TCE IS NULL"));
        q->execute();
        if (q->fetch()) {
            Consulta u(db, QStringLiteral("update RECORC_DEDUCOES set COD_TCE = '9'||CODRE  where COD_TCE IS NULL"),
                       false);
            u->execute();
            u.commit();
        }
    }

    bool faltaCodigo = false;
    {
        Consulta q(db, QStringLiteral("select first 1 CODAUDESP from TABEMPRESA where CODAUDESP IS NULL"));
        q->execute();
        faltaCodigo = q->fetch();
    }
    if (!faltaCodigo) return;

    // The entities' locks are lifted for the update and put back in the same transaction, so
    // that a failed update leaves every lock as it was.
    struct Trava { qint64 empresa; QDate trava, travaDiario; };
    std::vector<Trava> travas;
    fb::Transaction tx(db);
    tx.start();
    {
        fb::Statement s(tx);
        // The locks must be read before the next step clears them, because this vector is then
        // their only copy. Entities with INCORPORADO = 'S' are left out here and in the clearing,
        // so their locks are not touched.
        s.prepare(QStringLiteral("SELECT EMPRESA, TRAVA, TRAVADIARIO FROM TABEMPRESA "
                                 "WHERE  COALESCE(INCORPORADO,'N')<>'S' ORDER BY EMPRESA"));
        s.execute();
        while (s.fetch()) travas.push_back({s.asInt64(0), s.asDate(1), s.asDate(2)});
    }
    {
        fb::Statement s(tx);
        s.prepare(QStringLiteral("UPDATE TABEMPRESA SET TRAVADIARIO = NULL, TRAVA = NULL "
                                 "WHERE COALESCE(INCORPORADO,'N')<>'S' AND (TRAVADIARIO IS NOT NULL OR TRAVA IS NOT NULL)"));
        s.execute();
    }
    {
        fb::Statement s(tx);
        s.prepare(QStringLiteral("update TABEMPRESA set CODAUDESP = EMPRESA where CODAUDESP IS NULL"));
        s.execute();
    }
    {
        fb::Statement s(tx);
        s.prepare(QStringLiteral("UPDATE TABEMPRESA SET TRAVADIARIO = ?, TRAVA = ? WHERE EMPRESA = ?"));
        for (const Trava &t : travas) {
            // An entity without either lock was not changed by the clearing and needs no update.
            if (t.trava.isNull() && t.travaDiario.isNull()) continue;
            s.setDate(0, t.travaDiario);
            s.setDate(1, t.trava);
            s.setInt64(2, t.empresa);
            s.execute();
        }
    }
    tx.commit();
}

void TdmPAD::restauraTela()
{
    // Resets the progress display and enables the three buttons again. GERA_PAD calls it on a
    // cancel, on an exception and at the normal end; an exit without it would leave the buttons
    // disabled.
    IPadRunView &v = tela();
    v.definePartePosicao(0);
    v.defineTodosPosicao(0);
    v.defineRotulo(QString());
    v.repinta();
    v.setPararHabilitado(true);
    v.setGeraArqHabilitado(true);
    v.setVisualizarHabilitado(true);
}

void TdmPAD::executaItens()
{
    IPadRunView &v = tela();
    for (int i = 0; i < pad::kItemCount; ++i) {
        if (!v.itemMarcado(i)) continue;
        const pad::RunItem &item = pad::runItem(i);
        // Needs TIPO_ENTIDADE, which GERA_PAD reads just before. For a group it is 1 or 0, so this
        // skip applies only to a single entity of type 2.
        if (item.notForChamber && TIPO_ENTIDADE == 2) continue;
        if (item.decemberOnly && v.mes() != 11) continue;
        if (!item.writer) {
            const QString arquivos = item.files.join(QStringLiteral(", "));
            // An item without a writer does not stop the run: it becomes a row of the error list,
            // which makes the run end with the warning, and the next item follows.
            ADICIONA_ERRO(*cdsXML_Erros, item.name, QStringLiteral("ARQUIVO NÃO GERADO"), arquivos,
                          QStringLiteral("O arquivo %1 ainda não é produzido por esta versão do programa.").arg(arquivos),
                          QStringLiteral("Desmarque o item %1 em \"Arquivos a Gerar\".").arg(item.name));
            continue;
        }
        // A writer stops the whole run by throwing pad::Cancelled, which passes through this loop
        // to GERA_PAD; the items after it are not run.
        item.writer(*this);
    }
}

void TdmPAD::mostraResultado()
{
    IPadRunView &v = tela();
    // Errors are tested first, so one recorded error brings the warning even when files were
    // written. The success message needs ARQUIVOEXPORTAR set and no error.
    if (ERROS_GERADOS) {
        ui::messageDialog(ui::MessageKind::Warning,
                          QStringLiteral("Arquivos Gerados Com Erro, Clique em Visualizar Erros para Conferir!"));
        v.setVisualizarVisivel(true);
        data::ClientDataSet &ds = *cdsXML_Erros;
        auto texto = [&](const char16_t *campo) {
            QString s = ds.field(campo).asString();
            while (s.endsWith(u' ')) s.chop(1);
            return s;
        };
        for (ds.first(); !ds.eof(); ds.next()) {
            v.adicionaLinhaErro(QStringLiteral("TIPO: ") + texto(u"TIPO"));
            v.adicionaLinhaErro(QStringLiteral("ID: ") + texto(u"ID"));
            v.adicionaLinhaErro(QStringLiteral("ERRO: ") + texto(u"ERRO"));
            v.adicionaLinhaErro(QStringLiteral("SOLUCAO: ") + texto(u"SOLUCAO"));
            v.adicionaLinhaErro(QStringLiteral(" "));
        }
        v.mostraErros();
    } else if (ARQUIVOEXPORTAR) {
        ui::messageDialog(ui::MessageKind::Information, QStringLiteral("Arquivos Gerados Com Sucesso!"));
        v.setVisualizarVisivel(false);
    } else {
        ui::messageDialog(ui::MessageKind::Warning, QStringLiteral("Nenhum Arquivo para Ser Exportado!"));
        v.setVisualizarVisivel(false);
    }
}

void TdmPAD::GERA_PAD()
{
    IPadRunView &v = tela();
    try {
        ARQUIVOEXPORTAR = false;
        recriaListaErros();
        salvaListaErros();
        v.limpaStatus();
        v.definePartePosicao(0);
        v.defineTodosPosicao(0);
        v.defineRotulo(QString());
        v.repinta();
        // TEM_ERRO leaves this folder without its final separator and it is put back here. Each
        // run therefore needs a TEM_ERRO before it; a second run without one would add another
        // backslash.
        CaminhoTXTAnt += QStringLiteral("\\");
        v.setCaminhoAnt(CaminhoTXTAnt);
        v.setVisualizarVisivel(false);
        ERROS_GERADOS = false;
        // Must be cleared before processEvents below. That call delivers a waiting click, and
        // clearing the flag afterwards would lose it.
        Parar = false;
        v.setGeraArqHabilitado(false);
        v.setVisualizarHabilitado(false);
        zeros = QStringLiteral("000000");
        v.defineTodosMaximo(29);
        v.repinta();
        QCoreApplication::processEvents();
        // A click on "Cancelar" that came before the run started.
        if (Parar) {
            ui::messageDialog(ui::MessageKind::Error, QStringLiteral("Operação Cancelada!"));
            restauraTela();
            return;
        }
        reparaDados();
        // A group that holds the executive counts as the executive.
        {
            const bool grupo = TipoEntidade == u"G";
            // Both queries have TIPO as column 0. A group asks only for a member of type 1, so it
            // gets 1 if there is one and 0 otherwise; a single entity gets its own type, or 0 when
            // it is not found.
            Consulta q(Conexao(), grupo ? QStringLiteral("select TIPO from TABEMPRESA where tipo = 1 ") + FILTRO_EMPRESA
                                        : QStringLiteral("select TIPO, EMPRESA from TABEMPRESA where EMPRESA = ?"));
            if (!grupo) q->setInt32(0, CodGrpEnt);
            q->execute();
            TIPO_ENTIDADE = q->fetch() ? int(q->asInt64(0)) : 0;
        }
        // The inner catch takes the cancel before the outer one can, so it ends with a message and
        // a normal return. Other exceptions reach the outer catch, which restores the window and
        // passes them on to the caller.
        try {
            executaItens();
        } catch (const pad::Cancelled &) {
            ui::messageDialog(ui::MessageKind::Information, QStringLiteral("Operação Cancelada pelo Usuário!"));
            restauraTela();
            return;
        }
        FECHA_TABELAS();
        mostraResultado();
    } catch (...) {
        restauraTela();
        throw;
    }
    restauraTela();
}

// ---- services of the writers ---------------------------------------------------------------

void TdmPAD::ATUALIZA_STATUS_ARQUIVO(const QString &nome, const QString &status)
{
    // Expects two calls per file: the first, with SendoPreenchido, adds the line and keeps its
    // index in ilst; the second, with the final status, updates that line. As ilst holds a single
    // index, one file must be finished before the next is started.
    IPadRunView &v = tela();
    CaminhoTXT = v.caminho() + nome;
    using pad::FileStatus;
    if (status == pad::statusCode(FileStatus::SendoPreenchido)) {
        ilst = v.adicionaStatus(nome, int(FileStatus::SendoPreenchido));
        // Lets the window repaint and handle clicks while the writers keep this thread busy.
        QCoreApplication::processEvents();
        v.focaStatus();
    } else if (status == pad::statusCode(FileStatus::NenhumaInformacao)) {
        v.defineStatusImagem(ilst, int(FileStatus::NenhumaInformacao));
    } else {
        // The file's content outweighs the status passed in: with no line in it, it is shown as
        // NenhumaInformacao. Otherwise the line count, today's date, the size and the path are
        // filled in, and the status code serves as the image number.
        const int linhas = CONTA_LINHAS(CaminhoTXT);
        if (linhas < 1) {
            v.defineStatusImagem(ilst, int(FileStatus::NenhumaInformacao));
        } else {
            v.defineStatusDetalhes(ilst, QString::number(linhas), clock_::today().toString(QStringLiteral("dd/MM/yyyy")),
                                   tamanhoArquivo(CaminhoTXT), CaminhoTXT);
            v.defineStatusImagem(ilst, status.toInt());
        }
    }
}

int TdmPAD::CONTA_LINHAS(const QString &arquivo)
{
    return ContaLinhas(arquivo);
}

void TdmPAD::ADICIONA_ERRO(data::ClientDataSet &dataset, const QString &SEQ, const QString &TIPO,
                           const QString &ID, const QString &ERRO, const QString &SOLUCAO)
{
    // A writer may run outside a run (the window's own BVMOVANT export): the list is then made
    // when its first row comes.
    if (&dataset == cdsXML_Erros && !dataset.isActive()) recriaListaErros();
    // Cut before the comparison, because the stored values are cut as well. A TIPO of 70
    // characters would otherwise never equal its stored 60, and each repeat would add a row.
    const QString tipo = cabe(TIPO, 60);
    const QString id = cabe(ID, 60);
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        // TIPO and ID together are the key, and the first row wins: a later error with the same
        // pair is dropped even if ERRO, SOLUCAO or SEQ differ.
        if (mesmoTexto(dataset.field(u"TIPO").asString(), tipo) && mesmoTexto(dataset.field(u"ID").asString(), id))
            return;
    }
    dataset.append();
    dataset.field(u"SEQ").setAsString(cabe(SEQ, 10));
    dataset.field(u"STATUS").setAsString(QStringLiteral("E"));
    dataset.field(u"TIPO").setAsString(tipo);
    dataset.field(u"ID").setAsString(id);
    dataset.field(u"ERRO").setAsString(cabe(ERRO, 256));
    dataset.field(u"SOLUCAO").setAsString(SOLUCAO);
    dataset.post();
    ERROS_GERADOS = true;
}

void TdmPAD::registraTabelaEscritor(std::function<void()> fecha)
{
    // The callbacks are kept for the life of the module and FECHA_TABELAS does not empty the list.
    // A writer should register once, its callback must stand being called after every completed
    // run, and whatever it captures must live as long.
    tabelasEscritores_.push_back(std::move(fecha));
}

void TdmPAD::FECHA_TABELAS()
{
    for (const auto &fecha : tabelasEscritores_) fecha();
}

void TdmPAD::LeParametros()
{
    // The defaults are set first, so they hold when Lumadex_PARAM has no row. MUNICIPIO and
    // SQL_NUMERO_CONTRATO are not reset and then keep their earlier values.
    SQL_CONTA_DISP = QStringLiteral("a.CONTA,");
    CAD_RELAC_FICHA = QStringLiteral("N");
    RUBZEROS = QStringLiteral("0");
    Consulta q(Conexao(), QStringLiteral("select CTA_DISP, CAD_RELAC_FICHA, RUBZEROS, MUNICIPIO, CONTRATO_PAD "
                                         "from Lumadex_PARAM"));
    q->execute();
    if (!q->fetch()) return;
    // With "R" the account comes from CONTAC but is still named CONTA, so code reading the result
    // finds the same column name either way.
    SQL_CONTA_DISP = q->asString(0).trimmed() == u"R" ? QStringLiteral("a.CONTAC as CONTA, ")
                                                     : QStringLiteral("a.CONTA, ");
    CAD_RELAC_FICHA = q->asString(1).trimmed() == u"S" ? QStringLiteral("S") : QStringLiteral("N");
    RUBZEROS = q->asString(2);
    MUNICIPIO = q->asString(3);
    // Both variants expect the query to give the contract table the alias CTR. With "C" the number
    // is the first four characters of CODIGO: "00122024" gives "0012".
    SQL_NUMERO_CONTRATO = q->asString(4).trimmed() == u"C" ? QStringLiteral("SUBSTRING(CTR.CODIGO FROM 1 FOR 4)")
                                                          : QStringLiteral("CTR.CONTRATONUM");
}
