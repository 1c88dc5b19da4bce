// The built help files and the viewer, offscreen: every topic number of the
// table has its page in the help file of its program, links between pages
// resolve, the viewer opens at the topic asked for, goes back and forward,
// finds pages by keyword and by a word of their text, F1 and Help buttons
// find their topic, and a missing or broken help file is reported, not shown.

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHelpEngine>
#include <QHelpEngineCore>
#include <QHelpIndexWidget>
#include <QHelpSearchEngine>
#include <QHelpSearchResult>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <set>

#include "suite_help/help.h"
#include "suite_help/help_viewer.h"
#include "suite_help/topics.h"
#include "test_home.h"

using namespace suite_help;

namespace {

// The macro holds book names separated by commas; empty parts are skipped, so a trailing comma
// does not add an empty name.
QStringList bookNames() { return QString(SUITE_HELP_BOOKS).split(',', Qt::SkipEmptyParts); }

// For the book "Vantor32" this gives <SUITE_HELP_DIR>/Vantor32.qch.
QString helpFileOf(const QString& book) { return QString(SUITE_HELP_DIR) + "/" + book + ".qch"; }

// A help engine over one help file in a collection of the test's own.
struct Reader {
    // Declared before engine, so the folder exists when the engine is built from its path and is
    // removed only after the engine is gone.
    QTemporaryDir dir;
    // The collection lives in the temporary folder, so a Reader never touches any other
    // collection.
    QHelpEngineCore engine{dir.path() + "/test.qhc"};
    // Stays empty when setup or registration fails; the tests read an empty value as "this help
    // file could not be opened".
    QString ns;

    // setReadOnly(false) lets the engine create and write its collection file, which registering a
    // help file needs.
    explicit Reader(const QString& helpFile)
    {
        engine.setReadOnly(false);
        if (engine.setupData() && engine.registerDocumentation(helpFile))
            ns = QHelpEngineCore::namespaceName(helpFile);
    }
    QUrl url(const QString& page) const { return QUrl("qthelp://" + ns + "/help/" + page); }
    // fileData gives empty bytes for an address that the help file does not hold; the tests use
    // that to spot missing pages.
    QByteArray data(const QUrl& url) const { return engine.fileData(url); }
};

// The page name is copied by its length from data() and size(), not read up to a terminating null,
// then ".html" is added.
QString pageOf(const Topic& t) { return QString::fromUtf8(t.page.data(), static_cast<int>(t.page.size())) + ".html"; }

// The title is the book name plus " Help", contents is the topic number used as the contents page,
// and an empty indexDir is passed on as it is.
std::unique_ptr<Help> makeHelp(const QString& book, int contents, const QString& indexDir = {})
{
    return std::make_unique<Help>(HelpSetup{helpFileOf(book), book + " Help", contents, indexDir});
}

}  // namespace

class HelpTest : public QObject {
    Q_OBJECT

private slots:
    // Each test function gets its own ScopedTestHome, made here and reset in cleanup, so none
    // outlives the test that made it.
    void init() { m_home = std::make_unique<testkit::ScopedTestHome>(); }
    void cleanup() { m_home.reset(); }

    // Every book is opened before any topic is checked, so a help file that cannot be read fails
    // once, by its own path.
    void everyTopicHasItsPage()
    {
        QVERIFY(!bookNames().isEmpty());
        std::set<int> numbers;
        std::map<QString, std::unique_ptr<Reader>> readers;
        for (const QString& book : bookNames()) {
            readers[book] = std::make_unique<Reader>(helpFileOf(book));
            QVERIFY2(!readers[book]->ns.isEmpty(), qPrintable(helpFileOf(book)));
        }
        for (const Topic& t : topicTable()) {
            // insert(...).second is false for a number seen before, which fails the row as "topic
            // N twice"; the && stops a number that is not positive before it is inserted.
            QVERIFY2(t.number > 0 && numbers.insert(t.number).second, qPrintable(QString("topic %1 twice").arg(t.number)));
            const QString book = QString::fromUtf8(t.book.data(), static_cast<int>(t.book.size()));
            // A topic of a program whose help is not built yet fails here too.
            const QStringList in = book.isEmpty() ? bookNames() : QStringList{book};
            for (const QString& b : in) {
                // count is checked before readers[b], because operator[] would insert an empty
                // pointer for an unknown book and the next line would dereference it.
                QVERIFY2(readers.count(b), qPrintable(QString("topic %1: no help file %2").arg(t.number).arg(b)));
                QVERIFY2(!readers[b]->data(readers[b]->url(pageOf(t))).isEmpty(),
                         qPrintable(QString("topic %1: %2 is not in %3.qch").arg(t.number).arg(pageOf(t), b)));
            }
        }
    }

