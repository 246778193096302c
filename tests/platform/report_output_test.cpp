/*
 * Writes one laid-out sample report as a PDF, as a spreadsheet and through a printer, and judges
 * the results with outside tools instead of the code that wrote them. The fixture lays the report
 * out afresh for each test; a test writes a file into the temporary folder, hands it to run() and
 * looks for expected text in the tool's output. Spreadsheet cells are reached through readCells,
 * which maps cell references to texts. The expected amounts follow from report_sample.h and have
 * to change together with it.
 */
#include "platform/report/layout.h"
#include "platform/report/render.h"
#include "platform/report/xlsx_export.h"
#include "report_sample.h"

#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Goes unescaped into a regular expression and into expected XML below, so a new value must have
// no characters special to either.
const QString kMaker = QStringLiteral("Fabricante Teste Ltda");

struct Output {
    // Stays -1 when the tool is missing, so a check for exit code 0 fails as well.
    int code = -1;
    QString out;
};

// Standard output is read as UTF-8; standard error is not returned. ADD_FAILURE does not stop the
// test, so after a missing tool the caller goes on with empty output.
Output run(const QString &program, const QStringList &args)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is not installed (scripts/setup installs it)";
        return {};
    }
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

class ReportOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        doc_ = rpt::buildPages(report_sample::threePageReport(kMaker));
        // A fatal failure here keeps the test body from running; the bodies rely on page 3 being
        // the last.
        ASSERT_EQ(doc_.pages.size(), 3u);
    }
    QString path(const QString &name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    rpt::Document doc_;
};

TEST_F(ReportOutput, PdfIsPdfA1bWithEmbeddedFontsAndTheReportTexts)
{
    const QString pdf = path("anexo.pdf");
    rpt::writePdf(doc_, pdf, kMaker);

    const Output info = run("pdfinfo", {"-meta", pdf});
    ASSERT_EQ(info.code, 0);
    // The dots match the quote characters around the value, whichever kind the writer uses.
    EXPECT_TRUE(info.out.contains(QRegularExpression("pdfaid:part=.1.")));
    EXPECT_TRUE(info.out.contains(QRegularExpression("pdfaid:conformance=.B.")));
    EXPECT_TRUE(info.out.contains("xmp:CreatorTool=\"" + kMaker + "\"")) << info.out.toStdString();
    const Output plain = run("pdfinfo", {pdf});
    EXPECT_TRUE(plain.out.contains(QRegularExpression("Pages:\\s+3\\n")));
    EXPECT_TRUE(plain.out.contains(QRegularExpression("Creator:\\s+" + kMaker)));
    // Upright A4 in points, with or without decimals in the width.
    EXPECT_TRUE(plain.out.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842")));

    const Output fonts = run("pdffonts", {pdf});
    ASSERT_EQ(fonts.code, 0);
    // pdffonts prints two heading lines ahead of the first font.
    const QStringList lines = fonts.out.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty());
    // Font names and types can contain spaces, so the columns are matched from the line's end:
    // embedded, subset, unicode, then the two numbers of the object ID.
    static const QRegularExpression flags("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$");
    for (const QString &line : lines) {
        const auto m = flags.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_EQ(m.captured(1), "yes") << "not embedded: " << line.toStdString();
    }
    EXPECT_TRUE(fonts.out.contains("LiberationSans-Bold")) << fonts.out.toStdString();

    const Output all = run("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    // The group sums are 141.255,80, 90.138,00 and 139.920,50. The summary shows 141.255,80 -
    // 90.138,00 = 51.117,80 and 139.920,50 / 371.314,30 = 37,68%.
    for (const QString &expected : {report_sample::kTitle, report_sample::kEntity, kMaker,
                                    QStringLiteral("TOTAL GRUPO:"), QStringLiteral("141.255,80"),
                                    QStringLiteral("90.138,00"), QStringLiteral("139.920,50"),
                                    QStringLiteral("51.117,80"), QStringLiteral("37,68%")})
        EXPECT_TRUE(all.out.contains(expected)) << expected.toStdString();
    const Output third = run("pdftotext", {"-enc", "UTF-8", "-f", "3", "-l", "3", pdf, "-"});
    EXPECT_TRUE(third.out.contains(report_sample::kPage3Amount));
    EXPECT_TRUE(third.out.contains(QStringLiteral("Página 3 de 3")));
}

// Cells of the first worksheet by reference ("C41"), shared strings resolved.
QMap<QString, QString> readCells(const QString &xlsx)
{
    // Kept in file order, because a cell refers to a shared string by its position, counted from
    // 0.
    QStringList strings;
    static const QRegularExpression si("<si>(.*?)</si>");
    static const QRegularExpression t("<t[^>]*>(.*?)</t>");
    for (auto it = si.globalMatch(run("unzip", {"-p", xlsx, "xl/sharedStrings.xml"}).out); it.hasNext();) {
        QString s;
        // A string with mixed formatting is split over several t elements, which are joined here.
        for (auto jt = t.globalMatch(it.next().captured(1)); jt.hasNext();) s += jt.next().captured(1);
        // &amp; has to go last: replaced first, an escaped &amp;lt; would end as a less-than sign
        // instead of the text &lt;.
        s.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        strings << s;
    }
    QMap<QString, QString> cells;
    static const QRegularExpression c("<c r=\"([A-Z]+[0-9]+)\"([^>]*)>(.*?)</c>");
    static const QRegularExpression v("<v>(.*?)</v>");
    for (auto it = c.globalMatch(run("unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"}).out); it.hasNext();) {
        const auto m = it.next();
        const QString value = v.match(m.captured(3)).captured(1);
        // With t="s" the value is an index into the shared strings; otherwise it is the content
        // itself, such as 98765.43.
        cells[m.captured(1)] = m.captured(2).contains("t=\"s\"") ? strings.value(value.toInt()) : value;
    }
    return cells;
}

