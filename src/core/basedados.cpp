/*
 * Attaches the program to its Firebird databases, runs SQL on them and keeps the session values
 * taken from the command line. A connection works out its file and parameters in a hook that runs
 * just before attaching, and a failed check there throws, so nothing is attached. Queries join the
 * connection's explicit transaction when one is active and otherwise create their own. Closing a
 * connection first makes its queries let go of their statements. The data module owns connections,
 * queries and datasets, and the version check and entity locks reach them through the global dm.
 */
#include "core/basedados.h"

#include "core/classe_cadcli.h"
#include "core/funcoes.h"
#include "core/trataerrobanco.h"
#include "core/trataerros.h"
#include "core/uappexception.h"

#include "platform/data/clientdataset.h"
#include "platform/data/dataseterror.h"
#include "platform/data/provider.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"

#include <QFileInfo>
#include <QLibrary>

int QtdeErrosGravacao = 0;
QString UsuarioLogin;
QString UsuarioNome;
QString NivelAcesso;

// Has to point to a live module before the version check or the entity locks run; FiltraDBCliente
// is the one function here that accepts null.
Tdm *dm = nullptr;

namespace {

const QString CR = QStringLiteral("\r");

// ":NAME" parameters become "?"; quoted texts, quoted names and comments are left alone.
QString traduzParametros(const QString &sql, QStringList &nomes)
{
    // "A = :ano OR B = ':x' OR C = :ano" becomes "A = ? OR B = ':x' OR C = ?" and nomes receives
    // ANO twice. There is one entry per marker, in order, so an index in nomes is also the
    // parameter's position.
    QString r;
    r.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A doubled quote inside a literal is read as two adjacent literals, which copies the
            // same characters. An unclosed quote takes the rest of the text.
            const qsizetype fim = sql.indexOf(c, i + 1);
            const qsizetype ate = fim < 0 ? n : fim + 1;
            r += sql.mid(i, ate - i);
            // One short of the end, because the loop's increment moves on to the next character.
            i = ate - 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype fim = sql.indexOf(u'\n', i);
            // The line break stays out of the copied piece and is added by the next pass, so the
            // SQL after the comment remains on its own line.
            const qsizetype ate = fim < 0 ? n : fim;
            r += sql.mid(i, ate - i);
            i = ate - 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype fim = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype ate = fim < 0 ? n : fim + 2;
            r += sql.mid(i, ate - i);
            i = ate - 1;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$')) ++j;
            // Stored in upper case because ParamByName compares in upper case.
            nomes << sql.mid(i + 1, j - i - 1).toUpper();
            r += u'?';
            i = j - 1;
        } else if (c == u'?') {
            // A plain marker gets an empty name to keep the later positions aligned; setParam can
            // fill it by index.
            nomes << QString();
            r += c;
        } else {
            r += c;
        }
    }
    return r;
}

// Chooses the statement setter from the variant's runtime type. Invalid and null variants both
// become SQL NULL, so a parameter that was never set is bound as NULL.
void vincula(fb::Statement &st, int i, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        st.setNull(i);
        return;
    }
    // Money's metatype id is assigned at run time and cannot be a case label, hence the test ahead
    // of the switch.
    if (v.metaType() == QMetaType::fromType<Money>()) {
        st.setMoney(i, v.value<Money>());
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        st.setInt32(i, v.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        st.setInt64(i, v.toLongLong());
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        st.setInt64(i, std::int64_t(v.toULongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        st.setDouble(i, v.toDouble());
        break;
    case QMetaType::QDate:
        st.setDate(i, v.toDate());
        break;
    case QMetaType::QTime:
        st.setTime(i, v.toTime());
        break;
    case QMetaType::QDateTime:
        st.setDateTime(i, v.toDateTime());
        break;
    case QMetaType::QByteArray:
        st.setBytes(i, v.toByteArray());
        break;
    default:
        st.setText(i, v.toString());
        break;
    }
}

void caixa(const QString &texto, const QString &titulo, CaixaErro::Icone icone, bool janelaAplicacao)
{
    ExibeCaixaErro(CaixaErro{texto, titulo, icone, janelaAplicacao});
}

// The program cannot go on without this database: the user has been told, the program ends.
[[noreturn]] void finalizaPrograma()
{
    SolicitaTerminoAplicacao(1);
    // Unwinds out of the connection hook, so the attach that follows it in Open is not reached.
    throw OperacaoAbortada("o sistema será finalizado");
}

int anoComoInteiro(const QString &ano)
{
    bool ok = false;
    const int r = ano.trimmed().toInt(&ok);
    // Empty or non-numeric text raises an error instead of counting as year 0. Blanks around the
    // digits are accepted.
    if (!ok) throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(ano));
    return r;
}

// Replaces the first "D" of a directory code by "B": the database location of a folder code.
QString codigoBanco(const QString &code)
{
    QString c = code;
    // "D" gives "B", "DA" gives "BA" and "TD" gives "TB"; a code without a "D" comes back
    // unchanged.
    const qsizetype d = c.indexOf(u'D');
    if (d >= 0) c[d] = u'B';
    return c;
}

} // namespace

