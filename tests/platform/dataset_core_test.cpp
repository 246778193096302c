/*
 * Runs the in-memory dataset without any user interface, from cursor movement and typed fields to
 * error texts, indexes, filters, the change log, calculated fields and queries opened through a
 * Provider on a test database. The helpers build a small EMPRESA/NOME/VALOR layout, post rows into
 * it, list NOME in the current order and turn a thrown DataSetError into text to compare. Order
 * matters: fields come before createDataSet, record edits sit between append, insert or edit and
 * post or cancel, and later checks depend on the cursor position that earlier steps left.
 */
#include "platform/data/clientdataset.h"
#include "platform/data/provider.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

using namespace data;

namespace {

// EMPRESA integer required, NOME string 20 required, VALOR exact 15.2.
void defineEntities(ClientDataSet &ds)
{
    ds.addField(FieldDef::of(QStringLiteral("EMPRESA"), FieldType::Integer, true));
    ds.addField(FieldDef::string(QStringLiteral("NOME"), 20, true));
    ds.addField(FieldDef::bcd(QStringLiteral("VALOR"), 15, 2));
}

void add(ClientDataSet &ds, int empresa, const QString &nome, const char *valor)
{
    ds.append();
    ds.field(u"EMPRESA").setAsInteger(empresa);
    ds.field(u"NOME").setAsString(nome);
    ds.field(u"VALOR").setAsString(QString::fromLatin1(valor));
    ds.post();
}

// Follows the index and filter in force. The walk ends at eof with the cursor on the last record,
// so callers position again before they read a current one.
QStringList names(ClientDataSet &ds)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) out << ds.field(u"NOME").asString();
    return out;
}

// An exception other than DataSetError escapes and fails the test. The marker for a run without
// error matches none of the expected texts, so a missing error shows as a mismatch.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DataSetError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(DataSetCore, NavigatesEditsAndKeepsTypedValues)
{
    ClientDataSet ds(QStringLiteral("cdsTeste"));
    defineEntities(ds);
    ds.createDataSet();
    EXPECT_TRUE(ds.bof());
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 0);

    add(ds, 3, QStringLiteral("Câmara"), "10,05");
    add(ds, 1, QStringLiteral("Prefeitura"), "1234567.89");
    add(ds, 2, QStringLiteral("RPPS – € fundo"), "-0.10");
    ASSERT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(names(ds), (QStringList{"Câmara", "Prefeitura", "RPPS – € fundo"}));

    ds.first();
    EXPECT_TRUE(ds.bof());
    // The second next() lands on record 3 with eof still false. Only the attempt to go past it
    // sets eof, and the cursor does not move, so recNo stays 3 and one prior() reaches record 2.
    ds.next();
    ds.next();
    EXPECT_FALSE(ds.eof());
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 3);
    ds.prior();
    EXPECT_EQ(ds.field(u"EMPRESA").asInteger(), 1);
    EXPECT_EQ(ds.field(u"VALOR").asMoney(), Money(123456789, 2));
    EXPECT_EQ(ds.field(u"VALOR").asString(), QStringLiteral("1234567,89"));

    // Edit then cancel restores the value; edit then move away posts it.
    ds.edit();
    ds.field(u"NOME").setAsString(QStringLiteral("X"));
    ds.cancel();
    EXPECT_EQ(ds.field(u"NOME").asString(), QStringLiteral("Prefeitura"));
    ds.edit();
    ds.field(u"NOME").setAsString(QStringLiteral("Prefeitura Municipal de Longe Demais"));
    ds.next();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    ds.prior();
    EXPECT_EQ(ds.field(u"NOME").asString(), QStringLiteral("Prefeitura Municipal")); // cut to 20

    // The cursor is on record 2. After the delete the record that followed takes its place,
    // EMPRESA 2 here, so a deleting loop must not also call next().
    ds.deleteRecord();
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.field(u"EMPRESA").asInteger(), 2);

    // A record inserted in the middle appears there.
    ds.first();
    ds.next();
    // insert() puts the record before the current one, RPPS at this point; append() would put it
    // last.
    ds.insert();
    ds.field(u"EMPRESA").setAsInteger(9);
    ds.field(u"NOME").setAsString(QStringLiteral("Meio"));
    ds.post();
    EXPECT_EQ(names(ds), (QStringList{"Câmara", "Meio", "RPPS – € fundo"}));
}

