/*
 * Keeps the CADCLI client row, the schema script number and the parameter table at hand for one
 * connection, and writes single CADCLI columns back. refreshConnection drives the loading: it
 * stores the selector, opens the connection if asked, passes the selector to the server and then
 * fills the public fields. Statements on CADCLI and CONFIG_VURM end with the condition from
 * FiltraDB, which may itself first read VERSAO. That read goes through the shared FQuery, so a
 * filter has to be complete before FQuery takes the statement it belongs to.
 */
#include "core/classe_cadcli.h"

#include "core/basedados.h"

#include <QRegularExpression>

#include <stdexcept>

// With a negative _db nothing is opened here, so the object can exist before the first connection;
// with 0 or more an error from the connect leaves the constructor.
TCadCli::TCadCli(ConexaoSQL *_Conexao, int _db)
    : FConexao(_Conexao), FQuery(std::make_unique<ConsultaSQL>(_Conexao, QStringLiteral("qrCadCli")))
{
    FNROSCRIPT = -1;
    refreshConnection(_db);
}

// Defined here because the header only forward-declares ConsultaSQL, and unique_ptr needs the
// complete type to delete it.
TCadCli::~TCadCli()
{
    FQuery.reset();
}

bool TCadCli::conectado() const
{
    return FConexao && FConexao->Connected();
}

void TCadCli::refreshConnection(int _db)
{
    FSeletor = _db;
    // A negative selector forgets the script number, so EstruturaDB reads VERSAO again, and it
    // does not open the connection. A connection that is already open still goes through the load
    // below.
    if (_db < 0) FNROSCRIPT = -1;
    else if (!conectado()) FConexao->Open();
    if (conectado()) {
        setContextoDB(FConexao);
        carregaCliente();
    }
}

void TCadCli::setContextoDB(ConexaoSQL *_Conexao)
{
    if (!_Conexao || !_Conexao->Connected()) return;
    try {
        // The selector travels as text: selector 3 sends '3', and -1 is sent as '-1' when the
        // connection is open.
        _Conexao->ExecuteDirect("EXECUTE PROCEDURE SET_CONTEXTO('_DB', '" + QString::number(FSeletor) + "');");
    } catch (...) {
        // Single-client databases may lack the procedure; their queries need no context.
    }
}

bool TCadCli::EstruturaDB()
{
    // -1 means not read yet. An empty VERSAO leaves it at -1, so the next call asks again;
    // otherwise the number is kept until refreshConnection gets a negative selector.
    if (FNROSCRIPT == -1 && conectado()) {
        FQuery->setSQL(QStringLiteral("SELECT NROSCRIPT FROM VERSAO"));
        FQuery->Open();
        if (!FQuery->Eof()) {
            FNROSCRIPT = int(FQuery->Fields(0).AsInteger());
            // Script 15343 still counts as a schema without selectors, 15344 is the first with
            // them.
            FEstruturaDB = FNROSCRIPT > 15343;
        }
        FQuery->Close();
    }
    // FEstruturaDB keeps its old value when the number goes back to -1, hence both tests.
    return FNROSCRIPT != -1 && FEstruturaDB;
}

int TCadCli::DB()
{
    return EstruturaDB() ? FSeletor : -1;
}

// Alias "A", keyword "WHERE" and selector 3 give "  WHERE A.DB = 3 "; with both texts empty it is
// " DB = 3 ". Without a usable selector the result is empty and the caller's statement runs
// unfiltered. The outer blanks let it be appended directly to other SQL.
QString TCadCli::FiltraDB(const QString &ALIAS, const QString &TPFILTRO)
{
    const int db = DB();
    if (db < 0) return {};
    QString F;
    if (!TPFILTRO.trimmed().isEmpty()) F = " " + TPFILTRO.trimmed() + " ";
    if (!ALIAS.trimmed().isEmpty()) F += ALIAS.trimmed() + ".";
    return " " + F + "DB = " + QString::number(db) + " ";
}