    void linksBetweenPagesResolve()
    {
        // Static, so both patterns are compiled once. They only catch the attribute written right
        // after the tag name and in double quotes.
        static const QRegularExpression href("<a href=\"([^\"]+)\"");
        static const QRegularExpression img("<img src=\"([^\"]+)\"");
        for (const QString& book : bookNames()) {
            Reader r(helpFileOf(book));
            // No filter attributes, only the "html" extension, so every page of the namespace is
            // listed; more than three rules out a help file that is nearly empty passing with
            // nothing to check.
            const QList<QUrl> pages = r.engine.files(r.ns, QStringList(), "html");
            QVERIFY(pages.size() > 3);
            for (const QUrl& page : pages) {
                const QString html = QString::fromUtf8(r.data(page));
                for (const QRegularExpression* re : {&href, &img}) {
                    for (auto it = re->globalMatch(html); it.hasNext();) {
                        const QUrl link = page.resolved(QUrl(it.next().captured(1)));
                        if (link.scheme() == "https" || link.scheme() == "http" || link.scheme() == "mailto")
                            continue;
                        // The fragment is removed because fileData looks up whole files; the
                        // anchor is checked separately below.
                        const QByteArray target = r.data(link.adjusted(QUrl::RemoveFragment));
                        QVERIFY2(!target.isEmpty(), qPrintable(page.toString() + " -> " + link.toString()));
                        if (!link.fragment().isEmpty())
                            QVERIFY2(target.contains(("name=\"" + link.fragment() + "\"").toUtf8()),
                                     qPrintable(page.toString() + " -> " + link.toString()));
                    }
                }
            }
        }
    }