TEST(DataSetCore, ErrorsCarryThePlatformTexts)
{
    ClientDataSet ds(QStringLiteral("cdsTeste"));
    defineEntities(ds);
    EXPECT_EQ(errorOf([&] { ds.first(); }), QStringLiteral("Cannot perform this operation on a closed dataset"));
    ds.createDataSet();
    EXPECT_EQ(errorOf([&] { ds.deleteRecord(); }),
              QStringLiteral("cdsTeste: Cannot perform this operation on an empty dataset"));
    EXPECT_EQ(errorOf([&] { ds.field(u"NADA"); }), QStringLiteral("cdsTeste: Field 'NADA' not found"));
    add(ds, 1, QStringLiteral("A"), "1");
    EXPECT_EQ(errorOf([&] { ds.field(u"NOME").setAsString(QStringLiteral("B")); }),
              QStringLiteral("cdsTeste: Dataset not in edit or insert mode"));

    ds.append();
    ds.field(u"EMPRESA").setAsInteger(2);
    EXPECT_EQ(errorOf([&] { ds.post(); }), QStringLiteral("Field 'NOME' must have a value"));
    EXPECT_EQ(ds.state(), DataSetState::Insert); // the record is still there to be completed
    ds.field(u"NOME").setAsString(QString()); // empty text is no value
    EXPECT_EQ(errorOf([&] { ds.post(); }), QStringLiteral("Field 'NOME' must have a value"));
    EXPECT_EQ(errorOf([&] { ds.field(u"VALOR").setAsString(QStringLiteral("1,2,3")); }),
              QStringLiteral("'1,2,3' is not a valid floating point value"));
    EXPECT_EQ(errorOf([&] { ds.field(u"EMPRESA").setAsString(QStringLiteral("x1")); }),
              QStringLiteral("'x1' is not a valid integer value"));

    // The post-error handler sees the error and may let the post try again.
    int calls = 0;
    // NOME is still empty, so the first attempt fails and the handler runs while the record can
    // still be written. It fills NOME and asks for Retry; the second attempt succeeds, hence one
    // call.
    ds.onPostError = [&](ClientDataSet &d, const DataSetError &e, PostErrorAction &action) {
        ++calls;
        EXPECT_EQ(e.message(), QStringLiteral("Field 'NOME' must have a value"));
        d.field(u"NOME").setAsString(QStringLiteral("Corrigido"));
        action = PostErrorAction::Retry;
    };
    ds.post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds.field(u"NOME").asString(), QStringLiteral("Corrigido"));

    ClientDataSet dates;
    dates.addField(FieldDef::of(QStringLiteral("D"), FieldType::Date));
    dates.createDataSet();
    dates.append();
    // Day 31 does not exist in February, so matching the day/month/year form is not enough; 29/02
    // passes because 2024 is a leap year.
    EXPECT_EQ(errorOf([&] { dates.field(u"D").setAsString(QStringLiteral("31/02/2024")); }),
              QStringLiteral("'31/02/2024' is not a valid date"));
    dates.field(u"D").setAsString(QStringLiteral("29/02/2024"));
    EXPECT_EQ(dates.field(u"D").asDate(), QDate(2024, 2, 29));
    EXPECT_EQ(dates.field(u"D").asString(), QStringLiteral("29/02/2024"));
}