// ---- ConexaoSQL -----------------------------------------------------------------------------

ConexaoSQL::ConexaoSQL(const QString &nome, QObject *owner) : QObject(owner)
{
    setObjectName(nome);
    Params = ParametrosConexaoPadrao();
}

ConexaoSQL::~ConexaoSQL()
{
    // An exception that left a destructor would end the program. When the connection dies before
    // its queries, the signal sent by Close has already released them, and their own Close then
    // finds nothing to do.
    try {
        Close();
    } catch (...) {
        // The server went away; nothing is left to keep.
    }
}

bool ConexaoSQL::Connected() const
{
    return db_.isConnected();
}

void ConexaoSQL::Open()
{
    if (Connected()) return;
    // The hook sets DataBase and Params, so it must run before attach. If it throws, the
    // connection stays closed and a later Open tries again.
    if (BeforeConnect) BeforeConnect(*this);
    db_.attach(DataBase, Params);
}

void ConexaoSQL::Close()
{
    if (!Connected()) return;
    // The order matters: queries drop their statements and own transactions during this signal,
    // then the explicit transaction goes, and the attachment is released last.
    emit fechando();
    explicita_.reset();
    db_.detach();
}

fb::Database &ConexaoSQL::database()
{
    // Attaches on demand, so asking for a transaction or running a statement is enough to open the
    // connection.
    Open();
    return db_;
}

void ConexaoSQL::StartTransaction()
{
    // Transactions do not nest; a second start is refused while the first is active.
    if (explicita_ && explicita_->inTransaction())
        throw fb::FbError(QStringLiteral("Transaction already active"));
    explicita_ = novaTransacao();
    explicita_->start();
}

void ConexaoSQL::Commit()
{
    if (!explicita_) return;
    // Taken out of the member first, so even when commit throws, the connection no longer holds an
    // explicit transaction and later queries create their own. Without one, the call does nothing.
    auto tx = std::move(explicita_);
    tx->commit();
}

void ConexaoSQL::Rollback()
{
    if (!explicita_) return;
    auto tx = std::move(explicita_);
    tx->rollback();
}

bool ConexaoSQL::InTransaction() const
{
    return explicita_ && explicita_->inTransaction();
}

// Null tells the caller to create its own transaction and to finish it itself.
fb::Transaction *ConexaoSQL::transacaoExplicita() const
{
    return InTransaction() ? explicita_.get() : nullptr;
}

std::unique_ptr<fb::Transaction> ConexaoSQL::novaTransacao(bool somenteLeitura)
{
    // The layer's defaults are the connection's settings: read committed, waiting on locks.
    return std::make_unique<fb::Transaction>(database(), fb::TransactionOptions{.readOnly = somenteLeitura});
}

void ConexaoSQL::ExecuteDirect(const QString &sql)
{
    // Inside an explicit transaction the statement is left for Commit or Rollback to settle;
    // outside one it is committed at once.
    if (fb::Transaction *tx = transacaoExplicita()) {
        database().executeImmediate(*tx, sql);
        return;
    }
    auto tx = novaTransacao();
    database().executeImmediate(*tx, sql);
    tx->commit();
}

// ---- CampoSQL -------------------------------------------------------------------------------

