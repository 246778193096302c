/*
 * Saves datasets as an XML data packet and loads them back, comparing bytes, fields and values. An
 * exact text check fixes the layout of an empty list, a round trip through a file covers text that
 * XML could alter and a field that is computed, and one through memory covers ten field types in a
 * single record. A loading dataset may have its fields defined beforehand or take them from the
 * packet; either way loading opens it, without createDataSet, on the first record.
 */
#include "platform/data/clientdataset.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace data;

namespace {

// The export's error list: six stored fields and CORRIGIR, the first 250 characters of SOLUCAO.
void defineErrorList(ClientDataSet &ds)
{
    ds.addField(FieldDef::fixedChar(QStringLiteral("SEQ"), 10));
    ds.addField(FieldDef::fixedChar(QStringLiteral("STATUS"), 1));
    ds.addField(FieldDef::fixedChar(QStringLiteral("TIPO"), 60));
    ds.addField(FieldDef::fixedChar(QStringLiteral("ID"), 60));
    ds.addField(FieldDef::fixedChar(QStringLiteral("ERRO"), 256));
    ds.addField(FieldDef::memo(QStringLiteral("SOLUCAO")));
    // An InternalCalc field is rebuilt from SOLUCAO by the handler and is not written to the
    // packet, which is why the file lists six fields and not seven.
    FieldDef corrigir = FieldDef::string(QStringLiteral("CORRIGIR"), 250);
    corrigir.kind = FieldKind::InternalCalc;
    ds.addField(corrigir);
    ds.onCalcFields = [](ClientDataSet &d) {
        if (d.state() == DataSetState::InternalCalc)
            d.field(u"CORRIGIR").setAsString(d.field(u"SOLUCAO").asString().left(250));
    };
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(DataSetXml, TheEmptyErrorListIsAnEmptyPacketOfItsSixFields)
{
    QTemporaryDir dir;
    ClientDataSet list(QStringLiteral("cdsXML_Erros"));
    defineErrorList(list);
    list.createDataSet();
    const QString path = dir.filePath(QStringLiteral("LOG_ERROS_LUMADEXR.XML"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The save must replace this content, not add to it, and the later directory listing shows
    // that no other file is left beside it.
    old.write("previous run");
    old.close();
    list.saveToFile(path);
    // Compared byte for byte, so field order, the empty PARAMS and ROWDATA elements and the final
    // line feed are part of the format.
    EXPECT_EQ(readAll(path),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                         "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                         "<FIELD attrname=\"SEQ\" fieldtype=\"string\" WIDTH=\"10\" SUBTYPE=\"FixedChar\"/>"
                         "<FIELD attrname=\"STATUS\" fieldtype=\"string\" WIDTH=\"1\" SUBTYPE=\"FixedChar\"/>"
                         "<FIELD attrname=\"TIPO\" fieldtype=\"string\" WIDTH=\"60\" SUBTYPE=\"FixedChar\"/>"
                         "<FIELD attrname=\"ID\" fieldtype=\"string\" WIDTH=\"60\" SUBTYPE=\"FixedChar\"/>"
                         "<FIELD attrname=\"ERRO\" fieldtype=\"string\" WIDTH=\"256\" SUBTYPE=\"FixedChar\"/>"
                         "<FIELD attrname=\"SOLUCAO\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
                         "</FIELDS><PARAMS/></METADATA><ROWDATA/></DATAPACKET>\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("LOG_ERROS_LUMADEXR.XML")});

    // The folder nao does not exist and is not created; the save fails with FileError.
    EXPECT_THROW(list.saveToFile(dir.filePath(QStringLiteral("nao/existe.xml"))), FileError);
}

TEST(DataSetXml, TheErrorListComesBackAsItWasSaved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LOG_ERROS_LUMADEXR.XML"));
    // Quotes, & and < need escaping, and an XML parser would change a raw CR LF. The 300 x's take
    // the text past 250 characters, so CORRIGIR has something to cut.
    const QString solucao = QStringLiteral("Informe o decreto \"nº 12\" & <confira>\r\nlinha 2 – çãé ") + QString(300, u'x');
    {
        ClientDataSet list(QStringLiteral("cdsXML_Erros"));
        defineErrorList(list);
        list.createDataSet();
        list.append();
        list.field(u"SEQ").setAsString(QStringLiteral("DEC_04"));
        list.field(u"STATUS").setAsString(QStringLiteral("E"));
        list.field(u"TIPO").setAsString(QStringLiteral("DECRETO"));
        list.field(u"ID").setAsString(QStringLiteral("  12/2024"));
        list.field(u"ERRO").setAsString(QStringLiteral("Decreto sem data de publicação"));
        list.field(u"SOLUCAO").setAsString(solucao);
        list.post();
        list.append();
        // SEQ alone is set, so SOLUCAO must come back as null and not as empty text; CORRIGIR, cut
        // from it, is null too.
        list.field(u"SEQ").setAsString(QStringLiteral("DEC_05"));
        list.post();
        list.saveToFile(path);
    }

    ClientDataSet back(QStringLiteral("cdsXML_Erros"));
    defineErrorList(back);
    back.loadFromFile(path);
    ASSERT_EQ(back.recordCount(), 2);
    EXPECT_EQ(back.field(u"SEQ").asString(), QStringLiteral("DEC_04"));
    EXPECT_EQ(back.field(u"ID").asString(), QStringLiteral("  12/2024"));
    EXPECT_EQ(back.field(u"ERRO").asString(), QStringLiteral("Decreto sem data de publicação"));
    EXPECT_EQ(back.field(u"SOLUCAO").asString(), solucao);
    // Not in the file, so the load itself has to run onCalcFields.
    EXPECT_EQ(back.field(u"CORRIGIR").asString(), solucao.left(250));
    back.next();
    EXPECT_EQ(back.field(u"SEQ").asString(), QStringLiteral("DEC_05"));
    EXPECT_TRUE(back.field(u"SOLUCAO").isNull());
    EXPECT_TRUE(back.field(u"CORRIGIR").isNull());
    // Loaded records are a baseline, not pending insertions.
    EXPECT_EQ(back.changeCount(), 0);

    // Without field definitions the packet brings its own.
    ClientDataSet bare;
    bare.loadFromFile(path);
    ASSERT_EQ(bare.fieldCount(), 6);
    EXPECT_EQ(bare.fieldDef(4).name, QStringLiteral("ERRO"));
    EXPECT_EQ(bare.fieldDef(4).type, FieldType::FixedChar);
    EXPECT_EQ(bare.fieldDef(4).size, 256);
    EXPECT_EQ(bare.fieldDef(5).type, FieldType::Memo);
    EXPECT_EQ(bare.field(u"SOLUCAO").asString(), solucao);
}

TEST(DataSetXml, EveryFieldTypeSurvivesTheRoundTrip)
{
    ClientDataSet ds;
    ds.addField(FieldDef::string(QStringLiteral("S"), 5, true));
    ds.addField(FieldDef::of(QStringLiteral("I"), FieldType::Integer));
    ds.addField(FieldDef::of(QStringLiteral("L"), FieldType::LargeInt));
    ds.addField(FieldDef::of(QStringLiteral("B"), FieldType::Boolean));
    ds.addField(FieldDef::of(QStringLiteral("F"), FieldType::Float));
    ds.addField(FieldDef::bcd(QStringLiteral("M"), 18, 2));
    ds.addField(FieldDef::of(QStringLiteral("D"), FieldType::Date));
    ds.addField(FieldDef::of(QStringLiteral("T"), FieldType::Time));
    ds.addField(FieldDef::of(QStringLiteral("DT"), FieldType::DateTime));
    ds.addField(FieldDef::of(QStringLiteral("BL"), FieldType::Blob));
    ds.createDataSet();
    ds.append();
    ds.field(u"S").setAsString(QStringLiteral("ação"));
    ds.field(u"I").setAsInteger(-7);
    // This is 2^53 + 1, which a double cannot hold; passing through one would give
    // 9007199254740992.
    ds.field(u"L").setAsInteger(9007199254740993LL);
    ds.field(u"B").setAsBoolean(true);
    // 0.1 has no exact binary form, so the text must carry enough digits to read back the same
    // double.
    ds.field(u"F").setAsFloat(0.1);
    ds.field(u"M").setAsMoney(Money(-123456789012345678, 2));
    ds.field(u"D").setAsDate(QDate(1899, 12, 30));
    ds.field(u"T").setAsTime(QTime(23, 59, 58, 999));
    ds.field(u"DT").setAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0, 7), Qt::UTC));
    // The length is given because the first byte is zero, where a plain C string would end.
    ds.field(u"BL").setAsBytes(QByteArray("\x00\xff\x10", 3));
    ds.post();

    ClientDataSet back;
    back.loadFromXml(ds.saveToXml());
    ASSERT_EQ(back.recordCount(), 1);
    EXPECT_TRUE(back.fieldDef(0).required);
    // Fields are paired by position; the trace adds the field's name to a failure.
    for (int i = 0; i < ds.fieldCount(); ++i) {
        SCOPED_TRACE(ds.fieldDef(i).name.toStdString());
        EXPECT_EQ(back.fieldDef(i).type, ds.fieldDef(i).type);
        EXPECT_TRUE(back.field(i).value() == ds.field(i).value());
    }
}