TEST(DataSetCore, IndexesSearchesAndFilters)
{
    ClientDataSet ds;
    defineEntities(ds);
    ds.createDataSet();
    add(ds, 2, QStringLiteral("beta"), "1");
    add(ds, 1, QStringLiteral("Zeta"), "2");
    add(ds, 2, QStringLiteral("alfa"), "3");
    add(ds, 1, QStringLiteral("Alfa"), "4");

    ds.setIndexFieldNames(QStringLiteral("EMPRESA;NOME"));
    EXPECT_EQ(names(ds), (QStringList{"Alfa", "Zeta", "alfa", "beta"}));
    // findKey compares its values with the index fields from the left, so it depends on the index
    // set above, and a shorter list matches on the leading fields alone.
    ASSERT_TRUE(ds.findKey({intValue(2), textValue(QStringLiteral("beta"))}));
    EXPECT_EQ(ds.field(u"VALOR").asMoney(), Money(100, 2));
    EXPECT_TRUE(ds.findKey({intValue(2)})); // first of the entity
    EXPECT_EQ(ds.field(u"NOME").asString(), QStringLiteral("alfa"));
    EXPECT_FALSE(ds.findKey({intValue(3)}));
    EXPECT_EQ(ds.field(u"NOME").asString(), QStringLiteral("alfa")); // a miss does not move

    // A posted change moves the record to its place in the index.
    ds.findKey({intValue(1), textValue(QStringLiteral("Zeta"))});
    // Zeta is record 2, after Alfa of EMPRESA 1. With EMPRESA 3 it sorts last, and the cursor goes
    // with it, so recNo becomes 4.
    ds.edit();
    ds.field(u"EMPRESA").setAsInteger(3);
    ds.post();
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_EQ(names(ds), (QStringList{"Alfa", "alfa", "beta", "Zeta"}));

    EXPECT_FALSE(ds.locate(QStringLiteral("NOME"), {textValue(QStringLiteral("ALF"))}));
    // With both options on, ALF matches although case and length differ. Alfa and alfa would both
    // do; the search gives the first in index order. Unlike findKey, locate names its own fields.
    ASSERT_TRUE(ds.locate(QStringLiteral("NOME"), {textValue(QStringLiteral("ALF"))}, {true, true}));
    EXPECT_EQ(ds.field(u"NOME").asString(), QStringLiteral("Alfa"));
    ASSERT_TRUE(ds.locate(QStringLiteral("EMPRESA;NOME"), {intValue(2), textValue(QStringLiteral("alfa"))}));
    EXPECT_EQ(ds.recNo(), 2);

    ds.setFilter([](const RecordView &r) { return r.field(u"VALOR").asMoney() >= Money(300, 2); });
    ds.setFiltered(true);
    EXPECT_EQ(names(ds), (QStringList{"Alfa", "alfa"}));
    ds.setFiltered(false);
    // An empty list removes the index and the rows show in insertion order again; Zeta is back in
    // second place although its EMPRESA changed.
    ds.setIndexFieldNames(QString());
    EXPECT_EQ(names(ds), (QStringList{"beta", "Zeta", "alfa", "Alfa"}));
}

TEST(DataSetCore, CancelUpdatesRestoresEveryKindOfChange)
{
    ClientDataSet ds;
    defineEntities(ds);
    ds.createDataSet();
    add(ds, 1, QStringLiteral("A"), "1");
    add(ds, 2, QStringLiteral("B"), "2");
    // Makes the two rows the baseline. Without it they would count as insertions, and
    // cancelUpdates would take them away too.
    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);

    ds.first();
    ds.edit();
    ds.field(u"NOME").setAsString(QStringLiteral("A2"));
    ds.post();
    EXPECT_EQ(ds.field(u"NOME").oldValue(), Value(QStringLiteral("A")));
    ds.next();
    ds.deleteRecord();
    add(ds, 3, QStringLiteral("C"), "3");
    // One edit, one deletion and one insertion make 3. B is hidden but still in the log, so
    // cancelUpdates can put it back in its place.
    EXPECT_EQ(ds.changeCount(), 3);
    EXPECT_EQ(names(ds), (QStringList{"A2", "C"}));

    ds.cancelUpdates();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(names(ds), (QStringList{"A", "B"}));
}

