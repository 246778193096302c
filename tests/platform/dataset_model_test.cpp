/*
 * Drives the dataset through real Qt widgets in shown windows: a table view over DataSetModel,
 * then controls tied to fields by FieldBinding. Clicks, keys and dataset calls are mixed to show
 * that both directions work: moving or cancelling in the dataset updates the widgets, and input in
 * the widgets moves the cursor or starts an edit. Errors raised by a click in the grid go to a UI
 * error handler, where the recorder collects them; errors of a direct post() reach the caller.
 */
#include "platform/data/clientdataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/fieldbinding.h"
#include "platform/data/uierror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace data;

namespace {

// The cursor ends on the first record. TIPO, OBS and DATA stay null, and the checks on an
// unselected combo box and an empty memo rest on that.
void fill(ClientDataSet &ds)
{
    ds.addField(FieldDef::of(QStringLiteral("CODIGO"), FieldType::Integer));
    ds.addField(FieldDef::string(QStringLiteral("NOME"), 30, true));
    ds.addField(FieldDef::fixedChar(QStringLiteral("ATIVO"), 1));
    ds.addField(FieldDef::string(QStringLiteral("TIPO"), 10));
    ds.addField(FieldDef::memo(QStringLiteral("OBS")));
    ds.addField(FieldDef::of(QStringLiteral("DATA"), FieldType::Date));
    ds.createDataSet();
    const char *names[] = {"Prefeitura", "Câmara", "RPPS"};
    for (int i = 0; i < 3; ++i) {
        ds.append();
        ds.field(u"CODIGO").setAsInteger(i + 1);
        ds.field(u"NOME").setAsString(QString::fromUtf8(names[i]));
        ds.field(u"ATIVO").setAsString(QStringLiteral("N"));
        ds.post();
    }
    ds.first();
}

// Errors of the grid and of the bindings, as the application's handler would get them.
struct ErrorRecorder {
    QStringList messages;
    ErrorRecorder()
    {
        // The handler keeps a pointer to this recorder, so the destructor must remove it before
        // the object goes; an exception_ptr reveals its type only by being rethrown.
        setUiErrorHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const DataSetError &d) {
                messages << d.message();
            } catch (...) {
                messages << QStringLiteral("?");
            }
        });
    }
    ~ErrorRecorder() { setUiErrorHandler(nullptr); }
};

void clickRow(QTableView &view, int row)
{
    // visualRect gives viewport coordinates, so the click goes to viewport() and not to the view;
    // the row must be in view. Column 1 is NOME.
    const QRect r = view.visualRect(view.model()->index(row, 1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

TEST(DataSetModel, AGridShowsTheRowsAndFollowsTheCurrentRecord)
{
    ErrorRecorder errors;
    ClientDataSet ds(QStringLiteral("cdsEntidades"));
    fill(ds);
    DataSetModel model(&ds);
    QTableView view;
    view.setModel(&model);
    // setModel gives the view a new selection model, so this has to come after it.
    model.attachSelection(view.selectionModel());
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("Câmara"));
    EXPECT_EQ(view.currentIndex().row(), 0);

    // Model rows count from 0 and recNo from 1: row 2 is record 3.
    clickRow(view, 2);
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(ds.field(u"NOME").asString(), QStringLiteral("RPPS"));
    ds.prior();
    EXPECT_EQ(view.currentIndex().row(), 1);

    // Typing into a cell edits the record; moving to another row posts it.
    ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Câmara Municipal")));
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    clickRow(view, 0);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("Câmara Municipal"));

    // A record being appended shows as a row of its own until it is posted or cancelled.
    ds.append();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(view.currentIndex().row(), 3);
    // Leaving it without its required name is refused: the grid stays on it and says why.
    ds.field(u"CODIGO").setAsInteger(4);
    // The click moves the selection, which makes the dataset post; NOME is missing, so the post
    // fails, the handler gets the error and the current row goes back to 3.
    clickRow(view, 0);
    EXPECT_EQ(errors.messages, QStringList{QStringLiteral("Field 'NOME' must have a value")});
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(view.currentIndex().row(), 3);
    ds.cancel();
    EXPECT_EQ(model.rowCount(), 3);

    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 6); // persistent fields stay
}

