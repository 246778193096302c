/*
 * Makes edits in a ClientDataSet, sends them through a Provider to database tables, and checks the
 * outcome from three sides: the number of refused rows, the changes still pending, and the rows
 * the tables end up with. Edits stay local until applyUpdates, which writes either in its own
 * transaction or in an UpdateTransaction. In the second case the changes stay pending until that
 * transaction commits. Table contents are read back in a separate transaction, so the checks see
 * just what was committed. Changes by another user are played by committing plain SQL between the
 * edit and the apply.
 */
#include "platform/data/clientdataset.h"
#include "platform/data/provider.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

using namespace data;

namespace {

// SALDO may be null: a CHECK whose condition is unknown passes, so rows added without a balance
// are accepted. The constraint is named so that a test can look for it in the error message.
const char *kContas =
    "CREATE TABLE LX_CONTA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30) NOT NULL,"
    "  SALDO NUMERIC(15,2) CONSTRAINT CK_LX_CONTA_SALDO CHECK (SALDO >= 0));"
    "INSERT INTO LX_CONTA VALUES (1, 'Caixa', 1.00);"
    "INSERT INTO LX_CONTA VALUES (2, 'Banco', 2.00);"
    "INSERT INTO LX_CONTA VALUES (3, 'Aplicação', 3.00);";

// The rows as the database holds them, read in a transaction of its own: "1 Caixa 1.00; 2 ...".
QString stored(fb::Database &db, const QString &table = QStringLiteral("LX_CONTA"))
{
    fb::Transaction tx(db);
    tx.start();
    fb::Statement st(tx);
    // Sorting by the first two columns fixes the order even where the first one repeats, as in "1
    // a; 1 b". A table passed here therefore needs at least two columns.
    st.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table));
    st.execute();
    QStringList rows;
    while (st.fetch()) {
        QStringList cells;
        // Nulls are spelled out, so they can't be mistaken for empty text in the expected strings.
        for (int i = 0; i < st.columnCount(); ++i) cells << (st.isNull(i) ? QStringLiteral("null") : st.asString(i));
        rows << cells.join(u' ');
    }
    tx.commit();
    return rows.join(QStringLiteral("; "));
}

// Commits at once in a transaction of its own, which is how the tests stand in for another user.
// Rows a dataset has already fetched keep their old values.
void execute(fb::Database &db, const QString &sql)
{
    fb::Transaction tx(db);
    tx.start();
    db.executeImmediate(tx, sql);
    tx.commit();
}

// Member order matters: the provider is built on the database, and the dataset keeps using the
// provider. Destruction runs the other way round, so the dataset goes first and the database last.
struct Contas {
    TestDatabase tdb;
    Provider provider{tdb.db()};
    ClientDataSet ds{QStringLiteral("cdsConta")};
    Contas()
    {
        tdb.exec(QString::fromUtf8(kContas));
        ds.setProvider(&provider);
        ds.setCommandText(QStringLiteral("SELECT ID, NOME, SALDO FROM LX_CONTA ORDER BY ID"));
        ds.open();
    }
    // Posts the new balance to the dataset and leaves the cursor on that row; the table is
    // untouched until an apply. A failed locate ends just this helper, since ASSERT_TRUE returns
    // from the function it stands in.
    void setSaldo(int id, const char *saldo)
    {
        ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {intValue(id)}));
        ds.edit();
        ds.field(u"SALDO").setAsString(QString::fromLatin1(saldo));
        ds.post();
    }
};

} // namespace

