/*
 * Builds small reports in memory, runs them through buildPages and inspects the Document that
 * results: the page a text lands on, its rectangle in millimetres and the totals printed. Each
 * test takes pagedReport, attaches rows, shapes bands and groups, and then builds. Texts are
 * looked up by their exact content with findText, or with pageOf where just one copy may exist.
 * Many expected positions come from the same sum: the body starts at 30 mm, after a 10 mm margin
 * and a 20 mm header, so an element 2 mm down the first band has its top at 32.
 */
#include "platform/report/layout.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

using namespace rpt;

namespace {

// Pages of 297 mm with 10 mm margins, a 20 mm header and a 10 mm footer leave 247 mm for the body:
// with 10 mm bands, 24 of them fit on a page.
Report pagedReport()
{
    Report r;
    r.documentTitle = QStringLiteral("Teste");
    r.page.margins = QMarginsF(10, 10, 10, 10);
    r.pageHeader.height = 20;
    r.pageHeader.text("cab", {0, 0, 100, 6}, QStringLiteral("CABEÇALHO"));
    // %1 becomes the page number and %2 the number of pages, as in "Página 2 de 2", so the text on
    // the first page depends on how many pages follow.
    r.pageHeader.pageNumber("pag", {120, 0, 70, 6}, QStringLiteral("Página %1 de %2"));
    r.pageFooter.height = 10;
    r.pageFooter.text("rod", {0, 2, 100, 6}, QStringLiteral("RODAPÉ"));
    return r;
}

std::shared_ptr<MemoryRows> groupedRows(const QList<QPair<QString, int>> &groups)
{
    auto rows = std::make_shared<MemoryRows>(QStringList{"GRUPO", "DESCRICAO", "VALOR"});
    // Row i is worth i + 0,05, so n rows add up to n(n+1)/2 + 0,05n: 20 rows give 210 + 1 =
    // 211,00. Rows of one name are added next to each other and form a single group.
    for (const auto &[name, count] : groups)
        for (int i = 1; i <= count; ++i)
            rows->add({name, QStringLiteral("%1 linha %2").arg(name).arg(i), money(Money(i * 100 + 5, 2))});
    return rows;
}

void addDetail(Band &detail)
{
    detail.height = 10;
    detail.field("desc", {0, 2, 120, 6}, "DESCRICAO");
    detail.field("valor", {130, 2, 60, 6}, "VALOR", Font{}, Align::Right).withFormat("#,0.00;-#,0.00");
}

struct Found {
    int page;
    QRectF rect;
};

// Matches the whole text, so "B" finds the group title and not "B linha 1". Results run by page,
// then in drawing order, which lets callers rely on front(), back() and indexes.
std::vector<Found> findText(const Document &doc, const QString &text)
{
    std::vector<Found> out;
    for (int p = 0; p < static_cast<int>(doc.pages.size()); ++p)
        for (const DrawOp &op : doc.pages[static_cast<size_t>(p)].ops)
            if (op.kind == DrawOp::Kind::Text && op.text.text() == text) out.push_back({p, op.rect});
    return out;
}

// Returns a page index that starts at 0. A missing or repeated text is a failure by itself, and
// the -1 returned then matches no real page either.
int pageOf(const Document &doc, const QString &text)
{
    const auto found = findText(doc, text);
    if (found.size() != 1) {
        ADD_FAILURE() << text.toStdString() << " printed " << found.size() << " times";
        return -1;
    }
    return found.front().page;
}

TEST(ReportLayout, GroupKeptTogetherMovesWholeToTheNextPage)
{
    Report r = pagedReport();
    r.rows = groupedRows({{"A", 20}, {"B", 10}});
    Group &g = r.group("GRUPO");
    // This flag decides the outcome: B's header and first row need only 20 mm and would fit in the
    // 27 mm left on the first page.
    g.keepTogether = true;
    g.header.height = 10;
    g.header.field("titulo", {0, 2, 100, 6}, "GRUPO");
    g.footer.height = 10;
    g.footer.sum("total", {130, 2, 60, 6}, "VALOR").withFormat("#,0.00;-#,0.00");
    addDetail(r.detail);

    const Document doc = buildPages(r);
    ASSERT_EQ(doc.pages.size(), 2u);
    // Group A (220 mm) fits the first page; B (120 mm) would not fit the 27 mm left under it.
    EXPECT_EQ(pageOf(doc, "A linha 20"), 0);
    EXPECT_EQ(pageOf(doc, "B"), 1);
    EXPECT_EQ(pageOf(doc, "B linha 1"), 1);
    EXPECT_EQ(pageOf(doc, "B linha 10"), 1);
    EXPECT_EQ(findText(doc, "B").front().rect.top(), 32.0) << "B starts right under the page header";
    EXPECT_EQ(doc.pages[0].texts().filter("B linha").size(), 0);
}

TEST(ReportLayout, GroupHeaderRepeatsOnLaterPagesOnlyWhenAsked)
{
    for (const bool reprint : {false, true}) {
        Report r = pagedReport();
        // The 10 mm header and 23 rows take 240 of the 247 mm, so row 24 opens page 2. Its text is
        // at 30 + 2 = 32 mm, or at 42 when the header is printed again above it.
        r.rows = groupedRows({{"A", 40}});
        Group &g = r.group("GRUPO");
        g.reprintHeader = reprint;
        g.header.height = 10;
        g.header.text("cols", {0, 2, 100, 6}, QStringLiteral("CONTA CONTÁBIL"));
        addDetail(r.detail);

        const Document doc = buildPages(r);
        ASSERT_EQ(doc.pages.size(), 2u);
        const auto headers = findText(doc, QStringLiteral("CONTA CONTÁBIL"));
        ASSERT_EQ(headers.size(), reprint ? 2u : 1u) << "reprint " << reprint;
        EXPECT_EQ(headers.front().page, 0);
        if (reprint) {
            EXPECT_EQ(headers[1].page, 1);
            EXPECT_EQ(headers[1].rect.top(), 32.0);
        }
        // The rows carry on right under the page header, or under the repeated group header.
        EXPECT_EQ(findText(doc, "A linha 24").front().rect.top(), reprint ? 42.0 : 32.0);
        EXPECT_EQ(pageOf(doc, "A linha 23"), 0);
    }
}

TEST(ReportLayout, StackedSubreportsContinueAcrossPages)
{
    Report r = pagedReport();
    // The report has no rows of its own, yet the detail band is printed once and carries the
    // subreports. Its own height is 0, so they use the space alone.
    r.detail.height = 0;
    for (const QString &name : {QStringLiteral("S1"), QStringLiteral("S2")}) {
        auto sub = std::make_shared<Body>();
        sub->rows = groupedRows({{name, 20}});
        sub->title.height = 10;
        sub->title.text("t", {0, 2, 100, 6}, "Título " + name);
        addDetail(sub->detail);
        sub->summary.height = 10;
        sub->summary.text("st", {0, 2, 100, 6}, "Total " + name);
        // Each subreport adds up its own 20 rows, so both print 211,00; a sum that ran on would
        // show 422,00 for S2.
        sub->summary.sum("sv", {130, 2, 60, 6}, "VALOR").withFormat("#,0.00;-#,0.00");
        // Subreports get no position: they print one below the other in the order they are added.
        r.detail.withSubreport(sub);
    }
    const Document doc = buildPages(r);
    ASSERT_EQ(doc.pages.size(), 2u);
    // S1 takes 220 mm of the 247; S2's title and one row fill the rest of page 1.
    EXPECT_EQ(pageOf(doc, "Total S1"), 0);
    EXPECT_EQ(pageOf(doc, QStringLiteral("Título S2")), 0);
    EXPECT_EQ(pageOf(doc, "S2 linha 1"), 0);
    EXPECT_EQ(pageOf(doc, "S2 linha 2"), 1);
    EXPECT_EQ(findText(doc, "S2 linha 2").front().rect.top(), 32.0);
    EXPECT_EQ(pageOf(doc, "S2 linha 20"), 1);
    EXPECT_EQ(pageOf(doc, "Total S2"), 1);
    // 1,05 + 2,05 + ... + 20,05
    EXPECT_EQ(findText(doc, "211,00").size(), 2u);
    EXPECT_EQ(findText(doc, QStringLiteral("CABEÇALHO")).size(), 2u);
    EXPECT_EQ(findText(doc, QStringLiteral("Página 2 de 2")).size(), 1u);
}

TEST(ReportLayout, SummaryFollowsTheLastGroupFooter)
{
    Report r = pagedReport();
    r.rows = groupedRows({{"A", 3}, {"B", 2}});
    Group &g = r.group("GRUPO");
    g.footer.height = 8;
    g.footer.text("tg", {0, 1, 60, 6}, QStringLiteral("TOTAL GRUPO"));
    g.footer.sum("vg", {130, 1, 60, 6}, "VALOR").withFormat("#,0.00;-#,0.00");
    addDetail(r.detail);
    r.summary.height = 8;
    r.summary.text("tt", {0, 1, 60, 6}, QStringLiteral("TOTAL GERAL"));
    r.summary.sum("vt", {130, 1, 60, 6}, "VALOR").withFormat("#,0.00;-#,0.00");

    const Document doc = buildPages(r);
    ASSERT_EQ(doc.pages.size(), 1u);
    const auto groupTotals = findText(doc, QStringLiteral("TOTAL GRUPO"));
    ASSERT_EQ(groupTotals.size(), 2u);
    const auto summary = findText(doc, QStringLiteral("TOTAL GERAL"));
    ASSERT_EQ(summary.size(), 1u);
    // Both texts lie 1 mm down their bands, so tops that differ by the footer's 8 mm mean the
    // summary follows without a gap.
    EXPECT_DOUBLE_EQ(summary.front().rect.top(), groupTotals.back().rect.top() + 8);
    EXPECT_EQ(findText(doc, "6,15").size(), 1u);   // A: 1,05 + 2,05 + 3,05
    EXPECT_EQ(findText(doc, "3,10").size(), 1u);   // B: 1,05 + 2,05
    EXPECT_EQ(findText(doc, "9,25").size(), 1u);   // all
}

TEST(ReportLayout, EmptyReportIsOnePageWithHeaderAndFooter)
{
    Report r = pagedReport();
    // The row source exists but is empty, so neither the group header nor a detail band may print.
    r.rows = groupedRows({});
    r.group("GRUPO").header.text("h", {0, 0, 50, 6}, QStringLiteral("GRUPO:"));
    r.group("GRUPO").header.height = 10;
    addDetail(r.detail);

    const Document doc = buildPages(r);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0].texts(), (QStringList{QStringLiteral("CABEÇALHO"), QStringLiteral("Página 1 de 1"),
                                                 QStringLiteral("RODAPÉ")}));
    // The footer stays at the foot of the page however short the body is: 297 - 10 margin - 10
    // footer + 2 = 279.
    EXPECT_EQ(findText(doc, QStringLiteral("RODAPÉ")).front().rect.top(), 279.0);
}

