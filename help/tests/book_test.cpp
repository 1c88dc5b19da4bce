// The book reader on small page sets written by each test: the contents
// list, link and picture checks, what the HTML pages and the help project
// hold.

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "book.h"

using namespace help_compiler;

namespace {

// Makes any missing folders above the file first, because QFile does not create them; for
// "prog/images/main.png" that means root/prog/images. A failed open marks the test failed and
// returns from this helper only, so the calling test goes on running.
void write(const QString& root, const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(root + "/" + path).path());
    QFile f(root + "/" + path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A small help: a contents page, two pages in a folder, a common page and a picture.
void writeGoodBook(const QString& root)
{
    // The contents page holds a title, a keywords comment and a "## Contents" list in which two
    // spaces of indent nest an entry under the one above. The "../start.md" entry leaves the prog
    // folder, so the book reaches pages at the root too.
    write(root, "prog/contents.md",
          "# Prog Help\n\n<!-- keywords: overview -->\n\nWelcome.\n\n## Contents\n\n"
          "- [Main window](main.md)\n"
          "  - [Settings dialog](settings.md)\n"
          "- [Getting started](../start.md)\n");
    // Holds one link of each kind the reader checks: a heading of another page, a heading of this
    // page, an outside https address and a picture below the page's own folder.
    write(root, "prog/main.md",
          "# The main window\n\n<!-- keywords: menus; toolbar -->\n\n"
          "See [the dialog](settings.md#port-and-baud), [below](#the-toolbar) and "
          "[the web](https://example.com/x).\n\n![picture](images/main.png)\n\n## The toolbar\n\nButtons.\n");
    // The heading "Port and baud" becomes the anchor "port-and-baud" that main.md links to, and
    // the link back to main.md makes the two pages refer to each other.
    write(root, "prog/settings.md",
          "# Settings dialog\n\n## Port and baud\n\n| field | meaning |\n|---|---|\n| Port | a number |\n\n"
          "Back to [the main window](main.md).\n");
    write(root, "start.md", "# Getting started\n\nOpen [the contents](prog/contents.md).\n");
    // The bytes are not an image; the reader only needs the file to exist.
    write(root, "prog/images/main.png", "not really a picture");
}

}  // namespace

class BookTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a heading with the anchor expected from it: lower case, spaces as hyphens,
    // punctuation dropped. For example "Tune Parameters: General (tab)" loses the colon and the
    // brackets and gives "tune-parameters-general-tab", while the hyphen of "Z-reference" is kept.
    void headingAnchors_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("words") << "The toolbar" << "the-toolbar";
        QTest::newRow("punctuation") << "Tune Parameters: General (tab)" << "tune-parameters-general-tab";
        QTest::newRow("hyphen and digits") << "Z-reference, 2 steps" << "z-reference-2-steps";
        QTest::newRow("quotes") << "\"Compass is not Responding!\"" << "compass-is-not-responding";
    }
    void headingAnchors()
    {
        QFETCH(QString, heading);
        QFETCH(QString, anchor);
        QCOMPARE(headingAnchor(heading), anchor);
    }

    // Page paths are taken relative to the root, not to the page that links them, so "../start.md"
    // seen from prog/contents.md is stored as "start.md". The contents page itself is a page but
    // not an entry of toc.
    void goodBookReadsWhole()
    {
        QTemporaryDir dir;
        writeGoodBook(dir.path());
        QStringList errors;
        const Book book = readBook(dir.path(), "prog/contents.md", "Prog", errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(book.title, QString("Prog Help"));
        QCOMPARE(book.toc.size(), 2);
        QCOMPARE(book.toc[0].page, QString("prog/main.md"));
        QCOMPARE(book.toc[0].children.size(), 1);
        QCOMPARE(book.toc[0].children[0].title, QString("Settings dialog"));
        QCOMPARE(book.toc[1].page, QString("start.md"));
        QStringList paths;
        for (const Page& p : book.pages)
            paths << p.path;
        // The contents page comes first, then the pages in the order of the list, a child right
        // after its parent.
        QCOMPARE(paths, QStringList({"prog/contents.md", "prog/main.md", "prog/settings.md", "start.md"}));
        QCOMPARE(book.images, QStringList{"prog/images/main.png"});

        // Index 1 is prog/main.md because of the order checked just above.
        const Page& main = book.pages[1];
        QCOMPARE(main.title, QString("The main window"));
        QCOMPARE(main.keywords, QStringList({"menus", "toolbar"}));
        // The title heading gets an anchor as well as the "## The toolbar" heading.
        QCOMPARE(main.anchors, QStringList({"the-main-window", "the-toolbar"}));
        // Links lead to the HTML pages, headings carry their anchors, the comment is gone.
        QVERIFY(main.html.contains("href=\"settings.html#port-and-baud\""));
        QVERIFY(main.html.contains("name=\"the-toolbar\""));
        QVERIFY(main.html.contains("https://example.com/x"));
        // The keywords comment is removed from the HTML, so the word does not appear in it at all.
        QVERIFY(!main.html.contains("keywords"));
        QVERIFY(main.html.contains("<title>The main window</title>"));
    }

    // Each row replaces prog/main.md with a faulty page and gives words that the single error must
    // contain.
    void faultsAreNamed_data()
    {
        QTest::addColumn<QString>("page");  // replaces prog/main.md
        QTest::addColumn<QString>("fault");
        QTest::newRow("missing page") << "# M\n\n[x](nowhere.md)\n" << "link nowhere.md leads to no page";
        // other.md is written to disk by the test, yet the link is reported like a missing page:
        // only pages reached from the contents count.
        QTest::newRow("page outside the contents") << "# M\n\n[x](../other.md)\n" << "link ../other.md leads to no page";
        QTest::newRow("unknown heading") << "# M\n\n[x](settings.md#no-such)\n" << "names no heading of prog/settings.md";
        QTest::newRow("unknown heading here") << "# M\n\n[x](#nope)\n" << "names no heading of prog/main.md";
        QTest::newRow("missing picture") << "# M\n\n![p](images/none.png)\n" << "picture images/none.png is missing";
        // A file: address is reported as leaving the help, not as a missing page.
        QTest::newRow("file link") << "# M\n\n[x](file:///etc/passwd)\n" << "leaves the help";
        // No "# " heading comes first, and a "## " heading does not count as the title.
        QTest::newRow("no title") << "Just text.\n\n## Part\n" << "no title";
    }
    void faultsAreNamed()
    {
        QFETCH(QString, page);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        writeGoodBook(dir.path());
        // Writing other.md means the "page outside the contents" row fails because the page is
        // outside, not because it is absent.
        write(dir.path(), "other.md", "# Other\n");
        write(dir.path(), "prog/main.md", page.toUtf8());
        QStringList errors;
        readBook(dir.path(), "prog/contents.md", "Prog", errors);
        // Exactly one error, and it must begin with the faulty page's path, so a second report or
        // a fault charged to another page fails the row.
        QVERIFY2(errors.size() == 1, qPrintable(errors.join('\n')));
        QVERIFY2(errors[0].startsWith("prog/main.md: ") && errors[0].contains(fault), qPrintable(errors[0]));
    }

    void contentsFaults_data()
    {
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("fault");
        QTest::newRow("no list") << "# P\n\nText.\n" << "no \"## Contents\" list";
        // The missing entry is reported with its path resolved against the contents page's folder:
        // gone.md becomes prog/gone.md.
        QTest::newRow("missing page") << "# P\n\n## Contents\n\n- [Gone](gone.md)\n" << "prog/gone.md: cannot be read";
        QTest::newRow("not a link") << "# P\n\n## Contents\n\n- [Main](main.md)\n- plain words\n" << "not an entry";
        // The good book nests a child by two spaces; four spaces under a top entry skip a level
        // and are reported.
        QTest::newRow("skipped level") << "# P\n\n## Contents\n\n- [Main](main.md)\n    - [S](settings.md)\n"
                                       << "indented too far";
    }
    void contentsFaults()
    {
        QFETCH(QString, contents);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        writeGoodBook(dir.path());
        // Pages that link to pages this contents leaves out are not the point here.
        write(dir.path(), "prog/main.md", "# Main\n");
        write(dir.path(), "prog/contents.md", contents.toUtf8());
        QStringList errors;
        readBook(dir.path(), "prog/contents.md", "Prog", errors);
        // Only checks that some error contains the fault, since a broken contents page can bring
        // further errors.
        QVERIFY2(errors.join('\n').contains(fault), qPrintable(errors.join('\n')));
    }

    void helpProjectListsEverything()
    {
        QTemporaryDir dir;
        writeGoodBook(dir.path());
        QStringList errors;
        const Book book = readBook(dir.path(), "prog/contents.md", "Prog", errors);
        QDomDocument xml;
        // The project text must parse as XML before any element in it is looked at.
        QVERIFY(xml.setContent(helpProject(book, "org.example.prog", "help")));
        const QDomElement root = xml.documentElement();
        QCOMPARE(root.firstChildElement("namespace").text(), QString("org.example.prog"));
        // The top section is the contents page itself; the list entries sit inside it, so the
        // first contents entry is its first child section and "Settings dialog" one level deeper.
        const QDomElement top = root.firstChildElement("filterSection").firstChildElement("toc").firstChildElement("section");
        QCOMPARE(top.attribute("ref"), QString("prog/contents.html"));
        QCOMPARE(top.firstChildElement("section").attribute("ref"), QString("prog/main.html"));
        QCOMPARE(top.firstChildElement("section").firstChildElement("section").attribute("title"), QString("Settings dialog"));

        // Keywords come both from keywords comments and from page titles, such as "The main
        // window", and each one points to the HTML page it came from.
        QMultiMap<QString, QString> keywords;
        const QDomNodeList kws = root.elementsByTagName("keyword");
        for (int i = 0; i < kws.size(); ++i)
            keywords.insert(kws.at(i).toElement().attribute("name"), kws.at(i).toElement().attribute("ref"));
        QCOMPARE(keywords.value("toolbar"), QString("prog/main.html"));
        QCOMPARE(keywords.value("The main window"), QString("prog/main.html"));
        QCOMPARE(keywords.value("overview"), QString("prog/contents.html"));

        QStringList files;
        const QDomNodeList fs = root.elementsByTagName("file");
        for (int i = 0; i < fs.size(); ++i)
            files << fs.at(i).toElement().text();
        // One HTML file for each page, in page order and with .md turned into .html, followed by
        // the pictures.
        QCOMPARE(files, QStringList({"prog/contents.html", "prog/main.html", "prog/settings.html", "start.html",
                                     "prog/images/main.png"}));

        QTemporaryDir out;
        QString error;
        // The project file is named after the book's name "Prog", and the pages and pictures keep
        // their folder layout below the output folder.
        QVERIFY2(writeBook(book, dir.path(), out.path(), "org.example.prog", error), qPrintable(error));
        QVERIFY(QFileInfo(out.path() + "/Prog.qhp").isFile());
        QVERIFY(QFileInfo(out.path() + "/prog/settings.html").isFile());
        QVERIFY(QFileInfo(out.path() + "/prog/images/main.png").isFile());
    }
};

QTEST_MAIN(BookTest)
#include "book_test.moc"