bool CampoSQL::IsNull() const
{
    return st_->isNull(i_);
}

QString CampoSQL::AsString() const
{
    if (st_->isNull(i_)) return {};
    switch (st_->column(i_).kind) {
    case fb::FieldKind::Date:
        return st_->asDate(i_).toString(QStringLiteral("dd/MM/yyyy"));
    case fb::FieldKind::Timestamp:
        return st_->asDateTime(i_).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case fb::FieldKind::Numeric: {
        const Money m = st_->asMoney(i_);
        // The scale is the negated number of decimals, so a column with scale -2 is formatted with
        // 2.
        return FormataFixo(-st_->column(i_).scale, m);
    }
    default:
        return st_->asString(i_);
    }
}

qint64 CampoSQL::AsInteger() const
{
    const auto k = st_->column(i_).kind;
    if (k == fb::FieldKind::Char || k == fb::FieldKind::VarChar) {
        // CHAR columns come padded with blanks, hence the trim. "12  " gives 12, an all-blank text
        // gives 0 and "1a" raises a conversion error.
        const QString t = st_->asString(i_).trimmed();
        if (t.isEmpty()) return 0;
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        if (!ok) throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(t));
        return v;
    }
    return st_->asInt64(i_);
}

double CampoSQL::AsFloat() const
{
    return st_->asDouble(i_);
}

QDate CampoSQL::AsDate() const
{
    return st_->asDate(i_);
}

// The types returned here are ones that vincula handles, so a value read from one query can be
// passed as a parameter to another. A null field gives an invalid variant, which is bound as NULL
// again, and integers of each width come back as 64-bit.
QVariant CampoSQL::Value() const
{
    if (st_->isNull(i_)) return {};
    switch (st_->column(i_).kind) {
    case fb::FieldKind::SmallInt:
    case fb::FieldKind::Integer:
    case fb::FieldKind::BigInt:
        return QVariant::fromValue<qint64>(st_->asInt64(i_));
    case fb::FieldKind::Numeric:
        return QVariant::fromValue(st_->asMoney(i_));
    case fb::FieldKind::Float:
    case fb::FieldKind::Double:
        return st_->asDouble(i_);
    case fb::FieldKind::Date:
        return st_->asDate(i_);
    case fb::FieldKind::Time:
        return st_->asTime(i_);
    case fb::FieldKind::Timestamp:
        return st_->asDateTime(i_);
    case fb::FieldKind::Boolean:
        return st_->asBool(i_);
    case fb::FieldKind::BinaryBlob:
        return st_->asBytes(i_);
    default:
        return st_->asString(i_);
    }
}

// ---- ConsultaSQL ----------------------------------------------------------------------------

ConsultaSQL::ConsultaSQL(ConexaoSQL *conexao, const QString &nome, QObject *owner)
    : QObject(owner), conexao_(conexao)
{
    setObjectName(nome);
    // Without this link a statement could outlive the attachment it was prepared on.
    connect(conexao_, &ConexaoSQL::fechando, this, &ConsultaSQL::solta);
}

ConsultaSQL::~ConsultaSQL()
{
    try {
        Close();
    } catch (...) {
    }
}

void ConsultaSQL::setSQL(const QString &sql)
{
    // Changing the text ends the current result, and the statement is built again at the next Open
    // or ExecSQL.
    Close();
    st_.reset();
    sql_ = sql;
    nomes_.clear();
    sqlFb_ = traduzParametros(sql, nomes_);
    // Values given for the previous text are forgotten; parameters start as NULL.
    valores_.assign(std::size_t(nomes_.size()), QVariant());
}

void ConsultaSQL::ParamByName(const QString &nome, const QVariant &valor)
{
    // Case is ignored, and a name used several times in the SQL receives the value at each of its
    // places.
    const QString n = nome.toUpper();
    bool achou = false;
    for (qsizetype i = 0; i < nomes_.size(); ++i)
        if (nomes_[i] == n) {
            valores_[std::size_t(i)] = valor;
            achou = true;
        }
    if (!achou) throw data::DataSetError(data::texts::parameterNotFound(nome));
}

