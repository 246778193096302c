/*
 * Loads, edits, searches and saves the lists behind the TCE code-mapping forms and the lists of
 * procurements and contracts marked as sent. Four client datasets each work through their own
 * provider; prepara builds the providers on first use and rebuilds them when the database changes,
 * and the dataset openings pass through abre or reabre, which call it. Searches do not query
 * again: they put a row filter on a list already loaded. Changes to the sent mark run in one
 * transaction, and the unlocking methods leave their reason for failure in MsgErro and reload the
 * list.
 */
#include "core/udmgerallumadex.h"

#include "core/basedados.h"
#include "core/funcoes.h"
#include "core/trataerrobanco.h"
#include "platform/data/provider.h"
#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <stdexcept>

TdmGeralLumadex *dmGeralLumadex = nullptr;

namespace {

using data::ClientDataSet;
using data::FieldDef;
using data::RecordView;
using data::Value;

const QString kSalvo = QStringLiteral("Salvo com sucesso!");
const QString kErroGravar = QStringLiteral("Erro ao Gravar o Registro!");

// A database error met while saving a row: the user is told at once.
void mostraErroBanco(const QString &mensagem)
{
    TrataErroBanco(mensagem);
}

// Fields are read only on an open dataset that has a row; this test comes before reads that may
// find neither.
bool linhaAtual(const ClientDataSet *cds) { return cds->isActive() && !cds->isEmpty(); }

// Gives an empty text when there is no current row, so a comparison such as ENVIOU_TCE against "S"
// simply fails on a closed or empty list.
QString texto(const ClientDataSet *cds, QStringView campo)
{
    return linhaAtual(cds) ? cds->field(campo).asString() : QString();
}

// Surrounding blanks are ignored, but an empty text is refused like any other non-number. " 12 "
// gives 12; "12a" throws with the text as it was typed.
qlonglong inteiro(const QString &valor)
{
    bool ok = false;
    const qlonglong n = valor.trimmed().toLongLong(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(valor));
    return n;
}

// A date typed as dd/mm/yyyy (the program's date format).
QDate dataDigitada(const QString &valor)
{
    const QString t = valor.trimmed();
    // The second format accepts a day or month without its leading zero, as in 5/3/2024. An
    // impossible date such as 31/02/2024 fails both and throws.
    for (const QString &formato : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy")}) {
        const QDate d = QDate::fromString(t, formato);
        if (d.isValid()) return d;
    }
    throw ConversionError(QStringLiteral("'%1' não é uma data válida").arg(valor));
}

// The conditions of a search, each on one row of the list; all must hold.
class Filtro {
public:
    // Conditions are collected first and reach the dataset in aplica(). Each looks up its column
    // when it is added, so an unknown field name fails at once instead of during row filtering.
    // The dataset is borrowed and must outlive this object.
    explicit Filtro(ClientDataSet *cds) : cds_(cds) {}