    // Rows give the command, the expected page below the help folder and the expected viewer tab.
    // "howto" leads to using-help.html at the top of the folder rather than under vantor32, and an
    // unknown number falls back to the contents page.
    void commandsOpenTheirTopic_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("tab");
        QTest::newRow("topic") << "topic" << "vantor32/main-window.html" << int(HelpViewer::Tab::Contents);
        QTest::newRow("contents") << "contents" << "vantor32/contents.html" << int(HelpViewer::Tab::Contents);
        QTest::newRow("index") << "index" << "vantor32/contents.html" << int(HelpViewer::Tab::Index);
        QTest::newRow("search") << "search" << "vantor32/contents.html" << int(HelpViewer::Tab::Search);
        QTest::newRow("how to use help") << "howto" << "using-help.html" << int(HelpViewer::Tab::Contents);
        QTest::newRow("unknown number: the contents") << "unknown" << "vantor32/contents.html" << int(HelpViewer::Tab::Contents);
    }
    void commandsOpenTheirTopic()
    {
        QFETCH(QString, command);
        QFETCH(QString, page);
        QFETCH(int, tab);
        // kContents is the page that the contents, index and search commands and an unknown topic
        // all open.
        auto help = makeHelp("Vantor32", topic::vantor32::kContents);
        bool shown = false;
        if (command == "topic")
            shown = help->showTopic(topic::vantor32::kMainWindow);
        else if (command == "contents")
            shown = help->showContents();
        else if (command == "index")
            shown = help->showIndex();
        else if (command == "search")
            shown = help->showSearch();
        else if (command == "howto")
            shown = help->showHowToUse();
        else
            shown = help->showTopic(99999);
        QVERIFY(shown);
        HelpViewer* viewer = help->viewer();
        QVERIFY(viewer && viewer->isVisible());
        // Only the end of the path is compared, since the host part is the help file's namespace.
        QVERIFY2(viewer->currentUrl().path().endsWith("/help/" + page), qPrintable(viewer->currentUrl().toString()));
        QVERIFY(!viewer->pageTitle().isEmpty());
        // Rules out the right address showing a "Page not found" text instead of the page.
        QVERIFY(!viewer->browser()->toPlainText().contains("Page not found"));
        QCOMPARE(int(viewer->currentTab()), tab);
    }

    // The first topic shown has no history, so Back starts disabled; the second showTopic adds a
    // step to go back to. Home leads to the contents topic given to makeHelp.
    void backForwardAndHome()
    {
        auto help = makeHelp("WendryDemo", topic::wendry::kContents);
        QVERIFY(help->showTopic(topic::wendry::kGauges));
        HelpViewer* v = help->viewer();
        QVERIFY(!v->backAction()->isEnabled());
        QVERIFY(help->showTopic(topic::wendry::kGraph));
        QVERIFY(v->backAction()->isEnabled());
        v->backAction()->trigger();
        QVERIFY(v->currentUrl().path().endsWith("wendrydemo/gauges.html"));
        QVERIFY(v->forwardAction()->isEnabled());
        v->forwardAction()->trigger();
        QVERIFY(v->currentUrl().path().endsWith("wendrydemo/graph.html"));
        v->homeAction()->trigger();
        QVERIFY(v->currentUrl().path().endsWith("wendrydemo/contents.html"));
        // A link on the page is followed inside the viewer.
        v->browser()->setSource(v->currentUrl().resolved(QUrl("text-output.html")));
        QVERIFY(v->pageTitle().contains("Text"));
    }

    void indexFindsKeyword()
    {
        auto help = makeHelp("Vantor32", topic::vantor32::kContents);
        QVERIFY(help->showIndex());
        HelpViewer* v = help->viewer();
        // The index model fills in the background; up to 10 s are allowed before any rows appear.
        QVERIFY(QTest::qWaitFor([v] { return v->index()->model()->rowCount() > 0; }, 10000));
        v->indexFilter()->setText("How to Use Help");
        // The filter text only selects an entry once the model has matched it, so the test waits
        // for a valid current index before pressing Return.
        QVERIFY(QTest::qWaitFor([v] { return v->index()->currentIndex().isValid(); }, 5000));
        emit v->indexFilter()->returnPressed();
        QVERIFY2(v->currentUrl().path().endsWith("using-help.html"), qPrintable(v->currentUrl().toString()));
    }

    // Rows give a book, a word from one page's text and that page. The case of the word differs
    // from the page in the rows named for it, so the search is expected to ignore letter case.
    void searchFindsPageByWordOfItsText_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("page");
        QTest::newRow("Vantor32, serial group") << "Vantor32" << "dialout" << "getting-started.html";
        QTest::newRow("WendryDemo, Corvane") << "WendryDemo" << "Corvane" << "wendrydemo/gauges.html";
        QTest::newRow("WendryDemo, any letter case") << "WendryDemo" << "upright" << "wendrydemo/gauges.html";
        QTest::newRow("MirrakDemo, milligauss") << "MirrakDemo" << "milliGauss" << "mirrakdemo/compass.html";
    }
    void searchFindsPageByWordOfItsText()
    {
        QFETCH(QString, book);
        QFETCH(QString, word);
        QFETCH(QString, page);
        // A contents topic of 0: searching does not depend on which page counts as the contents.
        auto help = makeHelp(book, 0);
        QVERIFY(help->showSearch());
        QVERIFY(help->waitForSearchIndex(30000));
        QHelpSearchEngine* search = help->engine()->searchEngine();
        // The spy is made before search() starts, so a finish signal sent during the call is still
        // counted.
        QSignalSpy done(search, &QHelpSearchEngine::searchingFinished);
        help->viewer()->search(word);
        QVERIFY(done.wait(10000));
        QStringList found;
        // Every result from 0 up to the count is read, and only path ends are compared, as in the
        // other tests.
        for (const QHelpSearchResult& r : search->searchResults(0, search->searchResultCount()))
            found << r.url().path();
        QVERIFY2(std::any_of(found.begin(), found.end(), [&](const QString& p) { return p.endsWith("/help/" + page); }),
                 qPrintable(found.join(", ")));

        // The next start of the program finds the index it left.
        help.reset();
        // The first Help is destroyed before the second one is made, so the two never use the
        // index at the same time.
        help = makeHelp(book, 0);
        QVERIFY(help->showSearch());
        QVERIFY(help->waitForSearchIndex(30000));
        search = help->engine()->searchEngine();
        QSignalSpy again(search, &QHelpSearchEngine::searchingFinished);
        help->viewer()->search(word);
        QVERIFY(again.wait(10000));
        QVERIFY(search->searchResultCount() > 0);
    }

    // contextId takes the number of the nearest widget with one set: the field inside page gets
    // page's kTuneTilt, the button placed directly in window gets window's kLiveDisplay, and a
    // null widget gives 0.
    void contextIdsAndF1()
    {
        auto help = makeHelp("Vantor32", topic::vantor32::kContents);
        QWidget window;
        setContextId(&window, topic::vantor32::kLiveDisplay);
        auto* page = new QWidget(&window);
        setContextId(page, topic::vantor32::kTuneTilt);
        auto* field = new QLineEdit(page);
        auto* button = new QPushButton("Help", &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        layout->addWidget(button);
        QCOMPARE(contextId(field), topic::vantor32::kTuneTilt);
        QCOMPARE(contextId(button), topic::vantor32::kLiveDisplay);
        QCOMPARE(contextId(nullptr), 0);

        window.show();
        // The window must be active for the focused field to receive the F1 key click.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F1);
        QVERIFY(help->viewer() && help->viewer()->isVisible());
        QVERIFY(help->viewer()->currentUrl().path().endsWith("vantor32/tune-tilt.html"));

        QVERIFY(showContextHelp(button));
        QVERIFY(help->viewer()->currentUrl().path().endsWith("vantor32/live-display.html"));
    }

    // exec() runs the dialog's own event loop; the zero-delay timer fires inside it, so F1 is
    // pressed while the dialog is modal. The lambda closes the viewer and accepts the dialog,
    // which ends exec(), and viewerUsable carries the result out to be checked afterwards.
    void f1InsideModalDialog()
    {
        auto help = makeHelp("Vantor32", topic::vantor32::kContents);
        QDialog dialog;
        setContextId(&dialog, topic::vantor32::kCommunicationDetails);
        bool viewerUsable = false;
        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClick(&dialog, Qt::Key_F1);
            HelpViewer* v = help->viewer();
            // Not blocked by the dialog: modal itself, above it.
            viewerUsable = v && v->isVisible() && v->windowModality() == Qt::ApplicationModal &&
                           v->currentUrl().path().endsWith("vantor32/communication-details.html");
            if (v)
                v->close();
            dialog.accept();
        });
        dialog.exec();
        QVERIFY(viewerUsable);
        // Opened later from no dialog, the viewer is an ordinary window again.
        QVERIFY(help->showContents());
        // Once shown from no dialog, the viewer must be NonModal again.
        QCOMPARE(help->viewer()->windowModality(), Qt::NonModal);
    }

    void missingOrBrokenHelpIsReported_data()
    {
        // Rows with empty content write no file at all, so the help file is simply absent.
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a help file") << QByteArray("this is not a help file\n");
    }
    void missingOrBrokenHelpIsReported()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.path() + "/Vantor32.qch";
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Help help(HelpSetup{file, "Help", topic::vantor32::kContents, {}});
        QStringList reported;
        help.setNotInstalledHandler([&](const QString& path) { reported << path; });
        QVERIFY(!help.installed());
        QVERIFY(!help.showContents());
        QVERIFY(!help.showTopic(topic::vantor32::kMainWindow));
        QVERIFY(!help.showHowToUse());
        // Three entries for the three show calls: installed() adds none, and each failing show
        // reports the file's path once.
        QCOMPARE(reported, QStringList({file, file, file}));
        // No viewer is created for a help file that failed.
        QVERIFY(!help.viewer());
    }

    void unwritableIndexPlaceStillShowsHelp()
    {
        // The index place lies below a plain file: it can never be made.
        QTemporaryDir dir;
        QFile blocker(dir.path() + "/file");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The index folder is asked for below the plain file, where no folder can be created;
        // showing the topic must still succeed.
        auto help = makeHelp("MirrakDemo", topic::mirrak::kContents, dir.path() + "/file/HelpIndex");
        QVERIFY(help->showTopic(topic::mirrak::kGraph));
        QVERIFY(help->viewer()->currentUrl().path().endsWith("mirrakdemo/graph.html"));
    }

    void rebuiltHelpFileIsReadAfresh()
    {
        // The same file name with other contents (a new version installed):
        // the user's collection must not keep serving the old one.
        QTemporaryDir dir;
        const QString file = dir.path() + "/Prog.qch";
        QVERIFY(QFile::copy(helpFileOf("WendryDemo"), file));
        {
            Help help(HelpSetup{file, "Help", topic::wendry::kContents, {}});
            QVERIFY(help.showContents());
            QVERIFY(help.viewer()->currentUrl().path().endsWith("wendrydemo/contents.html"));
        }
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::copy(helpFileOf("MirrakDemo"), file));
        // The new copy's time is moved a minute ahead, so it is surely later than the first
        // file's, even if both copies fall within the same second.
        QFile(file).setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
        Help help(HelpSetup{file, "Help", topic::mirrak::kContents, {}});
        QVERIFY(help.showContents());
        QVERIFY(help.viewer()->currentUrl().path().endsWith("mirrakdemo/contents.html"));
        // The contents page of the second book must really load, not only have its address shown.
        QVERIFY(!help.viewer()->browser()->toPlainText().contains("Page not found"));
    }

private:
    std::unique_ptr<testkit::ScopedTestHome> m_home;
};

QTEST_MAIN(HelpTest)
#include "help_test.moc"