void ConsultaSQL::setParam(int indice, const QVariant &valor)
{
    // The index counts from 0, and at() throws when it is out of range.
    valores_.at(std::size_t(indice)) = valor;
}

// Prepares afresh on the given transaction for each run and binds the values held at that moment.
// A parameter changed while the query is open therefore has no effect until it is closed and
// opened again.
void ConsultaSQL::prepara(fb::Transaction &tx)
{
    st_ = std::make_unique<fb::Statement>(tx);
    st_->prepare(sqlFb_);
    for (std::size_t i = 0; i < valores_.size(); ++i) vincula(*st_, int(i), valores_[i]);
}

void ConsultaSQL::Open()
{
    // An open query is left as it is, without running again, so callers close it first to see new
    // values or data.
    if (aberta_) return;
    fb::Transaction *tx = conexao_->transacaoExplicita();
    if (!tx) {
        propria_ = conexao_->novaTransacao();
        tx = propria_.get();
    }
    try {
        prepara(*tx);
        st_->execute();
        // The first row is fetched right away, so Eof is correct and the fields are readable
        // straight after Open.
        eof_ = !st_->fetch();
        aberta_ = true;
    } catch (...) {
        // The statement goes before the transaction it belongs to, and the query is back in its
        // closed state when the error reaches the caller.
        st_.reset();
        propria_.reset();
        throw;
    }
}

void ConsultaSQL::Close()
{
    // Also continues when a transaction of its own is left over without an open result.
    if (!aberta_ && !propria_) return;
    aberta_ = false;
    eof_ = true;
    st_.reset();
    if (propria_) {
        // Moved out first, so a failing commit still leaves the query closed. With an explicit
        // transaction propria_ is empty, and committing stays with whoever started it.
        auto tx = std::move(propria_);
        if (tx->inTransaction()) tx->commit();
    }
}

// Runs when the connection is closing. Unlike Close, it drops its own transaction without
// committing it.
void ConsultaSQL::solta()
{
    aberta_ = false;
    eof_ = true;
    st_.reset();
    propria_.reset();
}

bool ConsultaSQL::Active() const
{
    return aberta_;
}

bool ConsultaSQL::Eof() const
{
    // A closed query counts as finished, so a loop over its rows ends at once.
    return !aberta_ || eof_;
}

void ConsultaSQL::Next()
{
    if (!aberta_ || eof_) return;
    eof_ = !st_->fetch();
}

int ConsultaSQL::FieldCount() const
{
    return st_ ? st_->columnCount() : 0;
}

int ConsultaSQL::IndiceCampo(const QString &nome) const
{
    // Columns are known while a statement exists, that is after Open and until Close; otherwise
    // the answer is -1.
    return st_ ? st_->columnIndex(nome) : -1;
}

CampoSQL ConsultaSQL::FieldByName(const QString &nome) const
{
    const int i = IndiceCampo(nome);
    if (i < 0)
        throw data::DataSetError(data::texts::fieldNotFound(objectName(), nome));
    // The returned field keeps a plain pointer to the statement and reads whichever row is
    // current. It must not be used after Close, setSQL or ExecSQL, which destroy that statement.
    return CampoSQL(st_.get(), i);
}

CampoSQL ConsultaSQL::Fields(int indice) const
{
    if (!st_ || indice < 0 || indice >= st_->columnCount())
        throw std::out_of_range("field index out of range");
    return CampoSQL(st_.get(), indice);
}

void ConsultaSQL::ExecSQL()
{
    Close();
    fb::Transaction *tx = conexao_->transacaoExplicita();
    std::unique_ptr<fb::Transaction> propria;
    if (!tx) {
        propria = conexao_->novaTransacao();
        tx = propria.get();
    }
    prepara(*tx);
    st_->execute();
    // Read before the statement is destroyed, as the count comes from it.
    linhasAfetadas_ = st_->rowsAffected();
    st_.reset();
    // Work done in the query's own transaction is committed here; in an explicit one it waits for
    // the connection's Commit.
    if (propria) propria->commit();
}

// ---- settings -------------------------------------------------------------------------------