TEST(DataSetApply, JoinWithWhereKeyOnlyWritesOnlyTheFlaggedFieldsOfItsTable)
{
    TestDatabase tdb;
    tdb.exec(QStringLiteral(
        "CREATE TABLE LX_ORGAO (ORGAO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CODTCE VARCHAR(5));"
        "CREATE TABLE LX_UNIDADE (ORGAO INTEGER NOT NULL, UNIDADE INTEGER NOT NULL, NOME VARCHAR(40),"
        "  CODTCE VARCHAR(5), PRIMARY KEY (ORGAO, UNIDADE));"
        "INSERT INTO LX_ORGAO VALUES (1, 'Gabinete', 'G1');"
        "INSERT INTO LX_UNIDADE VALUES (1, 1, 'Secretaria', NULL);"
        "INSERT INTO LX_UNIDADE VALUES (1, 2, 'Assessoria', 'A2');"));
    Provider provider(tdb.db());
    provider.setUpdateMode(UpdateMode::WhereKeyOnly);
    int asked = 0;
    // The query joins two tables, so the handler names the one to write. The lower-case answer has
    // to match a table created as LX_UNIDADE.
    provider.onGetTableName = [&](const ClientDataSet &) {
        ++asked;
        return QStringLiteral("lx_unidade");
    };
    // Before each row: the key is ORGAO and UNI, and NOME is neither written nor compared.
    provider.beforeUpdateRecord = [](ClientDataSet &d, UpdateKind) {
        d.setProviderFlags(u"ORGAO", InKey | InWhere);
        // The flags are set by dataset field name, here the alias UNI, while the table's column is
        // UNIDADE. The update and the delete both depend on that mapping.
        d.setProviderFlags(u"UNI", InKey | InWhere);
        d.setProviderFlags(u"NOME", 0);
    };
    ClientDataSet ds(QStringLiteral("cdsUnidade"));
    ds.setProvider(&provider);
    ds.setCommandText(QStringLiteral(
        "SELECT U.ORGAO, U.UNIDADE AS UNI, U.NOME, U.CODTCE, O.NOME AS NOME_ORGAO, O.CODTCE AS TCE_ORGAO,"
        "  U.ORGAO * 100 + U.UNIDADE AS CODIGO "
        "FROM LX_UNIDADE U JOIN LX_ORGAO O ON O.ORGAO = U.ORGAO ORDER BY U.ORGAO, U.UNIDADE"));
    ds.open();
    ASSERT_EQ(ds.recordCount(), 2);

    // Of the five fields changed on unit (1, 1), CODTCE alone may reach the table. NOME has no
    // flags, NOME_ORGAO and TCE_ORGAO belong to the other table, and CODIGO is an expression whose
    // fetched value was 1 * 100 + 1 = 101.
    ds.edit();
    ds.field(u"CODTCE").setAsString(QStringLiteral("S1"));
    ds.field(u"NOME").setAsString(QStringLiteral("Mudado aqui"));
    ds.field(u"NOME_ORGAO").setAsString(QStringLiteral("Outra tabela"));
    ds.field(u"TCE_ORGAO").setAsString(QStringLiteral("XX"));
    ds.field(u"CODIGO").setAsInteger(999);
    ds.post();
    ds.next();
    ds.deleteRecord();
    // Someone else renames the unit meanwhile: found by its key alone, the row is still updated.
    execute(tdb.db(), QStringLiteral("UPDATE LX_UNIDADE SET NOME = 'Concorrente' WHERE UNIDADE = 1"));

    // -1 puts no limit on refused rows; the result is how many were refused.
    EXPECT_EQ(ds.applyUpdates(-1), 0);
    EXPECT_GE(asked, 1);
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(stored(tdb.db(), QStringLiteral("LX_UNIDADE")), QStringLiteral("1 1 Concorrente S1"));
    EXPECT_EQ(stored(tdb.db(), QStringLiteral("LX_ORGAO")), QStringLiteral("1 Gabinete G1"));
}

TEST(DataSetApply, RefusedRowsGoToTheReconcileHandlerAndStayPending)
{
    Contas c;
    struct Seen { UpdateKind kind; QString message; int id; };
    std::vector<Seen> seen;
    c.ds.onReconcileError = [&](ClientDataSet &, ReconcileError &e, ReconcileAction &action) {
        // The action arrives as Skip, and leaving it alone keeps the refused row pending.
        EXPECT_EQ(action, ReconcileAction::Skip);
        seen.push_back({e.updateKind(), e.message(), e.record().field(u"ID").asInteger()});
    };
    c.setSaldo(1, "10");  // good
    c.setSaldo(2, "-5");  // refused by the check
    // The dataset accepts a second row with ID 1; the refusal comes from the database during the
    // apply.
    c.ds.append();        // refused: the key exists
    c.ds.field(u"ID").setAsInteger(1);
    c.ds.field(u"NOME").setAsString(QStringLiteral("Duplicada"));
    c.ds.post();
    ASSERT_TRUE(c.ds.locate(QStringLiteral("ID"), {intValue(3)}));
    c.ds.deleteRecord(); // good

    EXPECT_EQ(c.ds.applyUpdates(-1), 2);
    // Stops the test here if the count is wrong, because the lines below index seen[0] and
    // seen[1].
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, UpdateKind::Modify);
    EXPECT_EQ(seen[0].id, 2);
    EXPECT_TRUE(seen[0].message.contains(QStringLiteral("CK_LX_CONTA_SALDO"))) << seen[0].message.toStdString();
    EXPECT_EQ(seen[1].kind, UpdateKind::Insert);
    // The primary key was declared without a name, so the test can look for no more than the word
    // PRIMARY, whatever its case.
    EXPECT_TRUE(seen[1].message.toUpper().contains(QStringLiteral("PRIMARY"))) << seen[1].message.toStdString();
    EXPECT_EQ(stored(c.tdb.db()), QStringLiteral("1 Caixa 10.00; 2 Banco 2.00"));
    EXPECT_EQ(c.ds.changeCount(), 2);

    // Corrected, the two pending rows go through.
    c.setSaldo(2, "5");
    // Two rows hold ID 1 at this point, so the new one has to be found by NOME.
    ASSERT_TRUE(c.ds.locate(QStringLiteral("NOME"), {textValue(QStringLiteral("Duplicada"))}));
    c.ds.edit();
    c.ds.field(u"ID").setAsInteger(4);
    c.ds.post();
    seen.clear();
    EXPECT_EQ(c.ds.applyUpdates(-1), 0);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(stored(c.tdb.db()), QStringLiteral("1 Caixa 10.00; 2 Banco 5.00; 4 Duplicada null"));
    EXPECT_EQ(c.ds.changeCount(), 0);
}