TEST(ReportLayout, BuildingAgainGivesTheSameTotals)
{
    Report r = pagedReport();
    r.rows = groupedRows({{"A", 30}, {"B", 7}});
    Group &g = r.group("GRUPO");
    g.reprintHeader = false;
    g.header.height = 10;
    g.header.field("t", {0, 2, 30, 6}, "GRUPO");
    // A sum in the header is printed before the rows it covers, so it has to come from the whole
    // group and not from a running total.
    g.header.sum("antes", {130, 2, 60, 6}, "VALOR").withFormat("#,0.00;-#,0.00");
    g.footer.height = 10;
    g.footer.sum("depois", {130, 2, 60, 6}, "VALOR").withFormat("#,0.00;-#,0.00");
    addDetail(r.detail);
    r.summary.height = 10;
    // The callback holds its own shared pointer to the rows, so it does not depend on r to keep
    // them alive.
    auto rows = r.rows;
    r.summary.computed("perc", {130, 2, 60, 6}, [rows](const Scope &s) {
        // Both ends of the range count: rows 0 to 29 are the 30 rows of A. The quotient is rounded
        // to 0,9427 before it is multiplied by 100, which gives 94,27.
        const Money a = sumOf(*rows, "VALOR", 0, 29);
        return QVariant::fromValue(a.dividedBy(s.sum("VALOR"), 4) * Money(100, 0));
    }).withFormat("0.00%");

    const Document first = buildPages(r);
    // The second run uses the same Report, so any total or position carried over from the first
    // would show up as different text.
    const Document second = buildPages(r);
    ASSERT_EQ(first.pages.size(), second.pages.size());
    for (size_t p = 0; p < first.pages.size(); ++p) EXPECT_EQ(first.pages[p].texts(), second.pages[p].texts());
    // Group A: 1,05 + ... + 30,05 = 466,50, shown ahead of its rows and after them.
    EXPECT_EQ(findText(first, "466,50").size(), 2u);
    EXPECT_EQ(findText(first, "28,35").size(), 2u);
    EXPECT_EQ(findText(first, "94,27%").size(), 1u);   // 466,50 / 494,85
}