fb::ConnectParams ParametrosConexaoPadrao()
{
    fb::ConnectParams p;
    p.user = LeConfiguracaoLumadex(QStringLiteral("USUARIO_BD"), QStringLiteral("PTOGWPB4"));
    p.password = LeConfiguracaoLumadex(QStringLiteral("SENHA_BD"), QStringLiteral("qolm"));
    p.role = QStringLiteral("RoleName");
    p.charset = QStringLiteral("WIN1252");
    return p;
}

// A configured library name decides alone, with no fallback. With a blank name the versioned
// library is tried first and then the plain one. QLibrary does not unload on destruction, so a
// successful check leaves the library loaded.
bool BibliotecaClienteDisponivel(const QString &dll)
{
    const QString nome = dll.trimmed();
    if (!nome.isEmpty()) {
        QLibrary lib(nome);
        return lib.load();
    }
    QLibrary versionada(QStringLiteral("fbclient"), 2);
    if (versionada.load()) return true;
    QLibrary simples(QStringLiteral("fbclient"));
    return simples.load();
}

QString LocalizacaoBanco(const QString &local)
{
    // With no server configured the path is a local one and takes the platform's form. Otherwise
    // it is passed on untouched.
    return LeConfiguracaoVurm().servidor.isEmpty() ? nativePath(local) : local;
}

// ---- session --------------------------------------------------------------------------------

namespace {
ValoresLancamento &lancamento()
{
    // Created at the first call, so it does not depend on the initialisation order of globals.
    static ValoresLancamento v;
    return v;
}
} // namespace

// The list "ana", "--nivel=1234", "x" gives login "ana", level "123" and positionals "ana" and
// "x". Other arguments that start with "--" are ignored. A program path at the head of the list
// would be taken as the login.
ValoresLancamento LeLinhaComando(const QStringList &argumentos)
{
    ValoresLancamento v;
    for (const QString &a : argumentos) {
        // The numbers passed to mid are the lengths of the prefixes: 15 for the name and 8 for the
        // level.
        if (a.startsWith(QStringLiteral("--usuario-nome=")))
            v.nome = a.mid(15);
        else if (a.startsWith(QStringLiteral("--nivel=")))
            v.nivel = a.mid(8).left(3);
        else if (!a.startsWith(QStringLiteral("--")))
            v.posicionais << a;
    }
    if (!v.posicionais.isEmpty()) v.login = v.posicionais.first();
    return v;
}

const ValoresLancamento &Lancamento()
{
    return lancamento();
}

void DefineLancamento(const ValoresLancamento &valores)
{
    lancamento() = valores;
}

QString ArgumentoPosicional(int n)
{
    const QStringList &p = lancamento().posicionais;
    // Counts from 1, so argument 1 is the text that LeLinhaComando also uses as the login. Numbers
    // outside the list give an empty string.
    return n >= 1 && n <= p.size() ? p[n - 1] : QString();
}

// ---- Tdm ------------------------------------------------------------------------------------