TEST(DataSetApply, WithNoErrorAllowedOneRefusedRowKeepsNothing)
{
    for (bool callersTransaction : {false, true}) {
        SCOPED_TRACE(callersTransaction ? "in the caller's transaction" : "in its own transaction");
        // A new fixture per pass gives both variants the same three starting rows.
        Contas c;
        int reconciled = 0;
        c.ds.onReconcileError = [&](ClientDataSet &, ReconcileError &, ReconcileAction &) { ++reconciled; };
        c.setSaldo(1, "10");
        c.setSaldo(2, "-5");
        c.setSaldo(3, "30");
        if (callersTransaction) {
            UpdateTransaction tx(c.tdb.db());
            tx.start();
            // A limit of 0 is exceeded by the single refusal of row 2, so the apply also undoes
            // row 1, which it could have written. The caller's transaction stays open and can
            // still commit.
            EXPECT_EQ(c.ds.applyUpdates(0, tx), 1);
            tx.commit(); // even committed, the apply took its good row back
        } else {
            EXPECT_EQ(c.ds.applyUpdates(0), 1);
        }
        EXPECT_EQ(reconciled, 1);
        EXPECT_EQ(stored(c.tdb.db()), QStringLiteral("1 Caixa 1.00; 2 Banco 2.00; 3 Aplicação 3.00"));
        // Row 1 is pending again along with rows 2 and 3, so correcting row 2 is enough for the
        // next apply to save all three.
        EXPECT_EQ(c.ds.changeCount(), 3);
        c.setSaldo(2, "20");
        EXPECT_EQ(c.ds.applyUpdates(0), 0);
        EXPECT_EQ(stored(c.tdb.db()), QStringLiteral("1 Caixa 10.00; 2 Banco 20.00; 3 Aplicação 30.00"));
    }
}

TEST(DataSetApply, ARolledBackSaveLeavesEveryChangePending)
{
    Contas c;
    c.setSaldo(1, "10");
    c.setSaldo(2, "-1"); // violates the check
    c.ds.append();
    c.ds.field(u"ID").setAsInteger(5);
    c.ds.field(u"NOME").setAsString(QStringLiteral("Nova"));
    c.ds.post();
    ASSERT_TRUE(c.ds.locate(QStringLiteral("ID"), {intValue(3)}));
    c.ds.deleteRecord();
    // Two modified rows, one insert and one delete.
    ASSERT_EQ(c.ds.changeCount(), 4);

    {
        UpdateTransaction tx(c.tdb.db());
        tx.start();
        EXPECT_EQ(c.ds.applyUpdates(-1, tx), 1);
        EXPECT_EQ(c.ds.changeCount(), 4); // written, not yet kept
        EXPECT_THROW(tx.start(), fb::FbError); // a second start changes nothing
        // Sent again, the insert of 5 would break the key and the delete of 3 would find no row,
        // pushing the count above 1. Just the refused row 2 is tried once more.
        EXPECT_EQ(c.ds.applyUpdates(-1, tx), 1); // the written rows are not written twice
        tx.rollback();
    }
    EXPECT_EQ(c.ds.changeCount(), 4);
    EXPECT_EQ(stored(c.tdb.db()), QStringLiteral("1 Caixa 1.00; 2 Banco 2.00; 3 Aplicação 3.00"));
    ASSERT_TRUE(c.ds.locate(QStringLiteral("ID"), {intValue(1)}));
    // After the rollback the old value must again be the 1.00 the table holds (100 at scale 2),
    // not the 10.00 written in between, or the next save would compare against a balance that
    // isn't there.
    EXPECT_EQ(c.ds.field(u"SALDO").oldValue(), Value(Money(100, 2)));
    EXPECT_EQ(c.ds.updateStatus(), UpdateStatus::Modified);

    // Fixed, the next save (in the provider's transaction, as the save buttons do) keeps all.
    c.setSaldo(2, "20");
    UpdateTransaction tx(c.tdb.db());
    // With the transaction set on the provider, applyUpdates needs no transaction argument. The
    // four changes still pending after an apply without errors show that it wrote inside tx.
    c.provider.setUpdateTransaction(&tx);
    tx.start();
    EXPECT_EQ(c.ds.applyUpdates(-1), 0);
    EXPECT_EQ(c.ds.changeCount(), 4);
    tx.commit();
    EXPECT_EQ(c.ds.changeCount(), 0);
    EXPECT_EQ(stored(c.tdb.db()), QStringLiteral("1 Caixa 10.00; 2 Banco 20.00; 5 Nova null"));
    // Three rows, minus the deleted 3, plus the inserted 5.
    EXPECT_EQ(c.ds.recordCount(), 3);
}