void TCadCli::carregaCliente()
{
    // The parameters were read under the previous filter, so they are dropped together with the
    // client row.
    FCacheAberto = false;
    FParametros.clear();
    const QString sql = "select est, mexer, cgc, SEMXML, clnt1, CICLO_PPA, CONTROLE_RESERVA, cid, CGC, ENDERE, "
                        "PCASP, CIDADE_IBGE from cadcli "
                        + FiltraDB(QString(), QStringLiteral("WHERE"));
    try {
        FQuery->setSQL(sql);
        FQuery->Open();
    } catch (...) {
        // An older schema: add what this program reads, each on its own, then read again.
        for (const char *ddl : {"ALTER TABLE CADCLI ADD SEMXML VARCHAR(1);", "ALTER TABLE CADCLI ADD CICLO_PPA INTEGER;",
                                "ALTER TABLE CADCLI ADD PCASP VARCHAR(1);",
                                "ALTER TABLE CADCLI ADD CIDADE_IBGE VARCHAR(7);"}) {
            // A column that already exists makes its ALTER fail; each failure is swallowed so the
            // remaining columns are still tried. If the second read fails too, that error reaches
            // the caller.
            try {
                FConexao->ExecuteDirect(QString::fromLatin1(ddl));
            } catch (...) {
            }
        }
        FQuery->setSQL(sql);
        FQuery->Open();
    }
    // Without a client row the public fields keep the values they had.
    if (!FQuery->Eof()) {
        auto texto = [&](const char *c) { return FQuery->FieldByName(QString::fromLatin1(c)).AsString(); };
        Estado = texto("EST");
        Exercicio = texto("MEXER");
        CNPJ = texto("CGC");
        SEMXML = texto("SEMXML") == u"S";
        CLNT1 = texto("CLNT1");
        CICLO_PPA = int(FQuery->FieldByName(QStringLiteral("CICLO_PPA")).AsInteger());
        CONTROLE_RESERVA = texto("CONTROLE_RESERVA") == u"S";
        CIDADE = texto("CID");
        ENDERECO = texto("ENDERE");
        PCASP = texto("PCASP") == u"S";
        Cidade_IBGE = texto("CIDADE_IBGE");
    }
    FQuery->Close();
}

QString TCadCli::RETORNA_PARAMETRO(const QString &MODULO, const QString &PARAMETRO)
{
    if (!conectado()) return {};
    if (!FCacheAberto) {
        ConsultaSQL q(FConexao, QStringLiteral("cdsParametros"));
        q.setSQL("SELECT A.MODULO, A.PARAMETRO, A.VALOR FROM CONFIG_VURM A " + FiltraDB(QStringLiteral("A"), QStringLiteral("WHERE")));
        q.Open();
        FParametros.clear();
        for (; !q.Eof(); q.Next()) {
            // The line break keeps pairs apart that would otherwise join to the same key, such as
            // "AB" + "C" and "A" + "BC". For a repeated pair the first row read wins.
            const QString chave = q.Fields(0).AsString() + u'\n' + q.Fields(1).AsString();
            if (!FParametros.contains(chave)) FParametros.insert(chave, q.Fields(2).AsString());
        }
        q.Close();
        // Set only after the whole table was read, so a failed read is repeated on the next call.
        FCacheAberto = true;
    }
    return FParametros.value(MODULO + u'\n' + PARAMETRO).trimmed();
}

QString TCadCli::primeiroValor(const QString &sql)
{
    if (!conectado()) return {};
    FQuery->setSQL(sql);
    FQuery->Open();
    const QString r = FQuery->Eof() ? QString() : FQuery->Fields(0).AsString();
    FQuery->Close();
    return r;
}

QString TCadCli::GetCampo(const QString &campo)
{
    if (!conectado()) return {};
    FQuery->setSQL("select * from cadcli " + FiltraDB(QString(), QStringLiteral("WHERE")));
    FQuery->Open();
    const int i = FQuery->IndiceCampo(campo);
    // The column is looked up before the row, so an unknown name raises the error even when CADCLI
    // is empty. The shared query is closed first.
    if (i < 0) {
        FQuery->Close();
        throw std::runtime_error(("Campo: " + campo + " não encontrado na tabela cadcli.\r"
                                  "Por favor atualizar o sistema ou entra em contato com o nosso suporte")
                                     .toStdString());
    }
    const QString r = FQuery->Eof() ? QString() : FQuery->Fields(i).AsString();
    FQuery->Close();
    return r;
}