TEST(DataSetCore, CalculatedFieldsRunInTheirOwnState)
{
    ClientDataSet ds;
    ds.addField(FieldDef::memo(QStringLiteral("TEXTO")));
    FieldDef stored = FieldDef::string(QStringLiteral("INICIO"), 3);
    stored.kind = FieldKind::InternalCalc;
    ds.addField(stored);
    FieldDef shown = FieldDef::of(QStringLiteral("TAMANHO"), FieldType::Integer);
    shown.kind = FieldKind::Calculated;
    ds.addField(shown);
    int internal = 0;
    // One handler serves both kinds of calculated field and must look at state() to know which to
    // fill. INICIO is worked out when the record is posted, once for the first record; TAMANHO
    // also during the edit, before any post.
    ds.onCalcFields = [&](ClientDataSet &d) {
        if (d.state() == DataSetState::InternalCalc) {
            ++internal;
            d.field(u"INICIO").setAsString(d.field(u"TEXTO").asString().left(3));
        } else {
            ASSERT_EQ(d.state(), DataSetState::CalcFields);
            d.field(u"TAMANHO").setAsInteger(d.field(u"TEXTO").asString().size());
        }
    };
    ds.createDataSet();
    ds.append();
    ds.field(u"TEXTO").setAsString(QStringLiteral("abcdef"));
    EXPECT_EQ(ds.field(u"TAMANHO").asInteger(), 6); // follows the edit
    ds.post();
    EXPECT_EQ(internal, 1);
    EXPECT_EQ(ds.field(u"INICIO").asString(), QStringLiteral("abc"));
    ds.append();
    ds.field(u"TEXTO").setAsString(QStringLiteral("xy"));
    ds.post();
    ds.first();
    EXPECT_EQ(ds.field(u"TAMANHO").asInteger(), 6);
    ds.next();
    EXPECT_EQ(ds.field(u"TAMANHO").asInteger(), 2);
    EXPECT_EQ(ds.recordAt(0).field(u"TAMANHO").asInteger(), 6);
}

TEST(DataSetCore, OpensAQueryWithParametersAndExactTypes)
{
    TestDatabase tdb;
    tdb.exec(QStringLiteral(
        "CREATE TABLE LX_LANC (ID INTEGER NOT NULL PRIMARY KEY, DATA DATE, HIST VARCHAR(40), "
        "  COD CHAR(4), VALOR NUMERIC(15,2), TAXA DOUBLE PRECISION, OBS BLOB SUB_TYPE TEXT);"
        "INSERT INTO LX_LANC VALUES (1, '2024-01-31', 'Empenho nº 1 – ação', 'AB', 1234567890123.45, 0.5, 'linha 1');"
        "INSERT INTO LX_LANC VALUES (2, '2024-02-29', 'Pagamento', 'CD', -0.01, NULL, NULL);"
        "INSERT INTO LX_LANC VALUES (3, '2024-03-01', 'Fora', 'EF', 7, 1, NULL);"));
    Provider provider(tdb.db());
    ClientDataSet ds(QStringLiteral("cdsLanc"));
    ds.setProvider(&provider);
    // The colons and question marks inside the quoted literal and the -- comment must not count as
    // parameters; the line feed ends that comment, or the WHERE clause would belong to it. INI,
    // FIM and the bare ? remain. INI appears twice but counts once, which gives 3.
    ds.setCommandText(QStringLiteral(
        "SELECT L.*, 'a:b ?' AS LITERAL FROM LX_LANC L -- :NAO e ?\n"
        "WHERE L.DATA BETWEEN :INI AND :FIM AND (L.ID <> ? OR CAST(:INI AS DATE) IS NULL) ORDER BY L.ID"));
    ASSERT_EQ(ds.params().count(), 3);
    ds.setParam(QStringLiteral("ini"), QDate(2024, 1, 1));
    ds.setParam(QStringLiteral("FIM"), QDate(2024, 2, 29));
    // The bare ? has no name, so it is reached by position: 2, after INI (0) and FIM (1). No row
    // has ID 99, so only the dates select: rows 1 and 2 pass, row 3 of 1 March does not.
    ds.setParam(2, intValue(99));
    ds.open();
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.fieldDef(ds.fieldIndex(u"VALOR")).type, FieldType::Bcd);
    EXPECT_EQ(ds.fieldDef(ds.fieldIndex(u"COD")).type, FieldType::FixedChar);
    EXPECT_EQ(ds.fieldDef(ds.fieldIndex(u"HIST")).size, 40);
    EXPECT_EQ(ds.field(u"VALOR").asMoney(), Money(123456789012345, 2));
    EXPECT_EQ(ds.field(u"DATA").asDate(), QDate(2024, 1, 31));
    EXPECT_EQ(ds.field(u"HIST").asString(), QStringLiteral("Empenho nº 1 – ação"));
    EXPECT_EQ(ds.field(u"COD").asString(), QStringLiteral("AB  "));
    EXPECT_EQ(ds.field(u"OBS").asString(), QStringLiteral("linha 1"));
    EXPECT_EQ(ds.field(u"LITERAL").asString(), QStringLiteral("a:b ?"));
    ds.next();
    EXPECT_EQ(ds.field(u"VALOR").asString(), QStringLiteral("-0,01"));
    EXPECT_TRUE(ds.field(u"TAXA").isNull());

    // Persistent fields: a float field over NUMERIC is read as a double; a missing column is named.
    ds.close();
    // Fields made by open() go away with close(). Fields added by hand are kept, so from here on
    // the open fills just those, and their types decide how a column is read.
    EXPECT_EQ(ds.fieldCount(), 0);
    ds.addField(FieldDef::of(QStringLiteral("ID"), FieldType::Integer));
    ds.addField(FieldDef::of(QStringLiteral("VALOR"), FieldType::Float));
    ds.open();
    EXPECT_EQ(ds.fieldCount(), 2);
    EXPECT_DOUBLE_EQ(ds.field(u"VALOR").asFloat(), 1234567890123.45);
    ds.close();
    ds.addField(FieldDef::of(QStringLiteral("SUMIU"), FieldType::Integer));
    EXPECT_EQ(errorOf([&] { ds.open(); }), QStringLiteral("cdsLanc: Field 'SUMIU' not found"));
    ds.clearFields();
    ds.addField(FieldDef::of(QStringLiteral("HIST"), FieldType::Integer));
    EXPECT_EQ(errorOf([&] { ds.open(); }), QStringLiteral("cdsLanc: Field 'HIST' is not of the expected type"));
    EXPECT_FALSE(ds.isActive());
}

