/*
 * Drives the report viewer the way a user would, typing into its search box and clicking its
 * buttons, and checks the page, labels, message boxes and files that result. Widgets are found by
 * object name, so the names here and in the viewer have to match. The fixture's options go to the
 * viewer when showViewer constructs it, so a test sets them before that call. Message boxes end up
 * in the recorder and do not block the run.
 */
#include "platform/report/layout.h"
#include "platform/report/preview.h"
#include "report_sample.h"
#include "support/message_recorder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class ReportPreviewTest : public ::testing::Test {
protected:
    // A maximized window would not keep the fixed size that showViewer gives it.
    void SetUp() override { options_.maximized = false; }

    std::unique_ptr<rpt::ReportViewer> showViewer()
    {
        auto viewer = std::make_unique<rpt::ReportViewer>(
            rpt::buildPages(report_sample::threePageReport(QStringLiteral("Fabricante"))), options_);
        viewer->resize(1000, 800);
        viewer->show();
        // Lets the pending show and layout events run, so that positions and sizes are settled
        // before a test reads them.
        QApplication::processEvents();
        return viewer;
    }

    void searchFor(rpt::ReportViewer &viewer, const QString &text)
    {
        viewer.findChild<QLineEdit *>("searchEdit")->setText(text);
        viewer.findChild<QToolButton *>("searchButton")->click();
        QApplication::processEvents();
    }

    rpt::ViewerOptions options_;
    // As a member it outlives the viewers held in the test bodies, so a box raised while a viewer
    // closes is still recorded.
    MessageRecorder messages_;
};

TEST_F(ReportPreviewTest, SearchMarksTheHitScrollsToItAndMakesItsPageCurrent)
{
    auto viewer = showViewer();
    rpt::ReportPreview *preview = viewer->preview();
    ASSERT_EQ(preview->pageCount(), 3);
    EXPECT_EQ(preview->currentPage(), 0);
    EXPECT_EQ(preview->zoomPercent(), 100);

    searchFor(*viewer, report_sample::kPage3Amount);
    // Page indexes count from 0, while the label shown to the user counts from 1.
    EXPECT_EQ(preview->currentPage(), 2);
    EXPECT_EQ(viewer->findChild<QLabel *>("pageLabel")->text(), QStringLiteral("Página 3 de 3"));
    const rpt::TextHit hit = preview->currentHit();
    ASSERT_EQ(hit.page, 2);
    // The mark covers the amount and is inside the visible part of the pages.
    auto *view = viewer->findChild<rpt::PageView *>("pageView");
    EXPECT_EQ(view->highlight().page, 2);
    const double k = view->pxPerMm();
    // The hit's rectangle is in millimetres from the page's corner. At 4 pixels per mm, a centre
    // 100 mm across lies 400 pixels from the page's left edge; mapTo below then accounts for the
    // scrolling.
    const QPoint centre = view->pageRect(2).topLeft() + QPoint(qRound(hit.rect.center().x() * k), qRound(hit.rect.center().y() * k));
    const QWidget *viewport = viewer->findChild<QScrollArea *>("pageScroll")->viewport();
    EXPECT_TRUE(viewport->rect().contains(view->mapTo(viewport, centre)));

    // Each further search moves to the next hit, round again after the last.
    std::vector<int> pages;
    for (int i = 0; i < 4; ++i) {
        // The lower-case text finds "Página 1 de 3" and its like, so this also shows that the
        // search ignores case.
        searchFor(*viewer, QStringLiteral("página "));
        pages.push_back(preview->currentPage());
    }
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 0}));

    searchFor(*viewer, QStringLiteral("não existe no relatório"));
    // The loop above ended on page 0, and a search without a hit leaves the current page alone and
    // reports in the status label, not in a box.
    EXPECT_EQ(preview->currentPage(), 0);
    EXPECT_EQ(viewer->findChild<QLabel *>("searchStatus")->text(), QStringLiteral("Texto não encontrado"));
    EXPECT_EQ(messages_.count(), 0);
}

TEST_F(ReportPreviewTest, MailHandsThePdfToTheMailProgramOrSaysThereIsNone)
{
    options_.mailProgram = QStringLiteral("programa-de-email-inexistente");
    {
        auto viewer = showViewer();
        viewer->findChild<QToolButton *>("mailButton")->click();
    }
    ASSERT_EQ(messages_.count(), 1);
    EXPECT_EQ(messages_.messages()[0].kind, ui::MessageKind::Warning);
    EXPECT_TRUE(messages_.messages()[0].text.startsWith(QStringLiteral("Não foi encontrado um programa de e-mail")));

    // A stand-in for xdg-email that notes how it was called.
    QTemporaryDir dir;
    const QString log = dir.filePath("args.txt");
    const QString script = dir.filePath("fake-mail");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Writes one argument per line to a temporary name and renames it at the end, so the log
    // exists under its own name only when it is complete.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(log).toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    options_.mailProgram = script;
    messages_.clear();
    {
        auto viewer = showViewer();
        viewer->findChild<QToolButton *>("mailButton")->click();
    }
    EXPECT_EQ(messages_.count(), 0);
    // The script runs as a separate process and may finish after the click returns, so the test
    // waits for its log, at most 10 seconds.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(log) && t.elapsed() < 10000) QThread::msleep(20);
    QFile args(log);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList called = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    // The title contains spaces, so four lines also prove that it arrived as a single argument.
    ASSERT_EQ(called.size(), 4);
    EXPECT_EQ(called[0], "--subject");
    EXPECT_EQ(called[1], report_sample::kTitle);
    EXPECT_EQ(called[2], "--attach");
    // The viewer is already destroyed here; the attached file has to outlive it for the mail
    // program to read it.
    QFile pdf(called[3]);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << called[3].toStdString();
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST_F(ReportPreviewTest, FailedSaveLeavesNoFileAndSaysWhy)
{
    QTemporaryDir dir;
    // The folder sem-pasta does not exist, which makes both kinds of save fail.
    const QString target = dir.filePath("sem-pasta/anexo.pdf");
    auto viewer = showViewer();
    EXPECT_FALSE(viewer->saveAs(target, rpt::FileKind::Pdf));
    EXPECT_FALSE(viewer->saveAs(dir.filePath("sem-pasta/anexo.xlsx"), rpt::FileKind::Spreadsheet));
    ASSERT_EQ(messages_.count(), 2);
    EXPECT_EQ(messages_.messages()[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(messages_.messages()[0].text.startsWith(QStringLiteral("Não foi possível salvar o relatório.")));
    // Neither the missing folder nor a temporary file may have been created.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // The same viewer can still save after the failures, and the target is the sole file left in
    // the folder.
    EXPECT_TRUE(viewer->saveAs(dir.filePath("anexo.pdf"), rpt::FileKind::Pdf));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"anexo.pdf"});
}

} // namespace