void TCadCli::SetCampo(const QString &campo, const QVariant &valor)
{
    if (!conectado()) return;
    // The column name is checked against the table itself: nothing but a real CADCLI column
    // ever reaches the statement text.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    const QString coluna = campo.trimmed().toUpper();
    bool conhecida = false;
    QString tipo;
    if (identificador.match(coluna).hasMatch()) {
        ConsultaSQL q(FConexao, QStringLiteral("qrColuna"));
        q.setSQL(QStringLiteral("SELECT F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS R "
                                "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                                "WHERE R.RDB$RELATION_NAME = 'CADCLI' AND TRIM(R.RDB$FIELD_NAME) = :COLUNA"));
        // TRIM in the statement removes the blank padding of system table names; the bound name is
        // already trimmed and in capitals.
        q.ParamByName(QStringLiteral("COLUNA"), coluna);
        q.Open();
        conhecida = !q.Eof();
        if (conhecida) tipo = q.Fields(0).AsString();
        q.Close();
    }
    if (!conhecida)
        throw std::runtime_error(("Campo: " + campo + " não encontrado na tabela cadcli.\r"
                                  "Por favor atualizar o sistema ou entra em contato com o nosso suporte")
                                     .toStdString());
    QVariant v = valor;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString();
        if (t.isEmpty()) {
            v = QVariant();
        } else if (tipo == u"12") {
            // A DATE column: the program writes dates as dd/mm/yyyy or dd.mm.yyyy, which the
            // server would read month first.
            QDate d = QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid()) d = QDate::fromString(t.trimmed(), QStringLiteral("dd.MM.yyyy"));
            if (!d.isValid()) d = QDate::fromString(t.trimmed(), Qt::ISODate);
            if (!d.isValid()) throw std::invalid_argument(("'" + t + "' is not a valid date").toStdString());
            // Bound as a date, so the server has no text to interpret: "05/03/2024" and
            // "05.03.2024" both store 5 March.
            v = d;
        }
    } else if (v.typeId() == QMetaType::QDate && !v.toDate().isValid()) {
        v = QVariant();
    }
    ConsultaSQL q(FConexao, QStringLiteral("qrSetCampo"));
    q.setSQL("UPDATE CADCLI SET " + coluna + " = :VALOR " + FiltraDB(QString(), QStringLiteral("WHERE")));
    q.ParamByName(QStringLiteral("VALOR"), v);
    q.ExecSQL();
}

QString TCadCli::leTrava(const QString &coluna, QString &guardada)
{
    // Only a non-blank date is kept. While the column is NULL, each call asks the table again.
    if (guardada.trimmed().isEmpty() && conectado())
        guardada = primeiroValor("select " + coluna + " FROM CADCLI " + FiltraDB(QString(), QStringLiteral("WHERE")));
    return guardada;
}

QString TCadCli::TRAVA()
{
    return leTrava(QStringLiteral("TRAVA"), FTRAVA);
}

QString TCadCli::TRAVADIARIO()
{
    return leTrava(QStringLiteral("TRAVADIARIO"), FTRAVADIARIO);
}

void TCadCli::setTRAVA(const QDate &data)
{
    SetCampo(QStringLiteral("TRAVA"), data);
    // Changed after the write, so an error in SetCampo leaves the remembered date as it was. An
    // invalid date stores NULL and empties the text, which makes the next TRAVA() read the table.
    FTRAVA = data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

void TCadCli::setTRAVADIARIO(const QDate &data)
{
    SetCampo(QStringLiteral("TRAVADIARIO"), data);
    FTRAVADIARIO = data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString TCadCli::Empresa()
{
    return primeiroValor("select empresa from cadcli " + FiltraDB(QStringLiteral("CADCLI"), QStringLiteral("WHERE")));
}

QString TCadCli::EmpresaTipo()
{
    // The filter starts with AND because it extends the join condition; the statement has no
    // WHERE.
    return primeiroValor("select a.tipo from tabempresa a inner join cadcli b on b.empresa = a.empresa "
                         + FiltraDB(QStringLiteral("B"), QStringLiteral("AND")));
}