    // The comparison is exact, including case and blanks. As in the other conditions of this
    // class, a null field never matches, not even an empty search text.
    void texto(const char *campo, const QString &valor)
    {
        const int i = indice(campo);
        add([i, valor](const RecordView &r) {
            const data::Field f = r.field(i);
            return !f.isNull() && f.asString() == valor;
        });
    }
    // Compares numbers rather than texts, so a typed "007" finds 7.
    void inteiro(const char *campo, qlonglong valor)
    {
        const int i = indice(campo);
        add([i, valor](const RecordView &r) {
            const data::Field f = r.field(i);
            return !f.isNull() && f.asLargeInt() == valor;
        });
    }
    // The values are alternatives within one condition, while separate conditions must all hold.
    void umDe(const char *campo, const QStringList &valores)
    {
        const int i = indice(campo);
        add([i, valores](const RecordView &r) {
            const data::Field f = r.field(i);
            return !f.isNull() && valores.contains(f.asString());
        });
    }
    // The field, without regard to case, contains the text.
    void contem(const char *campo, const QString &trecho)
    {
        const int i = indice(campo);
        // The searched text is lowered once here, outside the test that runs for each row.
        const QString t = trecho.toLower();
        add([i, t](const RecordView &r) {
            const data::Field f = r.field(i);
            return !f.isNull() && f.asString().toLower().contains(t);
        });
    }
    // The limit day itself is included, here and in dataAte, so the same date in both selects that
    // single day.
    void dataDesde(const char *campo, const QDate &d)
    {
        const int i = indice(campo);
        add([i, d](const RecordView &r) {
            const data::Field f = r.field(i);
            return !f.isNull() && f.asDate() >= d;
        });
    }
    void dataAte(const char *campo, const QDate &d)
    {
        const int i = indice(campo);
        add([i, d](const RecordView &r) {
            const data::Field f = r.field(i);
            return !f.isNull() && f.asDate() <= d;
        });
    }
    // The entities of an entity filter ("... TABEMPRESA.EMPRESA=1 OR TABEMPRESA.EMPRESA=4 ...").
    void empresas(const QString &filtroEmpresa)
    {
        // In "TABEMPRESA.EMPRESA=4" the first EMPRESA is followed by a dot, so the match falls on
        // the second one and captures 4. An optional quote before the number and a minus sign are
        // accepted.
        static const QRegularExpression re(QStringLiteral("EMPRESA\\s*=\\s*'?\\s*(-?\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
        QSet<qlonglong> codigos;
        for (auto it = re.globalMatch(filtroEmpresa); it.hasNext();)
            codigos.insert(it.next().captured(1).toLongLong());
        // A filter text in which no code is found adds no condition, so the list is not narrowed
        // by entity.
        if (codigos.isEmpty()) return;
        const int i = indice("EMPRESA");
        add([i, codigos](const RecordView &r) {
            const data::Field f = r.field(i);
            return !f.isNull() && codigos.contains(f.asLargeInt());
        });
    }

    void aplica()
    {
        // The conditions are moved out and copied into the filter function, which must keep
        // working after this object, a local of the search methods, is gone. It can therefore be
        // applied once: a second call would install an empty set. An empty set accepts every row,
        // which is how a search with all fields blank brings back the whole list.
        auto conds = std::move(conds_);
        cds_->setFilter([conds](const RecordView &r) {
            for (const auto &c : conds)
                if (!c(r)) return false;
            return true;
        });
        cds_->setFiltered(true);
    }

private:
    using Condicao = std::function<bool(const RecordView &)>;
    int indice(const char *campo) const
    {
        const QString nome = QLatin1String(campo);
        const int i = cds_->fieldIndex(nome);
        // Stops here so that no condition is built on index -1, which would fail later, row by
        // row.
        if (i < 0) cds_->field(nome); // raises the dataset's "field not found"
        return i;
    }
    void add(Condicao c) { conds_.push_back(std::move(c)); }

    ClientDataSet *cds_;
    std::vector<Condicao> conds_;
};

// A procurement number or a process left as its mask alone ("/") was not typed.
bool preenchido(const QString &valor)
{
    const QString t = valor.trimmed();
    return !t.isEmpty() && t != u"/";
}

QString codigoModalidade(const QString &nome)
{
    // Pairs the name chosen in the search with the code compared with MODLIC. The match is exact,
    // accents and spaces included, so these names must stay equal to the ones the caller passes. A
    // name not listed gives an empty text.
    static const QList<QPair<QString, QString>> modalidades = {
        {QStringLiteral("DISPENSA"), QStringLiteral("DIS1")},
        {QStringLiteral("MAT / SERV - CONVITE"), QStringLiteral("CCO2")},
        {QStringLiteral("MAT / SERV - TOMADA"), QStringLiteral("TOM3")},
        {QStringLiteral("MAT / SERV - CONCORRENCIA"), QStringLiteral("CON4")},
        {QStringLiteral("OBRA DISPENSA"), QStringLiteral("DIS8")},
        {QStringLiteral("OBRA CONVITE"), QStringLiteral("CCO5")},
        {QStringLiteral("OBRA TOMADA"), QStringLiteral("TOM6")},
        {QStringLiteral("OBRA CONCORRENCIA"), QStringLiteral("CON7")},
        {QStringLiteral("INEXIGIBILIDADE"), QStringLiteral("INE9")},
        {QStringLiteral("LEILÃO"), QStringLiteral("LEIL")},
        {QStringLiteral("CONCURSO"), QStringLiteral("CS01")},
        {QStringLiteral("PREGÃO PRESENCIAL"), QStringLiteral("PP01")},
        {QStringLiteral("PREGÃO ELETRÔNICO"), QStringLiteral("PE01")},
    };
    for (const auto &m : modalidades)
        if (m.first == nome) return m.second;
    return {};
}

// Runs one statement with bound values in tx.
quint64 executa(fb::Transaction &tx, const QString &sql, const std::vector<Value> &valores)
{
    // The values fill the "?" marks in order, counted from 0. The transaction belongs to the
    // caller: nothing is committed here, so several statements can succeed or fail together.
    fb::Statement st(tx);
    st.prepare(sql);
    for (std::size_t i = 0; i < valores.size(); ++i) {
        const Value &v = valores[i];
        const int p = int(i);
        // Null is tested before the typed alternatives. Besides it, 64-bit integers and texts are
        // accepted; a date or another type has to be given its own branch before it can be passed.
        if (data::isNull(v)) st.setNull(p);
        else if (auto n = std::get_if<std::int64_t>(&v)) st.setInt64(p, *n);
        else if (auto s = std::get_if<QString>(&v)) st.setText(p, *s);
        else throw std::logic_error("executa: tipo de valor sem uso aqui");
    }
    st.execute();
    return st.rowsAffected();
}

QString mensagemErro(const QString &causa)
{
    return QStringLiteral("Erro:") + causa + QStringLiteral("\r\r") + QStringLiteral("Operação Cancelada!");
}

} // namespace

TdmGeralLumadex::TdmGeralLumadex(QObject *owner)
    : QObject(owner),
      cdsAux(new ClientDataSet(QStringLiteral("cdsAux"), this)),
      cdsRelaciona(new ClientDataSet(QStringLiteral("cdsRelaciona"), this)),
      cdsLic(new ClientDataSet(QStringLiteral("cdsLic"), this)),
      cdsContratos(new ClientDataSet(QStringLiteral("cdsContratos"), this))
{
    setObjectName(QStringLiteral("dmGeralLumadex"));

    // The layout of the one query this dataset runs, in carregaUnidades: the joined unit code and
    // its name.
    cdsRelaciona->addField(FieldDef::string(QStringLiteral("CODIGO"), 5, true));
    cdsRelaciona->addField(FieldDef::string(QStringLiteral("NOME"), 60));

    // Shared by the datasets that save changes. The user sees the database message for the refused
    // row here; the saving methods then see a non-zero error count and roll back.
    // desbloqueiaLicitacao wraps this handler for the length of its own save.
    const auto reconcilia = [](ClientDataSet &, data::ReconcileError &e, data::ReconcileAction &acao) {
        mostraErroBanco(e.message());
        acao = data::ReconcileAction::Skip; // the change stays pending for correction
    };
    cdsAux->onReconcileError = reconcilia;
    cdsLic->onReconcileError = reconcilia;
    cdsContratos->onReconcileError = reconcilia;
}

TdmGeralLumadex::~TdmGeralLumadex()
{
    // The datasets go with their providers.
    for (ClientDataSet *cds : {cdsAux, cdsRelaciona, cdsLic, cdsContratos}) {
        // The providers are members and are destroyed right after this body, so no dataset may
        // still be open on one or point to it.
        cds->close();
        cds->setProvider(nullptr);
    }
}

void TdmGeralLumadex::setConexao(fb::Database *db)
{
    // Setting the same database again leaves the open lists alone. For another one, each dataset
    // is closed and detached before its provider is destroyed, and the new providers are made at
    // the next opening. Null goes back to the shared connection.
    if (db == conexao_) return;
    for (ClientDataSet *cds : {cdsAux, cdsRelaciona, cdsLic, cdsContratos}) {
        cds->close();
        cds->setProvider(nullptr);
    }
    dspAux_.reset();
    dspRelaciona_.reset();
    dspLic_.reset();
    dspContratos_.reset();
    conexao_ = db;
}

fb::Database &TdmGeralLumadex::Conexao()
{
    // A database given through setConexao takes precedence; the shared connection is the fallback.
    if (conexao_) return *conexao_;
    if (!dm || !dm->Conexao)
        throw std::logic_error("TdmGeralLumadex: sem conexão com a base de dados");
    // Connecting on first use, as every query of the shared connection does.
    return dm->Conexao->database();
}

void TdmGeralLumadex::prepara()
{
    fb::Database &db = Conexao();
    // The four providers are created and reset together, so the first one stands for all of them.
    // When the database is still the same, this early return keeps the open datasets and their
    // pending changes.
    if (dspAux_ && &dspAux_->database() == &db) return;
    // Reached on first use or after the shared connection changed its database: the datasets must
    // let go of the old providers before the assignments below destroy them.
    for (ClientDataSet *cds : {cdsAux, cdsRelaciona, cdsLic, cdsContratos}) {
        cds->close();
        cds->setProvider(nullptr);
    }
    // No table name is set for this one because cdsAux is opened on several tables in turn, such
    // as TABUNIDADE and CADUNIMEDIDA.
    dspAux_ = std::make_unique<data::Provider>(db);
    dspRelaciona_ = std::make_unique<data::Provider>(db);
    dspRelaciona_->setUpdateMode(data::UpdateMode::WhereKeyOnly);
    dspLic_ = std::make_unique<data::Provider>(db);
    dspLic_->setUpdateMode(data::UpdateMode::WhereKeyOnly);
    // The list joins CADLICITACAO with CADLIC, so the table that receives the updates is named.
    // The matching change in CADLIC is made by a separate statement.
    dspLic_->setTableName(QStringLiteral("CADLICITACAO"));
    dspContratos_ = std::make_unique<data::Provider>(db);
    dspContratos_->setUpdateMode(data::UpdateMode::WhereKeyOnly);
    dspContratos_->setTableName(QStringLiteral("CONTRATOS"));
    cdsAux->setProvider(dspAux_.get());
    cdsRelaciona->setProvider(dspRelaciona_.get());
    cdsLic->setProvider(dspLic_.get());
    cdsContratos->setProvider(dspContratos_.get());
}

void TdmGeralLumadex::abre(ClientDataSet *cds, const QString &sql, const std::vector<Value> &params)
{
    // Comes first because it may replace the providers and close the datasets. The parameters are
    // then set by position, counted from 0, after the text that contains their marks.
    prepara();
    cds->close();
    cds->setCommandText(sql);
    for (std::size_t i = 0; i < params.size(); ++i)
        cds->setParam(int(i), params[i]);
    cds->open();
}

// Runs the current command again, so rows that no longer meet its WHERE leave the list.
void TdmGeralLumadex::reabre(ClientDataSet *cds)
{
    prepara();
    cds->close();
    cds->open();
}

QString TdmGeralLumadex::filtroEmpresa(const QString &alias) const
{
    // Works on a copy, so the global filter keeps its TABEMPRESA prefix. With alias "A.",
    // "TABEMPRESA.EMPRESA=1" becomes "A.EMPRESA=1"; the dot is part of both the replaced text and
    // the alias. The result is appended directly after a WHERE condition, so a filter that is not
    // empty must bring its own AND.
    QString f = FILTRO_EMPRESA;
    return f.replace(QStringLiteral("TABEMPRESA."), alias);
}

// ---- entity groups -------------------------------------------------------------------------------

QString TdmGeralLumadex::ACHA_GRUPO(const QString &TABELA, const QString &GRUPO)
{
    // Converted before the transaction is opened, so an invalid group number throws without
    // touching the database.
    const qlonglong grupo = inteiro(GRUPO);
    fb::Transaction tx(Conexao(), fb::TransactionOptions{.readOnly = true});
    fb::Statement st(tx);
    st.prepare(QStringLiteral("select EMPRESA from TABEMPREL WHERE GRUPO = ? ORDER BY EMPRESA"));
    st.setInt64(0, grupo);
    st.execute();
    QStringList membros;
    while (st.fetch())
        membros << TABELA + QStringLiteral("EMPRESA=") + QString::number(st.asInt64(0));
    tx.commit();
    // A group without members gives an empty text rather than "()", which would break the SQL
    // around it. With members 1 and 4 and TABELA "A.", the result is "(A.EMPRESA=1 OR
    // A.EMPRESA=4)"; the parentheses keep the ORs together when it is joined to other conditions.
    if (membros.isEmpty()) return {};
    return u'(' + membros.join(QStringLiteral(" OR ")) + u')';
}

// ---- code-mapping forms ----------------------------------------------------------------------------

void TdmGeralLumadex::AbreTabela_RelacionaEntUniOrcam(bool somenteVazios)
{
    // Not yet mapped means either an empty text or null, so both are tested, here and in the two
    // lists below.
    abre(cdsAux, QStringLiteral("select a.empresa, a.nome, a.tipo_tce4 from tabempresa a ")
                     + (somenteVazios ? QStringLiteral(" where ((a.tipo_tce4 = '' or a.tipo_tce4 is null)) ")
                                      : QStringLiteral(" "))
                     + QStringLiteral(" order by a.empresa"));
    cdsAux->first();
}

void TdmGeralLumadex::AbreTabela_RelacionaUniOrcam(bool somenteVazios)
{
    // The limit on PODER applies to both variants, so the full list also leaves out rows with 90
    // or more.
    abre(cdsAux, QStringLiteral("SELECT * FROM TABUNIDADE ")
                     + (somenteVazios ? QStringLiteral(" WHERE ((CODTCE = '' OR CODTCE IS NULL) AND PODER < 90 )  ")
                                      : QStringLiteral(" WHERE PODER < 90 "))
                     + QStringLiteral(" ORDER BY CODLO, PODER, ORGAO, UNIDADE "));
    cdsAux->first();
}

void TdmGeralLumadex::AbreTabela_RelacionaRecUniOrcam(bool somenteVazios)
{
    // FIRST 1 keeps the inner select to a single row; Firebird refuses a subselect used as a value
    // when it returns more than one.
    abre(cdsAux, QStringLiteral("select a.empresa, a.ficha, a.codre, (select first 1 nomre from rectab where "
                                "rectab.codre = a.codre) as nomre, a.tipo_tce from recdis a ")
                     + (somenteVazios ? QStringLiteral(" WHERE ((a.tipo_tce = '' OR a.tipo_tce IS NULL) )  ")
                                      : QStringLiteral(" "))
                     + QStringLiteral(" order by a.codre, a.empresa, a.ficha"));
    cdsAux->first();
}

QStringList TdmGeralLumadex::carregaUnidades(QPlainTextEdit *memo)
{
    // Cleared before the query runs, so a failed load does not leave old lines on show. The memo
    // is optional: with null the caller still gets the lines.
    if (memo) memo->clear();
    // DISTINCT merges units that repeat the same code and name. With orgao "01" and unidade "02",
    // the line starts with "0102 - ".
    abre(cdsRelaciona, QStringLiteral("select distinct orgao||unidade as codigo, nome from tabunidade "
                                      "where poder < 90 order by 1, 2"));
    QStringList linhas;
    for (cdsRelaciona->first(); !cdsRelaciona->eof(); cdsRelaciona->next())
        linhas << cdsRelaciona->field(u"CODIGO").asString() + QStringLiteral(" - ")
                      + cdsRelaciona->field(u"NOME").asString();
    if (memo)
        for (const QString &l : linhas) memo->appendPlainText(l);
    return linhas;
}

QStringList TdmGeralLumadex::CarregaMemo_RelacionaEntUniOrcam(QPlainTextEdit *memoRelaciona)
{
    return carregaUnidades(memoRelaciona);
}

QStringList TdmGeralLumadex::CarregaMemo_RelacionaRecUniOrcam(QPlainTextEdit *memoRelaciona)
{
    return carregaUnidades(memoRelaciona);
}

void TdmGeralLumadex::AbreTabela_CadastroMaterial(int filtro, const QString &texto)
{
    // Remembered so that Grava_CadastroMaterial can reopen the same selection after saving.
    filtroMaterial_ = filtro;
    textoMaterial_ = texto;
    QString sql = QStringLiteral("SELECT SIGLA, DESCRICAO, SIGLA_TCE FROM CADUNIMEDIDA ");
    std::vector<Value> params;
    // 0 searches DESCRICAO and 1 searches SIGLA; another value, or an empty text, lists
    // everything. The typed text travels as a parameter between two percent signs, so it matches
    // anywhere in the column, and a quote in it cannot break the statement.
    if (!texto.isEmpty() && (filtro == 0 || filtro == 1)) {
        sql += filtro == 0 ? QStringLiteral(" WHERE DESCRICAO like ? ") : QStringLiteral(" WHERE SIGLA like ? ");
        params.push_back(u'%' + texto + u'%');
    }
    abre(cdsAux, sql + QStringLiteral(" ORDER BY SIGLA"), params);
}

bool TdmGeralLumadex::salvaAux(int maxErros)
{
    const bool aberto = cdsAux->isActive();
    // Settles a row still being edited, so that it is part of the changes counted and applied
    // below.
    if (aberto) cdsAux->checkBrowseMode();
    data::UpdateTransaction tx(Conexao());
    tx.start();
    // A closed dataset, or one without changes, counts as zero errors, so the method commits an
    // empty transaction and reports success.
    const int erros = aberto && cdsAux->changeCount() > 0 ? cdsAux->applyUpdates(maxErros, tx) : 0;
    if (erros > 0) {
        // Every change stays pending, the refused row included, for the user to correct.
        tx.rollback();
        // Shown after the rollback, so the transaction is not held open while the user reads it.
        // One refused row undoes the whole save, whatever maxErros is.
        ExibeMensagem(kErroGravar, ui::MessageKind::Error);
        return false;
    }
    tx.commit();
    return true;
}

bool TdmGeralLumadex::Grava()
{
    if (!salvaAux(-1)) return false;
    ExibeMensagem(kSalvo, ui::MessageKind::Information);
    return true;
}

bool TdmGeralLumadex::Grava_CadastroMaterial(QAbstractButton *BtnFechar)
{
    if (!salvaAux(0)) return false;
    if (BtnFechar) {
        BtnFechar->setEnabled(true);
        BtnFechar->setText(QStringLiteral("Fechar"));
    }
    ExibeMensagem(kSalvo, ui::MessageKind::Information);
    // Loads the list again with the remembered filter, which puts new rows in SIGLA order. It is
    // reached only after a successful save, since reopening would discard changes still pending.
    AbreTabela_CadastroMaterial(filtroMaterial_, textoMaterial_);
    return true;
}

// ---- sent-to-court lists ---------------------------------------------------------------------------

void TdmGeralLumadex::AbreTabela_SelecaoLicit()
{
    // PROCLIC is cut by position: "000123/24" gives NUMERO "000123" and ANO "24". TIPOLIC is LOTE
    // when DISCR7 mentions GLOBAL and no CADPROLIC row lacks a lot, GLOBAL when one does, and ITEM
    // otherwise. The ORDER BY uses column positions (4 is ANO, 5 is NUMERO, 1 is NLICITACAO), so a
    // column inserted among the first five changes the sorting.
    sqlLic_ = QStringLiteral(
        "SELECT A.NLICITACAO, A.ENVIOU_TCE, A.DTENVIO_TCE, SUBSTRING(L.PROCLIC FROM 8 FOR 2) AS ANO, "
        "SUBSTRING(L.PROCLIC FROM 1 FOR 6) AS NUMERO, L.NUMLIC, L.PROCESSO, L.PROCESSO_ANO, L.EMPRESA, L.PROCLIC, "
        "L.LICIT, L.NUMPRO, L.DISCR, L.DTREAL, L.HORREAL, L.DATAE, L.HORABE, L.DTENC, L.HORENC, L.COMP, "
        "L.CONTROLE_ATA_RP, L.ARTIGO_INCISO, cast(L.NUMPRO as varchar(60)) AS CODTCE, "
        "(SELECT FIRST 1 R.DTPRAZO FROM REGPRECO R WHERE R.NUMLIC = L.NUMLIC AND R.ULTIMA = 'S' "
        "ORDER BY R.SEQUENCIA DESC) AS DTPRAZO, "
        "CAST(TRIM(CASE L.COMP WHEN '0' THEN 'INICIADA' WHEN '1' THEN 'ABERTA' WHEN '2' THEN 'CLASSIFICADA' "
        "WHEN '3' THEN 'ENCERRADA' WHEN '4' THEN 'ANULADA' WHEN '5' THEN 'DESERTA' WHEN '6' THEN 'FRACASSADA' "
        "WHEN '7' THEN 'REVOGADA' ELSE '' END) AS VARCHAR(12)) AS SITUACAO, "
        "CAST(CASE WHEN L.REGISTROPRECO = 'S' THEN 'Sim' ELSE 'Não' END AS VARCHAR(3)) AS REGPRECO, "
        "CAST(CASE WHEN L.CHAMADAPUB = 'S' THEN 'Sim' ELSE 'Não' END AS VARCHAR(3)) AS DESC_CHAMADAPUB, "
        "CAST(CASE WHEN L.CARONA = 'S' THEN 'Sim' ELSE 'Não' END AS VARCHAR(3)) AS DESC_CARONA, "
        "L.NOME_ORGAO_CARONA_RP, L.DTAUTORIZA_CARONA_RP, L.LIBERACOMPRA, "
        "CAST(TRIM(CASE WHEN UPPER(L.DISCR7) CONTAINING 'GLOBAL' AND NOT EXISTS (SELECT 1 FROM CADPROLIC P "
        "WHERE P.NUMLIC = L.NUMLIC AND P.LOTELIC IS NULL) THEN 'LOTE' "
        "WHEN UPPER(L.DISCR7) CONTAINING 'GLOBAL' THEN 'GLOBAL' ELSE 'ITEM' END) AS VARCHAR(6)) AS TIPOLIC, "
        "A.CADLIC, COALESCE(L.VALOR, 0) AS VALORCOT, COALESCE(L.VALOR1, 0) AS VALORLIC, "
        "L.REGISTROPRECO, L.CHAMADAPUB, L.CARONA, L.MODLIC "
        "FROM CADLICITACAO A INNER JOIN CADLIC L ON L.NUMLIC = A.NUMLIC "
        "WHERE A.ENVIOU_TCE = 'S' ")
        + filtroEmpresa(QStringLiteral("A.")) + QStringLiteral(" ORDER BY 4 DESC, 5 DESC, 1 DESC");
    abre(cdsLic, sqlLic_);
    cdsLic->setFiltered(true);

    // The table has no alias in this query, so its full name is the prefix for the entity filter.
    // Position 1 in the ORDER BY is CODIGO.
    sqlContratos_ = QStringLiteral(
        " select CODIGO, CONTRATONUM, DTENVIO_TCE, ENVIOU_TCE, PROCLIC, VALCON, EMPENHADO, EMPENHADOANT, "
        "LIQUIDADO, LIQUIDADOANT, ADITADO, SALDOEMPENHAR, SALDOLIQUIDAR, OBJETO  from CONTRATOS  "
        "where (ENVIOU_TCE = 'S') ")
        + filtroEmpresa(QStringLiteral("CONTRATOS.")) + QStringLiteral(" order by 1");
    abre(cdsContratos, sqlContratos_);
    cdsContratos->setFiltered(true);
}

void TdmGeralLumadex::pesquisa_licitacao(const QString &CodTCE, const QString &DtEnvioDe, const QString &DtEnvioAte,
                                         const QString &Licitacao, const QString &Ano, const QString &Modalidade,
                                         const QString &NroModalidade, const QString &ProcAdm,
                                         const QString &ProcAno, const QString &Desc, const QString &Situacao)
{
    // Blank inputs add no condition. Numbers and dates are converted while the conditions are
    // being collected, so an invalid one throws before aplica() and the filter in force stays as
    // it was.
    Filtro f(cdsLic);
    if (!FILTRO_EMPRESA.trimmed().isEmpty()) f.empresas(FILTRO_EMPRESA);
    // CodTCE and NroModalidade, further down, both test NUMPRO, from which the query also derives
    // its CODTCE column; if both are typed, a row must equal both.
    if (!CodTCE.trimmed().isEmpty()) f.inteiro("NUMPRO", inteiro(CodTCE));
    if (!DataVazia(DtEnvioDe)) f.dataDesde("DTENVIO_TCE", dataDigitada(DtEnvioDe));
    if (!DataVazia(DtEnvioAte)) f.dataAte("DTENVIO_TCE", dataDigitada(DtEnvioAte));
    if (preenchido(Licitacao)) f.texto("PROCLIC", Licitacao);
    // The list holds the year in two digits, so "2024" is reduced to "24". The input is expected
    // to have four digits.
    if (!Ano.trimmed().isEmpty()) f.texto("ANO", Ano.trimmed().mid(2, 2));
    if (!Modalidade.trimmed().isEmpty()) f.texto("MODLIC", codigoModalidade(Modalidade));
    if (!NroModalidade.trimmed().isEmpty()) f.inteiro("NUMPRO", inteiro(NroModalidade));
    if (!ProcAdm.trimmed().isEmpty()) f.texto("PROCESSO", ProcAdm);
    if (!ProcAno.trimmed().isEmpty()) f.texto("PROCESSO_ANO", ProcAno.trimmed());
    if (!Desc.trimmed().isEmpty()) f.contem("DISCR", Desc.trimmed());
    // ABERTA covers COMP 0 and 1, although the list labels them INICIADA and ABERTA. A text that
    // is not in this table adds no condition, which leaves every situation in the list.
    static const QList<QPair<QString, QStringList>> situacoes = {
        {QStringLiteral("ABERTA"), {QStringLiteral("0"), QStringLiteral("1")}},
        {QStringLiteral("CLASSIFICADA"), {QStringLiteral("2")}},
        {QStringLiteral("ENCERRADA"), {QStringLiteral("3")}},
        {QStringLiteral("ANULADA"), {QStringLiteral("4")}},
        {QStringLiteral("DESERTA"), {QStringLiteral("5")}},
        {QStringLiteral("FRACASSADA"), {QStringLiteral("6")}},
        {QStringLiteral("REVOGADA"), {QStringLiteral("7")}},
    };
    for (const auto &s : situacoes)
        if (s.first == Situacao) f.umDe("COMP", s.second);
    f.aplica();
}

void TdmGeralLumadex::pesquisa_contrato(const QString &Contrato, const QString &ContratoDet,
                                        const QString &DtEnvioDe, const QString &DtEnvioAte,
                                        const QString &Licitacao, const QString &Desc)
{
    // Works like the procurement search, on the loaded rows. The entity limit is not added again:
    // it is already in the WHERE of the query that loaded the list.
    Filtro f(cdsContratos);
    if (!Contrato.trimmed().isEmpty()) f.texto("CODIGO", Contrato);
    if (!ContratoDet.trimmed().isEmpty()) f.texto("CONTRATONUM", ContratoDet);
    if (!DataVazia(DtEnvioDe)) f.dataDesde("DTENVIO_TCE", dataDigitada(DtEnvioDe));
    if (!DataVazia(DtEnvioAte)) f.dataAte("DTENVIO_TCE", dataDigitada(DtEnvioAte));
    if (preenchido(Licitacao)) f.texto("PROCLIC", Licitacao);
    if (!Desc.trimmed().isEmpty()) f.contem("OBJETO", Desc.trimmed());
    f.aplica();
}

bool TdmGeralLumadex::desbloqueiaLicitacao()
{
    // Left empty on success, so the caller reads the reason only after a false result.
    MsgErro.clear();
    if (texto(cdsLic, u"ENVIOU_TCE") != u"S") {
        MsgErro = QStringLiteral("Licitação não Enviada ao TCE!!!");
        return false;
    }
    bool ok = false;
    QString recusa;
    // Kept so that the replacement below can still call it, and put back before the method ends:
    // the replacement refers to local variables that do not exist afterwards.
    const auto reconcilia = cdsLic->onReconcileError;
    cdsLic->onReconcileError = [&](ClientDataSet &ds, data::ReconcileError &e, data::ReconcileAction &acao) {
        // Keeps the first refusal only, for MsgErro; the usual handler still runs and shows the
        // message.
        if (recusa.isEmpty()) recusa = e.message();
        reconcilia(ds, e, acao);
    };
    try {
        // The mark is cleared in CADLICITACAO through the dataset and in CADLIC through a
        // statement, both in this transaction, so the two tables cannot end up disagreeing. The
        // commit comes after both have succeeded.
        data::UpdateTransaction tx(Conexao());
        tx.start();
        const QString numlic = cdsLic->field(u"NUMLIC").asString().trimmed();
        cdsLic->edit();
        cdsLic->field(u"ENVIOU_TCE").clear();
        cdsLic->field(u"DTENVIO_TCE").clear();
        // Set only when the row is linked to a CADLIC record, the same condition under which that
        // record is updated below.
        if (!numlic.isEmpty()) cdsLic->field(u"CADLIC").setAsString(QStringLiteral("S"));
        cdsLic->post();
        if (cdsLic->applyUpdates(-1, tx) == 0) {
            if (!numlic.isEmpty())
                executa(tx.transaction(),
                        QStringLiteral("UPDATE CADLIC SET ENVIOTCE = NULL, DTENVIO_TCE = NULL WHERE NUMLIC = ?"),
                        {Value(std::int64_t(inteiro(numlic)))});
            tx.commit();
            ok = true;
        } else {
            tx.rollback();
            MsgErro = mensagemErro(recusa);
        }
    } catch (const std::exception &e) {
        MsgErro = mensagemErro(QString::fromStdString(e.what()));
    }
    cdsLic->onReconcileError = reconcilia;
    // Runs after success and failure alike. The query asks for ENVIOU_TCE = 'S', so an unlocked
    // row disappears; after a failure the unsaved edit is dropped and the stored values return.
    reabre(cdsLic);
    return ok;
}

bool TdmGeralLumadex::desbloqueiaContrato()
{
    MsgErro.clear();
    if (texto(cdsContratos, u"ENVIOU_TCE") != u"S") {
        MsgErro = QStringLiteral("Contrato não Enviado ao TCE!!!");
        return false;
    }
    bool ok = false;
    try {
        // One table is involved, so a direct UPDATE by CODIGO is enough and the dataset is not
        // edited; the list shows the change through the reopening at the end.
        fb::Transaction tx(Conexao());
        tx.start();
        const QString codigo = cdsContratos->field(u"CODIGO").asString().trimmed();
        if (!codigo.isEmpty())
            executa(tx, QStringLiteral("UPDATE CONTRATOS SET ENVIOU_TCE = NULL, DTENVIO_TCE = NULL WHERE CODIGO = ?"),
                    {Value(codigo)});
        tx.commit();
        ok = true;
    } catch (const std::exception &e) {
        MsgErro = mensagemErro(QString::fromStdString(e.what()));
    }
    reabre(cdsContratos);
    return ok;
}

void TdmGeralLumadex::atualizaStatusLicitacao(const QString &Campo)
{
    // Acts when the column concerned is ENVIOU_TCE and its value is "S". Once the mark is "X" a
    // repeated call does nothing, and desbloqueiaLicitacao refuses the row as well.
    if (!linhaAtual(cdsLic) || Campo != u"ENVIOU_TCE" || texto(cdsLic, u"ENVIOU_TCE") != u"S")
        return;
    const QString numlic = cdsLic->field(u"NUMLIC").asString().trimmed();
    // As in the unlocking, CADLICITACAO goes through the dataset and CADLIC through a statement,
    // under one transaction. The list is not reopened, so the row stays visible with its new mark
    // until the next load.
    data::UpdateTransaction tx(Conexao());
    tx.start();
    cdsLic->edit();
    cdsLic->field(u"ENVIOU_TCE").setAsString(QStringLiteral("X"));
    if (!numlic.isEmpty()) cdsLic->field(u"CADLIC").setAsString(QStringLiteral("S"));
    cdsLic->post();
    try {
        if (cdsLic->applyUpdates(-1, tx) != 0) {
            // Already told by the reconcile handler; the row shows its mark as it is stored.
            tx.rollback();
            cdsLic->cancelUpdates();
            return;
        }
        if (!numlic.isEmpty())
            executa(tx.transaction(), QStringLiteral("UPDATE CADLIC SET ENVIOTCE = 'X' WHERE NUMLIC = ?"),
                    {Value(std::int64_t(inteiro(numlic)))});
        tx.commit();
    } catch (...) {
        // The failure may come at a point where the transaction has already ended, so its state is
        // checked before rolling back. The edit is then dropped from the dataset and the exception
        // goes on to the caller, unlike the unlocking methods, which turn it into MsgErro.
        if (tx.inTransaction()) tx.rollback();
        cdsLic->cancelUpdates();
        throw;
    }
}

void TdmGeralLumadex::atualizaStatusContrato(const QString &Campo)
{
    if (!linhaAtual(cdsContratos) || Campo != u"ENVIOU_TCE" || texto(cdsContratos, u"ENVIOU_TCE") != u"S")
        return;
    // The contract keeps its mark: a click on it only writes the value it already has.
    fb::Transaction tx(Conexao());
    tx.start();
    // The dataset is neither edited nor reopened, because the stored value equals the one on
    // screen. A database error is not caught here and reaches the caller.
    executa(tx, QStringLiteral("UPDATE CONTRATOS SET ENVIOU_TCE = 'S' WHERE CODIGO = ?"),
            {Value(cdsContratos->field(u"CODIGO").asString().trimmed())});
    tx.commit();
}