TEST(DataSetModel, BoundControlsShowAndWriteTheirFields)
{
    ErrorRecorder errors;
    ClientDataSet ds;
    fill(ds);
    QWidget form;
    auto *nome = new QLineEdit(&form);
    auto *ativo = new QCheckBox(&form);
    auto *tipo = new QComboBox(&form);
    tipo->addItems({QStringLiteral("EXECUTIVO"), QStringLiteral("LEGISLATIVO")});
    auto *obs = new QPlainTextEdit(&form);
    auto *data = new QLineEdit(&form);
    new FieldBinding(&ds, QStringLiteral("NOME"), nome);
    // S and N are the texts for checked and unchecked. fill() stored N, so the box starts clear
    // and one click makes it S.
    new FieldBinding(&ds, QStringLiteral("ATIVO"), ativo, QStringLiteral("S"), QStringLiteral("N"));
    new FieldBinding(&ds, QStringLiteral("TIPO"), tipo);
    new FieldBinding(&ds, QStringLiteral("OBS"), obs);
    new FieldBinding(&ds, QStringLiteral("DATA"), data);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    EXPECT_EQ(nome->text(), QStringLiteral("Prefeitura"));
    EXPECT_EQ(nome->maxLength(), 30);
    EXPECT_FALSE(ativo->isChecked());
    // A null TIPO selects no item. From -1 the Down key below goes to item 0, EXECUTIVO.
    EXPECT_EQ(tipo->currentIndex(), -1);
    ds.next();
    EXPECT_EQ(nome->text(), QStringLiteral("Câmara"));

    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, QStringLiteral("Camara de Vereadores"));
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    QTest::mouseClick(ativo, Qt::LeftButton);
    tipo->setFocus();
    QTest::keyClick(tipo, Qt::Key_Down);
    obs->setPlainText(QStringLiteral("linha 1\nlinha 2"));
    // post() takes in what the controls hold, including the memo text set from code without focus
    // or key events.
    ds.post();
    EXPECT_EQ(ds.field(u"NOME").asString(), QStringLiteral("Camara de Vereadores"));
    EXPECT_EQ(ds.field(u"ATIVO").asString(), QStringLiteral("S"));
    EXPECT_EQ(ds.field(u"TIPO").asString(), QStringLiteral("EXECUTIVO"));
    EXPECT_EQ(ds.field(u"OBS").asString(), QStringLiteral("linha 1\nlinha 2"));

    ds.first();
    EXPECT_EQ(nome->text(), QStringLiteral("Prefeitura"));
    EXPECT_TRUE(obs->toPlainText().isEmpty());
    ds.next();
    EXPECT_TRUE(ativo->isChecked());

    // A value the field refuses stops the post with the field's error; the edit is kept.
    data->setFocus();
    QTest::keyClicks(data, QStringLiteral("31/02/2024"));
    try {
        // Partly typed dates raise no error while the keys go in; the text is converted at the
        // post, so the exception comes out of this call.
        ds.post();
        ADD_FAILURE() << "the post went through";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'31/02/2024' is not a valid date"));
    }
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    // The refused text is still in the control and has to go first, or the new date would join it.
    data->clear();
    QTest::keyClicks(data, QStringLiteral("29/02/2024"));
    ds.post();
    EXPECT_EQ(ds.field(u"DATA").asDate(), QDate(2024, 2, 29));

    // Cancelling shows the stored value again.
    ds.edit();
    nome->setFocus();
    QTest::keyClicks(nome, QStringLiteral("XYZ"));
    ds.cancel();
    EXPECT_EQ(nome->text(), QStringLiteral("Camara de Vereadores"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
}