TEST(ReportLayout, CallbacksRestyleRowsAndCollapseHiddenRegions)
{
    Report r = pagedReport();
    r.rows = groupedRows({{"A", 2}, {"B", 1}});
    Group &g = r.group("GRUPO");
    g.footer.height = 20;
    g.footer.text("tg", {0, 0, 60, 6}, QStringLiteral("TOTAL GRUPO"));
    // The region spans 6 to 14 mm of the footer and "fim" starts right below it. With the region
    // hidden, "fim" moves up 8 mm, from 14 to 6.
    g.footer.region("regiaoA", {0, 6, 190, 8}, QColor(200, 255, 200));
    g.footer.text("soA", {0, 7, 60, 6}, QStringLiteral("SÓ NO GRUPO A")).inRegion("regiaoA");
    g.footer.text("fim", {0, 14, 60, 6}, QStringLiteral("FIM DO GRUPO"));
    // Called for each group footer with the values of that group; it passes true for A and false
    // for B.
    g.footer.beforePrint = [](BandContext &b) { b.setVisible("regiaoA", b.value("GRUPO") == QVariant("A")); };
    addDetail(r.detail);
    r.detail.beforePrint = [](BandContext &b) {
        // Assigned for each row, true or false, so one row's bold does not depend on the row
        // before.
        b.element("desc").font.bold = b.value("DESCRICAO").toString().endsWith(" 1");
    };

    const Document doc = buildPages(r);
    ASSERT_EQ(findText(doc, QStringLiteral("SÓ NO GRUPO A")).size(), 1u);
    const auto ends = findText(doc, QStringLiteral("FIM DO GRUPO"));
    const auto totals = findText(doc, QStringLiteral("TOTAL GRUPO"));
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_DOUBLE_EQ(ends[0].rect.top() - totals[0].rect.top(), 14.0);
    EXPECT_DOUBLE_EQ(ends[1].rect.top() - totals[1].rect.top(), 6.0) << "the hidden region gave up its 8 mm";
    int bold = 0;
    for (const DrawOp &op : doc.pages[0].ops)
        if (op.kind == DrawOp::Kind::Text && op.text.element == "desc") bold += op.text.font.bold ? 1 : 0;
    EXPECT_EQ(bold, 2);   // "A linha 1" and "B linha 1"
}

