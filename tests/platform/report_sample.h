/*
 * Builds the report's data and layout entirely in code, so that tests can compare against fixed
 * texts and totals. threePageReport takes its rows from sampleRows, whose amounts come from
 * amountFor, and binds them to the bands by column name. The summary's values are computed from
 * the same rows when the report is laid out. Row counts, band heights and amounts decide the page
 * breaks and the totals, so a change to them shifts what the tests expect.
 */
#pragma once
// A three-page annex in the shape of the statutory reports: logo, entity, title, page number and a
// double rule in the page header; three account groups with captions on boxes, totals ahead of and
// after their rows; a summary with a difference and a percentage; the maker's line in the footer.

#include "platform/report/number_format.h"
#include "platform/report/report.h"

#include <QBuffer>
#include <QPainter>

namespace report_sample {

// The one amount of the third page, on the last row of the last group.
inline const QString kPage3Amount = QStringLiteral("98.765,43");
// Shares its row with kPage3Amount, which lets a test go from this text to the amount beside it.
inline const QString kPage3Account = QStringLiteral("Conta de teste final");
inline const QString kTitle = QStringLiteral("ANEXO IV - DEMONSTRATIVO DA DÍVIDA CONSOLIDADA LÍQUIDA");
inline const QString kEntity = QStringLiteral("MUNICÍPIO DE EXEMPLO");

// The image is 180 x 175 pixels for a field of 18.0 x 17.5 mm, so it fills the field without
// distortion.
inline QByteArray logoPng()
{
    QImage img(180, 175, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 90, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(10, 10, 160, 155);
    p.setBrush(QColor(240, 200, 0));
    p.drawRect(60, 50, 60, 75);
    // Painting has to be finished before the image is saved.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Works in hundredths: group 1, row 1 gives 100000 + 12345 + 67 = 112412, that is 1.124,12. The
// amount depends on nothing but group and row, so totals are the same on each run.
inline Money amountFor(int group, int row)
{
    return Money(static_cast<std::int64_t>(group) * 100000 + row * 12345 + 67, 2);
}

// Rows of the three groups: 40, 25 and 12 accounts; the last is kPage3Account.
inline std::shared_ptr<rpt::MemoryRows> sampleRows()
{
    // The values passed to add below follow this order of columns.
    auto rows = std::make_shared<rpt::MemoryRows>(QStringList{"QUADRO", "TITULO", "BALCO", "TITCO", "SALDO"});
    const QStringList titles{QStringLiteral("I - Dívida Consolidada ou Fundada"),
                             QStringLiteral("II - Disponibilidade de Caixa"),
                             QStringLiteral("IV - Outras Obrigações Não Integrantes da Dívida Consolidada")};
    // 77 rows in all, added group by group so that each QUADRO value forms one unbroken run.
    const int counts[] = {40, 25, 12};
    for (int q = 1; q <= 3; ++q) {
        for (int i = 1; i <= counts[q - 1]; ++i) {
            const bool last = q == 3 && i == counts[2];
            // Gives each account its own nine-digit code: group 1, row 1 becomes 210000001.
            rows->add({q, titles[q - 1], QStringLiteral("2%1%2").arg(q).arg(i, 7, 10, QLatin1Char('0')),
                       last ? kPage3Account : QStringLiteral("Conta %1.%2").arg(q).arg(i),
                       rpt::money(last ? Money(9876543, 2) : amountFor(q, i))});
        }
    }
    return rows;
}

// Positions and heights are in millimetres. The body needs 77 x 6 for the rows, 3 x 14 and 3 x 8
// for the group headers and footers and 14 for the summary, 542 in all. An A4 page has at most 297
// - 42 - 10 = 245 left for it, so two pages cannot hold the report.
inline rpt::Report threePageReport(const QString &maker)
{
    using namespace rpt;
    const QColor lightGreen(204, 255, 204), paleGreen(235, 255, 235);
    const QString amountFormat = QStringLiteral("#,0.00;-#,0.00");
    Report r;
    r.documentTitle = kTitle;
    auto rows = sampleRows();
    r.rows = rows;

    // Logo and entity come from one-row sources of their own, attached to their fields with
    // from(), and stay apart from the account rows.
    auto logo = std::make_shared<MemoryRows>(QStringList{"LOGO", "MOSTRA"});
    logo->add({logoPng(), QStringLiteral("S")});
    auto cliente = std::make_shared<MemoryRows>(QStringList{"CLNT1", "ENDERE", "CGC"});
    cliente->add({kEntity, QStringLiteral("Rua da Praça, 100"), QStringLiteral("12.345.678/0001-90")});

    r.pageHeader.height = 42;
    r.pageHeader.imageField("logo", {4.75, 4.75, 18.0, 17.5}, "LOGO").from(logo);
    r.pageHeader.field("lblEntidade", {24, 4.75, 150, 6}, "CLNT1", arial(12, true)).from(cliente);
    r.pageHeader.field("endereco", {24, 10.5, 150, 5}, "ENDERE", arial(10, true)).from(cliente);
    r.pageHeader.field("cnpj", {24, 15.5, 150, 5}, "CGC", arial(10, true)).from(cliente);
    r.pageHeader.text("titulo", {24, 23, 160, 6}, kTitle, arial(12, true));
    // %1 takes the page number and %2 the number of pages, which is known only after the whole
    // report is laid out.
    r.pageHeader.pageNumber("pagina", {140, 31, 57, 4}, QStringLiteral("Página %1 de %2"), arial(8));
    r.pageHeader.doubleRule("regua", 0, 38, 197.3);

    Group &g = r.group("QUADRO");
    g.reprintHeader = false;
    g.header.height = 14;
    g.header.box("capBox", {0, 0, 197.3, 6}, lightGreen);
    g.header.text("capConta", {1, 0.8, 33, 5}, QStringLiteral("CONTA CONTÁBIL"), arial(10, true));
    g.header.text("capDesc", {36, 0.8, 100, 5}, QStringLiteral("DESCRIÇÃO"), arial(10, true));
    g.header.text("capValor", {150, 0.8, 46, 5}, QStringLiteral("VALOR CONTÁBIL"), arial(10, true), Align::Right);
    g.header.box("grpBox", {0, 7, 197.3, 6}, paleGreen);
    g.header.text("grpLbl", {1, 7.8, 20, 5}, QStringLiteral("GRUPO: "), arial(10, true));
    g.header.field("grpTit", {21, 7.8, 120, 5}, "TITULO", arial(10, true));
    // Stands ahead of the rows it adds up, so the total has to be found before those rows are
    // placed. The footer shows the same sum.
    g.header.sum("grpAntes", {150, 7.8, 46, 5}, "SALDO", arial(10, true)).withFormat(amountFormat);

    r.detail.height = 6;
    r.detail.field("balco", {1, 0.5, 33, 5}, "BALCO", arial(10));
    r.detail.field("titco", {36, 0.5, 110, 5}, "TITCO", arial(10));
    r.detail.field("saldo", {150, 0.5, 46, 5}, "SALDO", arial(10), Align::Right).withFormat(amountFormat);

    g.footer.height = 8;
    g.footer.box("totBox", {0, 0.5, 197.3, 6}, paleGreen);
    g.footer.text("totLbl", {1, 1.3, 34, 5}, QStringLiteral("TOTAL GRUPO: "), arial(10, true));
    g.footer.field("totTit", {36, 1.3, 110, 5}, "TITULO", arial(10, true));
    g.footer.sum("totValor", {150, 1.3, 46, 5}, "SALDO", arial(10, true)).withFormat(amountFormat);

    // Captures the shared pointer by value, so the rows stay alive inside the report's functions
    // after this one returns. Each SALDO must convert to Money, because the result of toMoney is
    // dereferenced unchecked.
    auto groupSum = [rows](int quadro) {
        Money total(0, 2);
        for (int i = 0; i < rows->rowCount(); ++i)
            if (rows->value(i, "QUADRO").toInt() == quadro) total += *toMoney(rows->value(i, "SALDO"));
        return total;
    };
    r.summary.height = 14;
    r.summary.box("difBox", {0, 1, 197.3, 6}, lightGreen);
    r.summary.text("difLbl", {1, 1.8, 100, 5}, QStringLiteral("TOTAL III = I - II"), arial(10, true));
    // Group 1 less group 2: 141.255,80 - 90.138,00 = 51.117,80.
    r.summary.computed("vTotalGeral", {150, 1.8, 46, 5}, [groupSum](const Scope &) {
        return money(groupSum(1) - groupSum(2));
    }, arial(10, true)).withFormat(amountFormat);
    r.summary.text("percLbl", {1, 8, 100, 5}, QStringLiteral("Percentual do grupo IV sobre o total"), arial(10));
    // Six decimals are kept before multiplying by 100: 139.920,50 / 371.314,30 is about 0,3768 and
    // prints as 37,68%. With two decimals it would come out as 38.
    r.summary.computed("vPerc", {150, 8, 46, 5}, [groupSum](const Scope &s) {
        return money(groupSum(3).dividedBy(s.sum("SALDO"), 6) * Money(100, 0));
    }, arial(10)).withFormat(QStringLiteral("0.00%"));

    r.pageFooter.height = 10;
    r.pageFooter.hline("rodLinha", 0, 1, 197.3);
    r.pageFooter.text("fabricante", {0, 3, 120, 5}, maker, arial(10));
    return r;
}

} // namespace report_sample
