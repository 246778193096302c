/*
 * Runs ImprimeRelatorio on small in-memory reports and checks the preview it opens and how it
 * holds the controls bound to the rows. The call blocks while the preview is open, so
 * printAndClose queues its inspection beforehand; that code runs in the preview's event loop,
 * copies what it sees and clicks the close button. The rows object is shared by test and report,
 * which lets its counters be read during and after the call. Output settings live in one object
 * shared by the tests, so a test that changes them puts them back.
 */
#include "core/imprime_relatorio.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Rows that note whether the controls bound to them are held still.
class WatchedRows : public rpt::MemoryRows {
public:
    using rpt::MemoryRows::MemoryRows;
    // Only counts, without calling the base class. The method is const, hence the mutable
    // counters.
    void disableControls() const override { ++disabled; }
    void enableControls() const override { ++enabled; }
    mutable int disabled = 0;
    mutable int enabled = 0;
};

// The maker name is read while the report is being built, so a test that wants another name
// assigns it before calling this.
rpt::Report smallReport(std::shared_ptr<WatchedRows> rows)
{
    rpt::Report r;
    r.documentTitle = QStringLiteral("Relação de contas");
    r.rows = rows;
    r.pageHeader.height = 15;
    r.pageHeader.text("titulo", {0, 2, 150, 6}, QStringLiteral("RELAÇÃO DE CONTAS"), rpt::arial(12, true));
    r.pageFooter.height = 8;
    r.pageFooter.text("rodape", {0, 1, 100, 5}, ConfiguracaoRelatorios().makerName);
    r.detail.height = 6;
    r.detail.field("conta", {0, 0.5, 100, 5}, "CONTA");
    return r;
}

// Copied out of the viewer while it is open. If no visible viewer turns up, shown stays false and
// the other members keep their defaults.
struct Seen {
    bool shown = false;
    rpt::ViewerOptions options;
    int pages = 0;
    QStringList firstPageTexts;
    int disabledWhileShown = 0;
    int enabledWhileShown = 0;
    bool searchShown = false;
};

// Runs ImprimeRelatorio, looks at its preview from inside its event loop and closes it.
Seen printAndClose(rpt::Report &report, const WatchedRows &rows)
{
    Seen seen;
    // Queued before the blocking call, so it first runs once an event loop is turning. Capturing
    // by reference works because ImprimeRelatorio returns within this function.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *viewer = qobject_cast<rpt::ReportViewer *>(w);
            if (!viewer || !viewer->isVisible()) continue;
            seen.shown = true;
            seen.options = viewer->options();
            seen.pages = viewer->preview()->pageCount();
            seen.firstPageTexts = viewer->preview()->document().pages.front().texts();
            seen.searchShown = !viewer->findChild<QLineEdit *>("searchEdit")->isHidden();
            // Read before the click below, since closing the preview is what raises the enabled
            // count.
            seen.disabledWhileShown = rows.disabled;
            seen.enabledWhileShown = rows.enabled;
            viewer->findChild<QToolButton *>("closeButton")->click();
        }
    });
    // Never leave a test waiting on the preview, whatever happened above.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *viewer = qobject_cast<rpt::ReportViewer *>(w)) viewer->reject();
    });
    // The guard is a local, so returning earlier destroys it and cancels the ten-second timeout.
    guard.start(10000);
    ImprimeRelatorio(report);
    return seen;
}

TEST(ImprimeRelatorio, ShowsTheStandardPreviewWithTheRowsControlsHeldStill)
{
    ConfiguracaoRelatorios().makerName = QStringLiteral("Fabricante do Sistema");
    auto rows = std::make_shared<WatchedRows>(QStringList{"CONTA"});
    rows->add({QStringLiteral("1.1.1")}).add({QStringLiteral("1.1.2")});
    rpt::Report report = smallReport(rows);

    const Seen seen = printAndClose(report, *rows);
    // Stops here when no preview was found, as the checks below would only compare defaults.
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.options.continuous);
    EXPECT_EQ(seen.options.zoomPercent, 100);
    EXPECT_TRUE(seen.options.searchVisible);
    EXPECT_TRUE(seen.searchShown);
    EXPECT_EQ(seen.options.defaultFile, rpt::FileKind::Pdf);
    EXPECT_TRUE(seen.options.openSpreadsheetAfterExport);
    EXPECT_TRUE(seen.options.mailEnabled);
    EXPECT_EQ(seen.options.settings.makerName, QStringLiteral("Fabricante do Sistema"));
    EXPECT_EQ(seen.options.settings.spreadsheetApplication, QStringLiteral("VURM 8.0"));
    // Header 15, two detail rows of 6 and footer 8 take 35 units of height, which fits on one
    // page.
    EXPECT_EQ(seen.pages, 1);
    EXPECT_TRUE(seen.firstPageTexts.contains("1.1.2"));
    EXPECT_EQ(seen.disabledWhileShown, 1);
    EXPECT_EQ(seen.enabledWhileShown, 0);
    EXPECT_EQ(rows->enabled, 1) << "the controls follow the rows again once the preview is closed";
    // Back to default settings, so the maker name does not carry over into later tests.
    ConfiguracaoRelatorios() = rpt::OutputSettings{};
}

TEST(ImprimeRelatorio, NoDataShowsABlankPageAndLeavesTheControlsAlone)
{
    auto rows = std::make_shared<WatchedRows>(QStringList{"CONTA"});
    rpt::Report report = smallReport(rows);

    const Seen seen = printAndClose(report, *rows);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.pages, 1);
    // Just the header and footer texts: without rows, the detail band prints nothing.
    EXPECT_EQ(seen.firstPageTexts, (QStringList{QStringLiteral("RELAÇÃO DE CONTAS"), ConfiguracaoRelatorios().makerName}));
    EXPECT_EQ(rows->disabled, 0);
    EXPECT_EQ(rows->enabled, 0);
}

TEST(ImprimeRelatorio, EngineErrorsReachTheCallerWithTheControlsFreedAgain)
{
    auto rows = std::make_shared<WatchedRows>(QStringList{"CONTA"});
    rows->add({QStringLiteral("1.1.1")});
    rpt::Report report = smallReport(rows);
    // The rows have only the column CONTA, so a field bound to SALDO makes the run fail.
    report.detail.field("inexistente", {100, 0.5, 50, 5}, "SALDO");

    EXPECT_THROW(ImprimeRelatorio(report), rpt::ReportError);
    // One disable matched by one enable: the exception must not leave the controls held.
    EXPECT_EQ(rows->disabled, 1);
    EXPECT_EQ(rows->enabled, 1);
    for (QWidget *w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<rpt::ReportViewer *>(w), nullptr);
}

} // namespace