TEST(ReportLayout, GrowingTextPushesTheBandAndRunsOntoTheNextPage)
{
    Report r = pagedReport();
    QStringList lines;
    for (int i = 1; i <= 80; ++i) lines << QStringLiteral("Erro número %1").arg(i);
    // Inserted as the second line, which makes 81 lines in all, the number counted below.
    lines.insert(1, QString());   // an empty line is kept
    r.detail.height = 8;
    r.detail.text("memo", {0, 0, 190, 5}, lines.join("\r\n"), Font{"Tahoma", 9}).wrapping();
    // Placed at 5 mm, where the memo would end if it did not grow, so it must move down by as much
    // as the memo gains, onto the last page in the end.
    r.detail.text("depois", {0, 5, 60, 3}, QStringLiteral("DEPOIS"));

    const Document doc = buildPages(r);
    ASSERT_GE(doc.pages.size(), 2u);
    int printed = 0;
    double lastBottom = 0;
    for (const Page &p : doc.pages)
        for (const DrawOp &op : p.ops)
            if (op.text.element == "memo") {
                // A text split between pages gives one draw operation per page, each with its
                // share of the lines, so the counts are added up.
                printed += op.text.lines.size();
                // The body ends at 297 - 10 margin - 10 footer = 277 mm; the extra 0.01 allows for
                // rounding.
                EXPECT_LE(op.rect.bottom(), 277.01);
                lastBottom = op.rect.bottom();
            }
    EXPECT_EQ(printed, 81);
    const auto after = findText(doc, "DEPOIS");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after.front().page, static_cast<int>(doc.pages.size()) - 1);
    EXPECT_GE(after.front().rect.top(), lastBottom - 0.01);
}

