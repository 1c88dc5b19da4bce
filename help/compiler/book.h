#pragma once
// The help pages as a book: Markdown pages kept in the repository (readable
// on the web as they are) turned into the HTML pages, contents, keyword
// index and file list of one program's help.
//
// A program's book starts at its contents page, whose "## Contents" section
// is a nested list of links (two spaces a level):
//
//   ## Contents
//   - [The main window](main-window.md)
//     - [Communication Details](communication-details.md)
//   - [Troubleshooting](../troubleshooting.md)
//
// The book holds the contents page and every page that list names; each
// page's links must lead to a page of the book (with the heading named by
// "#anchor", when given) or out to the web, and each picture must exist.
// Keywords of the index come from a comment at the top of a page,
// <!-- keywords: strobe mode; F2; run mode -->, plus the page's title.
//
// Plain functions of the files on disk; Qt's Markdown reader (QTextDocument)
// does the parsing, so a QGuiApplication must exist.

#include <QList>
#include <QString>
#include <QStringList>

namespace help_compiler {

struct Page {
    QString path;          // relative to the pages' root: "vantor32/main-window.md"
    QString title;         // the first level-1 heading
    QStringList keywords;  // from the keywords comment
    QStringList anchors;   // every heading's anchor ("second-heading")
    QStringList links;     // every link as written ("other.md#x", "https://…")
    QStringList images;    // every picture as written ("images/x.png")
    QString html;          // the page as the help viewer shows it
};

struct TocEntry {
    QString title;
    QString page;  // relative to the pages' root
    QList<TocEntry> children;
};

struct Book {
    QString name;          // "Vantor32": the help file is <name>.qch
    QString title;         // the contents page's title
    QString contentsPage;  // relative to the pages' root
    QList<TocEntry> toc;   // the contents page's list
    QList<Page> pages;     // contents page first, then in the order of the list
    QStringList images;    // every picture the pages show, relative to the root
};

// GitHub's anchor of a heading: lower case, punctuation dropped, blanks to
// hyphens ("Tune Parameters: General" -> "tune-parameters-general").
QString headingAnchor(const QString& heading);

// Reads and converts one page; `error` says why when it cannot.
bool readPage(const QString& root, const QString& path, Page& page, QString& error);

// The nested list under "## Contents" of a contents page's Markdown text;
// links are taken relative to `pagePath`'s directory.
QList<TocEntry> parseContents(const QString& markdown, const QString& pagePath, QStringList& errors);

// Reads a book from its contents page. Every fault (a missing page, a link
// that leads nowhere, a missing picture, a page without a title) is one line
// of `errors`; the book is usable only when there are none.
Book readBook(const QString& root, const QString& contentsPage, const QString& name, QStringList& errors);

// Where a link written in page `from` leads, relative to the root, without
// its "#anchor"; empty for links out of the book (a scheme such as https:).
QString resolveLink(const QString& from, const QString& link);

// The Qt help project (.qhp) of a book; pages are named with ".html".
QString helpProject(const Book& book, const QString& helpNamespace, const QString& virtualFolder);

// Writes the book's HTML pages, pictures and <name>.qhp into `outDir`.
bool writeBook(const Book& book, const QString& root, const QString& outDir, const QString& helpNamespace,
               QString& error);

// "vantor32/main-window.md" -> "vantor32/main-window.html".
QString htmlName(const QString& markdownPath);

}  // namespace help_compiler