TEST(DataSetApply, EditsBetweenTheApplyAndTheEndOfItsTransactionAreKept)
{
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        Contas c;
        UpdateTransaction tx(c.tdb.db());
        tx.start();
        c.setSaldo(1, "10");
        EXPECT_EQ(c.ds.applyUpdates(-1, tx), 0);
        c.setSaldo(1, "11");  // the row as written in tx is where this change starts from
        c.ds.append();
        c.ds.field(u"ID").setAsInteger(7);
        c.ds.field(u"NOME").setAsString(QStringLiteral("Sete"));
        c.ds.post();
        // This apply has to look for row 1 with the 10.00 written earlier in tx. Searching for the
        // original 1.00 would find nothing and count an error.
        EXPECT_EQ(c.ds.applyUpdates(-1, tx), 0);
        ASSERT_TRUE(c.ds.locate(QStringLiteral("ID"), {intValue(7)}));
        c.ds.deleteRecord(); // inserted and deleted inside tx
        // One change is left either way, but not the same one. After a commit, row 7 is in the
        // table and its delete is pending. After a rollback, row 7 never got there, so its insert
        // and delete cancel out, and the change of row 1 from 1.00 to 11.00 is pending.
        if (commit) tx.commit();
        else tx.rollback();
        // Whatever the outcome, one more save brings the table to what the dataset shows.
        EXPECT_EQ(c.ds.changeCount(), commit ? 1 : 1);
        EXPECT_EQ(c.ds.applyUpdates(-1), 0);
        EXPECT_EQ(c.ds.changeCount(), 0);
        EXPECT_EQ(stored(c.tdb.db()), QStringLiteral("1 Caixa 11.00; 2 Banco 2.00; 3 Aplicação 3.00"));
    }
}