TEST(ReportLayout, NestedGroupsBreakAtEachLevel)
{
    Report r = pagedReport();
    auto rows = std::make_shared<MemoryRows>(QStringList{"GRUPO", "TIPO", "VALOR"});
    // The values 1, 2, 4 and 8 give each set of rows its own total, so a wrong sum tells which
    // rows went in: 3 is 1 + 2 and 7 is 1 + 2 + 4.
    rows->add({1, 1, money(Money(100, 2))}).add({1, 1, money(Money(200, 2))}).add({1, 2, money(Money(400, 2))});
    rows->add({2, 2, money(Money(800, 2))});
    r.rows = rows;
    Group &outer = r.group("GRUPO");
    outer.footer.height = 6;
    outer.footer.sum("go", {0, 0, 60, 5}, "VALOR", Font{}, Align::Left).withFormat("G #,0.00");
    Group &inner = r.group("TIPO");
    inner.header.height = 6;
    inner.header.field("ti", {0, 0, 60, 5}, "TIPO");
    inner.footer.height = 6;
    inner.footer.sum("to", {0, 0, 60, 5}, "VALOR", Font{}, Align::Left).withFormat("T #,0.00");
    // The detail band has a height but no elements, so only group headers and footers leave text
    // in the body.
    r.detail.height = 6;

    const Document doc = buildPages(r);
    // Skips the two page header texts; the line below drops the footer text, which comes last.
    QStringList body = doc.pages[0].texts().mid(2);
    body.removeLast();
    // The second row of group 2 has TIPO 2 like the row before it, yet starts a new inner group.
    EXPECT_EQ(body, (QStringList{"1", "T 3,00", "2", "T 4,00", "G 7,00", "2", "T 8,00", "G 8,00"}));
}

QByteArray encoded(const char *format)
{
    // After decoding, the test expects this same size of 40 by 30.
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(0, 120, 200));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

TEST(ReportLayout, LandscapePagesAndLogosOfEachFormat)
{
    Report r = pagedReport();
    r.page.orientation = QPageLayout::Landscape;
    auto logos = std::make_shared<MemoryRows>(QStringList{"LOGO"});
    for (const char *format : {"BMP", "JPEG", "PNG"}) logos->add({encoded(format)});
    logos->add({QByteArray("not a picture")});
    logos->add({QVariant()});
    r.rows = logos;
    r.detail.height = 20;
    r.detail.imageField("logo", {0, 0, 18, 17.5}, "LOGO");

    const Document doc = buildPages(r);
    // Five rows of 20 mm need 100 mm, and a landscape body has 210 - 20 - 20 - 10 = 160. The rows
    // without a picture keep their band too.
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0].size, QSizeF(297, 210));
    int pictures = 0;
    for (const DrawOp &op : doc.pages[0].ops)
        if (op.kind == DrawOp::Kind::Image) {
            EXPECT_EQ(op.image.size(), QSize(40, 30));
            ++pictures;
        }
    EXPECT_EQ(pictures, 3) << "BMP, JPEG and PNG decode; a broken or missing blob leaves its place empty";
    // The same sum as in portrait with the shorter page: 210 - 10 - 10 + 2 = 192.
    EXPECT_EQ(findText(doc, QStringLiteral("RODAPÉ")).front().rect.top(), 192.0);
}

} // namespace