// Looks for the whole cell text and returns an empty string if no cell has it. For a repeated text
// the reference that sorts first as text wins, so C10 comes before C9.
QString cellOf(const QMap<QString, QString> &cells, const QString &text)
{
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        if (it.value() == text) return it.key();
    return QString();
}

// Takes what stands before the first digit: "C41" gives "C" here and "41" in rowOf.
QString columnOf(const QString &ref) { return ref.section(QRegularExpression("[0-9]"), 0, 0); }
QString rowOf(const QString &ref) { return ref.mid(columnOf(ref).size()); }

TEST_F(ReportOutput, SpreadsheetPlacesTextsAndAmountsInCells)
{
    const QString xlsx = path("anexo.xlsx");
    rpt::SpreadsheetOptions o;
    o.author = kMaker;
    rpt::writeXlsx(doc_, xlsx, o);

    EXPECT_EQ(run("unzip", {"-tq", xlsx}).code, 0);
    const QMap<QString, QString> cells = readCells(xlsx);
    ASSERT_FALSE(cells.isEmpty());
    EXPECT_FALSE(cellOf(cells, report_sample::kTitle).isEmpty());
    EXPECT_FALSE(cellOf(cells, QStringLiteral("Página 3 de 3")).isEmpty());

    // The last account of page 3: its amount is a number in the amounts' column, in its row.
    const QString account = cellOf(cells, report_sample::kPage3Account);
    ASSERT_FALSE(account.isEmpty());
    // The caption is repeated for each group, but just its column matters here.
    const QString valueColumn = columnOf(cellOf(cells, QStringLiteral("VALOR CONTÁBIL")));
    ASSERT_FALSE(valueColumn.isEmpty());
    const QString amount = valueColumn + rowOf(account);
    EXPECT_DOUBLE_EQ(cells.value(amount).toDouble(), 98765.43) << amount.toStdString();
    EXPECT_EQ(columnOf(account), columnOf(cellOf(cells, QStringLiteral("DESCRIÇÃO"))));
    // Compared as text, which follows the sheet's order as long as both columns have the same
    // number of letters.
    EXPECT_LT(columnOf(cellOf(cells, QStringLiteral("CONTA CONTÁBIL"))), columnOf(account));

    const QString styles = run("unzip", {"-p", xlsx, "xl/styles.xml"}).out;
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.00;-#,##0.00\"")) << styles.toStdString();
    // The file is read as raw XML, so the quotes around the percent sign appear as &quot;.
    EXPECT_TRUE(styles.contains("formatCode=\"0.00&quot;%&quot;\""));
    const QString app = run("unzip", {"-p", xlsx, "docProps/app.xml"}).out;
    EXPECT_TRUE(app.contains("<Application>VURM 8.0</Application>")) << app.toStdString();
    EXPECT_TRUE(app.contains("<Company>" + kMaker + "</Company>"));
    EXPECT_TRUE(run("unzip", {"-p", xlsx, "docProps/core.xml"}).out.contains("<dc:creator>" + kMaker));
    EXPECT_TRUE(run("unzip", {"-l", xlsx}).out.contains("xl/media/image1.png")) << "the logo is exported";
}

TEST_F(ReportOutput, PrinterGetsThePagesOfItsRange)
{
    const QString pdf = path("impresso.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Pages count from 1 and both ends are included, hence two pages in the result.
    printer.setFromTo(2, 3);
    rpt::printDocument(doc_, printer);

    EXPECT_TRUE(run("pdfinfo", {pdf}).out.contains(QRegularExpression("Pages:\\s+2\\n")));
    const QString first = run("pdftotext", {"-enc", "UTF-8", "-f", "1", "-l", "1", pdf, "-"}).out;
    // The printed page keeps its number within the whole document, although it is the first sheet.
    EXPECT_TRUE(first.contains(QStringLiteral("Página 2 de 3")));
    EXPECT_TRUE(run("pdftotext", {"-enc", "UTF-8", "-f", "2", "-l", "2", pdf, "-"}).out.contains(report_sample::kPage3Amount));
}

TEST(ReportXlsxFormat, ReportFormatsBecomeExcelFormats)
{
    EXPECT_EQ(rpt::excelNumberFormat("#,0.00;-#,0.00"), "#,##0.00;-#,##0.00");
    EXPECT_EQ(rpt::excelNumberFormat("0.00;-0.00"), "0.00;-0.00");
    // An unquoted percent sign makes Excel multiply by 100, and the report's percentages are
    // already multiplied; the quotes make it plain text.
    EXPECT_EQ(rpt::excelNumberFormat("0.00%"), "0.00\"%\"");
}

} // namespace