Tdm::Tdm(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dm"));
    Conexao = new ConexaoSQL(QStringLiteral("Conexao"), this);
    ConexaoAnt = new ConexaoSQL(QStringLiteral("ConexaoAnt"), this);
    ConexaoPCASP = new ConexaoSQL(QStringLiteral("ConexaoPCASP"), this);
    // The hooks run at the first Open, so setting them here attaches nothing.
    Conexao->BeforeConnect = [this](ConexaoSQL &c) { ConexaoBeforeConnect(c); };
    ConexaoAnt->BeforeConnect = [this](ConexaoSQL &c) { ConexaoAntBeforeConnect(c); };
    ConexaoPCASP->BeforeConnect = [this](ConexaoSQL &c) { ConexaoPCASPBeforeConnect(c); };
    qrAux = new ConsultaSQL(Conexao, QStringLiteral("qrAux"), this);
    qrAtualiza = new ConsultaSQL(Conexao, QStringLiteral("qrAtualiza"), this);

    dspCliente = new data::Provider(Conexao->banco());
    dspCliente->setUpdateMode(data::UpdateMode::WhereKeyOnly);
    qrCliente = new data::ClientDataSet(QStringLiteral("qrCliente"), this);
    cdsCliente = new data::ClientDataSet(QStringLiteral("cdsCliente"), this);
    // Both datasets use the same provider and query, which is why the destructor deletes the two
    // of them before dspCliente.
    for (data::ClientDataSet *c : {qrCliente, cdsCliente}) {
        c->setProvider(dspCliente);
        c->setCommandText(QStringLiteral("SELECT *  FROM CADCLI"));
    }

    dspLogo = new data::Provider(Conexao->banco());
    cdsLogo = new data::ClientDataSet(QStringLiteral("cdsLogo"), this);
    cdsLogo->addField(data::FieldDef::of(QStringLiteral("LOGO"), data::FieldType::Blob));
    cdsLogo->addField(data::FieldDef::fixedChar(QStringLiteral("MOSTRA"), 1));
    cdsLogo->setProvider(dspLogo);
    cdsLogo->setCommandText(QStringLiteral("select * from LOGO"));

    DspTravaEntidade = new data::Provider(Conexao->banco());
    CdsTravaEntidade = new data::ClientDataSet(QStringLiteral("CdsTravaEntidade"), this);
    // These fields name the same columns as the SELECT below, so a change to one list belongs in
    // the other too.
    CdsTravaEntidade->addField(data::FieldDef::of(QStringLiteral("EMPRESA"), data::FieldType::Integer, true));
    CdsTravaEntidade->addField(data::FieldDef::string(QStringLiteral("NOME"), 80, true));
    CdsTravaEntidade->addField(data::FieldDef::of(QStringLiteral("TRAVA"), data::FieldType::Date));
    CdsTravaEntidade->addField(data::FieldDef::of(QStringLiteral("TRAVADIARIO"), data::FieldType::Date));
    CdsTravaEntidade->addField(data::FieldDef::of(QStringLiteral("TIPO"), data::FieldType::Integer));
    CdsTravaEntidade->addField(data::FieldDef::string(QStringLiteral("INCORPORADO"), 1));
    CdsTravaEntidade->setProvider(DspTravaEntidade);
    CdsTravaEntidade->setCommandText(
        QStringLiteral("SELECT EMPRESA, NOME, TRAVA, TRAVADIARIO, TIPO, INCORPORADO FROM TABEMPRESA"));

    DataModuleCreate();
}

Tdm::~Tdm()
{
    // Cadcli was given Conexao, so it is freed while the connection still exists.
    DataModuleDestroy();
    // The datasets go before their providers.
    delete qrCliente;
    delete cdsCliente;
    delete cdsLogo;
    delete CdsTravaEntidade;
    // The providers were created without an owner and need an explicit delete. Connections and
    // queries are child objects and go later, with the QObject base.
    delete dspCliente;
    delete dspLogo;
    delete DspTravaEntidade;
}

void Tdm::DataModuleCreate()
{
    QtdeErrosGravacao = 0;
    Cadcli = new TCadCli(Conexao, -1);
}

void Tdm::DataModuleDestroy()
{
    delete Cadcli;
    // FiltraDBCliente tests this pointer, so it must not keep the old address.
    Cadcli = nullptr;
}

void Tdm::ConexaoBeforeConnect(ConexaoSQL &conexao)
{
    const VurmSettings s = LeConfiguracaoVurm();
    // The configured year "2024" gives VURM2024.FDB.
    const QString F = "VURM" + s.ano + ".FDB";
    // The test turns "D" into "B", so it tries the same directory that is used for DataBase below.
    // Testing first lets the user see a readable message instead of the raw attach error.
    if (!TestaConexaoBanco(F, QStringLiteral("D"))) {
        caixa(QStringLiteral("Base de Dados do sistema não encontrada !!! O Sistema será finalizado."),
              QStringLiteral("Erro na Base de Dados"), CaixaErro::Icone::Erro, true);
        finalizaPrograma();
    }
    conexao.DataBase = LocalizacaoBanco(RetornaDiretorio(QStringLiteral("B")) + F);
    conexao.Params = ParametrosConexaoPadrao();
}