TEST(DataSetApply, ReconcileActionsSettleARowChangedByAnotherUser)
{
    struct Case {
        ReconcileAction action;
        int pending;        // changes left after the handler
        const char *shown;  // NOME and SALDO the dataset shows then
        const char *final;  // the table after one more save
    };
    // The row starts as Caixa 1, is edited here to 2, and is renamed Outro by the other user. Skip
    // and Correct keep the old NOME for the search, so the second save misses the row again.
    // Cancel returns to the fetched values and Refresh takes the table's, leaving nothing to save.
    // Merge takes Outro as the new starting point but keeps the 2, so its second save succeeds.
    const Case cases[] = {
        {ReconcileAction::Skip, 1, "Caixa 2", "1 Outro 1.00"},
        {ReconcileAction::Cancel, 0, "Caixa 1", "1 Outro 1.00"},
        {ReconcileAction::Refresh, 0, "Outro 1", "1 Outro 1.00"},
        {ReconcileAction::Correct, 1, "Caixa 3", "1 Outro 1.00"},
        {ReconcileAction::Merge, 1, "Outro 2", "1 Outro 2.00"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(int(k.action));
        TestDatabase tdb;
        tdb.exec(QStringLiteral("CREATE TABLE LX_CONTA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30),"
                                " SALDO NUMERIC(15,2)); INSERT INTO LX_CONTA VALUES (1, 'Caixa', 1);"));
        Provider provider(tdb.db()); // where all: a row changed meanwhile is not found
        ClientDataSet ds;
        ds.setProvider(&provider);
        ds.setCommandText(QStringLiteral("SELECT * FROM LX_CONTA"));
        ds.open();
        QString message;
        ds.onReconcileError = [&](ClientDataSet &, ReconcileError &e, ReconcileAction &action) {
            message = e.message();
            if (k.action == ReconcileAction::Correct) e.correct(QStringLiteral("SALDO"), Money(300, 2));
            // The decision goes back through the reference parameter; the corrected value, 300 at
            // scale 2, has to be given before the handler returns.
            action = k.action;
        };
        ds.edit();
        ds.field(u"SALDO").setAsInteger(2);
        ds.post();
        // The update searches for NOME = 'Caixa' as well as the key, so after this rename it
        // matches no row and is refused.
        execute(tdb.db(), QStringLiteral("UPDATE LX_CONTA SET NOME = 'Outro'"));
        EXPECT_EQ(ds.applyUpdates(-1), 1);
        EXPECT_EQ(message, QStringLiteral("Record not found or changed by another user"));
        EXPECT_EQ(ds.changeCount(), k.pending);
        // The dataset shows a balance as "2", without the padded decimals that stored() prints as
        // "2.00".
        EXPECT_EQ(ds.field(u"NOME").asString() + u' ' + ds.field(u"SALDO").asString(), QLatin1String(k.shown));
        // Without the handler, the second save can't be corrected or merged again, so the table
        // shows what the first decision led to.
        ds.onReconcileError = nullptr;
        ds.applyUpdates(-1);
        EXPECT_EQ(stored(tdb.db()), QLatin1String(k.final));
    }
}

TEST(DataSetApply, AChangeThatWouldHitSeveralRowsIsRefusedAndUndone)
{
    TestDatabase tdb;
    tdb.exec(QStringLiteral("CREATE TABLE LX_SEMCHAVE (COD INTEGER, NOME VARCHAR(10));"
                            "INSERT INTO LX_SEMCHAVE VALUES (1, 'a'); INSERT INTO LX_SEMCHAVE VALUES (1, 'b');"));
    Provider provider(tdb.db());
    provider.setUpdateMode(UpdateMode::WhereKeyOnly);
    ClientDataSet ds;
    ds.setProvider(&provider);
    ds.setCommandText(QStringLiteral("SELECT COD, NOME FROM LX_SEMCHAVE ORDER BY NOME"));
    ds.open();
    // The table has no primary key, so COD is marked as the key by hand. Both rows hold COD 1,
    // which makes a search by key match two of them.
    ds.setProviderFlags(u"COD", InKey | InUpdate | InWhere);
    ds.edit();
    ds.field(u"NOME").setAsString(QStringLiteral("z"));
    ds.post();
    QString message;
    ds.onReconcileError = [&](ClientDataSet &, ReconcileError &e, ReconcileAction &) { message = e.message(); };
    EXPECT_EQ(ds.applyUpdates(-1), 1);
    EXPECT_EQ(message, QStringLiteral("Update affected more than 1 record."));
    // Both names are intact, so the update that reached two rows was taken back rather than left
    // as "1 z; 1 z".
    EXPECT_EQ(stored(tdb.db(), QStringLiteral("LX_SEMCHAVE")), QStringLiteral("1 a; 1 b"));
}

TEST(DataSetApply, TheUpdateModeDecidesWhichConcurrentChangesRefuseTheRow)
{
    struct Case {
        UpdateMode mode;
        const char *other; // what another user changed meanwhile
        int errors;
    };
    // The dataset changes SALDO from 1.00 to 5. WhereAll also compares NOME, so the rename refuses
    // the row. WhereChanged compares the key and the old SALDO: a rename passes, but 9 no longer
    // equals 1.00. WhereKeyOnly finds the row by ID and overwrites the 9 with 5.
    const Case cases[] = {
        {UpdateMode::WhereAll, "NOME = 'Outro'", 1},
        {UpdateMode::WhereChanged, "NOME = 'Outro'", 0},
        {UpdateMode::WhereChanged, "SALDO = 9", 1},
        {UpdateMode::WhereKeyOnly, "SALDO = 9", 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.other);
        Contas c;
        // The dataset is already open here; the mode takes effect when the update is applied.
        c.provider.setUpdateMode(k.mode);
        c.setSaldo(1, "5");
        execute(c.tdb.db(), QStringLiteral("UPDATE LX_CONTA SET %1 WHERE ID = 1").arg(QLatin1String(k.other)));
        EXPECT_EQ(c.ds.applyUpdates(-1), k.errors);
        // There is a single change, so the number still pending equals the number refused.
        EXPECT_EQ(c.ds.changeCount(), k.errors);
    }
}