TEST(DataSetCore, RefreshShowsTheTableAgainButNeverOverPendingChanges)
{
    TestDatabase tdb;
    tdb.exec(QStringLiteral("CREATE TABLE LX_ENT (EMPRESA INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));"
                            "INSERT INTO LX_ENT VALUES (2, 'B'); INSERT INTO LX_ENT VALUES (1, 'A');"));
    Provider provider(tdb.db());
    ClientDataSet ds(QStringLiteral("cdsEnt"));
    ds.setProvider(&provider);
    ds.setCommandText(QStringLiteral("SELECT EMPRESA, NOME FROM LX_ENT"));
    ds.setIndexFieldNames(QStringLiteral("EMPRESA")); // before the fields exist
    int opened = 0;
    ds.afterOpen = [&](ClientDataSet &) { ++opened; };
    ds.open();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(names(ds), (QStringList{"A", "B"}));
    ds.last();

    TestDatabase::exec(tdb.db(), QStringLiteral("UPDATE LX_ENT SET NOME = 'B2' WHERE EMPRESA = 2;"
                                                "INSERT INTO LX_ENT VALUES (3, 'C');"));
    ds.refresh();
    // The refresh brings in the new name and the third row, yet the cursor stays on EMPRESA 2 and
    // does not go back to the first record.
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.field(u"NOME").asString(), QStringLiteral("B2"));
    EXPECT_EQ(ds.recordCount(), 3);

    ds.edit();
    ds.field(u"NOME").setAsString(QStringLiteral("local"));
    ds.post();
    // The posted edit is so far only in the change log; a refresh would lose it and is refused, so
    // the local value stays.
    EXPECT_EQ(errorOf([&] { ds.refresh(); }), QStringLiteral("cdsEnt: Must apply updates before refreshing data"));
    EXPECT_EQ(ds.field(u"NOME").asString(), QStringLiteral("local"));
}