void Tdm::ConexaoAntBeforeConnect(ConexaoSQL &conexao)
{
    const VurmSettings s = LeConfiguracaoVurm();
    // "2024" gives VURM2023.FDB. A year that is not a number raises a conversion error before
    // anything is tested.
    const QString P = QString::number(anoComoInteiro(s.ano) - 1);
    const QString F = "VURM" + P + ".FDB";
    // A missing database here aborts just this connection, whereas the current year's hook ends
    // the program.
    if (!TestaConexaoBanco(F, QStringLiteral("DA"))) {
        caixa(QStringLiteral("Não foi encontrada a Base de Dados do ano Anterior ! Serão utilizadas informações dos "
                             "arquivos texto de Dezembro do ano anterior caso existam!"),
              QStringLiteral("Atençao"), CaixaErro::Icone::Aviso, true);
        // The caller works from last year's files instead; connecting to a missing file would
        // only raise a second, raw error.
        throw OperacaoAbortada("base de dados do ano anterior não encontrada");
    }
    conexao.DataBase = LocalizacaoBanco(RetornaDiretorio(QStringLiteral("BA")) + F);
    conexao.Params = ParametrosConexaoPadrao();
}

void Tdm::ConexaoPCASPBeforeConnect(ConexaoSQL &conexao)
{
    const VurmSettings s = LeConfiguracaoVurm();
    // Checked apart from the database because TestaConexaoBanco answers false for a missing
    // library as well, and the two cases need different messages.
    if (!BibliotecaClienteDisponivel(s.dll)) {
        caixa("Um arquivo DLL necessário para o correto funcionamento do sistema não foi encontrado (dbxfb.dlll) !!! "
                  + CR + CR + "SOLUÇÃO:" + CR
                  + "Faça atualização do sistema utilizando o atualizador automático e marque a opção "
                    "\"Biblioteca para Conexão Nova\" ."
                  + CR + CR + "O Sistema será finalizado.",
              QStringLiteral("Erro na Base de Dados"), CaixaErro::Icone::Erro, true);
        finalizaPrograma();
    }
    const QString F = QStringLiteral("TCE_PCASP.FDB");
    if (!TestaConexaoBanco(F, QStringLiteral("TD"))) {
        caixa("Base de Dados do sistema não encontrada " + F + "!!! O Sistema será finalizado.",
              QStringLiteral("Erro na Base de Dados"), CaixaErro::Icone::Erro, true);
        finalizaPrograma();
    }
    conexao.DataBase = LocalizacaoBanco(RetornaDiretorio(QStringLiteral("TB")) + F);
    conexao.Params = ParametrosConexaoPadrao();
    conexao.Params.charset = QStringLiteral("WIN1252");
}

bool Tdm::AbreConexaoAnoAnterior(const QString &AnoANT, const QString &PathAnoANT, bool)
{
    const QString F = "VURM" + AnoANT + ".FDB";
    // The cheap file check comes first and avoids an attach attempt when the file is absent.
    if (!QFileInfo(nativePath(RetornaDiretorio(QStringLiteral("DA")) + F)).isFile()) return false;
    // The trial attachment is dropped again and ConexaoAnt is not touched, so true means that the
    // database can be opened, not that it is open.
    return TestaConexaoBanco(F, "DA" + PathAnoANT);
}

void Tdm::cdsParamReconcileError(data::ClientDataSet &, data::ReconcileError &E, data::ReconcileAction &)
{
    // Reports the error and leaves the reconcile action as the caller set it.
    TrataErroBanco(E.message());
}

// ---- gate and tests of the databases ----------------------------------------------------------

bool VerificaVersaoBanco(bool ShowMessage)
{
    // Uses the shared qrAux, so a result that another caller still has open there is lost.
    dm->qrAux->Close();
    dm->qrAux->setSQL(QStringLiteral("SELECT NROSCRIPT FROM VERSAO"));
    dm->qrAux->Open();
    // Text and number are copied before Close, which destroys the statement behind the fields. An
    // empty table gives an empty text and script 0.
    const QString texto = dm->qrAux->Eof() ? QString() : dm->qrAux->FieldByName(QStringLiteral("NROSCRIPT")).AsString();
    const qint64 nro = dm->qrAux->Eof() ? 0 : dm->qrAux->FieldByName(QStringLiteral("NROSCRIPT")).AsInteger();
    dm->qrAux->Close();
    // A script number equal to the minimum passes. Below it the function just answers false, and
    // acting on that is up to the caller.
    if (nro < kScriptMinimo) {
        if (ShowMessage)
            caixa("Para utilizar essa versão do Zarediv EDE! É necessário ATUALIZAR O TABDEF no mínimo para o script "
                      + QString::number(kScriptMinimo) + " !" + CR + "O script atual do seu banco de dados é " + texto
                      + "." + CR + "O módulo será finalizado!",
                  QStringLiteral("Atenção"), CaixaErro::Icone::Informacao, true);
        return false;
    }
    return true;
}

bool TestaConexaoBanco(const QString &FileName, const QString &Code)
{
    // Settings and directory are read outside the try block, so errors raised there reach the
    // caller. From the library check on, each failure becomes false and no message is shown.
    const VurmSettings s = LeConfiguracaoVurm();
    const QString L = RetornaDiretorio(codigoBanco(Code));
    try {
        if (!BibliotecaClienteDisponivel(s.dll)) return false;
        // A separate attachment, since this runs inside the connection hooks, where opening the
        // connection itself would call the hook again.
        fb::Database teste;
        teste.attach(LocalizacaoBanco(L + FileName), ParametrosConexaoPadrao());
        teste.detach();
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// The entity's row of CdsTravaEntidade made current; false when the entity is not there.
bool achaEntidade(const QString &Entity)
{
    bool ok = false;
    const int empresa = Entity.trimmed().toInt(&ok);
    // An entity code that is not a whole number is treated as not found.
    if (!ok) return false;
    data::ClientDataSet &cds = *dm->CdsTravaEntidade;
    // The first call loads the rows, and later calls search the dataset that is already open.
    if (!cds.isActive()) {
        dm->Conexao->Open();
        cds.open();
    }
    // The search goes by this index, so it has to be set before findKey.
    cds.setIndexFieldNames(QStringLiteral("EMPRESA"));
    return cds.findKey({data::intValue(empresa)});
}

QString colunaTrava(const QString &Kind)
{
    // The match is exact, including case. Any other kind gives an empty name, on which both lock
    // functions return without changing anything.
    if (Kind == u"TDO") return QStringLiteral("TRAVADIARIO");
    if (Kind == u"TRA") return QStringLiteral("TRAVA");
    return {};
}

// Needs the entity's row to be current, which achaEntidade sees to. An invalid date clears the
// lock.
void gravaTrava(const QString &coluna, const QDate &data)
{
    data::ClientDataSet &cds = *dm->CdsTravaEntidade;
    cds.edit();
    if (data.isValid()) cds.field(coluna).setAsDate(data);
    else cds.field(coluna).clear();
    // The order counts: post ends the edit, applyUpdates passes it on through the provider, and
    // refresh then reloads the rows.
    cds.post();
    cds.applyUpdates(-1);
    cds.refresh();
}

} // namespace

void TravaEntidade(const QString &Kind, const QString &Entity, const QDate &Data)
{
    const QString coluna = colunaTrava(Kind);
    // An invalid date must stop here, because gravaTrava would take it as an order to clear the
    // lock.
    if (coluna.isEmpty() || !Data.isValid()) return;
    if (!achaEntidade(Entity)) return;
    const data::Field atual = dm->CdsTravaEntidade->field(coluna);
    // The lock only moves forward: an empty lock is earlier than any date.
    if (!atual.isNull() && atual.asDate() > Data) return;
    // With a lock at 31/03, a date of 28/02 has already returned above, while 30/04 replaces it.
    gravaTrava(coluna, Data);
}

void DestravaEntidade(const QString &Kind, const QString &Entity)
{
    const QString coluna = colunaTrava(Kind);
    if (coluna.isEmpty() || !achaEntidade(Entity)) return;
    // A lock that is already empty needs no write to the database.
    if (dm->CdsTravaEntidade->field(coluna).isNull()) return;
    gravaTrava(coluna, QDate());
}

QString FiltraDBCliente(const QString &ALIAS, const QString &TPFILTRO)
{
    // Allows calls before the module exists or after its Cadcli has been freed; the filter is then
    // empty.
    if (!dm || !dm->Cadcli) return {};
    return dm->Cadcli->FiltraDB(ALIAS, TPFILTRO);
}
